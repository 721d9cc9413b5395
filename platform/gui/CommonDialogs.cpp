#include "platform/gui/CommonDialogs.h"

#include "platform/gui/FontFace.h"
#include "platform/gui/ModalLoops.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace vq {

namespace {

QString ToQt(const std::string& s) {
    return QString::fromUtf8(s.c_str());
}

QColor ToQt(COLORREF c) {
    return QColor(int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c)));
}

COLORREF FromQt(const QColor& c) {
    return RGB(unsigned(c.red()), unsigned(c.green()), unsigned(c.blue()));
}

// Qt's weights use the same scale of 100 to 900; a size in points is taken at 96 DPI.
LOGFONT FromQt(const QFont& font) {
    LOGFONT lf;
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : int(std::lround(font.pointSizeF() * 96 / 72));
    lf.lfHeight = -std::max(pixels, 1);
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic() ? 1 : 0;
    const std::string family = font.family().toStdString();
    std::strncpy(lf.lfFaceName, family.c_str(), sizeof lf.lfFaceName - 1);
    return lf;
}

// Runs the dialog; a program being stopped rejects it as its Cancel would. Queued, so that it also
// rejects a dialog whose loop has not started yet.
int RunModal(QDialog& dialog) {
    const ModalLoop loop(
        [&dialog] { QMetaObject::invokeMethod(&dialog, [&dialog] { dialog.reject(); }, Qt::QueuedConnection); });
    return dialog.exec();
}

class QtDialogs : public CommonDialogProvider {
public:
    std::optional<std::string> PickFile(HWND, const FileRequest& r) override {
        QFileDialog dialog(nullptr, ToQt(r.title), ToQt(r.folder));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        QStringList filters;
        for (const FileFilter& f : r.filters) {
            QStringList patterns;
            for (const std::string& p : f.patterns)
                patterns << ToQt(p);
            filters << ToQt(f.name) + " (" + patterns.join(' ') + ")";
        }
        dialog.setNameFilters(filters);
        if (r.filterIndex >= 0 && r.filterIndex < filters.size())
            dialog.selectNameFilter(filters[r.filterIndex]);
        if (!r.fileName.empty()) dialog.selectFile(ToQt(r.fileName));
        if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().front().toStdString();
    }

    std::optional<COLORREF> PickColour(HWND, ColourRequest& r) override {
        // The dialog always shows its custom colours; they are shared by every colour dialog.
        for (std::size_t i = 0; i < r.custom.size(); ++i)
            QColorDialog::setCustomColor(int(i), ToQt(r.custom[i]));
        QColorDialog dialog(ToQt(r.initial));
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        const QColor c = RunModal(dialog) == QDialog::Accepted ? dialog.selectedColor() : QColor();
        for (std::size_t i = 0; i < r.custom.size(); ++i)
            r.custom[i] = FromQt(QColorDialog::customColor(int(i)));
        if (!c.isValid()) return std::nullopt;
        return FromQt(c);
    }

    std::optional<std::string> PickFolder(HWND, const std::string& title, const std::string& start) override {
        QFileDialog dialog(nullptr, ToQt(title), ToQt(start));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().front().toStdString();
    }

    std::optional<LOGFONT> PickFont(HWND, const LOGFONT& initial) override {
        QFontDialog dialog(FontFace(initial).QtFont());
        dialog.setOption(QFontDialog::DontUseNativeDialog);
        if (RunModal(dialog) != QDialog::Accepted) return std::nullopt;
        return FromQt(dialog.selectedFont());
    }

    // Qt's own dialog lists the queues of the CUPS server the environment names.
    std::optional<PrinterChoice> PickPrinter(HWND, const PrinterRequest& r) override {
        QPrinter printer;
        if (!r.defaultPrinter.empty()) printer.setPrinterName(ToQt(r.defaultPrinter));
        QPrintDialog dialog(&printer);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, !r.hidePrintToPdf);
        if (RunModal(dialog) != QDialog::Accepted) return std::nullopt;
        if (printer.outputFormat() == QPrinter::PdfFormat)
            return PrinterChoice{kPrintToPdf, printer.outputFileName().toStdString()};
        return PrinterChoice{printer.printerName().toStdString(), {}};
    }
};

QtDialogs qtDialogs;
CommonDialogProvider* provider = &qtDialogs;
DWORD lastError = 0;

// The owner is disabled while the picker is up, as under any modal window.
template <typename Ask> auto Modal(HWND owner, Ask ask) {
    const bool disable = owner && IsWindowEnabled(owner);
    if (disable) EnableWindow(owner, FALSE);
    auto answer = ask();
    if (disable) EnableWindow(owner, TRUE);
    return answer;
}

bool IsFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

BOOL PickFile(OPENFILENAME* ofn, bool save) {
    lastError = 0;
    if (!ofn) return FALSE;
    FileRequest r;
    r.save = save;
    r.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
    r.filters = ParseFileFilters(ofn->lpstrFilter);
    r.filterIndex = ofn->nFilterIndex > 0 ? int(ofn->nFilterIndex) - 1 : 0;
    const std::string given = ofn->lpstrFile ? ofn->lpstrFile : "";
    // A given folder is where to start; a given path starts in its folder with its name chosen.
    if (IsFolder(given)) {
        r.folder = given;
    } else {
        const std::filesystem::path p(given);
        r.fileName = p.filename().string();
        if (IsFolder(p.parent_path().string())) r.folder = p.parent_path().string();
    }
    if (r.folder.empty() && ofn->lpstrInitialDir) r.folder = ofn->lpstrInitialDir;
    // The process's current folder never moves: nothing here changes it.
    auto chosen = Modal(ofn->hwndOwner, [&] { return provider->PickFile(ofn->hwndOwner, r); });
    if (!chosen) return FALSE;
    std::string path = *chosen;
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.find('.', nameStart);
    // The default extension is meant without its dot; one written with it gets no second dot.
    const char* extension = ofn->lpstrDefExt;
    while (extension && *extension == '.')
        ++extension;
    if (dot == std::string::npos && extension && *extension) {
        path += '.';
        path += extension;
        dot = path.find('.', nameStart);
    }
    if (!ofn->lpstrFile || path.size() + 1 > ofn->nMaxFile || path.size() > 0xFFFF) {
        lastError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    ofn->nFileOffset = std::uint16_t(nameStart);
    ofn->nFileExtension = std::uint16_t(dot == std::string::npos ? path.size() : dot + 1);
    return TRUE;
}

} // namespace

CommonDialogProvider* SetCommonDialogProvider(CommonDialogProvider* replacement) {
    CommonDialogProvider* old = provider;
    provider = replacement ? replacement : &qtDialogs;
    return old;
}

std::vector<FileFilter> ParseFileFilters(const char* filter) {
    std::vector<FileFilter> out;
    if (!filter) return out;
    while (*filter) {
        FileFilter f;
        f.name = filter;
        filter += f.name.size() + 1;
        if (!*filter) break;
        std::istringstream patterns(filter);
        filter += std::strlen(filter) + 1;
        for (std::string p; std::getline(patterns, p, ';');) {
            p.erase(0, p.find_first_not_of(' '));
            if (p.empty()) continue;
            f.patterns.push_back(p == "*.*" ? "*" : p);
        }
        out.push_back(std::move(f));
    }
    return out;
}

BOOL GetOpenFileName(OPENFILENAME* ofn) {
    return PickFile(ofn, false);
}

BOOL GetSaveFileName(OPENFILENAME* ofn) {
    return PickFile(ofn, true);
}

BOOL ChooseColor(CHOOSECOLOR* cc) {
    if (!cc) return FALSE;
    ColourRequest request;
    request.initial = (cc->Flags & CC_RGBINIT) ? cc->rgbResult & 0xFFFFFF : 0;
    request.fullOpen = (cc->Flags & CC_FULLOPEN) != 0;
    if (cc->lpCustColors) std::copy_n(cc->lpCustColors, request.custom.size(), request.custom.begin());
    const auto colour = Modal(cc->hwndOwner, [&] { return provider->PickColour(cc->hwndOwner, request); });
    if (!colour) return FALSE;
    cc->rgbResult = *colour;
    if (cc->lpCustColors) std::copy(request.custom.begin(), request.custom.end(), cc->lpCustColors);
    return TRUE;
}

std::optional<LOGFONT> CommonDialogProvider::PickFont(HWND, const LOGFONT&) {
    return std::nullopt;
}

BOOL ChooseFont(CHOOSEFONT* cf) {
    if (!cf || !cf->lpLogFont) return FALSE;
    LOGFONT initial;
    if (cf->Flags & CF_INITTOLOGFONTSTRUCT) initial = *cf->lpLogFont;
    auto font = Modal(cf->hwndOwner, [&] { return provider->PickFont(cf->hwndOwner, initial); });
    if (!font) return FALSE;
    font->lfFaceName[sizeof font->lfFaceName - 1] = '\0';
    *cf->lpLogFont = *font;
    // A cell height counts as the character height: the picker speaks of point sizes only.
    cf->iPointSize = std::int32_t(std::lround(std::abs(double(font->lfHeight)) * 720 / 96));
    return TRUE;
}

std::optional<std::string> BrowseForFolder(HWND owner, const std::string& title, const std::string& start) {
    if (!start.empty() && !IsFolder(start)) return std::nullopt;
    auto folder = Modal(owner, [&] { return provider->PickFolder(owner, title, start); });
    if (!folder || folder->empty()) return std::nullopt;
    if (folder->back() != '/') *folder += '/';
    return folder;
}

std::optional<PrinterChoice> CommonDialogProvider::PickPrinter(HWND, const PrinterRequest&) {
    return std::nullopt;
}

BOOL PrintDlg(PRINTDLG* pd) {
    lastError = 0;
    if (!pd) return FALSE;
    SpoolerPort& spooler = CurrentSpoolerPort();
    PrinterRequest request{spooler.Printers(), spooler.DefaultPrinter(), (pd->Flags & PD_HIDEPRINTTOFILE) != 0};
    if (pd->Flags & PD_RETURNDEFAULT) {
        if (request.defaultPrinter.empty()) {
            lastError = PDERR_NODEFAULTPRN;
            return FALSE;
        }
        pd->choice = PrinterChoice{request.defaultPrinter, {}};
        return TRUE;
    }
    if (request.printers.empty() && request.hidePrintToPdf) {
        lastError = PDERR_NODEFAULTPRN;
        return FALSE;
    }
    const std::optional<PrinterChoice> choice = provider->PickPrinter(pd->hwndOwner, request);
    if (!choice) return FALSE;
    // A printer is taken by name as answered: whether it can be opened is the caller's question.
    const bool pdf = choice->deviceName == kPrintToPdf;
    if (choice->deviceName.empty() || (pdf && (request.hidePrintToPdf || choice->outputFile.empty()))) {
        lastError = PDERR_PRINTERNOTFOUND;
        return FALSE;
    }
    pd->choice = *choice;
    return TRUE;
}

DWORD CommDlgExtendedError() {
    return lastError;
}

} // namespace vq
