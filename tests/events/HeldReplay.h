#pragma once

#include "capture/Packet.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorAdapters.h"
#include "monitor/MonitorGlobals.h"
#include "platform/packet/CaptureFileReader.h"
#include "platform/thread/QueueRegistry.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace vq::test {

// The frames the capture file holds.
inline std::size_t FrameCount(const std::string& path) {
    std::size_t count = 0;
    RecordedFrame frame;
    for (auto reader = CaptureFileReader::Open(path); reader && reader->Next(frame);)
        ++count;
    return count;
}

// The monitor's capture adapters with the replay held back until the test lets it go, so that the
// requests are installed before the first frame is counted, as they are before live traffic; the
// main thread hears once the monitor has taken every frame of the file.
class HeldReplay : public MonitorAdapters {
public:
    static constexpr std::uint32_t kAllCounted = 0xBF01;

    HeldReplay(std::uint32_t slotCount, ThreadId main, std::size_t frames)
        : MonitorAdapters(slotCount, nullptr), m_Counter(main, frames) {}

    bool IsReceiving() const override { return m_Released.load() && MonitorAdapters::IsReceiving(); }
    void SetPacketSink(PacketSink* sink) override {
        m_Counter.m_Target = sink;
        MonitorAdapters::SetPacketSink(sink ? &m_Counter : nullptr);
    }
    // The monitor looks again at its slots at its next message, which this sends.
    void Release() {
        m_Released.store(true);
        if (Monitor* monitor = TheMonitorGlobals().m_Monitor.load())
            PostThreadMessage(monitor->GetThreadId(), Monitor::kReplayGo, 0, 0);
    }

private:
    class Counter : public PacketSink {
    public:
        Counter(ThreadId main, std::size_t frames) : m_Main(main), m_Left(frames) {}
        bool AddPacket(Packet& packet) override {
            const bool added = m_Target && m_Target->AddPacket(packet);
            if (m_Left > 0 && --m_Left == 0) PostThreadMessage(m_Main, kAllCounted, 0, 0);
            return added;
        }
        PacketSink* m_Target = nullptr;

    private:
        ThreadId m_Main;
        std::size_t m_Left;
    };

    std::atomic<bool> m_Released{false};
    Counter m_Counter;
};

// For its life, the monitor's adapters are a held replay of the file, made when the monitor starts.
class HeldReplayFactory {
public:
    explicit HeldReplayFactory(const std::string& file) {
        const ThreadId main = CurrentThreadId();
        TheMonitorGlobals().m_AdaptersFactory = [this, main, frames = FrameCount(file)](std::uint32_t slotCount) {
            auto made = std::make_unique<HeldReplay>(slotCount, main, frames);
            m_Replay = made.get();
            return std::unique_ptr<CaptureAdapters>(std::move(made));
        };
    }
    ~HeldReplayFactory() { TheMonitorGlobals().m_AdaptersFactory = {}; }
    HeldReplayFactory(const HeldReplayFactory&) = delete;
    HeldReplayFactory& operator=(const HeldReplayFactory&) = delete;

    // Null until the monitor has started.
    HeldReplay* Replay() const { return m_Replay; }

private:
    HeldReplay* m_Replay = nullptr;
};

} // namespace vq::test
