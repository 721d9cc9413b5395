/*
 * Runs the system font dialog on the object's own LOGFONT, which carries the initial font in and
 * the choice out.
 */
#include "platform/classlib/FontDialog.h"

#include "platform/gui/DialogManager.h"

namespace vq {

CFontDialog::CFontDialog(const LOGFONT* initial, DWORD flags, CWnd* parent) : m_parent(parent) {
    if (initial) m_lf = *initial;
    m_cf.Flags = flags | (initial ? DWORD(CF_INITTOLOGFONTSTRUCT) : DWORD(0));
    m_cf.lpLogFont = &m_lf;
}

int CFontDialog::DoModal() {
    // An owner already set in m_cf wins over the parent.
    if (!m_cf.hwndOwner && m_parent) m_cf.hwndOwner = m_parent->m_hWnd;
    return ChooseFont(&m_cf) ? IDOK : IDCANCEL;
}

} // namespace vq
