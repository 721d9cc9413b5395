#include "editors/CCfgOstrelixPSPacket.h"

#include "config/CCfgOstrelix.h"
#include "platform/classlib/DataExchange.h"
#include "editors/SwitchedControls.h"
#include "platform/gui/UpDown.h"
#include "shell/CDlg_AssignCapture.h"
#include "shell/COstrelixApp.h"
#include "shell/res/VorquelIds.h"

namespace vq {
namespace {

// The file size is kept in bytes and edited in blocks of this many.
constexpr int kSizeUnit = 102400;
constexpr int kMostBlocks = 10000;
constexpr int kMostPacketBytes = 1000;

} // namespace

VQ_IMPLEMENT_DYNCREATE(CCfgOstrelixPSPacket, CFormView)

CCfgOstrelixPSPacket::CCfgOstrelixPSPacket() : SettingsPage(UINT(IDD_SETTINGS_PACKET)) {}

void CCfgOstrelixPSPacket::Load() {
    const CCfgOstrelix& root = *App().GetRootRecord();
    m_Capture = root.GetCaptureEnabled();
    m_FixedLength = root.GetCaptureFixedLength();
    m_FileSize = root.GetCaptureFileSize() / kSizeUnit;
    m_PacketSize = root.GetCapturePacketSize();
    m_Format = 0;
    ::vq::SendMessage(::vq::GetDlgItem(m_hWnd, IDC_SETTINGS_FILE_SIZE_SPIN), UDM_SETRANGE32, 1, kMostBlocks);
    ::vq::SendMessage(::vq::GetDlgItem(m_hWnd, IDC_SETTINGS_PACKET_SIZE_SPIN), UDM_SETRANGE32, 1, kMostPacketBytes);
}

void CCfgOstrelixPSPacket::DoDataExchange(CDataExchange* exchange) {
    DDX_Check(exchange, IDC_SETTINGS_CAPTURE, m_Capture);
    DDX_Radio(exchange, IDC_SETTINGS_FORMAT_FIRST, m_Format);
    DDX_Check(exchange, IDC_SETTINGS_FIXED_LENGTH, m_FixedLength);
    // Read-only sizes cannot be mended by the user: they keep what was loaded and are not checked.
    if (!exchange->m_bSaveAndValidate || SizesEditable()) {
        DDX_Text(exchange, IDC_SETTINGS_FILE_SIZE, m_FileSize);
        DDV_MinMaxInt(exchange, m_FileSize, 1, kMostBlocks);
        DDX_Text(exchange, IDC_SETTINGS_PACKET_SIZE, m_PacketSize);
        DDV_MinMaxInt(exchange, m_PacketSize, 1, kMostPacketBytes);
    }
    if (!exchange->m_bSaveAndValidate) ApplySwitches();
}

bool CCfgOstrelixPSPacket::SizesEditable() const {
    return IsChecked(IDC_SETTINGS_CAPTURE) && IsChecked(IDC_SETTINGS_FIXED_LENGTH);
}

// The sizes are read-only and greyed while they do not apply: a read-only edit alone looks as live
// as any other.
void CCfgOstrelixPSPacket::ApplySwitches() {
    // The second format is not offered at all: it stays greyed as the form has it.
    FollowSwitch(m_hWnd, IDC_SETTINGS_CAPTURE,
                 {IDC_SETTINGS_FORMAT_FIRST, IDC_SETTINGS_FIXED_LENGTH, IDC_SETTINGS_INTERFACES});
    const bool sizes = SizesEditable();
    for (const UINT edit : {IDC_SETTINGS_FILE_SIZE, IDC_SETTINGS_PACKET_SIZE}) {
        const HWND box = ::vq::GetDlgItem(m_hWnd, int(edit));
        ::vq::SendMessage(box, EM_SETREADONLY, !sizes, 0);
        ::vq::EnableWindow(box, sizes);
    }
    for (const UINT spin : {IDC_SETTINGS_FILE_SIZE_SPIN, IDC_SETTINGS_PACKET_SIZE_SPIN})
        ::vq::EnableWindow(::vq::GetDlgItem(m_hWnd, int(spin)), sizes);
}

void CCfgOstrelixPSPacket::Save() {
    CCfgOstrelix& root = *App().GetRootRecord();
    root.SetCaptureEnabled(m_Capture != 0);
    root.SetCaptureFixedLength(m_FixedLength != 0);
    root.SetCaptureFormat(m_Format);
    root.SetCaptureFileSize(m_FileSize * kSizeUnit);
    root.SetCapturePacketSize(m_PacketSize);
}

BOOL CCfgOstrelixPSPacket::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        if (id == IDC_SETTINGS_INTERFACES) {
            CDlg_AssignCapture dialog(App(), this);
            dialog.DoModal();
            return TRUE;
        }
    }
    return SettingsPage::OnCommand(wParam, lParam);
}

} // namespace vq
