#pragma once

#include "platform/gui/ControlTypes.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/GdiObject.h"

#include <string>

namespace vq {

// A modal dialog of the window layer's own, in the look of every other dialog of the program: a
// popup with a caption and a close box, moved by its caption, in the dialog font, its controls laid
// out in dialog units, the keys of the dialog manager. It opens centred over its owner (the screen
// without one) with the owner disabled. The message box and the common dialogs are made of it.
class ClassicDialog {
public:
    virtual ~ClassicDialog();
    ClassicDialog(const ClassicDialog&) = delete;
    ClassicDialog& operator=(const ClassicDialog&) = delete;

    // Shows the dialog and runs its loop until End; answers End's code. A program being stopped
    // ends it as Cancel would, answering IDCANCEL; so does a dialog that cannot be made.
    int Run(HWND owner);

    HWND Window() const { return m_window; }
    // The window class every such dialog has.
    static const char* ClassName();

protected:
    // `size` is the client area in dialog units.
    ClassicDialog(std::string caption, SIZE size);

    // Makes the controls (Add); answers the control the focus starts on, or 0 for the first tab
    // stop.
    virtual HWND Build() = 0;
    virtual void Command(int id, int code, HWND control);
    virtual LRESULT Notify(const NMHDR& header);
    // Draws what the dialog shows beside its controls, on its background.
    virtual void Paint(HDC dc);
    // Draws a pane (AddPane) over its whole client rectangle.
    virtual void PaintPane(int id, HDC dc, const RECT& client);
    // A key for the dialog or one of its controls before the dialog keys; true when taken.
    virtual bool PreTranslate(const MSG& msg);
    // Escape, the close box and a Cancel button end the dialog with IDCANCEL unless overridden.
    virtual void Cancel();
    // Any message the dialog's window gets; true when answered in `result`.
    virtual bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    void End(int code);
    // A control of the dialog, made in the dialog font; `units` in dialog units. Controls are
    // made visible children; their order is the Tab order.
    HWND Add(const char* className, const char* text, int id, DWORD style, RECT units, DWORD exStyle = 0);
    // A child the dialog draws itself (PaintPane), above the controls made before it; in pixels.
    HWND AddPane(int id, RECT pixels, DWORD style = 0);
    // The same with the rectangle in pixels.
    HWND AddAt(const char* className, const char* text, int id, DWORD style, RECT pixels, DWORD exStyle = 0);
    HWND Item(int id) const;
    RECT Pixels(RECT units) const;
    HFONT Font() const { return m_font; }
    const std::string& Caption() const { return m_caption; }
    // The button Enter presses; it takes the default look.
    void SetDefault(int id);
    int Default() const { return m_default; }
    // Grows or shrinks the client area (in pixels) and centres the dialog again over its owner.
    void ResizeClient(SIZE pixels);
    std::string Text(int id) const;
    void SetText(int id, const std::string& text);

private:
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT PaneProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool Create(HWND owner);
    void RunLoop(HWND owner);
    void Centre();

    std::string m_caption;
    SIZE m_size;
    HWND m_window = 0;
    HWND m_owner = 0;
    HFONT m_font = nullptr;
    SIZE m_baseUnits;
    int m_default = IDOK;
    int m_result = IDCANCEL;
    bool m_ended = false;
};

// Centres a popup over another window (the screen when it is none or hidden), kept on the screen.
void CentreOver(HWND window, HWND around);

} // namespace vq
