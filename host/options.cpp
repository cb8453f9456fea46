/*
 * Turns the command line into Options in one pass from left to right, and holds the help text. The
 * first mistake ends the pass through usageError, which returns fresh Options holding only the
 * message, so whatever was parsed before it is dropped.
 */
#include "host/options.hpp"

#include <string_view>
#include <utility>

namespace quenlix {

namespace {

Options usageError(std::string message) {
    Options options;
    options.usageError = std::move(message);
    return options;
}

}  // namespace

Options parseOptions(int argc, const char* const* argv) {
    Options options;
    bool sourceGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            // Parsing goes on after this, so a wrong argument after --help is still a usage error.
            options.action = Action::help;
            continue;
        }
        if (argument == "--version") {
            // Help wins over version in either order.
            if (options.action != Action::help) options.action = Action::version;
            continue;
        }
        MemorySource source;
        std::string_view name;
        // Only the prefix is matched here; what follows it is judged below, so "--image=a" passes
        // and "--imagex" ends as an unknown argument.
        if (argument.starts_with("--image")) {
            source = MemorySource::image;
            name = "--image";
        } else if (argument.starts_with("--rom")) {
            source = MemorySource::rom;
            name = "--rom";
        } else {
            return usageError("unknown argument \"" + std::string(argument) + "\"");
        }
        std::string path;
        if (argument.size() == name.size()) {
            if (i + 1 >= argc) return usageError(std::string(name) + " needs a FILE");
            // The next argument is taken as the path whatever it looks like, and the increment
            // keeps the loop from parsing it again.
            path = argv[++i];
        } else if (argument[name.size()] == '=') {
            path = std::string(argument.substr(name.size() + 1));
        } else {
            return usageError("unknown argument \"" + std::string(argument) + "\"");
        }
        // Catches both "--image=" and an empty separate argument.
        if (path.empty()) return usageError(std::string(name) + " needs a FILE");
        // Naming the same option twice is refused too.
        if (sourceGiven) return usageError("give one memory source only: --image FILE or --rom FILE");
        sourceGiven = true;
        options.source = source;
        options.path = std::move(path);
    }
    return options;
}

std::string usageText(const char* program, const char* segmentDescription) {
    const std::string name = program;
    return "Usage: " + name + " [--image FILE | --rom FILE]\n" + "Shows, one at a time, the plain-text messages in " +
           segmentDescription +
           ".\n"
           "\n"
           "  (no option)    read this machine's physical memory through /dev/mem (needs root)\n"
           "  --image FILE   read a raw dump of physical memory that starts at address 0\n"
           "  --rom FILE     read a BIOS ROM image, its last byte at physical address FFFFF\n"
           "  --help         show this help and exit\n"
           "  --version      show the version and exit\n"
           "\n"
           "Any key ends the title screen and each message's pause; Ctrl-C ends the program.\n";
}

}  // namespace quenlix
