#include "terminal/options.hpp"

#include <getopt.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/source_coverage.hpp"

namespace quenlix {

namespace {

// getopt_long's codes for the options that have no short form.
enum : int { imageOption = 256, romOption };

constexpr option longOptions[] = {
    {"list", no_argument, nullptr, 'l'},
    {"image", required_argument, nullptr, imageOption},
    {"rom", required_argument, nullptr, romOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The long name of the option whose code is value ("--image").
std::string longName(int value) {
    for (const option& o : longOptions)
        if (o.name != nullptr && o.val == value) return std::string("--") + o.name;
    return {};
}

// Every word of the command line that a report quotes passes here.
std::string quoted(std::string_view word) {
    std::string out(1, '"');
    out.append(word);
    out += '"';
    return out;
}

const char* const fileOptions = "give a ROM image as --rom FILE, a memory dump as --image FILE";

Options usageError(std::string message) {
    Options options;
    options.usageError = std::move(message);
    return options;
}

// Text broken at spaces into lines of at most width columns, each ended by a line end.
std::string wrapped(std::string_view text, std::size_t width) {
    std::string out;
    std::size_t lineStart = 0;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        if (out.size() > lineStart && out.size() - lineStart + 1 + word.size() > width) {
            out += '\n';
            lineStart = out.size();
        } else if (out.size() > lineStart) {
            out += ' ';
        }
        out += word;
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    }
    return out + "\n";
}

}  // namespace

Options parseOptions(int argc, const char* const* argv) {
    // getopt_long moves the words it is given about: it gets a copy of the list.
    std::vector<char*> words;
    for (int i = 0; i < argc; ++i) words.push_back(const_cast<char*>(argv[i]));
    words.push_back(nullptr);

    Options options;
    bool help = false;
    bool version = false;
    bool sourceGiven = false;
    opterr = 0;
    optind = 0;  // a fresh scan, as for a new command line
    for (;;) {
        const int code = getopt_long(argc, words.data(), ":lhV", longOptions, nullptr);
        if (code == -1) break;
        switch (code) {
            case 'l': options.list = true; break;
            case 'h': help = true; break;
            case 'V': version = true; break;
            case imageOption:
            case romOption:
                if (*optarg == 0) return usageError(longName(code) + " needs a FILE");
                if (sourceGiven) return usageError("give one memory source only: --image FILE or --rom FILE");
                sourceGiven = true;
                options.source = code == imageOption ? MemorySource::image : MemorySource::rom;
                options.path = optarg;
                break;
            case ':': return usageError(longName(optopt) + " needs a FILE");
            default: {
                // optopt: 0 for an unknown long option; the code of a long option that
                // was given a value it does not take; else the unknown short option.
                if (optopt == 0) {
                    const std::string_view word = words[static_cast<std::size_t>(optind - 1)];
                    const std::string_view name = word.substr(0, word.find('='));
                    // "--=x" is no "--" and no option: it names none before its "=".
                    if (name == "--") return usageError("unknown argument " + quoted(word) + ": it names no option");
                    return usageError("unknown argument " + quoted(name));
                }
                const std::string name = longName(optopt);
                if (!name.empty()) return usageError(name + " takes no value");
                return usageError("unknown argument " + quoted(std::string("-") + static_cast<char>(optopt)));
            }
        }
    }
    // A word left over is most often a file given without its option.
    if (optind < argc)
        return usageError("unknown argument " + quoted(words[static_cast<std::size_t>(optind)]) + ": " + fileOptions);
    if (help)
        options.action = Action::help;
    else if (version)
        options.action = Action::version;
    return options;
}

std::string usageText(const char* program, const char* searchedArea, std::uint16_t segment, const char* projectUrl) {
    const std::string name = program;
    // The part of a ROM that the segment reaches: the same whatever the ROM's size, since
    // every ROM ends at FFFFF.
    const std::uint32_t romPart = sourceCoverage(SourceKind::romImage, largestRomImage, segment).coveredLength;
    const std::string romPartText =
        romPart % 0x400 == 0 ? std::to_string(romPart / 0x400) + " KB" : std::to_string(romPart) + " bytes";
    const std::string reportTo =
        *projectUrl != 0
            ? "Report problems in the issue tracker of the project's repository: " + std::string(projectUrl)
            : "To report a problem, see \"Reporting problems\" in the README that comes with Quenlix.";
    return "Usage: " + name + " [-l] [--image FILE | --rom FILE]\n" +
           wrapped("Shows, one at a time, the plain-text messages in " + std::string(searchedArea) + ".", 80) +
           "\n"
           "Memory searched:\n"
           "  (no option)    this machine's physical memory through /dev/mem (needs root)\n"
           "  --image FILE   a raw dump of physical memory that starts at address 0, read\n"
           "                 up to the end of the segment searched\n"
           "  --rom FILE     a BIOS ROM image, its last byte at physical address FFFFF as\n"
           "                 a PC maps it: its last " +
           romPartText +
           " are searched\n"
           "  FILE may be - for standard input, or a pipe\n"
           "\n"
           "Options:\n"
           "  -l, --list     print one line per message instead of the screens: the\n"
           "                 segment and offset (SSSS:OOOO), a tab, the length, a tab,\n"
           "                 the text\n"
           "  -h, --help     show this help and exit\n"
           "  -V, --version  show the version and exit\n"
           "\n"
           "Examples:\n"
           "  " +
           name +
           " --rom /usr/share/seabios/bios.bin\n"
           "      the screens, on SeaBIOS's ROM image (Debian's seabios package)\n"
           "  " +
           name +
           " --list --image memory.bin > found.txt\n"
           "      the messages of a memory dump, as lines of text in found.txt\n"
           "\n"
           "Any key ends the title screen and each message's pause; Ctrl-C ends the\n"
           "program. NO_COLOR set and not empty shows the screens without colours.\n"
           "Exit status: 0 when the search is done, 1 when the memory, the terminal or\n"
           "the output cannot be used, 2 for a wrong command line.\n"
           "\n" +
           wrapped(reportTo, 80);
}

std::string versionText(const char* program, const char* version) {
    return std::string(program) + " (Quenlix) " + version +
           "\n"
           "Copyright (C) 2026 the Quenlix authors\n"
           "License MIT: <https://opensource.org/license/mit>; there is NO WARRANTY.\n";
}

}  // namespace quenlix
