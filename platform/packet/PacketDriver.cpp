/*
 * Maps integer handles to open adapters and carries calls on a handle to its adapter. Opening
 * parses the device name, builds a replay or live source, wraps it in an adapter and files that in
 * one process-wide table behind a mutex; closing takes it out and destroys it. Look-ups try a
 * per-thread cached answer first and come to the table on a miss, with a shared count of removals
 * telling a thread that its cached pointer may be dead.
 */
#include "platform/packet/PacketDriver.h"

#include "platform/packet/AdapterHandle.h"
#include "platform/packet/DeviceName.h"
#include "platform/packet/LiveSource.h"
#include "platform/packet/ReplaySource.h"

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <new>
#include <system_error>

namespace vq {

using packet_driver::Find;
using packet_driver::lastError;
using packet_driver::lastFound;
using packet_driver::removals;

namespace {

// Handles are never reused, so a stale one finds nothing rather than another adapter.
class HandleTable {
public:
    PacketHandle Add(std::unique_ptr<AdapterHandle> adapter) {
        std::lock_guard lock(mutex_);
        PacketHandle handle = next_++;
        adapters_.emplace(handle, std::move(adapter));
        return handle;
    }
    // Hands ownership out, so the adapter is destroyed by the caller after the lock is released
    // and its teardown holds up no other thread's look-up.
    std::unique_ptr<AdapterHandle> Remove(PacketHandle handle) {
        std::lock_guard lock(mutex_);
        auto found = adapters_.find(handle);
        if (found == adapters_.end()) return nullptr;
        auto adapter = std::move(found->second);
        adapters_.erase(found);
        removals.fetch_add(1);
        return adapter;
    }
    // The count of closes is read before the look-up: a close after it makes the answer stale.
    AdapterHandle* Find(PacketHandle handle, uint64_t seenRemovals) {
        std::lock_guard lock(mutex_);
        auto found = adapters_.find(handle);
        AdapterHandle* adapter = found == adapters_.end() ? nullptr : found->second.get();
        // If seenRemovals is 4 and a close makes the count 5 before the lock is taken, the answer
        // is stored with 4 and the next Find looks it up again. A handle not found leaves the
        // earlier answer in place.
        if (adapter) lastFound = {handle, seenRemovals, adapter};
        return adapter;
    }

private:
    std::mutex mutex_;
    std::map<PacketHandle, std::unique_ptr<AdapterHandle>> adapters_;
    PacketHandle next_ = 1;
};

HandleTable& Handles() {
    static HandleTable table;
    return table;
}

std::unique_ptr<FrameSource> OpenSource(const DeviceName& device) {
    if (device.IsReplay()) return std::make_unique<ReplaySource>(device.Path(), device.Options());
    return std::make_unique<LiveSource>(device.InterfaceName());
}

} // namespace

AdapterHandle* packet_driver::FindInTable(PacketHandle handle, uint64_t seenRemovals) {
    return Handles().Find(handle, seenRemovals);
}

std::optional<AdapterFacts> W32N_DescribeAdapter(const char* deviceName) {
    auto device = deviceName ? DeviceName::Parse(deviceName) : std::nullopt;
    if (!device) return std::nullopt;
    if (device->IsReplay()) return ReplaySource::FactsOf(device->Options());
    return ReadInterfaceFacts(device->InterfaceName());
}

PacketHandle W32N_OpenAdapter(const char* deviceName) {
    auto device = deviceName ? DeviceName::Parse(deviceName) : std::nullopt;
    if (!device) {
        lastError = ENODEV;
        return kInvalidPacketHandle;
    }
    try {
        // The source and adapter are built before Add takes the lock, so a slow open does not
        // block look-ups, and a throw leaves the table untouched.
        return Handles().Add(std::make_unique<AdapterHandle>(OpenSource(*device)));
    } catch (const std::system_error& error) {
        lastError = error.code().value();
    } catch (const std::bad_alloc&) {
        lastError = ENOMEM;
    }
    return kInvalidPacketHandle;
}

int W32N_CloseAdapter(PacketHandle handle) {
    if (!Handles().Remove(handle)) {
        lastError = kErrorInvalidHandle;
        return -1;
    }
    return 0;
}

uint32_t W32N_MakeNdisRequest(PacketHandle handle, NdisRequest& request, Overlapped*, int) {
    // Find, not FindOrFail: the failure is told by the NDIS status and the last error stays as it
    // was.
    AdapterHandle* adapter = Find(handle);
    if (!adapter) return ndis::kStatusAdapterNotOpen;
    return adapter->MakeRequest(request);
}

// Success does not clear the number, so it means something only right after a call that reported
// failure.
int W32N_GetLastError() {
    return lastError;
}

bool DrainAdapter(PacketHandle handle) {
    AdapterHandle* adapter = packet_driver::FindOrFail(handle);
    if (!adapter) return false;
    adapter->Drain();
    return true;
}

bool IsAdapterDrained(PacketHandle handle) {
    AdapterHandle* adapter = Find(handle);
    // An unknown handle counts as drained, so a caller polling for the end of a drain does not
    // wait forever.
    return !adapter || adapter->IsDrained();
}

bool IsReplayFinished(PacketHandle handle) {
    AdapterHandle* adapter = Find(handle);
    return adapter && adapter->IsFinished();
}

std::optional<FileCut> ReplayCut(PacketHandle handle) {
    AdapterHandle* adapter = Find(handle);
    return adapter ? adapter->GetCut() : std::nullopt;
}

} // namespace vq
