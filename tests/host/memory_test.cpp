#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "terminal/memory/image_memory.hpp"
#include "terminal/memory/physical_memory.hpp"

namespace quenlix {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed after it.
class MemoryFiles : public ::testing::Test {
protected:
    MemoryFiles() {
        char pattern[] = "/tmp/quenlix-memory-test-XXXXXX";
        dir_ = mkdtemp(pattern);
    }
    ~MemoryFiles() override { fs::remove_all(dir_); }

    // A file of size bytes, each byte the low byte of its offset's page number plus
    // its offset, so that every byte tells where it came from.
    std::string file(const std::string& name, std::size_t size) {
        std::vector<char> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(marker(i));
        std::ofstream(dir_ / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
        return (dir_ / name).string();
    }
    static std::uint8_t marker(std::uint64_t offset) { return static_cast<std::uint8_t>(offset * 7 + (offset >> 12)); }

    fs::path dir_;
};

// Where a file's bytes land: a dump from physical 0, a ROM ending at FFFFF.
struct PlacementCase {
    const char* name;
    SourceKind kind;
    std::size_t size;
    std::uint16_t segment;
    std::uint16_t offset;
    int fileOffset;  // the file byte read there, or -1 for FF (not covered)
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class PlacementTest : public MemoryFiles, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, ReadsTheFileByteAtEachAddress) {
    const PlacementCase& c = GetParam();
    OpenedMemory opened = openImage(file("image.bin", c.size), c.kind, c.segment);
    ASSERT_FALSE(opened.problem.failed()) << opened.problem.why;
    const int expected = c.fileOffset < 0 ? 0xFF : marker(static_cast<std::uint64_t>(c.fileOffset));
    EXPECT_EQ(opened.memory->readByte(c.segment, c.offset), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Images, PlacementTest,
    ::testing::Values(
        PlacementCase{"dump_F000_first", SourceKind::memoryImage, 0x100000, 0xF000, 0x0000, 0xF0000},
        PlacementCase{"dump_F000_last", SourceKind::memoryImage, 0x100000, 0xF000, 0xFFFF, 0xFFFFF},
        PlacementCase{"dump_ending_inside_segment", SourceKind::memoryImage, 0xF8000, 0xF000, 0x7FFF, 0xF7FFF},
        PlacementCase{"dump_past_its_end", SourceKind::memoryImage, 0xF8000, 0xF000, 0x8000, -1},
        PlacementCase{"dump_above_1MB", SourceKind::memoryImage, 0x110000, 0xFFFF, 0xFFFF, 0x10FFEF},
        PlacementCase{"dump_1MB_FFFF_below_1MB", SourceKind::memoryImage, 0x100000, 0xFFFF, 0x000F, 0xFFFFF},
        PlacementCase{"dump_1MB_FFFF_above_1MB", SourceKind::memoryImage, 0x100000, 0xFFFF, 0x0010, -1},
        PlacementCase{"rom_64K_first", SourceKind::romImage, 0x10000, 0xF000, 0x0000, 0},
        PlacementCase{"rom_64K_last", SourceKind::romImage, 0x10000, 0xF000, 0xFFFF, 0xFFFF},
        PlacementCase{"rom_128K_takes_its_last_64K", SourceKind::romImage, 0x20000, 0xF000, 0x0000, 0x10000},
        PlacementCase{"rom_96K_and_1_first", SourceKind::romImage, 0x18001, 0xF000, 0x0000, 0x8001},
        PlacementCase{"rom_96K_and_1_last", SourceKind::romImage, 0x18001, 0xF000, 0xFFFF, 0x18000},
        PlacementCase{"rom_32K_upper_half", SourceKind::romImage, 0x8000, 0xF000, 0x8000, 0},
        PlacementCase{"rom_32K_lower_half", SourceKind::romImage, 0x8000, 0xF000, 0x7FFF, -1},
        PlacementCase{"rom_FFFF_last_rom_byte", SourceKind::romImage, 0x10000, 0xFFFF, 0x000F, 0xFFFF},
        PlacementCase{"rom_FFFF_above_1MB", SourceKind::romImage, 0x10000, 0xFFFF, 0x0010, -1},
        PlacementCase{"rom_over_1MB_drops_its_start", SourceKind::romImage, 0x100010, 0xF000, 0x0000, 0xF0010}),
    [](const ::testing::TestParamInfo<PlacementCase>& param) { return std::string(param.param.name); });

TEST_F(MemoryFiles, ImageReportsSayWhatIsWrongWithTheFile) {
    fs::create_directory(dir_ / "folder");
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string pty = ptsname(terminal);
    const struct {
        std::string path;
        SourceKind kind;
        std::string why;
    } cases[] = {
        {(dir_ / "missing").string(), SourceKind::memoryImage, "No such file or directory"},
        {(dir_ / "folder").string(), SourceKind::romImage, "it is a directory"},
        {file("empty", 0), SourceKind::romImage, "it is empty"},
        {"/dev/null", SourceKind::memoryImage, "it is empty"},
        {pty, SourceKind::romImage, "it is a terminal"},
        {"/dev/zero", SourceKind::romImage, "it is larger than 256 MB, more than any ROM"},
        {file("low", 0x1000), SourceKind::memoryImage, "it covers 0-FFF, none of the searched addresses F0000-FFFFF"},
    };
    for (const auto& c : cases) {
        OpenedMemory opened = openImage(c.path, c.kind, 0xF000);
        EXPECT_EQ(opened.memory, nullptr) << c.path;
        EXPECT_EQ(opened.problem.why, c.why) << c.path;
        const std::string kind = c.kind == SourceKind::memoryImage ? "memory" : "ROM";
        EXPECT_EQ(opened.problem.what, "cannot read " + kind + " image \"" + c.path + "\"");
    }
    close(terminal);
}

// A FIFO is opened without waiting, then read to its end once a writer comes: here the
// writer opens it only when the reader has (its open waits for one).
TEST_F(MemoryFiles, AFifoIsReadToItsEndWhenItsWriterComes) {
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        SourceKind kind;
        std::size_t size;          // what the writer sends: a dump ends where the segment does
        std::uint32_t fileOffset;  // the file byte at F000:0000
        const char* notice;
    } cases[] = {
        {SourceKind::romImage, 0x28001, 0x18001,
         "searched only the last 64 KB of the ROM image (160.0 KB), where a PC maps its ROM at F0000-FFFFF"},
        {SourceKind::memoryImage, 0x100000, 0xF0000, ""},
    };
    for (const auto& c : cases) {
        std::vector<char> bytes(c.size);
        for (std::size_t i = 0; i < c.size; ++i) bytes[i] = static_cast<char>(marker(i));
        std::thread writer([&] {
            const int fd = open(fifo.c_str(), O_WRONLY);
            for (std::size_t done = 0; fd >= 0 && done < c.size;) {
                const ssize_t n = write(fd, bytes.data() + done, c.size - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            if (fd >= 0) close(fd);
        });
        OpenedMemory opened = openImage(fifo.string(), c.kind, 0xF000);
        writer.join();
        ASSERT_FALSE(opened.problem.failed()) << opened.problem.why;
        EXPECT_EQ(opened.notice, c.notice);
        for (std::uint32_t offset : {0u, 0x1234u, 0xFFFFu})
            EXPECT_EQ(opened.memory->readByte(0xF000, static_cast<std::uint16_t>(offset)),
                      marker(c.fileOffset + offset))
                << std::hex << offset;
    }
}

// Files whose reported size is not their content are read to their end: /proc's report
// 0 bytes, /sys's 4096 whatever they hold.
TEST_F(MemoryFiles, AFileIsReadToItsEndWhateverSizeItReports) {
    struct stat status {};
    ASSERT_EQ(stat("/sys/devices/system/cpu/online", &status), 0);
    ASSERT_EQ(status.st_size, 4096);
    std::ifstream online("/sys/devices/system/cpu/online", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(online)), std::istreambuf_iterator<char>());
    ASSERT_LT(text.size(), 4096u);

    for (const char* path : {"/proc/self/maps", "/sys/devices/system/cpu/online"}) {
        OpenedMemory opened = openImage(path, SourceKind::romImage, 0xF000);
        ASSERT_FALSE(opened.problem.failed()) << path << ": " << opened.problem.why;
        EXPECT_EQ(opened.memory->readByte(0xF000, 0xFFFF), '\n') << path;  // the last byte, at FFFFF
        EXPECT_TRUE(opened.notice.starts_with("the ROM image (")) << opened.notice;
    }
    OpenedMemory online_rom = openImage("/sys/devices/system/cpu/online", SourceKind::romImage, 0xF000);
    for (std::size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(online_rom.memory->readByte(0xF000, static_cast<std::uint16_t>(0x10000 - text.size() + i)),
                  static_cast<std::uint8_t>(text[i]));
    EXPECT_EQ(online_rom.memory->readByte(0xF000, static_cast<std::uint16_t>(0xFFFF - text.size())), 0xFF);

    // As a dump, /proc/self/maps is a few KB from address 0: none of F000, by its real size.
    OpenedMemory maps = openImage("/proc/self/maps", SourceKind::memoryImage, 0xF000);
    EXPECT_TRUE(maps.problem.why.starts_with("it covers 0-")) << maps.problem.why;
    EXPECT_TRUE(maps.problem.why.ends_with(", none of the searched addresses F0000-FFFFF")) << maps.problem.why;
}

// /dev/zero as a dump is read up to the segment's end, and no further.
TEST_F(MemoryFiles, AnEndlessDumpIsReadToTheSegmentsEnd) {
    OpenedMemory opened = openImage("/dev/zero", SourceKind::memoryImage, 0xFFFF);
    ASSERT_FALSE(opened.problem.failed()) << opened.problem.why;
    EXPECT_EQ(opened.notice, "");
    for (std::uint32_t offset : {0u, 0x10u, 0xFFFFu})
        EXPECT_EQ(opened.memory->readByte(0xFFFF, static_cast<std::uint16_t>(offset)), 0) << offset;
}

// A regular file stands in for /dev/mem: offset is physical address.
TEST_F(MemoryFiles, PhysicalMemoryReadsBothSegmentsAtTheirAddresses) {
    const std::string device = file("mem", 0x110000);
    for (std::uint16_t segment : {std::uint16_t{0xF000}, std::uint16_t{0xFFFF}}) {
        OpenedMemory opened = openPhysicalMemory(searchedRange(segment), device.c_str());
        ASSERT_FALSE(opened.problem.failed()) << opened.problem.why;
        for (std::uint32_t offset : {0u, 0x10u, 0x1234u, 0xFFFFu})
            EXPECT_EQ(opened.memory->readByte(segment, static_cast<std::uint16_t>(offset)),
                      marker(segment * 16u + offset))
                << std::hex << segment << ":" << offset;
    }
}

// In the device's place: a file that ends inside the segment is read, not mapped (a
// mapping faults past the file's end), and what is no device is refused, not waited on.
TEST_F(MemoryFiles, PhysicalMemoryRefusesWhatCannotStandForTheDevice) {
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    const std::string instead = "; use --image FILE or --rom FILE instead";
    const struct {
        std::string device;
        std::string why;
    } cases[] = {
        {file("short", 0xF8000), "ends before address F8000"},
        {file("one byte short", 0xFFFFF), "ends before address FFFFF"},
        {(dir_ / "fifo").string(), "is not the memory device (it is a FIFO)"},
        {dir_.string(), "is not the memory device (it is a directory)"},
    };
    for (const auto& c : cases) {
        OpenedMemory opened = openPhysicalMemory(searchedRange(0xF000), c.device.c_str());
        EXPECT_EQ(opened.problem.why, c.device + " " + c.why + instead);
        // Mapped all the same, the segment's last byte would lie past the file's end.
        if (opened.memory != nullptr) {
            EXPECT_EQ(opened.memory->readByte(0xF000, 0xFFFF), 0xFF) << c.device;
        }
    }
}

// What stands in the device's place is copied out while it is opened: cut short after
// that, it cannot fault a read of the walk (a mapping kept open would end it by SIGBUS).
TEST_F(MemoryFiles, PhysicalMemoryIsCopiedOutWhileOpening) {
    const std::string device = file("mem", 0x100000);
    OpenedMemory opened = openPhysicalMemory(searchedRange(0xF000), device.c_str());
    ASSERT_FALSE(opened.problem.failed()) << opened.problem.why;
    ASSERT_EQ(truncate(device.c_str(), 0), 0);
    for (std::uint32_t offset = 0; offset < 0x10000; ++offset)
        ASSERT_EQ(opened.memory->readByte(0xF000, static_cast<std::uint16_t>(offset)), marker(0xF0000 + offset))
            << std::hex << offset;
}

// A mapping that faults while it is copied is caught: the copy says so, and the program
// goes on (to read plainly, which reports where the file ends).
TEST_F(MemoryFiles, AMappingThatFaultsWhileCopiedIsCaught) {
    const std::string device = file("mem", 0x100000);
    const int fd = open(device.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(copyMappedRange(fd, searchedRange(0xF000), bytes));
    ASSERT_EQ(bytes.size(), 0x10000u);
    EXPECT_EQ(bytes[0x1234], marker(0xF1234));
    ASSERT_EQ(truncate(device.c_str(), 0xF8000), 0);
    EXPECT_FALSE(copyMappedRange(fd, searchedRange(0xF000), bytes));
    // And once more, the fault handler given back and set again.
    EXPECT_FALSE(copyMappedRange(fd, searchedRange(0xF000), bytes));
    close(fd);
}

TEST_F(MemoryFiles, PlainReadsGiveTheSameBytesAndNameWhereTheDeviceEnds) {
    const std::string device = file("mem", 0xF8000);
    const int fd = open(device.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<std::uint8_t> bytes;
    const Report ended = readPhysicalRange(fd, searchedRange(0xF000), bytes, "/dev/mem");
    EXPECT_EQ(ended.why, "/dev/mem ends before address F8000; use --image FILE or --rom FILE instead");

    const Report read = readPhysicalRange(fd, {0xE0000, 0x10000}, bytes, "/dev/mem");
    close(fd);
    EXPECT_FALSE(read.failed()) << read.why;
    ASSERT_EQ(bytes.size(), 0x10000u);
    for (std::uint32_t i : {0u, 0xFFFu, 0x1000u, 0xFFFFu}) EXPECT_EQ(bytes[i], marker(0xE0000 + i));
}

TEST(PhysicalMemoryReports, SayWhereTheDeviceRefusesAndWhatToUseInstead) {
    const std::string instead = "; use --image FILE or --rom FILE instead";
    const struct {
        std::uint32_t address;
        int error;
        std::string why;
    } reads[] = {
        {0x100000, EPERM,
         "/dev/mem refuses address 100000 and above: Linux does not let programs read the memory above 1 MB"},
        {0x101000, EACCES,
         "/dev/mem refuses address 101000 and above: Linux does not let programs read the memory above 1 MB"},
        {0xFF000, EPERM, "/dev/mem refuses address FF000: Operation not permitted"},
        {0x100000, EIO, "/dev/mem refuses address 100000: Input/output error"},
        {0xF8000, 0, "/dev/mem ends before address F8000"},
    };
    for (const auto& r : reads) EXPECT_EQ(readRefusal(r.address, r.error, "/dev/mem").why, r.why + instead);
    const std::string needsRoot = "opening /dev/mem is not permitted (it needs root, and a kernel that allows it)";
    const std::string kernelRefuses =
        "opening /dev/mem is not permitted even to root: this kernel does not allow it "
        "(it is locked down, as under Secure Boot, or the process lacks a capability)";
    for (int error : {EACCES, EPERM}) {
        EXPECT_EQ(openRefusal(error, "/dev/mem", false).why, needsRoot + instead) << error;
        EXPECT_EQ(openRefusal(error, "/dev/mem", true).why, kernelRefuses + instead) << error;
    }
}

TEST_F(MemoryFiles, MissingDeviceSaysWhatToUseInstead) {
    const std::string device = (dir_ / "mem").string();
    OpenedMemory opened = openPhysicalMemory(searchedRange(0xF000), device.c_str());
    EXPECT_EQ(opened.memory, nullptr);
    EXPECT_EQ(opened.problem.what, "cannot read this machine's memory");
    EXPECT_EQ(opened.problem.why, device + " does not exist on this system; use --image FILE or --rom FILE instead");
}

}  // namespace
}  // namespace quenlix
