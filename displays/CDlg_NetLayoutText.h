#pragma once

#include "shell/HelpDialog.h"

#include <string>

namespace vq {

class CDataExchange;
struct LayoutElement;

// "Text": the text of an annotation or of a box's caption, and the font it is drawn in.
class CDlg_NetLayoutText : public HelpDialog {
public:
    // Starts on the element's text and, when it names a font, that font.
    explicit CDlg_NetLayoutText(const LayoutElement& element, CWnd* parent = nullptr);

    // After OK with a text: the element takes the text and the font; true when it did.
    bool ApplyTo(LayoutElement& element) const;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;

private:
    void ChooseFont();

    std::string m_Text;
    std::string m_FontName;
    int m_FontSize = 0;
    int m_FontWeight = 0;
    int m_FontItalic = 0;
    bool m_Accepted = false;
};

} // namespace vq
