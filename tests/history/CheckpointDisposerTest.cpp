// The disposer frees on its own thread what the history thread has finished with. Nothing handed
// over may be lost, freed twice or freed while the other thread still builds its own objects: the
// sanitizer builds see a leak or a race, and a disposer that hangs on its way out fails the time limit.
#include "history/CheckpointDisposer.h"
#include "monitor/DatabaseCheckpoint.h"
#include "netmodel/TrafficSnapshot.h"
#include "tests/history/HistoryFixtures.h"

#include <gtest/gtest.h>

namespace vq::history {
namespace {

using namespace vq::history::test;

class CheckpointDisposerTest : public HistoryTest {};

TEST_F(CheckpointDisposerTest, FreesWhatItWasHandedWhileTheNextCheckpointIsThawedAndWhenItGoes) {
    TwoHostCheckpoint interval;
    const Timestamp end = Utc(2026, 3, 3, 14, 5);
    for (const int handed : {0, 1, 4}) {
        SCOPED_TRACE(handed);
        CheckpointDisposer disposer;
        for (int i = 0; i < handed; ++i) {
            CheckpointSource source = interval.At(end);
            auto checkpoint = std::make_unique<DatabaseCheckpoint>(
                0, std::make_unique<TrafficSnapshot>(&source.m_Traffic, source.m_Environment.GetInterfaceTable()),
                end, Minutes(5));
            disposer.Dispose(checkpoint->ThawForWriting());
            // Built while the interval it was thawed from may still be going on the other thread.
            EXPECT_EQ(checkpoint->GetFrozenConversations().GetCount(), 2u);
            disposer.Dispose(std::move(checkpoint));
        }
        // A checkpoint that was never frozen hands back no interval: nothing to wait for.
        disposer.Dispose(std::unique_ptr<TrafficSnapshot>());
    }
}

} // namespace
} // namespace vq::history
