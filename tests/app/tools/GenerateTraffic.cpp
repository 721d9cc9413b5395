// Writes a pcap file of generated Ethernet traffic with a realistic mix: Ethernet II and
// 802.3/LLC/SNAP framing; IPv4 TCP, UDP with DNS, ICMP; ARP; IPX/SPX; NetBIOS over LLC; frame
// sizes across every size bucket. The same seed gives the same file.
// Usage: vq_gen_traffic <out.pcap> [--frames N] [--conversations M] [--hosts H] [--seconds S]
//        [--seed X] [--start UNIX-SECONDS] [--flood]
// The conversations run between H hosts (M / 2 by default). With --flood every frame is a TCP SYN
// of 60 bytes from a source address and port never used before in the file (any address but
// 0.0.0.0, zero octets included), through one router's MAC, to port 80 of one server.

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Options {
    std::string path;
    uint64_t frames = 1'000'000;
    uint64_t conversations = 10'000;
    uint64_t hosts = 0; // 0: half the conversations
    // The stretch of capture time that the timestamps are spread over, not how long the program
    // runs.
    uint64_t seconds = 900;
    uint64_t seed = 1;
    uint64_t start = 1'700'000'000;
    bool flood = false;
};

// A new kind needs a share in PickKind and a case in MakeFrame. SnapIp differs from Tcp only in
// its framing: both get the same TCP segment.
enum class Kind { Tcp, Udp, Dns, Icmp, SnapIp, Arp, IpxSpx, NetBios };

// Side A opens the conversation and "forward" means from A to B. IPX reuses the fields: the IP
// address serves as network number, the MAC as node and the port as socket.
struct Conversation {
    Kind kind;
    std::array<uint8_t, 6> macA;
    std::array<uint8_t, 6> macB;
    uint32_t ipA;
    uint32_t ipB;
    uint16_t portA;
    uint16_t portB;
};

using Frame = std::vector<uint8_t>;

// Network byte order, high byte first. Put32 builds on it, so the fields written through either
// are big-endian.
void Put16(Frame& frame, uint16_t value) {
    frame.push_back(static_cast<uint8_t>(value >> 8));
    frame.push_back(static_cast<uint8_t>(value));
}

void Put32(Frame& frame, uint32_t value) {
    Put16(frame, static_cast<uint16_t>(value >> 16));
    Put16(frame, static_cast<uint16_t>(value));
}

void PutBytes(Frame& frame, const uint8_t* bytes, std::size_t count) {
    frame.insert(frame.end(), bytes, bytes + count);
}

// Ethernet puts the destination first, so a forward frame begins with B's address.
void PutMacs(Frame& frame, const Conversation& c, bool forward) {
    PutBytes(frame, (forward ? c.macB : c.macA).data(), 6);
    PutBytes(frame, (forward ? c.macA : c.macB).data(), 6);
}

// The 802.3 length word is patched once the frame is complete.
void PutLlc(Frame& frame, uint8_t sap) {
    // Lands at offset 12, right after the two MACs, where Finish writes the length.
    Put16(frame, 0);
    frame.push_back(sap);
    frame.push_back(sap);
    frame.push_back(0x03);
}

// Twelve bytes plus two addresses make the 20-byte header without options that Finish counts on.
// The total length at offset 2 and the checksum at offset 10 stay zero here; the sum is only right
// if its own field is zero while it is computed.
void PutIpv4(Frame& frame, const Conversation& c, bool forward, uint8_t protocol) {
    const uint8_t header[12] = {0x45, 0, 0, 0, 0x12, 0x34, 0x40, 0, 64, protocol, 0, 0};
    PutBytes(frame, header, sizeof header);
    Put32(frame, forward ? c.ipA : c.ipB);
    Put32(frame, forward ? c.ipB : c.ipA);
}

void PutIpx(Frame& frame, const Conversation& c, bool forward) {
    // All ones in the IPX checksum field means that no checksum is used.
    Put16(frame, 0xFFFF);
    Put16(frame, 0); // length, patched
    frame.push_back(0);
    frame.push_back(5); // SPX
    const auto address = [&](uint32_t network, const std::array<uint8_t, 6>& node, uint16_t socket) {
        Put32(frame, network);
        PutBytes(frame, node.data(), 6);
        Put16(frame, socket);
    };
    // IPX writes the destination before the source, the reverse of IPv4.
    address(forward ? c.ipB : c.ipA, forward ? c.macB : c.macA, forward ? c.portB : c.portA);
    address(forward ? c.ipA : c.ipB, forward ? c.macA : c.macB, forward ? c.portA : c.portB);
    const uint8_t spx[12] = {0x80, 0, 0x12, 0x34, 0x56, 0x78, 0, 1, 0, 1, 0, 4};
    PutBytes(frame, spx, sizeof spx);
}

void PutNetBios(Frame& frame, uint32_t serial) {
    // The length counts from here, not from the start of the frame: 12 bytes of fields and 32 of
    // names give 44, stored as 44, 0.
    const std::size_t start = frame.size();
    Put16(frame, 0); // header length, little-endian, patched
    frame.push_back(0xFF);
    frame.push_back(0xEF);
    frame.push_back(0x0A); // name query
    frame.push_back(0);
    Put16(frame, 0);
    Put16(frame, static_cast<uint16_t>(serial));
    Put16(frame, 0);
    char names[33];
    // Two names of 16 characters padded with blanks: "HOST" and 12, "WORKGROUP" and 7. The
    // remainders keep the numbers to four and two digits, so neither name outgrows its width, and
    // the 33rd byte holds the terminator that is not copied.
    std::snprintf(names, sizeof names, "HOST%-12uWORKGROUP%-7u", serial % 10000, serial % 100);
    PutBytes(frame, reinterpret_cast<const uint8_t*>(names), 32);
    const auto length = static_cast<uint16_t>(frame.size() - start);
    frame[start] = static_cast<uint8_t>(length);
    frame[start + 1] = static_cast<uint8_t>(length >> 8);
}

void PutArp(Frame& frame, const Conversation& c, bool forward) {
    Put16(frame, 1);
    Put16(frame, 0x0800);
    frame.push_back(6);
    frame.push_back(4);
    // A forward frame is the request, a backward one the reply.
    Put16(frame, forward ? 1 : 2);
    PutBytes(frame, (forward ? c.macA : c.macB).data(), 6);
    Put32(frame, forward ? c.ipA : c.ipB);
    // A request leaves the target's MAC zero, since that is what it asks for; the reply fills in
    // A's.
    const std::array<uint8_t, 6> unknown{};
    PutBytes(frame, (forward ? unknown : c.macA).data(), 6);
    Put32(frame, forward ? c.ipB : c.ipA);
}

void PutDns(Frame& frame, bool forward, uint32_t serial) {
    Put16(frame, static_cast<uint16_t>(serial));
    Put16(frame, forward ? 0x0100 : 0x8180);
    Put16(frame, 1);
    Put16(frame, forward ? 0 : 1);
    Put16(frame, 0);
    Put16(frame, 0);
    // Must directly follow the 12-byte header, because the answer refers to the name here by its
    // offset.
    static const uint8_t question[] = {4,   'h', 'o', 's', 't', 7, 'e', 'x', 'a',
                                       'm', 'p', 'l', 'e', 0,   0, 1,   0,   1};
    PutBytes(frame, question, sizeof question);
    if (!forward) {
        // Begins with a compression pointer to offset 12 of the message, the question's name, then
        // gives an A record of 3600 seconds for 192.0.2.1.
        static const uint8_t answer[] = {0xC0, 12, 0, 1, 0, 1, 0, 0, 0x0E, 0x10, 0, 4, 192, 0, 2, 1};
        PutBytes(frame, answer, sizeof answer);
    }
}

// The Internet checksum: the ones' complement of the ones' complement sum of big-endian words. For
// FF FF 00 01 the sum is 0x10000, the carry folds back to 0x0001 and the result is 0xFFFE.
uint16_t Checksum(const uint8_t* bytes, std::size_t count) {
    uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < count; i += 2)
        sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (count % 2 != 0) sum += static_cast<uint32_t>(bytes[count - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// Pads the frame to `size` bytes (never below the Ethernet minimum of 60 without FCS) and fills
// in the length fields the headers left open.
void Finish(Frame& frame, std::size_t size, std::size_t ipStart, std::size_t ipxStart, bool llc) {
    // Comes first because every length below is taken from the final size, padding included. The
    // frame only grows: a DNS reply holds 88 bytes of headers and data, so a wish for 60 leaves it
    // at 88.
    frame.resize(std::max({frame.size(), size, std::size_t{60}}), 0);
    if (llc) {
        // The 802.3 length leaves out the two MACs and the length word itself. The largest frame,
        // 1514 bytes, gives 1500, still small enough to be read as a length and not as an
        // EtherType.
        const auto length = static_cast<uint16_t>(frame.size() - 14);
        frame[12] = static_cast<uint8_t>(length >> 8);
        frame[13] = static_cast<uint8_t>(length);
    }
    // Zero can stand for "no such header" because the MACs always come first: IPv4 starts at 14,
    // or at 22 behind SNAP.
    if (ipStart != 0) {
        const auto length = static_cast<uint16_t>(frame.size() - ipStart);
        frame[ipStart + 2] = static_cast<uint8_t>(length >> 8);
        frame[ipStart + 3] = static_cast<uint8_t>(length);
        // The total length must already be in place, since the sum covers it.
        const uint16_t sum = Checksum(&frame[ipStart], 20);
        frame[ipStart + 10] = static_cast<uint8_t>(sum >> 8);
        frame[ipStart + 11] = static_cast<uint8_t>(sum);
        const uint8_t protocol = frame[ipStart + 9];
        // UDP carries a length of its own, counted from its header. In a 60-byte Ethernet II frame
        // the IP length is 46 and the UDP length 26.
        if (protocol == 17) {
            const std::size_t udp = ipStart + 20;
            frame[udp + 4] = static_cast<uint8_t>((length - 20) >> 8);
            frame[udp + 5] = static_cast<uint8_t>(length - 20);
        }
    }
    if (ipxStart != 0) {
        const auto length = static_cast<uint16_t>(frame.size() - ipxStart);
        frame[ipxStart + 2] = static_cast<uint8_t>(length >> 8);
        frame[ipxStart + 3] = static_cast<uint8_t>(length);
    }
}

// Turns the options into conversations and conversations into frames. Both steps draw from one
// random sequence, so the order of calls and the number of draws are part of what a seed means:
// one draw more or less changes what is generated after it.
class Generator {
public:
    explicit Generator(const Options& options) : options_(options), random_(options.seed) {}

    std::vector<Conversation> MakeConversations() {
        std::vector<Conversation> list;
        list.reserve(options_.conversations);
        for (uint64_t i = 0; i < options_.conversations; ++i)
            list.push_back(MakeConversation(i));
        return list;
    }

    // Writes the headers front to back, noting where the IP or IPX header begins, and leaves
    // padding and lengths to Finish. `serial` is the frame's number in the file; it varies the
    // contents of TCP, DNS, ICMP and NetBIOS frames.
    Frame MakeFrame(const Conversation& c, bool forward, uint32_t serial) {
        Frame frame;
        // The largest size FrameSize gives, so a frame is built without reallocation.
        frame.reserve(1514);
        PutMacs(frame, c, forward);
        std::size_t ipStart = 0;
        std::size_t ipxStart = 0;
        bool llc = false;
        switch (c.kind) {
        case Kind::Tcp:
        case Kind::Udp:
        case Kind::Dns:
        case Kind::Icmp:
            Put16(frame, 0x0800);
            ipStart = frame.size();
            PutTransport(frame, c, forward, serial);
            break;
        case Kind::SnapIp: {
            llc = true;
            Put16(frame, 0);
            // LLC with the SNAP service points, a zero organisation code and then the EtherType of
            // IPv4.
            const uint8_t snap[8] = {0xAA, 0xAA, 0x03, 0, 0, 0, 0x08, 0x00};
            PutBytes(frame, snap, sizeof snap);
            ipStart = frame.size();
            PutTransport(frame, c, forward, serial);
            break;
        }
        case Kind::Arp:
            Put16(frame, 0x0806);
            PutArp(frame, c, forward);
            break;
        case Kind::IpxSpx:
            llc = true;
            PutLlc(frame, 0xE0);
            ipxStart = frame.size();
            PutIpx(frame, c, forward);
            break;
        case Kind::NetBios:
            llc = true;
            PutLlc(frame, 0xF0);
            PutNetBios(frame, serial);
            break;
        }
        // The size is drawn only now, and it is a wish: headers that are already longer win.
        Finish(frame, FrameSize(c.kind), ipStart, ipxStart, llc);
        return frame;
    }

private:
    Conversation MakeConversation(uint64_t index) {
        Conversation c{};
        c.kind = PickKind();
        // The number fills the last four octets of a locally administered MAC and the low 24 bits
        // of a 10.x.x.x address, so host 1 is 02:00:00:00:00:01 and 10.0.0.1.
        const auto host = [&](std::array<uint8_t, 6>& mac, uint32_t& ip, uint64_t number) {
            mac = {0x02,
                   0x00,
                   static_cast<uint8_t>(number >> 24),
                   static_cast<uint8_t>(number >> 16),
                   static_cast<uint8_t>(number >> 8),
                   static_cast<uint8_t>(number)};
            ip = 0x0A000000u | static_cast<uint32_t>(number & 0xFFFFFF);
        };
        // Hosts repeat across conversations unless there are as many as conversation ends.
        const uint64_t hosts =
            std::max<uint64_t>(2, options_.hosts ? options_.hosts : options_.conversations / 2);
        host(c.macA, c.ipA, 1 + index % hosts);
        // The term index / hosts shifts the partner on each lap through the hosts. With 5000
        // hosts, conversation 0 joins hosts 1 and 4, and conversation 5000 joins hosts 1 and 5
        // instead of repeating the pair.
        host(c.macB, c.ipB, 1 + (index * 7 + 3 + index / hosts) % hosts);
        // Both formulas can meet: with 9 hosts, conversation 1 gets host 2 twice. B then becomes
        // host 11, from the numbers above the shared range.
        if (c.ipA == c.ipB) host(c.macB, c.ipB, hosts + 1 + index);
        c.portA = static_cast<uint16_t>(1024 + random_() % 60000);
        static const uint16_t services[] = {80, 443, 25, 110, 21, 23, 139, 8080};
        // A DNS conversation takes port 53 without drawing, so it uses one random number fewer
        // than the others.
        c.portB = c.kind == Kind::Dns ? 53 : services[random_() % std::size(services)];
        return c;
    }

    Kind PickKind() {
        // The limits below are cumulative, so a kind's share is the distance to the limit before
        // it: Dns has 70 to 77, which is 8 percent. The shares apply to conversations, not
        // directly to frames.
        const uint32_t roll = random_() % 100;
        if (roll < 60) return Kind::Tcp;
        if (roll < 70) return Kind::Udp;
        if (roll < 78) return Kind::Dns;
        if (roll < 83) return Kind::Icmp;
        if (roll < 86) return Kind::SnapIp;
        if (roll < 91) return Kind::Arp;
        if (roll < 96) return Kind::IpxSpx;
        return Kind::NetBios;
    }

    // Sizes across the buckets 64, 65-127, 128-255, 256-511, 512-1023, 1024-1518 (FCS included).
    std::size_t FrameSize(Kind kind) {
        // Returns before any draw, so these kinds leave the random sequence where it was.
        if (kind == Kind::Arp || kind == Kind::NetBios) return 60;
        static const std::array<std::pair<uint32_t, uint32_t>, 6> buckets{
            {{60, 60}, {61, 123}, {124, 251}, {252, 507}, {508, 1019}, {1020, 1514}}};
        // Picking the bucket first makes each equally likely, however few sizes it holds; a single
        // draw over the whole range would favour the large ones. The bounds are 4 bytes below the
        // named sizes, as the FCS is not written.
        const auto& [low, high] = buckets[random_() % buckets.size()];
        // Both ends are included. The one added also keeps the 60 to 60 bucket from a remainder by
        // zero.
        return low + random_() % (high - low + 1);
    }

    void PutTransport(Frame& frame, const Conversation& c, bool forward, uint32_t serial) {
        const uint16_t source = forward ? c.portA : c.portB;
        const uint16_t destination = forward ? c.portB : c.portA;
        switch (c.kind) {
        case Kind::Icmp:
            PutIpv4(frame, c, forward, 1);
            // Echo request on the way out, echo reply on the way back.
            frame.push_back(forward ? 8 : 0);
            frame.push_back(0);
            Put16(frame, 0);
            Put32(frame, serial);
            break;
        case Kind::Udp:
        case Kind::Dns:
            PutIpv4(frame, c, forward, 17);
            Put16(frame, source);
            Put16(frame, destination);
            Put32(frame, 0); // length patched, checksum unused
            if (c.kind == Kind::Dns) PutDns(frame, forward, serial);
            break;
        // Reached by Tcp and SnapIp, the other two kinds MakeFrame sends here.
        default:
            PutIpv4(frame, c, forward, 6);
            Put16(frame, source);
            Put16(frame, destination);
            Put32(frame, serial);
            Put32(frame, serial / 2);
            Put16(frame, 0x5010); // header length 5, ACK
            Put16(frame, 65535);
            Put32(frame, 0);
            break;
        }
    }

    const Options& options_;
    std::mt19937_64 random_;
};

// Accepts plain decimal digits and nothing else: an empty text, a sign, a number too large for 64
// bits or "12x" is refused. `value` may already have changed when it refuses "12x", so the caller
// must give up on false.
bool ParseNumber(std::string_view text, uint64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

bool ParseOptions(int argc, char** argv, Options& options) {
    // An output path that looks like an option (`--help`, a forgotten path) would otherwise be
    // created as a file of hundreds of megabytes.
    if (argc < 2 || argv[1][0] == '-') return false;
    options.path = argv[1];
    for (int i = 2; i < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--flood") {
            options.flood = true;
            // This option has no value, so stepping back turns the loop's advance of two into one.
            --i;
            continue;
        }
        if (i + 1 >= argc) return false;
        uint64_t* target = name == "--frames"          ? &options.frames
                           : name == "--conversations" ? &options.conversations
                           : name == "--hosts"         ? &options.hosts
                           : name == "--seconds"       ? &options.seconds
                           : name == "--seed"          ? &options.seed
                           : name == "--start"         ? &options.start
                                                       : nullptr;
        if (target == nullptr || !ParseNumber(argv[i + 1], *target)) return false;
    }
    // main takes a remainder by the number of conversations and divides by the number of frames,
    // so neither may be zero.
    return options.conversations > 0 && options.frames > 0;
}

// The n-th source of a flood: a bijection of the 32-bit numbers, so that no two frames share an
// address, and scrambled so that every octet takes every value. Skips 0.0.0.0, which is no address.
uint32_t FloodSource(uint64_t n, uint64_t seed) {
    // Cut to 32 bits, so the sources repeat only after 2^32 values of n. The rounds keep zero as
    // zero, and since each step can be undone, no other start value leads there. With seed 1 that
    // is n = 4294967294; the zero is returned as it is, and the loop in main passes over it.
    uint32_t x = static_cast<uint32_t>(n + 1 + seed);
    for (int round = 0; round < 3; ++round) {
        // Multiplying by an odd number can be undone modulo 2^32, as can the shift and xor below.
        // An even factor would let two sources coincide.
        x *= 0x9E3779B1u;
        x ^= x >> 15;
    }
    return x;
}

Frame MakeFloodFrame(uint32_t source, uint16_t port, uint32_t serial) {
    Conversation c{};
    c.kind = Kind::Tcp;
    c.macA = {0x02, 0x00, 0x5E, 0x00, 0x00, 0x01}; // the router
    c.macB = {0x02, 0x00, 0x00, 0x00, 0x0A, 0x0A};
    c.ipA = source;
    c.ipB = 0xC0A8010Au; // 192.168.1.10
    c.portA = port;
    c.portB = 80;
    Frame frame;
    frame.reserve(60);
    PutMacs(frame, c, true);
    Put16(frame, 0x0800);
    const std::size_t ipStart = frame.size();
    PutIpv4(frame, c, true, 6);
    Put16(frame, c.portA);
    Put16(frame, c.portB);
    Put32(frame, serial);
    Put32(frame, 0);
    Put16(frame, 0x5002); // header length 5, SYN
    Put16(frame, 65535);
    Put32(frame, 0);
    // The headers take 54 bytes; the size of 60 adds six zero bytes, which the IP length counts.
    Finish(frame, 60, ipStart, 0, false);
    return frame;
}

struct FileCloser {
    // The result of fclose is dropped here, which is why main flushes and checks the stream itself
    // before returning.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Writes byte by byte, so the file is the same whatever the byte order of the machine.
void PutLittle32(std::FILE* file, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    std::fwrite(bytes, 1, 4, file);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(
            stderr,
            "usage: vq_gen_traffic <out.pcap> [--frames N] [--conversations M] [--hosts H] [--seconds S] "
            "[--seed X] [--start UNIX-SECONDS] [--flood]\n");
        return 2;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(options.path.c_str(), "wb"));
    if (!file) {
        std::fprintf(stderr, "vq_gen_traffic: %s: %s\n", options.path.c_str(), std::strerror(errno));
        return 2;
    }
    // The pcap file header: the magic number for microsecond timestamps, version 2.4, two zero
    // words, the snapshot length and link type 1, Ethernet. The version is two 16-bit fields,
    // major first, so in little-endian 0x00040002 comes out as 02 00 04 00.
    const uint32_t header[6] = {0xA1B2C3D4, 0x00040002, 0, 0, 65535, 1};
    for (uint32_t word : header)
        PutLittle32(file.get(), word);

    Generator generator(options);
    const std::vector<Conversation> conversations =
        options.flood ? std::vector<Conversation>() : generator.MakeConversations();
    // A second engine, so that choosing conversations does not disturb the draws that shape
    // frames. The changed seed keeps it from repeating the generator's own numbers.
    std::mt19937_64 order(options.seed ^ 0x9E3779B97F4A7C15ull);
    const uint64_t span = options.seconds * 1'000'000;
    uint64_t sources = 0;
    for (uint64_t i = 0; i < options.frames; ++i) {
        Frame frame;
        if (options.flood) {
            uint32_t source;
            // `sources` runs apart from `i`, because a skipped zero uses up a source but not a
            // frame.
            while ((source = FloodSource(sources++, options.seed)) == 0) {
            }
            // Ports from 1024 to 65535.
            frame = MakeFloodFrame(source, static_cast<uint16_t>(1024 + order() % 64512), static_cast<uint32_t>(i));
        } else {
            // Every conversation gets frames both ways; the rest go to random conversations.
            const uint64_t pick = i < 2 * conversations.size() ? i / 2 : order() % conversations.size();
            // In the opening pass, frame 4 is conversation 2 forward and frame 5 the same one
            // backward. With fewer frames than twice the conversations, the last conversations do
            // not appear.
            const bool forward = i < 2 * conversations.size() ? i % 2 == 0 : order() % 2 == 0;
            frame = generator.MakeFrame(conversations[pick], forward, static_cast<uint32_t>(i));
        }
        // Multiplying before dividing keeps rounding from adding up over the file. By default the
        // span is 900,000,000 microseconds for 1,000,000 frames, so they lie 900 microseconds
        // apart and the last one falls 900 short of the end.
        const uint64_t micros = options.start * 1'000'000 + span * i / options.frames;
        PutLittle32(file.get(), static_cast<uint32_t>(micros / 1'000'000));
        PutLittle32(file.get(), static_cast<uint32_t>(micros % 1'000'000));
        // The captured length and then the original length, equal because no frame is cut.
        PutLittle32(file.get(), static_cast<uint32_t>(frame.size()));
        PutLittle32(file.get(), static_cast<uint32_t>(frame.size()));
        std::fwrite(frame.data(), 1, frame.size(), file.get());
    }
    // The writes above are not checked one by one: a stream's error flag stays set, so asking
    // once, after the buffer is flushed, covers them together.
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        std::fprintf(stderr, "vq_gen_traffic: %s: %s\n", options.path.c_str(), std::strerror(errno));
        return 2;
    }
    return 0;
}
