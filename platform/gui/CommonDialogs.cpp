/*
 * Turns the Windows-style picker calls into requests for a provider and writes the answers back
 * into the caller's structure. A call fills its request, has the current provider ask the user,
 * checks the answer and only then changes the result fields, so a cancelled or refused call leaves
 * them as they were. The provider and the last error are globals shared by all calls. The file and
 * print calls clear that error as they start, while the colour, font and folder calls never touch
 * it.
 */
#include "platform/gui/CommonDialogs.h"

#include "platform/gui/ColourChooser.h"
#include "platform/gui/FileChooser.h"
#include "platform/gui/FontChooser.h"
#include "platform/gui/PrintDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace vq {

namespace {

// The layer's own dialogs, in the classic look of every other dialog of the program.
class ClassicDialogs : public CommonDialogProvider {
public:
    std::optional<std::string> PickFile(HWND owner, const FileRequest& r) override {
        FileChooser chooser(r.save ? FileChooser::Mode::kSave : FileChooser::Mode::kOpen, r);
        return chooser.Choose(owner);
    }

    std::optional<COLORREF> PickColour(HWND owner, ColourRequest& r) override {
        ColourChooser chooser(r);
        return chooser.Choose(owner);
    }

    // Folders are picked with the file chooser in its folder mode; filters and flags keep their
    // defaults.
    std::optional<std::string> PickFolder(HWND owner, const std::string& title, const std::string& start) override {
        FileRequest r;
        r.title = title;
        r.folder = start;
        FileChooser chooser(FileChooser::Mode::kFolder, r);
        return chooser.Choose(owner);
    }

    std::optional<LOGFONT> PickFont(HWND owner, const LOGFONT& initial) override {
        FontChooser chooser(initial);
        return chooser.Choose(owner);
    }

    std::optional<PrinterChoice> PickPrinter(HWND owner, const PrinterRequest& r) override {
        PrintDialog dialog(r);
        return dialog.Choose(owner);
    }
};

ClassicDialogs classicDialogs;
// Never null, and not owned: an installed provider has to outlive its time here.
CommonDialogProvider* provider = &classicDialogs;
DWORD lastError = 0;

// The owner is disabled while the picker is up, as under any modal window.
template <typename Ask> auto Modal(HWND owner, Ask ask) {
    // Only an owner found enabled is disabled and enabled again, so one that something else had
    // disabled stays disabled afterwards.
    const bool disable = owner && IsWindowEnabled(owner);
    if (disable) EnableWindow(owner, FALSE);
    auto answer = ask();
    if (disable) EnableWindow(owner, TRUE);
    return answer;
}

bool IsFolder(const std::string& path) {
    // With an error code passed in, a path that cannot be examined counts as no folder instead of
    // throwing.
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
    // The caller counts filters from 1 and the request from 0: 3 becomes 2, while 0 and 1 both
    // become 0.
    r.filterIndex = ofn->nFilterIndex > 0 ? int(ofn->nFilterIndex) - 1 : 0;
    r.defaultExtension = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    r.fileMustExist = !save && (ofn->Flags & OFN_FILEMUSTEXIST);
    r.overwritePrompt = save && (ofn->Flags & OFN_OVERWRITEPROMPT);
    const std::string given = ofn->lpstrFile ? ofn->lpstrFile : "";
    // A given folder is where to start; a given path starts in its folder with its name chosen.
    if (IsFolder(given)) {
        r.folder = given;
    } else {
        const std::filesystem::path p(given);
        // "/tmp/plan.txt" gives the name "plan.txt" and the folder "/tmp" if that exists. A bare
        // "plan.txt" has an empty parent, so the folder stays empty and lpstrInitialDir gets its
        // turn below.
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
    // The search starts at the name, so the dot in "/a.b/plan" does not pass for an extension.
    std::size_t dot = path.find('.', nameStart);
    // The default extension is meant without its dot; one written with it gets no second dot.
    const char* extension = ofn->lpstrDefExt;
    while (extension && *extension == '.')
        ++extension;
    if (dot == std::string::npos && extension && *extension) {
        path += '.';
        path += extension;
        // Looked up again so that nFileExtension below points behind the dot just added.
        dot = path.find('.', nameStart);
    }
    // The buffer must also hold the closing NUL, so a path of 10 characters needs nMaxFile of at
    // least 11. The limit of 0xFFFF keeps both offsets within their 16 bits.
    if (!ofn->lpstrFile || path.size() + 1 > ofn->nMaxFile || path.size() > 0xFFFF) {
        lastError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    ofn->nFileOffset = std::uint16_t(nameStart);
    // For "/tmp/plan.txt" the name starts at 5 and the extension at 10. Without an extension the
    // offset is that of the closing NUL.
    ofn->nFileExtension = std::uint16_t(dot == std::string::npos ? path.size() : dot + 1);
    return TRUE;
}

} // namespace

CommonDialogProvider* SetCommonDialogProvider(CommonDialogProvider* replacement) {
    // The answer is never null, so a caller can hand it back later to restore exactly what was
    // installed before.
    CommonDialogProvider* old = provider;
    provider = replacement ? replacement : &classicDialogs;
    return old;
}

std::vector<FileFilter> ParseFileFilters(const char* filter) {
    std::vector<FileFilter> out;
    if (!filter) return out;
    while (*filter) {
        FileFilter f;
        f.name = filter;
        filter += f.name.size() + 1;
        // A name with no patterns after it ends the list and is dropped.
        if (!*filter) break;
        std::istringstream patterns(filter);
        filter += std::strlen(filter) + 1;
        for (std::string p; std::getline(patterns, p, ';');) {
            // "*.bmp; *.dib" gives "*.bmp" and "*.dib". A piece of blanks only is erased whole, as
            // the search finds nothing, and is then skipped.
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
    // Copies 16 entries, so the caller's array must have at least that many. The provider edits
    // this copy, which goes back only after a choice.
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

// The size is worked out at 96 pixels to the inch: a height of -16 gives 16 * 720 / 96 = 120
// tenths, which is 12 points.
BOOL ChooseFont(CHOOSEFONT* cf) {
    if (!cf || !cf->lpLogFont) return FALSE;
    LOGFONT initial;
    if (cf->Flags & CF_INITTOLOGFONTSTRUCT) initial = *cf->lpLogFont;
    auto font = Modal(cf->hwndOwner, [&] { return provider->PickFont(cf->hwndOwner, initial); });
    if (!font) return FALSE;
    // Ends the face name within its array, however the provider filled it.
    font->lfFaceName[sizeof font->lfFaceName - 1] = '\0';
    *cf->lpLogFont = *font;
    // A cell height counts as the character height: the picker speaks of point sizes only.
    cf->iPointSize = std::int32_t(std::lround(std::abs(double(font->lfHeight)) * 720 / 96));
    return TRUE;
}

std::optional<std::string> BrowseForFolder(HWND owner, const std::string& title, const std::string& start) {
    if (!start.empty() && !IsFolder(start)) return std::nullopt;
    auto folder = Modal(owner, [&] { return provider->PickFolder(owner, title, start); });
    // An empty answer counts as cancelled, which also keeps back() below from being called on an
    // empty string.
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
    PrinterRequest request{spooler.Printers(), spooler.DefaultPrinter(), (pd->Flags & PD_HIDEPRINTTOFILE) != 0,
                           (pd->Flags & PD_PRINTSETUP) != 0};
    // Answered before the check for an empty printer list, and without asking the provider.
    if (pd->Flags & PD_RETURNDEFAULT) {
        if (request.defaultPrinter.empty()) {
            lastError = PDERR_NODEFAULTPRN;
            return FALSE;
        }
        pd->choice = PrinterChoice{request.defaultPrinter, {}};
        return TRUE;
    }
    // With no printers the dialog is still worth showing as long as a PDF file can be chosen.
    if (request.printers.empty() && request.hidePrintToPdf) {
        lastError = PDERR_NODEFAULTPRN;
        return FALSE;
    }
    const std::optional<PrinterChoice> choice = provider->PickPrinter(pd->hwndOwner, request);
    // The error is still 0 here, which is how the caller tells cancelling from failing.
    if (!choice) return FALSE;
    // A printer is taken by name as answered: whether it can be opened is the caller's question.
    const bool pdf = choice->deviceName == kPrintToPdf;
    // Refuses an answer without a name, and the PDF choice when it was not offered or came without
    // a file to write to.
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
