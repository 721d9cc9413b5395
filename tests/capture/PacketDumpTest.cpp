/*
 * Writes frames through PacketDump into a temporary folder and reads the resulting snoop file back
 * byte by byte. The fakes supply the adapter address, the lost total and the settings; the
 * fixture's address and its settings key must match, or Open finds no file name. WriteFrame builds
 * frames whose content depends on a seed, so a record read back shows which write made it. A dump
 * has to be flushed or closed before its file is read, because records may still be buffered.
 */
#include "capture/PacketDump.h"

#include "FakeAdapter.h"
#include "Frames.h"
#include "capture/Packet.h"
#include "tests/support/FileModes.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>

namespace vq::test {
namespace {

namespace fs = std::filesystem;

// The Unix epoch in ticks of 100 ns counted from 1601: 11,644,473,600 seconds times 10,000,000.
constexpr uint64_t kUnixEpochTicks = 116'444'736'000'000'000ull;

struct FakeChannel : CaptureChannel {
    std::span<const uint8_t, 6> GetAdapterAddress() const override { return mac; }
    uint32_t GetLostTotal() const override { return lost; }
    std::array<uint8_t, 6> mac{0x00, 0xA0, 0xC9, 0x12, 0x34, 0x5F};
    uint32_t lost = 0;
};

struct FakeSettings : CaptureSettings {
    std::string GetCaptureFile(const std::string& address) const override {
        // An address without an entry yields an empty name, the case in which no interface names
        // the adapter.
        auto it = files.find(address);
        return it == files.end() ? "" : it->second;
    }
    bool GetFixedLength() const override { return fixed; }
    uint32_t GetMaximumSize() const override { return maximum; }
    uint32_t GetRecordLength() const override { return recordLength; }
    std::map<std::string, std::string> files;
    bool fixed = false;
    uint32_t maximum = 0;
    uint32_t recordLength = 0;
};

struct Record {
    uint32_t original, included, length, drops, seconds, microseconds;
    Bytes data;
};

// Reads a big-endian number without a bounds check; the caller makes sure that four bytes follow.
uint32_t Read32(const Bytes& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The records of a snoop file; fails the test on a damaged header or record.
std::vector<Record> ReadSnoop(const fs::path& path) {
    Bytes file = ReadFile(path);
    EXPECT_GE(file.size(), 16u);
    // The magic with its padding, then version 2 and link type 4, which is Ethernet.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 16), Hex("736e6f6f70000000 00000002 00000004"));
    std::vector<Record> records;
    for (size_t at = 16; at < file.size();) {
        if (file.size() - at < 24) {
            ADD_FAILURE() << "record header cut at " << at;
            break;
        }
        Record r{Read32(file, at),
                 Read32(file, at + 4),
                 Read32(file, at + 8),
                 Read32(file, at + 12),
                 Read32(file, at + 16),
                 Read32(file, at + 20),
                 {}};
        // The record length covers the 24-byte header, the data and any padding. Checking it
        // against both the data length and the rest of the file keeps the copy below in bounds,
        // and a length of at least 24 means the loop always moves on.
        if (r.length < 24 + r.included || file.size() - at < r.length) {
            ADD_FAILURE() << "record damaged at " << at;
            break;
        }
        // Takes everything after the header, padding included, so data can be longer than the
        // included length.
        r.data.assign(file.begin() + at + 24, file.begin() + at + r.length);
        records.push_back(r);
        at += r.length;
    }
    return records;
}

class PacketDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder =
            fs::temp_directory_path() / ("vq-dump-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        path = folder / "capture.snoop";
        settings.files["00:a0:c9:12:34:5f"] = path.string();
    }
    void TearDown() override { fs::remove_all(folder); }

    // A decoded frame of the given size whose bytes after the Ethernet header count up from seed.
    bool WriteFrame(PacketDump& dump, size_t size, uint8_t seed = 0, uint64_t ticks = kUnixEpochTicks,
                    int32_t medium = 0) {
        // The size must be at least 14, the Ethernet header; anything smaller would wrap the
        // subtraction to a huge length.
        Bytes frame = Concat({Ethernet("ff:ff:ff:ff:ff:ff", "00:a0:c9:12:34:5f", 0x9000), Bytes(size - 14)});
        // The bytes wrap at 256. Byte 14, the first after the header, is seed + 14 and serves
        // below to tell records apart.
        for (size_t i = 14; i < size; ++i)
            frame[i] = uint8_t(seed + i);
        FakeAdapter adapter(medium);
        Packet packet(frame.data(), uint32_t(frame.size()), adapter, 0, Timestamp(ticks), 1);
        packet.Decode();
        return dump.Write(packet);
    }

    fs::path folder, path;
    FakeChannel channel;
    FakeSettings settings;
};

TEST_F(PacketDumpTest, RecordsHoldTheCapturedBytesTheFrameLengthAndTheTime) {
    PacketDump dump(channel, settings);
    ASSERT_TRUE(dump.Open());
    // 15,000,000 ticks are 1.5 seconds, to be read back as 1 second and 500,000 microseconds.
    EXPECT_TRUE(WriteFrame(dump, 60, 1, kUnixEpochTicks + 15'000'000));
    // The odd 1,234,567 ticks are 123,456.7 microseconds; the fraction is cut, not rounded.
    EXPECT_TRUE(WriteFrame(dump, 1000, 2, kUnixEpochTicks + 1'700'000'000ull * 10'000'000 + 1234567));
    dump.Close();

    auto records = ReadSnoop(path);
    ASSERT_EQ(records.size(), 2u);
    // The original length includes the four checksum bytes, 60 + 4, while only 60 bytes are
    // stored. The record takes 24 + 60 = 84 bytes.
    EXPECT_EQ(records[0].original, 64u);
    EXPECT_EQ(records[0].included, 60u);
    EXPECT_EQ(records[0].length, 84u);
    EXPECT_EQ(records[0].seconds, 1u);
    EXPECT_EQ(records[0].microseconds, 500000u);
    EXPECT_EQ(records[0].data[14], uint8_t(1 + 14));
    EXPECT_EQ(records[1].original, 1004u);
    EXPECT_EQ(records[1].included, 1000u);
    EXPECT_EQ(records[1].length, 1024u);
    EXPECT_EQ(records[1].seconds, 1'700'000'000u);
    EXPECT_EQ(records[1].microseconds, 123456u);
    EXPECT_EQ(records[1].data[999], uint8_t(2 + 999));
}

TEST_F(PacketDumpTest, FixedLengthRecordsArePaddedOrCutToOneSize) {
    settings.fixed = true;
    settings.maximum = 102400;
    settings.recordLength = 128;
    PacketDump dump(channel, settings);
    ASSERT_TRUE(dump.Open());
    WriteFrame(dump, 60);
    WriteFrame(dump, 1000);
    dump.Close();

    auto records = ReadSnoop(path);
    ASSERT_EQ(records.size(), 2u);
    // The included length remains the true 60 although the record is filled up to 128 data bytes,
    // so a reader can tell data from padding. Both records take 24 + 128 = 152 bytes.
    EXPECT_EQ(records[0].included, 60u);
    EXPECT_EQ(records[0].length, 152u);
    // The first 60 bytes are compared with themselves; what this checks is that exactly 68 zero
    // bytes follow them.
    EXPECT_EQ(records[0].data,
              Concat({Bytes(records[0].data.begin(), records[0].data.begin() + 60), Bytes(68)}));
    EXPECT_EQ(records[1].original, 1004u);
    EXPECT_EQ(records[1].included, 128u);
    EXPECT_EQ(records[1].length, 152u);
}

TEST_F(PacketDumpTest, FixedLengthFileWrapsAfterItsHeaderAtTheMaximumSize) {
    settings.fixed = true;
    settings.maximum = 102400;
    settings.recordLength = 128;
    PacketDump dump(channel, settings);
    ASSERT_TRUE(dump.Open());
    // Rounds up: (102384 + 151) / 152 gives 674 records. 673 of them end at 102312, still below
    // the maximum, and the 674th ends at 102464.
    const size_t slots = (102400 - 16 + 151) / 152; // the record ending at or after the maximum is the last
    for (size_t i = 0; i < slots + 5; ++i) {
        ASSERT_TRUE(WriteFrame(dump, i % 2 ? 1000 : 60, uint8_t(i)));
        dump.Flush();
        // Checked after each flush, because the file may pass the maximum by part of one record
        // but must not grow further once it wraps.
        EXPECT_LE(fs::file_size(path), 102400u + 152u);
    }
    dump.Close();

    EXPECT_EQ(fs::file_size(path), 16 + slots * 152);
    auto records = ReadSnoop(path);
    ASSERT_EQ(records.size(), slots);
    // The five newest records overwrote the five oldest.
    EXPECT_EQ(records[0].data[14], uint8_t(slots + 14));
    // Seeds are cut to a byte: the first record now holds seed 674, which is 162, so its byte 14
    // is 176.
    EXPECT_EQ(records[4].data[14], uint8_t(slots + 4 + 14));
    // The sixth record was not reached by the wrap and still has its first seed, 5.
    EXPECT_EQ(records[5].data[14], uint8_t(5 + 14));
}

// A capture file holds whole frames: made or opened anew, by capture switched on again or over a
// file an earlier run left readable by everyone, it is its owner's alone; a wrap keeps it so.
TEST_F(PacketDumpTest, EveryOpenLeavesTheFileToItsOwnerAlone) {
    const ScopedUmask umask;
    settings.fixed = true;
    // Room for seven records, as 16 + 7 * 152 = 1080 is the first end at or past 1024. The 20
    // writes below therefore go back to the start twice.
    settings.maximum = 1024;
    settings.recordLength = 128;
    PacketDump dump(channel, settings);
    ASSERT_TRUE(dump.Open());
    EXPECT_EQ(ModeOf(path.string()), 0600);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(WriteFrame(dump, 60, uint8_t(i)));
    dump.Close();
    EXPECT_EQ(ModeOf(path.string()), 0600);
    for (const mode_t earlier : {mode_t(0644), mode_t(0666), mode_t(0640)}) {
        SCOPED_TRACE(earlier);
        ASSERT_EQ(::chmod(path.c_str(), earlier), 0);
        ASSERT_TRUE(dump.Open());
        dump.Close();
        EXPECT_EQ(ModeOf(path.string()), 0600);
        // Only the header is left, so opening again after a close discards the earlier records.
        EXPECT_EQ(fs::file_size(path), 16u);
    }
}

TEST_F(PacketDumpTest, DropsCountFromTheLostTotalAtOpen) {
    channel.lost = 5;
    PacketDump dump(channel, settings);
    ASSERT_TRUE(dump.Open());
    WriteFrame(dump, 60);
    channel.lost = 8;
    WriteFrame(dump, 60);
    dump.Close();
    // Has to be read before the second open, which starts the same file anew.
    auto first = ReadSnoop(path);

    // The new open takes 10 as its base, so the losses between the two captures belong to neither
    // file, and the later total of 12 gives 2 drops.
    channel.lost = 10;
    ASSERT_TRUE(dump.Open());
    WriteFrame(dump, 60);
    channel.lost = 12;
    WriteFrame(dump, 60);
    dump.Close();
    auto second = ReadSnoop(path);

    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].drops, 0u);
    EXPECT_EQ(first[1].drops, 3u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].drops, 0u);
    EXPECT_EQ(second[1].drops, 2u);
}

TEST_F(PacketDumpTest, OnlyEthernetFramesAreWritten) {
    PacketDump dump(channel, settings);
    ASSERT_TRUE(dump.Open());
    // Media 10 and 19 are refused, while medium 5 is written just as medium 0 is. The refused
    // frames must leave nothing in the file, which ends up with one record.
    EXPECT_FALSE(WriteFrame(dump, 60, 0, kUnixEpochTicks, 10));
    EXPECT_FALSE(WriteFrame(dump, 60, 0, kUnixEpochTicks, 19));
    EXPECT_TRUE(WriteFrame(dump, 60, 0, kUnixEpochTicks, 5));
    dump.Close();
    EXPECT_EQ(ReadSnoop(path).size(), 1u);
    // After a close, even an Ethernet frame is refused.
    EXPECT_FALSE(WriteFrame(dump, 60));
}

TEST_F(PacketDumpTest, OpenFailsWithoutAFileAndKeepsAnOpenFile) {
    struct Case {
        const char* name;
        std::string file;
    };
    // On Linux, /dev/full can be opened but fails each write for lack of space. Open can notice
    // this only if it pushes the header out before it returns.
    const Case cases[] = {
        {"no interface names the adapter", ""},
        {"folder missing", (folder / "missing" / "capture.snoop").string()},
        {"header cannot be written", "/dev/full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSettings other;
        if (!c.file.empty()) other.files["00:a0:c9:12:34:5f"] = c.file;
        PacketDump dump(channel, other);
        EXPECT_FALSE(dump.Open());
        EXPECT_FALSE(dump.IsOpen());
    }

    PacketDump dump(channel, settings);
    ASSERT_TRUE(dump.Open());
    WriteFrame(dump, 60);
    dump.Flush();
    // Opening an open dump succeeds and changes nothing. Had it started the file anew, the first
    // record would be gone and the count below would be 1.
    EXPECT_TRUE(dump.Open());
    WriteFrame(dump, 60);
    dump.Close();
    EXPECT_EQ(ReadSnoop(path).size(), 2u);
}

TEST_F(PacketDumpTest, AShortWriteKeepsOnlyWholeRecords) {
    // By default this signal ends the process when a write passes the size limit. Ignored, it lets
    // the write fail with an error that the dump can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    // Room for the header, three records of 84 bytes and 40 bytes of a fourth. Only the soft limit
    // is lowered, so it can be raised again later.
    limit.rlim_cur = 16 + 3 * 84 + 40;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);

    PacketDump dump(channel, settings);
    ASSERT_TRUE(dump.Open());
    for (int i = 0; i < 5; ++i)
        WriteFrame(dump, 60, uint8_t(i));
    // Forces buffered records out while the limit still holds; otherwise they could all be written
    // after it is lifted.
    dump.Flush();
    limit.rlim_cur = old.rlim_cur;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    WriteFrame(dump, 60, 9);
    dump.Close();

    auto records = ReadSnoop(path);
    // Frames 0, 1 and 2, then frame 9. The 40 bytes of the broken record must not remain in
    // between, or the reader would find a damaged record there.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].data[14], uint8_t(2 + 14));
    EXPECT_EQ(records[3].data[14], uint8_t(9 + 14));
}

} // namespace
} // namespace vq::test
