/*
 * Reads binary menu templates, either building real menus from them or stepping through them for
 * item texts. Each item is a flags word, an id unless it is a popup, and a text; a popup's
 * children follow it directly, and MF_END marks the last item of a level. The functions advance a
 * shared cursor, so each must start at an item boundary.
 */
#include "toolkit/frames/TkMenuTemplate.h"

#include "platform/gui/Menu.h"
#include "platform/res/MenuFlags.h"

namespace vq {

namespace {

// Deeper nesting than any menu has is taken for a damaged template.
constexpr int kMaxDepth = 32;

// Builds one level and recurses for popups. An appended popup belongs to its parent, so destroying
// the menu on failure frees the finished submenus too.
HMENU BuildMenu(TemplateReader& cursor, int depth) {
    if (depth > kMaxDepth) return nullptr;
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    auto fail = [menu] {
        DestroyMenu(menu);
        return HMENU(nullptr);
    };
    while (true) {
        const std::uint16_t flags = cursor.Word();
        // MF_END is template data, not an item state: flags 0x90 are passed on as 0x10, MF_POPUP.
        const UINT passed = flags & ~UINT(MF_END);
        if (flags & MF_POPUP) {
            const std::string text = cursor.Text();
            if (!cursor.Ok()) return fail();
            HMENU popup = BuildMenu(cursor, depth + 1);
            if (!popup) return fail();
            if (!AppendMenu(menu, passed, reinterpret_cast<std::uintptr_t>(popup), text.c_str())) {
                // Not attached yet, so fail() would not free it.
                DestroyMenu(popup);
                return fail();
            }
        } else {
            const std::uint16_t id = cursor.Word();
            const std::string text = cursor.Text();
            if (!cursor.Ok()) return fail();
            const bool separator = flags == 0 && id == 0 && text.empty();
            if (!AppendMenu(menu, separator ? UINT(MF_SEPARATOR) : passed, id, text.c_str())) return fail();
        }
        if (flags & MF_END) return menu;
    }
}

} // namespace

HMENU MenuFromTemplate(TemplateReader& cursor) {
    return BuildMenu(cursor, 0);
}

// Passes one item's own data only. After a popup the cursor stands at its first child, and
// SkipPopup must follow.
BOOL NextMenuItem(TemplateReader& cursor) {
    const std::uint16_t flags = cursor.Word();
    if (!(flags & MF_POPUP)) cursor.Word();
    cursor.Text();
    return cursor.Ok();
}

// Starts at a popup's first child and stops after the MF_END of that level; nested levels consume
// their own.
BOOL SkipPopup(TemplateReader& cursor) {
    while (true) {
        const std::uint16_t flags = cursor.Word();
        if (flags & MF_POPUP) {
            cursor.Text();
            if (!cursor.Ok() || !SkipPopup(cursor)) return FALSE;
        } else {
            cursor.Word();
            cursor.Text();
        }
        if (!cursor.Ok()) return FALSE;
        if (flags & MF_END) return TRUE;
    }
}

BOOL SkipMenuItems(TemplateReader& cursor, int count) {
    for (int i = 0; i < count; ++i) {
        TemplateReader peek = cursor;
        const std::uint16_t flags = peek.Word();
        if (!NextMenuItem(cursor)) return FALSE;
        if ((flags & MF_POPUP) && !SkipPopup(cursor)) return FALSE;
        // Going on would read items of the parent level. With count 3, an end mark on the second
        // item fails; with count 2 it succeeds.
        if ((flags & MF_END) && i + 1 < count) return FALSE;
    }
    return TRUE;
}

std::string GetMenuItemText(const TemplateReader& cursor) {
    // Reads from a copy, leaving the caller's cursor on the item.
    TemplateReader item = cursor;
    const std::uint16_t flags = item.Word();
    if (!(flags & MF_POPUP)) item.Word();
    std::string text = item.Text();
    return item.Ok() ? text : std::string();
}

// On failure items may hold the entries read so far.
BOOL ReadTopLevelMenuItems(std::span<const unsigned char> bytes, std::vector<TkMenuTopItem>& items) {
    items.clear();
    if (bytes.empty()) return FALSE;
    TemplateReader cursor(bytes);
    const std::uint16_t version = cursor.Word();
    // Number of extra header bytes before the first item.
    const std::uint16_t offset = cursor.Word();
    for (std::uint16_t i = 0; i < offset; ++i)
        cursor.Byte();
    if (!cursor.Ok() || version != 0) return FALSE;
    while (true) {
        TemplateReader peek = cursor;
        const std::uint16_t flags = peek.Word();
        std::string text = GetMenuItemText(cursor);
        if (!NextMenuItem(cursor)) return FALSE;
        if ((flags & MF_POPUP) && !SkipPopup(cursor)) return FALSE;
        items.push_back({std::move(text), (flags & MF_POPUP) != 0});
        // A template whose last item never says so runs into its end, and that fails above.
        if (flags & MF_END) return TRUE;
    }
}

} // namespace vq
