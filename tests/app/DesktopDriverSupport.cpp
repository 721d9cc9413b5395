#include "tests/app/DesktopDriverSupport.h"

#include "config/CCfgLogGroup.h"
#include "config/CCfgNet.h"
#include "config/CCfgOstrelix.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vq::test {

namespace {

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

DesktopFolders::DesktopFolders() {
    for (const char* folder : {"config", "data", "cache", "runtime"})
        std::filesystem::create_directories(m_Dir.File(folder));
    std::filesystem::permissions(m_Dir.File("runtime"), std::filesystem::perms::owner_all);
}

DesktopFolders::~DesktopFolders() {
    Leave();
}

std::vector<std::string> DesktopFolders::Environment() const {
    return {"XDG_CONFIG_HOME=" + ConfigHome(), "XDG_DATA_HOME=" + DataHome(),
            "XDG_CACHE_HOME=" + m_Dir.File("cache"), "XDG_RUNTIME_DIR=" + m_Dir.File("runtime")};
}

void DesktopFolders::Enter() {
    if (!m_Saved.empty()) return;
    for (const std::string& assignment : Environment()) {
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
    if (RegQueryValueEx(key, entry, &type, data, &size) == kRegistrySuccess && type == kRegistryString)
        text = std::string(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    RegCloseKey(key);
    return text;
}

TemplateDatabase::TemplateDatabase(const std::string& path, bool existing) : m_Path(path) {
    if (!existing) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file(ConfigTemplate(), path, std::filesystem::copy_options::overwrite_existing);
    }
    if (!Open()) throw std::runtime_error("cannot open the database " + path + ": " + m_Message);
}

TemplateDatabase::~TemplateDatabase() = default;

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

void TemplateDatabase::Close() {
    m_Store.reset();
}

bool TemplateDatabase::AddNetwork(const std::string& name, const std::string& mac,
                                  const std::function<void(CCfgNet&)>& edit) {
    if (!Open()) return false;
    CCfgNet network;
    network.SetName(name);
    network.SetAdapterAddress(mac);
    if (edit) edit(network);
    return m_Store->SaveNetwork(network);
}

bool TemplateDatabase::AddLogGroup(const std::string& name) {
    if (!Open()) return false;
    CCfgLogGroup group;
    group.SetName(name);
    return m_Store->SaveLogGroup(group);
}

bool TemplateDatabase::EditRoot(const std::function<void(CCfgOstrelix&)>& edit) {
    if (!Open()) return false;
    std::unique_ptr<CCfgOstrelix> root = m_Store->LoadRoot();
    if (!root) return false;
    edit(*root);
    return m_Store->SaveRoot(*root);
}

std::vector<std::string> TemplateDatabase::NetworkNames() {
    std::vector<std::string> names;
    CfgList<CCfgNet> networks;
    if (!Open() || !m_Store->LoadNetworks(networks)) return names;
    for (const auto& network : networks)
        names.push_back(network->GetName());
    return names;
}

ProgramRun::ProgramRun(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The test's environment with the additions in place of what they name.
    std::vector<std::string> variables = environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string assignment = *entry;
        const std::string name = assignment.substr(0, assignment.find('=') + 1);
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&](const std::string& added) { return added.starts_with(name); });
        if (!replaced) variables.push_back(assignment);
    }
    std::vector<char*> argv, envp;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, m_Dir.File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // What the test process blocked is not the program's business: it blocks what it needs.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    if (posix_spawn(&m_Pid, program.c_str(), &files, &attributes, argv.data(), envp.data()) != 0) {
        m_Pid = -1;
        m_Status = 127;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
}

ProgramRun::~ProgramRun() {
    if (!m_Status) Wait(0);
}

bool ProgramRun::WaitUntilSignalsBlocked(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const std::string status = "/proc/" + std::to_string(m_Pid) + "/status";
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(status);
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("SigBlk:")) {
                const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
                if (mask & (1ull << (SIGTERM - 1))) return true;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool ProgramRun::WaitForOutput(const std::string& text, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Output().find(text) != std::string::npos) return true;
        int status = 0;
        if (!m_Status && ::waitpid(m_Pid, &status, WNOHANG) == m_Pid)
            m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (m_Status) return Output().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void ProgramRun::Signal(int signal) {
    if (!m_Status && m_Pid > 0) ::kill(m_Pid, signal);
}

std::optional<int> ProgramRun::Wait(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!m_Status) {
        int status = 0;
        const pid_t ended = ::waitpid(m_Pid, &status, WNOHANG);
        if (ended == m_Pid) {
            m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (ended < 0 || std::chrono::steady_clock::now() >= deadline) {
            ::kill(m_Pid, SIGKILL);
            ::waitpid(m_Pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return m_Status;
}

std::string ProgramRun::Output() const {
    std::ifstream in(m_Dir.File("stderr"), std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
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

std::string ConfigTemplate() {
    return TestPath("VQ_CONFIG_TEMPLATE");
}

} // namespace vq::test
