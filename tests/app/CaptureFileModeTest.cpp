/*
 * Runs the built engine as root on one end of a veth pair, sends it broadcast frames from the
 * other end and stops it with SIGINT. Once the engine has exited, the test checks the modes of the
 * files it left and the start of the capture. Last, a child process without root's rights tries to
 * open the capture and, for comparison, an ordinary file in the same folder.
 */
#include "tests/app/ProgramRun.h"
#include "tests/platform/packet/VethPair.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileModes.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vq {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each frame is 60 bytes, the shortest Ethernet frame without its checksum. The last byte of the
// source address is the index cut to eight bits, so the sources differ for up to 256 frames.
std::vector<std::vector<uint8_t>> BroadcastFrames(int count) {
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> frame(60, 0);
        std::fill(frame.begin(), frame.begin() + 6, 0xff);
        const uint8_t source[] = {0x02, 0x00, 0x00, 0x00, 0x12, uint8_t(i)};
        std::copy(std::begin(source), std::end(source), frame.begin() + 6);
        frame[12] = 0x88; // a local experimental EtherType: nothing on the pair answers it
        frame[13] = 0xb5;
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Capture runs as root and writes whole frames, payloads and logins included: the file the built
// engine makes while capturing live is root's alone, and an ordinary user cannot read it even
// where the folder lets them in, as they can read an ordinary file beside it.
TEST(CaptureFileModeTest, TheEnginesLiveCaptureFileCannotBeReadByAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "live capture on a veth pair needs root";
    const test::ScopedUmask umask;
    test::VethPair veth;
    if (!veth.Ready()) GTEST_SKIP() << "no veth pair with a network namespace here";
    const test::TempDir dir;
    // Mode 0755 lets other users through the folder, so the refusal below comes from the capture's
    // own mode.
    fs::permissions(dir.Path(), fs::perms(0755));
    const std::string capture = dir.File("live.snoop");
    test::ProgramStart start;
    start.program = test::TestPath("VQ_ENGINE");
    start.arguments = {"--adapter", veth.Local(), "--json", "--no-dns", "--config", dir.File("c.vqd"),
                       "--history", dir.File("h.vqh"), "--capture", capture};
    start.workingFolder = dir.Path().string();
    start.logFile = dir.File("engine.log");
    test::ProgramRun engine(start);
    // Frames sent before the engine reports its start could pass before it listens, and the
    // capture would stay empty.
    ASSERT_TRUE(engine.WaitForOutput("{\"started\"", 60s)) << engine.Log();
    veth.SendFromPeer(BroadcastFrames(20));
    engine.Signal(SIGINT);
    const std::optional<int> status = engine.WaitForExit(60s);
    ASSERT_TRUE(status.has_value()) << engine.Log();
    ASSERT_EQ(*status, 0) << test::DescribeStatus(*status) << "\n" << engine.Log();

    EXPECT_EQ(test::ModeOf(capture), 0600);
    const std::string bytes = test::ReadFile(capture);
    // A snoop file header takes 16 bytes, a record header 24 and a frame 60, so one captured frame
    // makes 100 bytes.
    ASSERT_GE(bytes.size(), 16u + 24u + 60u) << "a snoop header and at least one frame";
    EXPECT_EQ(bytes.substr(0, 5), "snoop");
    for (const char* name : {"c.vqd", "h.vqh"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(test::ModeOf(dir.File(name)), 0600);
    }

    const std::string ordinary = dir.File("ordinary.txt");
    test::WriteFile(ordinary, "readable");
    // The rights are dropped in a child, so the test process itself stays root.
    test::RunInChild([&] {
        test::BecomeUnprivileged();
        const int own = ::open(ordinary.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(own, 0) << "the folder must let another user in for the check to mean anything";
        if (own >= 0) ::close(own);
        errno = 0;
        const int frames = ::open(capture.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_LT(frames, 0);
        EXPECT_EQ(errno, EACCES);
        if (frames >= 0) ::close(frames);
    });
}

} // namespace
} // namespace vq
