/*
 * Asks the user for a file to open, a path to save to or a folder, and hands the answer back as a
 * path. Build creates the controls and makes the first call to GoTo, where the current folder
 * changes: it reads the folder, then refills the ancestor list and the rows. User actions arrive
 * through Command, Notify and PreTranslate and end in another GoTo or in Accept, which turns the
 * name field into a path, lets Confirm check it and closes the dialog. The rows' data stays in
 * m_entries, and the list items carry indices into it.
 */
#include "platform/gui/FileChooser.h"

#include "platform/gui/FrameControl.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/ListView.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Static.h"
#include "platform/gui/SystemIcon.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>

namespace vq {

namespace {

namespace fs = std::filesystem;


// The dialog in dialog units; the folder picker has no row of types but keeps Cancel there.
constexpr SIZE kSize{320, 192};

// These values are positions in the image list, so they must follow the order in which MakeIcons
// adds the pictures.
enum : int { kFolderImage, kDocumentImage };
// The colour the small icons are drawn on, which their image list leaves out.
constexpr COLORREF kIconMask = RGB(255, 0, 255);

// The order is that of the texts ColumnTexts returns; BuildColumns, FillList and FitColumns count
// on four columns, with the name first.
const char* const kColumnNames[] = {"Name", "Size", "Type", "Modified"};

// An empty path or a failed lookup counts as no folder; the error_code overload keeps a failure
// from throwing. Links to folders count as folders.
bool IsFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// Blanks inside the text stay; a text of nothing but spaces and tabs comes back empty, which
// Accept takes as no name given.
std::string Trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A path as the dialog shows it: absolute, without "." and "..", without a closing separator.
std::string Normal(const fs::path& path) {
    // The path is resolved as text, without looking at the disk: "/home/a/../b/" becomes
    // "/home/b/" here and "/home/b" after the loop. A ".." that follows a link therefore drops the
    // link's own name.
    std::string s = path.lexically_normal().string();
    // The size test keeps the root "/" from being stripped to nothing.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// Because the result is normalised, it compares equal to other paths of the dialog, such as the
// "/" that GoTo tests for.
std::string Join(const std::string& folder, const std::string& name) {
    return Normal(fs::path(folder) / name);
}

// The parent of "/usr" is "/", and the parent of "/" is "/" again, so going up from the root stays
// there.
std::string Parent(const std::string& folder) {
    return Normal(fs::path(folder).parent_path());
}

// The folder and its ancestors, the root first.
std::vector<std::string> Ancestry(const std::string& folder) {
    std::vector<std::string> out;
    for (std::string at = folder;; at = Parent(at)) {
        // Each step up goes in front, so "/usr/lib" yields "/", "/usr", "/usr/lib", with the
        // folder itself last.
        out.insert(out.begin(), at);
        // The root and an empty path end the walk; the comparison with the parent ends it for any
        // other path that no longer gets shorter.
        if (at == "/" || at.empty() || Parent(at) == at) break;
    }
    return out;
}

std::string WithThousands(std::uintmax_t n) {
    std::string digits = std::to_string(n);
    // Works from the right so that the positions still to come are not shifted by the commas put
    // in: 1234567 gets one at 4, then one at 1, giving "1,234,567". With three digits or fewer the
    // loop does not run.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(std::size_t(at), ",");
    return digits;
}

// Folders come before files. Names that differ in case alone, such as "Readme" and "readme", are
// then ordered by their bytes, so their order does not depend on how the disk lists them.
bool NameBefore(const FileChooser::Entry& a, const FileChooser::Entry& b) {
    if (a.folder != b.folder) return a.folder;
    const int folded = strcasecmp(a.name.c_str(), b.name.c_str());
    return folded != 0 ? folded < 0 : a.name < b.name;
}

// One matching pattern is enough, and case is ignored, so "*.txt" also takes "NOTES.TXT". An empty
// list of patterns matches nothing.
bool Matches(const std::string& name, const std::vector<std::string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& p) { return fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0; });
}

HIMAGELIST MakeIcons() {
    HIMAGELIST list = ImageList_Create(kShellIconSize, kShellIconSize, ILC_COLOR24 | ILC_MASK, 2, 0);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    // The order here gives the images their indices and must agree with kFolderImage and
    // kDocumentImage.
    for (const ShellIcon icon : {ShellIcon::kFolder, ShellIcon::kDocument}) {
        HBITMAP image = CreateCompatibleBitmap(screen, kShellIconSize, kShellIconSize);
        HGDIOBJ old = SelectObject(dc, image);
        HBRUSH background = CreateSolidBrush(kIconMask);
        const RECT all{0, 0, kShellIconSize, kShellIconSize};
        // The whole bitmap gets the mask colour first, so what the icon leaves unpainted becomes
        // transparent when AddMasked compares pixels with that colour.
        FillRect(dc, &all, background);
        DeleteObject(background);
        DrawShellIcon(dc, 0, 0, icon);
        // The bitmap must be out of the device context before the image list takes it, and before
        // it can be deleted.
        SelectObject(dc, old);
        ImageList_AddMasked(list, image, kIconMask);
        DeleteObject(image);
    }
    DeleteDC(dc);
    ReleaseDC(0, screen);
    return list;
}

int Ask(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    return MessageBox(owner, text.c_str(), caption.c_str(), type);
}

} // namespace

// The base class is initialised before the members, so the title is read from the request before
// m_request moves its contents away.
FileChooser::FileChooser(Mode mode, FileRequest request)
    : ClassicDialog(request.title.empty() ? (mode == Mode::kOpen   ? "Open"
                                             : mode == Mode::kSave ? "Save As"
                                                                   : "Browse for Folder")
                                          : request.title,
                    kSize),
      m_mode(mode), m_request(std::move(request)) {
    // The dialog needs at least one filter, since Patterns indexes the list without a test for
    // emptiness. The pattern is "*" although the label says "*.*", because fnmatch would want a
    // dot in the name for the latter.
    if (m_request.filters.empty()) m_request.filters.push_back({"All Files (*.*)", {"*"}});
    // An index out of range is pulled to the nearest filter: with three filters, 7 becomes 2 and
    // -1 becomes 0.
    m_request.filterIndex = std::clamp(m_request.filterIndex, 0, int(m_request.filters.size()) - 1);
}

FileChooser::~FileChooser() {
    // The images are made in Build, so the handle is still null if the dialog was never shown.
    if (m_icons) ImageList_Destroy(m_icons);
}

std::optional<std::string> FileChooser::Choose(HWND owner) {
    // Drops the answer of an earlier run, so the same object can be shown again.
    m_chosen.reset();
    return Run(owner) == IDOK ? m_chosen : std::nullopt;
}

// An empty vector means a readable folder with nothing to show; nullopt means the folder could not
// be opened. GoTo depends on the difference.
std::optional<std::vector<FileChooser::Entry>> FileChooser::ReadFolder(const std::string& folder,
                                                                      const std::vector<std::string>& patterns,
                                                                      bool foldersOnly) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return std::nullopt;
    std::vector<Entry> entries;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        // An error partway through the listing ends it and keeps the entries read so far.
        if (error) break;
        Entry entry;
        entry.name = it->path().filename().string();
        // A leading dot marks a hidden name; it is skipped before the stat call and before any
        // pattern is tried, so not even the pattern ".*" lists it.
        if (entry.name.empty() || entry.name[0] == '.') continue;
        // Links count as what they lead to; a broken one as a file of no size.
        struct stat status {};
        if (::stat(it->path().c_str(), &status) == 0) {
            entry.folder = S_ISDIR(status.st_mode);
            entry.size = entry.folder ? 0 : std::uintmax_t(status.st_size);
            entry.changed = status.st_mtime;
        }
        // Patterns apply to files alone; folders stay in the list whatever type is chosen, so the
        // user can still move through them.
        if (!entry.folder && (foldersOnly || !Matches(entry.name, patterns))) continue;
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), NameBefore);
    return entries;
}

std::vector<std::string> FileChooser::ColumnTexts(const Entry& entry) {
    std::string size, type = "File Folder", changed;
    if (!entry.folder) {
        // Rounds up to whole kilobytes: 1 byte gives 1024 / 1024 = 1, 1025 bytes give 2048 / 1024
        // = 2, and an empty file gives 0.
        size = WithThousands((entry.size + 1023) / 1024) + " KB";
        const std::size_t dot = entry.name.rfind('.');
        type = "File";
        // A dot counts when it has text on both sides: "a.tar.gz" is a "GZ File", while "notes."
        // stays a plain "File".
        if (dot != std::string::npos && dot > 0 && dot + 1 < entry.name.size()) {
            std::string extension = entry.name.substr(dot + 1);
            // The cast matters because toupper is undefined for negative values, which bytes of
            // non-ASCII names have where char is signed.
            for (char& c : extension)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            type = extension + " File";
        }
    }
    // Zero stands for an unknown time and leaves the column blank instead of showing the epoch.
    if (entry.changed) {
        std::tm local{};
        localtime_r(&entry.changed, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
        changed = text;
    }
    return {entry.name, size, type, changed};
}

// Creates the controls, then fills them. The type list needs its selection, and the file list its
// columns and images, before GoTo runs, since GoTo reads the one and fills the other.
HWND FileChooser::Build() {
    const bool save = m_mode == Mode::kSave;
    const bool folders = m_mode == Mode::kFolder;
    Add("Static", save ? "Save &in:" : "Look &in:", kLookInLabel, SS_LEFT, {7, 10, 52, 18});
    Add("ComboBox", "", kLookIn, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, {54, 8, 284, 120});
    Add("Button", "Up One Level", kUp, BS_OWNERDRAW | WS_TABSTOP, {288, 7, 313, 22});
    const HWND list = Add(WC_LISTVIEW, "", kList, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                          {7, 27, 313, 146});
    Add("Static", folders ? "&Folder:" : "File &name:", kNameLabel, SS_LEFT, {7, 155, 58, 163});
    const HWND name = Add("Edit", "", kName, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, {60, 153, 252, 167});
    if (!folders) {
        Add("Static", save ? "Save as &type:" : "Files of &type:", kTypeLabel, SS_LEFT, {7, 173, 58, 181});
        // The rectangle of a drop-down list includes its opened part, which is why it reaches to
        // 240 in a dialog 192 units high.
        const HWND types = Add("ComboBox", "", kType, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, {60, 171, 252, 240});
        for (const FileFilter& f : m_request.filters)
            SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.name.c_str()));
        SendMessage(types, CB_SETCURSEL, WPARAM(m_request.filterIndex), 0);
    }
    Add("Button", folders ? "OK" : save ? "&Save" : "&Open", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, {258, 153, 313, 167});
    Add("Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, {258, 171, 313, 185});
    SetDefault(IDOK);

    m_icons = MakeIcons();
    SendMessage(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_icons));
    BuildColumns();
    std::error_code error;
    const std::string here = fs::current_path(error).string();
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    // Tries the requested folder, the current one, the home folder and the root until one can be
    // read. IsFolder rejects an empty string, so a missing request or an unset HOME is passed
    // over.
    for (const std::string& start : {m_request.folder, here, home, std::string("/")})
        if (IsFolder(start) && GoTo(Normal(fs::absolute(start, error)))) break;
    if (!m_request.fileName.empty()) SetText(kName, m_request.fileName);
    // In the folder picker the field names the start folder, replacing any file name the request
    // carried.
    if (folders) SetText(kName, m_folder);
    // The whole text is selected, so typing replaces it.
    SendMessage(name, EM_SETSEL, 0, -1);
    return name;
}

void FileChooser::BuildColumns() {
    const HWND list = Item(kList);
    for (int c = 0; c < 4; ++c) {
        LV_COLUMN column;
        column.mask = LVCF_TEXT | LVCF_FMT | LVCF_SUBITEM;
        // Sizes are aligned right so that their digits line up; the other columns are aligned
        // left.
        column.fmt = c == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.pszText = const_cast<char*>(kColumnNames[c]);
        column.iSubItem = c;
        SendMessage(list, LVM_INSERTCOLUMN, WPARAM(c), reinterpret_cast<LPARAM>(&column));
    }
}

// A typed pattern wins over the chosen type. Without a selection in the type list the request's
// index is used, and the clamp keeps either one within the filters, of which the constructor
// ensures at least one.
std::vector<std::string> FileChooser::Patterns() const {
    if (!m_typedPattern.empty()) return {m_typedPattern};
    const LRESULT chosen = SendMessage(Item(kType), CB_GETCURSEL, 0, 0);
    const int index = chosen == CB_ERR ? m_request.filterIndex : int(chosen);
    return m_request.filters[std::size_t(std::clamp(index, 0, int(m_request.filters.size()) - 1))].patterns;
}

// Moves the dialog to a folder, or reads the present one again when the pattern or type has
// changed. Reading comes first, so on failure the folder, the rows and the controls stay as they
// were and the result is false.
bool FileChooser::GoTo(const std::string& folder) {
    auto entries = ReadFolder(folder, Patterns(), m_mode == Mode::kFolder);
    if (!entries) {
        // Only a folder the user asked for is worth a word; the start falls back in silence.
        if (!m_folder.empty())
            Ask(Window(), folder + "\n\nThe folder cannot be read.", Caption(), MB_OK | MB_ICONWARNING);
        return false;
    }
    // The argument may refer to an element of m_lookIn, which FillLookIn replaces. It is copied
    // here first, and the code after this point must use m_folder instead.
    m_folder = folder;
    m_entries = std::move(*entries);
    FillLookIn();
    FillList();
    EnableWindow(Item(kUp), m_folder != "/");
    if (m_mode == Mode::kFolder) SetText(kName, m_folder);
    return true;
}

void FileChooser::FillLookIn() {
    const HWND combo = Item(kLookIn);
    // m_lookIn keeps the same order as the combo box, so Command can use the selected position as
    // an index into it.
    m_lookIn = Ancestry(m_folder);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string& folder : m_lookIn)
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    // The current folder is the last entry. Ancestry returns at least one path, so the subtraction
    // cannot wrap around.
    SendMessage(combo, CB_SETCURSEL, WPARAM(m_lookIn.size() - 1), 0);
}

void FileChooser::FillList() {
    const HWND list = Item(kList);
    SendMessage(list, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // The items point into these strings, which therefore have to live until the messages for
        // this row have been sent.
        std::vector<std::string> texts = ColumnTexts(m_entries[i]);
        LV_ITEM item;
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = int(i);
        item.pszText = texts[0].data();
        item.iImage = m_entries[i].folder ? kFolderImage : kDocumentImage;
        // Ties the row to its entry; Selected reads this index back.
        item.lParam = LPARAM(i);
        // The texts of the other columns go to the row number the list returns here, not to the
        // one that was asked for.
        const auto row = SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        for (int c = 1; c < 4; ++c) {
            LV_ITEM sub;
            sub.iSubItem = c;
            sub.pszText = texts[std::size_t(c)].data();
            SendMessage(list, LVM_SETITEMTEXT, WPARAM(row), reinterpret_cast<LPARAM>(&sub));
        }
    }
    FitColumns();
}

// Every column as wide as its widest text; the name takes the room the others leave (beside the
// vertical scroll bar when the rows need one), so no text is cut while space is left beside it.
void FileChooser::FitColumns() {
    const HWND list = Item(kList);
    int others = 0;
    for (int c = 0; c < 4; ++c) {
        SendMessage(list, LVM_SETCOLUMNWIDTH, WPARAM(c), LVSCW_AUTOSIZE_USEHEADER);
        if (c > 0) others += int(SendMessage(list, LVM_GETCOLUMNWIDTH, WPARAM(c), 0));
    }
    RECT client;
    GetClientRect(list, &client);
    RECT last;
    // LVM_GETITEMRECT takes the wanted part of the item in the left field and overwrites it with
    // the result; LVIR_BOUNDS asks for the whole row.
    last.left = LVIR_BOUNDS;
    const auto rows = SendMessage(list, LVM_GETITEMCOUNT, 0, 0);
    // A vertical scroll bar is expected when the last row ends below the client area; an empty
    // list has no last row to measure.
    const bool scrolls = rows > 0 && SendMessage(list, LVM_GETITEMRECT, WPARAM(rows - 1), reinterpret_cast<LPARAM>(&last)) &&
                         last.bottom > client.bottom;
    // With a client width of 500, other columns of 240 and a scroll bar of 16, the name may take
    // 500 - 240 - 16 - 4 = 240 pixels.
    const int room = client.Width() - others - (scrolls ? GetSystemMetrics(SM_CXVSCROLL) : 0) - 4;
    const int name = int(SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0));
    // The name column is widened but not narrowed: a name wider than the room keeps its full
    // width.
    if (room > name) SendMessage(list, LVM_SETCOLUMNWIDTH, 0, room);
}

// The result points into m_entries and is valid until GoTo replaces them, so callers must take
// what they need from it first. It is null when no row is selected.
const FileChooser::Entry* FileChooser::Selected() const {
    const auto row = SendMessage(Item(kList), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED);
    if (row < 0) return nullptr;
    LV_ITEM item;
    item.mask = LVIF_PARAM;
    item.iItem = int(row);
    SendMessage(Item(kList), LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    const auto index = std::size_t(item.lParam);
    // The test guards against an index that no longer fits the current entries.
    return index < m_entries.size() ? &m_entries[index] : nullptr;
}

// Acts on the OK button and on a double-clicked file. It may open a folder, list a pattern, show a
// warning or close the dialog with an answer; an empty name does nothing.
void FileChooser::Accept() {
    // Enter on a folder of the list opens it.
    if (GetFocus() == Item(kList))
        if (const Entry* entry = Selected(); entry && entry->folder) {
            GoTo(Join(m_folder, entry->name));
            return;
        }
    const std::string typed = Trimmed(Text(kName));
    if (typed.empty()) return;
    // A name with wildcards lists what it matches, as a type would.
    if (m_mode != Mode::kFolder && typed.find('/') == std::string::npos &&
        typed.find_first_of("*?") != std::string::npos) {
        // The pattern is stored before GoTo because Patterns reads it there. It stays in force in
        // other folders too, until a type is chosen.
        m_typedPattern = typed;
        GoTo(m_folder);
        return;
    }
    fs::path given(typed);
    // A relative name belongs to the folder shown, not to the process's current folder: "../b"
    // typed in "/home/a" gives "/home/b".
    if (given.is_relative()) given = fs::path(m_folder) / given;
    std::string path = Normal(given);
    // An existing folder is the answer in the folder picker, but a place to go in the other modes,
    // where it must not reach Confirm.
    if (IsFolder(path)) {
        if (m_mode == Mode::kFolder) {
            m_chosen = path;
            End(IDOK);
            return;
        }
        // The field is cleared only after a successful move, so a path that could not be read
        // stays there to be corrected.
        if (GoTo(path)) SetText(kName, "");
        return;
    }
    if (m_mode == Mode::kFolder) {
        Ask(Window(), path + "\n\nThe folder does not exist.", Caption(), MB_OK | MB_ICONWARNING);
        return;
    }
    // Confirm may add an extension to the path, so the answer is stored after the call.
    if (!Confirm(path)) return;
    m_chosen = path;
    End(IDOK);
}

// The checks the caller asked for, after the default extension is added to a name without one.
bool FileChooser::Confirm(std::string& path) {
    std::string extension = m_request.defaultExtension;
    // "txt" and ".txt" mean the same here; an extension made of dots alone becomes empty and adds
    // nothing.
    extension.erase(0, extension.find_first_not_of('.'));
    // The search for a dot starts after the last separator, so one in a folder's name does not
    // count: "/a.b/report" with "txt" becomes "/a.b/report.txt".
    const std::size_t nameStart = path.rfind('/') + 1;
    if (!extension.empty() && path.find('.', nameStart) == std::string::npos) path += "." + extension;
    const std::string& caption = Caption();
    const std::string parent = Parent(path);
    if (!IsFolder(parent)) {
        Ask(Window(), path + "\n\nThe folder does not exist.\nCheck the path and try again.", caption,
            MB_OK | MB_ICONWARNING);
        return false;
    }
    // Tested after the extension is added, so the questions below concern the file that will be
    // returned.
    const bool exists = Exists(path);
    if (m_mode == Mode::kOpen && m_request.fileMustExist && !exists) {
        Ask(Window(), path + "\n\nFile not found.\nCheck the file name and try again.", caption,
            MB_OK | MB_ICONWARNING);
        return false;
    }
    // Anything but Yes keeps the dialog open with the name still in its field.
    if (m_mode == Mode::kSave && m_request.overwritePrompt && exists)
        return Ask(Window(), path + " already exists.\nDo you want to replace it?", caption,
                   MB_YESNO | MB_ICONWARNING) == IDYES;
    return true;
}

void FileChooser::Command(int id, int code, HWND control) {
    switch (id) {
    case kLookIn:
        if (code == CBN_SELCHANGE) {
            const auto chosen = SendMessage(control, CB_GETCURSEL, 0, 0);
            // The range test covers the negative result for no selection as well as a position
            // beyond the stored folders.
            if (chosen >= 0 && std::size_t(chosen) < m_lookIn.size()) GoTo(m_lookIn[std::size_t(chosen)]);
        }
        break;
    case kUp:
        if (code == BN_CLICKED) GoTo(Parent(m_folder));
        break;
    case kType:
        if (code == CBN_SELCHANGE) {
            // A chosen type ends the typed pattern; otherwise Patterns would go on returning it
            // and the choice would have no effect.
            m_typedPattern.clear();
            GoTo(m_folder);
        }
        break;
    case IDOK:
        if (code == BN_CLICKED) Accept();
        break;
    default:
        ClassicDialog::Command(id, code, control);
    }
}

LRESULT FileChooser::Notify(const NMHDR& header) {
    if (header.idFrom != std::uintptr_t(kList)) return 0;
    if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NM_LISTVIEW&>(header);
        // Acts just when a row turns from unselected to selected. The row that loses the selection
        // and changes of other states are passed over.
        if (!(change.uNewState & LVIS_SELECTED) || (change.uOldState & LVIS_SELECTED)) return 0;
        const Entry* entry = Selected();
        if (!entry) return 0;
        // The folder picker shows the full path of the selected folder. In the other modes a
        // file's name is copied, while selecting a folder leaves the field alone, so a name
        // already typed for saving survives.
        if (m_mode == Mode::kFolder) SetText(kName, entry->folder ? Join(m_folder, entry->name) : m_folder);
        else if (!entry->folder) SetText(kName, entry->name);
    } else if (header.code == NM_DBLCLK) {
        const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
        // A negative item means the double click fell outside the rows.
        if (click.iItem < 0) return 0;
        // A folder opens at once; a file goes through Accept, and so through the same checks as
        // the button.
        if (const Entry* entry = Selected(); entry && entry->folder) GoTo(Join(m_folder, entry->name));
        else if (entry) Accept();
    }
    return 0;
}

bool FileChooser::PreTranslate(const MSG& msg) {
    // The test of the window keeps Backspace working as an editing key in the name field. At the
    // root the key is still consumed, though nothing moves.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_BACK && msg.hwnd == Item(kList)) {
        if (m_folder != "/") GoTo(Parent(m_folder));
        return true;
    }
    return ClassicDialog::PreTranslate(msg);
}

bool FileChooser::Message(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    if (message != WM_DRAWITEM) return false;
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // Just the Up One Level button is drawn here; false reports other messages as not handled.
    if (item.CtlID != UINT(kUp)) return false;
    DrawUpButton(item);
    result = TRUE;
    return true;
}

void FileChooser::DrawUpButton(const DRAWITEMSTRUCT& item) {
    RECT r = item.rcItem;
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    DrawFrameControl(item.hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0u) | DFCS_ADJUSTRECT);
    // The picture moves one pixel right and down with a pushed button, so it seems to sink with
    // the frame.
    const int shift = pushed ? 1 : 0;
    // Centred on the item's own rectangle, because DFCS_ADJUSTRECT lets the call above change r.
    const int x = (item.rcItem.left + item.rcItem.right - kShellIconSize) / 2 + shift;
    const int y = (item.rcItem.top + item.rcItem.bottom - kShellIconSize) / 2 + shift;
    if (item.itemState & ODS_DISABLED) {
        // A disabled button shows its picture greyed: the outline only, in the shadow colour.
        HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
        // A box 13 pixels wide and 10 high within the icon's square. The system owns the brush, so
        // it is not deleted.
        const RECT box{x + 1, y + 4, x + 14, y + 14};
        FrameRect(item.hDC, &box, shadow);
    } else {
        DrawShellIcon(item.hDC, x, y, ShellIcon::kFolderUp);
    }
    if (item.itemState & ODS_FOCUS) {
        const RECT focus{item.rcItem.left + 3, item.rcItem.top + 3, item.rcItem.right - 3, item.rcItem.bottom - 3};
        DrawFocusRect(item.hDC, &focus);
    }
}

} // namespace vq
