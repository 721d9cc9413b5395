#pragma once

#include "config/CConfig.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <string>
#include <vector>

namespace vq {
class CCfgNet;
class CCfgOstrelix;
} // namespace vq

namespace vq::test {

// Fresh XDG folders for runs of the desktop program: its settings ($XDG_CONFIG_HOME/vorquel), its
// databases ($XDG_DATA_HOME/vorquel), a cache and a runtime folder. A second start in the same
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

    // The variables a child run gets, NAME=value.
    std::vector<std::string> Environment() const;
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

// A run of a built program in a child process: its environment is the test's with the additions,
// its standard error goes to a file the test reads while it runs.
class ProgramRun {
public:
    ProgramRun(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    pid_t Pid() const { return m_Pid; }
    // Whether the program blocked SIGTERM in its main thread (so a signal reaches its loop), within
    // the time given.
    bool WaitUntilSignalsBlocked(double seconds);
    // Whether its standard error says `text` within the time given.
    bool WaitForOutput(const std::string& text, double seconds);
    void Signal(int signal);
    // The exit status (the low eight bits), or 128 + the signal that ended it; nullopt (and the
    // program killed) when it did not end within the time given.
    std::optional<int> Wait(double seconds);
    std::string Output() const;

private:
    pid_t m_Pid = -1;
    TempDir m_Dir;
    std::optional<int> m_Status;
};

// A file of the build's test-output folder, where the screenshots go for people to look at.
std::string TestOutputFile(const std::string& name);
// The desktop program as the build made it, and the capture the program's runs replay.
std::string BuiltVorquel();
std::string NamespaceCapture();
// The configuration template the build made from the schema.
std::string ConfigTemplate();

} // namespace vq::test
