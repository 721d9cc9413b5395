// The log output: a tab for every event and one per log group, each following the event log.
#include "config/CCfgDeviceEvent.h"
#include "config/CCfgLogGroupLevel.h"
#include "config/CCfgOstrelix.h"
#include "events/LogDoc.h"
#include "events/LogView.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/OutputWindow.h"
#include "model/COstrelixSystemDoc.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "tests/app/DesktopFixture.h"
#include "toolkit/lists/TkTabControl.h"

#include "config/CCfgDevice.h"

namespace vq::test {
namespace {

// Reads the output window's tabs and rows and supplies a device whose single event reports to two
// log groups. The configuration is stored before the program starts; the event is raised
// afterwards, straight into the log document.
class OutputWindowTest : public DesktopAppTest {
protected:
    OutputWindow& Output() { return *desktop->Frame().GetOutputWindow(); }
    std::vector<std::string> Labels() {
        std::vector<std::string> labels;
        TkTabWnd& tabs = Output().GetTabs();
        for (int index = 0; index < tabs.GetTabCount(); ++index) {
            const char* label = nullptr;
            BOOL selected = FALSE;
            CWnd* window = nullptr;
            void* extra = nullptr;
            tabs.GetTabInfo(index, label, selected, window, extra);
            // The label comes back as a pointer owned by the tab window, so its text is copied
            // into a string.
            labels.push_back(label);
        }
        return labels;
    }
    // The objects of a tab's rows, newest first.
    std::vector<std::string> Objects(int tab) {
        std::vector<std::string> objects;
        CListCtrl& list = Output().GetView(tab)->GetListCtrl();
        for (int row = 0; row < list.GetItemCount(); ++row)
            objects.push_back(list.GetItemText(row, 1));
        return objects;
    }
    // A device whose event reports to "Ops" first and to "Alpha" second.
    void AddDeviceReportingToBothGroups() {
        // "Ops" is stored before "Alpha", against the alphabet, so the expected tab order tells
        // list order from sorted order. Each group gets the "Info" level that the event names
        // below.
        for (const char* group : {"Ops", "Alpha"}) {
            ASSERT_TRUE(database->AddLogGroup(group));
            CCfgLogGroupLevel level;
            level.SetGroupName(group);
            level.SetName("Info");
            ASSERT_TRUE(database->Store().SaveLogGroupLevel(level));
        }
        CCfgDevice device;
        device.SetName("pc7");
        device.SetAddressType(2);
        device.SetAddress("10.0.0.7");
        device.SetBitmap("Server");
        ASSERT_TRUE(database->Store().SaveDevice(device));
        CCfgDeviceEvent event;
        // The event is tied to its device by name alone, so this has to match the name saved
        // above.
        event.SetOwnerName("pc7");
        event.SetType(1);
        event.SetThreshold(100);
        event.SetPrimaryGroup("Ops");
        event.SetPrimaryLevel("Info");
        event.SetSecondaryGroup("Alpha");
        event.SetSecondaryLevel("Info");
        ASSERT_TRUE(database->Store().SaveDeviceEvent(event));
    }
    void RaiseDeviceEvent() {
        // Looks in the running model, so the program must have been started with the device
        // already stored; otherwise the assertion stops here.
        ExplorerInfo* device = desktop->App().GetSystemDoc().FindDevice("pc7");
        ASSERT_NE(device, nullptr);
        EventInfo& info = *device->GetEventAt(0);
        // The event is raised without a monitor behind it, so its owner is set by hand; the tests
        // then look for "pc7" in the object column.
        info.m_Owner = device;
        desktop->App().GetLogDoc()->RaiseEvent(info, OleDateTime::GetCurrentTime());
        desktop->Idle();
    }
};

TEST_F(OutputWindowTest, WithoutLogGroupsAllIsTheOnlyTab) {
    ASSERT_TRUE(StartReplaying());
    EXPECT_EQ(Labels(), std::vector<std::string>{"All"});
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(OutputWindowTest, AllComesFirstThenEachGroupInListOrderEachShowingItsEvents) {
    AddDeviceReportingToBothGroups();
    ASSERT_TRUE(StartReplaying());
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"All", "Ops", "Alpha"}));
    int active = -1;
    ASSERT_TRUE(Output().GetTabs().GetActiveTab(active));
    EXPECT_EQ(active, 0);

    RaiseDeviceEvent();
    // The whole list is compared: a group tab holds the device's event once and none of the
    // program's own "System" entries.
    EXPECT_EQ(Objects(1), std::vector<std::string>{"pc7"});
    EXPECT_EQ(Objects(2), std::vector<std::string>{"pc7"});
    const std::vector<std::string> all = Objects(0);
    EXPECT_EQ(std::count(all.begin(), all.end(), "pc7"), 1);
    // The number of "System" rows is not fixed, only that they make up the rest: with four rows,
    // one is "pc7" and three are "System".
    EXPECT_EQ(std::count(all.begin(), all.end(), "System"), std::ptrdiff_t(all.size() - 1));

    // The strip shows the active tab apart from the others.
    TkTabControl& strip = *Output().GetTabs().GetStrip();
    RECT client;
    GetClientRect(strip.m_hWnd, &client);
    const auto middleOf = [&](int tab) {
        // Three pixels below the strip's top edge, at the tab's middle, to compare the tabs'
        // background colours.
        return OffscreenHarness::Pixel(strip.m_hWnd, strip.TabLeft(tab) + strip.GetTab(tab)->m_width / 2, 3);
    };
    EXPECT_NE(middleOf(0), middleOf(1));
    EXPECT_EQ(middleOf(1), middleOf(2));
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "desktop-log-output.png"));
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(OutputWindowTest, AfterARefreshOnlyTheCurrentViewsHearTheLog) {
    AddDeviceReportingToBothGroups();
    ASSERT_TRUE(StartReplaying());
    // The log's other listeners, the Log tab of the display open at start among them, stay.
    std::vector<HWND> others = desktop->App().GetLogDoc()->GetWindows();
    std::vector<HWND> before;
    for (int tab = 0; tab < 3; ++tab) {
        before.push_back(Output().GetView(tab)->m_hWnd);
        // What remains in the list are the listeners that do not belong to the output window.
        std::erase(others, before.back());
    }
    const auto outputsAfter = [&](const std::vector<HWND>& views) {
        // The comparison is sensitive to order: the other listeners come first and the three views
        // last, in tab order, both before and after the rebuild.
        std::vector<HWND> windows = others;
        windows.insert(windows.end(), views.begin(), views.end());
        return windows;
    };
    EXPECT_EQ(desktop->App().GetLogDoc()->GetWindows(), outputsAfter(before));

    // A log group created or deleted makes the configuration model rebuild the tabs.
    desktop->App().GetSystemDoc().LogGroupsChanged();
    // The views are fetched again, because the rebuild replaces them and earlier pointers no
    // longer hold.
    std::vector<HWND> after;
    for (int tab = 0; tab < 3; ++tab)
        after.push_back(Output().GetView(tab)->m_hWnd);
    // An old view still registered would make the list longer than expected, and a new one not
    // registered would make it shorter.
    EXPECT_EQ(desktop->App().GetLogDoc()->GetWindows(), outputsAfter(after));
    for (HWND gone : before)
        EXPECT_FALSE(IsWindow(gone));
    RaiseDeviceEvent();
    // One row and not two: the event raised after the rebuild reaches the new "Ops" view once.
    EXPECT_EQ(Objects(1), std::vector<std::string>{"pc7"});
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
