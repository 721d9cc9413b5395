#pragma once

#include "platform/gui/GdiObject.h"
#include "platform/gui/PrinterContext.h"
#include "platform/gui/WindowSystem.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vq {

// The file, colour, font, folder and printer pickers. What the user is asked goes through a
// provider: the program's default shows the layer's own dialogs in the classic look; tests install
// one that answers from a script. The calls here prepare the question and check the answer.
struct FileFilter {
    std::string name;
    // Shell patterns; "*" is every file.
    std::vector<std::string> patterns;
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct FileRequest {
    bool save = false;
    std::string title;
    std::string folder;
    std::string fileName;
    std::vector<FileFilter> filters;
    // Of the filters, from 0.
    int filterIndex = 0;
    // Added, after a dot, to a chosen name without an extension.
    std::string defaultExtension;
    // An open refuses a file that does not exist; a save asks before a file is replaced.
    bool fileMustExist = false;
    bool overwritePrompt = false;
};

// What the colour picker is asked: the colour it starts on, whether it opens with its custom part
// shown, and the 16 custom colours, which it may change.
struct ColourRequest {
    COLORREF initial = 0;
    bool fullOpen = false;
    std::array<COLORREF, 16> custom{};
};

// What the printer picker is asked: the printers to offer, the one to start on, whether printing
// to a PDF file is offered as well, and whether it is Print Setup (the printer to print on from now
// on) rather than Print (where this print goes).
struct PrinterRequest {
    std::vector<std::string> printers;
    std::string defaultPrinter;
    bool hidePrintToPdf = false;
    bool setup = false;
};

class CommonDialogProvider {
public:
    virtual ~CommonDialogProvider() = default;
    // A full path, or nothing when the user cancels.
    virtual std::optional<std::string> PickFile(HWND owner, const FileRequest& request) = 0;
    // Leaves the custom colours as the user left them.
    virtual std::optional<COLORREF> PickColour(HWND owner, ColourRequest& request) = 0;
    // An existing folder, or nothing when the user cancels.
    virtual std::optional<std::string> PickFolder(HWND owner, const std::string& title,
                                                  const std::string& start) = 0;
    // A printer, or kPrintToPdf with the file, or nothing when the user cancels (also the answer
    // of a provider that offers no printers).
    virtual std::optional<PrinterChoice> PickPrinter(HWND owner, const PrinterRequest& request);
    // A font (face, height in pixels as a negative character height, weight, italic) starting on
    // `initial`, or nothing when the user cancels (also the answer of a provider without fonts).
    virtual std::optional<LOGFONT> PickFont(HWND owner, const LOGFONT& initial);
};

// Installs a provider (null restores the default); answers the one it replaced.
CommonDialogProvider* SetCommonDialogProvider(CommonDialogProvider* provider);

enum : DWORD {
    OFN_READONLY = 0x1,
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_NOCHANGEDIR = 0x8,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
};

struct OPENFILENAME {
    HWND hwndOwner = 0;
    // Pairs of name and patterns (";" between patterns), each ended by a NUL, the list by a
    // second NUL.
    const char* lpstrFilter = nullptr;
    // From 1; 0 picks the first.
    DWORD nFilterIndex = 0;
    // In: the initial name (or path); out: the chosen path.
    char* lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    DWORD Flags = 0;
    // Added to a chosen name without an extension.
    const char* lpstrDefExt = nullptr;
    // Out: where the name and its extension start in the path.
    std::uint16_t nFileOffset = 0;
    std::uint16_t nFileExtension = 0;
};

// FALSE when cancelled or when the path does not fit the buffer (CommDlgExtendedError says which).
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);

enum : DWORD { CC_RGBINIT = 0x1, CC_FULLOPEN = 0x2 };

struct CHOOSECOLOR {
    HWND hwndOwner = 0;
    // In with CC_RGBINIT: the colour to start on (black without); out: the chosen colour.
    COLORREF rgbResult = 0;
    // In and out when given: 16 custom colours, taken back when the user chooses.
    COLORREF* lpCustColors = nullptr;
    DWORD Flags = 0;
};
BOOL ChooseColor(CHOOSECOLOR* cc);

enum : DWORD { CF_SCREENFONTS = 0x1, CF_INITTOLOGFONTSTRUCT = 0x40, CF_EFFECTS = 0x100 };

struct CHOOSEFONT {
    HWND hwndOwner = 0;
    // In with CF_INITTOLOGFONTSTRUCT: the font to start on (the default font without); out: the
    // chosen font. Required.
    LOGFONT* lpLogFont = nullptr;
    // Out: the chosen size in tenths of a point.
    std::int32_t iPointSize = 0;
    DWORD Flags = 0;
};
// FALSE, the font as it was, when cancelled.
BOOL ChooseFont(CHOOSEFONT* cf);

// A folder ending in "/", or nothing when cancelled. A start folder that is given but is not an
// existing folder fails without asking.
std::optional<std::string> BrowseForFolder(HWND owner, const std::string& title, const std::string& start);

enum : DWORD {
    PD_ALLPAGES = 0x0,
    PD_NOSELECTION = 0x4,
    PD_NOPAGENUMS = 0x8,
    PD_PRINTSETUP = 0x40,
    PD_RETURNDEFAULT = 0x400,
    PD_USEDEVMODECOPIES = 0x40000,
    PD_HIDEPRINTTOFILE = 0x100000,
};

struct PRINTDLG {
    HWND hwndOwner = 0;
    DWORD Flags = 0;
    // Out: where printing goes.
    PrinterChoice choice;
};

// Asks for a printer among the spooler's (PD_RETURNDEFAULT: takes the default one unasked;
// PD_PRINTSETUP: the Print Setup dialog rather than Print).
// FALSE when cancelled or when there is nothing to print on (CommDlgExtendedError says which).
BOOL PrintDlg(PRINTDLG* pd);

inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
inline constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
inline constexpr DWORD PDERR_PRINTERNOTFOUND = 0x100B;
// Why the last file or print dialog failed; 0 when the user cancelled.
DWORD CommDlgExtendedError();

// The filters of a NUL-separated list ("*.*" becomes "*", which every name matches).
std::vector<FileFilter> ParseFileFilters(const char* filter);

} // namespace vq
