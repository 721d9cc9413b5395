/*
 * Turns the bytes of an extended dialog template into a DialogTemplate laid out in pixels.
 * LoadDialogTemplate looks the resource up and hands its bytes to ReadDialogTemplate, which takes
 * the fields strictly front to back: header, optional font, then the controls. The font has to be
 * known before any rectangle is converted, because its character size is the scale for the dialog
 * and its controls alike. A failure answers nullopt, so a caller does not see a half-read
 * template.
 */
#include "platform/classlib/DialogResource.h"

#include "platform/gui/DialogManager.h"
#include "platform/gui/Gdi.h"
#include "platform/res/Resources.h"
#include "platform/res/TemplateReader.h"

#include <string>
#include <utility>

namespace vq {

namespace {

// Null for an ordinal outside these six, on which ReadDialogTemplate rejects the whole template.
const char* ClassOfOrdinal(int ordinal) {
    switch (ordinal) {
    case 0x80:
        return "Button";
    case 0x81:
        return "Edit";
    case 0x82:
        return "Static";
    case 0x83:
        return "ListBox";
    case 0x84:
        return "ScrollBar";
    case 0x85:
        return "ComboBox";
    default:
        return nullptr;
    }
}

// The average character width and the height of the template's font, as dialog units are
// measured; a template without a font has the system's dialog units.
SIZE BaseUnits(const std::optional<DialogFontTemplate>& description) {
    if (!description) {
        const DWORD units = GetDialogBaseUnits();
        return {std::int32_t(LOWORD(units)), std::int32_t(HIWORD(units))};
    }
    // This font exists only to be measured and is deleted again before returning.
    HFONT font = description->Create();
    const SIZE units = GetFontBaseUnits(font);
    if (font) DeleteObject(font);
    return units;
}

} // namespace

std::optional<DialogTemplate> ReadDialogTemplate(std::span<const unsigned char> bytes) {
    TemplateReader r(bytes);
    // The extended form starts with version 1 and the signature 0xFFFF; an ordinary template fails
    // here.
    if (r.Word() != 1 || r.Word() != 0xFFFF) return std::nullopt;
    DialogTemplate t;
    t.rectIsClient = true;
    r.Dword(); // help context
    t.exStyle = r.Dword();
    t.style = r.Dword();
    const int count = r.Word();
    const int x = r.Short(), y = r.Short(), cx = r.Short(), cy = r.Short();
    int ordinal = 0;
    r.NameOrOrdinal(ordinal); // menu
    r.NameOrOrdinal(ordinal); // class
    t.caption = r.Text();
    // The font fields are in the stream only with this style. Reading them without it would eat
    // the start of the first control.
    if (t.style & DS_SETFONT) {
        DialogFontTemplate font;
        font.points = r.Word();
        font.weight = r.Word();
        font.italic = r.Byte() != 0;
        font.charSet = r.Byte();
        font.face = r.Text();
        // Without a face the dialog keeps the system's font.
        if (!font.face.empty()) t.font = std::move(font);
    }
    if (!r.Ok() || cx < 0 || cy < 0) return std::nullopt;
    t.baseUnits = BaseUnits(t.font);
    // A RECT holds edges, not sizes: x 10 with cx 100 gives a right edge of 110.
    t.rect = DialogUnitsToPixels(t.baseUnits, {x, y, x + cx, y + cy});
    for (int i = 0; i < count; ++i) {
        // Each control starts on a four-byte boundary, while the strings and extra data before it
        // may end anywhere.
        r.Align4();
        DialogItemTemplate item;
        r.Dword(); // help context
        item.exStyle = r.Dword();
        item.style = r.Dword();
        const int ix = r.Short(), iy = r.Short(), icx = r.Short(), icy = r.Short();
        item.id = r.Dword();
        item.className = r.NameOrOrdinal(ordinal);
        if (ordinal) {
            const char* name = ClassOfOrdinal(ordinal);
            if (!name) return std::nullopt;
            item.className = name;
        }
        item.text = r.NameOrOrdinal(ordinal);
        const int extra = r.Word();
        // The control's creation data is not kept, but must be read past to reach the next
        // control.
        for (int k = 0; k < extra; ++k)
            r.Byte();
        // Checked for each control, so a count larger than the data ends at the first control that
        // is cut short.
        if (!r.Ok() || icx < 0 || icy < 0) return std::nullopt;
        item.rect = DialogUnitsToPixels(t.baseUnits, {ix, iy, ix + icx, iy + icy});
        t.items.push_back(std::move(item));
    }
    return t;
}

std::optional<DialogTemplate> LoadDialogTemplate(std::uint32_t id) {
    const auto bytes = FindResource(RT_DIALOG, id);
    if (bytes.empty()) return std::nullopt;
    return ReadDialogTemplate(bytes);
}

} // namespace vq
