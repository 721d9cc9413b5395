#include "events/CDlg_AutoDiscover.h"

namespace vq {

namespace {

int objects = 0;

DialogTemplate EmptyTemplate() {
    DialogTemplate layout;
    layout.caption = "Auto Discovery";
    layout.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    layout.rect = RECT{0, 0, 360, 200};
    layout.rectIsClient = true;
    return layout;
}

} // namespace

CDlg_AutoDiscover::CDlg_AutoDiscover() : CDialog(EmptyTemplate()) {
    ++objects;
}

CDlg_AutoDiscover::~CDlg_AutoDiscover() {
    if (m_hWnd) DestroyWindow();
    --objects;
}

bool CDlg_AutoDiscover::CreateWindow(CWnd* parent) {
    return Create(0, parent) != FALSE;
}

int CDlg_AutoDiscover::Count() {
    return objects;
}

} // namespace vq
