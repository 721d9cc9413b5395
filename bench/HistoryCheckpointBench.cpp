// A whole checkpoint write (new conversations into a file that already holds history, and a steady
// one whose objects are all stored), a bounded one-interval query over a large Data table, and the
// checkpoint itself: its build from a model's interval at the interval's end, and its release; the
// frozen interval the monitor sends instead, and its thaw into a checkpoint on the history thread.
#include "history/HistoryDB.h"
#include "history/HistoryDatabaseMapEntry.h"
#include "monitor/DatabaseCheckpoint.h"
#include "netmodel/Conversation.h"
#include "netmodel/Environment.h"
#include "netmodel/Traffic.h"
#include "netmodel/TrafficSnapshot.h"
#include "netmodel/Tuple.h"
#include "platform/db/Database.h"
#include "platform/db/StatementCache.h"
#include "runtime/TimeUnits.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <iostream>
#include <stdlib.h>

namespace vq::history {
namespace {

// Interval supplies the model and traffic that the benchmarks work on. Checkpoint and BoundedQuery
// go through a history file in a temporary folder, which they remove at the end; the build, free,
// freeze and thaw benchmarks stay in memory. PauseTiming and ResumeTiming keep the making of input
// and the release of results out of the figures, so moving a line across one of these calls
// changes what is measured.
const Timestamp kBase(uint64_t(133'800'000'000'000'000));
const TimeSpan kInterval(5, Unit::Minutes);

// mkdtemp writes the final name into the string's own buffer. An empty result means failure, and
// callers test for it before they open a file.
std::string TempFolder() {
    std::string folder = (std::filesystem::temp_directory_path() / "vq-bench-XXXXXX").string();
    return ::mkdtemp(folder.data()) != nullptr ? folder : std::string();
}

// One interval's model and traffic: `count` conversations between `count` hosts numbered from
// `first`, each host talking to the next.
struct Interval {
    Interval(uint32_t first, uint32_t count) : model(uint8_t(0)), traffic(1) {
        std::vector<HostAddress*> hosts;
        // One host more than there are conversations, since conversation i joins hosts i and i +
        // 1. With first 1 and count 3, hosts 1 to 4 give the pairs 1-2, 2-3 and 3-4.
        for (uint32_t i = 0; i <= count; ++i) {
            const uint32_t id = first + i;
            const uint8_t mac[6] = {0x02,       0, uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8),
                                    uint8_t(id)};
            // Holds the low 24 bits of the id, so addresses stay distinct for ids below
            // 16,777,216. Id 70,000 becomes 10.1.17.112.
            const uint8_t ip[4] = {10, uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id)};
            auto* host = new HostAddress(uint8_t(0));
            host->SetMac(*model.FindOrAddMacAddress(mac, false), HostAddress::AUTH);
            host->SetIp(*model.FindOrAddIpAddress(ip, false), HostAddress::AUTH);
            model.AddHost(host, false);
            hosts.push_back(host);
        }
        for (uint32_t i = 0; i < count; ++i) {
            // The same fields for every tuple, so only the pair of hosts tells one conversation
            // from another.
            Tuple::Fields fields{};
            fields[FieldInterface] = NoInterface;
            fields[FieldNetwork] = 0x800;
            fields[FieldTransport] = 6;
            fields[FieldApplication] = 80;
            auto* tuple = new Tuple(hosts[i], hosts[i + 1], fields, uint8_t(0));
            model.AddTuple(tuple, false);
            Conversation conversation(tuple);
            TrafficData counts;
            counts.m_Counters[TrafficData::Octets] = 1500;
            counts.m_Counters[TrafficData::Packets] = 1;
            conversation.SetTraffic(counts);
            bool created = false;
            traffic.FindOrAdd(conversation, &created);
        }
    }
    // The end time is the caller's, so one Interval can be written again as a later interval with
    // the same objects. The steady run relies on this.
    CheckpointSource At(const Timestamp& end) { return {end, kInterval, model, traffic}; }

    // Declared before traffic and so destroyed after it: the conversations in traffic are made
    // from tuples that were added to this model.
    Environment model;
    Traffic traffic;
};

void Checkpoint(benchmark::State& state, bool steady) {
    const uint32_t count = uint32_t(state.range(0));
    const std::string folder = TempFolder();
    HistoryDatabaseMapEntry entry;
    if (folder.empty() || !entry.Open(folder + "/h.db", 15)) {
        state.SkipWithError("no history file");
        return;
    }
    Interval stored(1, count);
    Timestamp end = kBase;
    // Written before the timed loop, so both variants start on a file that already holds an
    // interval, and the steady one finds its objects stored.
    entry.WriteCheckpoint(stored.At(end));
    // The stored interval used ids 1 to count + 1. Each new one takes the next count + 1, so no
    // host repeats: with 100,000, first 1 to 100,001, then 100,002 to 200,002.
    uint32_t next = count + 2;
    int64_t preparations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto interval = steady ? nullptr : std::make_unique<Interval>(next, count);
        next += count + 1;
        end = end + kInterval;
        const int64_t before = entry.GetDatabase()->Statements().Preparations();
        state.ResumeTiming();
        if (!entry.WriteCheckpoint(steady ? stored.At(end) : interval->At(end)))
            state.SkipWithError("write failed");
        state.PauseTiming();
        // The statements prepared by this one write. Each iteration replaces the value, so the
        // counter shows the last write.
        preparations = entry.GetDatabase()->Statements().Preparations() - before;
        // Frees the interval's model while the clock is stopped; left to the end of the scope,
        // that would be timed as part of the write.
        interval.reset();
        state.ResumeTiming();
    }
    state.counters["preparations"] = double(preparations);
    state.SetItemsProcessed(state.iterations() * count);
    std::filesystem::remove_all(folder);
}

void NewConversations(benchmark::State& state) {
    Checkpoint(state, false);
}
void SteadyConversations(benchmark::State& state) {
    Checkpoint(state, true);
}

// 3,000 intervals of 1,000 Data rows; one interval in the middle is asked for.
void BoundedQuery(benchmark::State& state) {
    const std::string folder = TempFolder();
    const std::string path = folder + "/h.db";
    HistoryDatabaseMapEntry entry;
    if (folder.empty() || !entry.Open(path, 15)) {
        state.SkipWithError("no history file");
        return;
    }
    Interval interval(1, 1000);
    // Becomes interval 0, the pattern that the two INSERT statements below copy by TimeIndex = 0.
    entry.WriteCheckpoint(interval.At(kBase));
    {
        // The rest of the rows go in directly: the writer's path is measured above.
        auto database = db::Database::Open(path);
        // One transaction for all the copies; without it SQLite would commit each statement on its
        // own.
        database->Execute("BEGIN");
        auto timeLine =
            database->Prepare("INSERT INTO TimeLine SELECT TimeIndex + ?1, EndTime + ?2, Duration, "
                              "Status FROM TimeLine WHERE TimeIndex = 0");
        auto data =
            database->Prepare("INSERT INTO Data SELECT DataIndex + ?1, Octets, Packets, PacketsUnder64, "
                              "Packets64, Packets65To127, Packets128To255, Packets256To511, "
                              "Packets512To1023, Packets1024To1518, PacketsOver1518, Errors, TupleIndex, "
                              "TimeIndex + ?2 FROM Data WHERE TimeIndex = 0");
        // Starts at 1 because interval 0 is already there: 2,999 copies of 1,000 rows bring Data
        // to 3,000,000 rows.
        for (int64_t i = 1; i < 3000; ++i) {
            // EndTime counts in days, and five minutes are 5 / 1440 of one. Copy 1,500 therefore
            // ends 7,500 minutes after kBase, the time the query asks for.
            timeLine.Bind(1, i).Bind(2, double(i) * 5.0 / 1440.0).Run();
            timeLine.Reset();
            // Moves DataIndex on by 1,000 a copy, the number of rows in an interval, so that the
            // copies do not overlap.
            data.Bind(1, i * 1000).Bind(2, i).Run();
            data.Reset();
        }
        database->Execute("COMMIT");
    }
    HistoryDatabaseMapEntry reader;
    reader.Open(path, OPEN_LOAD | OPEN_READ);
    const Timestamp middle = kBase + TimeSpan(kInterval.GetTicks() * 1500);
    {
        auto database = db::Database::Open(path, db::OpenMode::ReadOnly);
        // Printed once, outside the timed loop, to show whether SQLite searches an index or scans
        // the table. Column 3 holds the readable text of each step.
        auto plan =
            database->Prepare("EXPLAIN QUERY PLAN SELECT * FROM \"Data\" WHERE \"TimeIndex\" IN (SELECT "
                              "\"TimeIndex\" FROM \"TimeLine\" WHERE \"EndTime\" BETWEEN ?1 AND ?2) "
                              "ORDER BY \"TimeIndex\",\"DataIndex\"");
        while (plan.Step())
            std::cout << "plan: " << plan.GetText(3) << "\n";
    }
    for (auto _ : state) {
        // Both bounds are the same end time, so exactly one interval matches and its 1,000
        // conversations are the expected answer.
        auto data = reader.Query(middle, middle);
        benchmark::DoNotOptimize(data);
        if (data->m_Total->GetCount() != 1000) state.SkipWithError("wrong answer");
    }
    std::filesystem::remove_all(folder);
}

// Builds (or frees) the checkpoint of one interval whose conversations each have a tuple of their own.
void Copy(benchmark::State& state, bool build) {
    Interval interval(1, uint32_t(state.range(0)));
    for (auto _ : state) {
        // The clock has to be running when an iteration begins and when it ends. A build run stops
        // it only around the release; a free run stops it from here until the checkpoint exists.
        if (!build) state.PauseTiming();
        auto checkpoint = std::make_unique<DatabaseCheckpoint>(0, &interval.traffic, kBase, kInterval, interval.model);
        benchmark::DoNotOptimize(checkpoint.get());
        if (build) state.PauseTiming();
        if (!build) state.ResumeTiming();
        checkpoint.reset();
        if (build) state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BuildCheckpoint(benchmark::State& state) {
    Copy(state, true);
}
void FreeCheckpoint(benchmark::State& state) {
    Copy(state, false);
}

// Passes a snapshot of the traffic and the model's interface table in place of the model itself,
// which is what sets it apart from the checkpoint made in Copy.
std::unique_ptr<DatabaseCheckpoint> Frozen(Interval& interval) {
    return std::make_unique<DatabaseCheckpoint>(
        0, std::make_unique<TrafficSnapshot>(&interval.traffic, interval.model.GetInterfaceTable()), kBase,
        kInterval);
}

// What the monitor pays at an interval's end: the frozen checkpoint.
void FreezeCheckpoint(benchmark::State& state) {
    Interval interval(1, uint32_t(state.range(0)));
    for (auto _ : state) {
        auto checkpoint = Frozen(interval);
        benchmark::DoNotOptimize(checkpoint.get());
        state.PauseTiming();
        checkpoint.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// What the history thread pays before writing: the model built from the frozen interval.
void ThawCheckpoint(benchmark::State& state) {
    Interval interval(1, uint32_t(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // A new one for every iteration, made off the clock, so that Thaw starts from the frozen
        // form each time.
        auto checkpoint = Frozen(interval);
        state.ResumeTiming();
        checkpoint->Thaw();
        benchmark::DoNotOptimize(checkpoint.get());
        state.PauseTiming();
        checkpoint.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BuildCheckpoint)->Arg(20'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FreeCheckpoint)->Arg(20'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FreezeCheckpoint)->Arg(20'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ThawCheckpoint)->Arg(20'000)->Unit(benchmark::kMillisecond)->UseRealTime();
// Every write leaves its interval in the file, so the iterations are fixed at three: both variants
// then write into files with the same number of intervals. Wall time is used because waiting for
// the disk is not CPU time.
BENCHMARK(NewConversations)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(SteadyConversations)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BoundedQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace vq::history
