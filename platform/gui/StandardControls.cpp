/*
 * Fills in one window class for each standard control, pairing its name with its window procedure
 * and cursor, and registers them all in a single pass. The work sits in the initialiser of a
 * function-local static, which is what makes repeated calls harmless.
 */
#include "platform/gui/StandardControls.h"

#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ListView.h"
#include "platform/gui/Progress.h"
#include "platform/gui/ReBar.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gui/Static.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/TabControl.h"
#include "platform/gui/ToolTip.h"
#include "platform/gui/UpDown.h"

namespace vq {

// Call this before creating any of these controls, since creation finds the window procedure
// through the registered class name.
void RegisterStandardControls() {
    // The language runs this initialiser once, even if several threads arrive together; later
    // calls find the static already set and skip the lambda.
    static const bool registered = [] {
        WNDCLASS button;
        // With CS_DBLCLKS a quick second press arrives as WM_LBUTTONDBLCLK instead of another
        // WM_LBUTTONDOWN, so a procedure whose class has this style must handle both to catch
        // every press.
        button.style = CS_DBLCLKS;
        button.lpfnWndProc = ButtonProc;
        button.hCursor = LoadCursor(IDC_ARROW);
        button.lpszClassName = "Button";
        WNDCLASS label;
        label.lpfnWndProc = StaticProc;
        label.hCursor = LoadCursor(IDC_ARROW);
        label.lpszClassName = "Static";
        WNDCLASS scrollBar;
        scrollBar.lpfnWndProc = ScrollBarProc;
        scrollBar.hCursor = LoadCursor(IDC_ARROW);
        scrollBar.lpszClassName = "ScrollBar";
        WNDCLASS edit;
        edit.style = CS_DBLCLKS;
        edit.lpfnWndProc = EditProc;
        // The text cursor marks the editable area; the other classes here use the arrow.
        edit.hCursor = LoadCursor(IDC_IBEAM);
        edit.lpszClassName = "Edit";
        WNDCLASS listBox;
        listBox.style = CS_DBLCLKS;
        listBox.lpfnWndProc = ListBoxProc;
        listBox.hCursor = LoadCursor(IDC_ARROW);
        listBox.lpszClassName = "ListBox";
        WNDCLASS toolTip;
        toolTip.lpfnWndProc = ToolTipProc;
        toolTip.hCursor = LoadCursor(IDC_ARROW);
        // Names taken from shared constants keep registration and creation in step; a new control
        // needs its own block here and a place in the chain below.
        toolTip.lpszClassName = TOOLTIPS_CLASS;
        WNDCLASS comboBox;
        comboBox.style = CS_DBLCLKS;
        comboBox.lpfnWndProc = ComboBoxProc;
        comboBox.hCursor = LoadCursor(IDC_ARROW);
        comboBox.lpszClassName = "ComboBox";
        WNDCLASS tabControl;
        tabControl.style = CS_DBLCLKS;
        tabControl.lpfnWndProc = TabControlProc;
        tabControl.hCursor = LoadCursor(IDC_ARROW);
        tabControl.lpszClassName = WC_TABCONTROL;
        WNDCLASS upDown;
        upDown.style = CS_DBLCLKS;
        upDown.lpfnWndProc = UpDownProc;
        upDown.hCursor = LoadCursor(IDC_ARROW);
        upDown.lpszClassName = UPDOWN_CLASS;
        WNDCLASS listView;
        listView.style = CS_DBLCLKS;
        listView.lpfnWndProc = ListViewProc;
        listView.hCursor = LoadCursor(IDC_ARROW);
        listView.lpszClassName = WC_LISTVIEW;
        WNDCLASS progress;
        progress.lpfnWndProc = ProgressProc;
        progress.hCursor = LoadCursor(IDC_ARROW);
        progress.lpszClassName = PROGRESS_CLASS;
        WNDCLASS rebar;
        rebar.lpfnWndProc = ReBarProc;
        rebar.hCursor = LoadCursor(IDC_ARROW);
        rebar.lpszClassName = REBARCLASSNAME;
        WNDCLASS status;
        status.style = CS_DBLCLKS;
        status.lpfnWndProc = StatusBarProc;
        status.hCursor = LoadCursor(IDC_ARROW);
        status.lpszClassName = STATUSCLASSNAME;
        // The chain short-circuits: if one registration fails, the classes after it are not
        // attempted, and the static keeps that result, so a later call does not retry.
        return RegisterClass(button) != FALSE && RegisterClass(label) != FALSE &&
               RegisterClass(scrollBar) != FALSE && RegisterClass(edit) != FALSE &&
               RegisterClass(listBox) != FALSE && RegisterClass(toolTip) != FALSE &&
               RegisterClass(comboBox) != FALSE && RegisterClass(tabControl) != FALSE &&
               RegisterClass(upDown) != FALSE && RegisterClass(listView) != FALSE &&
               RegisterClass(progress) != FALSE && RegisterClass(status) != FALSE &&
               RegisterClass(rebar) != FALSE;
    }();
    (void)registered;
}

} // namespace vq
