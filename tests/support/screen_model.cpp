// screen_model PROGRAM SEGMENT_FILE: runs quenlow or quenchip over a 64 KB segment image
// with a device that answers every key wait at once, and prints as JSON what the screen
// model holds at the title's first key poll, at the first byte read (the search header),
// at every key wait (the reports) and at the end (the completion screen).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "search/scan_profile.hpp"
#include "search/search_program.hpp"
#include "support/null_device.hpp"

namespace {

using namespace quenlix;

// Builds two arrays side by side, a string per row in each, so that a character and its colour
// digit have the same place. Quotes and backslashes in the text are escaped; the colours need
// none, being hexadecimal digits.
std::string screenJson(const Screen& screen) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "[";
    std::string colours = "[";
    for (int r = 1; r <= screenRows; ++r) {
        text += r > 1 ? ",\"" : "\"";
        colours += r > 1 ? ",\"" : "\"";
        for (int c = 1; c <= screenColumns; ++c) {
            const Cell& cell = screen.at(r, c);
            if (cell.ch == '"' || cell.ch == '\\') text += '\\';
            text += cell.ch;
            // Only the low four bits of fg count, which also keeps the index inside digits.
            colours += digits[cell.fg & 15];
        }
        text += '"';
        colours += '"';
    }
    return "{\"mode\": " + std::to_string(screen.mode) + ", \"text\": " + text + "], \"colours\": " + colours + "]}";
}

// Takes its snapshots as the program asks for keys, then lets NullDevice answer. A present must
// come before the first poll, wait or memory read, because shown is null until then.
class ModelDevice final : public support::NullDevice {
public:
    // Keeps the screen's address, not a copy, so a snapshot shows what that screen holds when the
    // key is asked for.
    void present(const Screen& screen, const ScreenChanges&) override { shown = &screen; }
    bool pollKey(Key& key) override {
        // screenJson never returns an empty string, so an empty title means no poll has come yet;
        // later polls leave the first snapshot alone.
        if (title.empty()) title = screenJson(*shown);
        return NullDevice::pollKey(key);
    }
    Key waitKey() override {
        waits.push_back(screenJson(*shown));
        return NullDevice::waitKey();
    }
    [[noreturn]] void fail(const char* report) override {
        std::fprintf(stderr, "screen_model: %s\n", report);
        std::exit(1);
    }

    const Screen* shown = nullptr;
    std::string title;
    std::vector<std::string> waits;
};

class ImageMemory final : public MemoryReader {
public:
    ImageMemory(const unsigned char* bytes, ModelDevice& device) : bytes_(bytes), device_(device) {}
    // The segment is ignored: a 16-bit offset reaches exactly the 65536 bytes of the image.
    std::uint8_t readByte(std::uint16_t, std::uint16_t offset) override {
        if (header.empty()) header = screenJson(*device_.shown);
        return bytes_[offset];
    }
    std::string header;

private:
    // Borrowed, like the device: both must outlive this reader.
    const unsigned char* bytes_;
    ModelDevice& device_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "quenlow") != 0 && std::strcmp(argv[1], "quenchip") != 0)) {
        std::fprintf(stderr, "usage: screen_model quenlow|quenchip SEGMENT_FILE\n");
        return 2;
    }
    const ScanProfile& profile = std::strcmp(argv[1], "quenlow") == 0 ? quenlowProfile : quenchipProfile;
    static unsigned char bytes[65536];
    std::FILE* file = std::fopen(argv[2], "rb");
    // A shorter file is refused; of a longer one only the first 65536 bytes are used.
    if (file == nullptr || std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) {
        std::fprintf(stderr, "screen_model: %s: cannot read 65536 bytes\n", argv[2]);
        return 1;
    }
    std::fclose(file);

    // The device comes first because the console and the memory both take it by reference.
    ModelDevice device;
    Console console(device);
    ImageMemory memory(bytes, device);
    const int status = runSearchProgram(console, memory, profile);

    // The program's status is reported inside the JSON, while the process itself returns 0 once
    // the run is over. Snapshots go in unquoted, being JSON objects already.
    std::printf("{\"status\": %d, \"title\": %s, \"header\": %s, \"waits\": [", status, device.title.c_str(),
                memory.header.c_str());
    for (std::size_t i = 0; i < device.waits.size(); ++i) std::printf("%s%s", i ? ", " : "", device.waits[i].c_str());
    std::printf("], \"final\": %s, \"cursor\": [%d, %d]}\n", screenJson(console.screen()).c_str(), console.cursorRow(),
                console.cursorColumn());
    return 0;
}
