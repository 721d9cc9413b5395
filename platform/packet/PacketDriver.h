#pragma once

#include "platform/packet/AdapterHandle.h"
#include "platform/packet/DriverRecord.h"
#include "platform/packet/FrameSource.h"
#include "platform/packet/Overlapped.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <optional>

// The packet driver the capture side calls. Adapters are named "\Device\<ifname>" for a live
// interface (captured through libpcap) or "\Device\replay:<path>?<options>" for a capture file
// played back as if it arrived on an adapter. Posted reads are filled in posting order: by the
// handle's reader thread for a paced replay; on the owner's thread as they are posted and as the
// filter comes to accept for a replay with no pace (the file is always ready, so no thread need
// wait for it); and for a live interface on the owner's thread too, as they are posted and, once
// its event says the kernel has frames again, as GetOverlappedResult asks after a read.
// Only the owner's thread posts, requests and closes.
namespace vq {

using PacketHandle = int32_t;
constexpr PacketHandle kInvalidPacketHandle = -1;

// Error numbers of the last failed call on this thread besides errno values.
constexpr int kErrorInvalidHandle = 6;
constexpr int kErrorIoIncomplete = 996;

// What the calls of every frame (a read's post and its completion) need at hand, so that they are
// inline in their caller.
namespace packet_driver {

// The error of the last failed call on this thread.
inline constinit thread_local int lastError = 0;

// Closes so far: a handle a thread found before the last close may be gone.
inline constinit std::atomic<uint64_t> removals{0};

// Only the thread that owns a handle uses or closes it, so the pointer outlives the call. The owner
// asks once per read and completion: each thread keeps its last answer, good until any handle is
// closed, so the look-up costs no lock per frame. Both are constant-initialized: asking them costs
// no check of whether they were made.
struct LastFound {
    PacketHandle handle = kInvalidPacketHandle;
    uint64_t removals = 0;
    AdapterHandle* adapter = nullptr;
};
inline constinit thread_local LastFound lastFound;

// The look-up under the table's lock, which keeps its answer in `lastFound`. The count of closes is
// read before it: a close after it makes the answer stale.
[[gnu::noinline]] AdapterHandle* FindInTable(PacketHandle handle, uint64_t seenRemovals);

// The answer kept from the last time is checked where the call is made; only a miss pays for a call.
inline AdapterHandle* Find(PacketHandle handle) {
    const uint64_t seenRemovals = removals.load();
    if (handle == lastFound.handle && seenRemovals == lastFound.removals) [[likely]]
        return lastFound.adapter;
    return FindInTable(handle, seenRemovals);
}

inline AdapterHandle* FindOrFail(PacketHandle handle) {
    AdapterHandle* adapter = Find(handle);
    if (!adapter) lastError = kErrorInvalidHandle;
    return adapter;
}

} // namespace packet_driver

// What an adapter's requests would answer, read without opening it: an adapter this process may not
// open is still listed with its address. nullopt for a name that names no adapter.
std::optional<AdapterFacts> W32N_DescribeAdapter(const char* deviceName);

// Opens an adapter; kInvalidPacketHandle on failure, with the reason in W32N_GetLastError.
// Frames are held back (the accept-nothing filter) until the packet filter is set to accept.
PacketHandle W32N_OpenAdapter(const char* deviceName);

// Joins the handle's reader thread, if it has one; reads still posted never complete. 0 on success.
int W32N_CloseAdapter(PacketHandle handle);

// Answers one request at once; the overlapped block is accepted for the caller's sake and not
// signalled. Returns an NDIS status.
uint32_t W32N_MakeNdisRequest(PacketHandle handle, NdisRequest& request, Overlapped* overlapped, int sync);

// Resets the read's event and queues the read behind those already posted; it completes later, or
// before this returns when the source has a frame ready and is played on the owner's thread. 0 when
// queued; -1 with ENOBUFS when the handle already holds its most posted reads.
// Inline, as is GetOverlappedResult: the receive ring posts a read and asks for its completion for
// every frame.
inline int W32N_PacketRead(PacketHandle handle, DriverRecord* record, uint32_t* bytesReturned,
                           Overlapped* overlapped, int) {
    AdapterHandle* adapter = packet_driver::FindOrFail(handle);
    if (!adapter) return -1;
    if (!record || !bytesReturned || !overlapped) {
        packet_driver::lastError = EINVAL;
        return -1;
    }
    if (!adapter->Post(record, bytesReturned, overlapped)) {
        packet_driver::lastError = ENOBUFS;
        return -1;
    }
    return 0;
}

// The error number of the last failed call of this thread.
int W32N_GetLastError();

// Whether a posted read has completed, never waiting: false with kErrorIoIncomplete while it is
// pending. A read's event may be set before it completes (a live adapter's, when frames came for
// the reads): this is what says whether it did.
inline bool GetOverlappedResult(PacketHandle handle, const Overlapped& overlapped, uint32_t* bytesReturned) {
    AdapterHandle* adapter = packet_driver::FindOrFail(handle);
    if (!adapter) return false;
    if (!overlapped.completed.load(std::memory_order_acquire)) {
        // A source its owner plays fills the reads here once it has frames again.
        adapter->PlayPending();
        if (!overlapped.completed.load(std::memory_order_acquire)) {
            packet_driver::lastError = kErrorIoIncomplete;
            return false;
        }
    }
    if (bytesReturned) *bytesReturned = overlapped.bytes;
    return true;
}

// Closes the adapter's intake for a stop: no new frame is taken, and what the driver holds is
// handed to the reads as they are posted (a live interface's kernel holds frames for up to its
// buffer timeout). The next packet-filter request undoes it. False for an unknown handle.
bool DrainAdapter(PacketHandle handle);
// Whether a drain has handed over all the driver held: every frame taken before the drain is in a
// completed read. Asking a live adapter fills the posted reads with what it holds, as
// GetOverlappedResult does. True for an unknown handle, which holds nothing.
bool IsAdapterDrained(PacketHandle handle);

// Whether a replay adapter has delivered every frame of its file; false for live adapters.
bool IsReplayFinished(PacketHandle handle);
// Once a replay adapter has finished: where its file ends inside a record, when it does.
std::optional<FileCut> ReplayCut(PacketHandle handle);

} // namespace vq
