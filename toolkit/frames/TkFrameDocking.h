#pragma once

#include "platform/classlib/FrameWnd.h"
#include "toolkit/frames/TkControlBar.h"
#include "toolkit/frames/TkDockBar.h"

#include <functional>

namespace vq {

// The docking both toolkit main frames share: dock bars of the toolkit on each side, the bars'
// notifications around every dock and float, and the placed docking of saved layouts.
namespace TkFrameDocking {

// Makes the dock bars the style allows that the frame lacks, each from `create` and hosted by
// `host`; throws when one cannot be made.
void EnableDocking(CFrameWnd& frame, DWORD dockStyle, DWORD extraStyle, TkDockingFrameHost* host,
                   const std::function<CDockBar*()>& create);
// The dock bar whose alignment equals the bar's (top, bottom, left, right searched in turn).
CDockBar* DockBarForAlignment(const CFrameWnd& frame, DWORD barStyle);
void Notify(CControlBar* bar, void (TkControlBar::*step)());
void DockControlBar(CFrameWnd& frame, CControlBar* bar, CDockBar* dockBar, const RECT* rect);
void ReDockControlBar(CFrameWnd& frame, CControlBar* bar, CDockBar* dockBar, const RECT* rect);
// Lays the bar out for the length in `mode` (with commit) and docks it at the placement, between
// the bar's notifications; `share` goes to a toolkit bar first.
void DockPlaced(CControlBar* bar, CDockBar* dockBar, const TkDockPosition& placement, float share, int length,
                DWORD mode);
// A floated bar's frame keeps its bar upright: side alignments float as top ones.
DWORD FloatingStyle(const CControlBar* bar, DWORD style);
// The floating frame the bar sits in alone, when its dock bar's alignment fits the style.
CFrameWnd* AloneInFloatingFrame(const CControlBar* bar, DWORD style);
// With the bar alone in a floating frame of a fitting style only that frame moves; TRUE then.
BOOL MoveAloneFloatingFrame(CControlBar* bar, std::int32_t x, std::int32_t y, DWORD style);
// A fresh floating frame at the screen point, always shown.
void FloatControlBar(CFrameWnd& frame, CControlBar* bar, POINT screen, DWORD style);
void ShowControlBar(CFrameWnd& frame, CControlBar* bar, BOOL show, BOOL delay);
TkControlBar* FindControlBar(const CFrameWnd& frame, UINT controlId);
// After the class library's layout: a full repaint when the free room was or is empty, else the
// dock bars redrawn; `last` remembers the room.
void RedrawAfterLayout(CFrameWnd& frame, RECT& last);
void Repaint(HWND window);

} // namespace TkFrameDocking

} // namespace vq
