// The log's list views in the running program: what each lists, how the log's changes reach
// them, the context menu and double click, sorting by the headings and printing, and a raised event
// in the whole program from the replayed traffic to the user's windows.
// The engine's headers first: they use names that Qt's headers define as macros.
#include "monitor/MonitorGlobals.h"
#include "tests/events/HeldReplay.h"

#include "config/CCfgDeviceEvent.h"
#include "config/CCfgLogGroupLevel.h"
#include "config/CCfgNetworkEvent.h"
#include "config/Schedule.h"
#include "displays/DisplayFrame.h"
#include "toolkit/lists/Tk3DTabControl.h"
#include "events/CEventHandler.h"
#include "events/LogDoc.h"
#include "events/LogFrm.h"
#include "events/LogGroupDoc.h"
#include "events/LogTemplateDoc.h"
#include "events/LogView.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/Document.h"
#include "platform/classlib/PrintPreview.h"
#include "platform/gui/Menu.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/PrinterContext.h"
#include "shell/CDisplayDoc.h"
#include "shell/OutputWindow.h"
#include "model/COstrelixSystemDoc.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/support/PdfWords.h"
#include "tests/support/ScriptedPrinterDialog.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace vq::test {
namespace {

class LogViewTest : public DesktopAppTest {
protected:
    void TearDown() override {
        TheMonitorGlobals().m_AdaptersFactory = {};
        DesktopAppTest::TearDown();
    }
    // The next replay waits, once started, until the test releases `replay`.
    void HoldReplay() {
        const ThreadId main = CurrentThreadId();
        TheMonitorGlobals().m_AdaptersFactory = [this, main](std::uint32_t slotCount) {
            auto made = std::make_unique<HeldReplay>(slotCount, main, FrameCount(NamespaceCapture()));
            replay = made.get();
            return std::unique_ptr<CaptureAdapters>(std::move(made));
        };
    }
    // Ops/Info asks for an acknowledgement; pc7 reports to Ops/Info and to Alpha/Warn, pc8 to
    // Alpha/Warn, the interface Lan to Ops/Info.
    void Configure(int reportAfter = 0) {
        for (const auto& [group, level, ack] : {std::tuple{"Ops", "Info", true}, std::tuple{"Alpha", "Warn", false}}) {
            ASSERT_TRUE(database->AddLogGroup(group));
            CCfgLogGroupLevel record;
            record.SetGroupName(group);
            record.SetName(level);
            record.SetAckRequired(ack);
            ASSERT_TRUE(database->Store().SaveLogGroupLevel(record));
        }
        ASSERT_TRUE(database->AddNetwork("Lan", kLanMac));
        for (const char* device : {"pc7", "pc8"}) {
            ASSERT_TRUE(database->AddDevice(device, "", device == std::string("pc7") ? "10.0.0.7" : "10.0.0.8"));
            CCfgDeviceEvent event;
            event.SetOwnerName(device);
            event.SetType(1);
            event.SetThreshold(100);
            event.SetLimit(reportAfter);
            event.SetPrimaryGroup(device == std::string("pc7") ? "Ops" : "Alpha");
            event.SetPrimaryLevel(device == std::string("pc7") ? "Info" : "Warn");
            if (device == std::string("pc7")) {
                event.SetSecondaryGroup("Alpha");
                event.SetSecondaryLevel("Warn");
            }
            ASSERT_TRUE(database->Store().SaveDeviceEvent(event));
        }
        CCfgNetworkEvent event;
        event.SetOwnerName("Lan");
        event.SetType(1);
        event.SetThreshold(100);
        event.SetPrimaryGroup("Ops");
        event.SetPrimaryLevel("Info");
        ASSERT_TRUE(database->Store().SaveNetworkEvent(event));
    }

    COstrelixSystemDoc& Model() { return desktop->App().GetSystemDoc(); }
    LogDoc& Log() { return *desktop->App().GetLogDoc(); }
    EventInfo& Event(const std::string& object) {
        ExplorerInfo* owner = Model().FindDevice(object);
        if (!owner) owner = Model().FindNetwork(object);
        EventInfo& info = *owner->GetEventAt(0);
        info.m_Owner = owner;
        return info;
    }
    void Raise(const std::string& object) {
        Log().RaiseEvent(Event(object), OleDateTime::GetCurrentTime());
        desktop->Idle();
    }
    // The log window of the group (every event for an empty name), opened as the View menu does.
    LogView& OpenView(const std::string& group) {
        desktop->App().GetViewAdmin().OpenLogView(group);
        desktop->Idle();
        for (CDocument* document : desktop->App().GetLogTemplate()->GetDocuments())
            if (static_cast<LogTemplateDoc*>(document)->m_ViewName == group)
                return *static_cast<LogView*>(document->GetViews().front());
        throw std::runtime_error("no log view of " + group);
    }
    // A view of one device's entries, as a device display's Log tab makes it.
    LogView& DeviceView(LogView& beside, const std::string& device) {
        auto* view = new LogView;
        view->m_Docked = true;
        view->m_DocKind = LogView::kDevice;
        view->SetFilterKind(LogView::kDeviceFilter);
        view->SetDeviceName(device);
        view->SetLog(&Log());
        const RECT area{0, 0, 400, 120};
        EXPECT_TRUE(view->Create(nullptr, "", WS_CHILD, area, beside.GetParentFrame(), 0x7F01));
        view->Fill();
        Log().AddWindow(view->m_hWnd);
        return *view;
    }
    static std::vector<std::string> Column(LogView& view, int column) {
        std::vector<std::string> texts;
        CListCtrl& list = view.GetListCtrl();
        for (int row = 0; row < list.GetItemCount(); ++row)
            texts.push_back(list.GetItemText(row, column));
        return texts;
    }
    // The configured rows' texts of a column, system rows left out.
    static std::vector<std::string> Configured(LogView& view, int column) {
        std::vector<std::string> texts;
        const std::vector<std::string> objects = Column(view, LogView::kObject);
        const std::vector<std::string> values = Column(view, column);
        for (std::size_t row = 0; row < objects.size(); ++row)
            if (objects[row] != "System") texts.push_back(values[row]);
        return texts;
    }
    static std::string Heading(LogView& view, int column) {
        char title[64] = {};
        LV_COLUMN heading{};
        heading.mask = LVCF_TEXT;
        heading.pszText = title;
        heading.cchTextMax = sizeof title;
        view.GetListCtrl().GetColumn(column, &heading);
        return title;
    }
    static int RowOf(LogView& view, const std::string& object) {
        const std::vector<std::string> objects = Column(view, LogView::kObject);
        const auto found = std::find(objects.begin(), objects.end(), object);
        return found == objects.end() ? -1 : int(found - objects.begin());
    }
    static POINT RowPoint(LogView& view, int row, int column = LogView::kObject) {
        RECT item{};
        view.GetListCtrl().GetItemRect(row, &item, LVIR_BOUNDS);
        int left = 0;
        for (int index = 0; index < column; ++index)
            left += view.GetListCtrl().GetColumnWidth(index);
        return POINT{left + 6, (item.top + item.bottom) / 2};
    }
    // The popup of the context menu that the view shows now, null when none.
    HMENU ShownPopup(const LogView& view) {
        const HMENU menu = desktop->App().GetShortcutMenu();
        for (int position = 0; position < GetMenuItemCount(menu); ++position) {
            const HMENU popup = GetSubMenu(menu, position);
            RECT first;
            if (popup && GetMenuItemRect(view.m_hWnd, popup, 0, &first)) return popup;
        }
        return nullptr;
    }
    // The row's image cell holds a picture on the window's colour and its status is written in
    // dark letters.
    static bool RowDrawn(LogView& view, int row) {
        RECT icon{};
        view.GetListCtrl().GetItemRect(row, &icon, LVIR_ICON);
        const COLORREF window = GetSysColor(COLOR_WINDOW);
        int picture = 0;
        for (int x = icon.left; x < icon.right; ++x)
            for (int y = icon.top; y < icon.bottom; ++y)
                picture += OffscreenHarness::Pixel(view.m_hWnd, x, y) != window;
        RECT item{};
        view.GetListCtrl().GetItemRect(row, &item, LVIR_BOUNDS);
        int left = 0;
        for (int column = 0; column < LogView::kStatus; ++column)
            left += view.GetListCtrl().GetColumnWidth(column);
        const int right = left + view.GetListCtrl().GetColumnWidth(LogView::kStatus);
        int dark = 0;
        for (int x = left; x < right; ++x)
            for (int y = item.top; y < item.bottom; ++y)
                dark += GetRValue(OffscreenHarness::Pixel(view.m_hWnd, x, y)) < 100;
        return picture > 20 && dark > 5;
    }
    static POINT ToScreen(const LogView& view, POINT point) {
        ClientToScreen(view.m_hWnd, &point);
        return point;
    }

    HeldReplay* replay = nullptr;
};

TEST_F(LogViewTest, EachViewListsWhatItsFilterPassesWithImagesNewestFirst) {
    Configure();
    ASSERT_TRUE(StartReplaying());
    Raise("pc7");
    Raise("Lan");
    Log().Acknowledge(*Event("Lan").m_ActiveEntry);
    desktop->Idle();
    LogView& all = OpenView("");
    LogView& alpha = OpenView("Alpha");
    LogView& pc7 = DeviceView(all, "pc7");
    Raise("pc8");

    EXPECT_EQ(Heading(all, LogView::kGroup), "Group");
    EXPECT_EQ(Heading(alpha, LogView::kGroup), "Level");
    EXPECT_EQ(Heading(pc7, LogView::kGroup), "Group");
    EXPECT_EQ(Configured(all, LogView::kObject), (std::vector<std::string>{"pc8", "Lan", "pc7"}));
    EXPECT_EQ(Configured(all, LogView::kStatus), (std::vector<std::string>{"Active", "Ack", "Active"}));
    EXPECT_EQ(Configured(all, LogView::kGroup), (std::vector<std::string>{"Alpha", "Ops", "Ops"}));
    const std::vector<std::string> events = Column(all, LogView::kEvent);
    const auto started = std::find(events.begin(), events.end(), "Monitor started");
    ASSERT_NE(started, events.end()) << "the monitor's start is a system entry";
    const std::size_t system = std::size_t(started - events.begin());
    EXPECT_EQ(Column(all, LogView::kObject)[system], "System");
    EXPECT_EQ(Column(all, LogView::kGroup)[system], "");

    // pc7 names Alpha in its secondary pair: the group's view shows that pair's level.
    EXPECT_EQ(Column(alpha, LogView::kObject), (std::vector<std::string>{"pc8", "pc7"}));
    EXPECT_EQ(Column(alpha, LogView::kGroup), (std::vector<std::string>{"Warn", "Warn"}));
    EXPECT_EQ(Column(pc7, LogView::kObject), std::vector<std::string>{"pc7"});

    // Every row's image cell shows a picture on the window's colour.
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    for (int row = 0; row < all.GetListCtrl().GetItemCount(); ++row) {
        RECT icon{};
        all.GetListCtrl().GetItemRect(row, &icon, LVIR_ICON);
        int differing = 0;
        for (int x = icon.left; x < icon.right; ++x)
            for (int y = icon.top; y < icon.bottom; ++y)
                differing += OffscreenHarness::Pixel(all.m_hWnd, x, y) != window;
        EXPECT_GT(differing, 20) << "row " << row;
    }
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "log-view-all.png"));
    SendMessage(alpha.GetParentFrame()->m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "log-view-group.png"));
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(LogViewTest, TheLogsChangesReachEveryViewThatListsTheEntry) {
    Configure(1);
    ASSERT_TRUE(StartReplaying());
    LogView& all = OpenView("");
    LogView& ops = OpenView("Ops");
    const std::size_t systemRows = Column(all, LogView::kObject).size();
    EXPECT_EQ(Column(ops, LogView::kObject).size(), 0u);

    // Below its report-after count the entry is not announced: only a view filled now lists it.
    Raise("pc7");
    EXPECT_EQ(Configured(all, LogView::kObject).size(), 0u);
    LogView& alpha = OpenView("Alpha");
    EXPECT_EQ(Column(alpha, LogView::kObject), std::vector<std::string>{"pc7"});
    Raise("pc7");
    EXPECT_EQ(Configured(all, LogView::kObject), std::vector<std::string>{"pc7"});
    EXPECT_EQ(Column(ops, LogView::kObject), std::vector<std::string>{"pc7"});
    EXPECT_EQ(Column(alpha, LogView::kObject), std::vector<std::string>{"pc7"});

    Log().Acknowledge(*Event("pc7").m_ActiveEntry);
    desktop->Idle();
    EXPECT_EQ(Configured(all, LogView::kStatus), std::vector<std::string>{"Ack"});
    EXPECT_EQ(Column(ops, LogView::kStatus), std::vector<std::string>{"Ack"});
    EXPECT_EQ(Column(alpha, LogView::kStatus), std::vector<std::string>{"Ack"});
    // An acknowledged entry is reset a minute later, and its rows go.
    Log().OnMinuteTick();
    desktop->Idle();
    EXPECT_EQ(Configured(all, LogView::kObject).size(), 0u);
    EXPECT_EQ(Column(ops, LogView::kObject).size(), 0u);
    EXPECT_EQ(Column(alpha, LogView::kObject).size(), 0u);

    // A system event is listed by the view of every event only.
    Log().PostSystemEvent(281, "disk full");
    desktop->Idle();
    EXPECT_EQ(Column(all, LogView::kObject).size(), systemRows + 1);
    EXPECT_EQ(Column(all, LogView::kMessage).front(), "disk full");
    EXPECT_EQ(Column(ops, LogView::kObject).size(), 0u);
    EXPECT_EQ(desktop->Close(), 0);
}

// A docked view (a display's Log tab, the output window's tabs) loses a reset entry's row before
// the entry is freed, so that a sort or a click in between reads nothing freed.
TEST_F(LogViewTest, AResetEntrysRowLeavesADockedViewBeforeTheEntryGoes) {
    Configure();
    ASSERT_TRUE(StartReplaying());
    LogView& all = OpenView("");
    LogView& pc8 = DeviceView(all, "pc8");
    Raise("pc8");
    ASSERT_EQ(Column(pc8, LogView::kObject), std::vector<std::string>{"pc8"});
    EventActive& entry = *Event("pc8").m_ActiveEntry;
    ASSERT_EQ(entry.m_NextState, EventActive::kReset);

    Log().Reset(entry);
    EXPECT_EQ(Column(pc8, LogView::kObject).size(), 0u);
    pc8.SortByColumn(LogView::kTime);
    desktop->Idle();
    EXPECT_EQ(Column(pc8, LogView::kObject).size(), 0u);
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(LogViewTest, TheContextMenuAndDoubleClickActOnTheEntryStillListed) {
    Configure();
    ASSERT_TRUE(StartReplaying());
    LogView& ops = OpenView("Ops");
    Raise("pc7");
    ASSERT_EQ(Column(ops, LogView::kObject), std::vector<std::string>{"pc7"});
    EventActive* entry = Event("pc7").m_ActiveEntry;
    ASSERT_EQ(entry->m_NextState, EventActive::kAcknowledged);

    // The right click shows "Output-Log1"; Acknowledge is chosen by its key.
    HMENU shown = nullptr;
    desktop->WhileIdle({[&] {
        shown = ShownPopup(ops);
        if (!shown) return false;
        OffscreenHarness::Key(Qt::Key_A, Qt::NoModifier, "a", true);
        OffscreenHarness::Key(Qt::Key_A, Qt::NoModifier, "a", false);
        return true;
    }});
    const POINT row = ToScreen(ops, RowPoint(ops, 0));
    OffscreenHarness::MousePress(row, Qt::RightButton);
    OffscreenHarness::MouseRelease(row, Qt::RightButton);
    desktop->Idle();
    ASSERT_TRUE(desktop->StepsDone());
    EXPECT_EQ(GetMenuItemID(shown, 0), LogView::kAcknowledgeCommand);
    EXPECT_EQ(desktop->Frame().m_NamedLogEvent, &Event("pc7"));
    EXPECT_EQ(Column(ops, LogView::kStatus), std::vector<std::string>{"Ack"});

    // The next step is the reset: a double click takes it.
    ASSERT_EQ(entry->m_NextState, EventActive::kReset);
    OffscreenHarness::MousePress(row);
    OffscreenHarness::MouseRelease(row);
    OffscreenHarness::MousePress(row);
    OffscreenHarness::MouseRelease(row);
    desktop->Idle();
    EXPECT_EQ(Column(ops, LogView::kObject).size(), 0u);
    EXPECT_EQ(Event("pc7").m_ActiveEntry, nullptr);

    // Below the rows a right click opens nothing.
    Raise("pc7");
    bool menuShown = true;
    desktop->WhileIdle({[&] {
        menuShown = ShownPopup(ops) != nullptr;
        return true;
    }});
    const POINT below = ToScreen(ops, POINT{40, RowPoint(ops, 0).y + 60});
    OffscreenHarness::MousePress(below, Qt::RightButton);
    OffscreenHarness::MouseRelease(below, Qt::RightButton);
    desktop->Idle();
    EXPECT_FALSE(menuShown);

    // The minute tick that resets the entry while its menu is open leaves Reset without effect.
    Log().Acknowledge(*Event("pc7").m_ActiveEntry);
    desktop->Idle();
    ASSERT_EQ(Column(ops, LogView::kStatus), std::vector<std::string>{"Ack"});
    desktop->WhileIdle({[&] {
        shown = ShownPopup(ops);
        if (!shown) return false;
        Log().OnMinuteTick();
        OffscreenHarness::Key(Qt::Key_R, Qt::NoModifier, "r", true);
        OffscreenHarness::Key(Qt::Key_R, Qt::NoModifier, "r", false);
        return true;
    }});
    OffscreenHarness::MousePress(row, Qt::RightButton);
    OffscreenHarness::MouseRelease(row, Qt::RightButton);
    desktop->Idle();
    ASSERT_TRUE(desktop->StepsDone());
    EXPECT_EQ(GetMenuItemID(shown, 0), LogView::kResetCommand);
    EXPECT_EQ(Event("pc7").m_ActiveEntry, nullptr);
    EXPECT_EQ(Column(ops, LogView::kObject).size(), 0u);
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(LogViewTest, HeadingClicksSortWithOneDirectionSharedByEveryView) {
    Configure();
    ASSERT_TRUE(StartReplaying());
    LogView::ResetSortDirection();
    LogView& alpha = OpenView("Alpha");
    Raise("pc8");
    desktop->WallClock().Advance(600'000'000);
    Raise("pc7");
    const auto clickHeading = [&](LogView& view, int column) {
        int left = 0;
        for (int index = 0; index < column; ++index)
            left += view.GetListCtrl().GetColumnWidth(index);
        const POINT at = ToScreen(view, POINT{left + 8, 6});
        OffscreenHarness::MousePress(at);
        OffscreenHarness::MouseRelease(at);
        desktop->Idle();
    };
    // Rows come newest first; a sort by time keeps the newest on top.
    clickHeading(alpha, LogView::kTime);
    EXPECT_EQ(Column(alpha, LogView::kObject), (std::vector<std::string>{"pc7", "pc8"}));
    clickHeading(alpha, LogView::kObject);
    EXPECT_EQ(Column(alpha, LogView::kObject), (std::vector<std::string>{"pc8", "pc7"}));
    clickHeading(alpha, LogView::kObject);
    EXPECT_EQ(Column(alpha, LogView::kObject), (std::vector<std::string>{"pc7", "pc8"}));
    EXPECT_TRUE(LogView::IsSortAscending());

    // A second view sorts under the same flag: ascending now, oldest first.
    LogView& all = OpenView("");
    clickHeading(all, LogView::kTime);
    EXPECT_EQ(Configured(all, LogView::kObject), (std::vector<std::string>{"pc8", "pc7"}));
    // Status: with the flag clear, acknowledged rows come before active ones.
    Log().PostSystemEvent(281, "x");
    desktop->Idle();
    LogView::ResetSortDirection();
    Raise("Lan");
    Log().Acknowledge(*Event("Lan").m_ActiveEntry);
    desktop->Idle();
    clickHeading(all, LogView::kStatus);
    EXPECT_EQ(Column(all, LogView::kStatus).front(), "Ack");
    EXPECT_EQ(desktop->Close(), 0);
}


// Every page keeps its words 10 mm inside the paper, a message longer than the page's width ending
// in an ellipsis at the margin.
TEST_F(LogViewTest, ALongListPrintsOnAsManyPagesAsItNeedsEachWithItsHeadings) {
    if (ShellOutput("command -v pdftotext pdfinfo").empty()) GTEST_SKIP() << "pdftotext and pdfinfo are needed";
    ASSERT_TRUE(StartReplaying());
    LogView& all = OpenView("");
    std::string wide;
    for (int word = 0; word < 40; ++word)
        wide += "word" + std::to_string(word) + " ";
    Log().PostSystemEvent(281, wide);
    for (int entry = 1; entry <= 130; ++entry)
        Log().PostSystemEvent(281, "entry " + std::to_string(entry));
    desktop->Idle();
    const int rows = all.GetListCtrl().GetItemCount();
    ASSERT_GE(rows, 130);

    TempDir dir;
    const std::string pdf = dir.File("log.pdf");
    {
        ScriptedPrinterDialog dialog;
        dialog.answer = PrinterChoice{kPrintToPdf, pdf};
        SendMessage(all.m_hWnd, WM_COMMAND, ID_FILE_PRINT, 0);
        desktop->Idle();
        EXPECT_EQ(dialog.asked.size(), 1u);
    }
    const std::string info = ShellOutput("pdfinfo '" + pdf + "' 2>/dev/null");
    const auto at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << "no PDF written";
    const int pages = std::stoi(info.substr(at + 6));
    EXPECT_GE(pages, 2);
    const std::string year = OleDateTime::GetCurrentTime().Format("%Y");
    for (int page = 1; page <= pages; ++page) {
        const std::string text =
            ShellOutput("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' -");
        EXPECT_NE(text.find(year + ","), std::string::npos) << "the time line on page " << page;
        for (const char* title : {"Status", "Object", "Event", "Group", "Date - Time", "Message"})
            EXPECT_NE(text.find(title), std::string::npos) << title << " on page " << page;
        if (page == pages) {
            EXPECT_NE(text.find(all.GetListCtrl().GetItemText(rows - 1, LogView::kMessage)), std::string::npos)
                << "the last row on the last page";
        }
    }
    const std::vector<PdfPage> words = ReadPdfWords(pdf);
    ASSERT_EQ(int(words.size()), pages);
    for (const PdfPage& page : words) {
        std::string offender;
        EXPECT_TRUE(page.WordsWithin(kPrintMarginPoints - 0.5, &offender)) << offender;
        EXPECT_TRUE(page.WordsApart(&offender)) << offender;
    }
    const std::string whole = ShellOutput("pdftotext '" + pdf + "' -");
    EXPECT_NE(whole.find("word3 "), std::string::npos) << "the long message's start";
    EXPECT_EQ(whole.find("word39"), std::string::npos) << "its end, past the page, left out";

    // The preview offers the same pages.
    SendMessage(all.m_hWnd, WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    desktop->Idle();
    const HWND preview = InProcessDesktop::FindWindowByTitle("Print Preview - Page 1 of " + std::to_string(pages));
    ASSERT_NE(preview, HWND(0));
    SendMessage(preview, WM_COMMAND, CPrintPreviewWnd::kClose, 0);
    desktop->Idle();
    EXPECT_EQ(desktop->Close(), 0);
}


// The whole program, as a user meets a raised event: the replay's traffic, held back until the
// events are armed, raises pc7's "High Traffic Volume" through the monitor; the user acknowledges it
// from the output window by mouse, opens its group's log window from the View menu and the group's
// editor from the Configure menu.
TEST_F(LogViewTest, AReplayedFloodReachesTheLogWindowsWhereTheUserAcknowledgesIt) {
    ASSERT_TRUE(database->AddLogGroup("Ops"));
    CCfgLogGroupLevel level;
    level.SetGroupName("Ops");
    level.SetName("Info");
    level.SetAckRequired(true);
    ASSERT_TRUE(database->Store().SaveLogGroupLevel(level));
    ASSERT_TRUE(database->AddNetwork("Lan", kLanMac));
    // The capture's frames, all within a few milliseconds, go between pc7 and one other host.
    ASSERT_TRUE(database->AddDevice("pc7", "", "10.77.0.2"));
    CCfgDeviceEvent event;
    event.SetOwnerName("pc7");
    event.SetType(1);
    event.SetThreshold(10);
    event.SetSampleTime(ScheduleStart(kSchedulePeriod) + OleDateTimeSpan(0, 0, 0, 1));
    event.SetFrequency(ScheduleStart(kScheduleOff));
    event.SetPrimaryGroup("Ops");
    event.SetPrimaryLevel("Info");
    ASSERT_TRUE(database->Store().SaveDeviceEvent(event));

    HoldReplay();
    ASSERT_TRUE(StartReplaying());
    ASSERT_NE(replay, nullptr);
    ASSERT_TRUE(desktop->App().GetEventHandler().IsArmed(Event("pc7")));
    replay->Release();
    // A second of both clocks at a time, the monitor given a little real time to answer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(Event("pc7").m_ActiveEntry && Event("pc7").m_ActiveEntry->m_Reported) &&
           std::chrono::steady_clock::now() < deadline) {
        desktop->AdvanceSeconds(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        desktop->PumpInput();
    }
    ASSERT_NE(Event("pc7").m_ActiveEntry, nullptr) << "the flood raised nothing";

    // "All" lists it under its group, "Ops" under its level.
    OutputWindow& output = *desktop->Frame().GetOutputWindow();
    LogView& all = *output.GetView(0);
    LogView& ops = *output.GetView(1);
    ASSERT_EQ(RowOf(all, "pc7"), 0);
    EXPECT_EQ(Heading(all, LogView::kGroup), "Group");
    EXPECT_EQ(Column(all, LogView::kGroup)[0], "Ops");
    EXPECT_EQ(Column(all, LogView::kEvent)[0], "High Traffic Volume");
    EXPECT_EQ(Heading(ops, LogView::kGroup), "Level");
    EXPECT_EQ(Column(ops, LogView::kObject), std::vector<std::string>{"pc7"});
    EXPECT_EQ(Column(ops, LogView::kGroup), std::vector<std::string>{"Info"});

    // A right click on the row and a click on "Acknowledge": "Ack" in both tabs.
    desktop->WhileIdle({[&] {
        const HMENU shown = ShownPopup(all);
        if (!shown) return false;
        RECT item{};
        GetMenuItemRect(all.m_hWnd, shown, 0, &item);
        const POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        OffscreenHarness::MousePress(centre);
        OffscreenHarness::MouseRelease(centre);
        return true;
    }});
    const POINT row = ToScreen(all, RowPoint(all, 0));
    OffscreenHarness::MousePress(row, Qt::RightButton);
    OffscreenHarness::MouseRelease(row, Qt::RightButton);
    desktop->Idle();
    ASSERT_TRUE(desktop->StepsDone());
    EXPECT_EQ(Column(all, LogView::kStatus)[0], "Ack");
    EXPECT_EQ(Column(ops, LogView::kStatus), std::vector<std::string>{"Ack"});
    EXPECT_TRUE(RowDrawn(all, 0));
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "log-run-output.png"));

    // View > Log, "Ops" by the arrow key, OK: the group's worksheet lists it.
    ASSERT_TRUE(desktop->ChooseMenu("&View", ID_VIEW_LOG, true, {[] {
                                        if (!InProcessDesktop::FindWindowByTitle("Select Log View")) return false;
                                        OffscreenHarness::Key(Qt::Key_Down, Qt::NoModifier, "", true);
                                        OffscreenHarness::Key(Qt::Key_Down, Qt::NoModifier, "", false);
                                        return true;
                                    },
                                    InProcessDesktop::Press(IDOK, "Select Log View")}));
    desktop->Idle();
    ASSERT_TRUE(desktop->StepsDone());
    CMDIChildWnd* sheet = desktop->Frame().MDIGetActive();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetWindowText(), "Log View: Ops");
    LogView* window = nullptr;
    for (HWND child = GetWindow(sheet->m_hWnd, GW_CHILD); child && !window; child = GetWindow(child, GW_HWNDNEXT))
        window = dynamic_cast<LogView*>(CWnd::FromHandlePermanent(child));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Column(*window, LogView::kObject), std::vector<std::string>{"pc7"});
    EXPECT_EQ(Column(*window, LogView::kStatus), std::vector<std::string>{"Ack"});
    EXPECT_TRUE(RowDrawn(*window, 0));
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "log-run-worksheet.png"));

    // In configuration mode, Configure > Log Group, "Ops", Edit: the group's editor with its level.
    desktop->App().SetConfigurationMode(1);
    ASSERT_TRUE(desktop->ChooseMenu("&Configure", ID_CONFIGURE_LOG_GROUP, true, {[] {
                                        const HWND dialog = InProcessDesktop::FindWindowByTitle("Configure Log Group");
                                        if (!dialog) return false;
                                        SetWindowText(GetDlgItem(dialog, IDC_LOG_GROUP_NAME), "Ops");
                                        return true;
                                    },
                                    InProcessDesktop::Press(IDOK, "Configure Log Group")}));
    desktop->Idle();
    const auto& editors = desktop->App().GetLogGroupTemplate()->GetDocuments();
    ASSERT_EQ(editors.size(), 1u);
    const auto* editor = dynamic_cast<LogGroupDoc*>(editors.front());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetGroupName(), "Ops");
    ASSERT_EQ(editor->GetLevels().size(), 1u);
    EXPECT_EQ(editor->GetLevels().front()->GetName(), "Info");
    EXPECT_EQ(desktop->Close(), 0);
}

// A flood replayed on the interface raises its own event and a device's: the interface display's
// Log tab lists what the log pane lists for the interface, the device display's what it lists for
// the device, each by its filter.
TEST_F(LogViewTest, ADisplaysLogTabListsWhatTheLogPaneListsForItsObject) {
    ASSERT_TRUE(database->AddLogGroup("Ops"));
    CCfgLogGroupLevel level;
    level.SetGroupName("Ops");
    level.SetName("Info");
    ASSERT_TRUE(database->Store().SaveLogGroupLevel(level));
    ASSERT_TRUE(database->AddNetwork("Lan", kLanMac));
    ASSERT_TRUE(database->AddDevice("pc7", "", "10.77.0.2"));
    const auto flood = [](CCfgEvent& event, const char* owner) {
        event.SetThreshold(10);
        event.SetSampleTime(ScheduleStart(kSchedulePeriod) + OleDateTimeSpan(0, 0, 0, 1));
        event.SetFrequency(ScheduleStart(kScheduleOff));
        event.SetPrimaryGroup("Ops");
        event.SetPrimaryLevel("Info");
        event.SetMessage(std::string(owner) + " flooded");
    };
    CCfgNetworkEvent lanEvent;
    lanEvent.SetOwnerName("Lan");
    lanEvent.SetType(1001);
    flood(lanEvent, "Lan");
    ASSERT_TRUE(database->Store().SaveNetworkEvent(lanEvent));
    CCfgDeviceEvent deviceEvent;
    deviceEvent.SetOwnerName("pc7");
    deviceEvent.SetType(1);
    flood(deviceEvent, "pc7");
    ASSERT_TRUE(database->Store().SaveDeviceEvent(deviceEvent));

    HoldReplay();
    ASSERT_TRUE(StartReplaying());
    ASSERT_NE(replay, nullptr);
    // The interface's display opens at start; the device's is opened before the flood.
    ASSERT_TRUE(desktop->App().GetViewAdmin().OpenDeviceView(Model().FindDevice("pc7")));
    desktop->Idle();
    replay->Release();
    const auto raised = [&](const std::string& object) {
        const EventInfo& info = Event(object);
        return info.m_ActiveEntry && info.m_ActiveEntry->m_Reported;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(raised("Lan") && raised("pc7")) && std::chrono::steady_clock::now() < deadline) {
        desktop->AdvanceSeconds(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        desktop->PumpInput();
    }
    ASSERT_TRUE(raised("Lan")) << "the flood raised nothing on the interface";
    ASSERT_TRUE(raised("pc7")) << "the flood raised nothing on the device";

    LogView& pane = *desktop->Frame().GetOutputWindow()->GetView(0);
    const auto paneRows = [&](const std::string& object) {
        std::vector<std::string> rows;
        for (int row = 0; row < pane.GetListCtrl().GetItemCount(); ++row)
            if (pane.GetListCtrl().GetItemText(row, LogView::kObject) == object)
                rows.push_back(object + "|" + pane.GetListCtrl().GetItemText(row, LogView::kEvent) + "|" +
                               pane.GetListCtrl().GetItemText(row, LogView::kMessage));
        return rows;
    };
    // A display opened once the event is raised lists it as well.
    ASSERT_TRUE(desktop->App().GetViewAdmin().OpenDeviceView(Model().FindDevice("pc7")));
    desktop->Idle();
    struct Case {
        const char* object;
        CMultiDocTemplate* docTemplate;
        bool last;
        const char* screenshot;
    };
    const Case cases[] = {
        {"Lan", desktop->App().GetNetworkTemplate(), false, "log-tab-interface.png"},
        {"pc7", desktop->App().GetDeviceTemplate(), false, "log-tab-device.png"},
        {"pc7", desktop->App().GetDeviceTemplate(), true, "log-tab-device-opened-after.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenshot);
        ASSERT_EQ(paneRows(c.object).size(), 1u) << "the log pane lists the event";
        DisplayFrame* frame = nullptr;
        for (CDocument* document : c.docTemplate->GetDocuments())
            if (static_cast<CDisplayDoc*>(document)->GetObjectName() == c.object && !document->GetViews().empty() &&
                (!frame || c.last))
                frame = dynamic_cast<DisplayFrame*>(document->GetViews().front()->GetParentFrame());
        ASSERT_NE(frame, nullptr);
        LogView* tab = frame->GetLogView();
        ASSERT_NE(tab, nullptr);
        std::vector<std::string> listed;
        for (int row = 0; row < tab->GetListCtrl().GetItemCount(); ++row)
            listed.push_back(tab->GetListCtrl().GetItemText(row, LogView::kObject) + "|" +
                             tab->GetListCtrl().GetItemText(row, LogView::kEvent) + "|" +
                             tab->GetListCtrl().GetItemText(row, LogView::kMessage));
        EXPECT_EQ(listed, paneRows(c.object));
        // The user's view of it: the frame in front, a click on its Log tab, the row drawn.
        frame->ActivateFrame();
        desktop->Idle();
        auto* strip = dynamic_cast<Tk3DTabControl*>(frame->GetTabWnd().GetTabControl());
        ASSERT_NE(strip, nullptr);
        RECT logTab{};
        ASSERT_TRUE(strip->GetTabRect(frame->GetTabWnd().GetTabCount() - 1, &logTab));
        InProcessDesktop::Click(strip->m_hWnd, {(logTab.left + logTab.right) / 2, (logTab.top + logTab.bottom) / 2});
        desktop->Idle();
        CWnd* shown = nullptr;
        ASSERT_TRUE(frame->GetTabWnd().GetActiveWnd(shown));
        ASSERT_EQ(shown, tab);
        EXPECT_TRUE(RowDrawn(*tab, 0));
        EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, c.screenshot));
    }
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
