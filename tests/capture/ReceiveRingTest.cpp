/*
 * Drives an AdapterSet over replayed capture files and checks what reaches the sink: which frames,
 * in what order, and how losses are counted. Each test writes its files, names them in an
 * AdapterListScope before it builds the set, starts the set and then services it until the
 * expected frames have arrived. Sinks, reports and settings are declared before the set that
 * points to them, so they outlive it. Sinks that throw or refuse frames separate losses to memory
 * from frames the sink did not take.
 */
#include "capture/Adapter.h"
#include "capture/AdapterSet.h"
#include "capture/PacketDump.h"
#include "capture/RecvChannel.h"
#include "platform/packet/CaptureFileReader.h"
#include "runtime/GlobalState.h"
#include "tests/capture/CaptureTestSupport.h"

#include <gtest/gtest.h>
#include <new>
#include <set>
#include <thread>

namespace vq {
namespace {

using namespace std::chrono_literals;
using test::AdapterListScope;
using test::RecordingReports;
using test::RecordingSink;
using test::ReplayName;

std::vector<test::TestFrame> Frames(int count, size_t size = 60) {
    std::vector<test::TestFrame> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back({uint32_t(100 + i), 0, test::MakeEthernetFrame(size, i)});
    return frames;
}

std::vector<uint32_t> LostCounts(const std::vector<test::SeenFrame>& frames) {
    std::vector<uint32_t> lost;
    for (const auto& frame : frames)
        lost.push_back(frame.lost);
    return lost;
}

TEST(ReceiveRing, LostCountsFollowTheDriversSequence) {
    test::TempDir dir;
    test::WritePcap(dir.File("f.pcap"), Frames(8));
    std::vector<test::TestFrame> snoop = Frames(5);
    // A frame's sequence is its position plus its drop count: 1 + 4 = 5, 2 + 4 = 6, 3 + 6 = 9, 4 +
    // 6 = 10, 5 + 11 = 16.
    const uint32_t drops[] = {4, 4, 6, 6, 11}; // the first frame's drops are before capture began
    for (size_t i = 0; i < snoop.size(); ++i)
        snoop[i].drops = drops[i];
    test::WriteSnoop(dir.File("s.snoop"), snoop);
    AdapterListScope scope(
        {ReplayName(dir.File("f.pcap"), "gap=3:3&dup=5&back=7:2"), ReplayName(dir.File("s.snoop"))});
    RecordingReports reports;
    RecordingSink sink;
    AdapterSet set(48, reports, &sink);
    ASSERT_EQ(set.GetSize(), 2);
    set.Start({});
    // Eight frames from the first file and five from the second.
    test::ServiceUntil(set, [&] { return sink.frames.size() == 13; });
    // Sequences 1 2 6 7 7 8 7 8: a gap of 3, a repeat and a step back count.
    EXPECT_EQ(LostCounts(sink.For(0)), (std::vector<uint32_t>{0, 0, 3, 0, 1, 0, 2, 0}));
    EXPECT_EQ(set.GetAdapter(0)->GetChannel()->GetLostTotal(), 6u);
    // Sequences 5 6 9 10 16: rises of the drop count go into the sequence.
    EXPECT_EQ(LostCounts(sink.For(1)), (std::vector<uint32_t>{0, 0, 2, 0, 5}));
    EXPECT_TRUE(set.IsReplayFinished());
}

TEST(ReceiveRing, TwoAdaptersUnderPressureLoseNothingAndSurviveABadStatus) {
    test::TempDir dir;
    test::WritePcap(dir.File("a.pcap"), Frames(400, 80));
    test::WritePcap(dir.File("b.pcap"), Frames(700, 120));
    AdapterListScope scope({ReplayName(dir.File("a.pcap"), "speed=10000000&status=17:C0010005"),
                            ReplayName(dir.File("b.pcap"), "speed=100000000")});
    RecordingReports reports;
    RecordingSink sink;
    AdapterSet set(48, reports, &sink);
    ASSERT_EQ(set.GetSize(), 2);
    // The set's 48 slots are shared out by speed: the adapter that is ten times faster gets 43 and
    // the other 5. Both files hold far more frames than that, so buffers must be used again and
    // again.
    ASSERT_EQ(set.GetAdapter(0)->GetSlotCount(), 5);
    ASSERT_EQ(set.GetAdapter(1)->GetSlotCount(), 43);
    ASSERT_TRUE(set.Start({}));
    EXPECT_TRUE(set.IsReceiving());
    // Let every posted read complete before the first service.
    for (int i = 0; i < 2; ++i) {
        // With every buffer full and none serviced, the replay has nowhere to put the next frame.
        // That is the pressure under which the second adapter must still show no loss.
        auto* channel = set.GetAdapter(i)->GetChannel();
        for (uint32_t b = 0; b < channel->GetBufferCount(); ++b)
            while (!channel->BufferReady(b))
                std::this_thread::sleep_for(1ms);
    }
    // 1099 is 400 + 700 less the one frame with the bad status.
    test::ServiceUntil(set, [&] { return set.IsReplayFinished() && sink.frames.size() == 1099; });

    auto first = sink.For(0);
    auto second = sink.For(1);
    ASSERT_EQ(first.size(), 399u) << "the frame with a bad status stays out";
    ASSERT_EQ(second.size(), 700u);
    for (size_t i = 0; i < second.size(); ++i) {
        EXPECT_EQ(second[i].sequence, i + 1);
        EXPECT_EQ(second[i].lost, 0u);
    }
    uint64_t expected = 1;
    for (const auto& frame : first) {
        // Frame 17 keeps its sequence number although it is not delivered, so the sink sees 16
        // followed by 18.
        if (expected == 17) ++expected;
        EXPECT_EQ(frame.sequence, expected++);
    }
    EXPECT_EQ(reports.Count("event buffer:"), 1);
    EXPECT_EQ(reports.Find("event buffer:")->className, "WD_RecvChannel");
    // The bad frame counts as received as well as bad: 400 received, of which 399 reached the
    // sink.
    EXPECT_EQ(set.GetAdapter(0)->GetChannel()->GetFramesReceived(), 400u);
    EXPECT_EQ(set.GetAdapter(0)->GetChannel()->GetBadFrames(), 1u);
}

TEST(ReceiveRing, PausedAdaptersDeliverNothingAndLoseNothing) {
    test::TempDir dir;
    test::WritePcap(dir.File("f.pcap"), Frames(1000));
    AdapterListScope scope({ReplayName(dir.File("f.pcap"))});
    RecordingReports reports;
    RecordingSink sink;
    AdapterSet set(48, reports, &sink);
    Adapter& adapter = *set.GetAdapter(0);
    // An adapter built by hand stays in the created state, whereas one made by the set is already
    // open before Start.
    EXPECT_EQ(WD_Adapter(&set, AdapterInfo()).GetInfo().state, AdapterInfo::kCreated);
    EXPECT_EQ(adapter.GetInfo().state, AdapterInfo::kOpen);
    EXPECT_FALSE(TheGlobalState().m_CaptureActive);
    set.Start({});
    EXPECT_EQ(adapter.GetInfo().state, AdapterInfo::kCapturing);
    EXPECT_TRUE(TheGlobalState().m_CaptureActive);
    test::ServiceUntil(set, [&] { return sink.frames.size() >= 10; });

    // A pause for want of memory makes a replay wait as a plain pause does: it loses nothing.
    for (const bool forMemory : {false, true}) {
        SCOPED_TRACE(forMemory);
        if (forMemory)
            set.PauseCountingLoss({});
        else
            set.Pause({});
        EXPECT_EQ(adapter.GetInfo().state, AdapterInfo::kPaused);
        EXPECT_FALSE(TheGlobalState().m_CaptureActive);
        // Reads filled before the pause are taken; then nothing comes.
        test::ServiceUntil(
            set, [] { return false; }, 200);
        size_t beforeResume = sink.frames.size();
        // Frames must still be left in the file here, or the silence checked next would prove
        // nothing about the pause.
        EXPECT_LT(beforeResume, 1000u);
        test::ServiceUntil(
            set, [] { return false; }, 100);
        EXPECT_EQ(sink.frames.size(), beforeResume);

        set.Resume({});
        EXPECT_EQ(adapter.GetInfo().state, AdapterInfo::kCapturing);
        EXPECT_TRUE(TheGlobalState().m_CaptureActive);
        test::ServiceUntil(set, [&] { return sink.frames.size() >= beforeResume + 10; });
    }
    test::ServiceUntil(set, [&] { return sink.frames.size() == 1000; });
    // Contiguous sequences from 1 to 1000 across both pauses show that the replay went on exactly
    // where it had stopped.
    ASSERT_EQ(sink.frames.size(), 1000u);
    for (size_t i = 0; i < sink.frames.size(); ++i) {
        EXPECT_EQ(sink.frames[i].sequence, i + 1);
        EXPECT_EQ(sink.frames[i].lost, 0u);
    }
    set.Stop({});
    EXPECT_EQ(adapter.GetInfo().state, AdapterInfo::kStopped);
    EXPECT_FALSE(set.IsReceiving());
    set.CloseAll();
    EXPECT_EQ(adapter.GetInfo().state, AdapterInfo::kClosed);
}

TEST(ReceiveRing, OversizedFramesArriveCutAndCounted) {
    test::TempDir dir;
    test::WritePcap(dir.File("big.pcap"), {{1, 0, test::MakeEthernetFrame(9000, 1)}});
    AdapterListScope scope({ReplayName(dir.File("big.pcap"))});
    RecordingReports reports;
    RecordingSink sink;
    AdapterSet set(48, reports, &sink);
    set.Start({});
    test::ServiceUntil(set, [&] { return !sink.frames.empty(); });
    ASSERT_EQ(sink.frames.size(), 1u);
    // The delivered bytes end at 1536, while frameLength still tells the size on the wire, here 4
    // more than the 9000 bytes asked for. A cut frame is delivered and counted, not dropped.
    EXPECT_EQ(sink.frames[0].length, 1536u);
    EXPECT_EQ(sink.frames[0].frameLength, 9004);
    EXPECT_EQ(set.GetAdapter(0)->GetChannel()->GetCutFrames(), 1u);
}

// Runs out of memory on the frames it is told to, as counting a frame may.
class StarvedSink : public RecordingSink {
public:
    explicit StarvedSink(std::set<uint64_t> starved) : starved_(std::move(starved)) {}
    bool AddPacket(Packet& packet) override {
        // Throws before the base class records the frame, so a starved frame never shows up in
        // frames.
        if (starved_.contains(packet.GetSequence())) throw std::bad_alloc();
        return RecordingSink::AddPacket(packet);
    }

private:
    std::set<uint64_t> starved_;
};

// Its first report fails for want of memory too.
class StarvedReports : public RecordingReports {
public:
    void Report(int severity, const std::string& text, const char* className,
                const char* methodName) override {
        // Only the first call throws, and it records nothing; later calls go through to the base
        // class.
        if (!failed_) {
            failed_ = true;
            throw std::bad_alloc();
        }
        RecordingReports::Report(severity, text, className, methodName);
    }

private:
    bool failed_ = false;
};

TEST(ReceiveRing, FramesLostToMemoryAreCountedAndToldOnce) {
    test::TempDir dir;
    test::WritePcap(dir.File("f.pcap"), Frames(6));
    AdapterListScope scope({ReplayName(dir.File("f.pcap"))});
    for (bool reportFails : {false, true}) {
        SCOPED_TRACE(reportFails ? "the first report fails" : "the report gets through");
        RecordingReports recording;
        StarvedReports starved;
        // Both choices are lvalues, so the reference binds to the chosen object itself and the
        // override in StarvedReports is still called.
        RecordingReports& reports = reportFails ? starved : recording;
        StarvedSink sink({2, 3, 5});
        AdapterSet set(48, reports, &sink);
        set.Start({});
        // Three of the six frames are starved, so only three can arrive. Waiting for the replay to
        // finish as well makes the received count final.
        test::ServiceUntil(set, [&] { return set.IsReplayFinished() && sink.frames.size() == 3; });
        std::vector<uint64_t> sequences;
        for (const auto& frame : sink.frames)
            sequences.push_back(frame.sequence);
        EXPECT_EQ(sequences, (std::vector<uint64_t>{1, 4, 6}));
        const RecvChannel& channel = *set.GetAdapter(0)->GetChannel();
        EXPECT_EQ(channel.GetFramesReceived(), 6u);
        EXPECT_EQ(channel.GetMemoryLostFrames(), 3u);
        EXPECT_EQ(channel.GetLostTotal(), 0u) << "the driver lost nothing";
        // One report for three losses. When the first attempt throws, a later loss has to try
        // again, because a report counts as told only once it got through.
        ASSERT_EQ(reports.Count("Packet::Analyse:"), 1);
        EXPECT_EQ(reports.Find("Packet::Analyse:")->className, "WD_RecvChannel");
    }
}

// Takes none of the frames it is told to, as a live model that takes nothing new answers.
class RefusingSink : public RecordingSink {
public:
    explicit RefusingSink(std::set<uint64_t> refused) : refused_(std::move(refused)) {}
    bool AddPacket(Packet& packet) override {
        // Records the frame before refusing it, so all six frames appear in the sink and the test
        // can wait for six, unlike with StarvedSink.
        RecordingSink::AddPacket(packet);
        return !refused_.contains(packet.GetSequence());
    }

private:
    std::set<uint64_t> refused_;
};

// A frame the sink does not take is a lost frame of its adapter, counted where a paused adapter's
// are: beside the driver's losses, not as a loss to memory, and without a report.
TEST(ReceiveRing, FramesTheSinkDoesNotTakeAreLostFramesOfTheirAdapter) {
    test::TempDir dir;
    test::WritePcap(dir.File("f.pcap"), Frames(6));
    AdapterListScope scope({ReplayName(dir.File("f.pcap"))});
    RecordingReports reports;
    RefusingSink sink({2, 3, 5});
    AdapterSet set(48, reports, &sink);
    set.Start({});
    test::ServiceUntil(set, [&] { return set.IsReplayFinished() && sink.frames.size() == 6; });
    const RecvChannel& channel = *set.GetAdapter(0)->GetChannel();
    EXPECT_EQ(channel.GetFramesReceived(), 6u);
    EXPECT_EQ(channel.GetLostTotal(), 3u);
    EXPECT_EQ(channel.GetMemoryLostFrames(), 0u);
    EXPECT_EQ(reports.Count("Packet::Analyse:"), 0);
}

// Gives a file to a single adapter address and an empty path to any other, which leaves that
// adapter without a capture file.
class FileSettings : public CaptureSettings {
public:
    explicit FileSettings(std::string path) : path_(std::move(path)) {}
    std::string GetCaptureFile(const std::string& adapterAddress) const override {
        return adapterAddress == "02:00:00:00:00:09" ? path_ : "";
    }
    bool GetFixedLength() const override { return false; }
    uint32_t GetMaximumSize() const override { return 0; }
    uint32_t GetRecordLength() const override { return 0; }

private:
    std::string path_;
};

TEST(ReceiveRing, CapturingAdaptersWriteTheirFramesToTheirFile) {
    test::TempDir dir;
    auto frames = Frames(20, 90);
    test::WritePcap(dir.File("f.pcap"), frames);
    AdapterListScope scope(
        {ReplayName(dir.File("f.pcap"), "mac=02:00:00:00:00:09"), ReplayName(dir.File("f.pcap"))});
    RecordingReports reports;
    RecordingSink sink;
    FileSettings settings(dir.File("out.snoop"));
    AdapterSet set(48, reports, &sink);
    set.SetCaptureSettings(&settings);
    EXPECT_FALSE(set.StartCaptureOne(0)) << "only a capturing adapter opens its file";
    set.Start({});
    set.StartCapture({});
    EXPECT_TRUE(set.GetAdapter(0)->GetChannel()->GetCaptureFile()->IsOpen());
    EXPECT_FALSE(set.GetAdapter(1)->GetChannel()->GetCaptureFile()->IsOpen()) << "no file for its address";
    // Both adapters replay the same 20 frames, so the sink gets 40. The file must hold only 20,
    // which shows that the second adapter wrote nothing to it.
    test::ServiceUntil(set, [&] { return sink.frames.size() == 40; });
    // Capture is stopped before the file is read back, so that the reader finds it complete.
    set.StopCapture({});

    auto reader = CaptureFileReader::Open(dir.File("out.snoop"));
    RecordedFrame frame;
    size_t count = 0;
    while (reader->Next(frame)) {
        // Stops the test before a surplus record would index past the end of frames.
        ASSERT_LT(count, frames.size());
        EXPECT_EQ(std::vector<uint8_t>(frame.data, frame.data + frame.capturedLength), frames[count].data);
        ++count;
    }
    EXPECT_EQ(count, frames.size());
}

} // namespace
} // namespace vq
