#pragma once

#include "platform/core/Prefetch.h"
#include "platform/packet/CaptureReadAhead.h"
#include "platform/packet/DeviceName.h"
#include "platform/packet/FrameSource.h"

#include <memory>

namespace vq {

// Frames of a capture file delivered as a live adapter would, with the sequence faults its
// options ask for. Frames wait while the filter accepts nothing. The file is read ahead on a
// thread of its own, so whichever thread plays it only copies each frame into its read.
class ReplaySource final : public FrameSource {
public:
    // Throws std::system_error as CaptureFileReader::Open says, EIO when told to fail.
    ReplaySource(const std::string& path, const ReplayOptions& options);

    int Dispatch(int limit, FrameSink& sink) override {
        return DispatchTo(limit, [&sink](const Frame& frame) { sink.Deliver(frame); });
    }
    // Dispatch to a sink the caller names by its type: a replay played as fast as reads are posted
    // completes one read per post, and the calls a frame would otherwise take through the source
    // and the sink cost more than filling the read does; for that reason it is always inlined too.
    template <typename Deliver> int DispatchTo(int limit, Deliver&& deliver);
    SourceWait Wait() override;
    void SetAccepting(bool accepting) override;
    bool IsFinished() const override { return finished_; }
    std::optional<FileCut> GetCut() const override { return finished_ ? frames_->GetCut() : std::nullopt; }
    // Every frame is there the moment it is asked for: such a replay needs no reader thread, its
    // reads complete on the posting thread.
    bool IsAlwaysReady() const { return options_.pace <= 0; }
    AdapterFacts Facts() const override;
    // What an adapter replaying with these options answers, before it is opened.
    static AdapterFacts FactsOf(const ReplayOptions& options);
    // Only a paced replay has a thread that plays it.
    std::string ThreadName() const override { return "Replay pace"; }

private:
    // Inline: a replay loads every frame, and only a block's first frame does more than a look.
    void Load() {
        loaded_ = frames_->Next(pending_);
        finished_ = !loaded_;
        // Another thread wrote the frame: start bringing its first lines into this core's cache
        // now, so that the copy into its read, one frame's work later, does not begin with a wait.
        // The copy walks on through memory in order, where the hardware's own prefetch keeps ahead
        // of it; a loop over every line cost more instructions than the misses it saved. A
        // prefetch never faults, so a frame shorter than two lines needs no check.
        if (loaded_) {
            PrefetchLine(pending_.data);
            PrefetchLine(pending_.data + 64);
        }
    }
    uint64_t NextSequence(uint64_t frameNumber, uint32_t drops);
    uint32_t StatusOf(uint64_t frameNumber) const;
    // Whether the pending frame's time has come in a paced replay.
    bool Due();

    ReplayOptions options_;
    // Whether the options ask for any sequence or status fault; a plain replay skips their look-ups.
    const bool faults_;
    std::unique_ptr<CaptureReadAhead> frames_;
    bool accepting_ = false;
    bool finished_ = false;
    bool loaded_ = false;
    RecordedFrame pending_;
    uint64_t frameNumber_ = 0;
    uint64_t sequence_ = 0;
    // Pace: the wall time (monotonic ns) at which the file time `paceFileStart_` is due.
    bool paceStarted_ = false;
    int64_t paceWallStart_ = 0;
    uint64_t paceFileStart_ = 0;
    timespec waitFor_{};
};

template <typename Deliver>
[[gnu::always_inline]] inline int ReplaySource::DispatchTo(int limit, Deliver&& deliver) {
    int delivered = 0;
    while (delivered < limit && accepting_ && loaded_ && (options_.pace <= 0 || Due())) {
        ++frameNumber_;
        Frame frame;
        if (faults_) {
            frame.sequence = NextSequence(frameNumber_, pending_.dropsBefore);
            frame.status = StatusOf(frameNumber_);
        } else {
            frame.sequence = sequence_ += 1 + uint64_t(pending_.dropsBefore);
        }
        frame.time = pending_.time;
        frame.capturedLength = pending_.capturedLength;
        frame.originalLength = pending_.originalLength;
        // Read ahead first, so the end of the file is known before the last frame completes; the
        // frame's data stays valid across one more read.
        frame.data = pending_.data;
        Load();
        deliver(frame);
        ++delivered;
    }
    return delivered;
}

} // namespace vq
