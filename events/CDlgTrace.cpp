/*
 * Runs a route trace in a modeless window and lists the hops as they are reported. StartTrace
 * reads the three spins, hands a request to a worker through TraceExec::Launch and keeps the
 * cancel token and the trace's number. Reports come back to the thread that started the trace, and
 * the handlers ignore one whose number is not the running trace's. Cancelling or ending a trace
 * sets that number back to 0, which no trace carries, so late reports change nothing.
 */
#include "events/CDlgTrace.h"

#include "events/CTraceRoute.h"
#include "events/IcmpRefusalNotice.h"
#include "events/LogWindowHost.h"
#include "events/ResourceText.h"
#include "events/TraceExec.h"
#include "events/TraceResult.h"
#include "platform/gui/Help.h"
#include "platform/thread/ThreadId.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace vq {
namespace {

// Taken off the client height to get the list's height on a resize: 400 gives 345.
constexpr int kBottomBand = 55;

struct Column {
    unsigned text;
    const char* fallback;
    int percent;
};
// The order is the column index the hop handlers write to: 0 name, 1 address, 2 average, 3
// minimum, 4 maximum, 5 hop. The percentages add up to 100.
constexpr Column kColumnSpecs[CDlgTrace::kColumns] = {
    {285, "Destination Name", 25}, {284, "Destination IP", 20}, {283, "Avg. Resp.(Msec)", 15},
    {287, "Min Msec", 15},         {286, "Max Msec", 15},       {282, "Hop #", 10},
};

struct SpinSetting {
    UINT spin;
    UINT edit;
    int lower;
    int upper;
};
constexpr SpinSetting kHops{CDlgTrace::kHopsSpinId, CDlgTrace::kHopsId, 10, 50};
constexpr SpinSetting kRetries{CDlgTrace::kRetriesSpinId, CDlgTrace::kRetriesId, 1, 10};
constexpr SpinSetting kTimeout{CDlgTrace::kTimeoutSpinId, CDlgTrace::kTimeoutId, 100, 60000};

// Addresses of the dialogs that exist, entered by the constructor and taken out by the destructor.
// There is no lock, so dialogs must be made, deleted and looked up on one thread.
std::set<const CDlgTrace*>& LiveDialogs() {
    static std::set<const CDlgTrace*> dialogs;
    return dialogs;
}

// Counts from 1 over all dialogs, which leaves 0 free to mean that no trace runs.
std::uint64_t NextTraceNumber() {
    static std::uint64_t last = 0;
    return ++last;
}

std::string Number(int value) {
    return std::to_string(value) + " ";
}

std::string Dotted(std::uint32_t address) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

// The range has to be set before the position, which is held to it.
void Prepare(CSpinButtonCtrl& spin, CWnd& dialog, const SpinSetting& setting, int value) {
    spin.Attach(::vq::GetDlgItem(dialog.m_hWnd, int(setting.spin)));
    spin.SetRange32(setting.lower, setting.upper);
    spin.SetPos32(value);
}

} // namespace

CDlgTrace::CDlgTrace(CWnd* parent) : CDialog(kTemplateId, parent) {
    LiveDialogs().insert(this);
}

// The control wrappers only borrow the dialog's child windows, so they let go of them here.
CDlgTrace::~CDlgTrace() {
    CancelTrace();
    m_HopsSpin.Detach();
    m_RetriesSpin.Detach();
    m_TimeoutSpin.Detach();
    m_List.Detach();
    LiveDialogs().erase(this);
}

// A new dialog can get the address of a deleted one and pass this test; the trace number then
// tells the old reports from its own.
bool CDlgTrace::HasWindow(const CDlgTrace* dialog) {
    return dialog && LiveDialogs().count(dialog) != 0 && dialog->m_hWnd && IsWindow(dialog->m_hWnd);
}

BOOL CDlgTrace::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    Prepare(m_HopsSpin, *this, kHops, m_Hops);
    Prepare(m_RetriesSpin, *this, kRetries, m_Retries);
    Prepare(m_TimeoutSpin, *this, kTimeout, m_Timeout);
    m_List.Attach(::vq::GetDlgItem(m_hWnd, int(kListId)));
    RECT area{};
    ::vq::GetClientRect(m_List.m_hWnd, &area);
    // Widths are shares of the list's width, rounded down: 402 pixels at 25 percent give 100.
    const int width = area.right - area.left;
    for (int column = 0; column < kColumns; ++column) {
        const std::string heading = ResourceText(kColumnSpecs[column].text, kColumnSpecs[column].fallback);
        m_List.InsertColumn(column, heading.c_str(), LVCFMT_LEFT, width * kColumnSpecs[column].percent / 100);
    }
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, int(kTargetId)), m_Target.c_str());
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, int(kDeviceId)), m_Device.c_str());
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, int(kDetailId)), m_Detail.c_str());
    // Several traces may be open at once: each says whose route it follows.
    if (!m_Device.empty()) SetWindowText((GetWindowText() + " - " + m_Device).c_str());
    // Until now WM_SIZE leaves the list where the template put it.
    m_LayoutReady = true;
    StartTrace();
    return TRUE;
}

void CDlgTrace::StartTrace() {
    // The spins clamp what was typed into their edits.
    m_Hops = m_HopsSpin.GetPos32();
    m_Retries = m_RetriesSpin.GetPos32();
    m_Timeout = m_TimeoutSpin.GetPos32();
    // Written back so that the edits show the values the trace really uses: 80 typed for the hops
    // becomes 50.
    m_HopsSpin.SetPos32(m_Hops);
    m_RetriesSpin.SetPos32(m_Retries);
    m_TimeoutSpin.SetPos32(m_Timeout);
    auto request = std::make_unique<TraceResult>();
    request->m_Dialog = this;
    request->m_Target = m_Target;
    request->m_DeviceText = m_Device;
    request->m_Hop = m_Hops;
    request->m_Timeout = m_Timeout;
    request->m_Probes = m_Retries;
    request->m_Trace = NextTraceNumber();
    // Copied out first, because the request is moved into the launch.
    const std::uint64_t trace = request->m_Trace;
    std::shared_ptr<TraceCancel> cancel = TraceExec::Launch(std::move(request), CurrentThreadId());
    // Without a worker the state and the buttons stay as they were, so OK can try again.
    if (!cancel) return;
    m_Cancel = std::move(cancel);
    // Setting this after the launch is early enough: reports pass through this thread's queue and
    // are handled after this method returns.
    m_Trace = trace;
    EnableWindow(::vq::GetDlgItem(m_hWnd, IDOK), FALSE);
    EnableWindow(::vq::GetDlgItem(m_hWnd, int(kCancelId)), TRUE);
}

// May be called repeatedly, and with no trace running. It leaves the buttons alone, since it also
// runs when the window is already gone.
void CDlgTrace::CancelTrace() {
    if (m_Cancel) m_Cancel->Cancel();
    m_Cancel.reset();
    m_Trace = 0;
}

void CDlgTrace::EndTrace(const TraceResult& report) {
    if (report.m_Trace != m_Trace) return;
    m_Cancel.reset();
    m_Trace = 0;
    EnableWindow(::vq::GetDlgItem(m_hWnd, IDOK), TRUE);
    EnableWindow(::vq::GetDlgItem(m_hWnd, int(kCancelId)), FALSE);
}

// Returns a negative row when the insertion fails; SetRowText then does nothing.
int CDlgTrace::AppendRow(const std::string& first) {
    const int row = m_List.InsertItem(m_List.GetItemCount(), first.c_str());
    if (row >= 0) m_List.EnsureVisible(row, FALSE);
    return row;
}

void CDlgTrace::SetRowText(int row, int column, const std::string& text) {
    if (row >= 0) m_List.SetItemText(row, column, text.c_str());
}

void CDlgTrace::OnHopResult(std::unique_ptr<TraceResult> report) {
    if (!m_hWnd || report->m_Trace != m_Trace) return;
    const int row = AppendRow(report->m_HopName);
    SetRowText(row, 1, Dotted(report->m_HopAddress));
    SetRowText(row, 2, Number(report->m_Average));
    SetRowText(row, 3, Number(report->m_Min));
    SetRowText(row, 4, Number(report->m_Max));
    SetRowText(row, 5, Number(report->m_Hop));
}

// The error text takes the name column, the address stays empty and the three times show a star.
void CDlgTrace::OnHopError(std::unique_ptr<TraceResult> report) {
    if (!m_hWnd || report->m_Trace != m_Trace) return;
    const int row = AppendRow(report->m_Text);
    for (int column : {2, 3, 4})
        SetRowText(row, column, "*");
    SetRowText(row, 5, Number(report->m_Hop));
}

void CDlgTrace::OnTraceError(std::unique_ptr<TraceResult> report) {
    if (!m_hWnd || report->m_Trace != m_Trace) return;
    AppendRow(report->m_Text);
    EndTrace(*report);
    if (report->m_Refused) IcmpRefusalNotice::TellOnce(m_hWnd);
}

// EndTrace compares the numbers itself, so only the window is checked here.
void CDlgTrace::OnTraceFinished(std::unique_ptr<TraceResult> report) {
    if (m_hWnd) EndTrace(*report);
}

void CDlgTrace::OnTraceCancelled(std::unique_ptr<TraceResult>) {
    // "Cancel" already ended that trace here; the report only comes back to be freed.
}

BOOL CDlgTrace::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The buttons are switched here because CancelTrace clears the number, and the worker's
    // closing report no longer gets through EndTrace.
    if (LOWORD(wParam) == kCancelId && HIWORD(wParam) == BN_CLICKED) {
        CancelTrace();
        EnableWindow(::vq::GetDlgItem(m_hWnd, IDOK), TRUE);
        EnableWindow(::vq::GetDlgItem(m_hWnd, int(kCancelId)), FALSE);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Starts the trace again with the present spin values. The base class is not called, so the window
// stays open.
void CDlgTrace::OnOK() {
    if (m_Cancel) return;
    m_List.DeleteAllItems();
    StartTrace();
}

// Destroying the window deletes this object through PostNcDestroy; nothing may use a member
// afterwards.
void CDlgTrace::OnCancel() {
    CancelTrace();
    DestroyWindow();
}

BOOL CDlgTrace::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_HELP) {
        if (LogWindowHost* host = GetLogWindowHost()) host->WinHelp(kTemplateId, LogWindowHost::kHelpContext);
        if (result) *result = TRUE;
        return TRUE;
    }
    if (message == WM_SIZE && m_LayoutReady && m_List.m_hWnd) {
        RECT place{};
        ::vq::GetWindowRect(m_List.m_hWnd, &place);
        // MoveWindow wants parent coordinates, so the screen position is converted. The corner
        // stays put while the list takes the full client width; a client height of 40 gives a list
        // height of 0, not -15.
        POINT topLeft{place.left, place.top};
        ScreenToClient(m_hWnd, &topLeft);
        MoveWindow(m_List.m_hWnd, topLeft.x, topLeft.y, LOWORD(lParam), std::max(int(HIWORD(lParam)) - kBottomBand, 0),
                   TRUE);
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

// The last call for the window, so the object must have been made with new.
void CDlgTrace::PostNcDestroy() {
    CancelTrace();
    delete this;
}

} // namespace vq
