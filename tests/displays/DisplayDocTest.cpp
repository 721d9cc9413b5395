/*
 * Opens the documents behind the device and interface displays without a view and checks what they
 * read, send, merge and store. A document takes its settings from the application when it opens
 * and writes them back when it closes. Its install calls send messages to a recorded monitor, and
 * the identifiers found in them address the replies that the tests make up. Replies go either
 * through the application's thread or straight to the document. The last group edits a copy of an
 * object and commits it to the database, the model and the open displays. OnCloseDocument deletes
 * the document, so a test must not use it afterwards.
 */
#include "capture/ProtocolTable.h"
#include "displays/DeviceDoc.h"
#include "displays/NetworkDoc.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorData.h"
#include "monitor/MonitorStatisticReply.h"
#include "monitor/MonitorSummary.h"
#include "monitor/StatisticArray.h"
#include "monitor/StatisticElement.h"
#include "monitor/SummaryElement.h"
#include "monitor/SummaryItem.h"
#include "netmodel/HostAddress.h"
#include "netmodel/IpAddress.h"
#include "netmodel/IpxAddress.h"
#include "netmodel/MacAddress.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/db/Database.h"
#include "runtime/EngineGlobals.h"
#include "shell/CDisplayDoc.h"
#include "config/CCfgDevice.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "tests/events/EventsFixture.h"
#include "tests/shell/RecordingDisplays.h"
#include "tests/shell/ScriptedConversations.h"
#include "tests/displays/ScriptedSummaries.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

// Passed as the default when a setting is read, so a key that was never written can be told from
// one holding 0 or -1. Tests must not store this value.
constexpr int kUnset = -987654;

// Stores one device and one interface but leaves the application to the test. That way a test can
// save more objects first, or build the application in its own way. Open, Set and Setting need the
// application to exist.
class DisplayDocTest : public test::EventsFixture {
protected:
    void SetUp() override {
        EventsFixture::SetUp();
        SaveDevice("pc7", 2, "10.0.0.7");
        SaveNetwork("Lan", 0);
        // Documents send their requests to this thread, and TakeRequests reads them back from it.
        CDisplayDoc::SetMonitorThread(&m_Monitor);
    }
    void TearDown() override {
        CDisplayDoc::SetMonitorThread(nullptr);
        // The engine's state is global and a test raises this flag. A test that stops at a failed
        // assertion would otherwise leave it raised for the next one.
        Engine().m_State.m_ShuttingDown = false;
        EventsFixture::TearDown();
    }

    // The application over the test's database, with "Lan" bound to the first adapter as the
    // monitor's start binds it.
    void StartApp() {
        Start();
        m_App->SetRegistryKey(COstrelixApp::kRegistryKey);
        m_App->GetSystemDoc().FindNetwork("Lan")->GetNetwork()->SetAdapterIndex(0);
    }
    // Opened as a template opens it; the document deletes itself when closed.
    template <typename Document> Document* Open(const std::string& name) {
        // A document that fails to open is deleted here and null is returned. One that opened must
        // be ended with OnCloseDocument.
        auto* document = new Document;
        if (!document->OnOpenDocument(name.c_str())) {
            delete document;
            return nullptr;
        }
        return document;
    }
    int Setting(const std::string& section, const std::string& key) {
        return m_App->ReadSettingInt(section, key, kUnset);
    }
    // A document reads its settings while opening, so a value set afterwards reaches the next
    // document to open, not one already open.
    void Set(const std::string& section, const std::string& key, int value) {
        m_App->WriteSettingInt(section, key, value);
    }
    // Takes the trend, conversation and summary requests sent since the last call, whose ids lie
    // between these two. Taking them empties the queue.
    std::vector<Sent> TakeRequests() { return TakeSent(WM_Trend_Install, WM_Summary_Uninstall); }
    static std::vector<std::uint32_t> Ids(const std::vector<Sent>& sent) {
        std::vector<std::uint32_t> ids;
        for (const Sent& message : sent)
            ids.push_back(message.message->GetMessageId());
        return ids;
    }
};

// No setting has been written, so both documents must come up with the built-in values. These are
// the same for a device and an interface but for the trend's view type.
TEST_F(DisplayDocTest, MissingKeysGiveEachClassItsDefaults) {
    StartApp();
    DeviceDoc* device = Open<DeviceDoc>("pc7");
    NetworkDoc* network = Open<NetworkDoc>("Lan");
    ASSERT_TRUE(device && network);
    for (CDisplayDoc* document : {static_cast<CDisplayDoc*>(device), static_cast<CDisplayDoc*>(network)}) {
        const TrendRecord& trend = *document->GetTrendSettings();
        EXPECT_EQ(trend.m_SampleSize, 360);
        EXPECT_EQ(trend.m_UpdateRate, 10);
        EXPECT_EQ(trend.m_DataType, 1);
        EXPECT_EQ(trend.m_ByteScale, 1000);
        EXPECT_EQ(trend.m_BarHeight, 50);
        EXPECT_TRUE(trend.m_ColumnWidths.empty());
        EXPECT_EQ(document->GetHostRecord().m_ChartStyle, 2);
        EXPECT_EQ(document->GetHostRecord().m_DataTimeout, 60);
        EXPECT_EQ(document->GetProtocolRecord().m_SampleRate, 10);
        EXPECT_EQ(document->GetProtocolRecord().m_Level, 1);
        EXPECT_EQ(document->GetActiveTab(), 0);
    }
    EXPECT_EQ(device->GetTrendSettings()->m_ViewType, 0);
    EXPECT_EQ(network->GetTrendSettings()->m_ViewType, 1);
    // Opening the display also loads the view switches into the model's entry for the device. A
    // missing key leaves a view enabled.
    EXPECT_TRUE(Device("pc7").AreViewSettingsLoaded());
    EXPECT_TRUE(Device("pc7").IsProtocolViewEnabled());
    device->OnCloseDocument();
    network->OnCloseDocument();
}

// Out-of-range values are kept from loops over a billion keys, from an overflowing sample count
// and from a period of zero.
TEST_F(DisplayDocTest, OutOfRangeSettingsAreClampedAndTheGraphContentDecides) {
    StartApp();
    const std::string section = "Device\\pc7";
    // The stored values cover both ends: a billion columns are cut to kMaxColumns, and -4 columns
    // become none. Sample size and rates are raised to 1, while the timeout and the number of
    // items stop at 0.
    Set(section, "Trend Column Count", 1000000000);
    Set(section, "Conversation Column Count", -4);
    Set(section, "Trend Sample Size", -5);
    Set(section, "Trend Update Rate", 0);
    Set(section, "Conversation Sample Rate", 0);
    Set(section, "Protocol Sample Rate", -3);
    Set(section, "Conversation Data Timeout", -1);
    Set(section, "Protocol Data Items", -2);
    // The two keys disagree on purpose: the data type must follow the graph content's 2 and not
    // its own 0.
    Set(section, "Trend Data Type", 0);
    Set(section, "Trend Graph Content", 2);
    Set(section, "Host View Enabled", 0);
    DeviceDoc* device = Open<DeviceDoc>("pc7");
    ASSERT_TRUE(device);
    const TrendRecord& trend = *device->GetTrendSettings();
    EXPECT_EQ(trend.m_ColumnWidths.size(), std::size_t(CDisplayDoc::kMaxColumns));
    EXPECT_TRUE(device->GetHostRecord().m_ColumnWidths.empty());
    EXPECT_EQ(trend.m_SampleSize, 1);
    EXPECT_EQ(trend.m_UpdateRate, 1);
    EXPECT_EQ(device->GetHostRecord().m_SampleRate, 1);
    EXPECT_EQ(device->GetProtocolRecord().m_SampleRate, 1);
    EXPECT_EQ(device->GetHostRecord().m_DataTimeout, 0);
    EXPECT_EQ(device->GetProtocolRecord().m_DataItems, 0);
    EXPECT_EQ(trend.m_DataType, 2);
    EXPECT_FALSE(Device("pc7").IsConversationViewEnabled());

    // The first document is still open: each document reads the settings for itself, so the second
    // sees the new value.
    Set(section, "Trend Sample Size", 2000000000);
    DeviceDoc* second = Open<DeviceDoc>("pc7");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetTrendSettings()->m_SampleSize, CDisplayDoc::kMaxSampleSize);
    second->OnCloseDocument();
    device->OnCloseDocument();
    // Closing writes the corrected pair back, so the stored data type is now 2 as well.
    EXPECT_EQ(Setting(section, "Trend Data Type"), 2);
    EXPECT_EQ(Setting(section, "Trend Graph Content"), 2);
}

// Opening and closing must leave each key of the first list in the settings and none of the
// second. The name of a key that fails is printed with the check.
TEST_F(DisplayDocTest, ClosingWritesTheSavedKeysOnlyAndANamelessDocumentNone) {
    StartApp();
    const std::string section = "Network\\Lan";
    NetworkDoc* network = Open<NetworkDoc>("Lan");
    ASSERT_TRUE(network);
    // Changed in the record alone; closing has to carry it into the settings.
    network->GetHostRecord().m_BarHeight = 17;
    network->OnCloseDocument();
    for (const char* key : {"Trend Chart Style",
                            "Trend Update Rate",
                            "Trend Sample Size",
                            "Trend Data Type",
                            "Trend Axis Style",
                            "Trend Byte Scale",
                            "Trend Packet Scale",
                            "Trend Thick Lines",
                            "Trend View Type",
                            "Trend Name Type",
                            "Trend Graph Content",
                            "Trend Show Percent",
                            "Trend Max Plots",
                            "Trend Bar Height",
                            "Trend Chart Print",
                            "Conversation Chart Style",
                            "Conversation Traffic Measure",
                            "Conversation Traffic Type",
                            "Conversation Traffic View",
                            "Conversation Sample Rate",
                            "Conversation Name Type",
                            "Conversation Data Timeout",
                            "Conversation Data Items",
                            "Conversation Show Percent",
                            "Conversation Bar Height",
                            "Protocol Chart Style",
                            "Protocol Traffic Measure",
                            "Protocol Traffic Type",
                            "Protocol Traffic View",
                            "Protocol Sample Rate",
                            "Protocol Data Timeout",
                            "Protocol Data Items",
                            "Protocol Show Percent",
                            "Protocol Bar Height",
                            "Active PS Tab",
                            "Trend View Enabled",
                            "Host View Enabled",
                            "Protocol View Enabled"})
        EXPECT_NE(Setting(section, key), kUnset) << key;
    // Closing alone must not write these. The column counts are written by SaveColumnLayout, which
    // this test does not call for the interface.
    for (const char* key :
         {"Conversation View Graph", "Conversation View List", "Protocol View Graph", "Protocol View List",
          "Protocol Name Type", "Trend Column Count", "Conversation Column Count", "Protocol Column Count"})
        EXPECT_EQ(Setting(section, key), kUnset) << key;
    EXPECT_EQ(Setting(section, "Conversation Bar Height"), 17);
    EXPECT_EQ(Setting(section, "Trend View Type"), 1);

    // This document was never opened and has no name. Neither saving its columns nor closing it
    // may write to a section that ends at the separator.
    auto* nameless = new DeviceDoc;
    nameless->SaveColumnLayout(0);
    nameless->OnCloseDocument();
    EXPECT_EQ(Setting("Device\\", "Trend Chart Style"), kUnset);
    EXPECT_EQ(Setting("Device\\", "Trend Column Count"), kUnset);
}

// A saved workspace names the object by a path: the part after the last separator is the name. A
// display opened before the configuration is read reads it; a name no object has opens nothing
// and says so.
TEST_F(DisplayDocTest, ADisplayOpensByTheLastPartOfItsNameAndTellsOfOneNotFound) {
    // Built by hand instead of by StartApp, so the model knows where its database is but has not
    // opened it. Opening the first display has to do that.
    m_App = std::make_unique<COstrelixApp>();
    m_App->RegisterMainThread();
    m_App->GetSystemDoc().SetPath(m_Dir.Path().string());
    m_App->GetSystemDoc().SetName("site.vqd");
    ASSERT_FALSE(m_App->GetSystemDoc().IsDatabaseOpen());
    DeviceDoc* device = Open<DeviceDoc>("/home/user/Desk/pc7");
    ASSERT_TRUE(device);
    EXPECT_TRUE(m_App->GetSystemDoc().IsDatabaseOpen());
    // The display uses the model's own entry and record, not copies of them.
    EXPECT_EQ(device->GetExplorerInfo(), &Device("pc7"));
    EXPECT_EQ(device->GetCfgDevice(), Device("pc7").GetDevice());
    // The interface can be bound only now, because it is in the model only since the first display
    // made it read the configuration.
    m_App->GetSystemDoc().FindNetwork("Lan")->GetNetwork()->SetAdapterIndex(0);
    NetworkDoc* network = Open<NetworkDoc>("Desk/Lan");
    ASSERT_TRUE(network);
    EXPECT_EQ(network->GetExplorerInfo()->m_Name, "Lan");
    EXPECT_TRUE(m_Boxes.texts.empty());
    // Three ways to find nothing: a device this test does not store, a path whose last part is
    // empty, and a name that belongs to an interface and not to a device.
    for (const char* name : {"pc8", "pc7/", "Lan"}) {
        SCOPED_TRACE(name);
        m_Boxes.texts.clear();
        EXPECT_EQ(Open<DeviceDoc>(name), nullptr);
        EXPECT_EQ(m_Boxes.texts, std::vector<std::string>{"Device not found"});
    }
    device->OnCloseDocument();
    network->OnCloseDocument();
}

// The editor's new device document holds a record of its own, not stored yet, that reports IP
// conversations.
TEST_F(DisplayDocTest, ANewDeviceDocumentHoldsARecordThatReportsIpConversations) {
    StartApp();
    auto* device = new DeviceDoc;
    ASSERT_TRUE(device->OnNewDocument());
    EXPECT_TRUE(device->IsAttached());
    // There is no entry in the model behind the new record, and looking up the empty name must not
    // find one. The record belongs to the document until it is stored.
    EXPECT_EQ(device->GetExplorerInfo(), nullptr);
    ASSERT_TRUE(device->GetCfgDevice());
    EXPECT_TRUE(device->GetCfgDevice()->GetIpConversations());
    EXPECT_EQ(m_App->GetSystemDoc().FindDevice(""), nullptr);
    device->OnCloseDocument();
}

// A device made on the fly may be shown by two displays and then by its editor: it leaves the
// model with the last document that shows it, and its name is free again.
TEST_F(DisplayDocTest, ADeviceMadeOnTheFlyGoesWithTheLastDocumentThatShowsIt) {
    StartApp();
    COstrelixSystemDoc& model = m_App->GetSystemDoc();
    // Makes the device by name alone and then fills in its address; type 2 is the type of the
    // stored devices with an IP address. The result is null if the model makes no entry.
    const auto make = [&] {
        ExplorerInfo* made = model.CreateTransientDevice("10.0.0.9");
        if (made) {
            made->GetDevice()->SetAddress("10.0.0.9");
            made->GetDevice()->SetAddressType(2);
        }
        return made;
    };
    ExplorerInfo* made = make();
    ASSERT_TRUE(made);
    DeviceDoc* first = Open<DeviceDoc>("10.0.0.9");
    DeviceDoc* second = Open<DeviceDoc>("10.0.0.9");
    ASSERT_TRUE(first && second);
    // One display is left, so the device must stay in the model with its record.
    first->OnCloseDocument();
    ASSERT_EQ(model.FindDevice("10.0.0.9"), made);
    EXPECT_EQ(second->GetCfgDevice(), made->GetDevice());

    auto* editor = new DeviceDoc;
    // An editor counts as a document that shows the device, just as a display does.
    editor->SetDevice(made);
    ASSERT_TRUE(editor->BeginEdit());
    second->OnCloseDocument();
    ASSERT_EQ(model.FindDevice("10.0.0.9"), made) << "the editor still shows it";
    // Discarding frees the copy but not the device, which goes when the editor closes as the last
    // document.
    editor->DiscardEdit();
    editor->OnCloseDocument();
    EXPECT_EQ(model.FindDevice("10.0.0.9"), nullptr);
    // The entry itself can still be read after it has left the model: it is marked invalid and has
    // no device. Code that kept a pointer can check IsValid.
    EXPECT_FALSE(made->IsValid());
    EXPECT_EQ(made->GetDevice(), nullptr);

    // The name can be used again. This time a single display holds the device, and closing it is
    // enough to remove it.
    ExplorerInfo* again = make();
    ASSERT_TRUE(again);
    DeviceDoc* display = Open<DeviceDoc>("10.0.0.9");
    ASSERT_TRUE(display);
    display->OnCloseDocument();
    EXPECT_EQ(model.FindDevice("10.0.0.9"), nullptr);
    EXPECT_TRUE(m_Boxes.texts.empty());
}

// Writes the protocol list's widths, finds them under a count key and numbered keys, and reads
// them back through a second document.
TEST_F(DisplayDocTest, ColumnLayoutsAreWrittenAsCountAndNumberedKeys) {
    StartApp();
    DeviceDoc* device = Open<DeviceDoc>("pc7");
    ASSERT_TRUE(device);
    // Tab 2 is the protocol list. The keys are numbered from 0, so "Column 1" holds the second
    // width, 75.
    device->GetProtocolRecord().m_ColumnWidths = {40, 75};
    device->SaveColumnLayout(2);
    EXPECT_EQ(Setting("Device\\pc7", "Protocol Column Count"), 2);
    EXPECT_EQ(Setting("Device\\pc7", "Protocol Column 1"), 75);
    device->OnCloseDocument();
    DeviceDoc* again = Open<DeviceDoc>("pc7");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetProtocolRecord().m_ColumnWidths, (std::vector<int>{40, 75}));
    again->OnCloseDocument();
}

// The decimation is the sample size divided by 900 and rounded up, and the points are the size
// divided by the decimation. For 901 samples that gives 2 and 450, for 86400 it gives 96 and 900.
// A size of 1 still gives 2 points.
TEST_F(DisplayDocTest, TheTrendKeepsAtMostNineHundredPoints) {
    struct Case {
        int size, decimation, points;
    };
    for (const Case c :
         {Case{1, 1, 2}, Case{360, 1, 360}, Case{900, 1, 900}, Case{901, 2, 450}, Case{86400, 96, 900}}) {
        // Lives on the stack because it is never opened or closed: OnCloseDocument would delete
        // it.
        DeviceDoc document;
        document.GetTrendSettings()->m_SampleSize = c.size;
        document.PrepareTrend();
        EXPECT_EQ(document.GetTrendSettings()->m_Decimation, c.decimation) << c.size;
        EXPECT_EQ(document.GetTrendSettings()->m_PointCount, c.points) << c.size;
        EXPECT_EQ(document.GetTrendSettings()->m_Restart, 1);
    }
}

// Nothing is sent while the monitor is stopped, a refused send frees its message and action, and
// either way the next install tries again without force.
TEST_F(DisplayDocTest, AnInstallThatSentNothingIsTriedAgain) {
    StartApp();
    DeviceDoc* device = Open<DeviceDoc>("pc7");
    ASSERT_TRUE(device);
    // The monitor is not running yet. None of the calls may send a request or mark the display as
    // installed.
    device->InstallTrend(false);
    device->InstallConversations(false);
    EXPECT_FALSE(device->InstallSummary(false, true));
    EXPECT_FALSE(device->IsTrendInstalled());
    EXPECT_FALSE(device->AreConversationsInstalled());
    EXPECT_TRUE(TakeRequests().empty());

    StartMonitoring();
    // With this flag up the monitor runs but refuses what is sent to it. The calls must leave the
    // display uninstalled and keep no identifier of the refused action.
    Engine().m_State.m_ShuttingDown = true;
    device->InstallTrend(false);
    device->InstallConversations(false);
    EXPECT_FALSE(device->InstallSummary(false, true));
    EXPECT_FALSE(device->IsTrendInstalled());
    EXPECT_FALSE(device->AreConversationsInstalled());
    EXPECT_EQ(device->GetOwnerIdentifier(0), nullptr);
    Engine().m_State.m_ShuttingDown = false;
    EXPECT_TRUE(TakeRequests().empty());

    // Not forced, yet the requests go out now, because the two failed rounds left nothing marked
    // as installed.
    device->InstallTrend(false);
    device->InstallConversations(false);
    EXPECT_TRUE(device->InstallSummary(false, true));
    EXPECT_TRUE(device->IsTrendInstalled());
    const std::vector<Sent> sent = TakeRequests();
    EXPECT_EQ(Ids(sent), (std::vector<std::uint32_t>{WM_Trend_Install, WM_Trend_Install,
                                                     WM_Conversation_Install, WM_Summary_Install}));
    // The device's two trends and its summary selections: sent and received traffic.
    ASSERT_EQ(sent.size(), 4u);
    // A device has two trends, and differing identifiers are what tells their replies apart.
    EXPECT_NE(sent[0].action->GetIdentifier(), sent[1].action->GetIdentifier());
    // Closing cancels each of the four requests, in the order in which they were made.
    device->OnCloseDocument();
    EXPECT_EQ(Ids(TakeRequests()),
              (std::vector<std::uint32_t>{WM_Trend_Uninstall, WM_Trend_Uninstall, WM_Conversation_Uninstall,
                                          WM_Summary_Uninstall}));
}

// A forced install cancels the action it replaces; the old action's late replies reach nothing.
TEST_F(DisplayDocTest, AForcedInstallRetiresTheIdentifierItReplaces) {
    StartApp();
    StartMonitoring();
    auto* network = Open<test::Recording<NetworkDoc>>("Lan");
    ASSERT_TRUE(network);
    network->InstallConversations(false);
    const void* first = network->GetOwnerIdentifier(2);
    // Already installed and not forced, so this sends nothing: the next line finds the single
    // install of the first call.
    network->InstallConversations(false);
    EXPECT_EQ(Ids(TakeRequests()), (std::vector<std::uint32_t>{WM_Conversation_Install}));
    network->InstallConversations(true);
    const std::vector<Sent> sent = TakeRequests();
    ASSERT_EQ(Ids(sent), (std::vector<std::uint32_t>{WM_Conversation_Uninstall, WM_Conversation_Install}));
    // The cancel names the old action, not the one that takes its place.
    EXPECT_EQ(dynamic_cast<MonitorActionCancelMessage&>(*sent[0].message).GetIdentifier(), first);
    const void* second = sent[1].action->GetIdentifier();
    EXPECT_NE(second, first);

    // One reply is sent for each identifier, the retired one first. Both reach the application's
    // thread, but a single call arrives at the document, the one for the new identifier.
    for (const void* identifier : {first, second})
        ASSERT_TRUE((new MonitorConversationUpdateMessage(
                         new MonitorDataReply(identifier, MODE_UPDATE, TimeRange()), false, true))
                        ->Send(&m_App->GetThreadObject()));
    PumpOnly(WM_Conversation_Update);
    EXPECT_EQ(network->m_Calls,
              (std::vector<test::RecordedCall>{{"conversation", CDisplayDoc::kHostsOwner}}));
    network->OnCloseDocument();
}

} // namespace
} // namespace vq

namespace vq {
namespace {

using test::HostTuple;
using test::ScriptedConversations;
using test::SetTraffic;
// A host names the configured device whose address of its kind it has: MAC, IP or IPX text, or
// a domain name in any case; the first in the devices' order when several would do.
class DeviceForHostTest : public DisplayDocTest {
protected:
    // Adds a device for each of the other kinds of address: type 1 is a MAC address, 3 a name and
    // 4 an IPX address. They are saved before StartApp so that the model reads them.
    void SetUp() override {
        DisplayDocTest::SetUp();
        SaveDevice("bymac", 1, "02:00:00:00:00:09");
        SaveDevice("byname", 3, "Printer.Example.Org");
        // The text is made by IpxAddress itself, so it is stored in the same form in which a
        // host's address is later written.
        SaveDevice("byipx", 4, IpxAddress("00000001,000000000009", true).GetText());
        StartApp();
    }
    // Gives the name of the device that was found, or "none", so a failed check prints a readable
    // name instead of a pointer.
    static std::string Found(const HostAddress& host) {
        const ExplorerInfo* device = CDisplayDoc::FindDeviceForHost(host);
        return device ? device->m_Name : "none";
    }
};

TEST_F(DeviceForHostTest, EachKindOfAddressFindsItsDevice) {
    // Builds a host with an IP address, and with a domain name at index 0 if one is given.
    const auto withIp = [](const char* text, const char* name) {
        auto host = std::make_unique<HostAddress>();
        IpAddress ip(text, true);
        if (name) ip.SetNameAt(name, 0);
        host->SetIpCopy(ip, 0);
        return host;
    };
    auto mac = std::make_unique<HostAddress>();
    mac->SetMacCopy(MacAddress("02:00:00:00:00:09", true), 0);
    auto ipx = std::make_unique<HostAddress>();
    ipx->SetIpxCopy(IpxAddress("00000001,000000000009", true), 0);
    // This MAC address is one digit off the configured device's, so the search has to go on to the
    // IP address and find pc7.
    auto macAndIp = withIp("10.0.0.7", nullptr);
    macAndIp->SetMacCopy(MacAddress("02:00:00:00:00:0a", true), 0);
    // Domain names are compared without regard to case but as a whole: "printer.example.org.uk"
    // begins with a configured name and must still find nothing.
    const struct {
        const char* what;
        std::unique_ptr<HostAddress> host;
        std::string device;
    } cases[] = {
        {"by IP", withIp("10.0.0.7", nullptr), "pc7"},
        {"by MAC", std::move(mac), "bymac"},
        {"by IPX", std::move(ipx), "byipx"},
        {"by name, other case", withIp("10.0.0.20", "PRINTER.example.ORG"), "byname"},
        {"a longer name", withIp("10.0.0.21", "printer.example.org.uk"), "none"},
        {"another MAC, a device's IP", std::move(macAndIp), "pc7"},
        {"nothing configured", withIp("10.0.0.99", "other.example.org"), "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Found(*c.host), c.device);
    }
}

using test::SummaryOf;

constexpr std::uint64_t kSecond = 10'000'000;
constexpr std::uint64_t kStart = 134'000'000'000'000'000ULL;

// Replies reach a document straight, as the application hands them on.
class DisplayMergeTest : public DisplayDocTest {
protected:
    // The second device gives the summary tests a configured host other than pc7. It is stored
    // before the application starts and reads the model.
    void SetUp() override {
        DisplayDocTest::SetUp();
        SaveDevice("pc8", 2, "10.0.0.8");
        StartApp();
    }
    // Takes over the reply and deletes it once the document has merged it, so what the tests check
    // afterwards can't lean on the reply's memory.
    static void Deliver(CDisplayDoc& document, MonitorConversationReply* reply, int kind) {
        document.OnConversationUpdate(*reply, kind);
        delete reply;
    }
    // Finds a host's record by the text of its IP address, or returns null. The cast is there
    // because GetHostRecord is not const; nothing is changed through it. Look the record up again
    // after each reply.
    static const CConvData* Record(const CDisplayDoc& document, const char* ip) {
        const ConversationHostList& hosts = const_cast<CDisplayDoc&>(document).GetHostRecord().m_Hosts;
        for (std::size_t i = 0; i < hosts.GetSize(); ++i)
            if (hosts.Get(i).m_Host->HasIp() && hosts.Get(i).m_Host->GetIp().GetText() == ip)
                return &hosts.Get(i);
        return nullptr;
    }
    static std::int64_t Octets(const TrafficData& traffic) { return traffic.Get(TrafficData::Octets); }
};

// Follows two hosts through four replies: first counts, a change in one host, counters that start
// again, and a host that is missing.
TEST_F(DisplayMergeTest, HostRecordsFollowTheReplies) {
    auto* device = Open<test::HintRecording<DeviceDoc>>("pc7");
    ASSERT_TRUE(device);
    ScriptedConversations both(KEY_Source, true);
    const std::size_t element = both.AddHostElement("10.0.0.7", KEY_Source);
    // What pc7 sends to a host goes into that host's primary values, and what the host sends to
    // pc7 into the secondary ones.
    both.Count(element, "10.0.0.7", "10.0.0.1", kStart, 100);
    both.Count(element, "10.0.0.2", "10.0.0.7", kStart + kSecond, 60);
    Deliver(*device, both.Reply(nullptr), CDisplayDoc::kHostsOwner);
    ASSERT_EQ(device->GetHostRecord().m_Hosts.GetSize(), 2u);
    const CConvData* first = Record(*device, "10.0.0.1");
    ASSERT_TRUE(first);
    EXPECT_EQ(Octets(first->m_Primary), 100);
    EXPECT_EQ(Octets(Record(*device, "10.0.0.2")->m_Secondary), 60);

    // 10.0.0.1 sends nothing new: its change is zero and its time stays.
    both.Count(element, "10.0.0.2", "10.0.0.7", kStart + 5 * kSecond, 40);
    Deliver(*device, both.Reply(nullptr), CDisplayDoc::kHostsOwner);
    first = Record(*device, "10.0.0.1");
    EXPECT_EQ(Octets(first->m_PrimaryChange), 0);
    EXPECT_EQ(first->m_PrimaryChanged.GetTicks(), kStart);
    const CConvData* second = Record(*device, "10.0.0.2");
    // The script adds up, so the reply says 60 + 40 = 100. The record shows the difference of 40
    // and the time of the last frame.
    EXPECT_EQ(Octets(second->m_SecondaryChange), 40);
    EXPECT_EQ(second->m_SecondaryChanged.GetTicks(), kStart + 5 * kSecond);

    // A counter that started again shows no change rather than a negative one.
    both.Restart();
    // Both counters now stand at 10, below the 100 each had before. The difference would be -90,
    // so the change is shown as 0 and the total takes the new value of 10.
    both.Count(element, "10.0.0.2", "10.0.0.7", kStart + 9 * kSecond, 10);
    both.Count(element, "10.0.0.7", "10.0.0.1", kStart + 9 * kSecond, 10);
    Deliver(*device, both.Reply(nullptr), CDisplayDoc::kHostsOwner);
    EXPECT_EQ(Octets(Record(*device, "10.0.0.2")->m_SecondaryChange), 0);
    EXPECT_EQ(Octets(Record(*device, "10.0.0.2")->m_Secondary), 10);

    // A host missing from a reply loses its record in that update.
    ScriptedConversations one(KEY_Source, true);
    const std::size_t only = one.AddHostElement("10.0.0.7", KEY_Source);
    one.Count(only, "10.0.0.7", "10.0.0.2", kStart + 10 * kSecond);
    Deliver(*device, one.Reply(nullptr), CDisplayDoc::kHostsOwner);
    ASSERT_EQ(device->GetHostRecord().m_Hosts.GetSize(), 1u);
    EXPECT_TRUE(Record(*device, "10.0.0.2"));
    // The views hear once for each of the four replies, and 1 is the hint for the host list.
    EXPECT_EQ(device->m_Hints, (std::vector<int>{1, 1, 1, 1}));
    device->OnCloseDocument();
}

// The interface's list holds one record per sending host with the sums of its conversations.
TEST_F(DisplayMergeTest, TheNetworkSumsEachSendingHost) {
    auto* network = Open<test::HintRecording<NetworkDoc>>("Lan");
    ASSERT_TRUE(network);
    ScriptedConversations senders(KEY_Source, true);
    const std::size_t a = senders.AddHostElement("10.0.0.1", KEY_Source);
    const std::size_t b = senders.AddHostElement("10.0.0.2", KEY_Source);
    senders.Count(a, "10.0.0.1", "10.0.0.5", kStart, 100);
    senders.Count(a, "10.0.0.1", "10.0.0.6", kStart + kSecond, 200);
    senders.Count(b, "10.0.0.2", "10.0.0.5", kStart, 50);
    Deliver(*network, senders.Reply(nullptr), CDisplayDoc::kHostsOwner);
    ASSERT_EQ(network->GetHostRecord().m_Hosts.GetSize(), 2u);
    // Two conversations of the same sender are added up: 100 + 200 = 300. The record's time is
    // that of the later one.
    EXPECT_EQ(Octets(Record(*network, "10.0.0.1")->m_Primary), 300);
    EXPECT_EQ(Record(*network, "10.0.0.1")->m_PrimaryChanged.GetTicks(), kStart + kSecond);
    EXPECT_EQ(Octets(Record(*network, "10.0.0.2")->m_Primary), 50);
    network->OnCloseDocument();
}

// A transport row whose protocol has a parent row in the table, or none when there is none.
std::pair<std::uint16_t, std::int32_t> TransportWithParent() {
    // Picks the first row of layer 4 that has a parent row and a number from 1 to 255, so the test
    // follows the table instead of naming a protocol.
    const auto rows = ProtocolRows();
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (rows[row].layer == 4 && rows[row].defaultRow > 0 && rows[row].number > 0 &&
            rows[row].number < 256)
            return {std::uint16_t(rows[row].number), rows[row].defaultRow};
    return {0, 0};
}

// Sends two counts for one child protocol and compares its row with its parent's.
TEST_F(DisplayMergeTest, ParentRowsAddTheirChildrensChanges) {
    const auto [number, parent] = TransportWithParent();
    ASSERT_GT(parent, 0);
    auto* network = Open<test::HintRecording<NetworkDoc>>("Lan");
    ASSERT_TRUE(network);
    // The level has to match the key of the scripted reply. No view is there to choose it, so it
    // is set by hand.
    network->GetProtocolRecord().m_Level = 2;
    ScriptedConversations protocols(KEY_TransportProtocol, false);
    const std::size_t element = protocols.AddProtocolElement(number, KEY_TransportProtocol);
    protocols.Count(element, "10.0.0.1", "10.0.0.2", kStart, 100, number);
    Deliver(*network, protocols.Reply(nullptr), CDisplayDoc::kProtocolsOwner);
    protocols.Count(element, "10.0.0.1", "10.0.0.2", kStart + kSecond, 70, number);
    Deliver(*network, protocols.Reply(nullptr), CDisplayDoc::kProtocolsOwner);
    std::int32_t unused = 0;
    const std::int32_t child = LookupProtocol(number, 4, unused);
    const std::vector<ProtocolValues>& rows = network->GetProtocolRecord().m_Rows;
    // The values are indexed by row of the protocol table, so the vector must reach past both rows
    // before they are read.
    ASSERT_GT(rows.size(), std::size_t(std::max(child, parent)));
    // The child's row is kept up to date but hidden: 100 + 70 = 170 octets with a change of 70.
    // The parent's row is the one shown and carries the same numbers, as this is its one child
    // with traffic.
    EXPECT_FALSE(rows[std::size_t(child)].m_Shown);
    EXPECT_EQ(Octets(rows[std::size_t(child)].m_First), 170);
    EXPECT_EQ(Octets(rows[std::size_t(child)].m_FirstChange), 70);
    EXPECT_TRUE(rows[std::size_t(parent)].m_Shown);
    EXPECT_EQ(Octets(rows[std::size_t(parent)].m_FirstChange), 70);
    EXPECT_EQ(Octets(rows[std::size_t(parent)].m_First), 170);
    // Each of the two replies tells the views once; 2 is the hint for protocols.
    EXPECT_EQ(network->m_Hints, (std::vector<int>{2, 2}));
    network->OnCloseDocument();
}

// The device's protocol view hears once per pair of sent and received replies; requests gone out
// of step start again together.
TEST_F(DisplayMergeTest, DeviceProtocolRepliesArePaired) {
    StartMonitoring();
    auto* device = Open<test::HintRecording<DeviceDoc>>("pc7");
    ASSERT_TRUE(device);
    device->InstallProtocols(false, false);
    // The request for sent traffic comes first and the one for received traffic second; the
    // replies below rely on this order.
    const std::vector<Sent> installed = TakeRequests();
    ASSERT_EQ(Ids(installed), (std::vector<std::uint32_t>{WM_Conversation_Install, WM_Conversation_Install}));
    const void* sent = installed[0].action->GetIdentifier();
    const void* received = installed[1].action->GetIdentifier();
    // Sends an empty reply through the application's thread, which hands it on by its identifier.
    // A reply whose identifier is no longer in use therefore never gets to the document.
    const auto reply = [this](const void* identifier) {
        ASSERT_TRUE(
            (new MonitorConversationUpdateMessage(
                 new MonitorConversationReply(identifier, nullptr, MODE_UPDATE, TimeRange()), false, true))
                ->Send(&m_App->GetThreadObject()));
        PumpOnly(WM_Conversation_Update);
    };
    reply(sent);
    EXPECT_TRUE(device->m_Hints.empty());
    reply(received);
    EXPECT_EQ(device->m_Hints, (std::vector<int>{2}));
    // Two replies for sent traffic with none for received traffic between them mean that the pair
    // is out of step. The views hear nothing, and both requests are cancelled and made anew, not
    // just the late one.
    reply(sent);
    reply(sent);
    EXPECT_EQ(device->m_Hints, (std::vector<int>{2}));
    EXPECT_EQ(Ids(TakeRequests()),
              (std::vector<std::uint32_t>{WM_Conversation_Uninstall, WM_Conversation_Uninstall,
                                          WM_Conversation_Install, WM_Conversation_Install}));
    // The old identifiers are retired: their late replies reach nothing.
    reply(received);
    EXPECT_EQ(device->m_Hints, (std::vector<int>{2}));
    device->OnCloseDocument();
}

// A trend reply with one series per (host, octets): the host on the given side of its key.
MonitorStatisticReply* TrendReply(const void* identifier, int side,
                                  const std::vector<std::pair<const char*, std::uint32_t>>& series) {
    // The deep copies let the key and the element end with each turn of the loop. The side says
    // whether the series' host stands as source or as destination in its key. The caller gets the
    // reply and must delete it.
    StatisticArray array;
    for (const auto& [ip, octets] : series) {
        StatisticElement element(TimeSpan(10, Unit::Seconds), MODE_OCTETS, EVALUATE_RAW, 1000.0);
        auto key = HostTuple(ip, side);
        element.SetSelector(key.get(), DeepCopy);
        SetTraffic(element.GetStatistic(), octets, 1);
        array.AddCopy(element, DeepCopy);
    }
    return new MonitorStatisticReply(identifier, &array, MODE_UPDATE, TimeRange());
}

// Reads the running total of one series by its place in the document's list. The index is not
// checked, so assert the list's size first.
std::int64_t TrendOctets(CDisplayDoc& document, std::size_t index) {
    return document.GetTrendSettings()->m_Elements[index]->m_Cumulative.Get(TrafficData::Octets);
}

// The device's list holds the series of its first trend, then its second's, whichever answers
// first; its views hear once both have.
TEST_F(DisplayMergeTest, DeviceTrendSeriesKeepTheirOrder) {
    StartMonitoring();
    auto* device = Open<test::HintRecording<DeviceDoc>>("pc7");
    ASSERT_TRUE(device);
    device->InstallTrend(false);
    const std::vector<Sent> installed = TakeRequests();
    ASSERT_EQ(installed.size(), 2u);
    const void* first = installed[0].action->GetIdentifier();
    const void* second = installed[1].action->GetIdentifier();
    // Goes to the document directly, which tells its two trends apart by the reply's identifier,
    // and frees the reply afterwards.
    const auto deliver = [&](MonitorStatisticReply* reply) {
        device->OnTrendUpdate(*reply, CDisplayDoc::kTrendOwner);
        delete reply;
    };
    // The second trend answers first. Its series has to wait: no hint goes out until the first
    // trend has answered too.
    deliver(TrendReply(second, KEY_Source, {{"10.0.0.9", 900}}));
    EXPECT_TRUE(device->m_Hints.empty());
    deliver(TrendReply(first, KEY_Destination, {{"10.0.0.1", 100}, {"10.0.0.2", 200}}));
    EXPECT_EQ(device->m_Hints, (std::vector<int>{0}));
    const auto& elements = device->GetTrendSettings()->m_Elements;
    ASSERT_EQ(elements.size(), 3u);
    // The first trend's 100 and 200 come before the second's 900, although the 900 arrived
    // earlier.
    EXPECT_EQ(TrendOctets(*device, 0), 100);
    EXPECT_EQ(TrendOctets(*device, 1), 200);
    EXPECT_EQ(TrendOctets(*device, 2), 900);
    EXPECT_EQ(elements[2]->m_Host->GetIp().GetText(), "10.0.0.9");

    // The first trend now has a third series. It is put in at index 2, which moves the second
    // trend's series from index 2 to 3.
    deliver(TrendReply(first, KEY_Destination, {{"10.0.0.1", 150}, {"10.0.0.2", 200}, {"10.0.0.3", 30}}));
    EXPECT_EQ(device->m_Hints, (std::vector<int>{0}));
    deliver(TrendReply(second, KEY_Source, {{"10.0.0.9", 950}}));
    EXPECT_EQ(device->m_Hints, (std::vector<int>{0, 0}));
    ASSERT_EQ(elements.size(), 4u);
    // The change is the difference of two totals, 150 - 100 = 50. For the series that moved it is
    // 950 - 900 = 50, so its history moved with it.
    EXPECT_EQ(elements[0]->m_Change.Get(TrafficData::Octets), 50);
    EXPECT_EQ(elements[2]->m_Host->GetIp().GetText(), "10.0.0.3");
    EXPECT_EQ(elements[3]->m_Change.Get(TrafficData::Octets), 50);
    device->OnCloseDocument();
}

// Summaries come in pairs per device, as source then as destination; a host of no configured
// device is passed over and the devices after it still update.
TEST_F(DisplayMergeTest, DeviceSummariesSkipUnknownHosts) {
    auto* device = Open<test::HintRecording<DeviceDoc>>("pc7");
    ASSERT_TRUE(device);
    SummaryArray array;
    // No device has this address. Its pair must be skipped as a whole, so that the pair after it
    // is still read as source and then destination.
    array.AddCopy(SummaryOf("10.0.0.99", KEY_Source, {{5, 1, true}}), DeepCopy);
    array.AddCopy(SummaryOf("10.0.0.99", KEY_Destination, {{5, 2, true}}), DeepCopy);
    // Each entry is a period in minutes, its octets and whether the period is ready. 5, 60 and 480
    // minutes fill periods 0, 1 and 2. The entry for 1 minute must not end up in period 0, which
    // keeps its 500.
    array.AddCopy(
        SummaryOf("10.0.0.8", KEY_Source, {{5, 500, true}, {60, 600, false}, {480, 7, true}, {1, 9, true}}),
        DeepCopy);
    array.AddCopy(SummaryOf("10.0.0.8", KEY_Destination, {{5, 50, true}, {60, 60, true}}), DeepCopy);
    auto reply = std::make_unique<MonitorSummaryReply>(nullptr, &array, MODE_UPDATE, TimeRange());
    device->OnSummaryUpdate(*reply, CDisplayDoc::kDeviceSummaryOwner);
    EXPECT_EQ(device->m_Hints, (std::vector<int>{3}));
    const auto& summaries = device->GetSummaries();
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0]->m_Object->m_Name, "pc8");
    const auto& periods = summaries[0]->m_Periods;
    EXPECT_EQ(periods[0].m_Source.Get(TrafficData::Octets), 500);
    EXPECT_EQ(periods[0].m_Destination.Get(TrafficData::Octets), 50);
    // The source's hour is not ready and shows 0 instead of 600. The destination's hour is ready
    // and shows its 60, so each side is judged by itself.
    EXPECT_EQ(periods[1].m_Source.Get(TrafficData::Octets), 0);
    EXPECT_EQ(periods[1].m_Destination.Get(TrafficData::Octets), 60);
    EXPECT_EQ(periods[2].m_Source.Get(TrafficData::Octets), 7);

    // The same device again updates its record in place.
    device->OnSummaryUpdate(*reply, CDisplayDoc::kDeviceSummaryOwner);
    // A second reply for pc8 must find the record already there instead of adding another.
    EXPECT_EQ(device->GetSummaries().size(), 1u);
    device->OnCloseDocument();
}

// A period not ready yet shows zeros while it may still change. A replayed file that has ended
// will never make it ready: from the end on it shows what it holds, at once and in later replies.
TEST_F(DisplayMergeTest, AfterTheReplayEndsPeriodsNotReadyShowWhatTheyHold) {
    auto* device = Open<test::HintRecording<DeviceDoc>>("pc7");
    ASSERT_TRUE(device);
    // Builds a reply for pc8 in which both sides of the 5 minute period are not ready and those of
    // the hour are. The capacity of 1000 is what the percentage is measured against.
    const auto deliver = [&](std::uint32_t fiveMinuteOctets) {
        SummaryArray array;
        array.AddCopy(SummaryOf("10.0.0.8", KEY_Source, {{5, fiveMinuteOctets, false}, {60, 600, true}}),
                      DeepCopy);
        array.AddCopy(SummaryOf("10.0.0.8", KEY_Destination, {{5, 50, false}, {60, 60, true}}), DeepCopy);
        array.SetCapacity(1000.0);
        const MonitorSummaryReply reply(nullptr, &array, MODE_UPDATE, TimeRange());
        device->OnSummaryUpdate(reply, CDisplayDoc::kDeviceSummaryOwner);
    };
    // Source and destination octets of 5 minutes, then of 1 hour.
    const auto shown = [&] {
        // Gives four numbers: source and destination of the 5 minutes, then of the hour. At throws
        // if no summary has arrived.
        const auto& periods = device->GetSummaries().at(0)->m_Periods;
        std::vector<std::int64_t> octets;
        for (std::size_t period : {0u, 1u})
            for (const TrafficData* side : {&periods[period].m_Source, &periods[period].m_Destination})
                octets.push_back(side->Get(TrafficData::Octets));
        return octets;
    };
    deliver(500);
    // The 5 minutes hide their 500 and 50 behind zeros, while the finished hour shows its values.
    EXPECT_EQ(shown(), (std::vector<std::int64_t>{0, 0, 600, 60}));
    EXPECT_EQ(device->GetSummaries()[0]->m_Periods[0].m_Percent, 0.0);
    EXPECT_FALSE(m_App->HasReplayEnded());

    // Cleared so that the hint found next can only come from the end of the replay.
    device->m_Hints.clear();
    m_App->OnReplayEnded();
    EXPECT_TRUE(m_App->HasReplayEnded());
    EXPECT_EQ(device->m_Hints, (std::vector<int>{3}));
    // No new reply has come: the values appear because the document kept them while it showed
    // zeros.
    EXPECT_EQ(shown(), (std::vector<std::int64_t>{500, 50, 600, 60}));
    // 500 is half of the capacity of 1000; the destination's 50 octets are not added, which would
    // give 55.
    EXPECT_DOUBLE_EQ(device->GetSummaries()[0]->m_Periods[0].m_Percent, 50.0);

    // After the end a period that is not ready shows its value as soon as the reply arrives.
    deliver(700);
    EXPECT_EQ(shown(), (std::vector<std::int64_t>{700, 50, 600, 60}));
    device->OnCloseDocument();
}

// An editor's copy goes to the database as one write; only then does the model take it and do the
// object's displays follow it. A refused write changes nothing, and the editor stays open.
class EditCopyTest : public DisplayDocTest {
protected:
    // The templates are registered because the displays of an object are kept by them. The short
    // timeout makes a write to a locked database fail after 10 ms, so the test of a refused write
    // doesn't wait long.
    void SetUp() override {
        DisplayDocTest::SetUp();
        StartApp();
        m_App->RegisterDocTemplates();
        m_App->GetSystemDoc().GetStore().SetBusyTimeout(std::chrono::milliseconds(10));
    }
    // Reads the first column of each row over a connection of its own, so it sees what was
    // committed and nothing that the application merely holds in memory.
    std::vector<std::string> Rows(const std::string& sql) const {
        auto statement = db::Database::Open(DatabasePath())->Prepare(sql);
        std::vector<std::string> rows;
        while (statement.Step())
            rows.push_back(statement.GetText(0));
        return rows;
    }
    // A display of the object, kept by its template as a window would keep it.
    template <typename Document>
    test::HintRecording<Document>* Display(CMultiDocTemplate* docTemplate, const char* name) {
        // Open alone leaves a document outside its template. It is added here so that a commit can
        // find the display and bind it to the new entry.
        auto* display = Open<test::HintRecording<Document>>(name);
        if (display) docTemplate->AddDocument(display);
        return display;
    }
};

// Commits the same edit twice: once against a locked database, where nothing may change, and once
// with the lock gone.
TEST_F(EditCopyTest, ADeviceCommitReplacesTheRowsAndRebindsItsDisplays) {
    auto* display = Display<DeviceDoc>(m_App->GetDeviceTemplate(), "pc7");
    ASSERT_TRUE(display);
    ExplorerInfo* live = m_App->GetSystemDoc().FindDevice("pc7");
    auto* editor = new DeviceDoc;
    editor->SetDevice(live);
    ASSERT_TRUE(editor->BeginEdit());
    ExplorerInfo* copy = editor->GetEditCopy();
    ASSERT_TRUE(copy);
    // While the edit lasts, the editor's record is the copy's. Changing the address there leaves
    // the live device alone.
    EXPECT_EQ(editor->GetCfgDevice(), copy->GetDevice());
    copy->GetDevice()->SetAddress("10.0.0.70");

    auto writer = db::Database::Open(DatabasePath());
    // Another connection takes the database's write lock, so the commit below can't write. The
    // rollback gives the lock back for the second try.
    writer->Execute("BEGIN IMMEDIATE");
    EXPECT_FALSE(editor->CommitEdit());
    writer->Execute("ROLLBACK");
    EXPECT_EQ(m_Boxes.texts.size(), 1u);
    EXPECT_EQ(Rows("SELECT Address FROM CFGDEVICE WHERE DEVName = 'pc7'"),
              std::vector<std::string>{"10.0.0.7"});
    EXPECT_EQ(m_App->GetSystemDoc().FindDevice("pc7"), live);
    EXPECT_EQ(live->GetDevice()->GetAddress(), "10.0.0.7");
    // The copy is still there with its changes, so the user can try again. The display has heard
    // nothing of the failed attempt.
    EXPECT_EQ(editor->GetEditCopy(), copy);
    EXPECT_TRUE(display->m_Hints.empty());

    EXPECT_TRUE(editor->CommitEdit());
    EXPECT_EQ(Rows("SELECT Address FROM CFGDEVICE WHERE DEVName = 'pc7'"),
              std::vector<std::string>{"10.0.0.70"});
    // The copy itself becomes the model's entry, and the editor lets go of it. The pointer to the
    // old entry must not be used from here on.
    EXPECT_EQ(m_App->GetSystemDoc().FindDevice("pc7"), copy);
    EXPECT_EQ(editor->GetEditCopy(), nullptr);
    EXPECT_EQ(display->GetExplorerInfo(), copy);
    EXPECT_EQ(display->GetCfgDevice(), copy->GetDevice());
    ASSERT_FALSE(display->m_Hints.empty());
    // The number of hints is left open, but there must be at least one, and each has to be 4, the
    // hint for a changed object.
    EXPECT_EQ(std::count(display->m_Hints.begin(), display->m_Hints.end(), 4), std::ssize(display->m_Hints));
    editor->OnCloseDocument();
    display->OnCloseDocument();
}

// A copy nobody commits is freed, by a discard or with its document.
TEST_F(EditCopyTest, UncommittedCopiesAreFreed) {
    auto* device = new DeviceDoc;
    device->SetDevice(m_App->GetSystemDoc().FindDevice("pc7"));
    ASSERT_TRUE(device->BeginEdit());
    device->GetEditCopy()->GetDevice()->SetAddress("10.0.0.71");
    EXPECT_TRUE(device->DiscardEdit());
    EXPECT_EQ(device->GetEditCopy(), nullptr);
    // After the discard the editor shows the live device again, with the address it had before.
    EXPECT_EQ(device->GetCfgDevice()->GetAddress(), "10.0.0.7");
    device->OnCloseDocument();

    auto* network = new NetworkDoc;
    network->SetNetwork(m_App->GetSystemDoc().FindNetwork("Lan"));
    ASSERT_TRUE(network->BeginEdit());
    // Beginning again while an edit is open succeeds as well, so callers need not ask first.
    EXPECT_TRUE(network->BeginEdit());
    network->GetEditCopy()->GetNetwork()->SetDescription("edited");
    // Closed without a commit or a discard: the document has to free the copy, and the model's
    // description must stay empty.
    network->OnCloseDocument();
    EXPECT_EQ(m_App->GetSystemDoc().FindNetwork("Lan")->GetNetwork()->GetDescription(), "");
}

// Does for an interface what the device test does, without the refused write: the row, the model's
// entry and the display's record must all follow the copy.
TEST_F(EditCopyTest, ANetworkCommitReplacesTheRowsAndRebindsItsDisplays) {
    auto* display = Display<NetworkDoc>(m_App->GetNetworkTemplate(), "Lan");
    ASSERT_TRUE(display);
    auto* editor = new NetworkDoc;
    editor->SetNetwork(m_App->GetSystemDoc().FindNetwork("Lan"));
    ASSERT_TRUE(editor->BeginEdit());
    ExplorerInfo* copy = editor->GetEditCopy();
    copy->GetNetwork()->SetDescription("edited");
    EXPECT_TRUE(editor->CommitEdit());
    EXPECT_EQ(Rows("SELECT Description FROM CFGNETWORK WHERE NETWORKNAME = 'Lan'"),
              std::vector<std::string>{"edited"});
    EXPECT_EQ(m_App->GetSystemDoc().FindNetwork("Lan"), copy);
    EXPECT_EQ(display->GetCfgNet(), copy->GetNetwork());
    // The interface's display hears of the commit exactly once.
    EXPECT_EQ(display->m_Hints, (std::vector<int>{4}));
    editor->OnCloseDocument();
    display->OnCloseDocument();
}

} // namespace
} // namespace vq
