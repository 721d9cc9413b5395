#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <string>

namespace vq::test {

// What a GUI test program sets up before its application object: the off-screen platform (also
// when CTest only lists the tests) and, where the session gives none (a root shell, CI), a private
// runtime folder, which Qt otherwise warns about once per program. The folder goes with the object.
class GuiTestEnvironment {
public:
    GuiTestEnvironment() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
        // mkdtemp makes it 0700, as a runtime folder must be.
        std::string folder = (std::filesystem::temp_directory_path() / "vq-runtime-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr) return;
        m_RuntimeFolder = folder;
        qputenv("XDG_RUNTIME_DIR", folder.c_str());
    }
    ~GuiTestEnvironment() {
        if (m_RuntimeFolder.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(m_RuntimeFolder, ignored);
    }
    GuiTestEnvironment(const GuiTestEnvironment&) = delete;
    GuiTestEnvironment& operator=(const GuiTestEnvironment&) = delete;

private:
    std::string m_RuntimeFolder;
};

} // namespace vq::test
