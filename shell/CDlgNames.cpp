/*
 * Shows the names and addresses of one host and lists the configured devices that carry one of
 * them. The object has to be made with new: Open creates the window, OnInitDialog fills the fields
 * and the list, and OK or Cancel destroys the window, after which PostNcDestroy deletes the
 * object.
 */
#include "shell/CDlgNames.h"

#include "config/CCfgDevice.h"
#include "platform/gui/WindowSystem.h"
#include "shell/COstrelixApp.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>
#include <cctype>

namespace vq {
namespace {

// Device address types a host's texts are matched against.
constexpr int kMacAddress = 1;
constexpr int kIpAddress = 2;
constexpr int kDomainName = 3;
constexpr int kIpxAddress = 4;

std::string Upper(std::string text) {
    // The behaviour of toupper is undefined for negative values other than EOF, so the characters
    // pass through unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

} // namespace

CDlgNames::CDlgNames(COstrelixApp& app, std::string dnsName, std::string ip, std::string ipx, std::string mac)
    : HelpDialog(UINT(IDD_NAMES), nullptr), m_App(app), m_DnsName(std::move(dnsName)), m_Ip(std::move(ip)),
      m_Ipx(std::move(ipx)), m_Mac(std::move(mac)) {}

bool CDlgNames::Open(CWnd* owner) {
    if (!Create(IDD_NAMES, owner)) {
        delete this;
        return false;
    }
    ShowWindow(m_hWnd, SW_SHOW);
    return true;
}

BOOL CDlgNames::OnInitDialog() {
    HelpDialog::OnInitDialog();
    const std::pair<UINT, const std::string*> fields[] = {
        {IDC_NAMES_DNS, &m_DnsName}, {IDC_NAMES_IP, &m_Ip}, {IDC_NAMES_IPX, &m_Ipx}, {IDC_NAMES_MAC, &m_Mac}};
    for (const auto& [id, text] : fields)
        if (const HWND control = ::vq::GetDlgItem(m_hWnd, int(id))) ::vq::SetWindowText(control, text->c_str());
    ListDevices();
    return TRUE;
}

// The device's address type picks the text to compare: domain names without regard to case, the
// others exactly. An empty host text matches nothing, so a device with an empty address is not
// listed for it.
void CDlgNames::ListDevices() const {
    const HWND list = ::vq::GetDlgItem(m_hWnd, IDC_NAMES_DEVICES);
    if (!list) return;
    const std::string dnsName = Upper(m_DnsName);
    for (const auto& [name, object] : m_App.GetSystemDoc().m_DeviceMap) {
        const CCfgDevice* record = object ? object->GetDevice() : nullptr;
        if (!record) continue;
        const std::string address = record->GetAddress();
        bool carries = false;
        switch (record->GetAddressType()) {
        case kDomainName: carries = !dnsName.empty() && Upper(address) == dnsName; break;
        case kIpAddress: carries = !m_Ip.empty() && address == m_Ip; break;
        case kIpxAddress: carries = !m_Ipx.empty() && address == m_Ipx; break;
        case kMacAddress: carries = !m_Mac.empty() && address == m_Mac; break;
        default: break;
        }
        if (carries) ::vq::SendMessage(list, LB_ADDSTRING, 0, LPARAM(name.c_str()));
    }
}

void CDlgNames::OnOK() {
    // EndDialog is for modal dialogs; this modeless one has to destroy its window itself.
    DestroyWindow();
}

void CDlgNames::OnCancel() {
    DestroyWindow();
}

// The last call for the window, so no member may be used after it.
void CDlgNames::PostNcDestroy() {
    delete this;
}

} // namespace vq
