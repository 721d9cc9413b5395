#pragma once

#include "platform/classlib/Dialog.h"

namespace vq {

// The auto discovery tool window, standing in until discovery is built: an empty modeless dialog
// whose object outlives its window, so that the main frame can show it again.
class CDlg_AutoDiscover : public CDialog {
public:
    CDlg_AutoDiscover();
    ~CDlg_AutoDiscover() override;

    // Makes the window, owned by `parent`; false when it cannot be made.
    bool CreateWindow(CWnd* parent);

    // How many of these objects exist.
    static int Count();
};

} // namespace vq
