#pragma once

#include "platform/gui/ClassicDialog.h"
#include "platform/gui/CommonDialogs.h"

#include <optional>
#include <string>
#include <vector>

namespace vq {

// The Print and the Print Setup dialogs: the spooler's printers, and printing to a PDF file when it
// is offered, with the kind and paper of the one chosen. A PDF needs a file, typed or browsed for
// (a name without an extension gets ".pdf"); the dialog asks before an existing one is replaced.
class PrintDialog : public ClassicDialog {
public:
    // The controls: the printers, what is told of the one chosen, and the PDF file's field.
    enum : int { kName = 1139, kType = 1140, kPaper = 1141, kFileLabel = 1142, kFile = 1143, kBrowse = 1144 };

    explicit PrintDialog(PrinterRequest request);

    // The printer, or kPrintToPdf with the file, or nothing when cancelled.
    std::optional<PrinterChoice> Choose(HWND owner);

    // What the dialog tells of a printer: its kind and its paper (kind, paper).
    static std::pair<std::string, std::string> Describe(const std::string& printer, bool isDefault);

private:
    HWND Build() override;
    void Command(int id, int code, HWND control) override;

    std::string Chosen() const;
    void ShowChosen();
    void Browse();
    void Accept();

    PrinterRequest m_request;
    std::vector<std::string> m_names;
    std::optional<PrinterChoice> m_choice;
};

} // namespace vq
