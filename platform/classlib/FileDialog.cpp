/*
 * Prepares the question for the system's open and save dialogs and reads back the chosen path.
 * m_ofn holds raw pointers into the object's own strings and path buffer, so these must outlive
 * the dialog call, and a setter that changes a string must store its pointer again.
 */
#include "platform/classlib/FileDialog.h"

#include "platform/gui/DialogManager.h"

#include <algorithm>
#include <cstring>

namespace vq {

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_openFileDialog(openFileDialog), m_parent(parent), m_file(pathCapacity, '\0') {
    if (filter) {
        // The platform's list separates with NULs where the class's callers write "|".
        m_filter = filter;
        // "Text|*.txt||" becomes the name, the pattern and an empty name, each ended by a NUL.
        std::replace(m_filter.begin(), m_filter.end(), '|', '\0');
        // The list ends at an empty name: a filter written without the closing "||" still ends.
        m_filter.push_back('\0');
    }
    if (defaultExtension) m_defaultExtension = defaultExtension;
    // At most 4096 bytes are copied into the 4097 zeroed ones, so a terminator remains even after
    // a cut.
    if (fileName) std::strncpy(m_file.data(), fileName, pathCapacity - 1);
    m_ofn.Flags = flags;
    m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
    m_ofn.lpstrFile = m_file.data();
    m_ofn.nMaxFile = DWORD(pathCapacity);
    m_ofn.lpstrDefExt = m_defaultExtension.empty() ? nullptr : m_defaultExtension.c_str();
}

void CFileDialog::SetInitialDir(const std::string& folder) {
    m_initialDir = folder;
    m_ofn.lpstrInitialDir = m_initialDir.empty() ? nullptr : m_initialDir.c_str();
}

void CFileDialog::SetTitle(const std::string& title) {
    m_title = title;
    m_ofn.lpstrTitle = m_title.empty() ? nullptr : m_title.c_str();
}

int CFileDialog::DoModal() {
    m_ofn.hwndOwner = m_parent ? m_parent->m_hWnd : 0;
    const BOOL chosen = m_openFileDialog ? GetOpenFileName(&m_ofn) : GetSaveFileName(&m_ofn);
    return chosen ? IDOK : IDCANCEL;
}

std::string CFileDialog::GetPathName() const {
    if (!m_ofn.lpstrFile) return {};
    // m_ofn is public, so the length is bounded by its own nMaxFile.
    return std::string(m_ofn.lpstrFile, strnlen(m_ofn.lpstrFile, m_ofn.nMaxFile));
}

} // namespace vq
