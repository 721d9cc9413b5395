/*
 * Finds the machine's adapters through a registry reader, opens them and divides a fixed number of
 * event slots among those that opened. Construction does all of this, in the order open, allocate
 * slots, prepare, announce. Afterwards the list operations run a per-adapter step through ForEach,
 * while ServiceSlot leads from a slot to the channel registered for it. The slot tables, the
 * receiving flag and the version number are shared by these paths, so a change to the slots must
 * also draw a new version.
 */
#include "capture/AdapterSet.h"

#include "capture/CaptureReports.h"
#include "capture/RecvChannel.h"
#include "capture/RegistryNdis.h"
#include "platform/core/Format.h"
#include "platform/sys/SystemVersion.h"
#include "runtime/GlobalState.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <numeric>
#include <thread>

namespace vq {
namespace {

std::unique_ptr<RegistryNdis> CreateReader(AdapterSet* set, CaptureReports& reports) {
    // Only the network-cards readers can find adapters here; every later system reads as class 5.
    if (SystemVersionClass() == 4) return std::make_unique<RegistryNdisNT>(set, reports);
    return std::make_unique<RegistryNdis2000>(set, reports);
}

} // namespace

AdapterSet::AdapterSet(uint32_t slotCount, CaptureReports& reports, PacketSink* sink)
    : slotCount_(slotCount), reports_(reports), sink_(sink), events_(slotCount, nullptr),
      channels_(slotCount, nullptr) {
    // Open draws a version only after it has gone through the adapters; drawing one here gives a
    // set that found none its own number too.
    NoteWaitSlotsChanged();
    {
        auto reader = CreateReader(this, reports_);
        // During construction virtual calls resolve to this class, so an override of Open or
        // CreateAdapter in a derived class is not reached from here.
        Open(*reader);
    }
    Announce();
}

AdapterSet::~AdapterSet() {
    for (auto& adapter : adapters_) {
        // Stopping comes before closing, and opened_ is false after CloseAll, so adapters closed
        // there are not closed a second time.
        if (receiving_) adapter->Stop();
        if (opened_) adapter->Close();
    }
    adapters_.clear();
}

// Running out of memory costs only the announcement; the set itself stays usable.
void AdapterSet::Announce() {
    try {
        reports_.Announce(std::make_unique<AdapterInfoSet>(*this), 1);
    } catch (const std::bad_alloc&) {
    }
}

void AdapterSet::NoteWaitSlotsChanged() {
    // Counted across every set of the process: a monitor that replaces its set finds the new one's
    // version unlike any it kept.
    static std::atomic<uint64_t> versions{0};
    // fetch_add returns the old count, so the first version is 1 and the member's initial 0 is
    // never drawn. Relaxed order is enough because only uniqueness matters; no other data is
    // published through the counter.
    waitSlotsVersion_ = versions.fetch_add(1, std::memory_order_relaxed) + 1;
}

Adapter* AdapterSet::GetAdapter(int index) const {
    if (index < 0 || index >= GetSize()) return nullptr;
    return adapters_[static_cast<size_t>(index)].get();
}

// Returns true once the devices have been gone through, even if none of them opened; false means
// the registry could not be read or listed no adapter.
bool AdapterSet::Open(RegistryNdis& reader) {
    opened_ = false;
    totalLinkSpeed_ = 0;
    if (!reader.Open()) {
        reports_.Report(7, "could not open registry", "AdapterSet", "Open");
        return false;
    }
    int found = reader.GetFound();
    if (found == 0) {
        reports_.Report(3, "no adapters discovered", "AdapterSet", "Open");
        return false;
    }
    int tried = found;
    if (found > kMaxAdapters) {
        reports_.Report(4, Format("Too many adapters (%d); using only the first %d", found, kMaxAdapters),
                        "AdapterSet", "Open");
        tried = kMaxAdapters;
    }
    // Every receiving adapter needs two event slots at least: open no more than can receive. An
    // adapter that cannot be opened (no right to capture, a link down) stays in the set unopened:
    // it is still the machine's adapter, listed and bound as one, and says why it does not capture.
    const int receivable = static_cast<int>(slotCount_ / 2);
    int openCount = 0;
    for (int i = 0; i < tried; ++i) {
        // The reader may run out before the count it reported, so null ends the loop early.
        AdapterInfo* info = reader.NextDevice();
        if (!info) break;
        // Adapters kept unopened use up none of this limit. With 5 slots, two adapters can
        // receive, and the loop ends at the next device after the second success.
        if (openCount == receivable) {
            reports_.Report(4, Format("Too many adapters (%d); using only the first %d", found, receivable),
                            "AdapterSet", "Open");
            break;
        }
        try {
            // The index is the current size, not i, so it matches the position in adapters_ even
            // when an earlier device was skipped for want of memory.
            auto adapter = CreateAdapter(GetSize(), *info);
            if (adapter->Open()) {
                // Only opened adapters add to the total, since AllocateSlots divides the slots
                // among those alone.
                totalLinkSpeed_ += adapter->GetInfo().linkSpeed;
                ++openCount;
            } else {
                adapter->KeepUnopened();
            }
            adapters_.push_back(std::move(adapter));
        } catch (const std::bad_alloc&) {
        }
    }
    opened_ = true;
    NoteWaitSlotsChanged();
    if (openCount > 0) {
        AllocateSlots();
        for (size_t i = 0; i < adapters_.size(); ++i) {
            if (!adapters_[i]->IsOpen()) continue;
            try {
                adapters_[i]->Prepare();
            } catch (...) {
                // The failed adapter and all after it are dropped before the exception goes on;
                // those before it keep their positions and so their indexes.
                adapters_.erase(adapters_.begin() + static_cast<std::ptrdiff_t>(i), adapters_.end());
                throw;
            }
        }
    }
    return opened_;
}

std::unique_ptr<Adapter> AdapterSet::CreateAdapter(int index, const AdapterInfo& info) {
    // The caller's description is const, so the index is set on a copy, before the adapter is
    // built from it.
    AdapterInfo indexed = info;
    indexed.index = index;
    return std::make_unique<WD_Adapter>(this, indexed);
}

// Shares the slots by link speed, at least two per opened adapter, and uses up every slot. With 64
// slots and links of 1000 and 100 Mbit/s, the shares round down to 58 and 5; the one left over
// goes to the smaller, giving 58 and 6. Returns false, assigning nothing, when no adapter is open
// or two slots each do not fit.
bool AdapterSet::AllocateSlots() {
    // Only opened adapters receive.
    std::vector<Adapter*> open;
    for (const auto& adapter : adapters_)
        if (adapter->IsOpen()) open.push_back(adapter.get());
    const size_t count = open.size();
    const int64_t slots = slotCount_;
    if (count == 0 || 2 * static_cast<int64_t>(count) > slots) return false;
    std::vector<int64_t> shares(count);
    for (size_t i = 0; i < count; ++i) {
        int64_t share = 0;
        if (totalLinkSpeed_ > 0)
            share = static_cast<int64_t>(double(open[i]->GetInfo().linkSpeed) / double(totalLinkSpeed_) *
                                         double(slots));
        shares[i] = std::max<int64_t>(share, 2);
    }
    // The minimum of two can push the sum over the slot count, and rounding down can leave it
    // short, so one slot moves per pass. With 10 slots and speeds 1000, 1 and 1, the shares 9, 2,
    // 2 shrink to 6, 2, 2. When no speed is known, all start at 2 and grow evenly.
    for (int64_t sum = 0; (sum = std::accumulate(shares.begin(), shares.end(), int64_t(0))) != slots;) {
        if (sum > slots) {
            auto largest = std::max_element(shares.begin(), shares.end());
            if (*largest - 1 < 2) return false;
            --*largest;
        } else {
            ++*std::min_element(shares.begin(), shares.end());
        }
    }
    // Each adapter gets one unbroken range: shares of 58 and 6 start at slots 0 and 58.
    int32_t first = 0;
    for (size_t i = 0; i < count; ++i) {
        open[i]->AssignSlots(first, static_cast<int32_t>(shares[i]));
        first += static_cast<int32_t>(shares[i]);
    }
    NoteWaitSlotsChanged();
    return true;
}

void AdapterSet::RegisterSlot(RecvChannel* channel, Event* event, int32_t, int32_t slot) {
    if (slot < 0 || static_cast<uint32_t>(slot) >= slotCount_) return;
    events_[static_cast<size_t>(slot)] = event;
    // A null event drops the slot, and the channel goes with it, so ServiceSlot finds nothing to
    // service there.
    channels_[static_cast<size_t>(slot)] = event ? channel : nullptr;
    NoteWaitSlotsChanged();
}

bool AdapterSet::ServiceSlot(int32_t slot) {
    if (slot < 0 || static_cast<uint32_t>(slot) >= slotCount_) return false;
    RecvChannel* channel = channels_[static_cast<size_t>(slot)];
    if (!channel || channel->GetKind() != Channel::kReceive) return false;
    return channel->Service();
}

// Returns how many calls succeeded. An index listed twice is run and counted twice, and one out of
// range counts as a failure in the steps that go through GetAdapter.
int AdapterSet::ForEach(bool (AdapterSet::*operation)(int), const List& list) {
    int succeeded = 0;
    if (list.empty()) {
        for (int i = 0; i < GetSize(); ++i)
            succeeded += (this->*operation)(i) ? 1 : 0;
    } else {
        for (uint16_t i : list)
            succeeded += (this->*operation)(i) ? 1 : 0;
    }
    return succeeded;
}

bool AdapterSet::StartOne(int index) {
    Adapter* adapter = GetAdapter(index);
    if (!adapter || !adapter->IsOpen()) return false;
    // An adapter already capturing counts as a success without a second Start.
    return adapter->GetInfo().state == AdapterInfo::kCapturing || adapter->Start();
}

bool AdapterSet::StopOne(int index) {
    Adapter* adapter = GetAdapter(index);
    if (!adapter) return false;
    return adapter->GetInfo().state != AdapterInfo::kCapturing || adapter->Stop();
}

bool AdapterSet::PauseOne(int index) {
    Adapter* adapter = GetAdapter(index);
    if (!adapter) return false;
    // An adapter that is not capturing has nothing to pause and counts as done; the call is made
    // only from kCapturing.
    return adapter->GetInfo().state != AdapterInfo::kCapturing || adapter->Pause();
}

bool AdapterSet::PauseCountingLossOne(int index) {
    Adapter* adapter = GetAdapter(index);
    if (!adapter) return false;
    return adapter->GetInfo().state != AdapterInfo::kCapturing || adapter->PauseCountingLoss();
}

bool AdapterSet::ResumeOne(int index) {
    Adapter* adapter = GetAdapter(index);
    if (!adapter) return false;
    return adapter->GetInfo().state != AdapterInfo::kPaused || adapter->Resume();
}

bool AdapterSet::AfterStopOne(int index) {
    Adapter* adapter = GetAdapter(index);
    return adapter && adapter->AfterStop();
}

// Returns whether the set is receiving at all, not whether this list started: the flag stays true
// from an earlier start even if every adapter named here fails.
bool AdapterSet::Start(const List& list) {
    if (ForEach(&AdapterSet::StartOne, list) > 0) receiving_ = true;
    return receiving_;
}

void AdapterSet::Stop(const List& list) {
    ForEach(&AdapterSet::StopOne, list);
    // Stopping some adapters leaves the set receiving on the others.
    receiving_ = std::any_of(adapters_.begin(), adapters_.end(), [](auto& a) { return a->IsReceiving(); });
}

// The global flag drops only when the list covers the whole set, judged by its length; with three
// adapters, {0, 2} leaves it alone. The list should therefore name each adapter once.
void AdapterSet::Pause(const List& list) {
    if (ForEach(&AdapterSet::PauseOne, list) > 0 && (list.empty() || list.size() == adapters_.size()))
        TheGlobalState().m_CaptureActive = false;
}

void AdapterSet::PauseCountingLoss(const List& list) {
    if (ForEach(&AdapterSet::PauseCountingLossOne, list) > 0 && (list.empty() || list.size() == adapters_.size()))
        TheGlobalState().m_CaptureActive = false;
}

void AdapterSet::Resume(const List& list) {
    if (ForEach(&AdapterSet::ResumeOne, list) > 0 && (list.empty() || list.size() == adapters_.size()))
        TheGlobalState().m_CaptureActive = true;
}

void AdapterSet::Drain() {
    // A live driver hands over what it holds within a fraction of a second; the bound keeps a
    // stop from waiting on a driver that never says it is done.
    constexpr auto kLimit = std::chrono::seconds(5);
    constexpr auto kPoll = std::chrono::milliseconds(1);
    std::vector<Adapter*> draining;
    for (auto& adapter : adapters_) {
        // An adapter paused with loss counting still receives, so it is drained as well as the
        // capturing ones.
        const bool taking = adapter->GetInfo().state == AdapterInfo::kCapturing || adapter->IsCountingLoss();
        if (adapter->IsReceiving() && taking && adapter->GetChannel() && adapter->BeginDrain())
            draining.push_back(adapter.get());
    }
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (!draining.empty() && std::chrono::steady_clock::now() < deadline) {
        bool serviced = false;
        // The predicate also does the work: each pass services every remaining channel once. An
        // adapter leaves only when its driver was already done and the service brought no frame.
        // If the driver reports done and the service then takes 100 frames, the adapter stays for
        // one more pass, which must find none.
        std::erase_if(draining, [&serviced](Adapter* adapter) {
            // Asked before the service: the reads filled before the driver said so are taken now.
            const bool drained = adapter->IsDrained();
            RecvChannel& channel = *adapter->GetChannel();
            const uint64_t before = channel.GetFramesReceived();
            channel.Service();
            serviced = serviced || channel.GetFramesReceived() != before;
            return drained && channel.GetFramesReceived() == before;
        });
        // Sleeps only after a pass that brought no frame on any channel, so a busy drain runs
        // without delay.
        if (!serviced && !draining.empty()) std::this_thread::sleep_for(kPoll);
    }
}

void AdapterSet::AfterStop(const List& list) {
    ForEach(&AdapterSet::AfterStopOne, list);
}

// Only a capturing adapter opens a file, whereas StopCaptureOne asks the adapter to close its file
// in any state.
bool AdapterSet::StartCaptureOne(int index) {
    Adapter* adapter = GetAdapter(index);
    return adapter && adapter->GetInfo().state == AdapterInfo::kCapturing && adapter->OpenCaptureFile();
}

void AdapterSet::StartCapture(const List& list) {
    ForEach(&AdapterSet::StartCaptureOne, list);
}

bool AdapterSet::StopCaptureOne(int index) {
    Adapter* adapter = GetAdapter(index);
    return adapter && adapter->CloseCaptureFile();
}

void AdapterSet::StopCapture(const List& list) {
    ForEach(&AdapterSet::StopCaptureOne, list);
}

void AdapterSet::CloseAll() {
    for (auto& adapter : adapters_)
        adapter->Close();
    // The closed adapters stay listed, so their descriptions can still be read.
    opened_ = false;
}

// This and the getters below use GetAdapter's result unchecked: the index must be from 0 to
// GetAdapterCount() - 1.
std::string AdapterSet::GetServiceName(int index) const {
    return GetAdapter(index)->GetInfo().serviceName;
}

std::string AdapterSet::GetDescription(int index) const {
    return GetAdapter(index)->GetInfo().productName;
}

std::string AdapterSet::GetIpAddressText(int index) const {
    return GetAdapter(index)->GetInfo().ipAddressText;
}

// The pointer leads into the adapter's own description and must not be used after the adapter is
// gone.
const uint8_t* AdapterSet::GetCurrentAddress(int index) const {
    return GetAdapter(index)->GetInfo().currentAddress.data();
}

uint32_t AdapterSet::GetMedium(int index) const {
    // A medium still at its initial -1 comes out as 4294967295.
    return static_cast<uint32_t>(GetAdapter(index)->GetInfo().medium);
}

uint32_t AdapterSet::GetMaximumTotalSize(int index) const {
    return GetAdapter(index)->GetInfo().maxTotalSize;
}

uint64_t AdapterSet::GetLinkSpeed(int index) const {
    return GetAdapter(index)->GetInfo().linkSpeed;
}

bool AdapterSet::IsReplayFinished() const {
    // An adapter that never opened has nothing to deliver.
    const auto open = [](auto& adapter) { return adapter->IsOpen(); };
    // all_of alone would be true for a set with no open adapter, so at least one must be open. The
    // vq:: prefix is needed because the member of the same name hides the free function.
    return std::any_of(adapters_.begin(), adapters_.end(), open) &&
           std::all_of(adapters_.begin(), adapters_.end(), [&](auto& adapter) {
               return !open(adapter) || vq::IsReplayFinished(adapter->GetHandle());
           });
}

// The exception is matched by pointer, so a null `except` leaves no adapter out.
bool AdapterSet::IsOwnAddress(std::span<const uint8_t, 6> mac, const Adapter* except) const {
    return std::any_of(adapters_.begin(), adapters_.end(), [&](auto& adapter) {
        return adapter.get() != except && adapter->IsOwnAddress(mac, false);
    });
}

bool AdapterSet::IsOwnIpAddress(uint32_t address, const Adapter* except) const {
    return std::any_of(adapters_.begin(), adapters_.end(), [&](auto& adapter) {
        return adapter.get() != except && adapter->IsOwnIpAddress(address, false);
    });
}

} // namespace vq
