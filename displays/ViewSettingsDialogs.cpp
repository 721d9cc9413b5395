/*
 * Runs the two settings dialogs for the trend and conversation views. Each one turns its caller's
 * values in seconds or minutes into a number and a unit when it opens, exchanges them with the
 * controls, and on OK checks them and converts them back into the public members. ShowDuration and
 * DurationFactor are the two directions of that conversion and share one table of factors. A
 * caller can tell an accepted dialog by m_Validated, which is set just before the dialog ends with
 * IDOK.
 */
#include "displays/ViewSettingsDialogs.h"

#include "platform/classlib/DataExchange.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/UpDown.h"
#include "platform/gui/WindowSystem.h"
#include "shell/ShellTexts.h"
#include "shell/res/VorquelIds.h"

#include <cstdlib>
#include <initializer_list>

namespace vq {
namespace {

// Seconds per unit, indexed by unit number. The order has to match the entries of FillUnits,
// because a combo's selected index is used directly as the unit.
constexpr int kFactors[] = {1, 60, 3600};

HWND Item(const CWnd& dialog, UINT id) { return ::vq::GetDlgItem(dialog.m_hWnd, int(id)); }

// The order of the entries carries meaning: the data exchange stores the selected index, not the
// text, so moving an entry changes what a stored setting selects.
void FillCombo(CWnd& dialog, UINT id, std::initializer_list<const char*> entries) {
    for (const char* entry : entries)
        ::vq::SendMessage(Item(dialog, id), CB_ADDSTRING, 0, LPARAM(entry));
}

void FillUnits(CWnd& dialog, UINT id) { FillCombo(dialog, id, {"Seconds", "Minutes", "Hours"}); }

// The message wants the upper limit in the low word and the lower one in the high word, hence the
// swapped arguments. Each limit has 16 bits.
void SetSpinRange(CWnd& dialog, UINT id, int lower, int upper) {
    ::vq::SendMessage(Item(dialog, id), UDM_SETRANGE, 0, MAKELPARAM(upper, lower));
}

// Text that does not begin with a number gives 0, which the OK handlers refuse; "15x" gives 15,
// since reading stops at the first character that is not a digit.
int Number(const std::string& text) { return int(std::strtol(text.c_str(), nullptr, 10)); }

// At most 63 characters are taken; the last byte is for the terminator.
std::string ItemText(CWnd& dialog, UINT id) {
    char text[64] = {};
    ::vq::GetWindowText(Item(dialog, id), text, int(sizeof text));
    return text;
}

void SetItemText(CWnd& dialog, UINT id, const std::string& text) { ::vq::SetWindowText(Item(dialog, id), text.c_str()); }

void Refuse(CWnd& dialog, UINT message) {
    MessageBox(dialog.m_hWnd, ResourceString(message).c_str(), ResourceString(IDS_APP_TITLE).c_str(),
               MB_OK | MB_ICONSTOP);
}

// With no title given, the window keeps the caption it already has.
void SetTitle(CWnd& dialog, const std::string& title) {
    if (!title.empty()) dialog.SetWindowText(title.c_str());
}

} // namespace

// The unit is clamped to the table, so the -1 of a combo without a selection counts as seconds.
int DurationFactor(int unit) { return kFactors[unit < 0 ? 0 : unit > 2 ? 2 : unit]; }

// Climbs to the largest unit that fits at least once, then steps back one if there is a remainder.
// 7200 stays at 2 hours. 5400 reaches hours, leaves 1800 over and becomes 90 minutes. Only one
// step is taken, so 3661 becomes 61 minutes and its last second is not shown.
ShownDuration ShowDuration(int seconds) {
    int unit = 0;
    while (unit < 2 && seconds / kFactors[unit + 1] >= 1)
        ++unit;
    if (unit > 0 && seconds % kFactors[unit] != 0) --unit;
    return {seconds / kFactors[unit], unit};
}

CDlg_DevTrendSettings::CDlg_DevTrendSettings(CWnd* parent) : HelpDialog(UINT(IDD_DEV_TREND_SETTINGS), parent) {}

BOOL CDlg_DevTrendSettings::OnInitDialog() {
    const ShownDuration rate = ShowDuration(m_UpdateRate);
    // The review period is not stored as such but is the product of the two: 360 samples of 10
    // seconds make 3600, shown as 1 hour.
    const ShownDuration review = ShowDuration(m_SampleCount * m_UpdateRate);
    m_RateText = std::to_string(rate.number);
    m_RateUnit = rate.unit;
    m_ReviewText = std::to_string(review.number);
    m_ReviewUnit = review.unit;
    // 0 would fall outside the 1 to 100 that the data exchange accepts for this field.
    if (m_PlotTop == 0) m_PlotTop = 12;
    HelpDialog::OnInitDialog();
    FillCombo(*this, IDC_TREND_CHART_STYLE, {"Line", "Bar", "Area", "Stacked Area", "3D Bar", "Stacked Bar"});
    FillUnits(*this, IDC_TREND_RATE_UNIT);
    FillUnits(*this, IDC_TREND_REVIEW_UNIT);
    SetSpinRange(*this, IDC_TREND_REVIEW_SPIN, 1, 100);
    SetSpinRange(*this, IDC_TREND_RATE_SPIN, 1, 100);
    SetSpinRange(*this, IDC_TREND_PLOT_TOP_SPIN, 1, m_PlatformMax);
    // The two scales are not part of DoDataExchange: they are written here and read back by hand
    // in OnOK.
    SetItemText(*this, IDC_TREND_PACKET_SCALE, std::to_string(m_PacketScale));
    SetItemText(*this, IDC_TREND_BYTE_SCALE, std::to_string(m_ByteScale));
    SetAxisReadOnly();
    // The history group is part of the template but is never shown.
    for (const UINT id : {IDC_TREND_HISTORY_GROUP, IDC_TREND_HISTORY, IDC_TREND_INCLUDE_CURRENT, IDC_TREND_START_LABEL,
                          IDC_TREND_FINISH_LABEL, IDC_TREND_START, IDC_TREND_FINISH})
        ::vq::ShowWindow(Item(*this, id), SW_HIDE);
    ::vq::SendMessage(::vq::GetDlgItem(m_hWnd, IDC_TREND_MULTIPLE), BM_SETCHECK,
                      m_ViewType == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
    SetTitle(*this, m_Title);
    // Has to come after the combos are filled, since an index can only be selected once its entry
    // exists.
    UpdateData(FALSE);
    return TRUE;
}

// Rate and review travel as text, and OnOK turns them into numbers. The history controls are
// exchanged too, although they are hidden.
void CDlg_DevTrendSettings::DoDataExchange(CDataExchange* exchange) {
    HelpDialog::DoDataExchange(exchange);
    DDX_CBIndex(exchange, IDC_TREND_CHART_STYLE, m_ChartStyle);
    DDX_Radio(exchange, IDC_TREND_PACKETS, m_Content);
    DDX_Check(exchange, IDC_TREND_AUTO_SCALE, m_AutoScale);
    DDX_Check(exchange, IDC_TREND_THICK_LINES, m_ThickLines);
    DDX_Check(exchange, IDC_TREND_CHART_PRINT, m_ChartPrint);
    DDX_Text(exchange, IDC_TREND_RATE, m_RateText);
    DDX_CBIndex(exchange, IDC_TREND_RATE_UNIT, m_RateUnit);
    DDX_Text(exchange, IDC_TREND_REVIEW, m_ReviewText);
    DDX_CBIndex(exchange, IDC_TREND_REVIEW_UNIT, m_ReviewUnit);
    DDX_Check(exchange, IDC_TREND_HISTORY, m_LoadHistory);
    DDX_Check(exchange, IDC_TREND_INCLUDE_CURRENT, m_IncludeCurrent);
    DDX_Text(exchange, IDC_TREND_PLOT_TOP, m_PlotTop);
    // A range check applies to the field exchanged just before it, so it must stay directly behind
    // the plot top's DDX_Text.
    DDV_MinMaxInt(exchange, m_PlotTop, 1, 100);
}

// Zero is tested first, and the rate's message wins when both are zero. The result is a string id,
// so 0 can stand for acceptance.
UINT TrendTimingRefusal(int rate, int rateUnit, int review, int reviewUnit) {
    if (rate == 0 || review == 0) return rate != 0 ? IDS_TREND_REVIEW_ZERO : IDS_TREND_RATE_ZERO;
    // A review in a smaller unit is refused whatever its number, so 120 minutes do not pass
    // against a rate of 1 hour. Within one unit the review must be strictly longer: 10 against 10
    // is refused, while 60 seconds against 1 minute gets through here and below and gives a single
    // sample.
    if (reviewUnit < rateUnit || (reviewUnit == rateUnit && rate >= review)) return IDS_TREND_RATE_ABOVE_REVIEW;
    // Units alone let 90 seconds pass against a review of 1 minute, which leaves no sample.
    if (review * DurationFactor(reviewUnit) < rate * DurationFactor(rateUnit)) return IDS_TREND_RATE_ABOVE_REVIEW;
    return 0;
}

void CDlg_DevTrendSettings::OnOK() {
    if (!UpdateData(TRUE)) return;
    const int rate = Number(m_RateText);
    const int review = Number(m_ReviewText);
    // Passing this check keeps the division for the sample count from dividing by zero. The
    // scales, rate and sample count are stored only after both refusals, so a refused dialog stays
    // open with those members unchanged.
    if (const UINT refusal = TrendTimingRefusal(rate, m_RateUnit, review, m_ReviewUnit)) {
        Refuse(*this, refusal);
        return;
    }
    const int packetScale = Number(ItemText(*this, IDC_TREND_PACKET_SCALE));
    const int byteScale = Number(ItemText(*this, IDC_TREND_BYTE_SCALE));
    if (packetScale == 0 || byteScale == 0) {
        Refuse(*this, IDS_TREND_AXIS_ZERO);
        return;
    }
    m_PacketScale = packetScale;
    m_ByteScale = byteScale;
    m_UpdateRate = rate * DurationFactor(m_RateUnit);
    // Integer division drops a part sample: a rate of 7 seconds and a review of 1 minute give 60 /
    // 7 = 8 samples, so the dialog next shows a review of 56 seconds. m_UpdateRate must already
    // hold the new rate.
    m_SampleCount = review * DurationFactor(m_ReviewUnit) / m_UpdateRate;
    m_ViewType = ::vq::SendMessage(::vq::GetDlgItem(m_hWnd, IDC_TREND_MULTIPLE), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    m_Validated = true;
    EndDialog(IDOK);
}

BOOL CDlg_DevTrendSettings::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_TREND_AUTO_SCALE:
            // The member is flipped to follow the box instead of being read with UpdateData, so a
            // click does not validate the other fields. OnOK reads the box itself again.
            m_AutoScale = !m_AutoScale;
            SetAxisReadOnly();
            return TRUE;
        case IDC_TREND_HISTORY:
        case IDC_TREND_INCLUDE_CURRENT:
            // Brings the two check boxes into their members, which EnableHistoryControls goes by.
            UpdateData(TRUE);
            EnableHistoryControls();
            return TRUE;
        default:
            break;
        }
    }
    return HelpDialog::OnCommand(wParam, lParam);
}

// Read-only fields keep their text, and OnOK still reads them and refuses a zero while automatic
// scaling is on.
void CDlg_DevTrendSettings::SetAxisReadOnly() {
    for (const UINT id : {IDC_TREND_PACKET_SCALE, IDC_TREND_BYTE_SCALE})
        ::vq::SendMessage(Item(*this, id), EM_SETREADONLY, m_AutoScale != 0, 0);
}

void CDlg_DevTrendSettings::EnableHistoryControls() {
    auto enable = [this](int id, bool on) { ::vq::EnableWindow(::vq::GetDlgItem(m_hWnd, id), on); };
    enable(IDC_TREND_HISTORY, true);
    const bool history = m_LoadHistory != 0;
    enable(IDC_TREND_INCLUDE_CURRENT, history);
    enable(IDC_TREND_START, history);
    enable(IDC_TREND_START_LABEL, history);
    // A finish applies only to a history that does not run up to the current data.
    enable(IDC_TREND_FINISH, history && !m_IncludeCurrent);
    enable(IDC_TREND_FINISH_LABEL, history && !m_IncludeCurrent);
    Invalidate();
}

CDlg_DevConvSettings::CDlg_DevConvSettings(CWnd* parent) : HelpDialog(UINT(IDD_DEV_CONV_SETTINGS), parent) {}

BOOL CDlg_DevConvSettings::OnInitDialog() {
    const ShownDuration rate = ShowDuration(m_SampleRate);
    m_RateText = std::to_string(rate.number);
    m_RateUnit = rate.unit;
    // 135 minutes are shown as 2 hours and 15 minutes.
    m_Hours = m_TimeoutMinutes / 60;
    m_Minutes = m_TimeoutMinutes % 60;
    HelpDialog::OnInitDialog();
    FillCombo(*this, IDC_CONV_TRAFFIC_VIEW, {"In and Out", "Out only", "In only"});
    FillCombo(*this, IDC_CONV_MEASURE, {"Actual", "Cumulative"});
    FillCombo(*this, IDC_CONV_CHART_STYLE, {"Pie chart", "Vertical bars", "Horzontal bar"});
    FillUnits(*this, IDC_CONV_RATE_UNIT);
    SetSpinRange(*this, IDC_CONV_RATE_SPIN, 1, 100);
    SetSpinRange(*this, IDC_CONV_HOURS_SPIN, 0, 999);
    SetSpinRange(*this, IDC_CONV_MINUTES_SPIN, 0, 59);
    SetSpinRange(*this, IDC_CONV_ITEMS_SPIN, 0, 99);
    SetTitle(*this, m_Title);
    UpdateData(FALSE);
    return TRUE;
}

void CDlg_DevConvSettings::DoDataExchange(CDataExchange* exchange) {
    HelpDialog::DoDataExchange(exchange);
    DDX_CBIndex(exchange, IDC_CONV_TRAFFIC_VIEW, m_TrafficView);
    DDX_CBIndex(exchange, IDC_CONV_MEASURE, m_TrafficMeasure);
    DDX_Radio(exchange, IDC_CONV_PACKETS, m_TrafficType);
    DDX_CBIndex(exchange, IDC_CONV_CHART_STYLE, m_ChartStyle);
    DDX_Text(exchange, IDC_CONV_RATE, m_RateText);
    DDX_CBIndex(exchange, IDC_CONV_RATE_UNIT, m_RateUnit);
    DDX_Text(exchange, IDC_CONV_HOURS, m_Hours);
    DDX_Text(exchange, IDC_CONV_MINUTES, m_Minutes);
    DDX_Text(exchange, IDC_CONV_ITEMS, m_Items);
}

void CDlg_DevConvSettings::OnOK() {
    if (!UpdateData(TRUE)) return;
    const int rate = Number(m_RateText);
    if (rate == 0) {
        Refuse(*this, IDS_TREND_RATE_ZERO);
        return;
    }
    m_SampleRate = rate * DurationFactor(m_RateUnit);
    // The fields have no range check in the exchange, so typed minutes above 59 carry over: 1 hour
    // and 90 minutes are stored as 150 and next shown as 2 and 30.
    m_TimeoutMinutes = m_Hours * 60 + m_Minutes;
    m_Validated = true;
    EndDialog(IDOK);
}

} // namespace vq
