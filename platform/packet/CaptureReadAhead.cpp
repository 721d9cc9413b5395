#include "platform/packet/CaptureReadAhead.h"

#include "platform/thread/ThreadName.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace vq {
namespace {

// The fewest bytes per frame a block holds before its entries run out: a block of small frames
// fills up early, one of typical frames by its bytes. Bounds the entries a block reserves, so
// that filling it never allocates.
constexpr size_t kBytesPerEntry = 256;

// A plain file is read a slice at a time, so that a block whose entries run out first (a file of
// tiny frames) leaves little read beyond them to move into the next block.
constexpr size_t kReadSliceBytes = 128 * 1024;

} // namespace

CaptureReadAhead::CaptureReadAhead(std::unique_ptr<CaptureFileReader> reader, uint32_t frameCapacity)
    : reader_(std::move(reader)), frameCapacity_(frameCapacity), maxEntries_(kBlockBytes / kBytesPerEntry),
      blocks_(std::make_unique<Block[]>(kBlocks)) {
    Start();
}

CaptureReadAhead::CaptureReadAhead(const std::string& path, uint32_t frameCapacity)
    : CaptureReadAhead(PlainPcapFile::Open(path), path, frameCapacity) {}

CaptureReadAhead::CaptureReadAhead(std::unique_ptr<PlainPcapFile> file, const std::string& path,
                                   uint32_t frameCapacity)
    : file_(std::move(file)), reader_(file_ ? nullptr : CaptureFileReader::Open(path)),
      frameCapacity_(frameCapacity), maxEntries_(kBlockBytes / kBytesPerEntry),
      blocks_(std::make_unique<Block[]>(kBlocks)) {
    Start();
}

void CaptureReadAhead::Start() {
    if (frameCapacity_ == 0 || frameCapacity_ > kBlockBytes)
        throw std::invalid_argument("read-ahead frame capacity out of range");
    // Left unwritten: the pages a short file never reaches cost no memory.
    for (uint32_t index = 0; index < kBlocks; ++index) {
        blocks_[index].bytes = std::make_unique_for_overwrite<uint8_t[]>(kBlockBytes);
        blocks_[index].entries.reserve(maxEntries_);
    }
    thread_ = std::thread([this] { Run(); });
}

CaptureReadAhead::~CaptureReadAhead() {
    stopping_.store(true);
    // A change of the count the reader may sleep on, so that its wait returns.
    released_.fetch_add(kBlocks);
    released_.notify_one();
    thread_.join();
}

void CaptureReadAhead::Run() {
    NameCurrentThread("Replay read");
    for (uint32_t block = 0;; ++block) {
        // Sleep while the ring is full, and then until the player holds only the block it plays:
        // a wake brings several blocks of work, not one.
        if (block - released_.load() >= kBlocks) {
            for (;;) {
                readerSleeps_.store(true);
                const uint32_t released = released_.load();
                if (stopping_.load() || block - released <= kRefillAtHeld) break;
                released_.wait(released);
            }
            readerSleeps_.store(false);
        }
        if (stopping_.load()) return;
        Block& filling = blocks_[block % kBlocks];
        file_ ? FillFromFile(filling) : Fill(filling);
        filled_.store(block + 1);
        if (playerSleeps_.exchange(false)) filled_.notify_one();
        if (filling.last) return;
    }
}

void CaptureReadAhead::Fill(Block& block) {
    block.entries.clear();
    block.last = false;
    size_t used = 0;
    RecordedFrame frame;
    while (block.entries.size() < maxEntries_ && used + frameCapacity_ <= kBlockBytes) {
        if (!reader_->Next(frame)) {
            block.last = true;
            return;
        }
        const uint32_t kept = std::min(frame.capturedLength, frameCapacity_);
        std::memcpy(block.bytes.get() + used, frame.data, kept);
        block.entries.push_back({frame.time, static_cast<uint32_t>(used), kept, frame.originalLength,
                                 frame.dropsBefore});
        used += kept;
    }
}

void CaptureReadAhead::FillFromFile(Block& block) {
    block.entries.clear();
    block.last = false;
    uint8_t* const bytes = block.bytes.get();
    // A record never spans two blocks: the part of one that the last block ended inside moves to
    // the front of this one, the only copy its bytes take. That block is read by the player at
    // most, never written, while this one is filled.
    if (carryBytes_ > 0) std::memcpy(bytes, carry_, carryBytes_);
    size_t read = std::exchange(carryBytes_, 0);
    const uint64_t blockOffset = nextBlockOffset_;
    size_t parsed = 0;
    PlainPcapFile::Record record;
    for (;;) {
        while (block.entries.size() < maxEntries_) {
            const auto parse = file_->Next({bytes + parsed, read - parsed}, record);
            if (parse == PlainPcapFile::Parse::Damaged) {
                block.last = true;
                return;
            }
            if (parse == PlainPcapFile::Parse::NeedMore) break;
            const RecordedFrame& frame = record.frame;
            block.entries.push_back({frame.time, static_cast<uint32_t>(parsed + PlainPcapFile::kRecordHeaderBytes),
                                     std::min(frame.capturedLength, frameCapacity_), frame.originalLength,
                                     frame.dropsBefore});
            parsed += record.recordBytes;
        }
        static_assert(PlainPcapFile::kLargestRecord <= kBlockBytes / 2,
                      "the record left over at a block's end fits the next block whole");
        if (block.entries.size() == maxEntries_ || read == kBlockBytes) {
            carry_ = bytes + parsed;
            carryBytes_ = read - parsed;
            nextBlockOffset_ = blockOffset + parsed;
            return;
        }
        const size_t got = file_->Read({bytes + read, std::min(kBlockBytes - read, kReadSliceBytes)});
        // The end of the file, after whole records or inside a truncated one: either ends the replay,
        // and a truncated one is told of.
        if (got == 0) {
            if (read > parsed) cut_ = FileCut{blockOffset + parsed, blockOffset + read};
            block.last = true;
            return;
        }
        read += got;
    }
}

void CaptureReadAhead::ReleaseBefore(uint32_t block) {
    releasedBefore_ = block;
    released_.store(block);
    if (filled_.load() - block <= kRefillAtHeld && readerSleeps_.exchange(false)) released_.notify_one();
}

void CaptureReadAhead::Advance() {
    if (started_) {
        // The frame before the current one may still lie in the block before this one.
        if (playing_ > releasedBefore_) ReleaseBefore(playing_);
        ++playing_;
    }
    started_ = true;
    nextEntry_ = 0;
    while (filled_.load() == playing_) {
        playerSleeps_.store(true);
        const uint32_t filled = filled_.load();
        if (filled == playing_) filled_.wait(filled);
        playerSleeps_.store(false);
    }
    // Published whole by the load of `filled_` above, and not written again until handed back.
    const Block& block = blocks_[playing_ % kBlocks];
    entries_ = block.entries.data();
    entryCount_ = block.entries.size();
    bytes_ = block.bytes.get();
    last_ = block.last;
}

} // namespace vq
