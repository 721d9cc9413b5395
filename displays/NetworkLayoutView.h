#pragma once

#include "platform/classlib/ImageList.h"
#include "platform/classlib/ScrollView.h"

namespace vq {

class CDisplayDoc;
struct LayoutElement;

// The Layout tab of the interface and class windows: the devices' icons with their names and live
// status, and the lines, captioned boxes, texts and pictures the user places. In editing mode the
// mouse selects, moves, resizes and draws; outside it a double click on a device opens its
// display. Each mouse-up in editing mode stores the drawing through the document.
//
// Drawing is incremental: a paint does what the state asks (a rubber band, a moved focus
// rectangle, the changed status icons) on what is already on the window, and only the full states
// draw every element.
class NetworkLayoutView : public CScrollView {
    VQ_DECLARE_RUNTIME_CLASS(NetworkLayoutView)
    VQ_DECLARE_MESSAGE_MAP()
public:
    enum State : int {
        kIdle = 0,
        kRedraw = 1,
        kClickedEmpty = 2,
        kJustSelected = 3,
        kMoving = 4,
        kResizing = 5,
        kLineWaiting = 6,
        kLineDrawing = 7,
        kBoxWaiting = 8,
        kBoxDrawing = 9,
        kTextPlacement = 10,
        kPicturePlaced = 11,
        kStatusRefresh = 12,
    };
    enum CursorKind : int { kArrowCursor = 0, kMoveCursor = 1, kResizeCursor = 2, kCrossCursor = 3 };
    static constexpr UINT kStatusTimer = 1;
    static constexpr UINT kStatusPeriod = 250;
    // The popup of the program's context menus that the view shows.
    static constexpr int kContextPopup = 16;
    // The Layout tab's place in a network window with every tab, for a view outside tabs.
    static constexpr int kNetworkLayoutTab = 4;
    static constexpr int kDrawingSize = 2000;

    NetworkLayoutView();
    ~NetworkLayoutView() override;

    void OnInitialUpdate() override;
    void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
    void OnUpdate(CView* sender, LPARAM hint, Object* hintObject) override;
    void OnDraw(HDC dc) override;
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnPrint(HDC dc, CPrintInfo* info) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The commands of the context menu.
    void OnEnableEditing();
    void OnDrawLine();
    void OnDrawBox();
    void OnAnnotate();
    void OnBitmap();
    void OnDelete();
    void OnDevices();

    bool IsEditing() const { return m_Editing; }
    int GetState() const { return m_State; }
    int GetCursorKind() const { return m_CursorKind; }
    LayoutElement* GetSelected() const { return m_Selected; }

private:
    CDisplayDoc* Document() const;
    // A client point in drawing coordinates.
    POINT ContentPoint(LPARAM lParam) const;
    // The first element under the point that is drawn; a hidden device is never hit.
    LayoutElement* HitElement(POINT point) const;
    bool IsAtRest() const { return m_State == kIdle || m_State == kRedraw || m_State == kPicturePlaced; }
    void Redraw(bool erase);
    void Save();

    void OnLButtonDown(POINT point);
    void OnMouseMove(POINT point);
    void OnLButtonUp();
    void OnLButtonDblClk(POINT point);
    void OnContextMenu(LPARAM screen);
    void OnStatusTimer();
    void SetCursorKind(int kind);
    // The cursor kind an editing pointer gets at that point.
    int CursorKindAt(POINT point) const;
    // The text dialog on the element; true when it changed the element.
    bool EditText(LayoutElement& element);
    // A new element of the type at the end of the list, selected.
    LayoutElement& AppendElement(int type);
    void ClearSelection();
    // The drawing read again from the settings, as the model's devices now are; nothing selected.
    void Reload();
    void UpdatePopup(HMENU popup) const;
    // The tab of the view's frame that holds it.
    int OwnTab() const;

    // Paint steps.
    void PaintState(HDC dc);
    void DrawAll(HDC dc);
    // On the screen, a drawing that shows nothing says how to put devices into it.
    void DrawEmptyHint(HDC dc);
    void DrawElement(HDC dc, LayoutElement& element);
    void DrawDevice(HDC dc, LayoutElement& element);
    void DrawStatusImage(HDC dc, const LayoutElement& element, POINT at, bool replace);
    void DrawElementText(HDC dc, const LayoutElement& element, POINT at);
    void DrawPicture(HDC dc, const LayoutElement& element);
    void DrawFocus(HDC dc, const LayoutElement& element);
    void MoveFocus(HDC dc, bool wholeElement);
    void DrawRubberBand(HDC dc);
    void PlaceText(HDC dc);
    // Whether a shown device's status image differs from the one drawn.
    bool IsStatusChanged() const;
    void RefreshStatus(HDC dc);
    // Where a device's name starts, and its width, in the current font.
    SIZE TextExtent(HDC dc, const LayoutElement& element) const;

    CDisplayDoc* m_Doc = nullptr;
    bool m_Initialised = false;
    bool m_Editing = false;
    int m_State = kIdle;
    int m_PendingState = kMoving;
    LayoutElement* m_Selected = nullptr;
    LayoutElement* m_Previous = nullptr;
    POINT m_LastPoint{};
    POINT m_BandEnd{};
    int m_CursorKind = kArrowCursor;
    HCURSOR m_Cursor = nullptr;
    CImageList m_ObjectImages;
    CImageList m_StateImages;
};

} // namespace vq
