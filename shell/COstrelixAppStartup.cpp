// The application object's start-up: from an empty process to a running monitor with the main
// window shown, in the order the rest of the shell relies on.
#include "config/CCfgNet.h"
#include "config/CCfgOstrelix.h"
#include "config/CConfig.h"
#include "events/LogDoc.h"
#include "events/LogFrm.h"
#include "events/LogGroupDoc.h"
#include "events/LogTemplateDoc.h"
#include "events/LogView.h"
#include "platform/classlib/CommandLineInfo.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/core/OwnerOnly.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/registry/Registry.h"
#include "shell/CDisplayDoc.h"
#include "shell/CMainFrame.h"
#include "shell/EventDoc.h"
#include "shell/ShellFunctions.h"
#include "shell/COstrelixApp.h"
#include "shell/OutputWindow.h"
#include "shell/ReportDoc.h"
#include "shell/ShellTexts.h"
#include "shell/ShortcutWindow.h"
#include "shell/StartupDialogs.h"
#include "model/COstrelixSystemDoc.h"
#include "model/FileNames.h"
#include "shell/res/VorquelIds.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace vq {

namespace {

// The MAC address of the one adapter a replay has, and the interface a database gains for it.
constexpr const char* kReplayMac = "02:00:00:00:00:01";
constexpr const char* kReplayNetwork = "Replay";

// The names of the clipboard formats, in the order they are registered.
constexpr UINT kClipboardNames[COstrelixApp::kClipboardFormatCount] = {
    IDS_CLIP_DEVICE, IDS_CLIP_CLASS, IDS_CLIP_NETWORK, IDS_CLIP_LOG_GROUP, IDS_CLIP_LOG_GROUP_LEVEL};

// A class the program has not named leaves the template unable to make that part: its windows
// do not open.
CMultiDocTemplate* AddTemplate(COstrelixApp& app, const RuntimeClass* document, const RuntimeClass* view,
                               const RuntimeClass* frame) {
    auto docTemplate = std::make_unique<CMultiDocTemplate>(IDR_MAINFRAME, document, frame, view);
    CMultiDocTemplate* kept = docTemplate.get();
    app.AddDocTemplate(std::move(docTemplate));
    return kept;
}

// The classes of a window that lives above the shell, named by the program before start-up.
struct WindowClasses {
    const RuntimeClass* document = nullptr;
    const RuntimeClass* frame = nullptr;
    const RuntimeClass* view = nullptr;

    // A null class keeps the one there is.
    void Override(const RuntimeClass* newDocument, const RuntimeClass* newFrame, const RuntimeClass* newView) {
        if (newDocument) document = newDocument;
        if (newFrame) frame = newFrame;
        if (newView) view = newView;
    }
};

WindowClasses& TheSettingsClasses() {
    static WindowClasses classes;
    return classes;
}

// By COstrelixApp::EditorWindow; a null document is the template's own.
WindowClasses& TheEditorClasses(COstrelixApp::EditorWindow window) {
    static WindowClasses classes[] = {{}, {.document = &EventDoc::Class()}, {}, {}, {}, {}};
    return classes[std::size_t(window)];
}

CMultiDocTemplate* AddEditorTemplate(COstrelixApp& app, COstrelixApp::EditorWindow window,
                                     const RuntimeClass& document) {
    const WindowClasses& classes = TheEditorClasses(window);
    return AddTemplate(app, classes.document ? classes.document : &document, classes.view, classes.frame);
}

// By COstrelixApp::DisplayWindow. Without the classes from above, a document makes no requests.
WindowClasses& TheDisplayClasses(COstrelixApp::DisplayWindow window) {
    static WindowClasses classes[] = {{.document = &CDisplayDoc::Class()},
                                      {.document = &CDisplayDoc::Class()},
                                      {.document = &CDisplayDoc::Class()}};
    return classes[std::size_t(window)];
}

CMultiDocTemplate* AddDisplayTemplate(COstrelixApp& app, COstrelixApp::DisplayWindow window) {
    const WindowClasses& classes = TheDisplayClasses(window);
    return AddTemplate(app, classes.document, classes.view, classes.frame);
}

// The frame and view of the CSV-logging templates, whose documents are the displays'.
WindowClasses& TheLoggingClasses() {
    static WindowClasses classes;
    return classes;
}

} // namespace

void COstrelixApp::SetSystemSettingsClasses(const RuntimeClass* document, const RuntimeClass* frame,
                                            const RuntimeClass* view) {
    TheSettingsClasses() = {document, frame, view};
}

void COstrelixApp::SetLoggingClasses(const RuntimeClass* frame, const RuntimeClass* view) {
    TheLoggingClasses().Override(nullptr, frame, view);
}

void COstrelixApp::SetEditorClasses(EditorWindow window, const RuntimeClass* document, const RuntimeClass* frame,
                                    const RuntimeClass* view) {
    TheEditorClasses(window).Override(document, frame, view);
}

BOOL COstrelixApp::InitInstance() {
    m_RepliesBlocked = false;
    m_MapiProbed = false;
    m_ReportDoc.reset();
    m_EventEditorOpen = m_LogGroupEditorOpen = false;
    // Sockets, OLE and COM need no start here, and every Linux system counts as the newest
    // family of systems: the start-up steps that refuse older ones have nothing to refuse.
    m_ConfigurationMode = 1;
    m_SystemDoc->SetPassword(ResourceString(IDS_CONFIG_PASSWORD));
    // An earlier version left its databases, logs and settings readable by every user.
    NarrowToOwner(m_DataFolder);
    NarrowToOwner(std::filesystem::path(UserRegistryFile()).parent_path().string());

    CCommandLineInfo commandLine;
    std::vector<const char*> words{"vorquel"};
    for (const std::string& word : m_Options.words)
        words.push_back(word.c_str());
    ParseCommandLine(commandLine, int(words.size()), words.data());
    // The word is the program's own (a database, PROMPT, MACONLY): no document is opened for it.
    commandLine.m_nShellCommand = CCommandLineInfo::FileNothing;

    if (!ProbeDatabaseEngine()) {
        CDlg_NoADO().DoModal();
        EndProcess(kNoDatabaseEngine);
    }
    std::string folder;
    std::string name;
    if (!ReadSettings(commandLine, folder, name)) {
        MessageBox(0, ResourceString(IDS_NO_CONFIG_DATABASE).c_str(), ResourceString(IDS_APP_TITLE).c_str(),
                   MB_OK | MB_ICONHAND);
        EndProcess(kNoConfigDatabase);
    }
    m_SystemDoc->SetName(name);
    m_SystemDoc->SetPath(folder);
    m_HistoryFolder = folder;
    // The mail server comes from the settings, so mail is probed once they are read; its outcome
    // does not stop start-up.
    LoadMapi();
    if (!m_Options.replayFile.empty()) {
        UseReplayAdapter();
        AddReplayNetwork(folder, name);
    }

    LoadContextMenus();
    if (!RegisterClipboardFormats()) EndProcess(kNoConfigDatabase);
    RegisterDocTemplates();
    m_LogDoc = std::make_unique<LogDoc>();
    if (!ProcessShellCommand(commandLine)) return FALSE;

    auto* frame = new CMainFrame;
    frame->m_bAutoDelete = TRUE;
    // A frame that fails goes with its window; the model that would not load is the reason.
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) return FALSE;
    m_pMainWnd = frame;
    m_LogDoc->Initialize(*this);

    CDlg_Startup(*this, frame).DoModal();
    // The active tests start with the layout, once: a second start would make a second manager.
    frame->RestoreLayout(m_UseWorkspace);
    frame->GetShortcutWindow()->BuildBars();
    frame->GetOutputWindow()->RefreshTabs();
    if (m_Root) LoadRestartSchedule(*m_Root);
    m_StartupDone = true;
    LetReplayGo();
    ShowWindow(frame->m_hWnd, m_nCmdShow);
    UpdateWindow(frame->m_hWnd);
    m_ScreenshotPending = !m_Options.screenshotFile.empty();
    return TRUE;
}

bool COstrelixApp::ProbeDatabaseEngine() {
    return GetConfigStore().ProbeAdo();
}

void COstrelixApp::UseReplayAdapter() {
    SetMachineAdapterList(std::vector<std::string>{ReplayDeviceName(m_Options, kReplayMac)});
}

void COstrelixApp::AddReplayNetwork(const std::string& folder, const std::string& name) {
    std::string message;
    CConfig store(CConfig::ConnectionFactory{}, [&message](const std::string& text) { message = text; });
    CfgList<CCfgNet> networks;
    if (!store.Open(MakeConfigFilePath(folder, name), folder) || !store.LoadNetworks(networks)) return;
    for (const auto& network : networks)
        if (network->GetAdapterAddress() == kReplayMac) return;
    CCfgNet replay;
    replay.SetName(kReplayNetwork);
    replay.SetAdapterAddress(kReplayMac);
    // A database that cannot take the row starts without it; the model's own load reports why.
    if (!store.SaveNetwork(replay))
        std::fprintf(stderr, "vorquel: the interface \"%s\" could not be added: %s\n", kReplayNetwork,
                     store.TakeLastError().c_str());
}

bool COstrelixApp::LoadContextMenus() {
    m_ContextMenu = LoadMenu(IDR_CONTEXT_MENUS);
    m_ShortcutMenu = LoadMenu(IDR_SHORTCUT_MENUS);
    return true;
}

bool COstrelixApp::RegisterClipboardFormats() {
    for (int index = 0; index < kClipboardFormatCount; ++index) {
        const std::string name = ResourceString(kClipboardNames[index]);
        const UINT format = m_RegisterFormat ? m_RegisterFormat(name.c_str()) : RegisterClipboardFormat(name.c_str());
        if (!format) return false;
        m_ClipboardFormats[std::size_t(index)] = format;
    }
    return true;
}

void COstrelixApp::SetDisplayClasses(DisplayWindow window, const RuntimeClass* document, const RuntimeClass* frame,
                                     const RuntimeClass* view) {
    TheDisplayClasses(window).Override(document, frame, view);
}

void COstrelixApp::RegisterDocTemplates() {
    const RuntimeClass& deviceDoc = *TheDisplayClasses(DisplayWindow::kDevice).document;
    const RuntimeClass& networkDoc = *TheDisplayClasses(DisplayWindow::kNetwork).document;
    const RuntimeClass& classDoc = *TheDisplayClasses(DisplayWindow::kClass).document;
    m_DeviceTemplate = AddDisplayTemplate(*this, DisplayWindow::kDevice);
    m_ClassTemplate = AddDisplayTemplate(*this, DisplayWindow::kClass);
    m_LogTemplate = AddTemplate(*this, &LogTemplateDoc::Class(), &LogView::Class(), &LogFrm::Class());
    m_DeviceConfigTemplate = AddEditorTemplate(*this, EditorWindow::kDevice, deviceDoc);
    m_ClassConfigTemplate = AddEditorTemplate(*this, EditorWindow::kClass, classDoc);
    m_NetworkConfigTemplate = AddEditorTemplate(*this, EditorWindow::kNetwork, networkDoc);
    m_EventTemplate = AddEditorTemplate(*this, EditorWindow::kEvent, EventDoc::Class());
    m_LogGroupTemplate = AddEditorTemplate(*this, EditorWindow::kLogGroup, LogGroupDoc::Class());
    m_ReportTemplate = AddEditorTemplate(*this, EditorWindow::kReport, ReportDoc::Class());
    m_NetworkTemplate = AddDisplayTemplate(*this, DisplayWindow::kNetwork);
    const WindowClasses& settings = TheSettingsClasses();
    m_SystemSettingsTemplate = AddTemplate(*this, settings.document, settings.view, settings.frame);
    const WindowClasses& logging = TheLoggingClasses();
    m_NetworkLoggingTemplate = AddTemplate(*this, &networkDoc, logging.view, logging.frame);
    m_DeviceLoggingTemplate = AddTemplate(*this, &deviceDoc, logging.view, logging.frame);
}

CMainFrame* COstrelixApp::GetMainFrame() const {
    return dynamic_cast<CMainFrame*>(m_pMainWnd);
}

void COstrelixApp::NameLogEvent(EventInfo* event) {
    if (CMainFrame* frame = GetMainFrame()) frame->m_NamedLogEvent = event;
}

void COstrelixApp::AddObjectImages(CImageList& list) {
    LoadObjectImages(list, kObjectImages, kSmallImages);
}

BOOL COstrelixApp::OnIdle(int count) {
    const BOOL more = CWinApp::OnIdle(count);
    if (!m_ScreenshotPending) return more;
    // The first idle brings the bars' command states up to date, which may paint again; the loop
    // asks for the next one only with nothing left to paint.
    if (count == 0) return TRUE;
    m_ScreenshotPending = false;
    SaveScreenshot();
    return more;
}

void COstrelixApp::SaveScreenshot() {
    if (!m_pMainWnd || !m_pMainWnd->m_hWnd) return;
    if (!OffscreenHarness::SaveScreenshot(m_pMainWnd->m_hWnd, m_Options.screenshotFile))
        std::fprintf(stderr, "vorquel: cannot save the screenshot to %s\n", m_Options.screenshotFile.c_str());
}

void COstrelixApp::OnAppAbout() {
    CAboutDlg(m_pMainWnd).DoModal();
}

void COstrelixApp::OnAppExit() {
    if (m_pMainWnd) m_pMainWnd->PostMessage(WM_CLOSE, 0, 0);
}

} // namespace vq
