/*
 * Checks how a component draws bars, segments, markers, polygon outlines and region frames from
 * the words and sizes of a style. Each test passes an action to a canvas helper, which runs it as
 * the foreground of a probe component while the chart draws. The results are then read in two
 * ways: from a journal of the GDI calls, for their number and rectangles, and from the pixels of
 * the canvas, for colour and coverage.
 */
#include "ChartTestSupport.h"
#include "GdiFixture.h"
#include "chart/Chart.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/GdiJournal.h"
#include "tests/support/TestPaths.h"

#include <QImage>
#include <filesystem>

namespace vq {
namespace {

using test::ProbeComponent;

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A data style: line kind, fill kind 2 (solid) unless given, marker kind.
ChartStyle DataStyle(u32 lineKind, u32 markerKind, u32 fillKind = 2) {
    // Packs three kinds into one word, four bits apart and from the lowest bits up: line kind 2,
    // fill kind 2 and marker kind 10 give 0xA22.
    ChartStyle style(ChartStyle::levelData);
    style.styleWord = lineKind | (fillKind << 4) | (markerKind << 8);
    style.fillColour = kBlue;
    return style;
}

// Draws one action as the content of an unfilled component, recording the calls.
struct DataCanvas {
    // The action runs before the constructor returns, so it may capture the caller's locals by
    // reference. The canvas and journal are members and thus exist before the drawing starts.
    explicit DataCanvas(std::function<void(ProbeComponent&)> action) {
        auto probe = std::make_unique<ProbeComponent>();
        // Without a frame of its own, the probe adds no outline to the calls the tests count.
        probe->GetStyle().frameWord = 0;
        probe->onForeground = std::move(action);
        chart.AddComponent(std::move(probe));
        chart.DrawComponentList(canvas.Dc(), 0);
    }
    // The rectangles of all recorded calls of one name, in the order they were made and in device
    // coordinates.
    std::vector<RECT> Boxes(const char* call) const {
        std::vector<RECT> boxes;
        for (const auto& entry : journal.Calls(call))
            boxes.push_back(entry.device);
        return boxes;
    }

    Chart chart;
    test::MemoryCanvas canvas{200, 150};
    GdiJournal journal;
};

TEST(ChartDataDrawing, RaisedBarFacesInOrderWhicheverWayTheCornersCome) {
    const ChartStyle style = DataStyle(2, 0);
    // The front is the bar itself, 10 to 30 by 50 to 100. The top and side faces reach 10 pixels
    // further right and up, to x = 40 and y = 40.
    const std::vector<RECT> faces = {{10, 40, 40, 50}, {30, 40, 40, 100}, {10, 50, 30, 100}};
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        DataCanvas draw([&](ProbeComponent& self) {
            if (swapped)
                self.DrawBar(30, 100, 10, 50, 1, 2, style, 0x600, nullptr);
            else
                self.DrawBar(10, 50, 30, 100, 1, 2, style, 0x600, nullptr);
        });
        EXPECT_EQ(draw.Boxes("Polyline"), faces) << "each face outlined in black, top, side, front";
        // One entry for each face. The point 35, 60 lies right of the front and below the top, so
        // only the side face can answer, and it reports group 1.
        ASSERT_EQ(draw.chart.GetFeedbackList().size(), 3u);
        EXPECT_TRUE(draw.chart.HitTestFeedback(35, 60));
        EXPECT_EQ(draw.chart.HitTestFeedback(35, 60)->GetGroup(), 1);
        EXPECT_EQ(draw.canvas.At(20, 75), kBlue);
        EXPECT_EQ(draw.canvas.At(35, 60), kBlue);
    }
}

TEST(ChartDataDrawing, ShapeBarsAreFittedToTheirRectangles) {
    // With this marker kind the shape is looked up by the name in the style and stretched to the
    // bar's rectangle.
    ChartStyle polygon = DataStyle(2, 10);
    polygon.name = "SLAB";
    DataCanvas slab([&](ProbeComponent& self) { self.DrawBar(20, 30, 80, 60, 0, 0, polygon, 0, nullptr); });
    EXPECT_EQ(slab.Boxes("Polyline"), (std::vector<RECT>{{20, 30, 80, 60}}));

    DataCanvas circle(
        [&](ProbeComponent& self) { self.DrawBar(20, 30, 80, 60, 0, 0, DataStyle(2, 17), 0, nullptr); });
    const auto boxes = circle.Boxes("Polyline");
    ASSERT_EQ(boxes.size(), 1u);
    // One pixel of play on each side allows for rounding of the curve's points.
    EXPECT_GE(boxes[0].left, 19);
    EXPECT_LE(boxes[0].right, 81);
    EXPECT_EQ(circle.canvas.At(50, 45), kBlue);
    EXPECT_NE(circle.canvas.At(21, 31), kBlue) << "the corner lies outside the circle";
}

TEST(ChartDataDrawing, SegmentsDrawLinesMarkersAndLineEndsByMarkerKind) {
    struct Case {
        u32 marker;
        const char* name;
        std::size_t lines, polygons;
    };
    // Polygons: the stock marker at the end point, then each line end. Lines: the segment, then the
    // edge that closes each line end's outline (the shape does not repeat its first point).
    const Case cases[] = {
        {0, "ARROW|ARROW", 0, 0}, {2, "", 0, 1},      {1, "ARROW|ARROW", 3, 3},
        {1, "ARROW|", 2, 2},      {1, "ARROW", 1, 1},
    };
    // Trace of kind 1 with ARROW|ARROW: the marker and two line ends make 3 polygons, the segment
    // and two closing edges make 3 lines. A name without the bar character gives no line ends, so
    // 1 and 1 remain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" kind ") + std::to_string(c.marker));
        ChartStyle style = DataStyle(2, c.marker, 1);
        style.name = c.name;
        DataCanvas draw([&](ProbeComponent& self) { self.DrawSegment(20, 70, 180, 70, style, 1, nullptr); });
        EXPECT_EQ(draw.journal.Calls("LineTo").size(), c.lines);
        EXPECT_EQ(draw.journal.Calls("PolyPolygon").size(), c.polygons);
    }
}

TEST(ChartDataDrawing, SimpleMarkerHalfSizesTruncateAndSmallOnesGrowToTwo) {
    // A size of 1.5 is cut to 1 and then raised to 2, and 0 is raised to 2 as well, so both cover
    // the same pixels around 50.
    for (double third : {1.5, 0.0}) {
        ChartStyle style = DataStyle(0, 13);
        style.fillColour = kRed;
        // The flag makes the size below count; without it the default half size of 5 applies, as
        // the last part shows.
        style.flagsWord |= ChartStyle::kExplicitSizes;
        style.thirdSize = third;
        DataCanvas draw([&](ProbeComponent& self) { self.DrawSimpleMarker(50, 50, style, nullptr); });
        EXPECT_EQ(draw.canvas.At(48, 48), kRed) << third;
        EXPECT_EQ(draw.canvas.At(51, 51), kRed) << third;
        EXPECT_NE(draw.canvas.At(53, 50), kRed) << third;
        EXPECT_NE(draw.canvas.At(47, 50), kRed) << third;
    }
    ChartStyle defaults = DataStyle(0, 13);
    defaults.fillColour = kRed;
    DataCanvas five([&](ProbeComponent& self) { self.DrawSimpleMarker(50, 50, defaults, nullptr); });
    EXPECT_EQ(five.canvas.At(45, 45), kRed);
    EXPECT_NE(five.canvas.At(44, 50), kRed);
}

TEST(ChartDataDrawing, BarsMarkersAndLinesTogether) {
    DataCanvas draw([](ProbeComponent& self) {
        ChartStyle bar = DataStyle(2, 6);
        bar.fillColour = RGB(0, 160, 0);
        self.GetStyle().flagsWord |= 1u << 28;
        // The bars start at y = 140 and grow by 20: the tops are at 120, 100, 80 and 60.
        for (int i = 0; i < 4; ++i)
            self.DrawBar(20 + 40 * i, 140, 45 + 40 * i, 120 - 20 * i, 0, i, bar, 0, nullptr);
        self.SetColourIndex(2);
        ChartStyle line = DataStyle(2, 12);
        line.fillColour = kRed;
        for (int i = 0; i < 3; ++i)
            self.DrawSegment(32 + 40 * i, 100 - 20 * i, 72 + 40 * i, 80 - 20 * i, line, 1, nullptr);
    });
    // The second segment ends at 112, 60, so this pixel three below the joint belongs to the red
    // marker there.
    EXPECT_EQ(draw.canvas.At(112, 63), kRed);
    QImage image(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            // COLORREF and QRgb keep red and blue in opposite places, so the colour is taken apart
            // and put together again.
            const COLORREF c = draw.canvas.At(x, y);
            image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    std::filesystem::create_directories(vq::test::TestPath("VQ_TEST_OUTPUT_DIR").c_str());
    ASSERT_TRUE(image.save(
        QString::fromStdString(vq::test::TestPath("VQ_TEST_OUTPUT_DIR") + "/chart-bars-markers.png")));
}

} // namespace
} // namespace vq

namespace vq {
namespace {

// Gives the whole canvas a known colour, so that untouched pixels can be told from drawn ones.
void PaintWhite(ProbeComponent& self) {
    const RECT all{0, 0, 200, 150};
    FillRect(self.GetDrawingDC(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

TEST(ChartDataDrawing, OutlinesByKindAndRegionFrames) {
    struct Case {
        int kind;
        COLORREF edge;
        int width;
    };
    // Kind 1 the colour word's pen (series colour 2 is blue), 2 black, 4 the line colour at the pen
    // width, anything else a one-pixel black frame inside the polygon.
    const Case cases[] = {{1, kBlue, 1}, {2, RGB(0, 0, 0), 1}, {4, kRed, 3}, {7, RGB(0, 0, 0), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ChartStyle style = DataStyle(0, 0, 0);
        style.lineColour = kRed;
        style.penWidth = c.width;
        DataCanvas draw([&](ProbeComponent& self) {
            PaintWhite(self);
            self.SetColourIndex(2);
            // The first point is repeated at the end to close the outline.
            const POINT box[] = {{20, 20}, {80, 20}, {80, 60}, {20, 60}, {20, 20}};
            self.OutlinePolygon(box, style, c.kind);
        });
        EXPECT_EQ(draw.canvas.At(50, 20), c.edge);
        EXPECT_EQ(draw.canvas.At(20, 40), c.edge);
        // The fill kind is 0, so the inside must not take the edge colour.
        EXPECT_NE(draw.canvas.At(50, 40), c.edge);
        // A pen 3 wide covers one pixel on either side of the line, so y = 21 is coloured too.
        if (c.width == 3) {
            EXPECT_EQ(draw.canvas.At(50, 21), c.edge);
        }
    }

    ChartStyle framed = DataStyle(4, 0, 0);
    framed.lineColour = kRed;
    framed.penWidth = 3;
    DataCanvas region([&](ProbeComponent& self) {
        PaintWhite(self);
        // The handle owns the region and deletes it at the end of the action; the two calls below
        // only borrow it.
        GdiHandle<RegionObject> rgn(CreateRectRgn(30, 30, 90, 70));
        // The frame goes first so that the fill paints over it. In the opposite order the pixel at
        // 30, 50 would be red.
        self.FrameRegion(rgn.get(), framed, 0, 0);
        self.FillRegion(rgn.get(), DataStyle(0, 0, 2), 0, 0);
    });
    EXPECT_EQ(region.canvas.At(30, 50), kBlue) << "filled over the frame, inside the region";
    EXPECT_EQ(region.canvas.At(29, 50), RGB(255, 255, 255)) << "nothing outside the region";
    EXPECT_EQ(region.canvas.At(60, 50), kBlue);
}

} // namespace
} // namespace vq
