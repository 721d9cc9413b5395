// The Conversations and Protocols tabs, each in a window of its own over a document that takes
// replies made up by the test: rows, labels, shared rows, sorting, the row limit, the column
// layout, protocol levels and the view's life.
#include "capture/ProtocolTable.h"
#include "chart/Chart.h"
#include "displays/DeviceConversation.h"
#include "displays/DeviceDoc.h"
#include "displays/NetworkConversation.h"
#include "displays/NetworkDoc.h"
#include "displays/NetworkProtocol.h"
#include "monitor/MonitorActionMessage.h"
#include "shell/ConversationRecord.h"
#include "model/COstrelixSystemDoc.h"
#include "shell/res/VorquelIds.h"
#include "tests/events/EventsFixture.h"
#include "tests/shell/ScriptedConversations.h"
#include "tests/support/ScriptedPrinterDialog.h"
#include "tests/support/TempDir.h"
// Last: Qt's keywords would rename a member of the monitor's headers.
#include "platform/gui/OffscreenHarness.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vq {
namespace {

using test::ScriptedConversations;

// Times are counted in ticks of 100 ns, so 10,000,000 of them make a second. The times passed to
// Count are kStart plus a multiple of this.
constexpr std::uint64_t kSecond = 10'000'000;
constexpr std::uint64_t kStart = 134'000'000'000'000'000ULL;

// Drops the blanks in front of a cell's text and keeps those behind it. For text that is empty or
// all blanks the search gives npos, and erasing up to npos leaves an empty string.
std::string Trim(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

// Runs a command through the shell and returns what it wrote to its standard output. A pipe that
// can't be opened and a command that prints nothing both give an empty string, and the exit status
// is dropped.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        // The buffer is not terminated, so the number of bytes read goes with each append. A read
        // of 0 bytes ends the loop.
        char buffer[4096];
        while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

// Holds one document with one view in a parent window at a time. Show opens them, Deliver merges a
// made-up reply into the document, and Rows, Find and Image then read what the view put in its
// list. Close must come before a second Show in the same test.
class ConversationViewTest : public test::EventsFixture {
protected:
    // The devices and the interface are stored before Start, because the model is looked up right
    // after it. FindNetwork's result is used without a test for null, so "Lan" has to exist by
    // then.
    void SetUp() override {
        EventsFixture::SetUp();
        SaveDevice("pc7", 2, "10.0.0.7");
        SaveDevice("pc8", 2, "10.0.0.8");
        SaveNetwork("Lan", 0);
        CDisplayDoc::SetMonitorThread(&m_Monitor);
        Start();
        m_App->SetRegistryKey(COstrelixApp::kRegistryKey);
        m_App->GetSystemDoc().FindNetwork("Lan")->GetNetwork()->SetAdapterIndex(0);
    }
    // The window closes first, while the application and the monitor's thread are still there: a
    // closing view writes its column layout to the settings and its document may send cancels. The
    // static pointer is cleared next, since it points at a member of this fixture.
    void TearDown() override {
        Close();
        CDisplayDoc::SetMonitorThread(nullptr);
        EventsFixture::TearDown();
    }
    // The document closes with its last view.
    void Close() {
        // The handle is null when no window was made or when the test has already closed it, so a
        // second call from TearDown does nothing here.
        if (m_Parent.m_hWnd) m_Parent.DestroyWindow();
        // The pointer would dangle from here on, because the document went with its view.
        m_Document = nullptr;
        OffscreenHarness::RunUntilIdle();
        // Requests sent while closing are taken and dropped, so they don't show up in what a later
        // part of the test takes.
        TakeSent(0, 0xFFFF);
    }
    // Opens the named object's document and puts a view on it, or returns null at the first step
    // that fails. Settings the document is to read must be written before this call. Tests must
    // check the result, as Deliver and Record use m_Document unchecked.
    template <typename Document, typename View> View* Show(const std::string& name, int width = 730, int height = 400) {
        auto* document = new Document;
        // A document that did not open has no view to go with, so it is deleted here.
        if (!document->OnOpenDocument(name.c_str())) {
            delete document;
            return nullptr;
        }
        m_Document = document;
        if (!m_Parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, width, height}, nullptr, 0))
            return nullptr;
        auto* view = new View;
        // The view gets its document before its window is created, so handlers that run during
        // creation already find it.
        document->AddView(view);
        if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, width, height}, &m_Parent,
                          AFX_IDW_PANE_FIRST))
            return nullptr;
        // No frame window exists here to start the view, so the first update is called by hand.
        // Messages it leaves behind are run before the view is handed back.
        view->OnInitialUpdate();
        OffscreenHarness::RunUntilIdle();
        return view;
    }
    // Hands the document a reply built from the script's counts so far, straight and without an
    // identifier to match. The counts are running totals: after 100 and then 10 octets, the second
    // reply says 110, and the document works out the change of 10 itself. The kind says whether
    // the hosts or the protocols are meant.
    void Deliver(const ScriptedConversations& script, int kind = CDisplayDoc::kHostsOwner) {
        std::unique_ptr<MonitorConversationReply> reply(script.Reply(nullptr));
        m_Document->OnConversationUpdate(*reply, kind);
        OffscreenHarness::RunUntilIdle();
    }
    // SendMessage returns after the handler has run, so a test can check the result on the next
    // line. A command that opens a modal dialog therefore blocks here until the dialog is
    // answered.
    static void Command(CWnd& view, UINT id) { SendMessage(view.m_hWnd, WM_COMMAND, id, 0); }
    // The cells of the list's rows, each row's cells joined by '|', blanks at the start dropped.
    static std::vector<std::string> Rows(CDisplayConversations& view) {
        std::vector<std::string> rows;
        CListCtrl& list = view.GetList();
        for (int row = 0; row < list.GetItemCount(); ++row) {
            std::string text;
            for (int cell = 0; cell < 8; ++cell) {
                // Asking for a column's width serves as a test of whether the column exists: the
                // call fails past the last one, which ends the row. A protocol row reads as its
                // name, then "|70|170".
                LV_COLUMN column{};
                column.mask = LVCF_WIDTH;
                if (!list.GetColumn(cell, &column)) break;
                text += (cell ? "|" : "") + Trim(list.GetItemText(row, cell));
            }
            rows.push_back(text);
        }
        return rows;
    }
    // The item's zeroed sub-item makes this the image of the label column. The mask asks for the
    // image alone, so no other field of the item is filled in.
    static int Image(CDisplayConversations& view, int row) {
        LV_ITEM item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        view.GetList().GetItem(&item);
        return item.iImage;
    }
    // Compares the whole label as it stands in the list, blanks included. The first of several
    // equal labels wins, and -1 means that there is none.
    static int Find(CDisplayConversations& view, const std::string& label) {
        for (int row = 0; row < view.GetList().GetItemCount(); ++row)
            if (view.GetList().GetItemText(row, 0) == label) return row;
        return -1;
    }
    // A press and release on a column's heading, as the user sorts.
    void ClickHeading(CDisplayConversations& view, int column) {
        // The press goes to the middle of the heading. With widths of 98, 98 and 70, column 2 is
        // pressed at 98 + 98 + 35 = 231.
        CListCtrl& list = view.GetList();
        int x = 0;
        for (int c = 0; c < column; ++c)
            x += list.GetColumnWidth(c);
        x += list.GetColumnWidth(column) / 2;
        // The headings take the space above the first row, so half of that row's top is the middle
        // of their height. The list therefore needs at least one row and must not be scrolled.
        RECT row0{};
        list.GetItemRect(0, &row0, LVIR_BOUNDS);
        POINT heading{x, row0.top / 2};
        ClientToScreen(list.m_hWnd, &heading);
        OffscreenHarness::MousePress(heading);
        OffscreenHarness::MouseRelease(heading);
        OffscreenHarness::RunUntilIdle();
    }
    // Finds a host's record in the document, not in the list, by the text of its IP address. The
    // pointer leads into the document's own list, so look the record up again after a reply that
    // may remove hosts.
    const CConvData* Record(const char* ip) {
        const ConversationHostList& hosts = m_Document->GetHostRecord().m_Hosts;
        for (std::size_t i = 0; i < hosts.GetSize(); ++i)
            if (hosts.Get(i).m_Host->HasIp() && hosts.Get(i).m_Host->GetIp().GetText() == ip) return &hosts.Get(i);
        return nullptr;
    }
    // Lists the keys of the installs sent since the last call, in the order sent. Taking them
    // empties the queue, so an empty result means that nothing new was asked for. An install
    // without an action counts as -1.
    std::vector<int> InstalledKeys() {
        std::vector<int> keys;
        for (const Sent& sent : TakeSent(WM_Conversation_Install, WM_Conversation_Install))
            keys.push_back(sent.action ? sent.action->GetWildcardKey() : -1);
        return keys;
    }

    CWnd m_Parent;
    // Not owned: Show sets it once the document has opened, and Close clears it when the document
    // has gone.
    CDisplayDoc* m_Document = nullptr;
};

// Type 4 names configured devices and marks the others; the name commands relabel every row, and
// the types that share rows by MAC build them again.
TEST_F(ConversationViewTest, NameTypesLabelTheRows) {
    auto* view = Show<DeviceDoc, DeviceConversation>("pc7");
    ASSERT_TRUE(view && view->IsBuilt());
    ScriptedConversations hosts(KEY_Source, true);
    const std::size_t element = hosts.AddHostElement("10.0.0.7", KEY_Source);
    // One host receives from pc7 and the other sends to it. Either direction makes the other end a
    // row, which gives two rows.
    hosts.Count(element, "10.0.0.7", "10.0.0.8", kStart, 100);
    hosts.Count(element, "10.0.0.1", "10.0.0.7", kStart + kSecond, 60);
    Deliver(hosts);
    ASSERT_EQ(view->GetList().GetItemCount(), 2);
    // The expected names are read from the records themselves, so the test doesn't depend on what
    // the system makes of these addresses.
    const HostAddress& configured = *Record("10.0.0.8")->m_Host;
    const HostAddress& other = *Record("10.0.0.1")->m_Host;
    // Command 0 stands for the view as opened, before a command is sent, and expects type 4. The
    // last case goes back to type 4 by its command and expects the same labels again.
    const struct {
        UINT command;
        int type;
        std::string first, second;
        bool secondNotName;
    } cases[] = {
        {0, 4, "pc8", other.GetIp().GetName(0), true},
        {ID_NAME_TYPE_ADDRESS, 1, "10.0.0.8", "10.0.0.1", false},
        {ID_NAME_TYPE_DETAIL, 2, configured.GetIp().GetName(0), other.GetIp().GetName(0), false},
        {ID_NAME_TYPE_DEVICE, 4, "pc8", other.GetIp().GetName(0), true},
    };
    (void)configured;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        if (c.command) Command(*view, c.command);
        EXPECT_EQ(view->GetNameType(), c.type);
        const int first = Find(*view, c.first);
        const int second = Find(*view, c.second);
        ASSERT_GE(first, 0);
        ASSERT_GE(second, 0);
        // The item's data is the number of the view's row, which need not be its position in the
        // list. A named host's image is its slot modulo 16, so slot 17 shows image 1; images from
        // 16 up mark a host shown without a configured name.
        EXPECT_EQ(Image(*view, first), view->GetRow(int(view->GetList().GetItemData(first))).slot % 16);
        EXPECT_EQ(Image(*view, second) >= 16, c.secondNotName);
        EXPECT_EQ(view->GetList().GetItemCount(), 2);
    }
    // The scripted hosts have no MAC address: by MAC each is unnamed, on a row of its own.
    Command(*view, ID_NAME_TYPE_MAC);
    EXPECT_EQ(view->GetList().GetItemCount(), 2);
    EXPECT_EQ(view->GetList().GetItemText(0, 0), "???");
    EXPECT_EQ(view->GetList().GetItemText(1, 0), "???");
}

// Hosts whose names end in the same two labels share a row with their sums; the document's
// records keep their own values, and their changes stay right at the next reply.
TEST_F(ConversationViewTest, DomainSummaryRowsSumTheirHostsAndLeaveTheRecordsAlone) {
    // The document reads these while opening, so they are written before Show. Type 3 labels by
    // domain, no percent leaves plain numbers in the cells, and traffic type 1 shows octets.
    m_App->WriteSettingInt("Device\\pc7", "Conversation Name Type", 3);
    m_App->WriteSettingInt("Device\\pc7", "Conversation Show Percent", 0);
    m_App->WriteSettingInt("Device\\pc7", "Conversation Traffic Type", 1);
    auto* view = Show<DeviceDoc, DeviceConversation>("pc7");
    ASSERT_TRUE(view);
    ScriptedConversations hosts(KEY_Source, true);
    const std::size_t element = hosts.AddHostElement("10.0.0.7", KEY_Source);
    hosts.Count(element, "10.0.0.7", "10.0.0.1", kStart, 100);
    hosts.Count(element, "10.0.0.7", "10.9.0.1", kStart, 50);
    hosts.Count(element, "10.0.0.7", "10.0.0.2", kStart, 30);
    Deliver(hosts);
    hosts.Count(element, "10.0.0.7", "10.0.0.1", kStart + kSecond, 10);
    Deliver(hosts);
    ASSERT_EQ(m_Document->GetHostRecord().m_Hosts.GetSize(), 3u);
    const int shared = Find(*view, "0.1");
    ASSERT_GE(shared, 0);
    EXPECT_EQ(view->GetList().GetItemCount(), 2);
    // Data Out is the change, Total Out the sum of both hosts.
    EXPECT_EQ(Trim(view->GetList().GetItemText(shared, 3)), "10");
    // The first host has 100 + 10 octets and the second 50, so the shared row shows 160. The
    // change of 10 comes from the first host alone.
    EXPECT_EQ(Trim(view->GetList().GetItemText(shared, 6)), "160");
    EXPECT_EQ(Record("10.0.0.1")->m_Primary.Get(TrafficData::Octets), 110);
    EXPECT_EQ(Record("10.0.0.1")->m_PrimaryChange.Get(TrafficData::Octets), 10);
    EXPECT_EQ(Record("10.9.0.1")->m_Primary.Get(TrafficData::Octets), 50);
    EXPECT_EQ(Trim(view->GetList().GetItemText(Find(*view, "0.2"), 6)), "30");
}

// An update in which one host sent moves the totals: every row's shares follow them, and the rows
// of the hosts that did not send keep their times.
TEST_F(ConversationViewTest, SharesOfHostsThatDidNotSendFollowTheTotals) {
    m_App->WriteSettingInt("Device\\pc7", "Conversation Name Type", 1);
    m_App->WriteSettingInt("Device\\pc7", "Conversation Traffic Type", 1);
    auto* view = Show<DeviceDoc, DeviceConversation>("pc7");
    ASSERT_TRUE(view);
    ScriptedConversations hosts(KEY_Source, true);
    const std::size_t element = hosts.AddHostElement("10.0.0.7", KEY_Source);
    hosts.Count(element, "10.0.0.7", "10.0.0.1", kStart, 100);
    hosts.Count(element, "10.0.0.7", "10.0.0.2", kStart, 100);
    Deliver(hosts);
    const int quiet = Find(*view, "10.0.0.2");
    ASSERT_GE(quiet, 0);
    // Both hosts have 100 of 200 octets, so each has half.
    EXPECT_EQ(Trim(view->GetList().GetItemText(quiet, 6)), "100 (50%)");
    const std::string time = view->GetList().GetItemText(quiet, 4);
    // Only the first host sends: it now has 400 of 500 octets, which is 80 %. The quiet host's 100
    // octets stay the same but fall to 20 %, though its own record did not change.
    hosts.Count(element, "10.0.0.7", "10.0.0.1", kStart + 60 * kSecond, 300);
    Deliver(hosts);
    // The premise: the merge changed the sender's record alone.
    ASSERT_EQ(m_Document->GetHostRecord().m_Hosts.GetChanged().size(), 1u);
    EXPECT_EQ(Trim(view->GetList().GetItemText(quiet, 6)), "100 (20%)");
    EXPECT_EQ(Trim(view->GetList().GetItemText(Find(*view, "10.0.0.1"), 6)), "400 (80%)");
    EXPECT_EQ(view->GetList().GetItemText(quiet, 4), time);
}

// A header clicked twice sorts ascending, then descending; a host that goes while the list is
// sorted takes its row with it, and sorting again reads only the rows that are left.
TEST_F(ConversationViewTest, SortingFollowsTheHeadingAndAVanishedHostLeavesNoRow) {
    m_App->WriteSettingInt("Device\\pc7", "Conversation Name Type", 1);
    m_App->WriteSettingInt("Device\\pc7", "Conversation Show Percent", 0);
    auto* view = Show<DeviceDoc, DeviceConversation>("pc7");
    ASSERT_TRUE(view);
    ScriptedConversations hosts(KEY_Source, true);
    const std::size_t element = hosts.AddHostElement("10.0.0.7", KEY_Source);
    // The frame counts 2, 3 and 1 all differ and are not in the order of the addresses. Each sort
    // by count therefore has just one right order, and it differs from the order in which the
    // hosts were added.
    const std::vector<std::pair<const char*, int>> peers{{"10.0.0.1", 2}, {"10.0.0.2", 3}, {"10.0.0.3", 1}};
    for (const auto& [ip, frames] : peers)
        for (int frame = 0; frame < frames; ++frame)
            hosts.Count(element, ip, "10.0.0.7", kStart + std::uint64_t(frame) * kSecond);
    Deliver(hosts);
    // Reads one column from top to bottom in the order the list shows it.
    const auto column = [view](int cell) {
        std::vector<std::string> texts;
        for (int row = 0; row < view->GetList().GetItemCount(); ++row)
            texts.push_back(Trim(view->GetList().GetItemText(row, cell)));
        return texts;
    };
    // The peers send to pc7, so their frames are counted in column 5.
    ClickHeading(*view, 5);
    EXPECT_EQ(column(5), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(column(0), (std::vector<std::string>{"10.0.0.3", "10.0.0.1", "10.0.0.2"}));
    ClickHeading(*view, 5);
    EXPECT_EQ(column(5), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(column(0), (std::vector<std::string>{"10.0.0.2", "10.0.0.1", "10.0.0.3"}));

    // A new script knows nothing of 10.0.0.2. Its reply lacks that host, and the merge drops the
    // record.
    ScriptedConversations fewer(KEY_Source, true);
    const std::size_t left = fewer.AddHostElement("10.0.0.7", KEY_Source);
    fewer.Count(left, "10.0.0.1", "10.0.0.7", kStart);
    fewer.Count(left, "10.0.0.3", "10.0.0.7", kStart);
    Deliver(fewer);
    ASSERT_EQ(view->GetList().GetItemCount(), 2);
    EXPECT_EQ(Find(*view, "10.0.0.2"), -1);
    ClickHeading(*view, 0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"10.0.0.3", "10.0.0.1"})) << "descending still";
}

// Over 100 hosts the device tab builds its list at every reply and leaves its charts empty; the
// interface's tab keeps every row and its chart items.
TEST_F(ConversationViewTest, OverAHundredHostsTheDeviceChartsStayEmpty) {
    const auto manyPeers = [](ScriptedConversations& script, std::size_t element, std::uint64_t at) {
        for (int peer = 1; peer <= 101; ++peer) {
            const std::string ip = "10.1." + std::to_string(peer / 200) + "." + std::to_string(peer % 200 + 1);
            script.Count(element, "10.0.0.7", ip.c_str(), at);
        }
    };
    {
        auto* view = Show<DeviceDoc, DeviceConversation>("pc7");
        ASSERT_TRUE(view);
        ScriptedConversations hosts(KEY_Source, true);
        const std::size_t element = hosts.AddHostElement("10.0.0.7", KEY_Source);
        manyPeers(hosts, element, kStart);
        // The second reply repeats the first. A list that was added to rather than built again
        // would then show 202 rows.
        for (int reply = 0; reply < 2; ++reply) {
            Deliver(hosts);
            EXPECT_EQ(view->GetList().GetItemCount(), 101);
            EXPECT_EQ(view->GetMainChart()->GetGroupCount(), 0);
            EXPECT_EQ(view->GetStripChart()->GetGroupCount(), 0);
        }
        // Closed by hand, because the next Show creates the same parent window again and
        // overwrites m_Document.
        Close();
    }
    auto* view = Show<NetworkDoc, NetworkConversation>("Lan");
    ASSERT_TRUE(view);
    ScriptedConversations senders(KEY_Source, true);
    // The interface shows one row per sending host, so each host gets an element of its own
    // instead of being a peer in pc7's.
    for (int peer = 1; peer <= 101; ++peer) {
        const std::string ip = "10.1.0." + std::to_string(peer);
        senders.Count(senders.AddHostElement(ip.c_str(), KEY_Source), ip.c_str(), "10.0.0.7", kStart);
    }
    Deliver(senders);
    EXPECT_EQ(view->GetList().GetItemCount(), 101);
    EXPECT_EQ(view->GetMainChart()->GetGroup(0, false).GetCount(), 101);
    EXPECT_EQ(view->GetStripChart()->GetGroup(0, false).GetCount(), 101);
}

// A stored share below 0 or above 100 counts as unset: an equal share of the usable width.
TEST_F(ConversationViewTest, StoredColumnSharesOutsideTheRangeGiveEqualShares) {
    const std::string section = "Device\\pc7";
    m_App->WriteSettingInt(section, "Conversation Column Count", 7);
    // The first two shares lie outside 0 to 100 and count as unset. The others are in range and
    // are kept.
    const int stored[] = {-5, 1000, 10, 10, 10, 10, 10};
    for (int column = 0; column < 7; ++column)
        m_App->WriteSettingInt(section, "Conversation Column " + std::to_string(column), stored[column]);
    auto* view = Show<DeviceDoc, DeviceConversation>("pc7", 730);
    ASSERT_TRUE(view);
    // 700 usable pixels: an equal share is 14 %, 98 pixels.
    EXPECT_EQ(view->GetList().GetColumnWidth(0), 98);
    EXPECT_EQ(view->GetList().GetColumnWidth(1), 98);
    // This share was valid and stays: 10 % of 700 pixels is 70.
    EXPECT_EQ(view->GetList().GetColumnWidth(2), 70);
}

// Pause holds the rows; destroying the tab stores its column layout.
TEST_F(ConversationViewTest, PauseHoldsTheRowsAndClosingStoresTheColumns) {
    m_App->WriteSettingInt("Device\\pc7", "Conversation Show Percent", 0);
    auto* view = Show<DeviceDoc, DeviceConversation>("pc7");
    ASSERT_TRUE(view);
    ScriptedConversations hosts(KEY_Source, true);
    const std::size_t element = hosts.AddHostElement("10.0.0.7", KEY_Source);
    hosts.Count(element, "10.0.0.7", "10.0.0.1", kStart);
    Deliver(hosts);
    Command(*view, ID_DISPLAY_PAUSE);
    EXPECT_TRUE(view->IsPaused());
    // While the view is paused the document still merges the reply: one new host and a second
    // frame for the known one. The list must go on showing one row with a total of 1.
    hosts.Count(element, "10.0.0.7", "10.0.0.2", kStart + kSecond);
    hosts.Count(element, "10.0.0.7", "10.0.0.1", kStart + kSecond);
    Deliver(hosts);
    EXPECT_EQ(view->GetList().GetItemCount(), 1);
    EXPECT_EQ(Trim(view->GetList().GetItemText(0, 6)), "1");
    Command(*view, ID_DISPLAY_PAUSE);
    // Replies carry running totals, so this one brings the first host to 1 + 1 + 1 = 3 frames. The
    // host first seen during the pause now gets its row too.
    hosts.Count(element, "10.0.0.7", "10.0.0.1", kStart + 2 * kSecond);
    Deliver(hosts);
    ASSERT_EQ(view->GetList().GetItemCount(), 2) << "the merges missed while paused are caught up";
    EXPECT_EQ(Trim(view->GetList().GetItemText(Find(*view, "10.0.0.1"), 6)), "3");

    // The layout is written when the view is destroyed, so the settings can be read only after
    // this.
    Close();
    EXPECT_EQ(m_App->ReadSettingInt("Device\\pc7", "Conversation Column Count", -1), 7);
    int sum = 0;
    for (int column = 0; column < 7; ++column) {
        // A missing key reads as -1 and fails the check for a share above 0.
        const int percent = m_App->ReadSettingInt("Device\\pc7", "Conversation Column " + std::to_string(column), -1);
        EXPECT_GT(percent, 0) << column;
        sum += percent;
    }
    // The shares are stored as whole percents, yet they must add up to exactly 100, so what
    // rounding loses has to be given to some column.
    EXPECT_EQ(sum, 100);
}

// The settings dialog, answered while it is open: the sample rate typed, then OK.
void AnswerSettings(QTimer& timer, const char* rate) {
    // The command that opens the dialog blocks its caller, so the answer has to come from a timer
    // that runs in the dialog's own message loop. The timer is held by reference and must live
    // until the dialog has closed.
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&timer, rate] {
        const HWND dialog = GetActiveWindow();
        const HWND field = dialog ? GetDlgItem(dialog, IDC_CONV_RATE) : 0;
        // The dialog is not up yet, or another window is active: the next tick tries again.
        if (!field) return;
        // Stopped before answering, so a later tick can't answer a second time. OK is posted
        // rather than sent, which lets this handler return before the dialog goes away.
        timer.stop();
        SetWindowText(field, rate);
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    timer.start();
}

// A new sample rate cancels the hosts' request at the monitor and asks again; the rate it had
// leaves the request alone.
TEST_F(ConversationViewTest, ANewSampleRateCancelsTheRequestAndAsksAgain) {
    // Requests are sent only while the monitor runs, so it is started before the view opens.
    StartMonitoring();
    m_App->WriteSettingInt("Device\\pc7", "Conversation Sample Rate", 10);
    auto* view = Show<DeviceDoc, DeviceConversation>("pc7");
    ASSERT_TRUE(view);
    // Drops the requests sent by opening the view. What is taken later then comes from the dialog.
    TakeSent(0, 0xFFFF);
    // Gives the ids of the conversation requests sent since the last call. The range from install
    // to modify takes in the uninstall as well.
    const auto asked = [this] {
        std::vector<std::uint32_t> ids;
        for (const Sent& sent : TakeSent(WM_Conversation_Install, WM_Conversation_Modify))
            ids.push_back(sent.message->GetMessageId());
        return ids;
    };

    QTimer same;
    AnswerSettings(same, "10");
    Command(*view, ID_DISPLAY_SETTINGS);
    EXPECT_EQ(asked(), std::vector<std::uint32_t>{});
    QTimer faster;
    AnswerSettings(faster, "5");
    Command(*view, ID_DISPLAY_SETTINGS);
    // The order matters: the old request is cancelled before the new one is made.
    EXPECT_EQ(asked(), (std::vector<std::uint32_t>{WM_Conversation_Uninstall, WM_Conversation_Install}));
    EXPECT_EQ(view->GetRecord()->m_SampleRate, 5);
}

// A transport row whose protocol has a parent row in the table.
std::pair<std::uint16_t, std::int32_t> TransportWithParent() {
    // Searches the table for a row of layer 4 with a number from 1 to 255 and a parent row above
    // 0, instead of fixing a protocol here. The first match is returned as its number and its
    // parent's row.
    const auto rows = ProtocolRows();
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (rows[row].layer == 4 && rows[row].defaultRow > 0 && rows[row].number > 0 && rows[row].number < 256)
            return {std::uint16_t(rows[row].number), rows[row].defaultRow};
    // Without a match both values are 0, which callers catch by asserting a parent above 0.
    return {0, 0};
}

// A level asks the monitor again for its key; Expand turns sessions from their reference key to
// their own and means nothing at another level. A parent row shows what its children changed.
TEST_F(ConversationViewTest, ProtocolLevelsReinstallWithTheirKeys) {
    StartMonitoring();
    m_App->WriteSettingInt("Network\\Lan", "Protocol Show Percent", 0);
    m_App->WriteSettingInt("Network\\Lan", "Protocol Traffic Type", 1);
    auto* view = Show<NetworkDoc, NetworkProtocol>("Lan");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetLevel(), 1);
    // Choosing a level sends a new install at once, and its key tells which level was asked for.
    Command(*view, ID_PROTOCOL_TRANSPORT);
    EXPECT_EQ(InstalledKeys(), (std::vector<int>{KEY_TransportProtocol}));
    Command(*view, ID_PROTOCOL_EXPAND);
    EXPECT_TRUE(InstalledKeys().empty()) << "only sessions expand";
    EXPECT_FALSE(view->IsExpanded());

    const auto [number, parent] = TransportWithParent();
    ASSERT_GT(parent, 0);
    ScriptedConversations protocols(KEY_TransportProtocol, false);
    const std::size_t element = protocols.AddProtocolElement(number, KEY_TransportProtocol);
    // The child protocol gets 100 octets and then 70 more. Its parent's row shows the change of 70
    // and the total of 170, and it is the single row: the child has none of its own.
    protocols.Count(element, "10.0.0.1", "10.0.0.2", kStart, 100, number);
    Deliver(protocols, CDisplayDoc::kProtocolsOwner);
    protocols.Count(element, "10.0.0.1", "10.0.0.2", kStart + kSecond, 70, number);
    Deliver(protocols, CDisplayDoc::kProtocolsOwner);
    const int row = Find(*view, GetProtocolName(parent));
    ASSERT_GE(row, 0) << GetProtocolName(parent);
    EXPECT_EQ(Rows(*view), (std::vector<std::string>{GetProtocolName(parent) + "|70|170"}));

    Command(*view, ID_PROTOCOL_SESSION);
    EXPECT_EQ(InstalledKeys(), (std::vector<int>{KEY_ReferenceSession}));
    // The rows of the old level are gone, and no reply for the new key has come yet.
    EXPECT_EQ(view->GetList().GetItemCount(), 0);
    Command(*view, ID_PROTOCOL_EXPAND);
    EXPECT_EQ(InstalledKeys(), (std::vector<int>{KEY_SessionProtocol}));
    EXPECT_TRUE(view->IsExpanded());
}

// 130 rows over as many pages as the rows per page need, the first page's after the charts, each
// page headed with the interface, the measure and its number, the rows' cells in the list's order.
TEST_F(ConversationViewTest, ALongListPrintsOnAsManyPagesAsItsRowsNeed) {
    if (Shell("command -v pdftotext pdfinfo").empty()) GTEST_SKIP() << "pdftotext and pdfinfo are needed";
    m_App->WriteSettingInt("Network\\Lan", "Conversation Show Percent", 0);
    m_App->WriteSettingInt("Network\\Lan", "Conversation Name Type", 1);
    auto* view = Show<NetworkDoc, NetworkConversation>("Lan");
    ASSERT_TRUE(view);
    ScriptedConversations senders(KEY_Source, true);
    for (int host = 1; host <= 130; ++host) {
        const std::string ip = "10.2." + std::to_string(host / 100) + "." + std::to_string(host % 100 + 1);
        const std::size_t element = senders.AddHostElement(ip.c_str(), KEY_Source);
        for (int frame = 0; frame < 1 + host % 7; ++frame)
            senders.Count(element, ip.c_str(), "10.0.0.7", kStart + std::uint64_t(frame) * kSecond);
    }
    Deliver(senders);
    ASSERT_EQ(view->GetList().GetItemCount(), 130);
    test::TempDir dir;
    const std::string pdf = dir.File("conversations.pdf");
    {
        // Answers the print command with a PDF file as the printer, so printing finishes without a
        // user.
        test::ScriptedPrinterDialog dialog;
        dialog.answer = PrinterChoice{kPrintToPdf, pdf};
        SendMessage(view->m_hWnd, WM_COMMAND, ID_FILE_PRINT, 0);
        OffscreenHarness::RunUntilIdle();
        EXPECT_EQ(dialog.asked.size(), 1u);
    }
    const int perPage = view->GetRowsPerPage();
    const int first = view->GetFirstPageRows();
    ASSERT_GT(first, 0);
    ASSERT_LT(first, perPage) << "the charts take the first page's top";
    // The rows that don't fit on the first page are divided by the rows per page, rounded up. With
    // 20 rows on the first page and 50 on the others, 110 are left: (110 + 49) / 50 = 3 more
    // pages, 4 in all.
    const int pages = 1 + (130 - first + perPage - 1) / perPage;
    ASSERT_GT(pages, 1);
    EXPECT_EQ(view->GetPageCount(), pages);
    const std::string info = Shell("pdfinfo '" + pdf + "' 2>/dev/null");
    ASSERT_NE(info.find("Pages:"), std::string::npos) << "no PDF written";
    EXPECT_EQ(std::stoi(info.substr(info.find("Pages:") + 6)), pages);
    const std::string text = Shell("pdftotext -layout '" + pdf + "' -");
    // The search position only moves forward, so finding each text also proves that pages, rows
    // and cells come in the right order.
    std::size_t at = 0;
    for (int row = 0; row < 130; ++row) {
        // A page starts at row 0, at the first row that did not fit on page 1, and then after each
        // full page. With 20 and 50 rows, row 70 opens page 2 + (70 - 20) / 50 = 3.
        if (row == 0 || (row >= first && (row - first) % perPage == 0)) {
            const int page = row < first ? 1 : 2 + (row - first) / perPage;
            const std::string header = "Lan (Packets) - Page " + std::to_string(page) + " of " +
                                       std::to_string(pages) + ",";
            const std::size_t found = text.find(header, at);
            ASSERT_NE(found, std::string::npos) << header;
            at = found;
            ASSERT_NE(text.find("Device", at), std::string::npos);
        }
        for (int cell = 0; cell < 3; ++cell) {
            const std::string wanted = Trim(view->GetList().GetItemText(row, cell));
            const std::size_t found = text.find(wanted, at);
            ASSERT_NE(found, std::string::npos) << "row " << row << " cell " << cell << ": " << wanted;
            // The search goes on behind the match, so an equal number in the next cell needs a
            // text of its own.
            at = found + wanted.size();
        }
    }
}

} // namespace
} // namespace vq
