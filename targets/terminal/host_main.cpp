#include "terminal/host_main.hpp"

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.hpp"
#include "search/search_program.hpp"
#include "terminal/listing.hpp"
#include "terminal/memory/image_memory.hpp"
#include "terminal/memory/physical_memory.hpp"
#include "terminal/options.hpp"
#include "terminal/output.hpp"
#include "terminal/report.hpp"
#include "terminal/run_memory.hpp"
#include "terminal/terminal_check.hpp"
#include "terminal/terminal_device.hpp"
#include "terminal/waiting_line.hpp"

#ifndef QUENLIX_VERSION
#define QUENLIX_VERSION "unknown"
#endif
#ifndef QUENLIX_PROJECT_URL
#define QUENLIX_PROJECT_URL ""
#endif

namespace quenlix {

namespace {

SourceKind imageKind(const Options& options) {
    return options.source == MemorySource::rom ? SourceKind::romImage : SourceKind::memoryImage;
}

OpenedMemory openMemory(const Options& options, std::uint16_t segment) {
    if (options.source == MemorySource::machine) return openPhysicalMemory(searchedRange(segment));
    return openImage(options.path, imageKind(options), segment);
}

// Whether the memory came from standard input: "-", or a name of the file it is (/dev/stdin).
bool readFromStandardInput(const Options& options) {
    if (options.source == MemorySource::machine) return false;
    if (options.path == standardInputPath) return true;
    struct stat named {};
    struct stat input {};
    return stat(options.path.c_str(), &named) == 0 && fstat(STDIN_FILENO, &input) == 0 &&
           named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}

StandardInput standardInputHolds(const Options& options) {
    if (!readFromStandardInput(options)) return StandardInput::keyboard;
    return options.source == MemorySource::rom ? StandardInput::romImage : StandardInput::memoryImage;
}

// 0 when the output was written whole or its reader has gone; else the report, and 1.
// A file size limit (ulimit -f) makes a write fail with EFBIG instead of ending the
// program by SIGXFSZ, so that a cut output is reported like a full disk.
int writtenStatus(const char* program, const Report& written) {
    if (!written.failed()) return 0;
    printReport(program, written);
    return 1;
}

}  // namespace

int hostMain(int argc, const char* const* argv, const HostProgram& program) {
    endRunOutOfMemory(program.name);
    if (!reserveRunMemory()) endOutOfMemory();
    const Options options = parseOptions(argc, argv);
    if (!options.usageError.empty()) {
        printUsageError(program.name, options.usageError);
        return 2;
    }
    if (options.action != Action::run) {
        std::signal(SIGXFSZ, SIG_IGN);
        const Report written =
            writeStandardOutput(options.action == Action::help ? usageText(program.name, program.searchedArea,
                                                                           program.profile.segment, QUENLIX_PROJECT_URL)
                                                               : versionText(program.name, QUENLIX_VERSION));
        return writtenStatus(program.name, written);
    }

    if (options.list) {
        OpenedMemory memory = openMemory(options, program.profile.segment);
        if (memory.problem.failed()) {
            printReport(program.name, memory.problem);
            return 1;
        }
        // Said before the first line, where a reader of both streams meets it first.
        if (!memory.notice.empty()) printNotice(program.name, memory.notice);
        std::signal(SIGXFSZ, SIG_IGN);
        return writtenStatus(program.name, writeListing(*memory.memory, program.profile.segment, STDOUT_FILENO));
    }

    // Every check comes before anything is drawn, and the terminal's before the image is
    // read: the read may wait, for a FIFO's writer or a slow pipe.
    std::unique_ptr<ImageFile> image;
    if (options.source != MemorySource::machine) {
        image = std::make_unique<ImageFile>(options.path, imageKind(options));
        if (image->problem().failed()) {
            printReport(program.name, image->problem());
            return 1;
        }
    }
    const CheckedTerminal terminal = checkTerminal(standardInputHolds(options));
    if (terminal.problem.failed()) {
        printReport(program.name, terminal.problem);
        return 1;
    }
    OpenedMemory memory;
    if (image) {
        WaitingLine waiting(program.name, options.source == MemorySource::rom, options.path);
        memory = image->read(program.profile.segment, [&waiting] { waiting.show(); });
        image.reset();
    } else {
        memory = openPhysicalMemory(searchedRange(program.profile.segment));
    }
    if (memory.problem.failed()) {
        if (terminal.keyboard != STDIN_FILENO) close(terminal.keyboard);
        printReport(program.name, memory.problem);
        return 1;
    }

    int status = 0;
    {
        TerminalDevice device(program.name, terminal.keyboard);
        setDeviceInUse(&device);
        Console console(device);
        status = runSearchProgram(console, *memory.memory, program.profile);
        console.endProgram();
        setDeviceInUse(nullptr);
    }
    if (terminal.keyboard != STDIN_FILENO) close(terminal.keyboard);
    // Once the terminal is given back, under the completion screen: the title covers
    // whatever was written before it.
    if (!memory.notice.empty()) printNotice(program.name, memory.notice);
    return status;
}

}  // namespace quenlix
