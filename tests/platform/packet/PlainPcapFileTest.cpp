/*
 * Builds pcap files field by field, sound and damaged, and checks how they play. WriteFile turns a
 * File and its Records into bytes, and ExpectSamePlay plays one path through two readers and
 * compares the results. The tables name only the fields in which a case differs from a good
 * little-endian Ethernet file. A further test checks the offsets that the read-ahead reports for a
 * file cut short, which are asked for once the last frame has been taken.
 */
#include "platform/packet/CaptureReadAhead.h"
#include "platform/packet/DriverRecord.h"
#include "platform/packet/PlainPcapFile.h"
#include "tests/platform/packet/TestCaptureFiles.h"
#include "tests/support/TestPaths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace vq {
namespace {

// Our reading of a plain pcap file must yield what libpcap's yields, frame for frame, and stop at
// the same record of a damaged file: both are played through the read-ahead, once from the path
// (our reader when it takes the file) and once through libpcap's reader.
struct Played {
    // Tells a file that could not be opened from one that opened and held no frames, as both leave
    // the lists empty.
    bool opened = false;
    std::vector<RecordedFrame> frames;
    // Copies of the bytes, one entry per frame. The data pointers kept in frames point into the
    // read-ahead, which is gone when Play returns, so comparisons have to use these copies.
    std::vector<std::vector<uint8_t>> data;
};

// Uses the path when there is one and the reader otherwise, so a call without a path must bring a
// reader. Only a failure to open is caught; it returns with opened still false.
Played Play(std::optional<std::string> path, std::unique_ptr<CaptureFileReader> reader, uint32_t capacity) {
    Played played;
    std::unique_ptr<CaptureReadAhead> frames;
    try {
        frames = path ? std::make_unique<CaptureReadAhead>(*path, capacity)
                      : std::make_unique<CaptureReadAhead>(std::move(reader), capacity);
    } catch (const std::system_error&) {
        return played;
    }
    played.opened = true;
    RecordedFrame frame;
    while (frames->Next(frame)) {
        played.frames.push_back(frame);
        // Has to copy now, as the read-ahead may reuse a frame's memory once later frames are
        // taken.
        played.data.emplace_back(frame.data, frame.data + frame.capturedLength);
    }
    return played;
}

// Opens the reader itself, so a refused file throws here, before Play could catch it. The empty
// result then matches what Play returns for a failed open.
Played PlayWithLibpcap(const std::string& path, uint32_t capacity) {
    std::unique_ptr<CaptureFileReader> reader;
    try {
        reader = CaptureFileReader::Open(path);
    } catch (const std::system_error&) {
        return {};
    }
    return Play(std::nullopt, std::move(reader), capacity);
}

void ExpectSamePlay(const std::string& path, uint32_t capacity) {
    const Played ours = Play(path, nullptr, capacity);
    const Played theirs = PlayWithLibpcap(path, capacity);
    ASSERT_EQ(ours.opened, theirs.opened);
    // Must stop here on a difference, because the loop below indexes both lists by the length of
    // the first.
    ASSERT_EQ(ours.frames.size(), theirs.frames.size());
    for (size_t n = 0; n < ours.frames.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(ours.frames[n].time, theirs.frames[n].time);
        EXPECT_EQ(ours.frames[n].capturedLength, theirs.frames[n].capturedLength);
        EXPECT_EQ(ours.frames[n].originalLength, theirs.frames[n].originalLength);
        EXPECT_EQ(ours.frames[n].dropsBefore, theirs.frames[n].dropsBefore);
        EXPECT_EQ(ours.data[n], theirs.data[n]);
    }
}

// The defaults describe a sound record of 60 bytes. The lengths it claims and the bytes really
// written are set apart, which is how a case makes a damaged or cut record.
struct Record {
    uint32_t seconds = 100;
    uint32_t fraction = 0;
    uint32_t captured = 60;
    uint32_t original = 60;
    // Bytes of data actually written; shorter than `captured` truncates the file.
    std::optional<uint32_t> written;
    // Bytes of the record header written; fewer truncate the file inside it.
    uint32_t headerBytes = 16;
};

// The defaults describe a good Ethernet file without records. Fewer than 24 header bytes cut the
// file inside its own header.
struct File {
    bool bigEndian = false;
    uint32_t magic = 0xA1B2C3D4;
    uint16_t major = 2;
    uint16_t minor = 4;
    uint32_t snaplen = 65535;
    uint32_t linkType = 1;
    std::vector<Record> records;
    uint32_t fileHeaderBytes = 24;
};

// Writes the low bytes of the value in the chosen order: 0x0102 in two bytes becomes 01 02
// big-endian and 02 01 little-endian.
void Put(std::string& out, uint32_t value, bool bigEndian, int bytes = 4) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(bigEndian ? value >> (8 * (bytes - 1 - i)) : value >> (8 * i)));
}

void WriteFile(const std::string& path, const File& file) {
    std::string header;
    // The magic number is written in the file's own byte order, which is how a reader finds out
    // that order.
    Put(header, file.magic, file.bigEndian);
    Put(header, file.major, file.bigEndian, 2);
    Put(header, file.minor, file.bigEndian, 2);
    Put(header, 0, file.bigEndian);
    Put(header, 0, file.bigEndian);
    Put(header, file.snaplen, file.bigEndian);
    Put(header, file.linkType, file.bigEndian);
    std::string out = header.substr(0, file.fileHeaderBytes);
    uint32_t marker = 0;
    for (const Record& record : file.records) {
        std::string fields;
        Put(fields, record.seconds, file.bigEndian);
        Put(fields, record.fraction, file.bigEndian);
        Put(fields, record.captured, file.bigEndian);
        Put(fields, record.original, file.bigEndian);
        // Nine header bytes keep both time fields and a single byte of the captured length.
        out += fields.substr(0, record.headerBytes);
        // The frame is built from the bytes to be written, not from the length claimed, so a
        // record can claim 0xFFFFFFF0 bytes without any being allocated. The rising marker makes
        // the frames differ.
        const std::vector<uint8_t> data = test::MakeEthernetFrame(record.written.value_or(record.captured), ++marker);
        out.append(data.begin(), data.begin() + record.written.value_or(record.captured));
    }
    std::ofstream(path, std::ios::binary).write(out.data(), std::streamsize(out.size()));
}

// Varies time and original length from record to record: with 60 captured bytes, record 2 is
// stamped 102 s and 2000 and has an original length of 62. From record 1000 on the fraction
// reaches a million, more than a second holds in microseconds.
std::vector<Record> Good(size_t count, uint32_t captured = 60) {
    std::vector<Record> records;
    for (size_t n = 0; n < count; ++n)
        records.push_back({.seconds = uint32_t(100 + n), .fraction = uint32_t(n * 1000), .captured = captured,
                           .original = captured + uint32_t(n)});
    return records;
}

// Appends to its own copy. An empty entry after a damaged record is a sound one, which shows
// whether play goes on past the damage or stops there.
std::vector<Record> Then(std::vector<Record> records, std::initializer_list<Record> more) {
    records.insert(records.end(), more);
    return records;
}

TEST(PlainPcapFile, DamagedAndOddHeadersPlayAsLibpcapPlaysThem) {
    // The largest captured length that still counts as sane; a record claiming one byte more is
    // treated as damaged.
    constexpr uint32_t kBig = 262144;
    struct Case {
        const char* name;
        File file;
        bool ours; // whether our reader takes the file rather than libpcap
    };
    // With a snapshot length of 64, a record of 100 bytes keeps 64 and the other 36 are read past.
    // Writing 80 bytes therefore ends the file in the part read past, and writing 30 ends it in
    // the part kept.
    const Case cases[] = {
        {"little-endian microseconds", {.records = Good(3)}, true},
        {"big-endian microseconds", {.bigEndian = true, .records = Good(3)}, true},
        {"little-endian nanoseconds", {.magic = 0xA1B23C4D, .records = Good(3)}, true},
        {"big-endian nanoseconds", {.bigEndian = true, .magic = 0xA1B23C4D, .records = Good(3)}, true},
        {"stamps out of range",
         {.records = {{.seconds = 0xFFFFFFFF, .fraction = 0xFFFFFFFF},
                      {.seconds = 0x80000000, .fraction = 5'000'000},
                      {.seconds = 0x7FFFFFFF, .fraction = 2'000'000'000}}},
         true},
        {"nanosecond stamps out of range",
         {.magic = 0xA1B23C4D,
          .records = {{.seconds = 0xFFFFFFFF, .fraction = 0xFFFFFFFF}, {.fraction = 3'000'000'000}}},
         true},
        {"captured above original", {.records = Then(Good(1), {{.captured = 100, .original = 60}, {}})}, true},
        {"empty frame", {.records = Then(Good(1), {{.captured = 0, .original = 0}, {}})}, true},
        {"captured above the snapshot length is cut to it",
         {.snaplen = 64, .records = Then(Good(1), {{.captured = 100, .original = 100}, {}})},
         true},
        {"cut frame truncated in the part read past",
         {.snaplen = 64, .records = Then(Good(1), {{.captured = 100, .original = 100, .written = 80}})},
         true},
        {"cut frame truncated in its kept part",
         {.snaplen = 64, .records = Then(Good(1), {{.captured = 100, .original = 100, .written = 30}})},
         true},
        {"captured above the sane largest",
         {.snaplen = 0, .records = Then(Good(2), {{.captured = kBig + 1, .original = kBig + 1}, {}})},
         true},
        {"captured at the sane largest",
         {.snaplen = 0, .records = Then(Good(1), {{.captured = kBig, .original = kBig}, {}})},
         true},
        {"huge snapshot length",
         {.snaplen = 0xFFFFFFFF, .records = Then(Good(1), {{.captured = kBig, .original = kBig}, {}})},
         true},
        {"huge captured length", {.records = Then(Good(1), {{.captured = 0xFFFFFFF0, .original = 60, .written = 0}, {}})}, true},
        {"truncated data", {.records = Then(Good(2), {{.captured = 100, .written = 50}})}, true},
        {"truncated record header", {.records = Then(Good(2), {{.written = 0, .headerBytes = 9}})}, true},
        {"no records", {}, true},
        {"link type with a check sequence length", {.linkType = 0x30000001, .records = Good(2)}, true},
        {"link type with a check sequence flag", {.linkType = 0x04000001, .records = Good(2)}, true},
        {"version 2.3 stays with libpcap", {.minor = 3, .records = Good(2)}, false},
        {"not Ethernet", {.linkType = 105, .records = Good(2)}, false},
        {"truncated file header", {.records = {}, .fileHeaderBytes = 10}, false},
        {"not pcap", {.magic = 0x0A0D0D0A, .records = Good(2)}, false},
        // Records spread over several read-ahead blocks, so that many of them span a block's end.
        {"records across blocks", {.records = Good(9000, 1514)}, true},
        // Tiny records run out of a block's entries before its bytes.
        {"tiny records across blocks", {.records = Good(30000, 0)}, true},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("case.pcap");
        WriteFile(path, c.file);
        // The comparison below would also pass if our reader refused every file and left it to
        // libpcap, so this checks who takes it.
        EXPECT_EQ(PlainPcapFile::Open(path) != nullptr, c.ours);
        ExpectSamePlay(path, 65536);
        // A capacity of 64 cuts the frames of 100 and 1514 bytes, so the two readers must also
        // agree on shortened frames.
        ExpectSamePlay(path, 64);
    }
}

// A file that ends inside a record (a copy cut short) plays its whole records and then says where
// the cut record starts and where the file ends; a whole file, or one that ends at a damaged
// record, says nothing. The offsets are counted across the read-ahead's blocks.
TEST(PlainPcapFile, AFileCutInsideARecordSaysWhereTheRecordStartsAndTheFileEnds) {
    // These sizes give the offsets by hand: 24 bytes of file header, then 16 bytes of record
    // header before each frame's data.
    constexpr uint64_t kHeader = 24;
    constexpr uint64_t kRecord60 = 16 + 60;
    constexpr uint64_t kRecord1514 = 16 + 1514;
    struct Case {
        const char* name;
        File file;
        size_t frames;
        std::optional<FileCut> cut;
    };
    // Two records of 60 bytes end at 24 + 2 * 76 = 176, where the cut record starts. With its 16
    // header bytes and 50 bytes of data the file ends at 242; with only 9 header bytes it ends at
    // 185. After 30,000 empty records the cut one starts at 480,024 and the file ends at 480,060.
    const Case cases[] = {
        {"whole", {.records = Good(3)}, 3, std::nullopt},
        {"no records", {}, 0, std::nullopt},
        {"cut in the data",
         {.records = Then(Good(2), {{.captured = 100, .written = 50}})},
         2,
         FileCut{kHeader + 2 * kRecord60, kHeader + 2 * kRecord60 + 16 + 50}},
        {"cut in the record header",
         {.records = Then(Good(2), {{.written = 0, .headerBytes = 9}})},
         2,
         FileCut{kHeader + 2 * kRecord60, kHeader + 2 * kRecord60 + 9}},
        {"cut 30 bytes into the last of many blocks' records",
         {.records = Then(Good(9999, 1514), {{.captured = 1514, .written = 14}})},
         9999,
         FileCut{kHeader + 9999 * kRecord1514, kHeader + 9999 * kRecord1514 + 30}},
        {"cut after tiny records that fill blocks by their entries",
         {.records = Then(Good(30000, 0), {{.captured = 100, .written = 20}})},
         30000,
         FileCut{kHeader + 30000 * 16, kHeader + 30000 * 16 + 36}},
        {"damaged record",
         {.snaplen = 0, .records = Then(Good(2), {{.captured = 262145, .original = 60}, {}})},
         2,
         std::nullopt},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("case.pcap");
        WriteFile(path, c.file);
        CaptureReadAhead frames(path, 65536);
        RecordedFrame frame;
        size_t played = 0;
        // The cut is looked at only after Next has returned false, when the end of the file has
        // been reached.
        while (frames.Next(frame))
            ++played;
        EXPECT_EQ(played, c.frames);
        // Stops the test if only one side has a cut, so that neither is read while empty below.
        ASSERT_EQ(frames.GetCut().has_value(), c.cut.has_value());
        if (!c.cut) continue;
        EXPECT_EQ(frames.GetCut()->recordOffset, c.cut->recordOffset);
        EXPECT_EQ(frames.GetCut()->fileBytes, c.cut->fileBytes);
    }
}

// Files that libpcap refuses count as well: both sides must then fail to open.
TEST(PlainPcapFile, EveryCorpusCapturePlaysAsLibpcapPlaysIt) {
    size_t files = 0;
    for (const std::string& folder :
         {test::TestPath("VQ_CAPTURES_DIR") + "/tcpdump-tests", test::TestPath("VQ_TEST_DATA_DIR") + "/captures",
          test::TestPath("VQ_TEST_DATA_DIR") + "/replay-clock"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().string());
            // Uses the capacity of a driver record, so frames are cut here as they are for a
            // posted read.
            ExpectSamePlay(entry.path().string(), DriverRecord::kDataCapacity);
            ++files;
        }
    }
    // Without this, folders that hold few files or none would let the test pass with hardly
    // anything compared.
    EXPECT_GT(files, 100u);
}

} // namespace
} // namespace vq
