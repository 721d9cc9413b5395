#pragma once

#include "platform/gui/GdiTypes.h"
#include "platform/gui/WindowSystem.h"

#include <optional>

namespace vq {

// The bar between a view's charts above and its list below. It sits at a share of the client's
// height, stays inside margins from the client's top and bottom, and moves with the mouse: while
// it is dragged the window below hides and an inverted guide line follows the pointer, and the
// new share is taken when the button comes up.
class ViewSplitter {
public:
    static constexpr int kHeight = 10;
    static constexpr int kTopMargin = 100;
    static constexpr int kBottomMargin = 50;

    const RECT& Rect() const { return m_Rect; }
    bool IsDragging() const { return m_Dragging; }
    // Whether a guide line shows since the drag began.
    bool GuideShown() const { return m_GuideY >= 0; }

    // The resize cursor, and the view's cursor of the moment for everywhere else.
    void LoadCursors();
    // At `percent` of the client's height, across its width.
    void Place(const RECT& client, int percent);
    // Back inside the margins, across the client's width.
    void KeepInside(const RECT& client);

    // A press on the bar starts a drag: the window below (if any) hides and `view` takes the mouse.
    void ButtonDown(HWND view, HWND below, POINT at);
    // During a drag the bar follows the pointer inside the margins; the cursor shows what a press
    // would do.
    void MouseMove(HWND view, const RECT& client, POINT at);
    // Ends a drag: the mouse goes back and the window below shows again; true when a drag ended.
    bool ButtonUp(HWND below);
    // The bar's top as a percentage of the client's height; none for an empty client.
    std::optional<int> Percent(const RECT& client) const;

    // The grey bar with its light upper and dark lower edge lines.
    void Draw(HDC dc) const;
    // The guide at the bar's bottom, inverted onto what is there: the last one is inverted back
    // first, so it disappears.
    void DrawGuide(HDC dc, const RECT& client);

private:
    RECT m_Rect{};
    HCURSOR m_SizeCursor = nullptr;
    HCURSOR m_NormalCursor = nullptr;
    bool m_Dragging = false;
    int m_GuideY = -1;
};

} // namespace vq
