/*
 * Drives chart drawing against memory canvases, an offscreen window and simulated printer pages,
 * then checks exact pixels, journalled GDI calls and the state left in the device context. Probe
 * components carry a callback that runs in the middle of a draw, where it paints or reads values
 * to be asserted once the draw has returned. A chart owns what is added to it, so tests take raw
 * pointers before moving a component in. Components draw in the order they were added, which is
 * why canvas painters go in first. Two tests also write PNG files to the directory named by
 * VQ_TEST_OUTPUT_DIR.
 */
#include "ChartTestSupport.h"
#include "GdiFixture.h"
#include "ChartWindowFixture.h"
#include "chart/Chart.h"
#include "chart/ChartBackground.h"
#include "chart/ChartCompoundComponent.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/GdiJournal.h"
#include "platform/gui/ImagePrintContext.h"
#include "platform/gui/MessageBox.h"
#include "tests/support/TestPaths.h"

#include <QImage>
#include <filesystem>
#include <stdexcept>

namespace vq {
namespace {

using test::ProbeComponent;

// No border or shadow colour below equals this one, so a pixel that still reads kCanvas was left
// unpainted by them.
constexpr COLORREF kCanvas = RGB(0, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Paints its area in one colour, standing in for the fills that come with the fill engine.
std::unique_ptr<ProbeComponent> Painter(COLORREF colour) {
    auto probe = std::make_unique<ProbeComponent>();
    probe->onForeground = [colour](ProbeComponent& self) {
        // A pass with the draw flag off must leave no pixels: the compound test expects such a
        // pass to count as a draw of the child while the canvas stays white.
        if (!self.GetDrawFlag()) return;
        const RECT r = self.GetDeviceRect();
        GdiHandle<BrushObject> brush(CreateSolidBrush(colour));
        FillRect(self.GetDrawingDC(), &r, brush.get());
    };
    return probe;
}

// Unfilled, so that borders and shadows show against what lies under them.
ChartBackground* AddBackground(Chart& chart, RECT r, int border, int shadow, COLORREF line = 0) {
    // The shadow kind sits above the low four bits of its argument, so kind 2 is passed as 0x20.
    // The chart keeps ownership; callers get a borrowed pointer that dies with the chart.
    ChartComponent* c = chart.CreateComponent(chartBackgroundType, ChartRect::unitPixels, r, border,
                                              shadow << 4, 0, 0, 0);
    c->GetStyle().lineColour = line;
    // The cast is unchecked and holds only because chartBackgroundType was requested above.
    return static_cast<ChartBackground*>(c);
}

// Gives each test a 400 by 300 frame whose chart already holds a full-size canvas painter, so
// whatever a test adds lies on top of a known colour.
class ChartWindowTest : public test::ChartWindowFixture {
protected:
    void SetUp() override {
        ChartWindowFixture::SetUp();
        OpenFrame({0, 0, 400, 300});
        chart.AddComponent(Painter(kCanvas));
    }
};

// Draws every border and shadow kind once in a single repaint, then samples border rings and whole
// shadow strips.
TEST_F(ChartWindowTest, BordersAndShadowsByKind) {
    const int w = 80, h = 60;
    // Boxes repeat every 95 pixels across and 90 down, leaving gaps of 15 and 30. The deepest
    // shadow, 16 pixels, is wider than the column gap and fits because its box is the last in its
    // row.
    auto box = [&](int column, int row) {
        return RECT{10 + 95 * column, 10 + 90 * row, 10 + 95 * column + w, 10 + 90 * row + h};
    };
    // Kinds fill the grid row by row: kind 5 gives column 4 % 4 = 0 and row 4 / 4 = 1. All get a
    // red line colour, yet only kind 7 is expected to show it.
    for (int kind = 1; kind <= 7; ++kind)
        AddBackground(chart, box((kind - 1) % 4, (kind - 1) / 4), kind, 0, kRed);
    for (int shadow = 1; shadow <= 3; ++shadow)
        AddBackground(chart, box(shadow - 1, 2), 0, shadow);
    Repaint();

    // Index 0 is the outermost pixel. The left colours also serve the top edge and the right
    // colours the bottom edge. Both vectors must have the same length, because leftOut alone sets
    // the depth for all four sides.
    struct Ring {
        int kind;
        std::vector<COLORREF> leftOut, rightOut;
    };
    // Colours from the edge inwards on the left column and on the right column, then the inside.
    const Ring rings[] = {
        {1, {kWhite}, {kBlack}},
        {2, {kBlack}, {kWhite}},
        {3, {kGrey, kWhite}, {kWhite, kBlack}},
        {4, {kWhite, kWhite, kWhite}, {kBlack, kBlack, kBlack}},
        {5, {kBlack, kBlack, kBlack}, {kWhite, kWhite, kWhite}},
        {6, {kGrey, kGrey, kGrey, kWhite, kWhite, kWhite}, {kWhite, kWhite, kWhite, kBlack, kBlack, kBlack}},
        {7, {kRed}, {kRed}},
    };
    for (const Ring& ring : rings) {
        SCOPED_TRACE(ring.kind);
        const RECT r = box((ring.kind - 1) % 4, (ring.kind - 1) / 4);
        // Sampling at the middle of each side stays clear of the corners, where the light and dark
        // edges meet.
        const int midY = (r.top + r.bottom) / 2, midX = (r.left + r.right) / 2;
        const int depth = int(ring.leftOut.size());
        for (int i = 0; i < depth; ++i) {
            EXPECT_EQ(At(r.left + i, midY), ring.leftOut[std::size_t(i)]) << "left " << i;
            EXPECT_EQ(At(midX, r.top + i), ring.leftOut[std::size_t(i)]) << "top " << i;
            // RECT excludes its right and bottom edges, so the last painted column is right - 1
            // and the ring is walked inwards from there.
            EXPECT_EQ(At(r.right - 1 - i, midY), ring.rightOut[std::size_t(i)]) << "right " << i;
            EXPECT_EQ(At(midX, r.bottom - 1 - i), ring.rightOut[std::size_t(i)]) << "bottom " << i;
        }
        // The first pixel past the ring must be canvas, which proves both the exact border depth
        // and that the inside is not filled.
        EXPECT_EQ(At(r.left + depth, midY), kCanvas);
        EXPECT_EQ(At(r.right - 1 - depth, midY), kCanvas);
    }

    for (int shadow = 1; shadow <= 3; ++shadow) {
        SCOPED_TRACE(shadow);
        // Shadow kinds start at 1, so entry 0 only pads the table; kind 2 reads a depth of 8.
        const int depth = std::array{0, 3, 8, 16}[std::size_t(shadow)];
        const RECT r = box(shadow - 1, 2);
        // The shadow is the box moved right and down by its depth. For kind 1 the box {10, 190,
        // 90, 250} gives a right strip of {90, 193, 93, 253} and a bottom strip of {13, 250, 90,
        // 253}. The shared corner belongs to the right strip alone, so no pixel is counted twice.
        const RECT right{r.right, r.top + depth, r.right + depth, r.bottom + depth};
        const RECT bottom{r.left + depth, r.bottom, r.right, r.bottom + depth};
        int wrong = 0, dark = 0;
        for (const RECT& strip : {right, bottom})
            for (int y = strip.top; y < strip.bottom; ++y)
                for (int x = strip.left; x < strip.right; ++x) {
                    // The shadow is a checkerboard tied to the window origin, not to the box: (91,
                    // 193) sums to 284 and is black, while (90, 193) sums to 283 and lets the
                    // canvas through.
                    const COLORREF expected = (x + y) % 2 == 0 ? kBlack : kCanvas;
                    wrong += At(x, y) != expected;
                    dark += At(x, y) == kBlack;
                }
        EXPECT_EQ(wrong, 0);
        // Empty strips would also give zero wrong pixels, so at least one dark pixel has to be
        // found.
        EXPECT_GT(dark, 0);
        EXPECT_EQ(At(r.right + depth, r.top + depth + 1), kCanvas);
        EXPECT_EQ(At(r.right + 1, r.top + depth - 1), kCanvas);
    }

    const std::string path = vq::test::TestPath("VQ_TEST_OUTPUT_DIR") + "/chart-borders-shadows.png";
    // A picture from an earlier run is removed first, so a file found afterwards was written by
    // this one.
    std::filesystem::remove(path);
    ASSERT_TRUE(OffscreenHarness::SaveScreenshot(frame, path));
}

TEST_F(ChartWindowTest, OneBitmapPerSizeAndTheWindowShowsIt) {
    AddBackground(chart, {20, 20, 200, 120}, 5, 2);
    // The journal must exist before the first repaint, or the creation of the first bitmap would
    // not be counted.
    GdiJournal journal;
    Repaint();
    HBITMAP first = chart.GetOffscreenBitmap();
    ASSERT_NE(first, nullptr);
    Repaint();
    EXPECT_EQ(chart.GetOffscreenBitmap(), first);
    // Equal handles alone prove little, as GDI may reuse the value of a deleted bitmap; the single
    // creation shows that the bitmap was kept.
    EXPECT_EQ(journal.Calls("CreateCompatibleBitmap").size(), 1u);
    const auto copies = journal.Calls("BitBlt");
    ASSERT_EQ(copies.size(), 2u);
    // The second repaint still copies the full client area, although no new bitmap was needed for
    // it.
    EXPECT_EQ(copies[1].device, (RECT{0, 0, 400, 300}));
    EXPECT_FALSE(chart.IsAllInvalid());

    int differences = 0;
    HDC memory = CreateCompatibleDC(nullptr);
    // GetPixel needs the bitmap selected into a context. The old object goes back before DeleteDC,
    // so the chart's bitmap is not left selected in a context that is being deleted.
    HGDIOBJ old = SelectObject(memory, first);
    // Every third pixel in both directions gives 134 x 100 = 13,400 samples, enough to catch a
    // shifted or partial copy.
    for (int y = 0; y < 300; y += 3)
        for (int x = 0; x < 400; x += 3)
            differences += GetPixel(memory, x, y) != At(x, y);
    SelectObject(memory, old);
    DeleteDC(memory);
    EXPECT_EQ(differences, 0);

    // The queue is run before repainting so that the chart meets the new size. The creation count
    // then rises from 1 to 2, one bitmap for each size seen.
    MoveWindow(frame, 0, 0, 300, 200, TRUE);
    OffscreenHarness::RunUntilIdle();
    Repaint();
    BITMAP size{};
    GetObject(chart.GetOffscreenBitmap(), sizeof size, &size);
    EXPECT_EQ(size.bmWidth, 300);
    EXPECT_EQ(size.bmHeight, 200);
    EXPECT_EQ(journal.Calls("CreateCompatibleBitmap").size(), 2u);
}

TEST(ChartDraw, ExplicitPositionDrawsOnlyThere) {
    Chart chart;
    chart.AddComponent(Painter(kCanvas));
    // The arguments are edges, not a width and height: rows 62 to 199 make 138 rows, so 300 x 138
    // = 41,400 pixels belong to the chart.
    chart.SetPosition(0, 62, 300, 200, true);
    test::MemoryCanvas canvas(400, 300);
    chart.DrawComponentList(canvas.Dc(), 0);
    // Each counter rises only for a pixel of the right colour, so one stray or missing pixel makes
    // a total fall short.
    int outside = 0, inside = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const bool in = x < 300 && y >= 62 && y < 200;
            (in ? inside : outside) += canvas.At(x, y) == (in ? kCanvas : kWhite);
        }
    EXPECT_EQ(inside, 300 * 138);
    EXPECT_EQ(outside, 400 * 300 - 300 * 138);
    // The bitmap reaches from the origin to the position's far corner.
    BITMAP size{};
    GetObject(chart.GetOffscreenBitmap(), sizeof size, &size);
    EXPECT_EQ(size.bmWidth, 300);
    EXPECT_EQ(size.bmHeight, 200);
}

TEST(ChartDraw, WithoutWindowOrPositionTheChartIs200By150) {
    Chart chart;
    SIZE seen{};
    auto probe = std::make_unique<ProbeComponent>();
    // The size is captured in the middle of the draw. If the callback never ran, seen would stay 0
    // by 0 and the checks would fail.
    probe->onForeground = [&](ProbeComponent& self) { seen = self.GetChart()->GetDrawingSize(); };
    chart.AddComponent(std::move(probe));
    chart.SetBitmapSizing(0);
    HDC window = GetDC(0);
    chart.DrawComponentList(window, 0);
    ReleaseDC(0, window);
    EXPECT_EQ(seen.cx, 200);
    EXPECT_EQ(seen.cy, 150);
}

// Checks how rectangles in inches, percent and millimetres become pixels at 96 per inch, the
// default spacing and margins of each unit, and how colour words select brushes and pens.
TEST(ChartDraw, UnitsMarginsAndColourWords) {
    Chart chart;
    chart.SetPosition(0, 0, 400, 300, true);
    auto* inches = AddBackground(chart, {}, 5, 0);
    inches->SetUnit(ChartRect::unitInches);
    // A side of -1 falls back to the matching edge of the drawing area. Here 1.5 x 96 = 144 and 2
    // x 96 = 192, while top and right become 0 and 400.
    inches->SetRectValues(1.5, -1, -1, 2);
    auto* percent = AddBackground(chart, {}, 0, 0);
    percent->SetUnit(ChartRect::unitPercent);
    // Percentages are taken of the 400 by 300 area, each axis on its own: 10% is 40 across but 30
    // down.
    percent->SetRectValues(10, 10, 60, 50);
    auto* millimetres = AddBackground(chart, {}, 0, 0);
    millimetres->SetUnit(ChartRect::unitMillimetres);
    // 25.4 mm is one inch, hence 96 pixels, and 50.8 mm is 192. The 10 mm bottom comes to 37.8
    // pixels and is truncated to 37.
    millimetres->SetRectValues(25.4, 0, 50.8, 10);
    RECT inchRect{}, percentRect{}, mmRect{}, interior{};
    auto probe = std::make_unique<ProbeComponent>();
    probe->onForeground = [&](ProbeComponent& self) {
        HDC dc = self.GetDrawingDC();
        inchRect = inches->GetRect().GetDeviceRect(dc, 0);
        percentRect = percent->GetRect().GetDeviceRect(dc, 0);
        mmRect = millimetres->GetRect().GetDeviceRect(dc, 0);
        // GetInteriorRect takes no device context, so it is called between BeginDraw, which is
        // given one, and EndDraw.
        inches->BeginDraw(dc, 0);
        interior = inches->GetInteriorRect(inchRect);
        inches->EndDraw();
    };
    chart.AddComponent(std::move(probe));
    test::MemoryCanvas canvas(400, 300);
    chart.DrawComponentList(canvas.Dc(), 0);
    EXPECT_EQ(inchRect, (RECT{144, 0, 400, 192}));
    EXPECT_EQ(percentRect, (RECT{40, 30, 240, 150}));
    EXPECT_EQ(mmRect, (RECT{96, 0, 192, 37}));
    // Three border lines and the 0.2-inch margin of 19.2 pixels, truncated.
    EXPECT_EQ(interior, (RECT{144 + 22, 0 + 22, 400 - 22, 192 - 22}));

    // Each unit has its own round defaults rather than a conversion of another's: 0.1 inch would
    // be 2.54 mm, yet 2.5 is expected. The comparison is exact, so a default computed by
    // conversion would fail.
    EXPECT_EQ(inches->GetSpacing(), 0.1);
    EXPECT_EQ(inches->GetVerticalMargin(), 0.2);
    EXPECT_EQ(millimetres->GetSpacing(), 2.5);
    EXPECT_EQ(millimetres->GetHorizontalMargin(), 5);
    EXPECT_EQ(percent->GetSpacing(), 1.25);

    struct Brush {
        int word, count;
        UINT style;
        COLORREF colour;
        int hatch;
    };
    // With 16 colours, 0x25 and 0x05 share the low digit and therefore the colour, while the upper
    // digit 2 adds the cross hatch. With a count of 8, word 0 gives white and word 255 gives
    // 65,793, which is RGB(1, 1, 1), one step short of black.
    for (const Brush& b :
         {Brush{0x25, 16, BS_HATCHED, RGB(255, 0, 255), HS_CROSS},
          Brush{0x05, 16, BS_SOLID, RGB(255, 0, 255), 0}, Brush{0x0F, 16, BS_SOLID, RGB(128, 255, 0), 0},
          Brush{0, 8, BS_SOLID, 16'777'215, 0}, Brush{255, 8, BS_SOLID, 65'793, 0}}) {
        SCOPED_TRACE(b.word);
        ChartComponent& c = *inches;
        c.SelectColorBrush(b.word, b.count);
        LOGBRUSH lb{};
        GetObject(c.GetColourBrush(), sizeof lb, &lb);
        EXPECT_EQ(lb.lbStyle, b.style);
        EXPECT_EQ(lb.lbColor, b.colour);
        if (b.style == BS_HATCHED) {
            EXPECT_EQ(int(lb.lbHatch), b.hatch);
        }
    }
    // Comparing handles works only because the chart hands out the same pen for equal style, width
    // and colour; a new pen for each request would differ.
    inches->SelectColorPen(0x1A, 2, 16);
    EXPECT_EQ(inches->GetColourPen(), chart.GetPen(PS_DASHDOT, 2, RGB(255, 128, 0)));
}

TEST(ChartDraw, DataWindowAndRotation) {
    ChartBackground c;
    // Before a window is set, any point and group is accepted. The window set next starts at point
    // 2, so point 1 is out, and its last group of -1 leaves the groups open-ended.
    EXPECT_TRUE(c.InDataWindow(123, 45));
    c.SetDataWindow(2, 3, 0, -1);
    EXPECT_FALSE(c.InDataWindow(1, 0));
    for (int group : {0, 5, 99})
        EXPECT_TRUE(c.InDataWindow(2, group));
    // Device y grows downwards, so a quarter turn sends the point up. The expected value is -9,
    // not -10: the test pins an unrounded result, and rounding to nearest would break it.
    EXPECT_EQ(c.RotatePoint(10, 0, 90, false), (POINT{0, -9}));
    EXPECT_EQ(c.RotatePoint(10, 0, 0, false), (POINT{10, 0}));
}

// The drawing state is shared by all charts: while one draws, a draw of any other returns without
// touching its components.
TEST(ChartDraw, NestedDrawsDoNothing) {
    Chart outer, inner;
    auto innerProbe = std::make_unique<ProbeComponent>();
    ProbeComponent* innerRaw = innerProbe.get();
    inner.AddComponent(std::move(innerProbe));
    test::MemoryCanvas canvas(50, 50);
    auto probe = std::make_unique<ProbeComponent>();
    probe->onForeground = [&](ProbeComponent& self) {
        EXPECT_TRUE(Chart::IsAnyChartDrawing());
        inner.DrawComponentList(self.GetDrawingDC(), 0);
    };
    outer.AddComponent(std::move(probe));
    outer.DrawComponentList(canvas.Dc(), 0);
    EXPECT_EQ(innerRaw->draws, 0);
    EXPECT_FALSE(Chart::IsAnyChartDrawing());
    // The same call succeeds once the outer draw is over, so it was the nesting and not the inner
    // chart that stopped it.
    inner.DrawComponentList(canvas.Dc(), 0);
    EXPECT_EQ(innerRaw->draws, 1);
}

// With no components there is nothing to compose, so no bitmap is made and the caller's pixels
// stay as they were.
TEST(ChartDraw, EmptyChartLeavesTheContextAlone) {
    Chart chart;
    test::MemoryCanvas canvas(20, 20);
    chart.DrawComponentList(canvas.Dc(), 0);
    EXPECT_EQ(chart.GetOffscreenBitmap(), nullptr);
    EXPECT_EQ(canvas.At(5, 5), kWhite);
}

// Counts boxes and notes whether a chart was still drawing when each one came up.
class RecordingBoxes : public MessageBoxProvider {
public:
    // Registers itself and keeps the provider it displaced, which the destructor puts back.
    // Several instances must therefore be destroyed in reverse order of creation.
    RecordingBoxes() : m_previous(SetMessageBoxProvider(this)) {}
    ~RecordingBoxes() override { SetMessageBoxProvider(m_previous); }
    int Show(HWND, const std::string& text, const std::string&, UINT) override {
        texts.push_back(text);
        shownWhileDrawing += Chart::IsAnyChartDrawing();
        return 1;
    }
    std::vector<std::string> texts;
    int shownWhileDrawing = 0;

private:
    MessageBoxProvider* m_previous;
};

// Repeated failures of one chart raise a single box; a successful draw in between arms it again.
TEST(ChartDraw, AChartErrorIsShownOnceAfterTheDrawUntilADrawSucceeds) {
    Chart chart;
    bool fail = true;
    auto probe = std::make_unique<ProbeComponent>();
    ProbeComponent* raw = probe.get();
    probe->onForeground = [&](ProbeComponent&) {
        if (fail) RaiseChartError(21);
    };
    chart.AddComponent(std::move(probe));
    auto after = std::make_unique<ProbeComponent>();
    ProbeComponent* afterRaw = after.get();
    chart.AddComponent(std::move(after));
    // The recorder has to be installed before the first failing draw, or the message would go to
    // the provider that was there before.
    RecordingBoxes boxes;
    test::MemoryCanvas canvas(50, 50);
    for (int i = 0; i < 3; ++i)
        chart.DrawComponentList(canvas.Dc(), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "There are too few groups for this chart type.");
    // A message box runs its own message loop. Shown during a draw, it could let a paint through
    // that would be refused as nested.
    EXPECT_EQ(boxes.shownWhileDrawing, 0);
    EXPECT_EQ(raw->draws, 3);
    EXPECT_EQ(afterRaw->draws, 0) << "the error ends the walk";
    fail = false;
    // This draw succeeds and clears the remembered error, so the next failure shows a second box.
    chart.DrawComponentList(canvas.Dc(), 0);
    fail = true;
    chart.DrawComponentList(canvas.Dc(), 0);
    EXPECT_EQ(boxes.texts.size(), 2u);
}

TEST(ChartDraw, OtherExceptionsPassOnAndLeaveEveryChartDrawable) {
    Chart failing;
    auto probe = std::make_unique<ProbeComponent>();
    // The callback first upsets the clip region and the text colour, so the checks can tell that
    // the draw restored them on its way out through the exception.
    probe->onForeground = [](ProbeComponent& self) {
        SelectClipRgn(self.GetDrawingDC(), nullptr);
        SetTextColor(self.GetDrawingDC(), RGB(1, 2, 3));
        throw std::runtime_error("broken");
    };
    failing.AddComponent(std::move(probe));
    failing.SetBitmapSizing(0);
    test::MemoryCanvas canvas(50, 50);
    HDC dc = canvas.Dc();
    GdiHandle<RegionObject> clip(CreateRectRgn(5, 5, 30, 30));
    SelectClipRgn(dc, clip.get());
    SetTextColor(dc, RGB(9, 9, 9));
    EXPECT_THROW(failing.DrawComponentList(dc, 0), std::runtime_error);
    EXPECT_FALSE(Chart::IsAnyChartDrawing());
    EXPECT_EQ(GetTextColor(dc), RGB(9, 9, 9));
    // GetClipRgn copies into a region that must already exist, and returns 1 only if the context
    // has a clip region.
    GdiHandle<RegionObject> now(CreateRectRgn(0, 0, 0, 0));
    ASSERT_EQ(GetClipRgn(dc, now.get()), 1);
    EXPECT_TRUE(EqualRgn(now.get(), clip.get()));

    Chart other;
    auto fine = std::make_unique<ProbeComponent>();
    ProbeComponent* fineRaw = fine.get();
    other.AddComponent(std::move(fine));
    // A drawing state left set by the exception would turn this draw into a silent no-op and the
    // count would stay 0.
    other.DrawComponentList(dc, 0);
    EXPECT_EQ(fineRaw->draws, 1);
    // The failing chart must throw again; returning quietly would mean it still counted as being
    // drawn.
    EXPECT_THROW(failing.DrawComponentList(dc, 0), std::runtime_error);
}

TEST(ChartDraw, ClipStackRestoresWhatWasSaved) {
    Chart chart;
    chart.SetBitmapSizing(0);
    // The checks sit inside a callback, so this flag proves that they ran at all.
    bool checked = false;
    auto probe = std::make_unique<ProbeComponent>();
    probe->onForeground = [&](ProbeComponent& self) {
        Chart& c = *self.GetChart();
        HDC dc = self.GetDrawingDC();
        // Returns a copy of the current clip region, or null when the context has none.
        auto clipNow = [&] {
            GdiHandle<RegionObject> r(CreateRectRgn(0, 0, 0, 0));
            return GetClipRgn(dc, r.get()) == 1 ? std::move(r) : nullptr;
        };
        GdiHandle<RegionObject> r(CreateRectRgn(10, 10, 80, 60));
        SelectClipRgn(dc, r.get());
        c.SaveClip();
        // RGN_AND can only narrow the clip: {10, 10, 80, 60} cut by {0, 0, 40, 40} leaves {10, 10,
        // 40, 40}.
        c.ClipToRect(0, 0, 40, 40, RGN_AND);
        GdiHandle<RegionObject> afterRect(CreateRectRgn(10, 10, 40, 40));
        EXPECT_TRUE(EqualRgn(clipNow().get(), afterRect.get()));
        c.SaveClip();
        // The slanted side runs along x + y = 40, so (12, 12) with 24 is inside and (35, 35) with
        // 70 is outside.
        const POINT triangle[] = {{0, 0}, {40, 0}, {0, 40}};
        c.ClipToPolyline(triangle, RGN_AND);
        auto inTriangle = clipNow();
        EXPECT_TRUE(PtInRegion(inTriangle.get(), 12, 12));
        EXPECT_FALSE(PtInRegion(inTriangle.get(), 35, 35));
        // Saved clips come back last in, first out: first the narrowed rectangle, then the region
        // that was selected at the start.
        c.RestoreClip();
        EXPECT_TRUE(EqualRgn(clipNow().get(), afterRect.get()));
        c.RestoreClip();
        EXPECT_TRUE(EqualRgn(clipNow().get(), r.get()));

        // The component's own entry was saved without a region: the clip stays as it is.
        c.RestoreClip();
        EXPECT_TRUE(EqualRgn(clipNow().get(), r.get()));
        // With the stack empty, clipping is gone.
        c.RestoreClip();
        EXPECT_EQ(clipNow(), nullptr);
        checked = true;
    };
    chart.AddComponent(std::move(probe));
    test::MemoryCanvas canvas(100, 100);
    chart.DrawComponentList(canvas.Dc(), 0);
    EXPECT_TRUE(checked);
}

TEST(ChartDraw, CompoundRunsOnlyThePassItsFlagSelects) {
    Chart chart;
    auto compound = std::make_unique<ChartCompoundComponent>();
    compound->SetOwnBackground(1);
    compound->GetStyle().frameWord = 0x111;
    compound->SetRectFromRECT({5, 5, 45, 45});
    auto child = Painter(kCanvas);
    child->SetRectFromRECT({10, 10, 40, 40});
    ProbeComponent* childRaw = child.get();
    compound->AddComponent(std::move(child));
    ChartCompoundComponent* raw = compound.get();
    chart.AddComponent(std::move(compound));

    test::MemoryCanvas canvas(60, 60);
    raw->SetDrawFlag(0);
    // Draws the component directly instead of through the chart. With the draw flag off the child
    // is still visited once, for layout only.
    raw->Draw(canvas.Dc(), 0);
    EXPECT_EQ(childRaw->draws, 1) << "laid out";
    const auto white = std::vector<std::uint32_t>(60 * 60, kDeviceWhite);
    EXPECT_EQ(canvas.Pixels(), white) << "but nothing painted";

    raw->SetTwoPass(1);
    raw->SetDrawFlag(1);
    raw->Draw(canvas.Dc(), 0);
    // Two passes add two visits, one to lay out and one to paint, to the one counted above: 1 + 2
    // = 3.
    EXPECT_EQ(childRaw->draws, 3);
    EXPECT_EQ(canvas.At(20, 20), kCanvas);
    EXPECT_EQ(canvas.At(5, 20), kWhite) << "the raised border";
    EXPECT_EQ(canvas.At(44, 20), kBlack);
}

TEST(ChartPrint, BandsOf128RowsGiveTheSamePageAsOneDraw) {
    // Builds the same components for both charts, so the pages may differ only through banding. A
    // null bandOrigins leaves out the probing.
    auto build = [](Chart& chart, std::vector<int>* bandOrigins) {
        // The off-screen bitmap starts black; a page-sized white painter stands in for a filled
        // background, as the printed page is white.
        chart.AddComponent(Painter(kWhite));
        AddBackground(chart, {20, 20, 160, 260}, 5, 1);
        auto probe = Painter(kCanvas);
        probe->SetRectFromRECT({30, 30, 150, 250});
        if (bandOrigins) {
            // The painter's callback is copied before it is replaced, because the replacement
            // calls the copy to do the painting.
            auto paint = probe->onForeground;
            probe->onForeground = [paint, bandOrigins](ProbeComponent& self) {
                POINT origin{};
                GetViewportOrgEx(self.GetDrawingDC(), &origin);
                bandOrigins->push_back(origin.y);
                // Inside a band the components see a memory context, not the printer, but with the
                // printer's resolution, so their sizes scale as on the page.
                EXPECT_FALSE(IsPrinting(self.GetDrawingDC()));
                EXPECT_EQ(GetDeviceCaps(self.GetDrawingDC(), LOGPIXELSY), 300);
                paint(self);
            };
        }
        chart.AddComponent(std::move(probe));
    };
    Chart banded;
    std::vector<int> origins;
    build(banded, &origins);
    banded.SetBandedPrinting(1);
    ImagePrintContext page(200, 300, 300);
    GdiJournal journal;
    banded.DrawComponentList(page.Dc(), 0);
    // Each band moves the origin up by the rows already printed, so components keep using page
    // coordinates. 300 rows split into 128 + 128 + 44, and the last copy stops at the page's end.
    EXPECT_EQ(origins, (std::vector<int>{0, -128, -256}));
    std::vector<RECT> copies;
    // Only copies onto the page count; the journal may hold others made between memory contexts.
    for (const auto& call : journal.Calls("BitBlt"))
        if (call.dc == page.Dc()) copies.push_back(call.device);
    EXPECT_EQ(copies, (std::vector<RECT>{{0, 0, 200, 128}, {0, 128, 200, 256}, {0, 256, 200, 300}}));
    // Banding lasts for one draw: the switch is off again afterwards, and no position used along
    // the way stays set.
    EXPECT_EQ(banded.IsBandedPrinting(), 0);
    EXPECT_FALSE(banded.HasExplicitPosition());

    Chart single;
    build(single, nullptr);
    test::MemoryCanvas reference(200, 300);
    // The reference needs the page's 300 pixels per inch, or its border and shadow would come out
    // at another width.
    reference.Dc()->SetResolution({300, 300});
    single.DrawComponentList(reference.Dc(), 0);
    int differences = 0;
    HDC pageDc = page.Dc();
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x)
            differences += GetPixel(pageDc, x, y) != reference.At(x, y);
    EXPECT_EQ(differences, 0);

    QImage image(200, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x) {
            // COLORREF keeps red in its lowest byte and QRgb keeps it higher up, so the channels
            // are taken apart and packed again.
            const COLORREF c = GetPixel(pageDc, x, y);
            image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    ASSERT_TRUE(image.save(
        QString::fromStdString(vq::test::TestPath("VQ_TEST_OUTPUT_DIR") + "/chart-printed-page.png")));
}

// A view prints its chart under a header: the place it gives holds the whole chart and the page
// around it stays white; the screen then draws through the bitmap again.
TEST(ChartPrint, AChartPrintsInItsPlaceAndTheScreenDrawsThroughItsBitmapAfter) {
    Chart chart;
    chart.AddComponent(Painter(kCanvas));
    chart.SetPosition(20, 40, 180, 120, true);
    ImagePrintContext page(200, 300, 300);
    chart.DrawComponentList(page.Dc(), 0);
    EXPECT_EQ(chart.GetDrawingArea(), (RECT{20, 40, 180, 120}));
    EXPECT_EQ(GetPixel(page.Dc(), 100, 80), kCanvas);
    // The last pixel inside the place, since the edges 180 and 120 are themselves excluded.
    EXPECT_EQ(GetPixel(page.Dc(), 179, 119), kCanvas);
    for (const POINT outside : {POINT{100, 30}, POINT{100, 125}, POINT{10, 80}, POINT{190, 80}, POINT{100, 290}})
        EXPECT_EQ(GetPixel(page.Dc(), outside.x, outside.y), kWhite) << outside.x << "," << outside.y;

    // Printing must not leave bitmap sizing switched off, or the screen draw below would bypass
    // the bitmap.
    EXPECT_EQ(chart.GetBitmapSizing(), 1);
    test::MemoryCanvas screen(200, 150);
    chart.DrawComponentList(screen.Dc(), 0);
    EXPECT_NE(chart.GetOffscreenBitmap(), nullptr) << "the screen draws through the bitmap again";
    EXPECT_EQ(screen.At(100, 80), kCanvas);
    EXPECT_EQ(screen.At(100, 130), kWhite);
}

TEST(ChartPrint, UnbandedShadowsScaleWithThePrinter) {
    Chart chart;
    AddBackground(chart, {20, 20, 100, 100}, 0, 1);
    ImagePrintContext page(200, 200, 300);
    chart.DrawComponentList(page.Dc(), 0);
    // Counts along a stretch of the column, because the shadow is a pattern and a single sampled
    // pixel could fall in one of its gaps.
    auto darkIn = [&](int x) {
        int dark = 0;
        for (int y = 40; y < 100; ++y)
            dark += GetPixel(page.Dc(), x, y) == kBlack;
        return dark;
    };
    EXPECT_GT(darkIn(100), 0);
    EXPECT_GT(darkIn(108), 0);
    EXPECT_EQ(darkIn(109), 0) << "3 x 300 / 96 = 9.375 pixels, truncated";
    EXPECT_EQ(chart.GetOffscreenBitmap(), nullptr) << "printing draws straight onto the page";
}

} // namespace
} // namespace vq

namespace vq {
namespace {

std::unique_ptr<ProbeComponent> Named(const char* name) {
    auto probe = std::make_unique<ProbeComponent>();
    probe->GetStyle().name = name;
    return probe;
}

// Covers the four values of a two-bit field in labelWord that decides whether the last draw's
// labels survive the next one.
TEST(ChartDraw, ADrawClearsTheLastDrawsFeedbackAndLabelsAndDrawsWhatItAppends) {
    for (u32 handling : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(handling);
        Chart chart;
        // Bits 28 and 29 are cleared before the value goes in, so the other bits stay: handling 2
        // sets 0x20000000.
        chart.GetStyle().labelWord = (chart.GetStyle().labelWord & ~(3u << 28)) | (handling << 28);
        chart.AddPointFeedback(1, 1, 0, 0);
        chart.AddComponent(Named(Chart::kTemporaryLabelName));
        chart.AddComponent(Named(Chart::kLabelBlockName));
        ProbeComponent* appended = nullptr;
        auto probe = std::make_unique<ProbeComponent>();
        probe->onForeground = [&](ProbeComponent& self) {
            EXPECT_TRUE(self.GetChart()->GetFeedbackList().empty());
            // Appends once only; another run of the callback would otherwise add a second label
            // and upset the count.
            if (appended) return;
            auto label = Named(Chart::kTemporaryLabelName);
            appended = label.get();
            self.GetChart()->AddComponent(std::move(label));
        };
        chart.AddComponent(std::move(probe));
        test::MemoryCanvas canvas(20, 20);
        chart.DrawComponentList(canvas.Dc(), 0);
        ASSERT_NE(appended, nullptr);
        EXPECT_EQ(appended->draws, 1) << "drawn in the pass that added it";
        // The probe and the label it appends always remain. Handling 1 also keeps the two old
        // labels, giving 4 components instead of 2.
        const std::size_t kept = handling == 1 ? 4u : 2u;
        EXPECT_EQ(chart.GetComponentList().size(), kept);
    }
}

TEST(ChartDraw, InvalidatingShadowsTouchesOnlyTheStrips) {
    Chart chart;
    ChartComponent* c = AddBackground(chart, {10, 10, 50, 40}, 0, 1);
    c->SetInvalid(0);
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ChartInvalidate";
    RegisterClass(wc);
    HWND window =
        CreateWindowEx(0, "ChartInvalidate", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, nullptr);
    OffscreenHarness::RunUntilIdle();
    // Empties the update region, so that it then holds nothing but what the chart invalidates.
    ValidateRect(window, nullptr);
    chart.InvalidateComponentAreas(window, Chart::invalidateShadows, 0);
    RECT dirty{};
    ASSERT_TRUE(GetUpdateRect(window, &dirty, FALSE));
    // GetUpdateRect gives the box around both strips. A shadow 3 deep starts at 10 + 3 = 13 and
    // ends at 50 + 3 = 53 and 40 + 3 = 43; the expected far edges lie one pixel beyond that.
    EXPECT_EQ(dirty, (RECT{13, 13, 54, 44}));
    // Without this the shadow strips would still be pending and would widen the next rectangle.
    ValidateRect(window, nullptr);
    chart.InvalidateComponentAreas(window, Chart::invalidateWhole, 0);
    ASSERT_TRUE(GetUpdateRect(window, &dirty, FALSE));
    EXPECT_EQ(dirty, (RECT{10, 10, 50, 40}));
    DestroyWindow(window);
}

} // namespace
} // namespace vq
