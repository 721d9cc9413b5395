/*
 * Lets the user pick a font by face, style and size and returns it as a LOGFONT. Build fills three
 * lists and their fields from the starting font; afterwards Pick copies a list choice into its
 * field and Find moves the list selection to match typed text. The fields, not the list
 * selections, decide the result: Current reads them and either builds the font or refuses it. It
 * serves both the OK button, where a refusal is explained, and the sample, where it leaves the
 * pane blank.
 */
#include "platform/gui/FontChooser.h"

#include "platform/gui/DialogManager.h"
#include "platform/gui/FontFace.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Static.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace vq {

namespace {


constexpr SIZE kDialogSize{264, 166};
constexpr int kScreenDpi = 96;
constexpr int kDefaultPoints = 10;
constexpr int kLargestPoints = 999;
constexpr const char* kSampleText = "AaBbYyZz";

struct Style {
    const char* name;
    bool bold;
    bool italic;
};
// The order is part of the logic: Build computes an index as 2 for bold plus 1 for italic, and
// Current turns a name's position back into a row.
constexpr Style kStyleTable[] = {
    {"Regular", false, false}, {"Italic", false, true}, {"Bold", true, false}, {"Bold Italic", true, true}};

// Built once, in the order of the table, and not changed afterwards, so Current can take the
// position of a found name from its address.
const std::vector<std::string>& StyleNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Style& s : kStyleTable)
            out.push_back(s.name);
        return out;
    }();
    return names;
}

// These are the sizes on offer; the field also accepts others that ParseSize allows, such as 13.
const std::vector<std::string>& SizeNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const int points : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
            out.push_back(std::to_string(points));
        return out;
    }();
    return names;
}

// The entry of the list equal to the text regardless of case.
const std::string* Find(const std::vector<std::string>& items, const std::string& text) {
    // The result points into the list passed in, so callers can subtract data() from it to get the
    // index. It is null without a match.
    for (const std::string& item : items)
        if (strcasecmp(item.c_str(), text.c_str()) == 0) return &item;
    return nullptr;
}

// The sign of the height is ignored: -13 pixels give 13 * 72 / 96 = 9.75, rounded to 10 points. A
// height of 0 asks for the default size, and tiny heights give at least 1.
int Points(const LOGFONT& lf) {
    if (lf.lfHeight == 0) return kDefaultPoints;
    return std::max(1, int(std::lround(std::abs(double(lf.lfHeight)) * 72 / kScreenDpi)));
}

} // namespace

FontChooser::FontChooser(const LOGFONT& initial) : ClassicDialog("Font", kDialogSize), m_initial(initial) {
    m_faces = FontFace::FaceNames();
    // The length is bounded because a face name may fill the whole array without a closing zero.
    const std::string face(initial.lfFaceName, strnlen(initial.lfFaceName, sizeof initial.lfFaceName));
    // A face the caller started on stays on offer, drawn as the layer draws it.
    if (!face.empty() && !::vq::Find(m_faces, face)) {
        m_faces.push_back(face);
        // The added face went to the end, so the list is sorted again, regardless of case.
        std::sort(m_faces.begin(), m_faces.end(),
                  [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    }
}

std::optional<LOGFONT> FontChooser::Choose(HWND owner) {
    m_chosen.reset();
    return Run(owner) == IDOK ? m_chosen : std::nullopt;
}

std::optional<int> FontChooser::ParseSize(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    // Tests for blank text before using the positions. Three characters at most also keep the sum
    // below from overflowing: " 12 " passes, "1000" does not.
    if (first == std::string::npos || last - first + 1 > 3) return std::nullopt;
    int points = 0;
    for (std::size_t i = first; i <= last; ++i) {
        // Signs, decimal points and inner spaces are refused, so "9.5" is no size.
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        points = points * 10 + (text[i] - '0');
    }
    if (points < 1 || points > kLargestPoints) return std::nullopt;
    return points;
}

HWND FontChooser::Build() {
    // No sorting style is set, so a list's positions equal those of the vector it is filled from,
    // which FillList needs to select by index.
    const DWORD list = LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    Add("Static", "&Font:", -1, SS_LEFT, {7, 7, 97, 15});
    const HWND face = Add("Edit", "", kFace, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, {7, 17, 97, 31});
    Add("ListBox", "", kFaces, list, {7, 31, 97, 107});
    Add("Static", "Font st&yle:", -1, SS_LEFT, {104, 7, 170, 15});
    Add("Edit", "", kStyle, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, {104, 17, 170, 31});
    Add("ListBox", "", kStyles, list, {104, 31, 170, 107});
    Add("Static", "&Size:", -1, SS_LEFT, {177, 7, 209, 15});
    Add("Edit", "", kSize, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, {177, 17, 209, 31});
    Add("ListBox", "", kSizes, list, {177, 31, 209, 107});
    Add("Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, {216, 17, 257, 31});
    Add("Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, {216, 35, 257, 49});
    Add("Button", "Sample", -1, BS_GROUPBOX, {104, 112, 257, 159});
    AddPane(kSample, Pixels({110, 123, 251, 154}));
    SetDefault(IDOK);

    const std::string initialFace(m_initial.lfFaceName, strnlen(m_initial.lfFaceName, sizeof m_initial.lfFaceName));
    // Bold italic gives 2 + 1 = 3, the last row of the table. Weights below FW_BOLD count as
    // regular, since the dialog offers no others.
    const int style = (m_initial.lfWeight >= FW_BOLD ? 2 : 0) + (m_initial.lfItalic ? 1 : 0);
    // Without a face in the starting font, the family that an empty name maps to is shown instead.
    FillList(kFaces, m_faces, initialFace.empty() ? FontFace::MappedFamily("") : initialFace);
    FillList(kStyles, StyleNames(), kStyleTable[style].name);
    FillList(kSizes, SizeNames(), std::to_string(Points(m_initial)));
    return face;
}

void FontChooser::FillList(int id, const std::vector<std::string>& items, const std::string& current) {
    const HWND list = Item(id);
    for (const std::string& item : items)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    // The qualified name is needed because the member Find hides the free function inside the
    // class.
    const std::string* found = ::vq::Find(items, current);
    // A value in the list is shown in the list's spelling; one that is missing, such as size 13,
    // still goes into the field, with no row selected.
    const std::string text = found ? *found : current;
    if (found) SendMessage(list, LB_SETCURSEL, WPARAM(found - items.data()), 0);
    // Each field's id lies the same distance from its list's id: 1136 + 16 = 1152 for the face,
    // and likewise for style and size. New pairs of controls must keep that distance.
    SetText(id + (kFace - kFaces), text);
}

// A choice in a list is written into its field.
void FontChooser::Pick(int list, int edit) {
    const HWND box = Item(list);
    const auto index = SendMessage(box, LB_GETCURSEL, 0, 0);
    if (index < 0) return;
    // LB_GETTEXTLEN leaves out the closing zero that LB_GETTEXT writes, hence the extra byte.
    std::vector<char> text(std::size_t(SendMessage(box, LB_GETTEXTLEN, WPARAM(index), 0)) + 1, '\0');
    SendMessage(box, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    SetText(edit, text.data());
    InvalidateRect(Item(kSample), nullptr, TRUE);
}

// What is typed in a field selects the first entry of its list that starts with it.
void FontChooser::Find(int list, int edit) {
    const std::string typed = Text(edit);
    if (typed.empty()) return;
    // The search starts at the top, so "1" typed as a size selects "10". If nothing starts with
    // the text, the old selection stays.
    const auto index = SendMessage(Item(list), LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(typed.c_str()));
    if (index >= 0) SendMessage(Item(list), LB_SETCURSEL, WPARAM(index), 0);
}

// Checks face, style and size in that order and stops at the first that fails. With complain set
// it names the problem and selects that field's text for correction; PaintPane passes false,
// because half-typed text is normal while the sample is drawn.
std::optional<LOGFONT> FontChooser::Current(bool complain) {
    const auto refuse = [&](int field, const char* why) -> std::optional<LOGFONT> {
        if (complain) {
            MessageBox(Window(), why, Caption().c_str(), MB_OK | MB_ICONWARNING);
            FocusDlgControl(Window(), Item(field));
            SendMessage(Item(field), EM_SETSEL, 0, -1);
        }
        return std::nullopt;
    };
    const std::string* face = ::vq::Find(m_faces, Text(kFace));
    if (!face) return refuse(kFace, "There is no font with that name.\nChoose a font from the list of fonts.");
    const std::string* styleName = ::vq::Find(StyleNames(), Text(kStyle));
    if (!styleName) return refuse(kStyle, "There is no style of this font by that name.\nChoose a style from the list of styles.");
    const auto points = ParseSize(Text(kSize));
    if (!points) return refuse(kSize, "Size must be a number between 1 and 999.");
    const Style& style = kStyleTable[styleName - StyleNames().data()];
    LOGFONT lf;
    std::strncpy(lf.lfFaceName, face->c_str(), sizeof lf.lfFaceName - 1);
    // Points become pixels at 96 dots per inch: 10 * 96 / 72 = 13.33, stored as -13. The negative
    // sign asks for character height, without the internal leading.
    lf.lfHeight = -int(std::lround(*points * double(kScreenDpi) / 72));
    lf.lfWeight = style.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style.italic ? 1 : 0;
    return lf;
}

void FontChooser::Command(int id, int code, HWND control) {
    // Meaningful just when id is one of the lists; the second branch does the reverse to get from
    // a field to its list.
    const int edit = id - kFaces + kFace;
    if ((id == kFaces || id == kStyles || id == kSizes) && code == LBN_SELCHANGE) {
        Pick(id, edit);
    } else if ((id == kFace || id == kStyle || id == kSize) && code == EN_CHANGE) {
        Find(id - kFace + kFaces, id);
        InvalidateRect(Item(kSample), nullptr, TRUE);
    } else if (id == IDOK && code == BN_CLICKED) {
        // A refusal leaves m_chosen empty and the dialog open.
        m_chosen = Current(true);
        if (m_chosen) End(IDOK);
    } else {
        ClassicDialog::Command(id, code, control);
    }
}

void FontChooser::PaintPane(int, HDC dc, const RECT& client) {
    // The background is painted before the font is checked, so an unfinished entry wipes the
    // previous sample.
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const std::optional<LOGFONT> font = Current(false);
    if (!font) return;
    HFONT made = CreateFontIndirect(*font);
    HGDIOBJ old = SelectObject(dc, made);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT box = client;
    DrawText(dc, kSampleText, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The old font goes back into the device context first, as a font still selected there must
    // not be deleted.
    SelectObject(dc, old);
    DeleteObject(made);
}

} // namespace vq
