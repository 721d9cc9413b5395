/*
 * Opens, finds again, brings forward and closes the program's document windows and tool dialogs.
 * An open call checks its argument, and for most subjects asks Find for a document that already
 * shows it; otherwise Create builds the document and its frame from a NewWindow description. The
 * device, class and network editors first close the subject's display windows with posted
 * messages, which take effect later. Templates and service states come from the application
 * object, while this class keeps the shared icons, the handle of the settings frame and the
 * dialogs that may be open only once.
 */
#include "shell/ViewAdmin.h"

#include "config/CCfgDevice.h"
#include "config/CCfgLogGroup.h"
#include "config/CCfgNet.h"
#include "config/CCfgOstrelix.h"
#include "events/ActiveTestManager.h"
#include "events/CDlg_ActiveTest.h"
#include "events/CDlg_ActiveTestMonitor.h"
#include "events/CDlg_LogActivity.h"
#include "events/LogDoc.h"
#include "events/LogGroupDoc.h"
#include "events/LogTemplateDoc.h"
#include "events/LogView.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/View.h"
#include "platform/gui/Icon.h"
#include "platform/gui/MessageBox.h"
#include "shell/CDisplayDoc.h"
#include "shell/CDlgNames.h"
#include "events/CDlgTrace.h"
#include "shell/COstrelixApp.h"
#include "shell/EventDoc.h"
#include "shell/ReportDoc.h"
#include "shell/ShellTexts.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

#include <cassert>
#include <vector>

namespace vq {
namespace {

// A device with this address type gets no display window; the refusal is posted to the event log
// instead.
constexpr int kNoAddressType = 0;
// The address types a trace can follow.
constexpr int kIpAddressType = 2;
constexpr int kDomainNameType = 3;
// The adapter index of a network that is not in use, which can be neither displayed nor logged.
constexpr int kNoAdapter = -1;
// The numbers of system events, posted with the name of the object concerned as their text.
constexpr int kDeviceWithoutAddressType = 280;
constexpr int kCannotStartLogging = 609;

// Null when the document has no view, as with a document made by StartLogging, so callers test the
// result before using it.
CFrameWnd* FirstViewFrame(const CDocument& document) {
    const auto& views = document.GetViews();
    return views.empty() ? nullptr : views.front()->GetParentFrame();
}

// A document shows an object when the object it displays or edits is that record.
auto Showing(const ExplorerInfo* object) {
    // The pointer is captured by value, so the test outlives this call. It compares the record's
    // address and not its name, and a document that is not a CDisplayDoc never matches.
    return [object](CDocument& document) {
        const auto* display = dynamic_cast<const CDisplayDoc*>(&document);
        return display && display->GetExplorerInfo() == object;
    };
}

// A frame with a caption of its own keeps it: the class library would put the document's title
// back at every activation.
void SetCaption(CFrameWnd& frame, const std::string& caption) {
    // The style bit is cleared before the text is set, so that no later title update replaces the
    // caption.
    const auto style = GetWindowLongPtr(frame.m_hWnd, GWL_STYLE);
    SetWindowLongPtr(frame.m_hWnd, GWL_STYLE, style & ~std::intptr_t(FWS_ADDTOTITLE));
    frame.SetWindowText(caption.c_str());
}

void ShowMessage(const std::string& text, UINT icon) {
    CWinApp* app = AfxGetApp();
    // Before the main window exists the message box is opened without an owner.
    const HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : 0;
    MessageBox(owner, text.c_str(), ResourceString(IDS_APP_TITLE).c_str(), MB_OK | icon);
}

} // namespace

// The constructing thread becomes the one AssertMainThread accepts, so the object has to be made
// on the main thread.
ViewAdmin::ViewAdmin(COstrelixApp& app) : m_App(app), m_Thread(std::this_thread::get_id()) {}

ViewAdmin::~ViewAdmin() {
    // Each dialog forgets itself as its window goes.
    if (m_LogActivity && m_LogActivity->m_hWnd) m_LogActivity->DestroyWindow();
    if (m_Monitor && m_Monitor->m_hWnd) m_Monitor->DestroyWindow();
    // ConfigIcon loads these at first use, so either may still be null.
    for (HICON icon : {m_ConfigIcon, m_ReportIcon})
        if (icon) DestroyIcon(icon);
}

void ViewAdmin::AssertMainThread() const {
    // With NDEBUG defined the assert vanishes and the call checks nothing.
    assert(std::this_thread::get_id() == m_Thread && "windows are made and closed on the main thread only");
}

// Walks the template's documents for the first one that passes the test and, if a view class is
// given, whose first view is of that class. A null answer has two meanings, told apart by ended:
// false means that the caller may open a new window, true that a matching document exists without
// a view and the caller should open nothing.
CDocument* ViewAdmin::Find(CMultiDocTemplate* docTemplate, const std::function<bool(CDocument&)>& shows,
                           const RuntimeClass* viewClass, bool& ended) const {
    ended = false;
    if (!docTemplate) return nullptr;
    for (CDocument* document : docTemplate->GetDocuments()) {
        // The test runs before the views are looked at, so a document of another subject without
        // views does not end the search.
        if (!shows(*document)) continue;
        const auto& views = document->GetViews();
        if (views.empty()) {
            ended = true;
            return nullptr;
        }
        // A matching document with another kind of view is passed over, and the walk goes on.
        if (!viewClass || views.front()->IsKindOf(*viewClass)) return document;
    }
    return nullptr;
}

// False when the document has no view or no frame above it. OpenSystemSettings relies on this to
// try the next document.
bool ViewAdmin::Activate(CDocument& document) {
    // A display view sits in a tab window and a configuration view straight in its frame: the
    // frame is the nearest one above the view either way.
    CFrameWnd* frame = FirstViewFrame(document);
    if (!frame) return false;
    frame->ActivateFrame();
    return true;
}

// Builds a window in a fixed order: the document is made and opened under its name, bound to its
// subject, given a frame, and then given icon, title and caption. Null means that no window was
// made; until the frame exists a failure deletes the document here, as nothing else would.
CDocument* ViewAdmin::Create(CMultiDocTemplate* docTemplate, const NewWindow& window) {
    if (!docTemplate) return nullptr;
    CDocument* document = docTemplate->CreateNewDocument();
    if (!document) return nullptr;
    if (!document->OnOpenDocument(window.name.c_str())) {
        delete document;
        return nullptr;
    }
    // A display opened under its object's name is found again by that name in a saved workspace.
    if (window.keepName) document->SetPathName(window.name.c_str());
    // The subject is attached before the frame is created, so the views find it from their first
    // update on.
    if (window.bind) window.bind(*document);
    CFrameWnd* frame = docTemplate->CreateNewFrame(document, nullptr);
    if (!frame) {
        delete document;
        return nullptr;
    }
    docTemplate->InitialUpdateFrame(frame, document, TRUE);
    if (window.icon) frame->SendMessage(WM_SETICON, ICON_SMALL, LPARAM(window.icon));
    // The title is set before the caption: while the frame still takes its text from the document,
    // a title set later could replace the caption.
    document->SetTitle(window.title.c_str());
    if (!window.caption.empty()) SetCaption(*frame, window.caption);
    frame->ActivateFrame();
    return document;
}

// Makes a new window at each call, without looking for one that already shows the device. False
// for a null device, one without a device record, one without an address type, or a window that
// could not be made.
bool ViewAdmin::OpenDeviceView(ExplorerInfo* device) {
    AssertMainThread();
    const CCfgDevice* record = device ? device->GetDevice() : nullptr;
    if (!record) return false;
    if (record->GetAddressType() == kNoAddressType) {
        if (LogDoc* log = m_App.GetLogDoc()) log->PostSystemEvent(kDeviceWithoutAddressType, device->m_Name);
        return false;
    }
    return Create(m_App.GetDeviceTemplate(),
                  {.name = device->m_Name,
                   .bind = [device](CDocument& document) { static_cast<CDisplayDoc&>(document).Bind(device); },
                   .title = device->GetDisplayName(),
                   .keepName = true}) != nullptr;
}

// Unlike a device, a class has one display window: a second call brings the first forward.
bool ViewAdmin::OpenClassView(ExplorerInfo* cfgClass) {
    AssertMainThread();
    if (!cfgClass) return false;
    bool ended = false;
    CMultiDocTemplate* classes = m_App.GetClassTemplate();
    // The view class narrows the search to documents whose first view is the class template's own
    // kind.
    if (CDocument* open = Find(classes, Showing(cfgClass), classes ? classes->GetViewClass() : nullptr, ended))
        return Activate(*open);
    // A matching document without a view blocks a second one, so nothing is opened.
    if (ended) return false;
    return Create(m_App.GetClassTemplate(),
                  {.name = cfgClass->m_Name,
                   .bind = [cfgClass](CDocument& document) {
                       static_cast<CDisplayDoc&>(document).Bind(cfgClass);
                   },
                   .title = cfgClass->GetDisplayName(),
                   .caption = ResourceString(IDS_CLASS_VIEW_CAPTION) + cfgClass->m_Name,
                   .keepName = true}) != nullptr;
}

// Answers the frame of the new window, or null when the object has no network record, the network
// has no adapter, or the window could not be made. Only the missing adapter is told to the user.
CFrameWnd* ViewAdmin::OpenNetworkView(ExplorerInfo* network) {
    AssertMainThread();
    const CCfgNet* record = network ? network->GetNetwork() : nullptr;
    if (!record) return nullptr;
    if (record->GetAdapterIndex() == kNoAdapter) {
        std::string text = ResourceString(IDS_NETWORK_NOT_IN_USE);
        // The two characters of the first placeholder give way to the name: a text "%1 is idle"
        // and a network "Lab" make "Lab is idle". A text without the placeholder is shown as it
        // is.
        if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, network->m_Name);
        ShowMessage(text, MB_ICONSTOP);
        return nullptr;
    }
    CDocument* document =
        Create(m_App.GetNetworkTemplate(),
               {.name = network->m_Name,
                .bind = [network](CDocument& opened) { static_cast<CDisplayDoc&>(opened).Bind(network); },
                .title = network->GetDisplayName(),
                .keepName = true});
    return document ? FirstViewFrame(*document) : nullptr;
}

// Loads the icon at first use and keeps it in the caller's member, so the frames share one handle
// that the destructor frees. A failed load leaves the member null, and the next call tries again.
static HICON ConfigIcon(HICON& cached, UINT id) {
    if (!cached) cached = LoadIcon(id, 16, 16);
    return cached;
}

// Brings an open editor of the device forward, or closes the device's displays and opens a new
// editor.
void ViewAdmin::OpenDeviceConfig(ExplorerInfo* device) {
    AssertMainThread();
    if (!device) return;
    bool ended = false;
    if (CDocument* open = Find(m_App.GetDeviceConfigTemplate(), Showing(device), nullptr, ended)) {
        Activate(*open);
        return;
    }
    if (ended) return;
    // This must come before Create: the call also collects configuration windows of the device,
    // and run afterwards it would close the new editor. The closes are posted, so the display
    // windows are normally still there while the editor is made.
    CloseDeviceViews(device);
    Create(m_App.GetDeviceConfigTemplate(),
           {.name = device->m_Name,
            .bind =
                [device](CDocument& document) {
                    auto& deviceDoc = static_cast<CDisplayDoc&>(document);
                    deviceDoc.Bind(device);
                    // Editing starts on the record just bound, so Bind has to come first.
                    deviceDoc.BeginEdit();
                },
            .icon = ConfigIcon(m_ConfigIcon, IDI_CONFIG_FRAME),
            .title = device->m_Name,
            .caption = ResourceString(IDS_CONFIGURE_CAPTION) + device->m_Name});
}

// Takes the same steps as OpenDeviceConfig, with the class's own templates.
void ViewAdmin::OpenClassConfig(ExplorerInfo* cfgClass) {
    AssertMainThread();
    if (!cfgClass) return;
    bool ended = false;
    if (CDocument* open =
            Find(m_App.GetClassConfigTemplate(), Showing(cfgClass), nullptr, ended)) {
        Activate(*open);
        return;
    }
    if (ended) return;
    // Run after Create, this would find the new editor as the first match and close it.
    CloseClassViews(cfgClass);
    Create(m_App.GetClassConfigTemplate(),
           {.name = cfgClass->m_Name,
            .bind =
                [cfgClass](CDocument& document) {
                    auto& classDoc = static_cast<CDisplayDoc&>(document);
                    classDoc.Bind(cfgClass);
                    classDoc.BeginEdit();
                },
            .icon = ConfigIcon(m_ConfigIcon, IDI_CONFIG_FRAME),
            .title = cfgClass->m_Name,
            .caption = ResourceString(IDS_CONFIGURE_CAPTION) + cfgClass->m_Name});
}

// Takes the same steps as OpenDeviceConfig, with the network's own templates.
void ViewAdmin::OpenNetworkConfig(ExplorerInfo* network) {
    AssertMainThread();
    if (!network) return;
    bool ended = false;
    if (CDocument* open =
            Find(m_App.GetNetworkConfigTemplate(), Showing(network), nullptr, ended)) {
        Activate(*open);
        return;
    }
    if (ended) return;
    // The network's displays go in any case; CloseNetworkViews leaves its configuration windows
    // alone while the network is being logged.
    CloseNetworkViews(network);
    Create(m_App.GetNetworkConfigTemplate(),
           {.name = network->m_Name,
            .bind =
                [network](CDocument& document) {
                    auto& networkDoc = static_cast<CDisplayDoc&>(document);
                    networkDoc.Bind(network);
                    networkDoc.BeginEdit();
                },
            .icon = ConfigIcon(m_ConfigIcon, IDI_CONFIG_FRAME),
            .title = network->m_Name,
            .caption = ResourceString(IDS_CONFIGURE_CAPTION) + network->m_Name});
}

// One event editor may be open at a time, whatever event it edits; while it is, the call does
// nothing.
void ViewAdmin::OpenEventConfig(EventInfo* event, CView* owner) {
    AssertMainThread();
    if (!event || m_App.IsEventEditorOpen()) return;
    auto* document = dynamic_cast<EventDoc*>(Create(m_App.GetEventTemplate(),
                                                    {.bind =
                                                         [event, owner](CDocument& opened) {
                                                             auto& eventDoc = static_cast<EventDoc&>(opened);
                                                             // The event and its owner view are set before the
                                                             // frame is made, so the editor's views can read them
                                                             // as they start.
                                                             eventDoc.SetEventInfo(event);
                                                             eventDoc.SetOwnerView(owner);
                                                         },
                                                     .icon = ConfigIcon(m_ConfigIcon, IDI_CONFIG_FRAME)}));
    if (!document) return;
    // The title comes from the document once it knows its event, so it is set after Create and not
    // through the description.
    const std::string title = document->GetTitleText();
    document->SetTitle(title.c_str());
    if (CFrameWnd* frame = FirstViewFrame(*document)) SetCaption(*frame, title);
}

// One log group editor may be open at a time; while it is, a call for another group does nothing
// either.
void ViewAdmin::OpenLogGroupConfig(CCfgLogGroup* group) {
    AssertMainThread();
    if (!group || m_App.IsLogGroupEditorOpen()) return;
    const std::string name = group->GetName();
    // The document loads the group it is opened under: opened under no name it would look for none.
    auto* document = dynamic_cast<LogGroupDoc*>(Create(m_App.GetLogGroupTemplate(),
                                                        {.name = name,
                                                         .icon = ConfigIcon(m_ConfigIcon, IDI_CONFIG_FRAME),
                                                         .title = name}));
    if (document)
        if (CFrameWnd* frame = FirstViewFrame(*document)) SetCaption(*frame, document->GetGroupName());
}

// An empty name stands for the view of all events, any other name for the view of that log group.
// A view already open for the same choice is brought forward.
void ViewAdmin::OpenLogView(const std::string& groupName) {
    AssertMainThread();
    const auto same = [&groupName](CDocument& document) {
        const auto* log = dynamic_cast<const LogTemplateDoc*>(&document);
        // A document not yet set up has no dependable kind or name to compare, so it does not
        // count as a match.
        if (!log || !log->m_SetUp) return false;
        return groupName.empty() ? log->m_ViewKind == LogView::kAllEvents
                                 : log->m_ViewKind == LogView::kLogGroup && log->m_ViewName == groupName;
    };
    bool ended = false;
    if (CDocument* open = Find(m_App.GetLogTemplate(), same, nullptr, ended)) {
        Activate(*open);
        return;
    }
    if (ended) return;
    LogDoc* log = m_App.GetLogDoc();
    Create(m_App.GetLogTemplate(), {.name = groupName,
                                    .bind =
                                        [log](CDocument& document) {
                                            auto& logDoc = static_cast<LogTemplateDoc&>(document);
                                            // Marking the document as set up lets the search above
                                            // find it at the next call.
                                            logDoc.m_SetUp = true;
                                            logDoc.m_Log = log;
                                        },
                                    .title = groupName,
                                    .caption = ResourceString(IDS_LOG_VIEW_CAPTION) + groupName});
}

// One editor per report, told apart by name. The report is loaded while the document is bound,
// before the frame exists.
void ViewAdmin::OpenReportConfig(const std::string& reportName) {
    AssertMainThread();
    const auto same = [&reportName](CDocument& document) {
        const auto* report = dynamic_cast<const ReportDoc*>(&document);
        return report && report->GetReportName() == reportName;
    };
    bool ended = false;
    if (CDocument* open = Find(m_App.GetReportTemplate(), same, nullptr, ended)) {
        Activate(*open);
        return;
    }
    if (ended) return;
    Create(m_App.GetReportTemplate(),
           {.bind = [reportName](CDocument& document) { static_cast<ReportDoc&>(document).OpenReport(reportName); },
            .icon = ConfigIcon(m_ReportIcon, IDI_REPORT_FRAME),
            .title = reportName,
            .caption = ResourceString(IDS_CONFIGURE_CAPTION) + reportName});
}

// Looks for the settings window in two ways before making one: through the template's documents,
// then through the remembered frame handle.
void ViewAdmin::OpenSystemSettings() {
    AssertMainThread();
    CMultiDocTemplate* settings = m_App.GetSystemSettingsTemplate();
    if (!settings) return;
    for (CDocument* document : settings->GetDocuments())
        if (Activate(*document)) return;
    // The window is made without a document, so it is found again by its frame.
    if (IsWindow(m_SettingsFrame))
        if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(m_SettingsFrame))) {
            frame->ActivateFrame();
            return;
        }
    CFrameWnd* frame = settings->CreateNewFrame(nullptr, nullptr);
    if (!frame) return;
    // The handle is kept, not the frame pointer: IsWindow can tell whether a handle still names a
    // window, while a pointer would dangle once the frame is gone.
    m_SettingsFrame = frame->m_hWnd;
    settings->InitialUpdateFrame(frame, nullptr, TRUE);
    frame->SendMessage(WM_SETICON, ICON_SMALL, LPARAM(ConfigIcon(m_ConfigIcon, IDI_CONFIG_FRAME)));
    // A frame that does have an active document takes its title from it; one without gets a
    // caption of its own.
    if (CDocument* document = frame->GetActiveDocument())
        document->SetTitle(ResourceString(IDS_SETTINGS_TITLE).c_str());
    else
        SetCaption(*frame, ResourceString(IDS_SETTINGS_TITLE));
}

// Brings forward the first network window that holds a view of the template's own class, at any
// place among the document's views, and answers its frame. Null when there is none.
CFrameWnd* ViewAdmin::ActivateNetworkDisplay() {
    AssertMainThread();
    CMultiDocTemplate* networks = m_App.GetNetworkTemplate();
    const RuntimeClass* summary = networks ? networks->GetViewClass() : nullptr;
    if (!summary) return nullptr;
    for (CDocument* document : networks->GetDocuments())
        for (CView* view : document->GetViews())
            if (view->IsKindOf(*summary)) {
                CFrameWnd* frame = view->GetParentFrame();
                if (frame) frame->ActivateFrame();
                return frame;
            }
    return nullptr;
}

// Makes a document without a frame, so logging shows no window. Such a document has no view, and
// therefore CloseWindows finds no frame to close for it.
CDocument* ViewAdmin::StartLogging(CMultiDocTemplate* docTemplate, ExplorerInfo* object) {
    CDocument* document = docTemplate ? docTemplate->CreateNewDocument() : nullptr;
    if (!document) return nullptr;
    if (!document->OnOpenDocument(object->m_Name.c_str())) {
        delete document;
        return nullptr;
    }
    return document;
}

// False means that logging is not available: no device, no template, or CSV logging switched off.
// Past those checks the answer is true, and log files that cannot be opened are reported as a
// system event.
bool ViewAdmin::StartDeviceLogging(ExplorerInfo* device) {
    AssertMainThread();
    CMultiDocTemplate* logging = m_App.GetDeviceLoggingTemplate();
    if (!device || !logging || !m_App.IsCsvLoggingEnabled()) return false;
    // A device already being logged keeps its document; a second one would log the same device
    // twice.
    for (CDocument* document : logging->GetDocuments())
        if (Showing(device)(*document)) return true;
    auto* document = static_cast<CDisplayDoc*>(StartLogging(logging, device));
    if (document && !document->OpenLogFiles())
        m_App.LogSystemEvent(kCannotStartLogging, device->m_Name);
    return true;
}

// Answers 0 when logging is not available, -1 when the network has no record or no adapter, and 1
// otherwise. Log files that cannot be opened are reported as a system event.
int ViewAdmin::StartNetworkLogging(ExplorerInfo* network) {
    AssertMainThread();
    CMultiDocTemplate* logging = m_App.GetNetworkLoggingTemplate();
    if (!network || !logging || !m_App.IsCsvLoggingEnabled()) return 0;
    // Tested before the running documents, so a network without an adapter gives -1 even if a
    // document for it exists.
    if (const CCfgNet* record = network->GetNetwork(); !record || record->GetAdapterIndex() == kNoAdapter) return -1;
    for (CDocument* document : logging->GetDocuments())
        if (Showing(network)(*document)) return 1;
    auto* document = static_cast<CDisplayDoc*>(StartLogging(logging, network));
    if (document && !document->OpenLogFiles())
        m_App.LogSystemEvent(kCannotStartLogging, network->m_Name);
    return 1;
}

// Closes the windows of the matching documents. With send the closes are handled before the call
// returns; without it they wait in the message queue, and the caller goes on while the windows
// still exist.
void ViewAdmin::CloseWindows(CMultiDocTemplate* docTemplate, const std::function<bool(CDocument&)>& shows,
                             bool send, bool firstOnly) {
    if (!docTemplate) return;
    // A sent close takes its document along, so the walk goes over handles taken beforehand.
    std::vector<HWND> frames;
    for (CDocument* document : docTemplate->GetDocuments()) {
        if (!shows(*document)) continue;
        if (CFrameWnd* frame = FirstViewFrame(*document)) frames.push_back(frame->m_hWnd);
        // The first match ends the walk even when it has no frame, in which case nothing is
        // closed.
        if (firstOnly) break;
    }
    for (HWND frame : frames) {
        // Handling one sent close may have destroyed a later window of the list.
        if (!IsWindow(frame)) continue;
        if (send)
            ::vq::SendMessage(frame, WM_CLOSE, 0, 0);
        else
            PostMessage(frame, WM_CLOSE, 0, 0);
    }
}

// Closes all displays of the device but at most one configuration window.
void ViewAdmin::CloseDeviceViews(ExplorerInfo* device) {
    AssertMainThread();
    if (!device) return;
    // A device made on the fly goes with the last document that shows it, which may be the editor
    // opened after these windows close.
    CloseWindows(m_App.GetDeviceTemplate(), Showing(device), false);
    CloseWindows(m_App.GetDeviceConfigTemplate(), Showing(device), false, true);
}

void ViewAdmin::CloseNetworkViews(ExplorerInfo* network) {
    AssertMainThread();
    if (!network) return;
    CloseWindows(m_App.GetNetworkTemplate(), Showing(network), false);
    // While a document logs the network, the call ends here and leaves the configuration window
    // open.
    if (CMultiDocTemplate* logging = m_App.GetNetworkLoggingTemplate())
        for (CDocument* document : logging->GetDocuments())
            if (Showing(network)(*document)) return;
    CloseWindows(m_App.GetNetworkConfigTemplate(), Showing(network), false, true);
}

// At most one display and one configuration window are closed, matching the one of each that the
// open calls allow.
void ViewAdmin::CloseClassViews(ExplorerInfo* cfgClass) {
    AssertMainThread();
    if (!cfgClass) return;
    CloseWindows(m_App.GetClassTemplate(), Showing(cfgClass), false, true);
    CloseWindows(m_App.GetClassConfigTemplate(), Showing(cfgClass), false, true);
}

void ViewAdmin::CloseLogGroupViews(const CCfgLogGroup* group) {
    if (group) CloseLogGroupViews(group->GetName());
}

// Looks at the views, not the documents, since the group name belongs to the LogView. The handles
// are collected first and the closes posted after the walk.
void ViewAdmin::CloseLogGroupViews(const std::string& name) {
    AssertMainThread();
    if (!m_App.GetLogTemplate()) return;
    std::vector<HWND> frames;
    for (CDocument* document : m_App.GetLogTemplate()->GetDocuments())
        for (CView* view : document->GetViews())
            if (auto* log = dynamic_cast<LogView*>(view); log && log->GetLogGroupName() == name)
                if (CFrameWnd* frame = view->GetParentFrame()) frames.push_back(frame->m_hWnd);
    for (HWND frame : frames)
        PostMessage(frame, WM_CLOSE, 0, 0);
}

// Closes the displays of devices whose record is transient; their configuration windows stay.
void ViewAdmin::CloseTransientDeviceViews() {
    AssertMainThread();
    CloseWindows(
        m_App.GetDeviceTemplate(),
        [](CDocument& document) {
            const auto* device = dynamic_cast<const CDisplayDoc*>(&document);
            return device && device->GetExplorerInfo() && device->GetExplorerInfo()->IsTransient();
        },
        false);
}

// Closes the editors and the settings window with sent messages, so that they have been handled
// when the call returns. Network editors come last.
void ViewAdmin::CloseConfigWindows() {
    AssertMainThread();
    const auto any = [](CDocument&) { return true; };
    for (CMultiDocTemplate* docTemplate : {m_App.GetDeviceConfigTemplate(), m_App.GetClassConfigTemplate(),
                                           m_App.GetEventTemplate(), m_App.GetLogGroupTemplate()})
        CloseWindows(docTemplate, any, true);
    CloseWindows(m_App.GetSystemSettingsTemplate(), any, true);
    // Reaches a settings frame without a document, which the walk over the template's documents
    // cannot find.
    if (IsWindow(m_SettingsFrame)) {
        // The program's end keeps no unsaved setting, as it keeps no other editor's, and asks nothing.
        ::vq::SendMessage(m_SettingsFrame, WM_DISCARD_SETTINGS, 0, 0);
        ::vq::SendMessage(m_SettingsFrame, WM_CLOSE, 0, 0);
    }
    // With the handle forgotten, the next OpenSystemSettings makes a new frame.
    m_SettingsFrame = 0;
    CloseWindows(m_App.GetNetworkConfigTemplate(), any, true);
}

// Turns a service that is not running into a message for the user. True tells the caller to stop.
bool ViewAdmin::ServiceRefused(bool running) const {
    if (running) return false;
    ShowMessage(ResourceString(IDS_FEATURE_NOT_AVAILABLE), 0);
    return true;
}

// The monitor must be in state 1, running, or the user is told and no dialog opens.
void ViewAdmin::OpenTraceDialog(const std::string& target, const std::string& device, const std::string& detail) {
    AssertMainThread();
    if (ServiceRefused(m_App.GetMonitorState() == 1)) return;
    auto* dialog = new CDlgTrace;
    // The texts are set before Create, so they are in place when the window starts up.
    dialog->m_Target = target;
    dialog->m_Device = device;
    dialog->m_Detail = detail;
    // Owned by the main window, so that its close takes the trace window and its worker with it.
    if (!dialog->Create(IDD_TRACE, m_App.m_pMainWnd)) {
        // No window was made that could take the object along, so it is deleted here.
        delete dialog;
        return;
    }
    ShowWindow(dialog->m_hWnd, SW_SHOW);
}

// Opens a trace for types 2 and 3, an IP address or a domain name. Any other type gets a message
// over the given owner window, and a device without a record is ignored.
void ViewAdmin::OpenDeviceTraceDialog(const ExplorerInfo& device, HWND owner) {
    const CCfgDevice* record = device.GetDevice();
    if (!record) return;
    const int type = record->GetAddressType();
    if (type != kIpAddressType && type != kDomainNameType) {
        MessageBox(owner, ResourceString(IDS_NO_TRACE).c_str(), ResourceString(IDS_APP_TITLE).c_str(), MB_OK);
        return;
    }
    OpenTraceDialog(record->GetAddress(), device.m_Name, device.GetDescription());
}

void ViewAdmin::OpenActiveTestDialog(const std::string& address, const std::string& name, const std::string& detail) {
    AssertMainThread();
    if (ServiceRefused(m_App.AreActiveTestsRunning())) return;
    auto* dialog = new CDlg_ActiveTest(address, name, detail);
    // Owned by the main window, whose end takes it along.
    if (dialog->Open(m_App.m_pMainWnd)) dialog->PingOnce();
}

// The null test comes first, so a missing device gives no message even when active tests are not
// running.
void ViewAdmin::OpenDeviceActiveTestDialog(ExplorerInfo* device) {
    AssertMainThread();
    if (!device || ServiceRefused(m_App.AreActiveTestsRunning())) return;
    auto* dialog = new CDlg_ActiveTest(*device);
    if (dialog->Open(m_App.m_pMainWnd)) dialog->PingOnce();
}

// Answers the dialog only when this call opened it. If one is already open it is activated and the
// answer is null, so null does not mean that no monitor dialog exists.
CDlg_ActiveTestMonitor* ViewAdmin::OpenActiveTestMonitor() {
    AssertMainThread();
    if (ServiceRefused(m_App.AreActiveTestsRunning())) return nullptr;
    if (m_Monitor) {
        SetActiveWindow(m_Monitor->m_hWnd);
        return nullptr;
    }
    const ActiveTestManager* manager = m_App.GetActiveTestManager();
    // Without a manager the dialog is given thread id 0.
    auto* dialog = new CDlg_ActiveTestMonitor(manager ? manager->GetThreadId() : 0);
    if (!dialog->Open()) return nullptr;
    // Remembered only after Open succeeded, so a failed attempt does not block the next one.
    m_Monitor = dialog;
    return dialog;
}

void ViewAdmin::OpenLogActivity() {
    AssertMainThread();
    const CCfgOstrelix* root = m_App.GetRootRecord();
    // Without a root record, or with its event entries set to 0, there is no activity to show and
    // the call does nothing.
    if (!root || root->GetEventEntries() == 0) return;
    // One dialog at a time: a second call activates the one that is open.
    if (m_LogActivity) {
        SetActiveWindow(m_LogActivity->m_hWnd);
        return;
    }
    auto* dialog = new CDlg_LogActivity(m_App.GetLogDoc());
    if (dialog->Open()) m_LogActivity = dialog;
}

void ViewAdmin::OpenNamesDialog(const std::string& dnsName, const std::string& ip, const std::string& ipx,
                                const std::string& mac, int) {
    // No pointer is kept here, so a further call opens another dialog beside the first.
    AssertMainThread();
    (new CDlgNames(m_App, dnsName, ip, ipx, mac))->Open(m_App.m_pMainWnd);
}

} // namespace vq
