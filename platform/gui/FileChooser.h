#pragma once

#include "platform/gui/ClassicDialog.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/ImageList.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace vq {

// The Open and Save As dialogs and the folder picker. The "Look in" list names the folder and
// its ancestors; Up One Level (or Backspace in the list) goes to the parent; a folder of the list
// opens by a double click or Enter. The list shows the folder's folders, then the files the chosen
// type matches, with size, type and time of change; hidden names are left out. The name field
// takes a name in the folder, a path, a folder to go to, or a pattern ("*.cap") to list. The folder picker lists folders
// only and answers the folder its field names.
class FileChooser : public ClassicDialog {
public:
    enum class Mode { kOpen, kSave, kFolder };
    // The controls: the "Look in" list, Up One Level, the list of the folder, the name field and the
    // list of types.
    enum : int { kLookInLabel = 1091, kLookIn = 1137, kUp = 1138, kList = 1120, kNameLabel = 1090, kName = 1152,
                 kTypeLabel = 1089, kType = 1136 };

    FileChooser(Mode mode, FileRequest request);
    ~FileChooser() override;

    // The chosen path, or nothing when cancelled.
    std::optional<std::string> Choose(HWND owner);

    // One row of the list.
    struct Entry {
        std::string name;
        bool folder = false;
        std::uintmax_t size = 0;
        // The time of the last change, 0 when unknown.
        std::time_t changed = 0;
    };
    // The folder's rows as the list shows them: folders, then files that a pattern matches ("*"
    // is every file), each part by name regardless of case; no hidden names. Nothing when the
    // folder cannot be read.
    static std::optional<std::vector<Entry>> ReadFolder(const std::string& folder,
                                                         const std::vector<std::string>& patterns, bool foldersOnly);
    // The texts of a row's columns: name, size ("1 KB" for any size up to a kilobyte, none for a
    // folder), type ("File Folder", "TXT File", or "File"), and time of change.
    static std::vector<std::string> ColumnTexts(const Entry& entry);

private:
    HWND Build() override;
    void Command(int id, int code, HWND control) override;
    LRESULT Notify(const NMHDR& header) override;
    bool PreTranslate(const MSG& msg) override;
    bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    void BuildColumns();
    bool GoTo(const std::string& folder);
    void FillLookIn();
    void FillList();
    void FitColumns();
    const Entry* Selected() const;
    void Accept();
    bool Confirm(std::string& path);
    std::vector<std::string> Patterns() const;
    void DrawUpButton(const struct DRAWITEMSTRUCT& item);

    Mode m_mode;
    FileRequest m_request;
    std::string m_folder;
    std::vector<Entry> m_entries;
    std::vector<std::string> m_lookIn;
    // A pattern typed in the name field, which lists in place of the type's until a type is chosen.
    std::string m_typedPattern;
    HIMAGELIST m_icons = nullptr;
    std::optional<std::string> m_chosen;
};

} // namespace vq
