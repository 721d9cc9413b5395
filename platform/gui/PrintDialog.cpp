/*
 * Lets the user pick a printer or a PDF file and hands the pick back as a PrinterChoice. Choose
 * runs the dialog; Build fills the list from m_names and shows the details of the starting entry,
 * and each later change of selection refreshes them. List positions and m_names indexes are the
 * same numbers, which is how Chosen gets from the selection to a name. OK leads to Accept, which
 * closes the dialog only once the pick is usable; until then it stays open for correction.
 */
#include "platform/gui/PrintDialog.h"

#include "platform/gui/DialogManager.h"
#include "platform/gui/FileChooser.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Spooler.h"
#include "platform/gui/Static.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vq {

namespace {


constexpr SIZE kSize{262, 125};

// For example, 2480 pixels at 300 dpi are 209.97 mm, shown as 210. A resolution of zero gives 0
// rather than a division by zero.
int Millimetres(int pixels, int dpi) {
    return dpi > 0 ? int(std::lround(pixels * 25.4 / dpi)) : 0;
}

std::string PaperText(const PrinterPage& page) {
    return std::to_string(Millimetres(page.width, page.dpi)) + " x " + std::to_string(Millimetres(page.height, page.dpi)) +
           " mm, " + std::to_string(page.dpi) + " dpi";
}

bool IsPdf(const std::string& name) {
    return name == kPrintToPdf;
}

} // namespace

// The base class is initialised first, so request.setup is read before the request is moved into
// m_request.
PrintDialog::PrintDialog(PrinterRequest request)
    : ClassicDialog(request.setup ? "Print Setup" : "Print", kSize), m_request(std::move(request)) {
    m_names = m_request.printers;
    if (!m_request.hidePrintToPdf) m_names.push_back(kPrintToPdf);
}

std::optional<PrinterChoice> PrintDialog::Choose(HWND owner) {
    // Drops the choice of an earlier run, so that a dialog run twice cannot answer with the old
    // one.
    m_choice.reset();
    return Run(owner) == IDOK ? m_choice : std::nullopt;
}

std::pair<std::string, std::string> PrintDialog::Describe(const std::string& printer, bool isDefault) {
    PrinterPage page;
    // No spooler is asked about the PDF entry: its paper is what a default PrinterPage holds.
    if (IsPdf(printer)) return {"PDF file", PaperText(page)};
    if (!CurrentSpoolerPort().FindPrinter(printer, page)) return {"Printer queue, not found", ""};
    return {isDefault ? "Printer queue, the default" : "Printer queue", PaperText(page)};
}

HWND PrintDialog::Build() {
    Add("Button", "Printer", -1, BS_GROUPBOX, {7, 7, 255, 96});
    Add("Static", "&Name:", -1, SS_LEFT, {14, 22, 52, 30});
    const HWND names = Add("ComboBox", "", kName, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, {56, 20, 248, 130});
    Add("Static", "Type:", -1, SS_LEFT, {14, 38, 52, 46});
    Add("Static", "", kType, SS_LEFT | SS_NOPREFIX, {56, 38, 248, 46});
    Add("Static", "Paper:", -1, SS_LEFT, {14, 52, 52, 60});
    Add("Static", "", kPaper, SS_LEFT | SS_NOPREFIX, {56, 52, 248, 60});
    Add("Static", "&File name:", kFileLabel, SS_LEFT, {14, 73, 52, 81});
    Add("Edit", "", kFile, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, {56, 71, 194, 85});
    Add("Button", "&Browse...", kBrowse, BS_PUSHBUTTON | WS_TABSTOP, {198, 71, 248, 85});
    Add("Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, {150, 104, 200, 118});
    Add("Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, {205, 104, 255, 118});
    SetDefault(IDOK);
    // Added in the order of m_names, and the list must stay unsorted, because Chosen uses the
    // selected position as an index into m_names.
    for (const std::string& name : m_names)
        SendMessage(names, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // A default printer that is not in the list falls back to the first entry.
    const auto start = std::find(m_names.begin(), m_names.end(), m_request.defaultPrinter);
    SendMessage(names, CB_SETCURSEL, WPARAM(start == m_names.end() ? 0 : start - m_names.begin()), 0);
    // Fills the type and paper texts, created empty above, and sets whether the file controls are
    // enabled for the starting entry.
    ShowChosen();
    return names;
}

// Empty when nothing is selected, as with an empty list; Accept then does nothing.
std::string PrintDialog::Chosen() const {
    const auto index = SendMessage(Item(kName), CB_GETCURSEL, 0, 0);
    return index >= 0 && std::size_t(index) < m_names.size() ? m_names[std::size_t(index)] : std::string();
}

void PrintDialog::ShowChosen() {
    const std::string name = Chosen();
    const auto [kind, paper] = Describe(name, name == m_request.defaultPrinter);
    SetText(kType, kind);
    SetText(kPaper, paper);
    // The file is asked for only where printing goes to one.
    const BOOL pdf = IsPdf(name);
    for (const int id : {int(kFileLabel), int(kFile), int(kBrowse)})
        EnableWindow(Item(id), pdf);
}

void PrintDialog::Browse() {
    FileRequest request;
    request.save = true;
    request.title = "Print to PDF";
    request.filters = {{"PDF Files (*.pdf)", {"*.pdf"}}, {"All Files (*.*)", {"*"}}};
    request.defaultExtension = "pdf";
    request.overwritePrompt = true;
    const std::filesystem::path typed(Text(kFile));
    std::error_code error;
    // The typed text seeds the chooser only when its folder exists. A bare "out.pdf" has an empty
    // parent path, so neither folder nor name is passed on. The error code keeps a failed check
    // from throwing.
    if (!typed.empty() && std::filesystem::is_directory(typed.parent_path(), error)) {
        request.folder = typed.parent_path().string();
        request.fileName = typed.filename().string();
    }
    FileChooser chooser(FileChooser::Mode::kSave, request);
    if (const auto path = chooser.Choose(Window())) SetText(kFile, *path);
}

void PrintDialog::Accept() {
    const std::string name = Chosen();
    if (name.empty()) return;
    if (!IsPdf(name)) {
        m_choice = PrinterChoice{name, {}};
        End(IDOK);
        return;
    }
    std::string file = Text(kFile);
    // For a field of spaces only, the search gives npos and the whole text is erased, so it counts
    // as empty below.
    file.erase(0, file.find_first_not_of(' '));
    if (file.empty()) {
        MessageBox(Window(), "Enter the name of the PDF file to print to.", Caption().c_str(), MB_OK | MB_ICONWARNING);
        FocusDlgControl(Window(), Item(kFile));
        return;
    }
    std::filesystem::path path(file);
    std::error_code error;
    // A relative name is taken from the process's current directory.
    if (path.is_relative()) path = std::filesystem::absolute(path, error);
    // Only a name without any extension is extended: "report" becomes "report.pdf", while
    // "report.v2" stays as it is.
    if (!path.has_extension()) path += ".pdf";
    const std::string full = path.lexically_normal().string();
    if (!std::filesystem::is_directory(path.parent_path(), error)) {
        MessageBox(Window(), (full + "\n\nThe folder does not exist.\nCheck the path and try again.").c_str(),
                   Caption().c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    // Any answer but Yes returns to the open dialog with the typed name kept.
    if (std::filesystem::exists(path, error) &&
        MessageBox(Window(), (full + " already exists.\nDo you want to replace it?").c_str(), Caption().c_str(),
                   MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // Set before End, since Choose reads it as soon as Run returns IDOK.
    m_choice = PrinterChoice{kPrintToPdf, full};
    End(IDOK);
}

// OK must be caught here, because Accept is where m_choice gets its value; what is not handled,
// Cancel included, goes to the base class.
void PrintDialog::Command(int id, int code, HWND control) {
    if (id == kName && code == CBN_SELCHANGE) ShowChosen();
    else if (id == kBrowse && code == BN_CLICKED) Browse();
    else if (id == IDOK && code == BN_CLICKED) Accept();
    else ClassicDialog::Command(id, code, control);
}

} // namespace vq
