/*
 * Carries one capture adapter through opening, preparing, starting, pausing, stopping and closing,
 * and keeps its description in info_ in step. Adapter holds the sequence and the address
 * arithmetic, while WD_Adapter supplies the driver handle, the receive channel and the requests
 * that Query and SetPacketFilter send. Slots are assigned before Prepare, which sizes the
 * channel's buffers from them and needs the channel that Open creates. Frames are let in or shut
 * out through the packet filter, and info_.state decides what Pause and Resume do. The owning set,
 * which may be null, receives reports, slot registrations and changes of the wait slots.
 */
#include "capture/Adapter.h"

#include "capture/AdapterSet.h"
#include "capture/CaptureReports.h"
#include "capture/RecvChannel.h"
#include "capture/WD_RecvChannel.h"
#include "platform/core/Format.h"
#include "platform/packet/DeviceName.h"
#include "runtime/GlobalState.h"
#include "runtime/NdisStatus.h"
#include "runtime/SystemText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

namespace vq {
namespace {

constexpr uint32_t kBroadcast = 0xFFFFFFFF;

std::string Ipv4Text(uint32_t value) {
    return Format("%u.%u.%u.%u", value >> 24, value >> 16 & 255, value >> 8 & 255, value & 255);
}

// The class mask of an address (first octet most significant).
uint32_t ClassMask(uint32_t ip) {
    IpAddress address;
    address.SetHostLong(ip, false, false);
    return address.GetClassMask();
}

bool IsUsableUnicast(uint32_t ip) {
    uint32_t first = ip >> 24;
    return ip != 0 && ip != kBroadcast && first != 127 && first < 224;
}

// What a frame's largest size adds to the interface's MTU, as the driver answers it.
constexpr uint32_t kEthernetHeaderSize = 14;

// A step whose failure ends the opening of an adapter.
struct OpenStep {
    const char* method;
};

// Returns 0 for a medium without a known address request, which QueryCurrentAddress takes as a
// failure.
uint32_t CurrentAddressOid(int32_t medium) {
    switch (medium) {
    case 0:
    case 5:
        return 0x01010102;
    case 1:
        return 0x02010102;
    case 2:
        return 0x03010102;
    case 3:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
        return 0x04010102;
    case 4:
        return 0x05010102;
    case 6:
    case 7:
        return 0x06010102;
    case 8:
        return 0x08010105;
    case 9:
        return 0x0901010C;
    default:
        return 0;
    }
}

} // namespace

Adapter::Adapter(AdapterSet* owner, const AdapterInfo& info)
    : PacketAdapter(info.medium, info.index), owner_(owner), info_(info) {
    SetHasIpAddress(!info_.ipAddressText.empty());
    auto ip = info_.ipAddressText.empty() ? std::nullopt : ParseIpv4(info_.ipAddressText);
    if (!ip) {
        broadcastAddress_.SetHostLong(kBroadcast, false, true);
        info_.broadcastText = Ipv4Text(kBroadcast);
        return;
    }
    auto mask = info_.ipMaskText.empty() ? std::nullopt : ParseIpv4(info_.ipMaskText);
    // A missing or unreadable mask falls back to the class mask, which is also written back so
    // that info_ shows the mask in use.
    if (!mask) {
        mask = ClassMask(*ip);
        info_.ipMaskText = Ipv4Text(*mask);
    }
    DeriveAddresses(*ip, *mask);
}

Adapter::~Adapter() = default;

void Adapter::DeriveAddresses(uint32_t ip, uint32_t mask) {
    ipAddress_.SetHostLong(ip, false, true);
    mask_.SetHostLong(mask, false, false);
    networkAddress_.SetHostLong(ip & mask, false, false);
    broadcastAddress_.SetHostLong(ip | ~mask, false, true);
    info_.networkText = Ipv4Text(ip & mask);
    info_.broadcastText = Ipv4Text(ip | ~mask);
}

void Adapter::Report(int severity, const std::string& text, const char* className,
                     const char* methodName) const {
    if (owner_) owner_->GetReports().Report(severity, text, className, methodName);
}

// Of the queries only AcquireMedium is required; the results of the others are ignored, so an
// adapter that cannot name its vendor still opens. The medium comes first because
// QueryCurrentAddress chooses its request by it, and the event comes before any request because
// requestOverlap_ points to it.
bool Adapter::Open() {
    try {
        event_ = std::make_unique<Event>();
        requestOverlap_.event = event_.get();
        if (!AcquireMedium()) throw OpenStep{"AcquireMedium"};
        QueryCurrentAddress();
        QueryLinkSpeed();
        QueryMaxTotalSize();
        QueryVendorDescription();
        CreateChannel();
        channel_->Open();
        info_.state = AdapterInfo::kOpen;
        open_ = true;
        return true;
    } catch (const OpenStep& step) {
        // Read before anything else, since reporting or closing could change the last error.
        openError_ = W32N_GetLastError();
        Report(7, FormatSystemError(openError_, std::string(step.method) + "():", "", true, false), "Adapter",
               "Open");
        Close();
        return false;
    } catch (const std::bad_alloc&) {
        // Gives back what was opened, then lets the caller see the lack of memory instead of an
        // ordinary failure to open.
        Close();
        throw;
    }
}

// Fills in the description of an adapter that could not be opened, from facts that need no handle.
// An unset error becomes EIO so that the entry never looks as if it had succeeded.
void Adapter::KeepUnopened() {
    info_.state = AdapterInfo::kClosed;
    info_.openError = openError_ ? openError_ : EIO;
    const std::optional<AdapterFacts> facts = W32N_DescribeAdapter(info_.deviceName.c_str());
    if (!facts) return;
    // Every adapter listed is Ethernet: the one medium a live or replayed adapter answers.
    info_.medium = int32_t(ndis::kMedium8023);
    SetMedium(info_.medium);
    std::copy(facts->mac.begin(), facts->mac.end(), info_.currentAddress.begin());
    info_.linkSpeed = facts->speed;
    // An MTU of 1500 gives 1514, in line with the total size an opened adapter reports.
    info_.maxTotalSize = facts->mtu + kEthernetHeaderSize;
    if (!facts->vendor.empty()) info_.vendorDescription = facts->vendor;
}

bool Adapter::Close() {
    if (channel_) channel_->Close();
    event_.reset();
    // Cleared along with the event, which it would otherwise still point to after the event is
    // freed.
    requestOverlap_.event = nullptr;
    open_ = false;
    handle_ = kInvalidPacketHandle;
    info_.state = AdapterInfo::kClosed;
    return true;
}

bool Adapter::Prepare() {
    if (!channel_) return false;
    // bufferCount_ comes from AssignSlots, so the slots must be assigned by now. The zero filter
    // below keeps frames out until Start.
    channel_->SetBuffers(static_cast<uint32_t>(bufferCount_));
    return SetPacketFilter(0);
}

bool Adapter::Start() {
    // The channel starts before the filter opens, so it is ready when the first frames arrive.
    if (channel_) channel_->Start();
    SetFilterByMedium();
    receiving_ = true;
    // Told only after receiving_ has changed, so that the owner sees the new value if it looks at
    // once.
    if (owner_) owner_->NoteWaitSlotsChanged();
    info_.state = AdapterInfo::kCapturing;
    return true;
}

bool Adapter::Stop() {
    Pause();
    // A flag left set would outlive this run: after a new Start and an ordinary Pause, Resume
    // would return early and leave the filter at zero.
    countingLoss_ = false;
    receiving_ = false;
    if (owner_) owner_->NoteWaitSlotsChanged();
    info_.state = AdapterInfo::kStopped;
    if (channel_) channel_->Stop();
    AfterStop();
    return true;
}

bool Adapter::Pause() {
    if (info_.state != AdapterInfo::kCapturing) return true;
    info_.state = AdapterInfo::kPaused;
    return SetPacketFilter(0);
}

// Pauses a live adapter by state alone and leaves the driver's filter open, so frames keep
// reaching the driver. A replay is paused in the ordinary way.
bool Adapter::PauseCountingLoss() {
    const std::optional<DeviceName> name = DeviceName::Parse(info_.deviceName);
    if (name && name->IsReplay()) return Pause();
    if (info_.state != AdapterInfo::kCapturing) return true;
    info_.state = AdapterInfo::kPaused;
    countingLoss_ = true;
    return true;
}

bool Adapter::Resume() {
    if (info_.state != AdapterInfo::kPaused) return false;
    info_.state = AdapterInfo::kCapturing;
    // The filter was never closed in this case, so there is nothing to restore; the exchange also
    // clears the flag for the next pause.
    if (std::exchange(countingLoss_, false)) return true;
    return SetFilterByMedium();
}

// False means that there is nothing to wait for: the name is unreadable or a replay, the handle is
// closed, or the driver declined.
bool Adapter::BeginDrain() {
    // A replay holds nothing back that came before the stop: it is stopped where it is.
    const std::optional<DeviceName> name = DeviceName::Parse(info_.deviceName);
    if (!name || name->IsReplay()) return false;
    return handle_ != kInvalidPacketHandle && DrainAdapter(handle_);
}

bool Adapter::IsDrained() const {
    return IsAdapterDrained(handle_);
}

// An unlisted medium returns false and leaves the current filter as it is.
bool Adapter::SetFilterByMedium() {
    uint32_t filter;
    switch (info_.medium) {
    case 0:
    case 1:
    case 5:
    case 14:
    case 15:
    case 18:
    case 19:
        filter = 0x21;
        break;
    case 3:
    case 16:
    case 17:
    case 20:
        filter = 1;
        break;
    case 4:
        filter = 9;
        break;
    default:
        return false;
    }
    if (channel_) channel_->CanStart();
    return SetPacketFilter(filter);
}

// One slot per receive buffer, so the count also sets how many buffers Prepare asks for.
void Adapter::AssignSlots(int32_t first, int32_t count) {
    firstSlot_ = first;
    slotCount_ = count;
    bufferCount_ = count;
}

void Adapter::RegisterEvent(RecvChannel* channel, Event* event, int32_t bufferIndex) {
    if (owner_ && firstSlot_ >= 0)
        owner_->RegisterSlot(channel, event, bufferIndex, firstSlot_ + bufferIndex);
}

bool Adapter::OpenCaptureFile() {
    return channel_ && channel_->OpenCaptureFile();
}

bool Adapter::CloseCaptureFile() {
    // Without a channel there is nothing to close, which counts as success, whereas opening
    // without one fails.
    return !channel_ || channel_->CloseCaptureFile();
}

bool Adapter::Query(uint32_t oid, void* buffer, uint32_t size) {
    NdisRequest request;
    request.type = NdisRequest::kQuery;
    request.oid = oid;
    request.buffer = buffer;
    request.bufferLength = size;
    return MakeRequest(request) == ndis::kStatusSuccess;
}

bool Adapter::SetPacketFilter(uint32_t filter) {
    // Follows the filter asked for, and is set before the request whatever the driver then
    // answers.
    TheGlobalState().m_CaptureActive = filter != 0;
    NdisRequest request;
    request.type = NdisRequest::kSet;
    request.oid = ndis::kOidCurrentPacketFilter;
    request.buffer = &filter;
    request.bufferLength = sizeof filter;
    return MakeRequest(request) == ndis::kStatusSuccess;
}

bool Adapter::AcquireMedium() {
    uint32_t medium = 0;
    if (!Query(ndis::kOidMediumInUse, &medium, sizeof medium)) return false;
    // Medium 3 is kept as 19, which uses the same address request but gets filter 0x21 instead of
    // 1 in SetFilterByMedium.
    info_.medium = medium == 3 ? 19 : static_cast<int32_t>(medium);
    SetMedium(info_.medium);
    return true;
}

bool Adapter::QueryVendorDescription() {
    char vendor[80] = {};
    if (!Query(ndis::kOidVendorDescription, vendor, sizeof vendor)) return false;
    // The driver may fill all 80 bytes, so the last is forced to zero to end the string; at most
    // 79 characters are kept.
    vendor[sizeof vendor - 1] = '\0';
    info_.vendorDescription = vendor;
    return true;
}

bool Adapter::QueryMaxTotalSize() {
    return Query(ndis::kOidMaximumTotalSize, &info_.maxTotalSize, 4);
}

bool Adapter::QueryLinkSpeed() {
    uint32_t units = 0;
    if (!Query(ndis::kOidLinkSpeed, &units, sizeof units)) return false;
    // The driver answers in units of 100 bits per second: 1,000,000 units are 100 Mbit/s. Widening
    // first keeps the product from overflowing 32 bits.
    info_.linkSpeed = uint64_t(units) * 100;
    return true;
}

bool Adapter::QueryCurrentAddress() {
    uint32_t oid = CurrentAddressOid(info_.medium);
    if (oid == 0) return false;
    uint8_t address[AdapterInfo::kAddressSize] = {};
    bool answered = Query(oid, address, sizeof address);
    // Copied even when the query fails, so an address from an earlier opening does not linger; the
    // buffer starts out as zeros.
    std::memcpy(info_.currentAddress.data(), address, sizeof address);
    return answered;
}

bool Adapter::IsOwnAddress(std::span<const uint8_t, 6> mac, bool anyAdapter) const {
    if (std::equal(mac.begin(), mac.end(), info_.currentAddress.begin())) return true;
    // An adapter alone in its set has no other to ask.
    return anyAdapter && owner_ && owner_->GetSize() > 1 && owner_->IsOwnAddress(mac, this);
}

bool Adapter::IsOwnIpAddress(uint32_t address, bool anyAdapter) const {
    if (HasIpAddress() && ipAddress_.GetHostLong(true) == address) return true;
    return anyAdapter && owner_ && owner_->GetSize() > 1 && owner_->IsOwnIpAddress(address, this);
}

// Takes on an address found while running, with its class mask in place of any earlier mask. Text
// that does not parse or is no usable unicast address changes nothing.
void Adapter::LearnIpAddress(const std::string& text) {
    auto ip = ParseIpv4(text);
    if (!ip || !IsUsableUnicast(*ip)) return;
    uint32_t mask = ClassMask(*ip);
    info_.ipAddressText = Ipv4Text(*ip);
    SetHasIpAddress(true);
    info_.ipMaskText = Ipv4Text(mask);
    DeriveAddresses(*ip, mask);
    try {
        if (owner_) owner_->GetReports().Announce(std::make_unique<AdapterInfoSet>(info_), 5);
    } catch (const std::bad_alloc&) {
    }
}

// Stops and closes here because the base destructor runs after the WD_Adapter part, with its
// MakeRequest, is gone. Close sets the handle to invalid, so an adapter already closed leaves at
// once.
WD_Adapter::~WD_Adapter() {
    if (handle_ == kInvalidPacketHandle) return;
    if (receiving_) Stop();
    if (open_) WD_Adapter::Close();
}

bool WD_Adapter::Open() {
    open_ = false;
    openError_ = 0;
    std::string deviceName = info_.deviceName;
    // The handle must exist before Adapter::Open, whose queries all go through it.
    handle_ = W32N_OpenAdapter(deviceName.c_str());
    if (handle_ == kInvalidPacketHandle) {
        openError_ = W32N_GetLastError();
        Report(7, FrameText(ErrorNumberText(openError_), "W32N_OpenAdapter:", "", true, false), "WD_Adapter",
               "Open");
        return false;
    }
    return Adapter::Open();
}

bool WD_Adapter::Close() {
    // The driver handle goes first: its reader thread must be done with the buffers before they are freed.
    if (handle_ != kInvalidPacketHandle) {
        int result = W32N_CloseAdapter(handle_);
        // A failed close is only reported; the base Close still runs and forgets the handle, so it
        // is not closed twice.
        if (result != 0)
            Report(3,
                   Format("W32N_CloseAdapter(0x%0lx): expected return %d, got %d", static_cast<long>(handle_),
                          0, result),
                   "WD_Adapter", "Close");
    }
    return Adapter::Close();
}

void WD_Adapter::CreateChannel() {
    channel_ = std::make_unique<WD_RecvChannel>(this);
}

uint32_t WD_Adapter::MakeRequest(NdisRequest& request) {
    // Without a handle the driver is not called, and the not-open status makes Query and
    // SetPacketFilter return false.
    uint32_t status = handle_ == kInvalidPacketHandle
                          ? ndis::kStatusAdapterNotOpen
                          : W32N_MakeNdisRequest(handle_, request, &requestOverlap_, 1);
    if (status != ndis::kStatusSuccess)
        Report(3,
               FormatNdisStatus(status, Format("W32N_MakeNdisRequest(oid==0x%0x):", request.oid), "", true,
                                false),
               "WD_Adapter", "MakeRequest");
    return status;
}

} // namespace vq
