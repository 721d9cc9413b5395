#pragma once

#include "platform/gui/ClassicDialog.h"

#include <optional>
#include <string>
#include <vector>

namespace vq {

// The Font dialog: a face, a style (regular, italic, bold, bold italic) and a size in points, each
// typed into its field or chosen from the list below it, with a sample drawn in the font. The
// faces are those the layer draws differently, and the face it starts on.
class FontChooser : public ClassicDialog {
public:
    // The controls: each field with the list below it, and the sample.
    enum : int { kFace = 1152, kFaces = 1136, kStyle = 1153, kStyles = 1137, kSize = 1154, kSizes = 1138,
                 kSample = 1092 };

    explicit FontChooser(const LOGFONT& initial);

    // The font (its height in pixels at the screen's 96 dots per inch, as a negative character
    // height), or nothing when cancelled.
    std::optional<LOGFONT> Choose(HWND owner);

    // A size typed in points: a whole number from 1 to 999, else nothing.
    static std::optional<int> ParseSize(const std::string& text);

private:
    HWND Build() override;
    void Command(int id, int code, HWND control) override;
    void PaintPane(int id, HDC dc, const RECT& client) override;

    void FillList(int list, const std::vector<std::string>& items, const std::string& current);
    void Pick(int list, int edit);
    void Find(int list, int edit);
    std::optional<LOGFONT> Current(bool complain);

    LOGFONT m_initial;
    std::vector<std::string> m_faces;
    std::optional<LOGFONT> m_chosen;
};

} // namespace vq
