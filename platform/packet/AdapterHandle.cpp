#include "platform/packet/AdapterHandle.h"

#include "platform/packet/ReplaySource.h"
#include "platform/thread/ThreadName.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <poll.h>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VQ_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define VQ_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define VQ_POISON(address, size) ((void)(address), (void)(size))
#define VQ_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace vq {
namespace {

bool IsOtherMediumAddress(uint32_t oid) {
    switch (oid) {
    case 0x02010102:
    case 0x03010102:
    case 0x04010102:
    case 0x05010102:
    case 0x06010102:
    case 0x08010105:
    case 0x0901010C:
        return true;
    default:
        return false;
    }
}

uint32_t Write(NdisRequest& request, const void* value, uint32_t size) {
    if (request.type != NdisRequest::kQuery) return ndis::kStatusNotSupported;
    request.bytesNeeded = size;
    if (request.buffer == nullptr || request.bufferLength < size) return ndis::kStatusBufferTooShort;
    std::memcpy(request.buffer, value, size);
    request.bytesWritten = size;
    return ndis::kStatusSuccess;
}

uint32_t WriteWord(NdisRequest& request, uint32_t value) {
    return Write(request, &value, sizeof value);
}

// The library's copy rather than the compiler's own: knowing the size is at most a record's
// capacity, the compiler copies with a string instruction whose start-up costs several times the
// library's vector copy for frames of a few hundred bytes. The empty asm hides that bound from it;
// the caller's bound still holds.
void CopyFrame(uint8_t* to, const uint8_t* from, uint32_t size) {
    size_t unbounded = size;
    asm("" : "+r"(unbounded));
    std::memcpy(to, from, unbounded);
}

ReplaySource* PlayedOnPost(FrameSource& source) {
    auto* replay = dynamic_cast<ReplaySource*>(&source);
    return replay && replay->IsAlwaysReady() ? replay : nullptr;
}

void DrainWake(int fd) {
    uint64_t count;
    while (read(fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

} // namespace

AdapterHandle::AdapterHandle(std::unique_ptr<FrameSource> source)
    : source_(std::move(source)), player_(PlayedOnPost(*source_)),
      ownerPlayed_(!player_ && source_->IsPlayedByOwner()), ring_(std::make_unique<Read[]>(kMaxPosted)) {
    finished_.store(source_->IsFinished());
    if (player_) return;
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    if (ownerPlayed_) {
        sourceFd_ = source_->Wait().fd;
        OpenWatch();
        watcher_ = std::thread([this] { Watch(); });
        return;
    }
    reader_ = std::thread([this] { Run(); });
}

AdapterHandle::~AdapterHandle() {
    for (std::thread* thread : {&reader_, &watcher_}) {
        if (!thread->joinable()) continue;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        Wake();
        thread->join();
    }
    if (watchFd_ >= 0) close(watchFd_);
    if (wakeFd_ >= 0) close(wakeFd_);
    for (uint64_t index = tail_.load(); index != head_.load(); ++index)
        VQ_UNPOISON(ring_[index % kMaxPosted].record, sizeof(DriverRecord));
}

bool AdapterHandle::Post(DriverRecord* record, uint32_t* bytesReturned, Overlapped* overlapped) {
    const uint64_t head = head_.load(std::memory_order_relaxed);
    // Acquire: the reader is done with the slot it handed back.
    if (head - tail_.load(std::memory_order_acquire) >= kMaxPosted) return false;
    overlapped->completed.store(false, std::memory_order_relaxed);
    // Until it completes, the record belongs to the reader thread: touching it is a fault.
    VQ_POISON(record, sizeof *record);
    ring_[head % kMaxPosted] = {record, bytesReturned, overlapped};
    if (ownerPlayed_) {
        // Reset before anything may set it: the watcher may be armed with this read's event.
        if (overlapped->event) overlapped->event->Reset();
        head_.store(head + 1, std::memory_order_relaxed);
        PlayPosted();
        return true;
    }
    if (player_) {
        // No other thread looks at the ring or at this read's event before Post returns: the slot
        // needs no ordered publication, and the event is reset only when no frame completes the
        // read now. A replayed frame so costs no locked store for either.
        head_.store(head + 1, std::memory_order_relaxed);
        CompletePosted();
        if (overlapped->event && !overlapped->completed.load(std::memory_order_relaxed))
            overlapped->event->Reset();
        return true;
    }
    if (overlapped->event) overlapped->event->Reset();
    // Publishes the slot (and the reset above) to the reader. Sequentially consistent, as is the
    // exchange of `idle_` after it and the reader's store of `idle_` before it counts again: either
    // the reader sees this read or this thread sees the reader asleep and wakes it.
    head_.store(head + 1);
    const uint64_t count = head + 1 - tail_.load(std::memory_order_relaxed);
    if (count >= wakeThreshold_.load() && idle_.exchange(false)) Wake();
    return true;
}

void AdapterHandle::Wake() {
    uint64_t one = 1;
    while (write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

int AdapterHandle::PostedCount() {
    // Sequentially consistent, pairing with the store in Post; it also acquires the slots.
    const size_t posted = size_t(head_.load() - tail_.load(std::memory_order_relaxed));
    largestPosted_ = std::max(largestPosted_, posted);
    return static_cast<int>(posted);
}

void AdapterHandle::EndBurst() {
    completedSinceSignal_ = 0;
    if (Event* event = std::exchange(unsignalled_, nullptr)) event->WakeWaiter();
}

// Called only for reads PostedCount saw, so the slot was published before. Inline: a replay
// completes each read on its post, and a call would cost it a frame written out and read back.
[[gnu::always_inline]] inline Event* AdapterHandle::Complete(const Frame& frame) {
    const uint64_t tail = tail_.load(std::memory_order_relaxed);
    const Read read = ring_[tail % kMaxPosted];
    // Release: the slot is copied out before the poster may write it again.
    tail_.store(tail + 1, std::memory_order_release);
    VQ_UNPOISON(read.record, sizeof *read.record);
    DriverRecord& record = *read.record;
    uint32_t captured = std::min(frame.capturedLength, DriverRecord::kDataCapacity);
    record.status = frame.status;
    record.sequence = frame.sequence;
    record.time = frame.time;
    record.capturedLength = captured;
    record.originalLength = frame.originalLength;
    CopyFrame(record.data, frame.data, captured);
    uint32_t bytes = static_cast<uint32_t>(offsetof(DriverRecord, data)) + captured;
    *read.bytesReturned = bytes;
    read.overlapped->bytes = bytes;
    // Taken before the read is handed back: from then on the owner may post it again.
    Event* event = read.overlapped->event;
    // Release: the record and the byte counts are written before the owner can see the read done.
    read.overlapped->completed.store(true, std::memory_order_release);
    return event;
}

// A replay's read completes on its post, its event mostly still set from the last completion (the
// owner's wait consumes only the one it wakes for): storing it again would cost a locked store for
// nothing. A read the reader thread completes had its event reset on its post, before the slot was
// published.
[[gnu::always_inline]] inline void AdapterHandle::SetEvent(Event* event) {
    if (event && !event->IsSet()) event->SetWithoutWake();
}

[[gnu::always_inline]] inline void AdapterHandle::Signal(Event* event) {
    SetEvent(event);
    if (event) unsignalled_ = event;
}

void AdapterHandle::Deliver(const Frame& frame) {
    if (ownerPlayed_) {
        // The owner fills its own reads: it is awake, nobody is to be woken.
        SetEvent(Complete(frame));
        return;
    }
    Event* event = Complete(frame);
    ++completedSinceWake_;
    // After the completion: whoever sees the source finished sees its last read complete. Before
    // the read's event is set: an owner that finds the event set, awake, without a wake, counts
    // the last frame and must then see the end, for no later event tells of it.
    if (source_->IsFinished()) finished_.store(true, std::memory_order_release);
    Signal(event);
    // Half the posted reads complete: let the owner start on them while the burst goes on.
    if (++completedSinceSignal_ >= std::max<size_t>(1, largestPosted_ / 2)) EndBurst();
}

// With no reader thread every step below happens on the owner's thread in program order: the read
// is published, filled and marked complete (the same release store as on the reader) before Post
// or the filter request returns, so the owner's acquire load of `completed` sees the record, and a
// read never completes ahead of one posted before it because the ring is taken from its tail. The
// events are set without a wake: their waiter is the owner itself, awake while it posts, so there is
// no burst to end. Inline: a replay comes here once per frame.
[[gnu::always_inline]] inline void AdapterHandle::CompletePosted() {
    if (!accepting_) return;
    // One thread: no order to keep, and no burst for a reader's wake to measure.
    const int posted =
        static_cast<int>(head_.load(std::memory_order_relaxed) - tail_.load(std::memory_order_relaxed));
    if (posted > 0) player_->DispatchTo(posted, [this](const Frame& frame) { SetEvent(Complete(frame)); });
    // Asked once per burst rather than per frame: no other thread looks at the reads in between.
    if (player_->IsFinished()) finished_.store(true, std::memory_order_release);
}

void AdapterHandle::Run() {
    NameCurrentThread(source_->ThreadName());
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        ApplyFilter();
        int posted = PostedCount();
        if (posted == 0) {
            WaitForWork();
            continue;
        }
        const int delivered = source_->Dispatch(posted, *this);
        // Nothing more is ready, or every posted read is filled: the owner may take the burst.
        EndBurst();
        if (delivered > 0) continue;
        SourceWait wait = source_->Wait();
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {wait.fd, POLLIN, 0}};
        int count = ppoll(fds, wait.fd >= 0 ? 2 : 1, wait.timeout, nullptr);
        if (count > 0 && (fds[0].revents & POLLIN)) DrainWake(wakeFd_);
    }
}

void AdapterHandle::WaitForWork() {
    // After a burst the reads come back in a batch: waking for half of them, not for each, keeps
    // a flood from costing a wake per frame. Every read the reader filled is posted again in time,
    // so the threshold is always reached.
    wakeThreshold_.store(std::max<size_t>(1, std::min(completedSinceWake_, largestPosted_) / 2));
    completedSinceWake_ = 0;
    idle_.store(true);
    if (size_t(PostedCount()) >= wakeThreshold_.load()) {
        idle_.store(false);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || filterApplies_ != filterRequests_) {
            idle_.store(false);
            return;
        }
    }
    pollfd fd{wakeFd_, POLLIN, 0};
    while (ppoll(&fd, 1, nullptr, nullptr) < 0 && errno == EINTR) {
    }
    idle_.store(false);
    DrainWake(wakeFd_);
}

void AdapterHandle::ApplyFilter() {
    std::unique_lock lock(mutex_);
    if (filterApplies_ == filterRequests_) return;
    uint64_t request = filterRequests_;
    bool accepting = wantedFilter_ != ndis::kFilterNone;
    lock.unlock();
    source_->SetAccepting(accepting);
    lock.lock();
    filterApplies_ = request;
    filterApplied_.notify_all();
}

void AdapterHandle::Drain() {
    if (!ownerPlayed_) return;
    source_->Drain();
    exhausted_ = false;
    PlayPosted();
}

bool AdapterHandle::IsDrained() {
    if (!ownerPlayed_) return true;
    // The drain ends with a dispatch after its deadline that leaves reads over, frames or not.
    if (!source_->IsDrained()) {
        exhausted_ = false;
        PlayPosted();
    }
    return source_->IsDrained();
}

void AdapterHandle::PlayPosted() {
    if (exhausted_) {
        if (!readable_.exchange(false)) return;
        exhausted_ = false;
    }
    const uint64_t posted = head_.load(std::memory_order_relaxed) - tail_.load(std::memory_order_relaxed);
    if (posted == 0) return;
    if (source_->Dispatch(static_cast<int>(posted), *this) < static_cast<int>(posted)) ArmWatcher();
}

void AdapterHandle::OpenWatch() {
    watchFd_ = epoll_create1(EPOLL_CLOEXEC);
    if (watchFd_ < 0) {
        // Thrown from the constructor: no destructor closes what it opened.
        const int error = errno;
        close(wakeFd_);
        throw std::system_error(error, std::generic_category(), "epoll_create1");
    }
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.fd = wakeFd_;
    // Edge-triggered: the source is reported once for each block of frames the kernel hands over,
    // so the watcher keeps watching while the owner takes them, and is not woken to be armed.
    epoll_event source{};
    source.events = EPOLLIN | EPOLLET;
    source.data.fd = sourceFd_;
    if (epoll_ctl(watchFd_, EPOLL_CTL_ADD, wakeFd_, &wake) < 0 ||
        (sourceFd_ >= 0 && epoll_ctl(watchFd_, EPOLL_CTL_ADD, sourceFd_, &source) < 0)) {
        const int error = errno;
        close(watchFd_);
        close(wakeFd_);
        throw std::system_error(error, std::generic_category(), "epoll_ctl");
    }
}

void AdapterHandle::ArmWatcher() {
    exhausted_ = true;
    // Tells the source it is waited for; the descriptor stays the same.
    source_->Wait();
    // The oldest posted read is the one the owner's service looks at first.
    const uint64_t tail = tail_.load(std::memory_order_relaxed);
    Event* event = ring_[tail % kMaxPosted].overlapped->event;
    wakeEvent_.store(event);
    armed_.store(true);
    // Frames reported since the dispatch looked, before the watcher was armed: the watcher saw no
    // owner to tell. Looked at after arming, as the watcher looks at `armed_` after its report, so
    // that one of the two tells.
    if (readable_.load() && armed_.exchange(false) && event) event->Set();
}

void AdapterHandle::Watch() {
    NameCurrentThread(source_->ThreadName());
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        epoll_event events[2];
        const int count = epoll_wait(watchFd_, events, 2, -1);
        bool reported = false;
        for (int i = 0; i < count; ++i) {
            if (events[i].data.fd == wakeFd_)
                DrainWake(wakeFd_);
            else
                reported = true; // frames, or an error the owner hears of as it dispatches
        }
        if (!reported) continue;
        readable_.store(true);
        if (!armed_.exchange(false)) continue;
        if (Event* event = wakeEvent_.load()) event->Set();
    }
}

uint32_t AdapterHandle::SetFilter(uint32_t filter) {
    if (filter != ndis::kFilterNone && filter != ndis::kFilterDirectedPromiscuous)
        return ndis::kStatusNotSupported;
    if (ownerPlayed_) {
        source_->SetAccepting(filter != ndis::kFilterNone);
        exhausted_ = false;
        PlayPosted();
        return ndis::kStatusSuccess;
    }
    if (player_) {
        accepting_ = filter != ndis::kFilterNone;
        source_->SetAccepting(accepting_);
        CompletePosted();
        return ndis::kStatusSuccess;
    }
    std::unique_lock lock(mutex_);
    wantedFilter_ = filter;
    uint64_t request = ++filterRequests_;
    lock.unlock();
    Wake();
    lock.lock();
    filterApplied_.wait(lock, [&] { return filterApplies_ >= request; });
    return ndis::kStatusSuccess;
}

uint32_t AdapterHandle::MakeRequest(NdisRequest& request) {
    request.bytesWritten = 0;
    request.bytesNeeded = 0;
    if (request.oid == ndis::kOidCurrentPacketFilter) {
        if (request.type != NdisRequest::kSet) return ndis::kStatusNotSupported;
        request.bytesNeeded = sizeof(uint32_t);
        if (request.buffer == nullptr || request.bufferLength < sizeof(uint32_t))
            return ndis::kStatusBufferTooShort;
        uint32_t filter;
        std::memcpy(&filter, request.buffer, sizeof filter);
        uint32_t status = SetFilter(filter);
        if (status == ndis::kStatusSuccess) request.bytesWritten = sizeof filter;
        return status;
    }
    return Answer(request);
}

uint32_t AdapterHandle::Answer(NdisRequest& request) {
    if (IsOtherMediumAddress(request.oid)) return ndis::kStatusNotSupported;
    switch (request.oid) {
    case ndis::kOidMediumInUse:
        return WriteWord(request, ndis::kMedium8023);
    case ndis::kOid8023CurrentAddress: {
        AdapterFacts facts = source_->Facts();
        return Write(request, facts.mac.data(), facts.mac.size());
    }
    case ndis::kOidLinkSpeed: {
        // The answer counts 100 bit/s units in 32 bits.
        uint64_t units = source_->Facts().speed / 100;
        return WriteWord(request, static_cast<uint32_t>(std::min<uint64_t>(units, UINT32_MAX)));
    }
    case ndis::kOidMaximumTotalSize:
        return WriteWord(request, source_->Facts().mtu + 14);
    case ndis::kOidVendorDescription: {
        std::string vendor = source_->Facts().vendor.substr(0, 79);
        return Write(request, vendor.c_str(), static_cast<uint32_t>(vendor.size() + 1));
    }
    default:
        return ndis::kStatusInvalidOid;
    }
}

} // namespace vq
