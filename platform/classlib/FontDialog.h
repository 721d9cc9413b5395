#pragma once

#include "platform/classlib/Wnd.h"
#include "platform/gui/CommonDialogs.h"

#include <string>

namespace vq {

// The font dialog: the question in `m_cf`, whose font is `m_lf`, the chosen font after IDOK.
class CFontDialog {
public:
    // With an initial font the dialog starts on it.
    explicit CFontDialog(const LOGFONT* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS,
                         CWnd* parent = nullptr);
    virtual ~CFontDialog() = default;
    CFontDialog(const CFontDialog&) = delete;
    CFontDialog& operator=(const CFontDialog&) = delete;

    // IDOK with a font chosen, IDCANCEL otherwise.
    virtual int DoModal();
    void GetCurrentFont(LOGFONT* font) const { *font = m_lf; }
    std::string GetFaceName() const { return m_lf.lfFaceName; }
    // In tenths of a point.
    int GetSize() const { return m_cf.iPointSize; }
    int GetWeight() const { return m_lf.lfWeight; }
    BOOL IsItalic() const { return m_lf.lfItalic != 0; }

    CHOOSEFONT m_cf;
    LOGFONT m_lf;

private:
    CWnd* m_parent;
};

} // namespace vq
