// An interface's document and its Conversations tab with thousands of sending hosts, shares off
// or on, with no configured device or with a hundred (none of them among the hosts, so that each
// row's label is held against every one): each period a reply in which some of the hosts sent
// more. Reported per period: the whole update
// (the document's merge and the tab's rows), and the tab's part of it as "view_us".
//
//   vq_bench_conversation_view --benchmark_counters_tabular=true
#include "monitor/MonitorConversationReply.h"
#include "tests/shell/ScriptedConversations.h"

#include "config/CCfgDevice.h"
#include "config/CCfgNet.h"
#include "config/CConfig.h"
#include "displays/NetworkConversation.h"
#include "displays/NetworkDoc.h"
#include "platform/classlib/View.h"
#include "runtime/EngineGlobals.h"
#include "shell/COstrelixApp.h"
#include "model/COstrelixSystemDoc.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace vq;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kStart = 134'000'000'000'000'000ULL;
constexpr std::uint64_t kSecond = 10'000'000;

std::string g_Folder;

// The tab, timing its own part of each update.
class TimedConversation : public NetworkConversation {
public:
    void OnUpdate(CView* sender, LPARAM hint, Object* object) override {
        const auto start = Clock::now();
        NetworkConversation::OnUpdate(sender, hint, object);
        spent += Clock::now() - start;
    }
    Clock::duration spent{};
};

std::string HostIp(int host) {
    return "10." + std::to_string(1 + host / 62500) + "." + std::to_string(host / 250 % 250) + "." +
           std::to_string(host % 250 + 1);
}

constexpr int kConfiguredDevices = 100;

// The database `name`.vqd with the interface and as many devices.
bool MakeDatabase(const std::string& name, int devices) {
    CConfig store{{}, [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }};
    store.SetProgramFolder(g_Folder);
    if (!store.CreateDatabase(g_Folder, name) || !store.Open(g_Folder + "/" + name + ".vqd", g_Folder)) return false;
    CCfgNet lan;
    lan.SetName("Lan");
    lan.SetAdapterIndex(0);
    lan.SetAdapterAddress("02:00:00:00:00:01");
    if (!store.SaveNetwork(lan)) return false;
    for (int n = 0; n < devices; ++n) {
        CCfgDevice device;
        device.SetName("device" + std::to_string(n));
        device.SetAddressType(2);
        device.SetAddress("192.168.0." + std::to_string(n + 1));
        device.SetBitmap("Server");
        if (!store.SaveDevice(device)) return false;
    }
    return true;
}

void BM_ConversationPeriod(benchmark::State& state) {
    const int hosts = int(state.range(0));
    const int changed = int(state.range(1));
    const bool shares = state.range(2) != 0;
    const bool devices = state.range(3) != 0;
    ScopedEngineGlobals engine;
    COstrelixApp app;
    app.RegisterMainThread();
    app.SetProgramFolder(g_Folder);
    app.GetSystemDoc().SetPath(g_Folder);
    app.GetSystemDoc().SetName(devices ? "devices.vqd" : "bench.vqd");
    if (!app.LoadConfiguration()) {
        state.SkipWithError("the configuration could not be loaded");
        return;
    }
    app.SetRegistryKey(COstrelixApp::kRegistryKey);
    app.WriteSettingInt("Network\\Lan", "Conversation Show Percent", shares ? 1 : 0);
    // Bound to the first adapter, as the monitor's start binds it.
    app.GetSystemDoc().FindNetwork("Lan")->GetNetwork()->SetAdapterIndex(0);

    auto* document = new NetworkDoc;
    if (!document->OnOpenDocument("Lan")) {
        delete document;
        state.SkipWithError("no interface");
        return;
    }
    CWnd parent;
    parent.CreateEx(0, nullptr, "", WS_POPUP, RECT{0, 0, 800, 600}, nullptr, 0);
    auto* view = new TimedConversation;
    document->AddView(view);
    view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 800, 600}, &parent, AFX_IDW_PANE_FIRST);
    view->OnInitialUpdate();

    test::ScriptedConversations script(KEY_Source, true);
    std::vector<std::size_t> elements;
    for (int host = 0; host < hosts; ++host) {
        const std::string ip = HostIp(host);
        elements.push_back(script.AddHostElement(ip.c_str(), KEY_Source));
        script.Count(elements.back(), ip.c_str(), "10.0.0.1", kStart);
    }
    const auto deliver = [&] {
        std::unique_ptr<MonitorConversationReply> reply(script.Reply(nullptr));
        document->OnConversationUpdate(*reply, CDisplayDoc::kHostsOwner);
    };
    deliver();
    deliver();

    int next = 0;
    std::uint64_t period = 1;
    Clock::duration total{};
    view->spent = {};
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < changed; ++k, next = (next + 1) % hosts) {
            const std::string ip = HostIp(next);
            script.Count(elements[std::size_t(next)], ip.c_str(), "10.0.0.1", kStart + period * kSecond);
        }
        ++period;
        std::unique_ptr<MonitorConversationReply> reply(script.Reply(nullptr));
        // Making and freeing the test's reply of every host churns the heap; the period is timed
        // from a settled heap, as the program's main thread sees it.
        ::malloc_trim(0);
        state.ResumeTiming();
        const auto start = Clock::now();
        document->OnConversationUpdate(*reply, CDisplayDoc::kHostsOwner);
        total += Clock::now() - start;
    }
    const auto microseconds = [&state](Clock::duration spent) {
        return std::chrono::duration<double, std::micro>(spent).count() / double(state.iterations());
    };
    state.counters["update_us"] = microseconds(total);
    state.counters["view_us"] = microseconds(view->spent);
    state.counters["merge_us"] = microseconds(total - view->spent);
    state.counters["rows"] = view->GetRowCount();
    state.counters["visited"] = double(document->GetHostRecord().m_Hosts.GetChanged().size());
    parent.DestroyWindow();
}

BENCHMARK(BM_ConversationPeriod)
    ->ArgNames({"hosts", "changed", "shares", "devices"})
    ->Args({1000, 10, 0, 0})
    ->Args({1000, 100, 0, 0})
    ->Args({10000, 10, 0, 0})
    ->Args({10000, 100, 0, 0})
    ->Args({10000, 1000, 0, 0})
    ->Args({1000, 10, 1, 0})
    ->Args({10000, 10, 1, 0})
    ->Args({10000, 1000, 1, 0})
    ->Args({1000, 100, 0, 1})
    ->Args({10000, 1000, 0, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    char pattern[] = "/tmp/vq-conversations-XXXXXX";
    g_Folder = ::mkdtemp(pattern);
    ::setenv("XDG_CONFIG_HOME", (g_Folder + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (g_Folder + "/data").c_str(), 1);
    std::filesystem::copy_file(VQ_CONFIG_TEMPLATE, g_Folder + "/VorquelIP.tpl");
    if (!MakeDatabase("bench", 0) || !MakeDatabase("devices", kConfiguredDevices)) {
        std::fprintf(stderr, "the database could not be made\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_Folder);
    return 0;
}
