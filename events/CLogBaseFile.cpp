/*
 * Appends lines to a log file whose dated path is fixed when Open is called. WriteLine reopens a
 * suspended file through Reopen, writes and flushes; a failure closes the file and leaves it
 * suspended. Reopen and WriteLine call each other, so the flags and the line count must be set in
 * the order shown.
 */
#include "events/CLogBaseFile.h"

#include "platform/core/OwnerOnly.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace vq {
namespace {

constexpr unsigned kOpenMode =
    File::modeWrite | File::modeCreate | File::modeNoTruncate | File::shareDenyNone | File::typeText;

// A log says who talked to whom and when: a file made for it is its owner's alone. One that is
// there already keeps its mode.
void MakeOwnersFile(const std::string& path) {
    // Without O_TRUNC or O_EXCL an existing file is opened unchanged. A failure is left for
    // m_File.Open to report.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kOwnerOnlyFileMode);
    if (descriptor >= 0) ::close(descriptor);
}

} // namespace

bool CLogBaseFile::Open(const std::string& basePath) {
    m_Path = basePath + OleDateTime::GetCurrentTime().Format("_%Y_%m_%d.txt");
    m_Open = OpenPath();
    if (!m_Open) NoteFailure();
    return m_Open;
}

bool CLogBaseFile::OpenPath() {
    // Must come before m_File.Open, which would otherwise create the file without the owner-only
    // mode.
    MakeOwnersFile(m_Path);
    return m_File.Open(m_Path, kOpenMode) && m_File.SeekToEnd();
}

void CLogBaseFile::WriteHeader(const std::string& text) {
    m_Header = text;
    WriteLine(text);
}

bool CLogBaseFile::WriteLine(const std::string& text) {
    if (m_Suspended && !Reopen()) return false;
    if (!m_Open) return false;
    const bool written = m_File.WriteString(text + "\n") && m_File.Flush();
    if (!written) {
        NoteFailure();
        m_File.Close();
        m_Suspended = true;
        m_LineCount = 0;
        return false;
    }
    // The count is tested before it grows: lines one to five see 0 to 4, and the sixth sees 5 and
    // reopens the file.
    if (m_LineCount++ >= kReopenLimit) Reopen();
    return true;
}

void CLogBaseFile::Suspend() {
    if (!m_Open || m_Suspended) return;
    m_File.Close();
    m_Suspended = true;
}

bool CLogBaseFile::Reopen() {
    m_File.Close();
    m_Open = false;
    if (!OpenPath()) {
        NoteFailure();
        return false;
    }
    m_Open = true;
    m_Suspended = false;
    // With the count at 0 and the suspension lifted, writing the header below cannot lead back
    // into Reopen.
    m_LineCount = 0;
    if (m_File.GetLength() == 0) WriteLine(m_Header);
    // The header does not count as a record.
    m_LineCount = 0;
    return true;
}

void CLogBaseFile::NoteFailure() {
    const auto& error = m_File.GetError();
    m_LastError = m_Path + ": " + (error ? error->what() : "the file cannot be written");
}

std::string CLogBaseFile::FormatDateTime(const OleDateTime& time) {
    return time.Format("%b-%d-%Y,%H:%M:%S,");
}

std::string CLogBaseFile::ReplaceCommas(std::string text) {
    // A comma inside a field would split it into two columns.
    std::replace(text.begin(), text.end(), ',', '_');
    return text;
}

} // namespace vq
