// What one conversation of a scan costs in memory, byte by byte: 100,000 frames, each from a source
// never seen to one server, go through the monitor's path in stages, and the heap in use after each
// stage, less before it, is shared out over the conversations. Prints one JSON line per row.
// Names are not looked up and new hosts are not announced, as the throughput comparison runs the
// engine: neither is part of a conversation.
//
// Usage: vq_conversation_bytes [CONVERSATIONS]

#include "bench/BenchAdapter.h"
#include "bench/HeapInUse.h"
#include "capture/Packet.h"
#include "capture/PacketAdapter.h"
#include "monitor/ActiveDataSet.h"
#include "monitor/LiveTraffic.h"
#include "monitor/MonitorControlMessage.h"
#include "monitor/MonitorGlobals.h"
#include "netmodel/Environment.h"
#include "netmodel/HostAddress.h"
#include "netmodel/HostTable.h"
#include "netmodel/IpAddress.h"
#include "netmodel/MacAddress.h"
#include "netmodel/Tuple.h"
#include "runtime/EngineGlobals.h"
#include "runtime/TimeUnits.h"


#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vq {
namespace {

using bench::BenchAdapter;

using Frame = std::vector<uint8_t>;

// A TCP SYN from source `n` (its own MAC, 10.x.y.z, port 40000 + n % 20000) to 192.168.0.1:80.
Frame ScanFrame(uint32_t n) {
    Frame f(54);
    const uint8_t server[] = {0x02, 0, 0, 0, 0, 1};
    std::copy(server, server + 6, f.begin());
    const uint8_t source[] = {0x02, 0x10, uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    std::copy(source, source + 6, f.begin() + 6);
    f[12] = 0x08;
    f[14] = 0x45;
    f[17] = 40;
    f[22] = 64;
    f[23] = 6;
    const uint8_t from[] = {10, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    std::copy(from, from + 4, f.begin() + 26);
    const uint8_t to[] = {192, 168, 0, 1};
    std::copy(to, to + 4, f.begin() + 30);
    const uint16_t port = uint16_t(40000 + n % 20000);
    f[34] = uint8_t(port >> 8);
    f[35] = uint8_t(port);
    f[37] = 80;
    f[46] = 0x50;
    f[47] = 0x02;
    return f;
}

void Row(const char* part, double bytes, size_t conversations) {
    std::printf("{\"part\":\"%s\",\"bytes_per_conversation\":%.1f,\"conversations\":%zu}\n", part, bytes,
                conversations);
}

int Run(size_t count) {
    ScopedEngineGlobals globals;
    ActiveDataSet data(TimeSpan(8, Unit::Hours), TimeSpan(), TimeSpan(),
                       LiveTrafficFactory(*TheMonitorGlobals().m_Environment));
    Environment& model = *TheMonitorGlobals().m_Environment;
    model.SetLookup(MonitorControlLookupMessage::kAllTables, false);
    model.GetHostTable().SetAnnouncementSink(nullptr);
    BenchAdapter adapter;
    std::vector<Frame> frames;
    frames.reserve(count);
    for (size_t n = 1; n <= count; ++n)
        frames.push_back(ScanFrame(uint32_t(n)));
    const auto each = [&](auto&& step) {
        for (const Frame& frame : frames) {
            Packet packet(frame.data(), uint32_t(frame.size()), adapter, 0, Timestamp::Now(), 1);
            packet.Decode();
            step(packet);
        }
    };

    size_t before = HeapInUse();
    each([&](Packet& packet) { model.TupleForPacket(packet); });
    const size_t learned = HeapInUse();
    each([&](Packet& packet) { data.AddPacket(packet); });
    const size_t counted = HeapInUse();
    data.Tick(Timestamp::Now());
    const size_t ticked = HeapInUse();
    const double n = double(count);
    if (size_t(model.GetTuplePool().GetCount()) < count) {
        std::fprintf(stderr, "vq_conversation_bytes: %d tuples for %zu frames\n", model.GetTuplePool().GetCount(),
                     count);
        return 1;
    }
    Row("model: addresses, host, tuple, their indexes, stream sighting", double(learned - before) / n, count);
    Row("  of which the tuple object", double(sizeof(LiveTuple)), count);
    Row("  of which the host object (one new host each)", double(sizeof(HostAddress)), count);
    Row("  of which the IP and MAC address objects", double(sizeof(IpAddress) + sizeof(MacAddress)), count);
    Row("counters of the running step", double(counted - learned) / n, count);
    Row("counters of the open interval and the totals, after the tick", double(ticked - counted) / n, count);
    Row("whole conversation", double(ticked - before) / n, count);
    return 0;
}

} // namespace
} // namespace vq

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 100'000;
    if (count <= 0 || count > 16'000'000) {
        std::fprintf(stderr, "usage: vq_conversation_bytes [CONVERSATIONS up to 16,000,000]\n");
        return 2;
    }
    return vq::Run(size_t(count));
}
