// The frames of the device, interface and class displays in the running program: their tabs,
// titles and icons, what the summary's binding changes, and what Save and F1 do in them.
#include "config/CCfgClass.h"
#include "displays/ClassDoc.h"
#include "displays/ClassFrm.h"
#include "displays/DeviceDoc.h"
#include "displays/DeviceFrm.h"
#include "displays/NetworkDoc.h"
#include "displays/NetworkFrm.h"
#include "events/LogDoc.h"
#include "events/LogView.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/View.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/ExplorerWindow.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "tests/app/DesktopFixture.h"
#include "tests/app/StoredSettings.h"

#include <string>
#include <vector>

namespace vq::test {
namespace {

// The host configuration.
class DisplayFramesTest : public DesktopAppTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(AddHostConfiguration());
    }
    COstrelixApp& App() { return desktop->App(); }
    COstrelixSystemDoc& Model() { return App().GetSystemDoc(); }
    TkTreeCtrl& Tree() { return desktop->Frame().GetExplorerWindow()->GetTree(); }

    // A double click on the object's node in the explorer; the document it opened, if any.
    CDocument* DoubleClick(const ExplorerInfo* object, CMultiDocTemplate* docTemplate) {
        const auto node = reinterpret_cast<HTREEITEM>(object->m_TreeItem);
        Tree().EnsureVisible(node);
        desktop->Idle();
        RECT label;
        if (!Tree().GetItemRect(node, &label, LVIR_LABEL)) return nullptr;
        const std::size_t before = docTemplate->GetDocuments().size();
        SendMessage(Tree().m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON,
                    MAKELPARAM(label.left + 4, (label.top + label.bottom) / 2));
        desktop->Idle();
        const auto& documents = docTemplate->GetDocuments();
        return documents.size() == before + 1 ? documents.back() : nullptr;
    }
    template <typename Frame> static Frame* FrameOf(CDocument* document) {
        return document && !document->GetViews().empty()
                   ? dynamic_cast<Frame*>(document->GetViews().front()->GetParentFrame())
                   : nullptr;
    }
    // The labels of the frame's tabs, in order.
    static std::vector<std::string> Labels(DisplayFrame& frame) {
        std::vector<std::string> labels;
        for (int index = 0; index < frame.GetTabWnd().GetTabCount(); ++index) {
            const char* label = nullptr;
            BOOL selected = FALSE;
            CWnd* window = nullptr;
            void* extra = nullptr;
            frame.GetTabWnd().GetTabInfo(index, label, selected, window, extra);
            labels.emplace_back(label ? label : "");
        }
        return labels;
    }
    static int ActiveTab(DisplayFrame& frame) {
        int index = -1;
        return frame.GetTabWnd().GetActiveTab(index) ? index : -1;
    }
    static std::string Caption(const CWnd& frame) {
        char text[256] = {};
        GetWindowText(frame.m_hWnd, text, int(sizeof text));
        return text;
    }
    static bool HasSmallIcon(const CWnd& frame) { return frame.SendMessage(WM_GETICON, ICON_SMALL, 0) != 0; }
    void PressKey(int key, Qt::KeyboardModifiers modifiers) {
        const bool control = modifiers & Qt::ControlModifier;
        if (control) OffscreenHarness::Key(Qt::Key_Control, modifiers, "", true);
        OffscreenHarness::Key(key, modifiers, "", true);
        OffscreenHarness::Key(key, modifiers, "", false);
        if (control) OffscreenHarness::Key(Qt::Key_Control, Qt::NoModifier, "", false);
        // Through the program's loop, whose frames turn keys into their commands.
        desktop->PumpInput();
        desktop->Idle();
    }
    // Switches every optional view of the object off, as its stored display settings would.
    void SwitchViewsOff(const std::string& section) {
        for (const char* key : {"Trend View Enabled", "Host View Enabled", "Protocol View Enabled"})
            App().WriteSettingInt(section, key, 0);
    }
};

const std::vector<std::string> kDeviceTabs{" : Summary", " : Trends", " : Conversations", " : Protocols", " : Log"};
const std::vector<std::string> kNetworkTabs{" : Summary", " : Trends",  " : Conversations",
                                            " : Protocols", " : Layout", " : Log"};

TEST_F(DisplayFramesTest, ADeviceDisplayIsBoundTitledAndIgnoresSaveWhileF1OpensItsHelp) {
    ASSERT_TRUE(StartReplaying());
    std::vector<std::string> opened;
    App().SetHelpOpener([&](const std::string& page) { opened.push_back(page); });
    ExplorerInfo* server = Model().FindDevice("Server");
    ASSERT_NE(server, nullptr);
    auto* document = dynamic_cast<DeviceDoc*>(DoubleClick(server, App().GetDeviceTemplate()));
    ASSERT_NE(document, nullptr);
    DeviceFrm* frame = FrameOf<DeviceFrm>(document);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Labels(*frame), kDeviceTabs);
    EXPECT_TRUE(frame->GetTabWnd().GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(frame->GetTabWnd().GetStyle() & WS_VSCROLL);
    ASSERT_NE(frame->GetLogView(), nullptr);
    EXPECT_EQ(frame->GetLogView()->GetDocument(), nullptr);
    EXPECT_EQ(frame->GetLogView()->m_DocKind, LogView::kDevice);

    // The summary binds the frame each time it asks after the document; a second binding changes
    // nothing.
    for (int binding = 0; binding < 2; ++binding) {
        frame->SetDocument(document);
        desktop->Idle();
        EXPECT_EQ(Labels(*frame), kDeviceTabs);
        EXPECT_EQ(Caption(*frame), server->GetDisplayName());
        EXPECT_TRUE(HasSmallIcon(*frame));
        EXPECT_EQ(ActiveTab(*frame), DeviceFrm::kSummaryTab);
        EXPECT_EQ(frame->GetLogView()->m_DeviceFilter, "Server");
        EXPECT_EQ(frame->GetLogView()->m_FilterType, LogView::kDeviceFilter);
    }
    const auto& windows = App().GetLogDoc()->GetWindows();
    EXPECT_EQ(std::count(windows.begin(), windows.end(), frame->GetLogView()->m_hWnd), 1);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "display-frame-device.png"));

    // Ctrl+S in the summary neither asks nor closes; F1 asks for the device display's page.
    SetFocus(frame->GetActiveView() ? frame->GetActiveView()->m_hWnd : frame->m_hWnd);
    const HWND frameWindow = frame->m_hWnd;
    PressKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(IsWindow(frameWindow));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(App().GetDeviceTemplate()->GetDocuments().back(), document);
    PressKey(Qt::Key_F1, Qt::NoModifier);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].ends_with("/help/topic-1.html") || opened[0].ends_with("/help/index.html")) << opened[0];

    // Closing the window stops the log view's notices.
    const HWND logView = frame->GetLogView()->m_hWnd;
    SendMessage(frameWindow, WM_CLOSE, 0, 0);
    desktop->Idle();
    EXPECT_FALSE(IsWindow(frameWindow));
    EXPECT_EQ(std::count(windows.begin(), windows.end(), logView), 0);
}

TEST_F(DisplayFramesTest, ViewSwitchesRemoveTabsAndAnUnattachedDocumentKeepsTheDefaultTitles) {
    ASSERT_TRUE(StartReplaying());
    SwitchViewsOff("Device\\Gateway");
    App().WriteSettingInt("Network\\Lan", "Active PS Tab", 5);

    auto* device = dynamic_cast<DeviceDoc*>(DoubleClick(Model().FindDevice("Gateway"), App().GetDeviceTemplate()));
    DeviceFrm* deviceFrame = FrameOf<DeviceFrm>(device);
    ASSERT_NE(deviceFrame, nullptr);
    for (int binding = 0; binding < 2; ++binding) {
        deviceFrame->SetDocument(device);
        EXPECT_EQ(Labels(*deviceFrame), (std::vector<std::string>{" : Summary", " : Log"}));
        EXPECT_EQ(ActiveTab(*deviceFrame), 0);
    }
    // The views of the removed tabs went with them.
    EXPECT_EQ(device->GetViews().size(), 1u);
    // A display closed with its document, without WM_CLOSE, stops its log view's notices too.
    const HWND gatewayLog = deviceFrame->GetLogView()->m_hWnd;
    const auto& windows = App().GetLogDoc()->GetWindows();
    EXPECT_EQ(std::count(windows.begin(), windows.end(), gatewayLog), 1);
    device->OnCloseDocument();
    desktop->Idle();
    EXPECT_EQ(std::count(windows.begin(), windows.end(), gatewayLog), 0);

    // The network display may be open from the start already; the interface's is found again.
    ExplorerInfo* lan = Model().FindNetwork("Lan");
    ASSERT_NE(lan, nullptr);
    // The interface's display at start read its switches already; they change as the settings
    // dialog changes them.
    lan->SetTrendViewEnabled(false);
    lan->SetConversationViewEnabled(false);
    lan->SetProtocolViewEnabled(false);
    CFrameWnd* shown = App().GetViewAdmin().OpenNetworkView(lan);
    auto* networkFrame = dynamic_cast<NetworkFrm*>(shown);
    ASSERT_NE(networkFrame, nullptr);
    auto* network = dynamic_cast<NetworkDoc*>(networkFrame->GetActiveDocument());
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->GetActiveTab(), 0);
    networkFrame->SetDocument(network);
    EXPECT_EQ(Labels(*networkFrame), (std::vector<std::string>{" : Summary", " : Layout", " : Log"}));
    EXPECT_EQ(Caption(*networkFrame), "Lan");
    EXPECT_TRUE(HasSmallIcon(*networkFrame));
    EXPECT_EQ(networkFrame->GetLogView()->m_NetworkFilter, "Lan");
    EXPECT_EQ(networkFrame->GetLogView()->m_DocKind, LogView::kNetwork);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "display-frame-network.png"));

    // Frames whose documents were never opened for an object keep every tab and the default title.
    struct Case {
        CMultiDocTemplate* docTemplate;
        std::size_t tabs;
        const char* caption;
    };
    for (const Case& c : {Case{App().GetDeviceTemplate(), kDeviceTabs.size(), "Device View : "},
                          Case{App().GetNetworkTemplate(), kNetworkTabs.size(), "Network View: "}}) {
        SCOPED_TRACE(c.caption);
        CDocument* unattached = c.docTemplate->CreateNewDocument();
        ASSERT_NE(unattached, nullptr);
        CFrameWnd* frame = c.docTemplate->CreateNewFrame(unattached, nullptr);
        ASSERT_NE(frame, nullptr);
        c.docTemplate->InitialUpdateFrame(frame, unattached, TRUE);
        if (auto* deviceFrm = dynamic_cast<DeviceFrm*>(frame))
            deviceFrm->SetDocument(static_cast<DeviceDoc*>(unattached));
        else
            static_cast<NetworkFrm*>(frame)->SetDocument(static_cast<NetworkDoc*>(unattached));
        EXPECT_EQ(Caption(*frame), c.caption);
        Tk3DTabWnd& tabs = static_cast<DisplayFrame*>(frame)->GetTabWnd();
        EXPECT_EQ(tabs.GetTabCount(), int(c.tabs));
        // Its summary switches off every other tab.
        EXPECT_TRUE(tabs.IsTabEnabled(0));
        for (int tab = 1; tab < int(c.tabs); ++tab)
            EXPECT_FALSE(tabs.IsTabEnabled(tab)) << tab;
        EXPECT_FALSE(HasSmallIcon(*frame));
        SendMessage(frame->m_hWnd, WM_CLOSE, 0, 0);
        desktop->Idle();
    }
}

TEST_F(DisplayFramesTest, AClassDisplayShowsItsRememberedTabAndSavingWritesItsSettingsAndClosesIt) {
    ASSERT_TRUE(StartReplaying());
    App().WriteSettingInt("Class\\Hosts", "Active PS Tab", 7);
    ExplorerInfo* hosts = Model().FindClass("Hosts");
    ASSERT_NE(hosts, nullptr);
    auto* document = dynamic_cast<ClassDoc*>(DoubleClick(hosts, App().GetClassTemplate()));
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->IsAttached());
    EXPECT_EQ(document->GetCfgClass(), hosts->GetClass());
    // Without stored settings the class's rate is 0, the scales the displays' defaults.
    EXPECT_EQ(document->GetTrendSettings()->m_UpdateRate, 0);
    EXPECT_EQ(document->GetTrendSettings()->m_ByteScale, 1000);
    EXPECT_EQ(document->GetTrendSettings()->m_PacketScale, 30);
    ClassFrm* frame = FrameOf<ClassFrm>(document);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Labels(*frame), (std::vector<std::string>{" : Summary", " : Layout"}));
    EXPECT_NE(frame->GetLayoutView(), nullptr);
    frame->SetDocument(document);
    EXPECT_EQ(Caption(*frame), "Hosts");
    EXPECT_TRUE(HasSmallIcon(*frame));
    EXPECT_EQ(ActiveTab(*frame), ClassFrm::kSummaryTab);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "display-frame-class.png"));

    // Ctrl+S writes the class's settings and closes its window.
    EXPECT_EQ(StoredSettingCount("Class\\Hosts"), 1u);
    const HWND frameWindow = frame->m_hWnd;
    SetFocus(frame->GetActiveView() ? frame->GetActiveView()->m_hWnd : frameWindow);
    PressKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(IsWindow(frameWindow));
    EXPECT_TRUE(App().GetClassTemplate()->GetDocuments().empty());
    EXPECT_GT(StoredSettingCount("Class\\Hosts"), 1u);
}

TEST_F(DisplayFramesTest, AClassNoLongerConfiguredIsNotFoundAndItsEditCopyComesAndGoes) {
    ASSERT_TRUE(StartReplaying());
    // A display reopened by name, as a saved workspace does, for a class that is gone.
    EXPECT_EQ(App().GetClassTemplate()->OpenDocumentFile("Removed"), nullptr);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Device not found"});
    EXPECT_TRUE(App().GetClassTemplate()->GetDocuments().empty());

    ExplorerInfo* hosts = Model().FindClass("Hosts");
    ASSERT_NE(hosts, nullptr);
    ClassDoc document;
    document.m_bAutoDelete = FALSE;
    EXPECT_FALSE(document.BeginEdit());
    ASSERT_TRUE(document.OnOpenDocument("Hosts"));
    EXPECT_EQ(document.GetTitle(), "Hosts");

    // A discarded copy leaves the live class as it was.
    ASSERT_TRUE(document.BeginEdit());
    ASSERT_NE(document.GetEditCopy(), nullptr);
    EXPECT_NE(document.GetCfgClass(), hosts->GetClass());
    document.GetCfgClass()->SetDescription("discarded");
    EXPECT_TRUE(document.DiscardEdit());
    EXPECT_EQ(document.GetEditCopy(), nullptr);
    EXPECT_EQ(document.GetCfgClass(), hosts->GetClass());
    EXPECT_NE(hosts->GetClass()->GetDescription(), "discarded");

    // A committed copy is the class the model and the document know from then on.
    ASSERT_TRUE(document.BeginEdit());
    ExplorerInfo* copy = document.GetEditCopy();
    document.GetCfgClass()->SetDescription("committed");
    EXPECT_TRUE(document.CommitEdit());
    EXPECT_EQ(document.GetEditCopy(), nullptr);
    EXPECT_EQ(Model().FindClass("Hosts"), copy);
    EXPECT_EQ(document.GetExplorerInfo(), copy);
    EXPECT_EQ(Model().FindClass("Hosts")->GetClass()->GetDescription(), "committed");
    EXPECT_FALSE(document.CommitEdit());

    // A new class has a record of its own until it is committed.
    ClassDoc fresh;
    fresh.m_bAutoDelete = FALSE;
    ASSERT_TRUE(fresh.OnNewDocument());
    EXPECT_TRUE(fresh.IsAttached());
    ASSERT_NE(fresh.GetCfgClass(), nullptr);
}

} // namespace
} // namespace vq::test
