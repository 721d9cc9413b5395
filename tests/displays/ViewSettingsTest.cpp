/*
 * Runs tables of cases through two helpers behind the view settings dialogs. ShowDuration turns
 * seconds into a number and a unit index, where 0 is seconds, 1 minutes and 2 hours.
 * TrendTimingRefusal takes a rate and a review as such pairs and returns the string id of the
 * refusal, or 0 when it accepts them.
 */
#include "displays/ViewSettingsDialogs.h"
#include "shell/res/VorquelIds.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

TEST(ViewSettingsTest, DurationsShowInTheLargestUnitThatDividesThem) {
    struct Case {
        int seconds, number, unit;
    };
    // 5400 seconds is one and a half hours, so it stays at 90 minutes, while 7200 reaches 2 hours.
    for (const Case c : {Case{90, 90, 0}, Case{60, 1, 1}, Case{5400, 90, 1}, Case{7200, 2, 2}, Case{3690, 61, 1},
                         Case{10, 10, 0}, Case{3600, 1, 2}}) {
        const ShownDuration shown = ShowDuration(c.seconds);
        EXPECT_EQ(shown.number, c.number) << c.seconds;
        EXPECT_EQ(shown.unit, c.unit) << c.seconds;
    }
}

TEST(ViewSettingsTest, TrendTimingIsRefusedInOrder) {
    struct Case {
        int rate, rateUnit, review, reviewUnit;
        UINT refusal;
    };
    // Zeros are refused before the lengths are compared, the rate first: 0 against 0 names the
    // rate, and 10 seconds against 0 minutes names the zero review although the rate is also
    // longer.
    const Case cases[] = {
        {1, 1, 30, 0, IDS_TREND_RATE_ABOVE_REVIEW},
        // A review in a larger unit that is still shorter than the rate leaves no sample.
        {90, 0, 1, 1, IDS_TREND_RATE_ABOVE_REVIEW},
        {5, 1, 5, 1, IDS_TREND_RATE_ABOVE_REVIEW},
        {0, 0, 5, 1, IDS_TREND_RATE_ZERO},
        {0, 0, 0, 1, IDS_TREND_RATE_ZERO},
        {10, 0, 0, 1, IDS_TREND_REVIEW_ZERO},
        {30, 0, 1, 1, 0},
        {60, 0, 1, 1, 0},
        {1, 1, 2, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrendTimingRefusal(c.rate, c.rateUnit, c.review, c.reviewUnit), c.refusal)
            << c.rate << "/" << c.rateUnit << " " << c.review << "/" << c.reviewUnit;
}

} // namespace
} // namespace vq
