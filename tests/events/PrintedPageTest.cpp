#include "events/PrintedPage.h"

#include "platform/gui/ImagePrintContext.h"

#include <gtest/gtest.h>
#include <numeric>

namespace vq {
namespace {

// Columns keep their shares while the page has room for them; wider together than the page they
// shrink alike; a column narrower than its title takes from those that have room to spare.
TEST(PrintedPage, ColumnsShareThePageAndKeepRoomForTheirTitles) {
    struct Case {
        const char* what;
        std::vector<int> percents, minima;
        int width;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {"shares of a page", {40, 20, 20, 20}, {}, 1000, {400, 200, 200, 200}},
        {"a list wider than its view", {60, 40, 40}, {}, 1400, {600, 400, 400}},
        {"a title wider than its share", {70, 10, 20}, {0, 150, 0}, 1000, {661, 150, 189}},
        {"no room to spare", {50, 50}, {800, 800}, 1000, {500, 500}},
        {"negative shares count as none", {-10, 50}, {}, 1000, {0, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> widths = PrintedPage::FitColumns(c.percents, c.width, c.minima);
        EXPECT_EQ(widths, c.widths);
        EXPECT_LE(std::accumulate(widths.begin(), widths.end(), 0), c.width) << "the last column ends on the page";
    }
}

TEST(PrintedPage, AChartKeepsItsShapeInTheRoomItIsGiven) {
    struct Case {
        RECT room;
        int width, height;
        RECT place;
    };
    const Case cases[] = {
        {{0, 100, 1000, 2000}, 900, 300, {0, 100, 1000, 433}},
        {{0, 0, 1000, 100}, 900, 300, {350, 0, 650, 100}},
        {{10, 10, 500, 500}, 0, 300, {10, 10, 500, 500}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintedPage::FitProportions(c.room, c.width, c.height), c.place);
}

// A line is as high as the font's letters with their accents and descenders, more than its point
// size: the header's line and the headings' never meet.
TEST(PrintedPage, ALineHoldsTheWholeLettersOfItsFont) {
    ImagePrintContext paper(2244, 3272, 300);
    const PrintedPage page(paper.Dc());
    EXPECT_GT(page.Line(), 300 * PrintedPage::kPoints / 72);
    EXPECT_EQ(page.Top(), 2 * page.Line());
    EXPECT_EQ(page.Width(), 2244);
    EXPECT_EQ(page.LinesFrom(3272 - page.Line() / 2), 1) << "at least one";
}

} // namespace
} // namespace vq
