/*
 * Implements a key made of two hosts and an array of 16-bit fields, with a key kind that can turn
 * it into a selection on one of them. Hosts handed in go through AttachHost, which offers them to
 * the tuple for ownership; AttachHost and ReleaseHosts delete only hosts that this tuple owns.
 * Compare orders tuples by hosts and then fields, and IsEqual rests on it, while IsSimilar and
 * Matches can leave parts out. Objects take their memory from a pool chosen by their size.
 */
#include "netmodel/Tuple.h"

#include "netmodel/BlockPool.h"
#include "platform/core/Format.h"

#include <type_traits>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(Tuple, Describable)

namespace {

// A missing host matches any host here, whereas Compare takes it for the invalid host.
bool HostsMatch(const HostAddress* a, const HostAddress* b) {
    return a == nullptr || b == nullptr || a == b || a->Compare(*b) == 0;
}

const Tuple& TupleOf(const Object& object) {
    return static_cast<const Tuple&>(object);
}

std::string FormatKey(const Object& object, uint32_t, int) {
    return Tuple::KeyName(TupleOf(object).GetKey());
}

std::string FormatSource(const Object& object, uint32_t flags, int depth) {
    return FormatMember(TupleOf(object).GetSource(), flags, depth);
}

std::string FormatDestination(const Object& object, uint32_t flags, int depth) {
    return FormatMember(TupleOf(object).GetDestination(), flags, depth);
}

template <int field> std::string FormatField(const Object& object, uint32_t, int) {
    return FormatMember(int(TupleOf(object).GetField(field)), "%d");
}

std::string FormatActions(const Object& object, uint32_t, int) {
    return FormatMember(static_cast<const void*>(TupleOf(object).GetActions()), "$%p");
}

} // namespace

const HostAddress& HostOrInvalid(const HostAddress* host) {
    return host != nullptr ? *host : HostAddress::Invalid();
}

// Both sides point at the shared invalid host directly, without AttachHost, so this constructor
// never offers the constant for ownership. The interface needs its own empty value, since
// GetValidKeys counts every interface but NoInterface as set, 0 included.
Tuple::Tuple(uint8_t live)
    : m_Live(live), m_Source(&HostAddress::Invalid()), m_Destination(&HostAddress::Invalid()) {
    m_Fields[FieldInterface] = NoInterface;
}

// Both sides start as null because AttachHost reads the slot's old host and the opposite side
// before it stores anything.
Tuple::Tuple(HostAddress* source, HostAddress* destination, const Fields& fields, uint8_t live)
    : m_Live(live), m_Source(nullptr), m_Destination(nullptr), m_Fields(fields) {
    AttachHost(m_Source, source);
    AttachHost(m_Destination, destination);
}

Tuple::Tuple(HostAddress* source, HostAddress* destination, const Fields& fields, uint8_t live, KeepsAnswers)
    : Tuple(source, destination, fields, live) {
    m_KeepsAnswers = true;
}

// The key kind and fields are always copied, the actions never. The copy also keeps no answers,
// even when the other tuple is a live one.
Tuple::Tuple(const Tuple& other, int copyMode, uint8_t live)
    : m_Key(other.m_Key), m_Live(live), m_Source(nullptr), m_Destination(nullptr), m_Fields(other.m_Fields) {
    if (copyMode == ShallowCopy) {
        AttachHost(m_Source, other.m_Source);
        AttachHost(m_Destination, other.m_Destination);
    } else if (copyMode == DeepCopy) {
        auto copy = [](const HostAddress* host) {
            return host != nullptr ? new HostAddress(*host, DeepCopy) : nullptr;
        };
        // The source goes first, because a destination that shares its host is then attached to
        // the copy just made rather than to a second one.
        AttachHost(m_Source, copy(other.m_Source));
        // One host on both sides stays one host.
        if (other.m_Destination == other.m_Source)
            AttachHost(m_Destination, m_Source);
        else
            AttachHost(m_Destination, copy(other.m_Destination));
    }
}

// The delegated constructor leaves the opposite side on the invalid host. Any side other than
// KEY_Destination lands on the source, though the key keeps the value as given.
Tuple::Tuple(HostAddress& host, int side) : Tuple(uint8_t(0)) {
    m_Key = side;
    AttachHost(Side(side), &host);
}

Tuple::Tuple(const HostAddress& host, int side, int copyMode) : Tuple(uint8_t(0)) {
    m_Key = side;
    AttachHost(Side(side), new HostAddress(host, copyMode));
}

Tuple::Tuple(MacAddress& address, int side, bool copy) : Tuple(uint8_t(0)) {
    m_Key = side;
    AttachHost(Side(side), new HostAddress(address, HostAddress::UNKNOWN, copy));
}

Tuple::Tuple(IpAddress& address, int side, bool copy) : Tuple(uint8_t(0)) {
    m_Key = side;
    AttachHost(Side(side), new HostAddress(address, HostAddress::UNKNOWN, copy));
}

Tuple::Tuple(IpxAddress& address, int side, bool copy) : Tuple(uint8_t(0)) {
    m_Key = side;
    AttachHost(Side(side), new HostAddress(address, HostAddress::UNKNOWN, copy));
}

// A bit that has no field still becomes the key, but the value is then dropped.
Tuple::Tuple(uint16_t value, int32_t bit) : Tuple(uint8_t(0)) {
    m_Key = bit;
    SetKeyValue(value, bit);
}

// Only the key is set and its field stays empty, which GetText shows as a star: KEY_Interface
// prints "if=*".
std::unique_ptr<Tuple> Tuple::MakeWildcard(int32_t bit) {
    auto tuple = std::make_unique<Tuple>(uint8_t(0));
    tuple->m_Key = bit;
    return tuple;
}

Tuple::~Tuple() {
    ReleaseHosts();
}

// LiveTuple inherits this operator, so the size tells the two apart. A further derived class of
// another size falls through to the general heap.
void* Tuple::operator new(size_t size) {
    if (size == sizeof(Tuple)) return PooledBlocks<sizeof(Tuple)>::Allocate();
    if (size == sizeof(LiveTuple)) return PooledBlocks<sizeof(LiveTuple)>::Allocate();
    return ::operator new(size);
}

// The destructor is virtual, so the size passed in is that of the real object even when a
// LiveTuple is deleted through a Tuple pointer. The tests must mirror those of operator new, or a
// block would go back to the wrong pool.
void Tuple::operator delete(void* block, size_t size) noexcept {
    if (size == sizeof(Tuple))
        PooledBlocks<sizeof(Tuple)>::Free(block);
    else if (size == sizeof(LiveTuple))
        PooledBlocks<sizeof(LiveTuple)>::Free(block);
    else
        ::operator delete(block);
}

Tuple& Tuple::NoneConstant() {
    static Tuple constant(uint8_t(0));
    // The static initializer runs the state change once, before the first caller gets the
    // constant, even when several threads arrive together.
    static const bool ready = (constant.SetObjectState(ObjectConstant), true);
    (void)ready;
    return constant;
}

Tuple& Tuple::InvalidConstant() {
    static Tuple constant(uint8_t(0));
    static const bool ready = (constant.SetObjectState(ObjectConstant), constant.m_Key = KEY_INVALID, true);
    (void)ready;
    return constant;
}

// The slot must be m_Source or m_Destination itself, not a copy of the pointer, since its address
// tells which side is the other one.
void Tuple::AttachHost(HostAddress*& slot, HostAddress* host) {
    // Without this return, attaching an owned host again could delete it and then adopt the freed
    // object.
    if (slot == host) return;
    HostAddress* old = slot;
    slot = host;
    HostAddress* other = &slot == &m_Source ? m_Destination : m_Source;
    // A host that the opposite side still names is kept. With H on both sides, replacing the
    // source leaves H alive for the destination, and replacing the destination later deletes it if
    // owned.
    if (old != nullptr && old != other && old->IsOwnedBy(this)) delete old;
    if (host != nullptr) host->Adopt(this);
}

void Tuple::ReleaseHosts() {
    HostAddress* source = m_Source;
    HostAddress* destination = m_Destination;
    m_Source = m_Destination = nullptr;
    if (source != nullptr && source->IsOwnedBy(this)) delete source;
    // The comparison with the source must come before IsOwnedBy: one host on both sides may
    // already be deleted here and must not be touched again.
    if (destination != nullptr && destination != source && destination->IsOwnedBy(this)) delete destination;
}

void Tuple::SetSource(HostAddress* host) {
    AttachHost(m_Source, host);
}

void Tuple::SetDestination(HostAddress* host) {
    AttachHost(m_Destination, host);
}

// The key kind takes no part, so a selection equals a full key with the same hosts and fields.
bool Tuple::IsEqual(const TAO& other) const {
    const Tuple* theirs = other.GetTuple();
    return theirs != nullptr && Compare(*theirs) == 0;
}

bool Tuple::IsSimilar(const TAO& other, bool session) const {
    const Tuple* theirs = other.GetTuple();
    if (theirs == nullptr) return false;
    if (HostOrInvalid(m_Source).Compare(HostOrInvalid(theirs->m_Source)) != 0) return false;
    if (HostOrInvalid(m_Destination).Compare(HostOrInvalid(theirs->m_Destination)) != 0) return false;
    for (int field = 0; field < FieldCount; ++field) {
        // Leaves out the session field alone; the reference session still has to agree.
        if (field == FieldSession && !session) continue;
        if (m_Fields[size_t(field)] != theirs->m_Fields[size_t(field)]) return false;
    }
    return true;
}

// Field number n answers to the bit KEY_Interface << n, here as in Matches and GetText, so the
// fields and the key bits must stay in the same order.
int32_t Tuple::GetValidKeys() const {
    int32_t keys = 0;
    if (m_Source != nullptr && m_Source->GetValidVector() != 0) keys |= KEY_Source;
    if (m_Destination != nullptr && m_Destination->GetValidVector() != 0) keys |= KEY_Destination;
    if (m_Fields[FieldInterface] != NoInterface) keys |= KEY_Interface;
    for (int field = FieldDataLink; field < FieldCount; ++field)
        if (m_Fields[size_t(field)] != 0) keys |= KEY_Interface << field;
    return keys;
}

HostAddress* Tuple::GetKeyHost(int32_t bit) const {
    if (bit == KEY_Source) return m_Source;
    if (bit == KEY_Destination) return m_Destination;
    return nullptr;
}

// A result of 0 can mean an empty field as well as a bit without a field.
uint32_t Tuple::GetKeyValue(int32_t bit) const {
    const int field = FieldOfKey(bit);
    return field < 0 ? 0 : m_Fields[size_t(field)];
}

void Tuple::SetKeyValue(uint16_t value, int32_t bit) {
    const int field = FieldOfKey(bit);
    if (field >= 0) m_Fields[size_t(field)] = value;
}

template <typename A> void Tuple::SetSideAddress(A& address, int side) {
    HostAddress*& host = Side(side);
    auto holds = [&](const HostAddress& h) {
        if constexpr (std::is_same_v<A, MacAddress>)
            return &h.GetMac() == &address;
        else if constexpr (std::is_same_v<A, IpAddress>)
            return &h.GetIp() == &address;
        else
            return &h.GetIpx() == &address;
    };
    // Compares the address objects by identity, not by value, so an equal address held in another
    // object is still set.
    if (host != nullptr && holds(*host)) return;
    // An owned host is changed in place and the address keeps its present state. A host owned
    // elsewhere may be in use by others, so it is left untouched and this side gets a new host
    // instead, made from this address alone.
    if (host != nullptr && host->IsOwnedBy(this)) {
        if constexpr (std::is_same_v<A, MacAddress>)
            host->SetMac(address, host->GetMacState());
        else if constexpr (std::is_same_v<A, IpAddress>)
            host->SetIp(address, host->GetIpState());
        else
            host->SetIpx(address, host->GetIpxState());
        return;
    }
    AttachHost(host, new HostAddress(address, HostAddress::UNKNOWN, false));
}

void Tuple::SetSourceOrDestinationMac(MacAddress& address, int side) {
    SetSideAddress(address, side);
}

void Tuple::SetSourceOrDestinationIp(IpAddress& address, int side) {
    SetSideAddress(address, side);
}

void Tuple::SetSourceOrDestinationIpx(IpxAddress& address, int side) {
    SetSideAddress(address, side);
}

// The key is checked before the hosts are swapped, so a refusal leaves the tuple unchanged.
// Ownership lies with the tuple and not with a side, so swapping the pointers is enough.
bool Tuple::Reverse(bool swapKey) {
    if (swapKey) {
        if (m_Key == KEY_Source)
            m_Key = KEY_Destination;
        else if (m_Key == KEY_Destination)
            m_Key = KEY_Source;
        else
            return false;
    }
    std::swap(m_Source, m_Destination);
    return true;
}

// The first difference decides: source, destination, then the fields by number. The sign is the
// reverse of the usual one, so interface 2 against interface 5 gives 1.
int Tuple::Compare(const Tuple& other) const {
    if (this == &other) return 0;
    if (int result = HostOrInvalid(m_Source).Compare(HostOrInvalid(other.m_Source))) return result;
    if (int result = HostOrInvalid(m_Destination).Compare(HostOrInvalid(other.m_Destination))) return result;
    for (int field = 0; field < FieldCount; ++field) {
        const uint16_t mine = m_Fields[size_t(field)];
        const uint16_t theirs = other.m_Fields[size_t(field)];
        if (mine != theirs) return mine < theirs ? 1 : -1;
    }
    return 0;
}

// Looks only at the parts named in the mask, so a mask of 0 matches any tuple. Fields have to be
// equal, and an empty one is no wildcard.
bool Tuple::Matches(const Tuple& other, int32_t mask) const {
    if (this == &other) return true;
    if ((mask & KEY_Source) && !HostsMatch(m_Source, other.m_Source)) return false;
    if ((mask & KEY_Destination) && !HostsMatch(m_Destination, other.m_Destination)) return false;
    for (int field = 0; field < FieldCount; ++field)
        if ((mask & (KEY_Interface << field)) && m_Fields[size_t(field)] != other.m_Fields[size_t(field)])
            return false;
    return true;
}

// Empty parts are left out unless the key selects them. With no host addresses, interface 3 and
// network 5 under KEY_NONE give "key=KEY_NONE if=3 netw=5".
std::string Tuple::GetText(bool names) const {
    std::string text = "key=";
    text += KeyName(m_Key);
    auto host = [&](const char* label, const HostAddress* h, int32_t bit) {
        if (h != nullptr && h->GetValidVector() != 0)
            text += Format(" %s=%s", label, h->GetText(names).c_str());
        else if (m_Key == bit)
            text += Format(" %s=*", label);
    };
    host("src", m_Source, KEY_Source);
    host("dst", m_Destination, KEY_Destination);
    if (m_Fields[FieldInterface] != NoInterface)
        text += Format(" if=%d", m_Fields[FieldInterface]);
    else if (m_Key == KEY_Interface)
        text += " if=*";
    // Indexed by distance from FieldDataLink, so the labels must follow the field order, and a
    // field added in this range needs one too.
    static constexpr const char* labels[] = {"data", "netw", "tran", "sess", "pres", "appl"};
    for (int field = FieldDataLink; field <= FieldApplication; ++field) {
        const char* label = labels[field - FieldDataLink];
        if (m_Fields[size_t(field)] != 0)
            text += Format(" %s=%d", label, m_Fields[size_t(field)]);
        else if (m_Key == (KEY_Interface << field))
            text += Format(" %s=*", label);
    }
    if (m_Fields[FieldReferenceSession] != 0)
        text += Format(" ref_sess=%d", m_Fields[FieldReferenceSession]);
    else if (m_Key == KEY_ReferenceSession)
        text += " ref_sess=?";
    return text;
}

// Knows single kinds only; several bits combined fall to the default.
const char* Tuple::KeyName(int32_t kind) {
    switch (kind) {
    case KEY_NONE:
        return "KEY_NONE";
    case KEY_Source:
        return "KEY_Source";
    case KEY_Destination:
        return "KEY_Destination";
    case KEY_Interface:
        return "KEY_Interface";
    case KEY_DataLinkProtocol:
        return "KEY_DataLinkProtocol";
    case KEY_NetworkProtocol:
        return "KEY_NetworkProtocol";
    case KEY_TransportProtocol:
        return "KEY_TransportProtocol";
    case KEY_SessionProtocol:
        return "KEY_SessionProtocol";
    case KEY_PresentationProtocol:
        return "KEY_PresentationProtocol";
    case KEY_ApplicationProtocol:
        return "KEY_ApplicationProtocol";
    case KEY_ReferenceSession:
        return "KEY_ReferenceSession";
    case KEY_INVALID:
        return "KEY_INVALID";
    default:
        return "KEY_???";
    }
}

void Tuple::AddPacket(const FrameView& frame, Conversation* target) {
    if (m_Actions) m_Actions->AddPacket(frame, target);
}

// The fields print as raw numbers, so an unset interface shows the value of NoInterface here,
// while GetText omits it.
MemberTable Tuple::DescribedMembers() const {
    static constexpr MemberRow rows[] = {
        {"m_Key", "Key", 13, &FormatKey},
        {"Source", "Srce", 20, &FormatSource},
        {"Destination", "Dest", 20, &FormatDestination},
        {"Interface", "If", 5, &FormatField<FieldInterface>},
        {"DataLink", "DLnk", 5, &FormatField<FieldDataLink>},
        {"Network", "Netw", 5, &FormatField<FieldNetwork>},
        {"Transport", "Tran", 5, &FormatField<FieldTransport>},
        {"Session", "Sess", 5, &FormatField<FieldSession>},
        {"Presentation", "Pres", 5, &FormatField<FieldPresentation>},
        {"Application", "Appl", 5, &FormatField<FieldApplication>},
        {"RefSession", "RefS", 5, &FormatField<FieldReferenceSession>},
        {"m_Actions", "Actions", 10, &FormatActions},
    };
    return {Class(), rows};
}

} // namespace vq
