/*
 * Starts a program as a child process in a group of its own and lets a test follow its exit,
 * signal mask and log file. The constructor prepares words, environment and files before the fork,
 * which leaves the child little more than system calls up to execve. Running reaps the child and
 * keeps its wait status; the waiting methods poll it against a deadline, and Signal and the
 * destructor consult that status so as not to signal a process number already given up. Output is
 * read back from the file, so no pipe can fill up and stall the program.
 */
#include "tests/app/ProgramRun.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vq::test {
namespace {

// The pause between polls. A limit can be overrun by about one step: with 50 ms the polls come at
// 0, 20, 40 and 60 ms, and the last one gives up.
constexpr std::chrono::milliseconds kWaitStep{20};

// The map keeps one value for each name, and the additions come last, so they win: LANG=C in the
// test and LANG=de in the additions give LANG=de alone. Entries without "=" are dropped.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& additions) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // The first "=" splits the entry, so "A=b=c" becomes the name A with the value "b=c".
        const auto equals = text.find('=');
        if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const std::string& text : additions) {
        const auto equals = text.find('=');
        if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    std::vector<std::string> lines;
    for (const auto& [name, value] : merged) lines.push_back(name + "=" + value);
    return lines;
}

// The pointers lead into the strings of `words`, which must stay alive and unchanged until execve
// has read them. The closing null is how execve finds the end.
std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (auto& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ProgramRun::ProgramRun(const ProgramStart& start) : m_LogFile(start.logFile) {
    std::vector<std::string> words = {start.program};
    words.insert(words.end(), start.arguments.begin(), start.arguments.end());
    // Built before the fork: in a child forked from a process with threads, allocating memory
    // could wait for ever on a lock that another thread held.
    std::vector<std::string> environment = MergedEnvironment(start.environment);
    std::vector<char*> argv = Pointers(words);
    std::vector<char*> envp = Pointers(environment);
    // Appending keeps what earlier runs wrote, and Log returns that too. The close-on-exec flag
    // keeps this descriptor from the program; the copies dup2 makes on 1 and 2 lack the flag and
    // survive execve.
    const int log = ::open(start.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) throw std::runtime_error("cannot open " + start.logFile + ": " + std::strerror(errno));
    const int output = start.outputFile.empty()
                           ? ::fcntl(log, F_DUPFD_CLOEXEC, 0)
                           : ::open(start.outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (output < 0) {
        ::close(log);
        throw std::runtime_error("cannot open " + start.outputFile + ": " + std::strerror(errno));
    }

    const pid_t parent = ::getpid();
    // Both processes call setpgid on the child, so the group exists whichever of them runs first.
    m_Pid = ::fork();
    if (m_Pid < 0) {
        ::close(log);
        ::close(output);
        throw std::runtime_error("fork failed");
    }
    // Each path through this branch ends in execve or _exit, so the child never returns into the
    // test's code or runs its exit handlers.
    if (m_Pid == 0) {
        // Its own process group, so that what it starts ends with it.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Had the test process died before prctl took effect, no death signal would come; the
        // changed parent gives that away.
        if (::getppid() != parent) ::_exit(127);
        // What the test process blocked is not the program's business: it blocks what it needs.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) ::dup2(null, STDIN_FILENO);
        // The folder changes after the files were opened, so relative log paths start from the
        // test's folder, but a relative program path from the working folder.
        if (!start.workingFolder.empty() && ::chdir(start.workingFolder.c_str()) != 0) ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        // Reached only when execve failed. The text lands in the log, and the test sees exit
        // status 127.
        static constexpr char kFailed[] = "cannot execute the program\n";
        [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kFailed, sizeof kFailed - 1);
        ::_exit(127);
    }
    ::close(log);
    ::close(output);
    ::setpgid(m_Pid, m_Pid);
}

ProgramRun::~ProgramRun() {
    // Running has reaped a program that ended, and its number may belong to another process by
    // now. The negative number below addresses the whole group.
    if (!Running()) return;
    ::kill(-m_Pid, SIGKILL);
    ::kill(m_Pid, SIGKILL);
    // Collects the killed child so that no zombie stays; a wait broken off by a signal is
    // repeated.
    while (::waitpid(m_Pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

bool ProgramRun::Running() {
    // A child can be reaped only once, so the kept status answers every later call.
    if (m_Status) return false;
    int status = 0;
    const pid_t reaped = ::waitpid(m_Pid, &status, WNOHANG);
    if (reaped == m_Pid) m_Status = status;
    return !m_Status;
}

std::optional<int> ProgramRun::WaitForExit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Running()) {
        // Checked after Running, so even a limit of zero notices a program that has already ended.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(kWaitStep);
    }
    return m_Status;
}

void ProgramRun::Signal(int signal) const {
    // Goes to the program alone, not to its group. A child that ended but is not yet reaped still
    // holds its number, so the signal cannot hit another process.
    if (!m_Status) ::kill(m_Pid, signal);
}

bool ProgramRun::WaitUntilSignalsBlocked(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The SigBlk line holds the blocked signals as a hexadecimal mask in which signal n is bit n -
    // 1: SIGTERM, 15, is bit 14 or 0x4000. The file is opened anew in each pass to get the current
    // mask.
    const std::string status = "/proc/" + std::to_string(m_Pid) + "/status";
    while (Running() && std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(status);
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("SigBlk:") && (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGTERM - 1))))
                return true;
        std::this_thread::sleep_for(kWaitStep);
    }
    return false;
}

bool ProgramRun::WaitForOutput(const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Log().find(text) == std::string::npos) {
        // The log is read once more after the end, since the last words may have been written
        // between the first read and the exit.
        if (!Running()) return Log().find(text) != std::string::npos;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kWaitStep);
    }
    return true;
}

std::string ProgramRun::Log() const {
    std::ifstream in(m_LogFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Takes the raw status of waitpid, not an exit code: 768 (3 << 8) reads as "status 3", and 9 as a
// death by signal 9.
std::string DescribeStatus(int status) {
    if (WIFEXITED(status)) return "status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status)) + " (" + ::strsignal(WTERMSIG(status)) + ")";
    return "wait status " + std::to_string(status);
}

std::string SanitizerReport(const std::string& log) {
    static constexpr std::array kMarks = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer",
                                          "runtime error:"};
    // Lines are tried from the top, so the earliest marked line wins, whichever mark it carries.
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        for (const char* mark : kMarks)
            if (line.find(mark) != std::string::npos) return line;
    return {};
}

} // namespace vq::test
