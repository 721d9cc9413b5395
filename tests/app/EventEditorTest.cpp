// The event editor on an event of a device's edit copy, as a record editor opens it, answered as a
// user does: its pages, OK, Cancel, the owner it tells, and the link its record editor settles.
#include "capture/ProtocolTable.h"
#include "config/CCfgDevice.h"
#include "config/CCfgDeviceEvent.h"
#include "config/CCfgNet.h"
#include "config/Schedule.h"
#include "displays/DeviceDoc.h"
#include "editors/ConfigEventView.h"
#include "editors/ScheduleControls.h"
#include "editors/EventEditorLink.h"
#include "editors/EventPSFilter.h"
#include "editors/EventPSThreshold.h"
#include "editors/EventTypes.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/MDIFrameWnd.h"
#include "platform/classlib/View.h"
#include "platform/gui/Help.h"
#include "platform/gui/ListViewTypes.h"
#include "platform/gui/Menu.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/EventDoc.h"
#include "shell/ViewAdmin.h"
#include "model/COstrelixSystemDoc.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "shell/res/EventEditorIds.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace vq::test {
namespace {

// Stands in for the record editor's form: it counts the editor's closing notes.
class OwnerView : public CView {
public:
    void OnDraw(HDC) override {}
    // Counts the note and still hands the message to CView, so the window's ordinary handling is
    // unchanged.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == WM_EVENT_EDITOR_CLOSED) ++closedNotes;
        return CView::OnWndMsg(message, wParam, lParam, result);
    }
    // Goes up for OK and for Cancel; it stays as it was when the frame or the link closes the
    // editor.
    int closedNotes = 0;
};

// Holds one device document in edit, an owner window, and helpers that work the open editor
// through its real controls. A test makes an event with AddEvent, shows it with Open, and then
// reads the event's own record, because that is where the editor stores.
class EventEditorTest : public DesktopAppTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        // The device goes into the database before the replay starts, and the lookup below expects
        // the running application to know it.
        ASSERT_TRUE(database->AddDevice("Router1", "", "10.0.0.1"));
        ASSERT_TRUE(StartReplaying());
        ExplorerInfo* device = desktop->App().GetSystemDoc().FindDevice("Router1");
        ASSERT_NE(device, nullptr);
        document = std::make_unique<DeviceDoc>();
        document->SetDevice(device);
        // Without a begun edit there is no copy for AddEvent to put its events into.
        ASSERT_TRUE(document->BeginEdit());
        owner = new OwnerView;
        RECT place{0, 0, 10, 10};
        ASSERT_TRUE(owner->Create(nullptr, "", WS_CHILD, place, &desktop->Frame(), 0xE0F0));
        // The handle is kept apart from the pointer: a test may destroy the window and null the
        // owner, and TearDown can still ask IsWindow about the handle.
        ownerWindow = owner->m_hWnd;
    }
    // An editor that a failed test left open is closed first, unstored, while the edit copy with
    // its event still exists. The owner window and the document follow, and the base fixture comes
    // last.
    void TearDown() override {
        if (ConfigEventView* view = Editor()) view->CloseUnstored();
        if (IsWindow(ownerWindow)) DestroyWindow(ownerWindow);
        document.reset();
        DesktopAppTest::TearDown();
    }

    // A new event of that type in the edit copy, as the record editor's event command makes it;
    // an interface's event watches the replay's interface.
    EventInfo* AddEvent(int type, const std::function<void(CCfgEvent&)>& edit = {}) {
        ExplorerInfo* copy = document->GetEditCopy();
        // Types above the offset watch a network: 1007 and 1013 are titled "Replay" in the first
        // test, while 1, 4 and 14 are titled "Router1".
        const bool network = type > kNetworkEventOffset;
        ExplorerInfo* replay = desktop->App().GetSystemDoc().FindNetwork("Replay");
        auto record = std::make_unique<CCfgDeviceEvent>();
        record->SetType(type);
        record->SetOwnerName(copy->m_Name);
        // A sample and a frequency that the editor takes, unless the case says otherwise.
        record->SetSampleTime(ScheduleStart(kSchedulePeriod) + OleDateTimeSpan(0, 0, 0, 10));
        // A schedule value is the start of its kind's year plus a span of days, hours, minutes and
        // seconds: ten seconds for the sample, five minutes for the frequency.
        record->SetFrequency(ScheduleStart(kSchedulePeriod) + OleDateTimeSpan(0, 0, 5, 0));
        record->SetThreshold(1);
        // Runs after the defaults, so a case can replace any of them.
        if (edit) edit(*record);
        auto event = std::make_unique<EventInfo>();
        event->m_Type = type;
        event->m_Kind = network ? EventInfo::kNetwork : EventInfo::kDevice;
        event->m_Owner = copy;
        // If there is no Replay network the object falls back to the device, though the kind stays
        // kNetwork.
        if (network && replay)
            event->m_Object = replay->GetNetwork();
        else
            event->m_Object = copy->GetDevice();
        event->m_CfgEvent = record.release();
        // Taken before release() empties the unique_ptr. The edit copy holds the event from then
        // on, and tests read the record through this pointer after the editor has closed, so it
        // must not be used once the document is gone.
        EventInfo* added = event.get();
        copy->AddEvent(event.release());
        return added;
    }
    // The editor is looked up after the idle pass and not taken from the call, so null means that
    // none came up. With an editor already open the new one is refused, and this returns the old
    // one; a test therefore closes one before it opens the next.
    ConfigEventView* Open(EventInfo* event) {
        desktop->App().GetViewAdmin().OpenEventConfig(event, owner);
        desktop->Idle();
        return Editor();
    }
    // Looks at the first document alone, which is enough because a second editor is refused. Null
    // means that the template is missing or no editor is open, and the tests use that as their
    // sign that the editor closed.
    ConfigEventView* Editor() {
        CMultiDocTemplate* events = desktop->App().GetEventTemplate();
        if (!events || events->GetDocuments().empty()) return nullptr;
        for (CView* view : events->GetDocuments().front()->GetViews())
            if (auto* editor = dynamic_cast<ConfigEventView*>(view)) return editor;
        return nullptr;
    }
    // The page must exist: GetPage gives null for the Main page of type 1013, so that type cannot
    // be asked for a Main field.
    static HWND Field(ConfigEventView* view, ConfigEventView::Page page, UINT id) {
        return GetDlgItem(view->GetPage(page)->m_hWnd, int(id));
    }
    static void SetText(ConfigEventView* view, ConfigEventView::Page page, UINT id, const std::string& text) {
        SetWindowText(Field(view, page, id), text.c_str());
    }
    // A click in the middle of the control, through the real mouse path.
    void ClickControl(HWND control) {
        RECT client;
        GetClientRect(control, &client);
        // Four pixels in from the left edge at half the height, so a control 20 high is clicked at
        // (4, 10). The point depends on the height but not on the width.
        POINT at{4, client.bottom / 2};
        ClientToScreen(control, &at);
        OffscreenHarness::MousePress(at, Qt::LeftButton);
        OffscreenHarness::MouseRelease(at, Qt::LeftButton);
        desktop->Idle();
    }
    void PressButton(ConfigEventView* view, UINT id) {
        ClickControl(GetDlgItem(view->m_hWnd, int(id)));
    }
    static int ActiveTab(ConfigEventView* view) {
        // Stays -1 if the tab control reports no active tab, which matches no page.
        int index = -1;
        view->GetTabs().GetActiveTab(index);
        return index;
    }
    void ChooseKind(ConfigEventView* view, UINT list, int index) {
        const HWND combo = Field(view, ConfigEventView::kMain, list);
        SendMessage(combo, CB_SETCURSEL, WPARAM(index), 0);
        // CB_SETCURSEL changes the choice without a notification, so the page is sent the
        // CBN_SELCHANGE that a user's choice would cause: the list's id in the low word, the code
        // in the high word. Without it the page would not react to the new kind.
        SendMessage(view->GetPage(ConfigEventView::kMain)->m_hWnd, WM_COMMAND, WPARAM(list | (CBN_SELCHANGE << 16)),
                    LPARAM(combo));
        desktop->Idle();
    }
    static std::string ComboText(HWND combo) {
        const int chosen = int(SendMessage(combo, CB_GETCURSEL, 0, 0));
        // No choice comes back as CB_ERR, which is -1, and reads as an empty text, the same as a
        // chosen entry without text.
        if (chosen < 0) return {};
        // The length leaves out the closing zero, which CB_GETLBTEXT writes onto the string's own
        // terminator.
        std::string text(std::size_t(SendMessage(combo, CB_GETLBTEXTLEN, WPARAM(chosen), 0)), '\0');
        SendMessage(combo, CB_GETLBTEXT, WPARAM(chosen), LPARAM(text.data()));
        return text;
    }

    // Owns the edit copy that the events made by AddEvent belong to, so it has to outlive an open
    // editor.
    std::unique_ptr<DeviceDoc> document;
    OwnerView* owner = nullptr;
    HWND ownerWindow = 0;
};

// Opens one editor after another and checks the class of its Main page, the title and the number
// of tabs. A null mainPage stands for a type that has no Main page, which leaves two tabs instead
// of three.
TEST_F(EventEditorTest, TheMainPageFollowsTheTypeAndTheTitleNamesObjectAndType) {
    struct Case {
        int type;
        const char* mainPage;
        const char* title;
    };
    const Case cases[] = {
        {1, "EventPSTrafficVolume", "Router1:Configure High Traffic Volume"},
        {4, "EventPSTrafficRate", "Router1:Configure High % Decrease in Traffic"},
        {1007, "EventPSBaselineVolume", "Replay:Configure Traffic high vs. Baseline"},
        {14, "EventPSDeviceResponseFail", "Router1:Configure Device does not respond"},
        {1013, nullptr, "Replay:Configure Error Limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ConfigEventView* view = Open(AddEvent(c.type));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetParentFrame()->GetWindowText(), c.title);
        EventPage* main = view->GetPage(ConfigEventView::kMain);
        // A missing page and a null expectation both become "", so an absent Main page compares
        // equal instead of being dereferenced.
        EXPECT_EQ(main ? std::string(main->GetRuntimeClass().name) : "", c.mainPage ? c.mainPage : "");
        EXPECT_EQ(view->GetTabs().GetTabCount(), c.mainPage ? 3 : 2);
        EXPECT_TRUE(desktop->App().IsEventEditorOpen());
        // There is no idle pass between this and the checks, so the editor has to be gone when the
        // call returns. The next round could not open its own otherwise.
        view->CloseUnstored();
        EXPECT_EQ(Editor(), nullptr);
        EXPECT_FALSE(desktop->App().IsEventEditorOpen());
    }
}

// OK stores Filter, Report and Main into the edit copy's record and tells the owner once; a second
// editor is refused while one is open; Cancel and closing the frame leave the record alone.
TEST_F(EventEditorTest, OkStoresThePagesIntoTheEditCopyAndCancelLeavesIt) {
    EventInfo* event = AddEvent(1);
    ConfigEventView* view = Open(event);
    ASSERT_NE(view, nullptr);
    // The tabs stand in this order, which is why other tests activate tab 2 to reach the Report
    // page.
    const char* labels[] = {"Main", "Filter", "Report"};
    for (int index = 0; index < 3; ++index) {
        const char* label = nullptr;
        BOOL selected = FALSE;
        CWnd* window = nullptr;
        void* extra = nullptr;
        ASSERT_TRUE(view->GetTabs().GetTabInfo(index, label, selected, window, extra));
        EXPECT_STREQ(label, labels[index]);
    }
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "event-editor.png"));
    // A window of the editor's own size, even over a maximised display: its client is the form.
    const HWND frame = view->GetParentFrame()->m_hWnd;
    EXPECT_FALSE(IsZoomed(frame));
    RECT client;
    RECT form;
    GetClientRect(frame, &client);
    GetClientRect(view->m_hWnd, &form);
    EXPECT_EQ(client.right, form.right);
    EXPECT_EQ(client.bottom, form.bottom);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(view->m_hWnd, IDOK)));

    // The document count shows the refusal, and view still points to the first editor, which the
    // steps below go on using.
    desktop->App().GetViewAdmin().OpenEventConfig(AddEvent(2), owner);
    EXPECT_EQ(desktop->App().GetEventTemplate()->GetDocuments().size(), 1u);

    // One field on each page, so a single OK has to write all three: the threshold from Main, the
    // limit from Filter and the message from Report.
    SetText(view, ConfigEventView::kMain, IDC_EVENT_VOLUME_THRESHOLD, "500");
    SetText(view, ConfigEventView::kFilter, IDC_FILTER_REPORT_AFTER, "7");
    SetText(view, ConfigEventView::kReport, IDC_REPORT_MESSAGE, "too much");
    PressButton(view, IDOK);
    // The editor is gone, so view must not be used again until another one is opened.
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_FALSE(desktop->App().IsEventEditorOpen());
    EXPECT_EQ(owner->closedNotes, 1);
    EXPECT_EQ(event->m_CfgEvent->GetThreshold(), 500);
    EXPECT_EQ(event->m_CfgEvent->GetLimit(), 7);
    EXPECT_EQ(event->m_CfgEvent->GetMessage(), "too much");

    // A fresh editor reads its fields from the record, so the "500" below comes from what OK
    // stored and not from the old controls.
    view = Open(event);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(InProcessDesktop::ControlText(view->GetPage(ConfigEventView::kMain)->m_hWnd, IDC_EVENT_VOLUME_THRESHOLD),
              "500");
    SetText(view, ConfigEventView::kMain, IDC_EVENT_VOLUME_THRESHOLD, "700");
    SetText(view, ConfigEventView::kReport, IDC_REPORT_MESSAGE, "changed");
    PressButton(view, IDCANCEL);
    EXPECT_EQ(Editor(), nullptr);
    // Cancel tells the owner as OK does, so the count goes from 1 to 2 although the record stays
    // as it was.
    EXPECT_EQ(owner->closedNotes, 2);
    EXPECT_EQ(event->m_CfgEvent->GetThreshold(), 500);
    EXPECT_EQ(event->m_CfgEvent->GetMessage(), "too much");

    // Closing the frame itself stores nothing and tells no one.
    view = Open(event);
    ASSERT_NE(view, nullptr);
    SetText(view, ConfigEventView::kMain, IDC_EVENT_VOLUME_THRESHOLD, "800");
    view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
    desktop->Idle();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_FALSE(desktop->App().IsEventEditorOpen());
    EXPECT_EQ(owner->closedNotes, 2);
    EXPECT_EQ(event->m_CfgEvent->GetThreshold(), 500);
    EXPECT_EQ(desktop->Close(), 0);
}

// The record editor settles the event editor it opened before it stores or frees its copy: the
// link stores or closes at once, and an owner that is gone is not written to.
TEST_F(EventEditorTest, TheRecordEditorsLinkStoresOrClosesAtOnce) {
    EventInfo* event = AddEvent(13);
    ConfigEventView* view = Open(event);
    ASSERT_NE(view, nullptr);
    EventEditorLink* link = FindEventEditor(owner);
    // The view is itself the link; the cast turns it into that base, so both sides compare as the
    // same kind of pointer.
    ASSERT_EQ(link, static_cast<EventEditorLink*>(view));
    EXPECT_EQ(link->GetEditedEvent(), event);
    // A null owner finds nothing even while an editor is open.
    EXPECT_EQ(FindEventEditor(nullptr), nullptr);
    SetText(view, ConfigEventView::kMain, IDC_EVENT_THRESHOLD, "250");
    // The checks that follow come without an idle pass: the record editor may free its copy right
    // after this call, so the close cannot be left for later.
    link->CloseUnstored();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(FindEventEditor(owner), nullptr);
    EXPECT_FALSE(desktop->App().IsEventEditorOpen());
    // Gives a posted note the time to arrive before the count is read; 0 then means that none was
    // sent.
    desktop->Idle();
    EXPECT_EQ(owner->closedNotes, 0);
    // AddEvent gave the record a threshold of 1, so 250 could have come from the discarded page
    // alone.
    EXPECT_NE(event->m_CfgEvent->GetThreshold(), 250);

    view = Open(event);
    ASSERT_NE(view, nullptr);
    SetText(view, ConfigEventView::kMain, IDC_EVENT_THRESHOLD, "250");
    // Replaces the good 250 with 0, one below the lowest threshold, so the check has something to
    // refuse.
    SetText(view, ConfigEventView::kMain, IDC_EVENT_THRESHOLD, "0");
    link = FindEventEditor(owner);
    ASSERT_NE(link, nullptr);
    // Drops earlier messages, so the comparison sees just what this check showed.
    boxes.texts.clear();
    EXPECT_FALSE(link->CheckPages());
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Enter a threshold between 1 and 30000."});
    SetText(view, ConfigEventView::kMain, IDC_EVENT_THRESHOLD, "250");
    // The pages are checked before StoreAndClose is called: 250 lies between 1 and 30000, so the
    // same editor now passes.
    ASSERT_TRUE(link->CheckPages());
    link->StoreAndClose();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(event->m_CfgEvent->GetThreshold(), 250);

    // The record editor's form went first: OK stores and posts to nobody.
    view = Open(event);
    ASSERT_NE(view, nullptr);
    DestroyWindow(ownerWindow);
    // The view went with its window, so the pointer is dropped. ownerWindow keeps the old handle,
    // and TearDown skips it because IsWindow no longer accepts it.
    owner = nullptr;
    SetText(view, ConfigEventView::kMain, IDC_EVENT_THRESHOLD, "260");
    PressButton(view, IDOK);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(event->m_CfgEvent->GetThreshold(), 260);
    EXPECT_EQ(desktop->Close(), 0);
}

// Every page is checked before anything is stored: a number out of its range shows the message
// over its own tab with the field selected, and the record keeps every value.
TEST_F(EventEditorTest, AFieldOutOfRangeStoresNothingAndShowsItsPage) {
    using P = ConfigEventView;
    // One refused entry: the event type, the page and field it is typed into, the text, and the
    // exact message expected.
    struct Case {
        int type;
        P::Page page;
        UINT id;
        const char* text;
        const char* message;
    };
    // Each number lies one step outside its range: 100001 over 100000, 101 over 100, 0 under 1,
    // 10000 over 9999. The "x" is no number at all and gets the message without a range.
    const Case cases[] = {
        {1, P::kMain, IDC_EVENT_VOLUME_THRESHOLD, "100001", "Enter a threshold between 1 and 100000."},
        {3, P::kMain, IDC_EVENT_THRESHOLD, "101", "Enter a threshold between 1 and 100."},
        {13, P::kMain, IDC_EVENT_LIMIT, "101", "Please enter an integer between 0 and 100."},
        {14, P::kMain, IDC_EVENT_THRESHOLD, "0", "Enter a threshold between 1 and 1024."},
        {15, P::kMain, IDC_EVENT_THRESHOLD, "0", "Enter a threshold between 1 and 1024."},
        {7, P::kMain, IDC_EVENT_THRESHOLD, "x", "Please enter an integer."},
        {1, P::kFilter, IDC_FILTER_REPORT_AFTER, "10000", "Please enter an integer between 0 and 9999."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The 5 differs from AddEvent's 1 and from every text in the table, so finding it again
        // shows that the record was left alone.
        EventInfo* event = AddEvent(c.type, [](CCfgEvent& record) { record.SetThreshold(5); });
        ConfigEventView* view = Open(event);
        ASSERT_NE(view, nullptr);
        // An edit on another page must not be stored either.
        SetText(view, P::kReport, IDC_REPORT_MESSAGE, "kept back");
        SetText(view, c.page, c.id, c.text);
        boxes.texts.clear();
        PressButton(view, IDOK);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{c.message});
        // A refused OK leaves the same editor open. The test stops here if it does not, since the
        // lines below use view.
        ASSERT_EQ(Editor(), view);
        // The page value can be compared with the tab index because every type in the table has a
        // Main page; without one the Filter tab would move to index 0.
        EXPECT_EQ(ActiveTab(view), c.page);
        EXPECT_EQ(GetFocus(), Field(view, c.page, c.id));
        EXPECT_EQ(event->m_CfgEvent->GetThreshold(), 5);
        EXPECT_EQ(event->m_CfgEvent->GetMessage(), "");
        if (c.page == P::kFilter) {
            EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "event-editor-refused.png"));
        }
        // Closes the refused editor, without which the next round's Open would return this one.
        PressButton(view, IDCANCEL);
        EXPECT_EQ(Editor(), nullptr);
    }
    EXPECT_EQ(desktop->Close(), 0);
}

// The slow-response page and the Filter page write the same limit; the Main page stores last.
TEST_F(EventEditorTest, TheSlowResponsePagesLimitWinsOverTheFilters) {
    EventInfo* event = AddEvent(13);
    ConfigEventView* view = Open(event);
    ASSERT_NE(view, nullptr);
    SetText(view, ConfigEventView::kMain, IDC_EVENT_THRESHOLD, "300");
    // This field and the Filter field below end in the same limit of the record: Filter writes 5,
    // then Main writes 3 over it. Were the pages stored in the other order, the limit would be 5.
    SetText(view, ConfigEventView::kMain, IDC_EVENT_LIMIT, "3");
    SetText(view, ConfigEventView::kFilter, IDC_FILTER_REPORT_AFTER, "5");
    PressButton(view, IDOK);
    ASSERT_EQ(Editor(), nullptr);
    EXPECT_EQ(event->m_CfgEvent->GetThreshold(), 300);
    EXPECT_EQ(event->m_CfgEvent->GetLimit(), 3);
    EXPECT_EQ(desktop->Close(), 0);
}

// The schedule lists: a kind choice moves the value into the kind's year; "This Date/Time" makes
// the baseline the present minute; the rate page keeps its compare-to choice in the year.
TEST_F(EventEditorTest, ScheduleKindsAndTheCompareToChoiceReachTheRecord) {
    // Seconds into the minute, which the baseline leaves out.
    desktop->WallClock().Advance(37 * 10'000'000LL);
    const OleDateTime now = OleDateTime::GetCurrentTime();
    // The same time with its seconds set to zero: 10:20:37 becomes 10:20:00. The date choice
    // further down has to fall into this same minute.
    const OleDateTime presentMinute(now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(), 0);
    // The year of a schedule value tells its kind and the rest tells its time: 1900 with 14:30
    // shows as "Daily at".
    EventInfo* volume = AddEvent(1, [](CCfgEvent& record) { record.SetFrequency(OleDateTime(1900, 1, 1, 14, 30, 0)); });
    ConfigEventView* view = Open(volume);
    ASSERT_NE(view, nullptr);
    auto* page = dynamic_cast<EventPSThreshold*>(view->GetPage(ConfigEventView::kMain));
    ASSERT_NE(page, nullptr);
    const HWND kinds = Field(view, ConfigEventView::kMain, IDC_EVENT_FREQUENCY_KIND);
    EXPECT_EQ(ComboText(kinds), "Daily at");
    EXPECT_EQ(page->GetFrequencyControl().GetFormat(), " hh:mm tt ");
    EXPECT_EQ(SendMessage(kinds, CB_GETCOUNT, 0, 0), 5);
    ChooseKind(view, IDC_EVENT_FREQUENCY_KIND, kScheduleIndexEvery);
    // The format goes with the kind: a time of day has an AM/PM mark, an interval counts its hours
    // without one.
    EXPECT_EQ(page->GetFrequencyControl().GetFormat(), " HH:mm ");
    PressButton(view, IDOK);
    ASSERT_EQ(Editor(), nullptr);
    // The 14:30 is not carried over. The new kind starts from its own value, midnight on 2 January
    // 1899, which is one day after that year's start.
    EXPECT_EQ(volume->m_CfgEvent->GetFrequency(), OleDateTime(1899, 1, 2, 0, 0, 0));

    EventInfo* baseline = AddEvent(9, [](CCfgEvent& record) { record.SetBaselineTime(ScheduleStart(kSchedulePeriod)); });
    view = Open(baseline);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ComboText(Field(view, ConfigEventView::kMain, IDC_EVENT_BASELINE_KIND)), " hh:mm ago");
    // The baseline was stored as an interval, so the moment has to come from the clock when the
    // date kind is chosen.
    ChooseKind(view, IDC_EVENT_BASELINE_KIND, kScheduleIndexDate);
    PressButton(view, IDOK);
    ASSERT_EQ(Editor(), nullptr);
    EXPECT_EQ(baseline->m_CfgEvent->GetBaselineTime(), presentMinute);

    // A stored date shows as one; the "Yearly on" entry is the volume page's alone.
    view = Open(baseline);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ComboText(Field(view, ConfigEventView::kMain, IDC_EVENT_BASELINE_KIND)), "This Date/Time");
    // The earlier page closed with its editor, so the pointer is fetched again from the new view.
    page = dynamic_cast<EventPSThreshold*>(view->GetPage(ConfigEventView::kMain));
    EXPECT_EQ(page->GetMomentControl().GetFormat(), "yyyy/M/D HH:mm");
    PressButton(view, IDCANCEL);

    // The year carries the compare-to choice here: 1920 selects the second radio, 1899 the first,
    // and 6:15 is the time that both keep.
    EventInfo* rate = AddEvent(3, [](CCfgEvent& record) { record.SetCompareFrom(OleDateTime(1920, 1, 1, 6, 15, 0)); });
    // Gives the id of the checked radio, or 0 if neither is checked, which equals none of the
    // expected ids.
    const auto compareChoice = [&](ConfigEventView* rateView) {
        for (UINT id : {IDC_EVENT_CHOICE_FIRST, IDC_EVENT_CHOICE_SECOND})
            if (SendMessage(Field(rateView, ConfigEventView::kMain, id), BM_GETCHECK, 0, 0) == BST_CHECKED) return id;
        return 0u;
    };
    view = Open(rate);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(compareChoice(view), UINT(IDC_EVENT_CHOICE_SECOND));
    ClickControl(Field(view, ConfigEventView::kMain, IDC_EVENT_CHOICE_FIRST));
    PressButton(view, IDOK);
    // The choice alone moves the value, from 1920 to 1899; the day and 6:15 stay.
    EXPECT_EQ(rate->m_CfgEvent->GetCompareFrom(), OleDateTime(1899, 1, 1, 6, 15, 0));
    view = Open(rate);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(compareChoice(view), UINT(IDC_EVENT_CHOICE_FIRST));
    ClickControl(Field(view, ConfigEventView::kMain, IDC_EVENT_CHOICE_SECOND));
    PressButton(view, IDOK);
    // Choosing the second radio again gives back the very value the event began with, so a round
    // trip loses nothing.
    EXPECT_EQ(rate->m_CfgEvent->GetCompareFrom(), OleDateTime(1920, 1, 1, 6, 15, 0));
    EXPECT_EQ(desktop->Close(), 0);
}

// The status radios follow "Update Status "; an empty level entry stores empty names.
TEST_F(EventEditorTest, TheReportPageStoresStatusAndLevels) {
    // Severity 3 checks the Fault radio, and 2 is stored for Warning at the end. The group and
    // level are names that the model lacks.
    EventInfo* event = AddEvent(1, [](CCfgEvent& record) {
        record.SetSeverity(3);
        record.SetPrimaryGroup("Gone");
        record.SetPrimaryLevel("Level");
    });
    ConfigEventView* view = Open(event);
    ASSERT_NE(view, nullptr);
    using P = ConfigEventView;
    // Reads the button's own state, which also works while another tab is in front.
    const auto checked = [&](UINT id) {
        return SendMessage(Field(view, P::kReport, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    };
    EXPECT_TRUE(checked(IDC_REPORT_UPDATE_STATUS));
    EXPECT_TRUE(checked(IDC_REPORT_FAULT));
    EXPECT_TRUE(IsWindowEnabled(Field(view, P::kReport, IDC_REPORT_OK)));
    // A level the model does not have leaves the empty entry chosen.
    EXPECT_EQ(ComboText(Field(view, P::kReport, IDC_REPORT_PRIMARY)), "");
    // ClickControl presses at a place on the screen, so the Report page has to be the one in
    // front.
    view->GetTabs().ActivateTab(2);
    desktop->Idle();
    ClickControl(Field(view, P::kReport, IDC_REPORT_UPDATE_STATUS));
    EXPECT_FALSE(checked(IDC_REPORT_UPDATE_STATUS));
    EXPECT_FALSE(IsWindowEnabled(Field(view, P::kReport, IDC_REPORT_FAULT)));
    // Switching the status update off also moves the choice from Fault to OK, which is why 0 is
    // stored below and not 3.
    EXPECT_TRUE(checked(IDC_REPORT_OK));
    PressButton(view, IDOK);
    ASSERT_EQ(Editor(), nullptr);
    // The names "Gone" and "Level" are emptied too, although nobody touched the list: it stood on
    // its empty entry, and OK stores what is chosen.
    EXPECT_EQ(event->m_CfgEvent->GetSeverity(), 0);
    EXPECT_EQ(event->m_CfgEvent->GetPrimaryGroup(), "");
    EXPECT_EQ(event->m_CfgEvent->GetPrimaryLevel(), "");

    view = Open(event);
    ASSERT_NE(view, nullptr);
    // A stored 0 opens with the status update off and its radios disabled, so the update box has
    // to be clicked before Warning can take a click.
    EXPECT_FALSE(IsWindowEnabled(Field(view, P::kReport, IDC_REPORT_WARNING)));
    view->GetTabs().ActivateTab(2);
    desktop->Idle();
    ClickControl(Field(view, P::kReport, IDC_REPORT_UPDATE_STATUS));
    ClickControl(Field(view, P::kReport, IDC_REPORT_WARNING));
    PressButton(view, IDOK);
    EXPECT_EQ(event->m_CfgEvent->GetSeverity(), 2);
    EXPECT_EQ(desktop->Close(), 0);
}

// Adds the Filter page's protocol tree to the fixture. Its items are clicked by mouse, and their
// image numbers are read back as the state: a row shows 0 when it is off and 1 when it is on.
class FilterPageTest : public EventEditorTest {
protected:
    EventPSFilter* Filter(ConfigEventView* view) {
        auto* filter = dynamic_cast<EventPSFilter*>(view->GetPage(ConfigEventView::kFilter));
        // The Filter tab is second after Main, or first for a type without a Main page. It has to
        // be in front for the mouse clicks to reach the tree.
        if (filter) view->GetTabs().ActivateTab(view->GetPage(ConfigEventView::kMain) ? 1 : 0);
        desktop->Idle();
        return filter;
    }
    // A click on the item's icon, as the mouse gives it.
    void ClickIcon(EventPSFilter* filter, HTREEITEM item) {
        TkTreeCtrl& tree = filter->GetTree();
        // The item is scrolled into view before its rectangle is taken, since the click goes to a
        // point on the screen.
        tree.EnsureVisible(item);
        desktop->Idle();
        RECT icon;
        // A failed assertion leaves this helper alone; the test goes on and fails at its own
        // checks.
        ASSERT_TRUE(tree.GetItemRect(item, &icon, LVIR_ICON));
        POINT at{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
        ClientToScreen(tree.m_hWnd, &at);
        OffscreenHarness::MousePress(at, Qt::LeftButton);
        OffscreenHarness::MouseRelease(at, Qt::LeftButton);
        desktop->Idle();
    }
    // Right-clicks the item and chooses "Clear" from its popup.
    void ClearByMenu(EventPSFilter* filter, HTREEITEM item) {
        const HMENU popup = GetSubMenu(desktop->App().GetShortcutMenu(), 14);
        const HWND tree = filter->GetTree().m_hWnd;
        // The step is handed over before the right click, because the choice has to be made while
        // the popup is up. It returns false as long as the entry has no rectangle, which means the
        // menu is not shown yet.
        desktop->WhileIdle({[&] {
            RECT entry;
            if (!GetMenuItemRect(tree, popup, 0, &entry)) return false;
            POINT at{(entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2};
            // The popup is a window of its own, so the click is addressed to whatever window lies
            // under the entry, in that window's coordinates.
            const HWND shown = WindowFromPoint(at);
            ScreenToClient(shown, &at);
            // Posted and not sent, so the popup takes the click from the message queue as it would
            // a real one.
            PostMessage(shown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
            PostMessage(shown, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
            return true;
        }});
        filter->GetTree().EnsureVisible(item);
        desktop->Idle();
        RECT label;
        filter->GetTree().GetItemRect(item, &label, LVIR_LABEL);
        // The point is on the label, clear of the icon, which ClickIcon uses to select.
        POINT at{label.left + 4, (label.top + label.bottom) / 2};
        ClientToScreen(tree, &at);
        OffscreenHarness::MousePress(at, Qt::RightButton);
        OffscreenHarness::MouseRelease(at, Qt::RightButton);
        desktop->Idle();
        // Fails if the popup did not come up; without this check a menu that was missing would
        // look like a "Clear" without effect.
        EXPECT_TRUE(desktop->StepsDone());
    }
    static int Image(EventPSFilter* filter, HTREEITEM item) {
        // Stays -1, which is no image the tests expect, if the tree does not report one.
        int image = -1;
        int selected = -1;
        filter->GetTree().GetItemImage(item, image, selected);
        return image;
    }
    // The first row of the table whose tree position is that group and item.
    static int RowAt(int group, int item) {
        const auto rows = ProtocolRows();
        // Hidden rows are passed over because they have no item in the tree to click. A result of
        // -1 means no visible row has that position, and callers check for it before using it as
        // an index.
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (rows[row].group == group && rows[row].item == item && !(rows[row].flags & EventPSFilter::kHiddenInFilterTree))
                return int(row);
        return -1;
    }
};

// Starts from an event without a filter, selects two protocols, clears one by its layer and stores
// the other. It then opens the event again to see the selection return and "All Packets" remove
// it.
TEST_F(FilterPageTest, ProtocolsAreChosenByTheirIconsAndClearedByLayer) {
    EventInfo* event = AddEvent(1);
    ConfigEventView* view = Open(event);
    ASSERT_NE(view, nullptr);
    EventPSFilter* filter = Filter(view);
    ASSERT_NE(filter, nullptr);
    TkTreeCtrl& tree = filter->GetTree();
    EXPECT_EQ(tree.GetItemText(filter->GetRootItem()), "All Packets");
    EXPECT_EQ(Image(filter, filter->GetRootItem()), 15);
    // With "All Packets" on, the tree is disabled, so the box has to be switched off before an
    // icon can be clicked.
    EXPECT_FALSE(IsWindowEnabled(tree.m_hWnd));
    // A row that names another row's traffic stays out; the row it names is in.
    const auto rows = ProtocolRows();
    // Searches for the first hidden row. Its defaultRow is the index of the row that stands for it
    // in the tree.
    std::size_t hidden = 0;
    while (hidden < rows.size() && !(rows[hidden].flags & EventPSFilter::kHiddenInFilterTree)) ++hidden;
    ASSERT_LT(hidden, rows.size());
    EXPECT_EQ(filter->GetRowItem(int(hidden)), nullptr);
    EXPECT_NE(filter->GetRowItem(rows[hidden].defaultRow), nullptr);

    ClickControl(Field(view, ConfigEventView::kFilter, IDC_FILTER_ALL_PACKETS));
    EXPECT_TRUE(IsWindowEnabled(tree.m_hWnd));
    EXPECT_EQ(tree.GetItemText(filter->GetRootItem()), "Protocols");
    const int tcp = RowAt(1, 3);
    // Group is the filter word and item the bit within it: group 0, item 31 is stored as 1 << 31,
    // which is 0x80000000 in word 0. The highest bit would show up a mistake with the sign.
    const int lastBit = RowAt(0, 31);
    ASSERT_GE(tcp, 0);
    ASSERT_GE(lastBit, 0);
    ClickIcon(filter, filter->GetRowItem(tcp));
    ClickIcon(filter, filter->GetRowItem(lastBit));
    EXPECT_EQ(Image(filter, filter->GetRowItem(tcp)), 1);
    // A layer's image goes up by one when a row under it is selected: 7 to 8 for layer 4 and 5 to
    // 6 for layer 5. Layer 3 has no selected row and keeps its 9.
    EXPECT_EQ(Image(filter, filter->GetLayerItem(4)), 7 + 1);
    EXPECT_EQ(Image(filter, filter->GetLayerItem(5)), 5 + 1);
    EXPECT_EQ(Image(filter, filter->GetLayerItem(3)), 9);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "event-filter.png"));

    // "Clear" on the transport layer clears its rows only.
    ClearByMenu(filter, filter->GetLayerItem(4));
    EXPECT_EQ(Image(filter, filter->GetRowItem(tcp)), 0);
    EXPECT_EQ(Image(filter, filter->GetLayerItem(4)), 7);
    PressButton(view, IDOK);
    ASSERT_EQ(Editor(), nullptr);
    // Word 0 keeps the row that was not cleared. Word 1, which held the cleared TCP row, is zero
    // again.
    EXPECT_EQ(event->m_CfgEvent->GetFilterWord(0), 0x80000000u);
    EXPECT_EQ(event->m_CfgEvent->GetFilterWord(1), 0u);

    // Shown again as selected; "All Packets" then stores zeros whatever the tree shows.
    view = Open(event);
    ASSERT_NE(view, nullptr);
    // The page is fetched again, since the former one closed with its editor.
    filter = Filter(view);
    EXPECT_EQ(Image(filter, filter->GetRowItem(lastBit)), 1);
    // A filter with a bit set opens with "All Packets" off, so the click below switches it on.
    EXPECT_TRUE(IsWindowEnabled(filter->GetTree().m_hWnd));
    ClickControl(Field(view, ConfigEventView::kFilter, IDC_FILTER_ALL_PACKETS));
    EXPECT_FALSE(IsWindowEnabled(filter->GetTree().m_hWnd));
    PressButton(view, IDOK);
    for (int word = 0; word < CCfgEvent::kFilterWords; ++word) EXPECT_EQ(event->m_CfgEvent->GetFilterWord(word), 0u);
    EXPECT_EQ(desktop->Close(), 0);
}

// Direction 2 checks the Both radio. The three radios are disabled for an interface's event, yet
// OK has to write the 2 back and not a default.
TEST_F(FilterPageTest, AnInterfacesEventKeepsItsDirectionWithTheRadiosDisabled) {
    EventInfo* event = AddEvent(1001, [](CCfgEvent& record) { record.SetDirection(2); });
    ConfigEventView* view = Open(event);
    ASSERT_NE(view, nullptr);
    for (UINT id : {IDC_FILTER_RECEIVED, IDC_FILTER_TRANSMITTED, IDC_FILTER_BOTH})
        EXPECT_FALSE(IsWindowEnabled(Field(view, ConfigEventView::kFilter, id)));
    EXPECT_EQ(SendMessage(Field(view, ConfigEventView::kFilter, IDC_FILTER_BOTH), BM_GETCHECK, 0, 0), BST_CHECKED);
    PressButton(view, IDOK);
    EXPECT_EQ(event->m_CfgEvent->GetDirection(), 2);
    EXPECT_EQ(desktop->Close(), 0);
}

// Presses F1 in a field of the Main page and checks which help page the application asks for. The
// page is laid out in a program folder of the test's own.
TEST_F(EventEditorTest, HelpOpensTheEditorsTopic) {
    std::filesystem::create_directories(folders.File("program/help"));
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before help looks for it.
    std::ofstream(folders.File("program/help/topic-15.html")) << "<html></html>";
    std::vector<std::string> opened;
    // The opener just records the page, so no help window opens and the test can count the
    // requests.
    desktop->App().SetHelpOpener([&](const std::string& page) { opened.push_back(page); });
    desktop->App().SetProgramFolder(folders.File("program"));
    ConfigEventView* view = Open(AddEvent(1));
    ASSERT_NE(view, nullptr);
    // The key goes to the window with the focus, so the request starts from a control inside the
    // editor's page.
    SetFocus(Field(view, ConfigEventView::kMain, IDC_EVENT_VOLUME_THRESHOLD));
    // The press and the release together must open the topic once, which the count of 1 below
    // confirms.
    OffscreenHarness::Key(Qt::Key_F1, Qt::NoModifier, "", true);
    OffscreenHarness::Key(Qt::Key_F1, Qt::NoModifier, "", false);
    desktop->Idle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].ends_with("/help/topic-15.html")) << opened[0];
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
