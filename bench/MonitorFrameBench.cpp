// The monitor's per-frame path on one core: a received frame decoded, its hosts learned, its tuple
// found, counted in the live data set's running step and handed to the actions watching the tuple;
// the tick's merge runs every 50,000 frames as it would at that rate. Frames come from memory.

#include "bench/BenchAdapter.h"
#include "capture/Packet.h"
#include "capture/PacketAdapter.h"
#include "monitor/ActiveDataSet.h"
#include "monitor/LiveTraffic.h"
#include "monitor/MonitorAction.h"
#include "monitor/MonitorActionPool.h"
#include "monitor/MonitorGlobals.h"
#include "netmodel/IpAddress.h"
#include "netmodel/Tuple.h"
#include "runtime/EngineGlobals.h"
#include "runtime/TimeUnits.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

// Counting replacements of the global allocation functions; GCC cannot see that they pair up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<uint64_t> g_Allocations{0};

} // namespace

void* operator new(size_t size) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}

namespace vq {
namespace {

// VQ_BENCH_ITERATIONS fixes the iteration count, so that a callgrind run counts a known number of
// frames.
void Counted(benchmark::internal::Benchmark* benchmark) {
    if (const char* iterations = std::getenv("VQ_BENCH_ITERATIONS"))
        benchmark->Iterations(benchmark::IterationCount(std::atoll(iterations)));
}

// Models of 1,000 to 1,000,000 tuples (stations, four servers each) with four actions: the sizes the
// per-frame cost is compared across.
void AtEveryModelSize(benchmark::internal::Benchmark* benchmark) {
    for (const int stations : {250, 2500, 25000, 250000})
        benchmark->Args({stations, 4});
    Counted(benchmark);
}

using Frame = std::vector<uint8_t>;

using bench::BenchAdapter;

void Put16(Frame& f, size_t at, uint16_t v) {
    f[at] = uint8_t(v >> 8);
    f[at + 1] = uint8_t(v);
}

// Station `host` (10.0.x.y behind its own MAC) to one of four servers, TCP or UDP, from a port of
// its own for each server, as a client's connections are: a port shared by the four would give
// its endpoint another service's id on every frame, a change to the model that makes every known
// stream learn again.
Frame StationFrame(int host, int server, bool udp, size_t payload) {
    Frame f(34 + (udp ? 8 : 20) + payload);
    const uint8_t serverMac[] = {0x02, 0, 0, 0, 0, uint8_t(1 + server)};
    std::copy(serverMac, serverMac + 6, f.begin());
    const uint8_t stationMac[] = {0x02, 0x10, 0, uint8_t(host >> 16), uint8_t(host >> 8), uint8_t(host)};
    std::copy(stationMac, stationMac + 6, f.begin() + 6);
    Put16(f, 12, 0x0800);
    f[14] = 0x45;
    Put16(f, 16, uint16_t(f.size() - 14));
    f[22] = 64;
    f[23] = udp ? 17 : 6;
    const uint8_t source[] = {10, uint8_t(1 + host / 250 / 250), uint8_t((host / 250) % 250),
                              uint8_t(1 + host % 250)};
    const uint8_t destination[] = {192, 168, 0, uint8_t(1 + server)};
    std::copy(source, source + 4, f.begin() + 26);
    std::copy(destination, destination + 4, f.begin() + 30);
    Put16(f, 34, uint16_t(40000 + (host * 4 + server) % 24000));
    const uint16_t ports[] = {443, 80, 445, 53};
    Put16(f, 36, ports[server]);
    if (udp) {
        Put16(f, 38, uint16_t(8 + payload));
    } else {
        f[46] = 0x50;
        f[47] = 0x18;
    }
    return f;
}

std::vector<Frame> Frames(int hosts) {
    std::vector<Frame> frames;
    for (int host = 0; host < hosts; ++host)
        for (int server = 0; server < 4; ++server)
            frames.push_back(
                StationFrame(host, server, server == 3, server == 3 ? 40 : 60 + (host * 37) % 1400));
    return frames;
}

// An action on the tuples to one server that only counts what reaches it.
class CountingAction : public MonitorAction {
public:
    CountingAction(const void* identifier, const char* server)
        : MonitorAction(identifier, SOURCE_LIVE, SCOPE_TUPLES, TARGET_CURRENT, DATA_PERIODIC,
                        TimeSpan(60, Unit::Seconds), 0) {
        IpAddress ip(server, true);
        AddSelection(std::make_unique<Tuple>(ip, KEY_Destination, true));
    }
    void OnData(const FrameView& frame, const Conversation&) override { m_Octets += frame.GetFrameLength(); }
    bool SendUpdate() override { return true; }
    bool SendInitialize() override { return true; }
    std::unique_ptr<MonitorAction> Clone(std::size_t) const override { return nullptr; }
    std::unique_ptr<MonitorActionElement> CreateElement(const MonitorActionElement&) const override {
        return nullptr;
    }

private:
    uint64_t m_Octets = 0;
};

struct LiveMonitor {
    explicit LiveMonitor(int actions, const TimeSpan& history = TimeSpan(8, Unit::Hours))
        : data(history, TimeSpan(), TimeSpan(), LiveTrafficFactory(*TheMonitorGlobals().m_Environment)) {
        const char* servers[] = {"192.168.0.1", "192.168.0.2", "192.168.0.3", "192.168.0.4"};
        for (int i = 0; i < actions; ++i)
            TheMonitorGlobals().m_Pools.Trends().Add(
                std::make_unique<CountingAction>(&ids[i], servers[i % 4]));
    }

    ScopedEngineGlobals globals;
    ActiveDataSet data;
    int ids[16] = {};
};

constexpr int kFramesPerStep = 50'000;

// The timed steps, out of line so that callgrind can count them alone:
// valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*CountTimedPacket*'
[[gnu::noinline]] void CountTimedPacket(LiveMonitor& live, Packet& packet) {
    live.data.AddPacket(packet);
}

[[gnu::noinline]] void TimedTick(LiveMonitor& live) {
    live.data.Tick(Timestamp::Now());
}

// range(0): stations, each talking to four servers; range(1): installed actions.
void BM_MonitorFramePath(benchmark::State& state) {
    const std::vector<Frame> frames = Frames(int(state.range(0)));
    LiveMonitor live(int(state.range(1)));
    BenchAdapter adapter;
    for (const Frame& frame : frames) {
        Packet packet(frame.data(), uint32_t(frame.size()), adapter, 0, Timestamp::Now(), 1);
        packet.Decode();
        live.data.AddPacket(packet);
    }
    live.data.Tick(Timestamp::Now());

    size_t next = 0;
    int inStep = 0;
    const size_t stride = 7919;
    const uint64_t allocationsBefore = g_Allocations.load();
    for (auto _ : state) {
        next = (next + stride) % frames.size();
        const Frame& frame = frames[next];
        Packet packet(frame.data(), uint32_t(frame.size()), adapter, 0, Timestamp::Now(), 1);
        packet.Decode();
        live.data.AddPacket(packet);
        if (++inStep == kFramesPerStep) {
            live.data.Tick(Timestamp::Now());
            inStep = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["tuples"] = double(TheMonitorGlobals().m_Environment->GetTuplePool().GetCount());
    state.counters["allocs_per_frame"] =
        double(g_Allocations.load() - allocationsBefore) / double(state.iterations());
}
BENCHMARK(BM_MonitorFramePath)
    ->Args({250, 0})
    ->Args({250, 4})
    ->Args({2500, 4})
    ->Args({25000, 4})
    ->Args({2500, 16});

// Every frame decoded once, counted and ticked: the model holds every tuple, and the totals every
// conversation, before the timed loop.
std::vector<std::unique_ptr<Packet>> DecodeAndCount(const std::vector<Frame>& frames, LiveMonitor& live,
                                                    BenchAdapter& adapter) {
    std::vector<std::unique_ptr<Packet>> packets;
    for (const Frame& frame : frames) {
        packets.push_back(
            std::make_unique<Packet>(frame.data(), uint32_t(frame.size()), adapter, 0, Timestamp::Now(), 1));
        packets.back()->Decode();
        live.data.AddPacket(*packets.back());
    }
    live.data.Tick(Timestamp::Now());
    return packets;
}

// The same without decoding: what the monitor adds to the decoders' cost.
void BM_MonitorCountingOnly(benchmark::State& state) {
    const std::vector<Frame> frames = Frames(int(state.range(0)));
    LiveMonitor live(int(state.range(1)));
    BenchAdapter adapter;
    const std::vector<std::unique_ptr<Packet>> packets = DecodeAndCount(frames, live, adapter);

    size_t next = 0;
    const size_t stride = 7919;
    // Steps untimed first, as many as it takes for the timed frames to meet the pools as a steady
    // run of steps leaves them. The running step and the last sample trade pools on every tick; the
    // pool that counted every tuple's first frame keeps that many conversations for the step after
    // (the first tick) and gives back what the step after that left over (the third): a one-off
    // that a short timed loop would otherwise spread over its frames.
    for (int step = 0; step < 3; ++step) {
        for (int n = 0; n < kFramesPerStep; ++n) {
            next = (next + stride) % packets.size();
            live.data.AddPacket(*packets[next]);
        }
        live.data.Tick(Timestamp::Now());
    }
    int inStep = 0;
    const uint64_t allocationsBefore = g_Allocations.load();
    for (auto _ : state) {
        next = (next + stride) % packets.size();
        CountTimedPacket(live, *packets[next]);
        if (++inStep == kFramesPerStep) {
            TimedTick(live);
            inStep = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["tuples"] = double(TheMonitorGlobals().m_Environment->GetTuplePool().GetCount());
    state.counters["allocs_per_frame"] =
        double(g_Allocations.load() - allocationsBefore) / double(state.iterations());
}
BENCHMARK(BM_MonitorCountingOnly)->Apply(AtEveryModelSize);

// Frames laid end to end in the order they are played, as a capture's read-ahead block holds
// them, each cut to the capture length a header analysis needs.
struct PlayedFrames {
    static constexpr uint32_t kSnapLength = 128;

    PlayedFrames(const std::vector<Frame>& frames, size_t stride) {
        const size_t count = frames.size();
        for (size_t k = 0, at = 0; k < count; ++k, at = (at + stride) % count) {
            const Frame& frame = frames[at];
            const size_t kept = std::min<size_t>(frame.size(), kSnapLength);
            offsets.push_back(uint32_t(bytes.size()));
            lengths.push_back(uint32_t(frame.size()));
            bytes.insert(bytes.end(), frame.begin(), frame.begin() + std::ptrdiff_t(kept));
        }
        offsets.push_back(uint32_t(bytes.size()));
    }

    std::vector<uint8_t> bytes;
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> lengths;
};

// One frame's whole road through the monitor: decoded, learned, counted, with the frame eight on
// looked at first, as the receive ring looks at the one eight buffers on.
void PlayFrame(LiveMonitor& live, BenchAdapter& adapter, const PlayedFrames& played, size_t index,
               const Timestamp& time) {
    constexpr size_t kAhead = 8;
    const size_t count = played.lengths.size();
    const auto packetAt = [&](size_t at) {
        const uint32_t offset = played.offsets[at];
        return Packet(played.bytes.data() + offset, played.offsets[at + 1] - offset, adapter, 0, time, 1,
                      played.lengths[at]);
    };
    Packet ahead = packetAt((index + kAhead) % count);
    ahead.DecodeAhead();
    live.data.Prefetch(ahead);
    Packet packet = packetAt(index);
    packet.Decode();
    live.data.AddPacket(packet);
}

// The timed frames, out of line so that callgrind can count them alone.
[[gnu::noinline]] void PlayTimedFrame(LiveMonitor& live, BenchAdapter& adapter, const PlayedFrames& played,
                                      size_t index, const Timestamp& time) {
    PlayFrame(live, adapter, played, index, time);
}

// Frames of tuples the model and the running step know already, decoded and counted: a hash
// look-up, the counters and the actions, the whole of a known tuple's cost between two ticks. A
// tuple's first frame in a step also makes the step's conversation and the tick merges it, once
// per tuple and step (BM_MonitorCountingOnly spreads that over its frames as a steady rate
// would); a model that changed since a stream's last frame learns that stream again. Here neither
// happens in the timed loop: two untimed rounds make every tuple, then file every stream at the
// model as it stays, and the frames come in the order they lie in, as a capture's do.
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*PlayTimedFrame*'
void BM_MonitorKnownInStep(benchmark::State& state) {
    const PlayedFrames played(Frames(int(state.range(0))), 7919);
    LiveMonitor live(int(state.range(1)));
    BenchAdapter adapter;
    const size_t count = played.lengths.size();
    const Timestamp time = Timestamp::Now();
    for (int round = 0; round < 2; ++round)
        for (size_t index = 0; index < count; ++index)
            PlayFrame(live, adapter, played, index, time);

    size_t next = 0;
    for (auto _ : state) {
        PlayTimedFrame(live, adapter, played, next, time);
        if (++next == count) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["tuples"] = double(TheMonitorGlobals().m_Environment->GetTuplePool().GetCount());
}
BENCHMARK(BM_MonitorKnownInStep)->Apply(AtEveryModelSize);

// Frames that each open a conversation: a station never seen before, to a station seen before, played
// as a capture's frames are (the frame eight on looked at first) into a model already holding the
// tuples of range(0) stations. What such a frame costs at 10,000 tuples against 1,000,000 is the
// growth of a scan's per-frame cost; the timed frames are few beside the model (a half at 10,000
// tuples), so that it stays near its size while they run.
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*PlayTimedFrame*'
constexpr int kNewStations = 5'000;
void BM_MonitorNewConversation(benchmark::State& state) {
    const int stations = int(state.range(0));
    LiveMonitor live(4);
    BenchAdapter adapter;
    const Timestamp time = Timestamp::Now();
    {
        // Ticked as often as the other benchmarks tick, so that the running step holds what a
        // step holds and the open interval and the totals hold every conversation.
        const PlayedFrames known(Frames(stations), 7919);
        for (size_t index = 0; index < known.lengths.size(); ++index) {
            PlayFrame(live, adapter, known, index, time);
            if ((index + 1) % kFramesPerStep == 0) live.data.Tick(Timestamp::Now());
        }
        live.data.Tick(Timestamp::Now());
    }
    // Each to a station the model knows, anywhere in it, as a scan's frames go to hosts seen before.
    std::vector<Frame> fresh;
    std::mt19937 pick(7);
    for (int host = stations; host < stations + kNewStations; ++host) {
        Frame frame = StationFrame(host, host % 4, host % 4 == 3, 60);
        const Frame known = StationFrame(int(pick() % uint32_t(stations)), 0, false, 0);
        std::copy(known.begin() + 6, known.begin() + 12, frame.begin());
        std::copy(known.begin() + 26, known.begin() + 30, frame.begin() + 30);
        fresh.push_back(std::move(frame));
    }
    const PlayedFrames played(fresh, 1);

    size_t next = 0;
    for (auto _ : state) {
        PlayTimedFrame(live, adapter, played, next, time);
        ++next;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["tuples"] = double(TheMonitorGlobals().m_Environment->GetTuplePool().GetCount());
}
// The frames eight on from the last timed ones are looked at too, and are new as well.
BENCHMARK(BM_MonitorNewConversation)->Arg(2500)->Arg(250000)->Iterations(kNewStations - 8);

// The tick alone, with churn. Each step counts a window of conversations, in an order shuffled
// once, that moves on by a quarter of its size, so that conversations come and go between steps;
// every 64th tick the interval closes and the next one makes its conversations again, while the
// totals keep every one. range(0): conversations; range(1): conversations per step, each counted
// once in it, as on a busy LAN where a step meets most conversations once; range(2): 1 times the
// step's frames and the interval's close too, the whole life of the step's conversations from
// their making to their merge, 0 the tick alone.
void BM_TickMerge(benchmark::State& state) {
    std::vector<Frame> frames = Frames(int(state.range(0)) / 4);
    std::shuffle(frames.begin(), frames.end(), std::mt19937(22));
    const size_t perStep = size_t(state.range(1));
    const bool wholeStep = state.range(2) != 0;
    // Two intervals of history: closed intervals are dropped again soon.
    LiveMonitor live(4, TimeSpan(10, Unit::Minutes));
    BenchAdapter adapter;
    const std::vector<std::unique_ptr<Packet>> packets = DecodeAndCount(frames, live, adapter);

    size_t start = 0;
    uint64_t ticks = 0;
    const uint64_t allocationsBefore = g_Allocations.load();
    for (auto _ : state) {
        if (!wholeStep) state.PauseTiming();
        for (size_t n = 0; n < perStep; ++n)
            live.data.AddPacket(*packets[(start + n) % packets.size()]);
        start = (start + perStep / 4) % packets.size();
        if (++ticks % 64 == 0) live.data.AdvanceInterval();
        if (!wholeStep) state.ResumeTiming();
        TimedTick(live);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(1));
    // Counted whether timed or not: the step's frames and the interval's close allocate, if anything.
    state.counters["allocs_per_step"] =
        double(g_Allocations.load() - allocationsBefore) / double(state.iterations());
}
BENCHMARK(BM_TickMerge)
    ->Args({10000, 500, 0})
    ->Args({100000, 5000, 0})
    ->Args({10000, 500, 1})
    ->Args({100000, 5000, 1})
    ->Apply(Counted);

} // namespace
} // namespace vq

BENCHMARK_MAIN();
