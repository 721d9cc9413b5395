/*
 * Stands in for the user wherever tested code opens a printer picker or a message box. The code
 * reaches this object through the two provider hooks and gets its reply at once, without a window.
 * A test sets the answer before the code runs and reads the records afterwards.
 */
#pragma once

#include "platform/gui/CommonDialogs.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/MessageBox.h"

#include <optional>
#include <string>
#include <vector>

namespace vq::test {

// Answers the printer picker from a script (nothing: Cancel), keeps what it was asked, and
// records message boxes; both are installed for the object's life.
class ScriptedPrinterDialog : public CommonDialogProvider, public MessageBoxProvider {
public:
    ScriptedPrinterDialog() {
        // The earlier providers are kept and put back at the end, so objects that overlap must go
        // in reverse order of their making.
        m_previous = SetCommonDialogProvider(this);
        m_previousBoxes = SetMessageBoxProvider(this);
    }
    ~ScriptedPrinterDialog() override {
        SetCommonDialogProvider(m_previous);
        SetMessageBoxProvider(m_previousBoxes);
    }
    ScriptedPrinterDialog(const ScriptedPrinterDialog&) = delete;
    ScriptedPrinterDialog& operator=(const ScriptedPrinterDialog&) = delete;

    std::optional<PrinterChoice> answer;
    std::vector<PrinterRequest> asked;
    std::vector<std::string> boxes;

    // The same answer serves each call until the test changes it.
    std::optional<PrinterChoice> PickPrinter(HWND, const PrinterRequest& request) override {
        asked.push_back(request);
        return answer;
    }
    // Replies OK whatever buttons the flags ask for.
    int Show(HWND, const std::string& text, const std::string&, UINT) override {
        boxes.push_back(text);
        return IDOK;
    }
    // The remaining pickers return nothing and leave no record.
    std::optional<std::string> PickFile(HWND, const FileRequest&) override { return std::nullopt; }
    std::optional<COLORREF> PickColour(HWND, ColourRequest&) override { return std::nullopt; }
    std::optional<std::string> PickFolder(HWND, const std::string&, const std::string&) override {
        return std::nullopt;
    }

private:
    CommonDialogProvider* m_previous = nullptr;
    MessageBoxProvider* m_previousBoxes = nullptr;
};

} // namespace vq::test
