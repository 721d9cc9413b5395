#pragma once

#include "platform/packet/FrameSource.h"
#include "platform/packet/Overlapped.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace vq {

class ReplaySource;

// One open adapter: its frame source and the reader thread that alone calls the source and fills
// posted reads in posting order. Reads pass from the posting thread to the reader through a
// single-producer single-consumer ring of atomics, so neither side takes a lock per frame.
// Posting wakes the reader only when it sleeps for want of reads. The reader sets the event of every
// read it completes but wakes the waiting owner only at the end of a burst (the source has nothing
// ready, or half the posted reads are complete), and then only when it sleeps: a burst costs at
// most one descriptor write.
// A source that is always ready (a file played as fast as reads are posted) gets no reader thread:
// Post and the filter request fill posted reads on the calling thread, which must be the handle's
// owner, so such a replay costs no wake and no context switch at all.
// A source its owner plays (a live interface) is played the same way as long as it has frames. A
// watcher thread sleeps on the source's descriptor and is woken once per block of frames the kernel
// hands over; when a posted read had found no frame, it sets the event of the oldest posted read:
// the owner, asking whether that read completed, fills the posted reads from the source itself. A
// link so costs one wake of each thread per block, whatever the number of reads.
class AdapterHandle final : private FrameSink {
public:
    // The most reads posted at once; a power of two.
    static constexpr size_t kMaxPosted = 4096;

    explicit AdapterHandle(std::unique_ptr<FrameSource> source);
    ~AdapterHandle() override; // joins the reader

    AdapterHandle(const AdapterHandle&) = delete;
    AdapterHandle& operator=(const AdapterHandle&) = delete;

    // False when the ring already holds kMaxPosted reads.
    bool Post(DriverRecord* record, uint32_t* bytesReturned, Overlapped* overlapped);
    // Owner, for a read not complete yet: a source the owner plays fills the posted reads now if the
    // watcher found it has frames.
    void PlayPending() {
        if (ownerPlayed_) PlayPosted();
    }
    uint32_t MakeRequest(NdisRequest& request);
    bool IsFinished() const { return finished_.load(std::memory_order_acquire); }
    // Owner: a source the owner plays takes no new frame, and hands what it holds to the reads as
    // they are posted; a later filter request undoes it. Other sources hold nothing back.
    void Drain();
    // Owner: whether the drain has handed over all the source held: every frame it took before
    // the drain then is in a read that has completed.
    bool IsDrained();
    // Any thread: once finished, the source saw all it will, so its answer may be read.
    std::optional<FileCut> GetCut() const { return IsFinished() ? source_->GetCut() : std::nullopt; }

private:
    struct Read {
        DriverRecord* record;
        uint32_t* bytesReturned;
        Overlapped* overlapped;
    };

    void Run();
    // The watcher of a source the owner plays.
    void Watch();
    // Owner: fills posted reads from a source it plays, and arms the watcher when the source has
    // no more frames for them.
    void PlayPosted();
    void OpenWatch();
    void ArmWatcher();
    // Fills every posted read the source can, in posting order, on the calling thread.
    void CompletePosted();
    void WaitForWork();
    void ApplyFilter();
    void Deliver(const Frame& frame) override;
    // Fills the oldest posted read with the frame and marks it complete; answers the read's event,
    // for Signal.
    Event* Complete(const Frame& frame);
    // Sets a completed read's event, unless it is still set.
    void SetEvent(Event* event);
    // Sets a completed read's event, to be woken for at the burst's end.
    void Signal(Event* event);
    // Reads posted and not yet taken; reader thread only.
    int PostedCount();
    // Wakes the owner for the reads completed since the last wake.
    void EndBurst();
    void Wake();
    uint32_t SetFilter(uint32_t filter);
    uint32_t Answer(NdisRequest& request);

    std::unique_ptr<FrameSource> source_;
    // The source itself when it is always ready, so that its frames reach the reads through no
    // virtual call; null when the reader thread plays the source.
    ReplaySource* const player_;
    const bool ownerPlayed_;
    bool accepting_ = false; // player_ only: what the last filter request asked
    int wakeFd_ = -1;

    // The ring of posted reads. Only the posting thread writes a slot and `head_`, only the reader
    // writes `tail_`: a slot is published by the store of `head_` that follows it and handed back
    // by the store of `tail_` after the reader copied it.
    std::unique_ptr<Read[]> ring_;
    std::atomic<uint64_t> head_{0};
    std::atomic<uint64_t> tail_{0};

    std::mutex mutex_; // the filter request and the stop, never per frame
    std::condition_variable filterApplied_;
    uint32_t wantedFilter_ = 0;
    uint64_t filterRequests_ = 0;
    uint64_t filterApplies_ = 0;
    bool stopping_ = false;

    // Reader thread only.
    size_t largestPosted_ = 0;
    size_t completedSinceWake_ = 0;
    size_t completedSinceSignal_ = 0;
    Event* unsignalled_ = nullptr;

    std::atomic<bool> idle_{false}; // the reader sleeps until enough reads are posted
    std::atomic<size_t> wakeThreshold_{1};
    std::atomic<bool> finished_{false};
    std::thread reader_; // none with a player_ or a source the owner plays

    // A source the owner plays. `exhausted_` (owner only): the source had no frame for a posted
    // read. The owner arms the watcher with the event to set; the watcher says the source is
    // readable at each report, and when armed disarms itself and sets the event.
    bool exhausted_ = false;
    int sourceFd_ = -1;
    int watchFd_ = -1; // the watcher's epoll set: the wake descriptor and the source's
    std::atomic<bool> armed_{false};
    std::atomic<bool> readable_{false};
    std::atomic<Event*> wakeEvent_{nullptr};
    std::thread watcher_;
};

} // namespace vq
