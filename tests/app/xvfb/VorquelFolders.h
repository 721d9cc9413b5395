#pragma once

#include "tests/app/ProgramRun.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace vq::test {

// Where a test's runs of the built desktop program keep their files: a fresh home with its XDG
// folders and a configuration database made from the template. Every start in the same folders
// finds what the runs before it left, as a user's second start does.
class VorquelFolders {
public:
    VorquelFolders();

    // Starts the program on `display` with the database as its word, replaying the small capture
    // and any further `options`; its output goes to run-N.log in the folder.
    std::unique_ptr<ProgramRun> Start(const std::string& display, const std::vector<std::string>& options = {});

    std::string Database() const { return m_Folder.File("VorquelConfig.vqd"); }
    std::string File(const std::string& name) const { return m_Folder.File(name); }

private:
    TempDir m_Folder;
    int m_Runs = 0;
};

} // namespace vq::test
