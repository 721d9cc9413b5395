#pragma once

#include "shell/HelpDialog.h"

#include <string>

namespace vq {

class COstrelixApp;

// "Name Details": a host's DNS name and IP, IPX and MAC addresses, and the configured devices
// that carry any of them. Modeless; it deletes itself with its window.
class CDlgNames : public HelpDialog {
public:
    CDlgNames(COstrelixApp& app, std::string dnsName, std::string ip, std::string ipx, std::string mac);

    // Creates and shows the window, owned by `owner` (whose end takes it along); false (and the
    // object deleted) when it cannot be made.
    bool Open(CWnd* owner);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void PostNcDestroy() override;

private:
    void ListDevices() const;

    COstrelixApp& m_App;
    std::string m_DnsName;
    std::string m_Ip;
    std::string m_Ipx;
    std::string m_Mac;
};

} // namespace vq
