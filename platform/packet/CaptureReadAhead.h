#pragma once

#include "platform/core/Prefetch.h"
#include "platform/packet/CaptureFileReader.h"
#include "platform/packet/PlainPcapFile.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace vq {

// Reads a capture file on a thread of its own, ahead of the thread that plays it, so that the
// player's frames cost a look into memory instead of the file reads and the format's parsing.
// Frames travel in a few large blocks through a single-producer single-consumer ring of atomics:
// no lock per frame, and a wake only when one side sleeps, at most once per half ring of blocks.
// The blocks are large so that a file of hundreds of megabytes costs the reader a few hundred
// sleeps at most. A plain pcap file is read straight into the blocks and its frames are left
// where they lie; other formats come frame by frame from their reader and are copied.
class CaptureReadAhead {
public:
    // Keeps at most `frameCapacity` bytes of each frame.
    CaptureReadAhead(std::unique_ptr<CaptureFileReader> reader, uint32_t frameCapacity);
    // Opens the file as CaptureFileReader::Open does and throws as it says.
    CaptureReadAhead(const std::string& path, uint32_t frameCapacity);
    ~CaptureReadAhead(); // stops and joins the reading thread

    CaptureReadAhead(const CaptureReadAhead&) = delete;
    CaptureReadAhead& operator=(const CaptureReadAhead&) = delete;

    // Once Next has answered false: where the file ends inside a record, when it does. A plain pcap
    // file only: another format's reader ends at such a record without saying so.
    const std::optional<FileCut>& GetCut() const { return cut_; }

    // The next frame, waiting for the reading thread when it is behind; false at the end of the
    // file. The data of the two latest frames stays valid: a player may look one frame ahead.
    // Inline: a replay asks for every frame, and only a block's first frame does more than a look.
    bool Next(RecordedFrame& frame) {
        // Before the first block, no entries and no end: the first call starts the play.
        while (nextEntry_ == entryCount_) {
            if (last_) return false;
            Advance();
        }
        // The reading thread wrote the entries on another core: asking for those a few frames on
        // now keeps the player from waiting for each of their cache lines in turn.
        if (nextEntry_ + kEntriesAhead < entryCount_) PrefetchLine(&entries_[nextEntry_ + kEntriesAhead]);
        const Entry& entry = entries_[nextEntry_++];
        // The frame before this one lies in this block now: the one before it is free to fill.
        if (nextEntry_ == 2 && playing_ > releasedBefore_) ReleaseBefore(playing_);
        frame.time = entry.time;
        frame.capturedLength = entry.capturedLength;
        frame.originalLength = entry.originalLength;
        frame.dropsBefore = entry.dropsBefore;
        frame.data = bytes_ + entry.offset;
        return true;
    }

private:
    // The whole ring stays resident for the whole replay, so it is no larger than it must be. A
    // block holds the largest record twice over, and not much more: about a millisecond of play.
    static constexpr uint32_t kBlocks = 8;
    static constexpr size_t kBlockBytes = 520 << 10;
    // The reader, once the ring is full, sleeps until the player holds no more than this many
    // blocks. Every wake then brings half a ring of work, and the player still has a few
    // milliseconds to play while the reader wakes and fills the next block: a reader held up by
    // a page-cache miss or a busy core for about one block's play used to stall the player.
    static constexpr uint32_t kRefillAtHeld = kBlocks / 2;
    // How far ahead the player fetches the entries it will read: three cache lines of them.
    static constexpr size_t kEntriesAhead = 8;

    struct Entry {
        uint64_t time;
        uint32_t offset;
        uint32_t capturedLength;
        uint32_t originalLength;
        uint32_t dropsBefore;
    };
    struct Block {
        std::unique_ptr<uint8_t[]> bytes;
        std::vector<Entry> entries;
        bool last = false; // the file ends with this block's frames
    };

    CaptureReadAhead(std::unique_ptr<PlainPcapFile> file, const std::string& path, uint32_t frameCapacity);
    void Start();
    void Run();
    void Fill(Block& block);
    void FillFromFile(Block& block);
    // Player: moves on to the next block, handing back the one before the current.
    void Advance();
    // Player: hands back every block before `block`, waking the reader when it waits for them.
    void ReleaseBefore(uint32_t block);

    // One of the two: the plain file read in place, or the reader of any other format.
    std::unique_ptr<PlainPcapFile> file_;
    std::unique_ptr<CaptureFileReader> reader_;
    const uint32_t frameCapacity_;
    const size_t maxEntries_;
    std::unique_ptr<Block[]> blocks_;

    // Blocks counted from the start of the file, modulo 2^32. Only the reader writes `filled_`,
    // only the player writes `released_`: a block is published by the store of `filled_` that
    // follows its filling and handed back by the store of `released_` after the player's last
    // look into it. Each side announces its sleep in its flag before looking at the other's
    // counter one last time; both sequentially consistent, so either the sleeper sees the new
    // count or the other side sees the flag and wakes it.
    std::atomic<uint32_t> filled_{0};
    std::atomic<uint32_t> released_{0};
    std::atomic<bool> playerSleeps_{false};
    std::atomic<bool> readerSleeps_{false};
    std::atomic<bool> stopping_{false};

    // Reader only: the start of a record the last filled block ended inside, and its bytes there.
    const uint8_t* carry_ = nullptr;
    size_t carryBytes_ = 0;
    // Reader only: where in the file the next block's first byte lies.
    uint64_t nextBlockOffset_ = PlainPcapFile::kFileHeaderBytes;
    // Written by the reader before it publishes the last block, read by the player after it.
    std::optional<FileCut> cut_;

    // Player only.
    uint32_t playing_ = 0; // the block the player reads, valid once `started_`
    uint32_t releasedBefore_ = 0; // the player's own count of blocks handed back
    size_t nextEntry_ = 0;
    bool started_ = false;
    // The playing block as it was published, taken once per block rather than once per frame.
    const Entry* entries_ = nullptr;
    size_t entryCount_ = 0;
    const uint8_t* bytes_ = nullptr;
    bool last_ = false;

    std::thread thread_;
};

} // namespace vq
