#pragma once

#include "tests/support/TempDir.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vq::test {

// A print server of the test's own: cupsd on a free loopback port, every file in a temporary
// folder, job files kept, and one raw queue "raw", the default, whose output is appended to a
// file there. CUPS_SERVER names it while it runs. Running() is false (and Why() says why) where
// cupsd is missing or does not come up.
class TestCupsd {
public:
    TestCupsd() {
        if (!std::filesystem::exists(kCupsd)) {
            m_why = std::string(kCupsd) + " is not installed";
            return;
        }
        const auto& dir = m_dir.Path();
        std::filesystem::permissions(dir, std::filesystem::perms(0755));
        for (const char* sub : {"spool", "cache", "state", "bin/backend"})
            std::filesystem::create_directories(dir / sub);
        std::filesystem::create_directories(dir / "tmp");
        std::filesystem::permissions(dir / "tmp", std::filesystem::perms(01777));
        // The scheduler starts its backends through its own helpers.
        std::filesystem::create_directory_symlink("/usr/lib/cups/daemon", dir / "bin/daemon");
        const std::string backend = (dir / "bin/backend/capture").string();
        WriteFile(backend, "#!/bin/sh\n"
                           "[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; }\n"
                           "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi >> \"${DEVICE_URI#capture:}\"\n");
        // Owner-only, so the scheduler runs it as the owner, who may write the output file.
        std::filesystem::permissions(backend, std::filesystem::perms(0700));
        m_port = FreePort();
        WriteFile(m_dir.File("cupsd.conf"), "Listen 127.0.0.1:" + std::to_string(m_port) +
                                                "\nLogLevel info\nPreserveJobFiles Yes\nBrowsing No\n"
                                                "WebInterface No\nDefaultAuthType None\n"
                                                "<Location />\n Order allow,deny\n Allow all\n</Location>\n"
                                                "<Policy default>\n <Limit All>\n  Order deny,allow\n"
                                                " </Limit>\n</Policy>\n");
        WriteFile(m_dir.File("cups-files.conf"),
                  "FileDevice Yes\nServerRoot " + dir.string() + "\nServerBin " + (dir / "bin").string() +
                      "\nRequestRoot " + (dir / "spool").string() + "\nTempDir " + (dir / "tmp").string() +
                      "\nCacheDir " + (dir / "cache").string() + "\nStateDir " + (dir / "state").string() +
                      "\nErrorLog " + m_dir.File("error_log") + "\nAccessLog " + m_dir.File("access_log") +
                      "\nPageLog " + m_dir.File("page_log") + "\n");
        WriteFile(m_dir.File("printers.conf"), "<DefaultPrinter raw>\nDeviceURI capture:" + OutputFile() +
                                                   "\nState Idle\nAccepting Yes\nShared No\n</DefaultPrinter>\n");
        Start();
    }
    ~TestCupsd() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        if (m_hadServer)
            ::setenv("CUPS_SERVER", m_oldServer.c_str(), 1);
        else
            ::unsetenv("CUPS_SERVER");
    }
    TestCupsd(const TestCupsd&) = delete;
    TestCupsd& operator=(const TestCupsd&) = delete;

    bool Running() const { return m_pid > 0; }
    const std::string& Why() const { return m_why; }
    std::string OutputFile() const { return m_dir.File("raw.out"); }
    std::string Output() const {
        return std::filesystem::exists(OutputFile()) ? ReadFile(OutputFile()) : std::string();
    }
    std::filesystem::path SpoolFolder() const { return m_dir.Path() / "spool"; }
    // The kept document files, one per job.
    int KeptDocuments() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(SpoolFolder()))
            count += entry.path().filename().string().rfind("d", 0) == 0;
        return count;
    }
    // Waits (at most ten seconds) until the output file holds at least `size` bytes.
    std::string WaitForOutput(std::size_t size) const {
        for (int i = 0; i < 200 && Output().size() < size; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Output();
    }
    // Waits for the next printed PDF after those taken before: its first bytes, then its
    // end-of-file mark. What arrived of it by then.
    std::string WaitForPdf() const {
        const auto after = [this](std::size_t size) {
            const std::string all = WaitForOutput(m_taken + size);
            return all.substr(std::min(m_taken, all.size()));
        };
        std::string arrived = after(1000);
        for (int i = 0; i < 100 && arrived.find("%%EOF") == std::string::npos; ++i)
            arrived = after(arrived.size() + 1);
        m_taken += arrived.size();
        return arrived;
    }

private:
    static constexpr const char* kCupsd = "/usr/sbin/cupsd";

    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(s);
        return ntohs(address.sin_port);
    }

    bool Answers() const {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(std::uint16_t(m_port));
        const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        return connected;
    }

    void Start() {
        const std::string conf = m_dir.File("cupsd.conf"), files = m_dir.File("cups-files.conf");
        const char* argv[] = {kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
        // The server must hear SIGTERM whatever the test process blocks or ignores.
        posix_spawnattr_t attributes;
        ::posix_spawnattr_init(&attributes);
        sigset_t none, terminate;
        sigemptyset(&none);
        sigemptyset(&terminate);
        sigaddset(&terminate, SIGTERM);
        ::posix_spawnattr_setsigmask(&attributes, &none);
        ::posix_spawnattr_setsigdefault(&attributes, &terminate);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        const int spawned = ::posix_spawn(&pid, kCupsd, nullptr, &attributes, const_cast<char**>(argv), environ);
        ::posix_spawnattr_destroy(&attributes);
        if (spawned != 0) {
            m_why = "cupsd could not be started";
            return;
        }
        m_pid = pid;
        for (int i = 0; i < 200 && !Answers(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!Answers()) {
            m_why = "cupsd did not answer on its port (see " + m_dir.File("error_log") + ")";
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
            return;
        }
        if (const char* old = std::getenv("CUPS_SERVER")) {
            m_hadServer = true;
            m_oldServer = old;
        }
        ::setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(m_port)).c_str(), 1);
    }

    TempDir m_dir;
    int m_port = 0;
    pid_t m_pid = -1;
    std::string m_why;
    bool m_hadServer = false;
    std::string m_oldServer;
    // The output's bytes that earlier PDFs took.
    mutable std::size_t m_taken = 0;
};

} // namespace vq::test
