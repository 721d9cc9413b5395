/*
 * Plays the frames of a capture file as a live adapter would give them. One frame is loaded ahead
 * as pending from construction on; the dispatch loop asks whether it is due, gives it a sequence
 * number and status, and loads its successor before delivering it. When a frame is not yet due,
 * the check leaves the time still to go in a member, which Wait hands to the caller.
 */
#include "platform/packet/ReplaySource.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <time.h>

namespace vq {
namespace {

int64_t MonotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

ReplaySource::ReplaySource(const std::string& path, const ReplayOptions& options)
    : options_(options), faults_(!options.gaps.empty() || !options.backs.empty() || !options.duplicates.empty() ||
                                 !options.statuses.empty()) {
    if (options.openFail) throw std::system_error(EIO, std::generic_category(), "replay told to fail");
    if (options.openDenied) throw std::system_error(EPERM, std::generic_category(), "replay told to refuse");
    frames_ = std::make_unique<CaptureReadAhead>(path, DriverRecord::kDataCapacity);
    Load();
}

// Counts on from the last number given out and stores the new one, so a fault shifts later frames
// too: after 10, a frame with 2 drops and a gap of 5 gets 18, and a plain one after it 19. A
// duplicate overrides the rest and repeats the last number.
uint64_t ReplaySource::NextSequence(uint64_t frameNumber, uint32_t drops) {
    uint64_t sequence = sequence_ + 1 + drops;
    for (const auto& gap : options_.gaps)
        if (gap.frame == frameNumber) sequence += gap.count;
    for (const auto& back : options_.backs)
        if (back.frame == frameNumber) sequence -= back.count;
    if (std::find(options_.duplicates.begin(), options_.duplicates.end(), frameNumber) !=
        options_.duplicates.end())
        sequence = sequence_;
    sequence_ = sequence;
    return sequence;
}

uint32_t ReplaySource::StatusOf(uint64_t frameNumber) const {
    for (const auto& status : options_.statuses)
        if (status.frame == frameNumber) return status.code;
    return 0;
}

bool ReplaySource::Due() {
    int64_t now = MonotonicNanoseconds();
    if (!paceStarted_) {
        paceStarted_ = true;
        paceWallStart_ = now;
        paceFileStart_ = pending_.time;
        return true;
    }
    // A file time before the start would wrap in the unsigned subtraction below.
    if (pending_.time <= paceFileStart_) return true;
    // Pace is a percentage: at 200, a frame 3 s into the file is due after 1.5 s. The cap keeps
    // the cast and the sum within 64 bits.
    double offset = double(pending_.time - paceFileStart_) * 100.0 / options_.pace;
    int64_t due = paceWallStart_ + static_cast<int64_t>(std::min(offset, 4.0e18));
    if (now >= due) return true;
    int64_t remaining = due - now;
    waitFor_ = {static_cast<time_t>(remaining / 1000000000), static_cast<long>(remaining % 1000000000)};
    return false;
}

SourceWait ReplaySource::Wait() {
    if (!accepting_ || !loaded_) return {-1, nullptr};
    return {-1, &waitFor_};
}

void ReplaySource::SetAccepting(bool accepting) {
    // A paced replay goes on from where it was paused, not from where the clock now stands.
    if (accepting && !accepting_) paceStarted_ = false;
    accepting_ = accepting;
}

AdapterFacts ReplaySource::Facts() const {
    return FactsOf(options_);
}

AdapterFacts ReplaySource::FactsOf(const ReplayOptions& options) {
    AdapterFacts facts;
    facts.mac = options.mac;
    facts.speed = options.speed;
    facts.vendor = "replay";
    return facts;
}

} // namespace vq
