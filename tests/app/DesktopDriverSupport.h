#pragma once

#include "config/CConfig.h"
#include "tests/app/ProgramRun.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vq {
class CCfgNet;
class CCfgOstrelix;
} // namespace vq

namespace vq::test {

// Fresh XDG folders for runs of the desktop program: a home, its settings ($XDG_CONFIG_HOME/vorquel),
// its databases ($XDG_DATA_HOME/vorquel), a cache and a runtime folder. A second start in the same
// folders finds what the first one left there.
class DesktopFolders {
public:
    DesktopFolders();
    ~DesktopFolders();
    DesktopFolders(const DesktopFolders&) = delete;
    DesktopFolders& operator=(const DesktopFolders&) = delete;

    std::string ConfigHome() const { return m_Dir.File("config"); }
    std::string DataHome() const { return m_Dir.File("data"); }
    // Where the program keeps its databases, and the one it opens by default.
    std::string DataFolder() const { return DataHome() + "/vorquel"; }
    std::string DefaultDatabase() const { return DataFolder() + "/VorquelConfig.vqd"; }
    // A file of the run's own, outside the program's folders.
    std::string File(const std::string& name) const { return m_Dir.File(name); }

    // The variables a child run gets, NAME=value; help asked for opens nothing outside the test.
    std::vector<std::string> Environment() const;
    // A start of the built program in these folders with these words, its output in run-N.log.
    ProgramStart VorquelStart(const std::vector<std::string>& arguments);
    // Points this process's settings and databases at the folders, for runs in the test process,
    // until Leave or the end of the object.
    void Enter();
    void Leave();
    // A text of the program's "Configuration" settings as a run left them (read anew from the
    // file a child wrote), or nullopt when there is none.
    std::optional<std::string> Setting(const std::string& entry);

private:
    TempDir m_Dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
    int m_Runs = 0;
};

// A configuration database made from the template, with the rows a test writes through the
// configuration store, which stays open on it until Close.
class TemplateDatabase {
public:
    // Made anew from the template, or (`existing`) the file a run left, opened as it is.
    explicit TemplateDatabase(const std::string& path, bool existing = false);
    ~TemplateDatabase();

    const std::string& Path() const { return m_Path; }
    CConfig& Store() { return *m_Store; }
    // A network interface bound to the adapter of that MAC address ("02:00:00:00:00:01").
    bool AddNetwork(const std::string& name, const std::string& mac,
                    const std::function<void(CCfgNet&)>& edit = {});
    bool AddLogGroup(const std::string& name);
    bool AddClass(const std::string& name);
    // A device of the class at an IP address; address type 0 leaves it without one.
    bool AddDevice(const std::string& name, const std::string& className, const std::string& address,
                   int addressType = 2);
    bool EditRoot(const std::function<void(CCfgOstrelix&)>& edit);
    // The interfaces as the database holds them now.
    std::vector<std::string> NetworkNames();
    // Lets the file go, so that the program may open it alone.
    void Close();

private:
    bool Open();

    std::string m_Path;
    std::unique_ptr<CConfig> m_Store;
    std::string m_Message;
};

// The built program on an X display (the display's variables for its clients), in the folders,
// with their default database as its word, replaying the namespace capture, and any further words.
std::unique_ptr<ProgramRun> StartOnDisplay(DesktopFolders& folders, const std::vector<std::string>& display,
                                           const std::vector<std::string>& options = {});

// A file of the build's test-output folder, where the screenshots go for people to look at.
std::string TestOutputFile(const std::string& name);
// What a shell command writes to its standard output.
std::string ShellOutput(const std::string& command);
// The desktop program as the build made it, and the capture the program's runs replay.
std::string BuiltVorquel();
std::string NamespaceCapture();
// The configuration template the build made from the schema.
std::string ConfigTemplate();

// Frames and octets as the engine's final table and a history's Data rows give them.
struct Counted {
    long long frames = -1;
    long long octets = -1;
    bool operator==(const Counted&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Counted& counted);
// What the built engine counts of the namespace capture, with its files in `folder`.
Counted EngineCountsOfCapture(const std::string& folder);
// What the history's Data rows hold; opened read-only once its writer has gone.
Counted HistoryCounts(const std::string& path);
// The files a history's database leaves beside it while a connection has it open: "-wal", "-shm".
std::vector<std::string> HistoryLeftovers(const std::string& path);

} // namespace vq::test
