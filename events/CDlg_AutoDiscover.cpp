/*
 * Sweeps a range of IPv4 addresses for hosts that answer a ping and makes a device of an address
 * the user picks. OnOK checks the range and starts a sweep; from then on the dialog's timer calls
 * Step, which moves to the next address and starts one ping thread whenever none is busy. That
 * thread reports by posting messages, so OnFound and OnRefused fill the list on the window's own
 * thread. The current address, the busy mark and the thread sit in one process-wide Sweep, and
 * OnCancel waits for the mark to clear before it destroys the window.
 */
#include "events/CDlg_AutoDiscover.h"

#include "config/CCfgDevice.h"
#include "events/CPing.h"
#include "events/IcmpRefusalNotice.h"
#include "events/LogWindowHost.h"
#include "events/ResourceText.h"
#include "platform/gui/MessageBox.h"
#include "platform/thread/PlatformThread.h"
#include "platform/thread/ThreadName.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace vq {

namespace {

int objects = 0;

constexpr UINT kTimerId = 1;
// A new ping starts only on a tick, so at most about ten addresses are tried each second; ticks
// that fall during a slow ping do nothing.
constexpr UINT kTimerMs = 100;
// Posted by the ping thread: wparam the address that answered, host order.
constexpr UINT kFoundMessage = WM_APP + 343;
// Posted by the ping thread: wparam the address the system refused to ping, host order.
constexpr UINT kRefusedMessage = WM_APP + 344;
// The item data of the row that says the sweep was refused: no address to make a device of.
constexpr LPARAM kRefusedRow = 1;
constexpr UINT kInvalidRange = 383;
constexpr UINT kStopText = 382;
constexpr UINT kFindText = 384;
constexpr UINT kNameTaken = 193;
constexpr int kAutoDiscoverMenu = 10;

// The sweep's state, one for the process: a dialog the main frame makes again finds the ping its
// predecessor started still running.
struct Sweep {
    std::optional<std::uint32_t> current; // host order; none before the first step
    int foundIndex = 0;                   // only grows
    // The one member the ping thread touches, hence atomic; the sweep's steps use the others on
    // the dialog's thread.
    std::atomic<bool> busy{false};
    PlatformThread pinger;
};

Sweep& TheSweep() {
    static Sweep sweep;
    return sweep;
}

std::string Dotted(std::uint32_t hostOrder) {
    in_addr address{htonl(hostOrder)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// The address in host order, none for text that is no dotted IPv4 address.
std::optional<std::uint32_t> Parse(const std::string& text) {
    in_addr address{};
    if (text.empty() || inet_aton(text.c_str(), &address) == 0) return std::nullopt;
    return ntohl(address.s_addr);
}

std::string ItemText(HWND dialog, UINT id) {
    // Zeroed, so that a control that yields no text gives an empty string, which Parse turns into
    // no address.
    char text[64] = {};
    ::vq::GetWindowText(::vq::GetDlgItem(dialog, int(id)), text, sizeof text);
    return text;
}

void Show(HWND owner, const std::string& text) {
    ::vq::MessageBox(owner, text.c_str(), "Vorquel", MB_OK | MB_ICONSTOP);
}

} // namespace

CDlg_AutoDiscover::CDlg_AutoDiscover() : CDialog(kTemplateId, nullptr) {
    ++objects;
}

CDlg_AutoDiscover::~CDlg_AutoDiscover() {
    m_List.Detach();
    m_Progress.Detach();
    if (m_hWnd) DestroyWindow();
    --objects;
}

bool CDlg_AutoDiscover::CreateWindow(CWnd* parent) {
    // The object may have had a window before; the wrappers must let go of those controls before
    // OnInitDialog attaches the new ones.
    m_List.Detach();
    m_Progress.Detach();
    if (!Create(kTemplateId, parent)) return false;
    ::vq::ShowWindow(m_hWnd, SW_SHOW);
    return true;
}

bool CDlg_AutoDiscover::IsBusy() {
    return TheSweep().busy;
}

void CDlg_AutoDiscover::WaitForPing() {
    TheSweep().pinger.Join();
}

int CDlg_AutoDiscover::Count() {
    return objects;
}

BOOL CDlg_AutoDiscover::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    ::vq::SendMessage(::vq::GetDlgItem(m_hWnd, int(kIpId)), BM_SETCHECK, BST_CHECKED, 0);
    ::vq::SendMessage(::vq::GetDlgItem(m_hWnd, int(kFirstId)), EM_LIMITTEXT, 15, 0);
    ::vq::SendMessage(::vq::GetDlgItem(m_hWnd, int(kLastId)), EM_LIMITTEXT, 15, 0);
    m_List.Attach(::vq::GetDlgItem(m_hWnd, int(kFoundId)));
    m_Progress.Attach(::vq::GetDlgItem(m_hWnd, int(kProgressId)));
    RECT area{};
    ::vq::GetClientRect(m_List.m_hWnd, &area);
    m_List.InsertColumn(0, "Address", LVCFMT_LEFT, area.right - area.left);
    m_Running = false;
    TheSweep().current.reset();
    m_Progress.SetPos(0);
    m_ClickedRow = -1;
    // The timer runs for the whole life of the window, not just during a sweep: its ticks do
    // nothing until m_Running is set.
    m_TimerSet = ::vq::SetTimer(m_hWnd, kTimerId, kTimerMs, nullptr) != 0;
    return TRUE;
}

// One button both starts and stops: a press during a sweep ends it, and the next press reads the
// range afresh and begins at its first address.
void CDlg_AutoDiscover::OnOK() {
    if (m_Running) {
        StopSweep();
        return;
    }
    const std::optional<std::uint32_t> first = Parse(ItemText(m_hWnd, kFirstId));
    const std::optional<std::uint32_t> last = Parse(ItemText(m_hWnd, kLastId));
    if (!first || !last || *last < *first || *last - *first >= kMaxAddresses) {
        Show(m_hWnd, ResourceText(kInvalidRange, "Invalid IP address(es) configured"));
        return;
    }
    StartSweep(*first, *last);
}

// Starts no ping itself: the next timer tick sees m_Running and calls Step, which begins at
// m_First because the current address is empty.
void CDlg_AutoDiscover::StartSweep(std::uint32_t first, std::uint32_t last) {
    m_First = first;
    m_Last = last;
    m_Progress.SetRange32(0, int(last - first));
    m_Progress.SetPos(0);
    m_Counter = 0;
    m_Refused = false;
    TheSweep().current.reset();
    m_List.DeleteAllItems();
    m_Running = true;
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, IDOK), ResourceText(kStopText, "Stop").c_str());
}

// A ping already under way is not cut short, so its answer can still add a row after the sweep has
// stopped.
void CDlg_AutoDiscover::StopSweep() {
    m_Running = false;
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, IDOK), ResourceText(kFindText, "Find").c_str());
}

void CDlg_AutoDiscover::Step() {
    Sweep& sweep = TheSweep();
    if (sweep.current == m_Last) {
        StopSweep();
        return;
    }
    sweep.current = sweep.current ? *sweep.current + 1 : m_First;
    const std::uint32_t address = *sweep.current;
    // The ping before has cleared its mark as its last action; its thread is all but gone.
    sweep.pinger.Join();
    // Set before the thread starts: set afterwards, it could overwrite the clearing done by a
    // quick ping and the sweep would never step again. If the thread cannot start, the mark is
    // taken back and the sweep goes on with the next address.
    sweep.busy = true;
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, int(kTestingId)), Dotted(address).c_str());
    const HWND window = m_hWnd;
    // The lambda copies the window handle and the address and never touches the dialog object,
    // which belongs to the window's thread. A host that merely stays silent posts nothing and gets
    // no row.
    if (!sweep.pinger.Start([window, address] {
            NameCurrentThread("Discovery ping");
            CPing ping;
            // A window destroyed meanwhile refuses the post: the row is dropped.
            if (ping.Ping(Dotted(address).c_str(), nullptr, 255) > 0)
                ::vq::PostMessage(window, kFoundMessage, address, 0);
            else if (CPing::IsRefused(ping.GetErrorCode()))
                ::vq::PostMessage(window, kRefusedMessage, address, 0);
            // Cleared after the post, so once OnCancel sees the mark fall, the message is already
            // in the queue.
            TheSweep().busy = false;
        }))
        sweep.busy = false;
    m_Progress.SetPos(int(m_Counter));
    ++m_Counter;
}

void CDlg_AutoDiscover::OnFound(std::uint32_t address) {
    Sweep& sweep = TheSweep();
    if (m_List.InsertItem(sweep.foundIndex, Dotted(address).c_str()) >= 0) ++sweep.foundIndex;
}

// Every further address would be refused as well: the sweep ends with a row that says why, so
// that an empty list is never taken for hosts that are down.
void CDlg_AutoDiscover::OnRefused(std::uint32_t address) {
    if (m_Refused) return;
    m_Refused = true;
    StopSweep();
    const std::string text = Dotted(address) + ": " + IcmpRefusalNotice::kRowText;
    const int row = m_List.InsertItem(m_List.GetItemCount(), text.c_str());
    if (row >= 0) m_List.SetItemData(row, kRefusedRow);
    IcmpRefusalNotice::TellOnce(m_hWnd);
}

bool CDlg_AutoDiscover::IsRefusedRow(int row) const {
    return row >= 0 && m_List.GetItemData(row) == kRefusedRow;
}

int CDlg_AutoDiscover::RowUnderCursor(POINT& screen) const {
    ::vq::GetCursorPos(&screen);
    POINT client = screen;
    ::vq::ScreenToClient(m_List.m_hWnd, &client);
    return m_List.HitTest(client);
}

void CDlg_AutoDiscover::OnRightClick() {
    POINT at{};
    // Remembered for AddDevice, which runs later, when the popup's command arrives through
    // OnCommand.
    m_ClickedRow = RowUnderCursor(at);
    LogWindowHost* host = GetLogWindowHost();
    if (m_ClickedRow < 0 || IsRefusedRow(m_ClickedRow) || !host) return;
    if (HMENU popup = ::vq::GetSubMenu(host->GetShortcutMenu(), kAutoDiscoverMenu))
        ::vq::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
}

void CDlg_AutoDiscover::AddDevice() {
    LogWindowHost* host = GetLogWindowHost();
    if (m_ClickedRow < 0 || IsRefusedRow(m_ClickedRow) || !host) return;
    const std::string address = m_List.GetItemText(m_ClickedRow, 0);
    ExplorerInfo* device = host->GetSystemDoc().CreateNewDeviceQuiet(address, "", nullptr);
    if (!device) {
        std::string text = ResourceText(kNameTaken, "Name %1 is already in use.");
        if (const auto mark = text.find("%1"); mark != std::string::npos) text.replace(mark, 2, address);
        Show(m_hWnd, text);
        return;
    }
    if (CCfgDevice* record = device->GetDevice()) {
        record->SetAddress(address);
        record->SetAddressTypeCopy(2);
    }
    host->OpenDeviceConfig(*device);
}

BOOL CDlg_AutoDiscover::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kAddDeviceId) {
        AddDevice();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDlg_AutoDiscover::OnCancel() {
    // Cleared first, because the loop below also dispatches timer ticks, and with the flag still
    // set one of them could start another ping.
    m_Running = false;
    // The last ping may still add its row: its post is dispatched while waiting.
    while (TheSweep().busy) {
        MSG message;
        while (::vq::PeekMessage(&message, 0, 0, 0, PM_REMOVE)) {
            ::vq::TranslateMessage(&message);
            ::vq::DispatchMessage(&message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The mark can clear between the last look at the queue and the loop's test, so a found
    // message posted just before is fetched here while the window still exists.
    MSG found;
    while (::vq::PeekMessage(&found, m_hWnd, kFoundMessage, kFoundMessage, PM_REMOVE))
        ::vq::DispatchMessage(&found);
    DestroyWindow();
}

BOOL CDlg_AutoDiscover::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case kFoundMessage:
        OnFound(std::uint32_t(wParam));
        *result = 0;
        return TRUE;
    case kRefusedMessage:
        OnRefused(std::uint32_t(wParam));
        *result = 0;
        return TRUE;
    case WM_TIMER:
        if (wParam == kTimerId) {
            if (m_Running && !TheSweep().busy) Step();
            *result = 0;
            return TRUE;
        }
        break;
    case WM_NOTIFY:
        if (lParam && reinterpret_cast<const NMHDR*>(lParam)->idFrom == kFoundId &&
            reinterpret_cast<const NMHDR*>(lParam)->code == NM_RCLICK) {
            OnRightClick();
            *result = 0;
            return TRUE;
        }
        // A double click on a found address is its popup's one command, "Add Device".
        if (lParam && reinterpret_cast<const NMHDR*>(lParam)->idFrom == kFoundId &&
            reinterpret_cast<const NMHDR*>(lParam)->code == NM_DBLCLK) {
            POINT at{};
            m_ClickedRow = RowUnderCursor(at);
            // The refusal row gets this far as well; AddDevice turns it away.
            if (m_ClickedRow >= 0) AddDevice();
            *result = 0;
            return TRUE;
        }
        break;
    // Breaks out instead of returning, so that CDialog handles the destruction too.
    case WM_DESTROY:
        if (m_TimerSet) ::vq::KillTimer(m_hWnd, kTimerId);
        m_TimerSet = false;
        m_List.Detach();
        m_Progress.Detach();
        break;
    default:
        break;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

} // namespace vq
