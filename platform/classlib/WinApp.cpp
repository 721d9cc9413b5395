/*
 * Keeps the one application object and runs its message loop, command line, File commands and
 * stored settings. Constructing it makes it the object AfxGetApp returns and hooks thread messages
 * and menu keys; the destructor undoes this. Run alternates between OnIdle, while the queue is
 * empty, and PumpMessage, which offers a message to PreTranslateMessage and dispatches it only
 * when that declines. The profile methods use the INI file while m_pszRegistryKey is empty and the
 * registry otherwise, so SetRegistryKey has to come before the first read or write that should
 * reach the registry.
 */
#include "platform/classlib/WinApp.h"

#include "platform/classlib/CommandLineInfo.h"
#include "platform/classlib/ControlBar.h"
#include "platform/classlib/DocManager.h"
#include "platform/classlib/FileDialog.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/Wnd.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/Hooks.h"
#include "platform/registry/PrivateProfile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

namespace vq {

namespace {

CWinApp* application = nullptr;
HHOOK menuHelpHook = nullptr;

// F1 in an open menu asks the main window for the help of the item being tracked; help given ends
// the menu, whose window would otherwise stand over the help.
LRESULT MenuHelpFilter(int code, WPARAM wParam, LPARAM lParam) {
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    const CWinApp* app = AfxGetApp();
    const HWND main = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : 0;
    // The send stands last in the condition, so the main window is asked for help only when F1
    // goes down in a menu; a zero answer lets the key go on along the hook chain.
    if (code == MSGF_MENU && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && main &&
        ::vq::SendMessage(main, WM_COMMANDHELP, 0, 0)) {
        ::vq::SendMessage(main, WM_CANCELMODE, 0, 0);
        return TRUE;
    }
    return CallNextHookEx(menuHelpHook, code, wParam, lParam);
}

} // namespace

VQ_IMPLEMENT_RUNTIME_CLASS(CWinApp, CCmdTarget)

CWinApp::CWinApp() {
    application = this;
    m_PreviousThreadHandler = SetThreadMessageHandler(&CWinApp::OnThreadMessage);
    // One hook serves however many application objects exist. It also sees the messages of other
    // modal loops, hence the MSGF_MENU test in the filter.
    if (!menuHelpHook) menuHelpHook = SetWindowsHookEx(WH_MSGFILTER, &MenuHelpFilter, nullptr, 0);
}

CWinApp::~CWinApp() {
    SetThreadMessageHandler(m_PreviousThreadHandler);
    // An object that a later one has replaced leaves the pointer and the hook alone, since they
    // now serve the later one.
    if (application != this) return;
    application = nullptr;
    // The handle is nulled as it is unhooked, so that an application object made afterwards
    // installs the hook again.
    if (menuHelpHook) UnhookWindowsHookEx(std::exchange(menuHelpHook, nullptr));
}

// The thread handler is a plain function pointer without an object, so the message finds its way
// through AfxGetApp.
void CWinApp::OnThreadMessage(const MSG& msg) {
    if (CWinApp* app = AfxGetApp()) app->DispatchThreadMessage(msg);
}

BOOL CWinApp::DispatchThreadMessage(const MSG& msg) {
    // The CN_THREAD_MESSAGE code sets these entries apart from window message entries, which
    // OnMessageMap looks up with code 0.
    const MessageMapEntry* entry = FindEntry(msg.message, CN_THREAD_MESSAGE, 0);
    if (!entry) return FALSE;
    entry->handler(*this, msg.wParam, msg.lParam, nullptr);
    return TRUE;
}

CWinApp* AfxGetApp() {
    return application;
}

void CWinApp::AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate) {
    if (!m_pDocManager) m_pDocManager = std::make_unique<CDocManager>();
    m_pDocManager->AddDocTemplate(std::move(docTemplate));
}

CDocument* CWinApp::OpenDocumentFile(const char* path) {
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(path) : nullptr;
}

// The words "-x a.txt" become ParseParam("x", TRUE, FALSE) and ParseParam("a.txt", FALSE, TRUE).
// An empty word starts with its terminator and so counts as a parameter, not a flag.
void CWinApp::ParseCommandLine(CCommandLineInfo& info, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        // Paths begin with '/' here, so only '-' marks a flag.
        const BOOL flag = word[0] == '-';
        info.ParseParam(flag ? word + 1 : word, flag, i + 1 == argc);
    }
}

// Only opening a file can answer FALSE: OnFileNew returns nothing to judge by, and a command not
// listed here does nothing.
BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        return TRUE;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName.c_str()) != nullptr;
    default:
        return TRUE;
    }
}

void CWinApp::OnFileNew() {
    if (m_pDocManager) m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen() {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, nullptr, m_pMainWnd);
    if (dialog.DoModal() == IDOK) OpenDocumentFile(dialog.GetPathName().c_str());
}

void CWinApp::LoadStdProfileSettings(UINT maxFiles) {
    m_RecentFiles.clear();
    // Missing entries are skipped, not kept as gaps: with File1 and File3 stored, File3 becomes
    // the second path, so a position in the list is not the entry's number.
    for (UINT i = 1; i <= maxFiles; ++i) {
        std::string entry = "File" + std::to_string(i);
        std::string path = GetProfileString("Recent File List", entry.c_str(), "");
        if (!path.empty()) m_RecentFiles.push_back(std::move(path));
    }
}

namespace {

// Reads a text of any length: the profile calls answer how much fitted, so a longer buffer is
// tried until the text is shorter than the room given.
std::string ReadProfileText(const char* section, const char* entry, const char* defaultValue,
                            const std::string& file) {
    // A count of size - 2 or more is taken as possibly cut off: a text of 300 characters fails
    // with 256, then fits with 512 because 300 < 510. The doubling ends at 1 << 24 bytes, where
    // whatever fitted is returned.
    for (uint32_t size = 256;; size *= 2) {
        std::vector<char> buffer(size);
        uint32_t count = GetPrivateProfileString(section, entry, defaultValue, buffer.data(), size, file);
        if (count < size - 2 || size >= (1u << 24)) return std::string(buffer.data(), count);
    }
}

// Two digits for each byte, high half first: the bytes 10 and 255 give "0AFF". GetProfileBinary
// reverses this for the INI file.
std::string HexText(const std::uint8_t* data, UINT size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (UINT i = 0; i < size; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }
    return text;
}

// Lower case is accepted too, although HexText writes upper case; -1 marks a character that is no
// hex digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

// The profile name goes back to the application's name here, so a profile name of one's own must
// be set after this call. A null key returns the settings to the INI file; nothing already stored
// is moved.
void CWinApp::SetRegistryKey(const char* key) {
    m_pszRegistryKey = key ? key : "";
    m_pszProfileName = m_pszAppName;
}

std::string CWinApp::ProfileFile() const {
    if (m_pszProfileName.find('/') != std::string::npos) return m_pszProfileName;
    // Two levels up from the registry file: /a/b/user.reg gives /a, and with the profile name
    // "Vorquel" the file is /a/Vorquel.ini.
    std::filesystem::path folder = std::filesystem::path(UserRegistryFile()).parent_path().parent_path();
    return (folder / (m_pszProfileName + ".ini")).string();
}

RegistryKey CWinApp::GetSectionKey(const char* section) {
    if (m_pszRegistryKey.empty() || !section) return nullptr;
    RegistryKey key = nullptr;
    std::string path = "Software\\" + m_pszRegistryKey + "\\" + m_pszProfileName + "\\" + section;
    // The call creates what is missing, so even reading a setting leaves its section behind in the
    // registry.
    if (RegCreateKeyEx(kRegistryCurrentUser, path, "", 0, kKeyAllAccess, &key, nullptr) != kRegistrySuccess)
        return nullptr;
    return key;
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) {
    if (m_pszRegistryKey.empty()) return GetPrivateProfileInt(section, entry, defaultValue, ProfileFile());
    RegistryKey key = GetSectionKey(section);
    uint32_t value = uint32_t(defaultValue), type = 0, size = sizeof value;
    uint8_t bytes[4] = {};
    // The default stays in `value` unless type and size both fit; the bytes are copied only then.
    // The result is unsigned, so a default of -1 comes back as 4294967295 and the caller has to
    // cast.
    if (key && entry && RegQueryValueEx(key, entry, &type, bytes, &size) == kRegistrySuccess &&
        type == kRegistryDword && size == sizeof bytes)
        std::memcpy(&value, bytes, sizeof value);
    if (key) RegCloseKey(key);
    return value;
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
    if (m_pszRegistryKey.empty())
        return WritePrivateProfileString(section, entry, std::to_string(value).c_str(), ProfileFile());
    RegistryKey key = GetSectionKey(section);
    if (!key || !entry) return FALSE;
    // The registry holds the number as four bytes in memory order, which GetProfileInt copies back
    // the same way; the INI file holds it as decimal text.
    uint8_t bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);
    long result = RegSetValueEx(key, entry, kRegistryDword, bytes, sizeof bytes);
    RegCloseKey(key);
    return result == kRegistrySuccess;
}

std::string CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) {
    std::string fallback = defaultValue ? defaultValue : "";
    if (m_pszRegistryKey.empty()) return ReadProfileText(section, entry, fallback.c_str(), ProfileFile());
    RegistryKey key = GetSectionKey(section);
    if (!key || !entry) {
        if (key) RegCloseKey(key);
        return fallback;
    }
    uint32_t type = 0, size = 0;
    std::string value = fallback;
    // The first query, without a buffer, tells type and size. If the second one fails, the
    // fallback is still in place.
    if (RegQueryValueEx(key, entry, &type, nullptr, &size) == kRegistrySuccess &&
        (type == kRegistryString || type == kRegistryExpandString)) {
        // One zeroed byte more keeps the buffer from being empty; strnlen then ends the text at
        // its terminator, or at `size` when it was stored without one.
        std::vector<uint8_t> bytes(size + 1);
        if (RegQueryValueEx(key, entry, &type, bytes.data(), &size) == kRegistrySuccess)
            value.assign(reinterpret_cast<const char*>(bytes.data()),
                         strnlen(reinterpret_cast<const char*>(bytes.data()), size));
    }
    RegCloseKey(key);
    return value;
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
    if (m_pszRegistryKey.empty()) return WritePrivateProfileString(section, entry, value, ProfileFile());
    if (!section) return FALSE;
    // The program's key is opened rather than created here, so deleting a section does not first
    // make the path to it. A section already missing counts as deleted.
    if (!entry) {
        std::string path = "Software\\" + m_pszRegistryKey + "\\" + m_pszProfileName;
        RegistryKey programKey = nullptr;
        if (RegOpenKeyEx(kRegistryCurrentUser, path, kKeyAllAccess, &programKey) != kRegistrySuccess)
            return FALSE;
        long result = RegDeleteKey(programKey, section);
        RegCloseKey(programKey);
        return result == kRegistrySuccess || result == kRegistryFileNotFound;
    }
    RegistryKey key = GetSectionKey(section);
    if (!key) return FALSE;
    long result = value ? RegSetValueEx(key, entry, kRegistryString, reinterpret_cast<const uint8_t*>(value),
                                        uint32_t(std::strlen(value) + 1))
                        : RegDeleteValue(key, entry);
    RegCloseKey(key);
    // "Not found" is a success only for a deletion; for a write it is an error like any other.
    return result == kRegistrySuccess || (!value && result == kRegistryFileNotFound);
}

// `data` changes only when the whole value was read, so a caller may fill it with a default
// beforehand.
BOOL CWinApp::GetProfileBinary(const char* section, const char* entry, std::vector<std::uint8_t>& data) {
    if (m_pszRegistryKey.empty()) {
        std::string text = ReadProfileText(section, entry, "", ProfileFile());
        // A missing entry reads as an empty text and counts as not found; an odd length cannot be
        // whole bytes.
        if (text.empty() || text.size() % 2 != 0) return FALSE;
        std::vector<std::uint8_t> bytes;
        for (size_t i = 0; i < text.size(); i += 2) {
            int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
            if (high < 0 || low < 0) return FALSE;
            // "4B" gives 4 << 4 | 11, which is 75.
            bytes.push_back(std::uint8_t(high << 4 | low));
        }
        data = std::move(bytes);
        return TRUE;
    }
    RegistryKey key = GetSectionKey(section);
    if (!key || !entry) {
        if (key) RegCloseKey(key);
        return FALSE;
    }
    uint32_t type = 0, size = 0;
    BOOL found = FALSE;
    if (RegQueryValueEx(key, entry, &type, nullptr, &size) == kRegistrySuccess && type == kRegistryBinary) {
        // At least one byte is allocated so that data() is not null, since a null buffer asks only
        // for the size. The resize then brings an empty value back to length 0.
        std::vector<std::uint8_t> bytes(std::max<uint32_t>(size, 1));
        if (RegQueryValueEx(key, entry, &type, bytes.data(), &size) == kRegistrySuccess) {
            bytes.resize(size);
            data = std::move(bytes);
            found = TRUE;
        }
    }
    RegCloseKey(key);
    return found;
}

BOOL CWinApp::WriteProfileBinary(const char* section, const char* entry, const std::uint8_t* data,
                                 UINT size) {
    if (!data && size) return FALSE;
    if (m_pszRegistryKey.empty())
        return WritePrivateProfileString(section, entry, HexText(data, size).c_str(), ProfileFile());
    RegistryKey key = GetSectionKey(section);
    if (!key || !entry) {
        if (key) RegCloseKey(key);
        return FALSE;
    }
    // Gives the call a valid pointer for an empty value; with size 0 nothing is read from it.
    static const std::uint8_t none = 0;
    long result = RegSetValueEx(key, entry, kRegistryBinary, data ? data : &none, size);
    RegCloseKey(key);
    return result == kRegistrySuccess;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
    return CWnd::WalkPreTranslateTree(m_pMainWnd ? m_pMainWnd->m_hWnd : 0, msg);
}

// The count is ignored and the answer is FALSE, so Run makes one idle pass each time the queue
// runs empty. The main window gets its own send because SendMessageToDescendants leaves it out.
BOOL CWinApp::OnIdle(int) {
    if (m_pMainWnd && m_pMainWnd->m_hWnd && IsWindowVisible(m_pMainWnd->m_hWnd)) {
        m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0);
    }
    return FALSE;
}

BOOL CWinApp::PumpMessage() {
    MSG msg;
    if (!GetMessage(&msg, 0, 0, 0)) {
        m_QuitCode = int(msg.wParam);
        return FALSE;
    }
    if (!PreTranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return TRUE;
}

int CWinApp::Run() {
    for (;;) {
        MSG msg;
        // The peek comes before OnIdle, so a waiting message stops idle work at once; PM_NOREMOVE
        // leaves that message for PumpMessage.
        for (int count = 0; !PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE) && OnIdle(count); ++count) {
        }
        if (!PumpMessage()) return ExitInstance();
    }
}

int CWinApp::ExitInstance() {
    return m_QuitCode;
}

} // namespace vq

namespace vq {

BOOL CWinApp::GetPrinterChoice(PrinterChoice& choice) const {
    if (!m_PrinterChoice.deviceName.empty()) {
        choice = m_PrinterChoice;
        return TRUE;
    }
    PRINTDLG pd;
    pd.Flags = PD_RETURNDEFAULT;
    if (!PrintDlg(&pd)) return FALSE;
    // The default is not stored in m_PrinterChoice, so each call asks for it anew until Print
    // Setup has chosen a printer.
    choice = pd.choice;
    return TRUE;
}

void CWinApp::OnFilePrintSetup() {
    PRINTDLG pd;
    pd.hwndOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : 0;
    pd.Flags = PD_PRINTSETUP;
    // Cancelling the dialog keeps the earlier choice.
    if (PrintDlg(&pd)) m_PrinterChoice = pd.choice;
}

} // namespace vq
