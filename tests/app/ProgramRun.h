#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vq::test {

// How to start a program: its words, the variables (NAME=value) that it gets in place of or beside
// the test's, its working folder and the file that takes its output and error output; its output
// goes to a file of its own when `outputFile` names one.
struct ProgramStart {
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string workingFolder;
    std::string logFile;
    std::string outputFile;
};

// A program the test started, killed with its children should the test let go of it while it runs.
class ProgramRun {
public:
    // Throws std::runtime_error when it cannot be started.
    explicit ProgramRun(const ProgramStart& start);
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    ~ProgramRun();

    pid_t Pid() const { return m_Pid; }
    // Whether it still runs; reaps it when it has ended.
    bool Running();
    // Its wait status once it has ended, waiting up to `limit`; none when it still runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit);
    void Signal(int signal) const;
    // Whether it has blocked SIGTERM in its main thread (so that a signal reaches its loop), within
    // `limit`.
    bool WaitUntilSignalsBlocked(std::chrono::milliseconds limit);
    // Whether its output says `text` within `limit`; false at once once it has ended without.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit);
    // What it wrote so far.
    std::string Log() const;
    const std::string& LogFile() const { return m_LogFile; }

private:
    pid_t m_Pid = -1;
    std::optional<int> m_Status;
    std::string m_LogFile;
};

// "status 3", "signal 11 (Segmentation fault)".
std::string DescribeStatus(int status);
// The first line of a sanitizer's report in a program's log, or empty.
std::string SanitizerReport(const std::string& log);

} // namespace vq::test
