/*
 * Gives each desktop test its own disposable folders, a configuration database, and the means to
 * run the built program and read back what it left. DesktopFolders owns the temporary tree and
 * hands it to a child through its environment, or to this process by swapping variables between
 * Enter and Leave. TemplateDatabase fills a copy of the template through the configuration store
 * and reopens that store on demand. Close it before the program needs the file to itself. The free
 * functions start the program on a display, or gather frame and octet counts from the engine's
 * output and from a history file, so the two can be compared.
 */
#include "tests/app/DesktopDriverSupport.h"

#include "config/CCfgClass.h"
#include "config/CCfgDevice.h"
#include "config/CCfgLogGroup.h"
#include "config/CCfgNet.h"
#include "config/CCfgOstrelix.h"
#include "platform/db/Database.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestPaths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <regex>
#include <stdexcept>

namespace vq::test {

namespace {

// Keeps an unset variable (nullopt) apart from one set to an empty text, so that Leave can unset
// the first and restore the second.
std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

DesktopFolders::DesktopFolders() {
    for (const char* folder : {"home", "config", "data", "cache", "runtime"})
        std::filesystem::create_directories(m_Dir.File(folder));
    // Replaces the whole mode, so group and others lose access; the XDG rules ask for a runtime
    // folder that only its owner can use.
    std::filesystem::permissions(m_Dir.File("runtime"), std::filesystem::perms::owner_all);
}

DesktopFolders::~DesktopFolders() {
    Leave();
}

std::vector<std::string> DesktopFolders::Environment() const {
    return {"HOME=" + m_Dir.File("home"),
            "XDG_CONFIG_HOME=" + ConfigHome(),
            "XDG_DATA_HOME=" + DataHome(),
            "XDG_CACHE_HOME=" + m_Dir.File("cache"),
            "XDG_RUNTIME_DIR=" + m_Dir.File("runtime"),
            "VQ_HELP_OPENER=/bin/true"};
}

ProgramStart DesktopFolders::VorquelStart(const std::vector<std::string>& arguments) {
    ProgramStart start;
    start.program = BuiltVorquel();
    start.arguments = arguments;
    start.environment = Environment();
    start.workingFolder = m_Dir.Path().string();
    // Counting up before use names the logs run-1.log, run-2.log and so on, so a second start
    // keeps the first one's output.
    start.logFile = m_Dir.File("run-" + std::to_string(++m_Runs) + ".log");
    return start;
}

void DesktopFolders::Enter() {
    // A second Enter would save the test folders' values as the originals, and Leave could then no
    // longer restore the real ones.
    if (!m_Saved.empty()) return;
    for (const std::string& assignment : Environment()) {
        // Splits at the first '=', so a value may hold more of them: "HOME=/tmp/a" gives the name
        // "HOME", and the value starts at index 5.
        const std::string name = assignment.substr(0, assignment.find('='));
        m_Saved.emplace_back(name, Variable(name.c_str()));
        ::setenv(name.c_str(), assignment.substr(name.size() + 1).c_str(), 1);
    }
    // The settings folder is found anew from the variables.
    SetUserRegistryFolder(std::nullopt);
}

void DesktopFolders::Leave() {
    if (m_Saved.empty()) return;
    for (const auto& [name, value] : m_Saved)
        value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    // An empty list marks the process as outside the folders: the destructor's Leave then does
    // nothing, and a later Enter saves afresh.
    m_Saved.clear();
    SetUserRegistryFolder(std::nullopt);
}

std::optional<std::string> DesktopFolders::Setting(const std::string& entry) {
    // The branch is read again from the file the run left.
    SetUserRegistryFolder(std::nullopt);
    SetUserRegistryFolder(ConfigHome() + "/vorquel/registry");
    const std::string path =
        "Software\\Vorquel Software\\Vorquel\\Workspace\\v2.01dNetworkMonitor\\Vorquel\\Configuration";
    RegistryKey key = nullptr;
    std::optional<std::string> text;
    if (RegOpenKeyEx(kRegistryCurrentUser, path, &key) != kRegistrySuccess) return text;
    std::uint8_t data[4096] = {};
    std::uint32_t type = 0, size = sizeof data;
    // The query gets the buffer's size and hands back the data's. strnlen stops at the first NUL
    // or at that size, so a stored "on" with its terminator gives two characters, and an
    // unterminated text isn't read past its end.
    if (RegQueryValueEx(key, entry, &type, data, &size) == kRegistrySuccess && type == kRegistryString)
        text = std::string(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    RegCloseKey(key);
    return text;
}

// Without `existing`, a file already at the path is overwritten. The parent folder is made first
// because DesktopFolders creates only the data folder, not "vorquel" inside it. Throws when the
// store can't be opened.
TemplateDatabase::TemplateDatabase(const std::string& path, bool existing) : m_Path(path) {
    if (!existing) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file(ConfigTemplate(), path, std::filesystem::copy_options::overwrite_existing);
    }
    if (!Open()) throw std::runtime_error("cannot open the database " + path + ": " + m_Message);
}

TemplateDatabase::~TemplateDatabase() = default;

// A non-null m_Store means an open one, so the methods that call this first also work after Close.
// On failure the error is taken before the store that holds it is destroyed.
bool TemplateDatabase::Open() {
    if (m_Store) return true;
    m_Store = std::make_unique<CConfig>(CConfig::ConnectionFactory{},
                                        [this](const std::string& text) { m_Message = text; });
    const std::string folder = std::filesystem::path(m_Path).parent_path().string();
    if (m_Store->Open(m_Path, folder)) return true;
    m_Message = m_Store->TakeLastError();
    m_Store.reset();
    return false;
}

// Store() must not be used after this until a method that calls Open has succeeded.
void TemplateDatabase::Close() {
    m_Store.reset();
}

bool TemplateDatabase::AddNetwork(const std::string& name, const std::string& mac,
                                  const std::function<void(CCfgNet&)>& edit) {
    if (!Open()) return false;
    CCfgNet network;
    network.SetName(name);
    network.SetAdapterAddress(mac);
    // Runs after the name and address are set and before the save, so the callback can override
    // both.
    if (edit) edit(network);
    return m_Store->SaveNetwork(network);
}

bool TemplateDatabase::AddLogGroup(const std::string& name) {
    if (!Open()) return false;
    CCfgLogGroup group;
    group.SetName(name);
    return m_Store->SaveLogGroup(group);
}

bool TemplateDatabase::AddClass(const std::string& name) {
    if (!Open()) return false;
    CCfgClass cfgClass;
    cfgClass.SetDefaults();
    cfgClass.SetName(name);
    return m_Store->SaveClass(cfgClass);
}

bool TemplateDatabase::AddDevice(const std::string& name, const std::string& className, const std::string& address,
                                 int addressType) {
    if (!Open()) return false;
    CCfgDevice device;
    // Defaults go in first so that they can't replace the values set below.
    device.SetDefaults();
    device.SetName(name);
    device.SetClassName(className);
    device.SetAddress(address);
    device.SetAddressType(addressType);
    return m_Store->SaveDevice(device);
}

// Changes the stored root in place of building a new one; without a root, `edit` isn't called.
// Unlike in AddNetwork, `edit` must not be empty.
bool TemplateDatabase::EditRoot(const std::function<void(CCfgOstrelix&)>& edit) {
    if (!Open()) return false;
    std::unique_ptr<CCfgOstrelix> root = m_Store->LoadRoot();
    if (!root) return false;
    edit(*root);
    return m_Store->SaveRoot(*root);
}

// An empty result means either no interfaces or a failed open or load.
std::vector<std::string> TemplateDatabase::NetworkNames() {
    std::vector<std::string> names;
    CfgList<CCfgNet> networks;
    if (!Open() || !m_Store->LoadNetworks(networks)) return names;
    for (const auto& network : networks)
        names.push_back(network->GetName());
    return names;
}

std::unique_ptr<ProgramRun> StartOnDisplay(DesktopFolders& folders, const std::vector<std::string>& display,
                                           const std::vector<std::string>& options) {
    std::vector<std::string> words{folders.DefaultDatabase(), "--replay", NamespaceCapture()};
    words.insert(words.end(), options.begin(), options.end());
    ProgramStart start = folders.VorquelStart(words);
    start.environment.insert(start.environment.end(), display.begin(), display.end());
    return std::make_unique<ProgramRun>(start);
}

// Reads until fread returns 0, keeping NUL bytes. The result is empty when the pipe can't be
// opened, and the command's exit status isn't reported.
std::string ShellOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const Counted& counted) {
    return out << counted.frames << " frames, " << counted.octets << " octets";
}

Counted EngineCountsOfCapture(const std::string& folder) {
    // Kept in a named string because the match results point into it.
    const std::string output = ShellOutput("'" + TestPath("VQ_ENGINE") + "' --replay '" + NamespaceCapture() +
                                           "' --json --no-dns --config '" + folder + "/engine.vqd' --history '" +
                                           folder + "/engine.vqh' 2>/dev/null");
    Counted counted;
    std::smatch match;
    // Takes the first match: {"frames":12,"octets":3400, gives 12 and 3400. Without one, both
    // counts stay -1, which no real count equals.
    if (std::regex_search(output, match, std::regex(R"(\{"frames":(\d+),"octets":(\d+),)")))
        counted = {std::stoll(match[1]), std::stoll(match[2])};
    return counted;
}

Counted HistoryCounts(const std::string& path) {
    auto database = db::Database::Open(path, db::OpenMode::ReadOnly);
    // SUM over no rows is NULL, so COALESCE makes an empty history count as 0 and 0, distinct from
    // Counted's unset -1.
    auto sums = database->Prepare("SELECT COALESCE(SUM(Packets), 0), COALESCE(SUM(Octets), 0) FROM Data");
    sums.Step();
    return {sums.GetInt64(0), sums.GetInt64(1)};
}

// SQLite removes these files when the last connection closes cleanly, so an empty list is what a
// proper shutdown leaves.
std::vector<std::string> HistoryLeftovers(const std::string& path) {
    std::vector<std::string> left;
    for (const char* suffix : {"-wal", "-shm"})
        if (std::filesystem::exists(path + suffix)) left.push_back(suffix);
    return left;
}

std::string TestOutputFile(const std::string& name) {
    return TestPath("VQ_TEST_OUTPUT_DIR") + "/" + name;
}

std::string BuiltVorquel() {
    return TestPath("VQ_VORQUEL");
}

std::string NamespaceCapture() {
    return TestPath("VQ_TEST_DATA_DIR") + "/captures/namespace.pcap";
}

// TemplateDatabase opens a copy of this file, so rows added by one test don't reach the next.
std::string ConfigTemplate() {
    return TestPath("VQ_CONFIG_TEMPLATE");
}

} // namespace vq::test
