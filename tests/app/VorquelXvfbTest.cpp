#include "config/CCfgDevice.h"
#include "platform/db/Database.h"
#include "tests/app/DesktopDriverSupport.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/xvfb/XDisplay.h"
#include "tests/app/xvfb/XvfbServer.h"
#include "tests/events/TraceNetwork.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <thread>
#include <tuple>
#include <vector>

namespace vq::test {
namespace {

using namespace std::chrono_literals;

// Generous for a sanitizer build on a busy machine; the start-up dialog alone stays ten seconds.
constexpr auto kStartLimit = 180s;
constexpr auto kEndLimit = 60s;

// The menu bar and the row of tool bars beneath it end above this line of the main window; below
// lie the views and panes, which change with the monitor's figures.
constexpr int kToolBarRowBottom = 48;

// Keys as X names them.
constexpr std::uint32_t kAltKey = 0xFFE9, kRightKey = 0xFF53, kEscapeKey = 0xFF1B, kTabKey = 0xFF09,
                        kReturnKey = 0xFF0D;
// The system's highlight colour, in which a popup shows its selected item, and an active window's
// caption colour.
constexpr QRgb kHighlight = qRgb(0, 0, 128);
constexpr QRgb kActiveCaption = 0x000080;
// A row of the main window that runs through its caption, below the sizing frame.
constexpr int kCaptionRow = 10;
// How long a change the keys make may take to reach the screen.
constexpr auto kShowLimit = 20s;

// The first of the top `rows` rows in which the two pictures' colours differ, or -1. The byte that
// RGB32 leaves unused differs between a grab of the screen and a picture read from a file.
int FirstRowApart(const QImage& left, const QImage& right, int rows) {
    for (int row = 0; row < std::min({rows, left.height(), right.height()}); ++row)
        for (int x = 0; x < std::min(left.width(), right.width()); ++x)
            if ((left.pixel(x, row) ^ right.pixel(x, row)) & 0xFFFFFF) return row;
    return -1;
}

// The bounding box of the pixels in which the two pictures differ within their top `rows` rows.
QRect Difference(const QImage& left, const QImage& right, int rows) {
    QRect box;
    for (int row = 0; row < std::min({rows, left.height(), right.height()}); ++row)
        for (int x = 0; x < std::min(left.width(), right.width()); ++x)
            if ((left.pixel(x, row) ^ right.pixel(x, row)) & 0xFFFFFF) box |= QRect(x, row, 1, 1);
    return box;
}

// Where a run of at least `length` pixels of `colour` along a row starts inside `within` (it may
// reach beyond its right edge); none when there is no such run.
std::optional<QPoint> FindRun(const QImage& image, QRgb colour, int length, const QRect& within) {
    const QRect area = within & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF)) continue;
            int end = x;
            while (end < image.width() && (image.pixel(end, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++end;
            if (end - x >= length) return QPoint(x, y);
            x = end;
        }
    return std::nullopt;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Presses the keys in order and lets them go in the reverse order, as a user types a chord.
void Type(XDisplay& display, std::initializer_list<std::uint32_t> keys) {
    for (const auto key : keys)
        display.Key(key, true);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        display.Key(*key, false);
}

void Click(XDisplay& display, int x, int y, int button = 1) {
    display.MovePointer(x, y);
    display.Button(button, true);
    display.Button(button, false);
}

// The tops of the first `count` items of a popup that hangs from `corner` (its top-left), found as
// the pointer goes down it and selects one item after another; fewer when the popup did not show.
// An item's highlight is looked for anywhere right of the image column, where its text leaves runs
// of it between words and at the item's right end, and only inside the popup.
std::vector<int> PopupItemTops(XDisplay& display, QPoint corner, std::size_t count) {
    constexpr int kImageColumn = 24;
    const int firstItem = corner.y() + 10;
    display.MovePointer(corner.x() + 20, firstItem);
    // The popup may show late under load; the window that comes under the pointer at the corner is it.
    const auto popup = display.WaitForAreaUnderPointer(
        [&](const ScreenArea& area) { return area.x >= corner.x() - 2 && area.y >= corner.y() - 2; }, kShowLimit);
    if (!popup) return {};
    const auto lit = [&](const QImage& image, int y) {
        const QRect right(popup->x + kImageColumn, y, popup->width - kImageColumn - 2, 1);
        return FindRun(image, kHighlight, 10, right).has_value();
    };
    if (!lit(display.GrabUntil(
                 display.Screen(), [&](const QImage& image) { return lit(image, firstItem); }, kShowLimit),
             firstItem))
        return {};
    constexpr int kItemBand = 12;
    std::vector<int> items;
    for (int y = popup->y + 3; y < popup->y + popup->height - 3 && items.size() < count; y += 2) {
        display.MovePointer(corner.x() + 20, y);
        const QImage shown = display.GrabUntil(
            display.Screen(), [&](const QImage& image) { return lit(image, y); }, std::chrono::milliseconds(300));
        // An item is known by its whole highlight band, so an item lit late or drawn in part under
        // load still counts once.
        if (!lit(shown, y)) continue;
        int top = y;
        while (top > popup->y && lit(shown, top - 1))
            --top;
        int bottom = y;
        while (bottom < y + 40 && lit(shown, bottom + 1))
            ++bottom;
        if (bottom - top >= kItemBand && (items.empty() || top >= items.back() + kItemBand)) items.push_back(top);
    }
    return items;
}

bool Dark(QRgb pixel) {
    return qGray(pixel) < 80;
}

// The white area through which the picture's row `y` first runs white for 100 pixels or more, as
// far up and down as its right end stays white; empty when there is none.
QRect WhiteAreaAcross(const QImage& image, int y) {
    const auto white = [&](int x, int row) { return (image.pixel(x, row) & 0xFFFFFF) == 0xFFFFFF; };
    for (int x = 0; x < image.width(); ++x) {
        int end = x;
        while (end < image.width() && white(end, y))
            ++end;
        if (end - x < 100) {
            x = end;
            continue;
        }
        const int edge = end - 2;
        int top = y, bottom = y;
        while (top > 0 && white(edge, top - 1))
            --top;
        while (bottom + 1 < image.height() && white(edge, bottom + 1))
            ++bottom;
        return QRect(QPoint(x, top), QPoint(end - 1, bottom));
    }
    return {};
}

// A stretch of rows in which something dark is drawn (a line of text with its icon), and how far
// the dark pixels reach to either side.
struct DarkBand {
    int top = 0, bottom = 0, left = 0, right = 0;
};

// The bands of dark pixels within `area`, top to bottom. Grey tree lines and borders are not dark.
std::vector<DarkBand> DarkBands(const QImage& image, const QRect& area) {
    std::vector<DarkBand> bands;
    bool inBand = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int left = -1, right = -1;
        for (int x = area.left(); x <= area.right(); ++x)
            if (Dark(image.pixel(x, y))) {
                if (left < 0) left = x;
                right = x;
            }
        if (left < 0) {
            inBand = false;
            continue;
        }
        if (!inBand) bands.push_back({y, y, left, right});
        DarkBand& band = bands.back();
        band.bottom = y;
        band.left = std::min(band.left, left);
        band.right = std::max(band.right, right);
        inBand = true;
    }
    return bands;
}

// The picture of `area` once the program has taken every key it was given and painted what they
// did: typed keys are taken in their own time, and a picture grabbed between two of them shows a
// state on the way.
QImage GrabSettled(XDisplay& display, XWindow window, const ScreenArea& area) {
    display.Ping(window, kEndLimit);
    const auto deadline = std::chrono::steady_clock::now() + kShowLimit;
    QImage shown = display.Grab(area);
    for (;;) {
        std::this_thread::sleep_for(250ms);
        QImage next = display.Grab(area);
        if (next == shown || std::chrono::steady_clock::now() >= deadline) return next;
        shown = std::move(next);
    }
}

// Waits until the program has written its own picture of the main window.
QImage WaitForOwnScreenshot(const std::string& file, ProgramRun& run) {
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline && run.Running()) {
        const QImage image(QString::fromStdString(file));
        if (!image.isNull()) return image.convertToFormat(QImage::Format_RGB32);
        std::this_thread::sleep_for(100ms);
    }
    return {};
}

// The built program on an X server of the test's own, as a user starts it twice: the first run shows
// the main frame as its own picture does and ends on the desktop's close request, the second, in the
// same folders, ends on SIGTERM; both with status 0 and no sanitizer report, and each leaves in the
// history, closed whole, what the engine counts of the capture they replay.
TEST(VorquelXvfbTest, ShowsTheMainFrameAndEndsOnCloseAndOnTermination) {
    const XvfbServer server(TestPath("VQ_XVFB"));
    XDisplay display(server.Display());
    DesktopFolders folders;
    TemplateDatabase(folders.DefaultDatabase()).Close();
    const std::string output = TestPath("VQ_TEST_OUTPUT_DIR");
    const std::string own = output + "/vorquel-xvfb-own.png";
    std::filesystem::remove(own);

    auto first = StartOnDisplay(folders, server.ClientEnvironment(), {"--screenshot", own});
    const auto window = display.WaitForWindow("Vorquel", kStartLimit);
    ASSERT_TRUE(window) << first->Log();
    const QImage ownImage = WaitForOwnScreenshot(own, *first);
    ASSERT_FALSE(ownImage.isNull()) << first->Log();
    ASSERT_TRUE(display.Ping(*window, kEndLimit));
    const auto area = display.Area(*window);
    ASSERT_TRUE(area);
    const QImage screen = display.GrabUntil(
        *area,
        [&](const QImage& image) {
            return image.size() == ownImage.size() && FirstRowApart(image, ownImage, kToolBarRowBottom) < 0;
        },
        kEndLimit);
    screen.save(QString::fromStdString(output + "/vorquel-xvfb-screen.png"));
    ASSERT_EQ(screen.size(), ownImage.size());
    EXPECT_EQ(FirstRowApart(screen, ownImage, kToolBarRowBottom), -1)
        << "the screen's menu and tool bar rows differ from the program's own picture";
    display.RequestClose(*window);
    const auto closed = first->WaitForExit(kEndLimit);
    ASSERT_TRUE(closed) << "the close request did not end it";
    EXPECT_EQ(DescribeStatus(*closed), "status 0");
    EXPECT_EQ(SanitizerReport(first->Log()), "");
    const Counted engine = EngineCountsOfCapture(folders.File(""));
    const std::string history = folders.DataFolder() + "/VorquelHistory.mdb";
    EXPECT_EQ(HistoryLeftovers(history), std::vector<std::string>{});
    EXPECT_EQ(HistoryCounts(history), engine);

    auto second = StartOnDisplay(folders, server.ClientEnvironment());
    const auto again = display.WaitForWindow("Vorquel", kStartLimit);
    ASSERT_TRUE(again) << second->Log();
    ASSERT_TRUE(display.Ping(*again, kEndLimit));
    second->Signal(SIGTERM);
    const auto terminated = second->WaitForExit(kEndLimit);
    ASSERT_TRUE(terminated) << "SIGTERM did not end it";
    EXPECT_EQ(DescribeStatus(*terminated), "status 0");
    EXPECT_EQ(SanitizerReport(second->Log()), "");
    EXPECT_EQ(HistoryLeftovers(history), std::vector<std::string>{});
    EXPECT_EQ(HistoryCounts(history), (Counted{2 * engine.frames, 2 * engine.octets}));
}

// The first start with fresh settings, as a new user makes it: the Database Selection offers the
// default database; its browse button opens the layer's file chooser over it, and OK asks, in the
// layer's own message box centred over the selection, whether to create the database: a caption in
// the active colour, the question's icon and the Yes and No buttons, answered by their letters. No
// keeps the selection open; Yes makes the database and the program starts. The whole screen is
// saved with each dialog over the selection.
TEST(VorquelXvfbTest, AFirstStartAsksInAClassicBoxCentredOverTheDatabaseSelection) {
    const XvfbServer server(TestPath("VQ_XVFB"));
    XDisplay display(server.Display());
    DesktopFolders folders;
    auto run = StartOnDisplay(folders, server.ClientEnvironment());
    const auto selection = display.WaitForWindow("Database Selection", kStartLimit);
    ASSERT_TRUE(selection) << run->Log();
    display.Focus(*selection);
    ASSERT_TRUE(display.Ping(*selection, kEndLimit));
    const auto selectionArea = display.Area(*selection);
    ASSERT_TRUE(selectionArea);

    // Centred over the selection, as far as the screen lets it be.
    const auto centred = [&](XWindow window) {
        const auto area = display.Area(window);
        const auto screen = display.Screen();
        if (!area) return false;
        const int x = std::clamp(selectionArea->x + (selectionArea->width - area->width) / 2, 0,
                                 std::max(0, screen.width - area->width));
        const int y = std::clamp(selectionArea->y + (selectionArea->height - area->height) / 2, 0,
                                 std::max(0, screen.height - area->height));
        return std::abs(area->x - x) <= 1 && std::abs(area->y - y) <= 1;
    };
    const auto gone = [&](XWindow window) {
        const auto deadline = std::chrono::steady_clock::now() + kShowLimit;
        while (display.Shown(window) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        return !display.Shown(window);
    };
    // A window of the layer is drawn once its caption shows in the active colour.
    const auto captionDrawn = [&](XWindow window) {
        return [&, window](const QImage& screen) {
            const auto area = display.Area(window);
            return area && FindRun(screen, kHighlight, area->width * 2 / 3, QRect(area->x, area->y, 12, 20));
        };
    };

    // The path's field is followed by its browse button, which opens the file chooser over the
    // selection; Escape leaves it.
    Type(display, {kTabKey});
    Type(display, {kReturnKey});
    const auto chooser = display.WaitForWindow("Select File", kShowLimit);
    ASSERT_TRUE(chooser) << "the browse button opened no file chooser" << run->Log();
    const QImage browsing = display.GrabUntil(display.Screen(), captionDrawn(*chooser), kShowLimit);
    browsing.save(QString::fromStdString(TestPath("VQ_TEST_OUTPUT_DIR") + "/vorquel-xvfb-first-start-browse.png"));
    EXPECT_TRUE(captionDrawn(*chooser)(browsing));
    EXPECT_TRUE(centred(*chooser));
    Type(display, {kEscapeKey});
    EXPECT_TRUE(gone(*chooser)) << "Escape did not close the file chooser";

    // OK follows the browse button; Enter presses the button with the focus, which comes back to it
    // after each box.
    Type(display, {kTabKey});
    const auto askToCreate = [&] {
        Type(display, {kReturnKey});
        return display.WaitForWindow("Vorquel", kShowLimit);
    };
    const auto box = askToCreate();
    ASSERT_TRUE(box) << "no question after OK" << run->Log();
    const auto boxArea = display.Area(*box);
    ASSERT_TRUE(boxArea);
    const QRect boxRect(boxArea->x, boxArea->y, boxArea->width, boxArea->height);
    // The box is drawn once its caption shows in the active colour and its icon in blue.
    const auto drawn = [&](const QImage& screen) {
        return FindRun(screen, kHighlight, boxRect.width() * 2 / 3, QRect(boxRect.left(), boxRect.top(), 12, 20)) &&
               FindRun(screen, qRgb(0, 0, 255), 2, QRect(boxRect.left(), boxRect.top() + 20, 60, 50));
    };
    const QImage screen = display.GrabUntil(display.Screen(), drawn, kShowLimit);
    screen.save(QString::fromStdString(TestPath("VQ_TEST_OUTPUT_DIR") + "/vorquel-xvfb-first-start.png"));
    EXPECT_TRUE(drawn(screen)) << "the box shows no active caption or no question icon";
    EXPECT_TRUE(centred(*box)) << "the box is not centred over the selection";

    // No: the box goes and the selection stays, its database not made.
    Type(display, {'n'});
    EXPECT_TRUE(gone(*box)) << "No did not answer the box";
    EXPECT_TRUE(display.Shown(*selection)) << "No closed the selection";
    EXPECT_FALSE(std::filesystem::exists(folders.DefaultDatabase()));

    // Yes: the database is made and the program goes on to start.
    const auto again = askToCreate();
    ASSERT_TRUE(again) << "no question after the second OK" << run->Log();
    Type(display, {'y'});
    EXPECT_TRUE(gone(*again)) << "Yes did not answer the box";
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (!std::filesystem::exists(folders.DefaultDatabase()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(std::filesystem::exists(folders.DefaultDatabase()));
    run->Signal(SIGTERM);
    const auto status = run->WaitForExit(kEndLimit);
    ASSERT_TRUE(status) << "SIGTERM did not end it";
    EXPECT_EQ(DescribeStatus(*status), "status 0");
    EXPECT_EQ(SanitizerReport(run->Log()), "");
}

// The first start of the built program, with fresh settings and no database, as a new user meets
// it: the Database Selection comes centred on the screen with the keyboard in its path field, and
// Enter presses its OK; the question whether to create the database comes centred over it and
// Enter answers Yes. The main window then shows, Configure > Enable chosen by its keys opens the
// password dialog centred over it, and Escape answers that; Tool > Modify Toolbar and its Customize
// button, each by its keys, open the customisation sheet centred over it, and Escape answers that
// too. Through it all nothing is written to standard output, and to standard error nothing at all.
TEST(VorquelXvfbTest, AFirstStartIsAnsweredByTheKeysAndPrintsNothing) {
    const XvfbServer server(TestPath("VQ_XVFB"));
    XDisplay display(server.Display());
    DesktopFolders folders;
    const std::string output = TestPath("VQ_TEST_OUTPUT_DIR");
    ProgramStart start = folders.VorquelStart({"--replay", NamespaceCapture()});
    const std::vector<std::string> client = server.ClientEnvironment();
    start.environment.insert(start.environment.end(), client.begin(), client.end());
    start.outputFile = folders.File("standard-output.txt");
    ProgramRun run(start);
    const ScreenArea screen = display.Screen();
    const auto centredOver = [](const ScreenArea& over, const ScreenArea& window) {
        return std::abs(window.x - (over.x + (over.width - window.width) / 2)) <= 1 &&
               std::abs(window.y - (over.y + (over.height - window.height) / 2)) <= 1;
    };

    const auto selection = display.WaitForWindow("Database Selection", kStartLimit);
    ASSERT_TRUE(selection) << run.Log();
    const auto selectionArea = display.Area(*selection);
    ASSERT_TRUE(selectionArea);
    EXPECT_TRUE(centredOver(screen, *selectionArea))
        << "at " << selectionArea->x << "," << selectionArea->y << " size " << selectionArea->width << "x"
        << selectionArea->height;
    display.GrabScreen().save(QString::fromStdString(output + "/vorquel-xvfb-first-selection.png"));
    Type(display, {kReturnKey});

    const auto question = display.WaitForWindow("Vorquel", kShowLimit);
    ASSERT_TRUE(question) << "Enter in the path field did not press OK\n" << run.Log();
    const auto questionArea = display.Area(*question);
    ASSERT_TRUE(questionArea);
    display.GrabScreen().save(QString::fromStdString(output + "/vorquel-xvfb-first-question.png"));
    Type(display, {kReturnKey});

    // The main window, after the start-up dialog's ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + kShowLimit;
    while (display.Shown(*question) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    ASSERT_FALSE(display.Shown(*question)) << "Enter did not answer the question";
    const auto window = display.WaitForWindow("Vorquel", kStartLimit);
    ASSERT_TRUE(window) << run.Log();
    display.Focus(*window);
    ASSERT_TRUE(display.Ping(*window, kEndLimit));
    const auto area = display.Area(*window);
    ASSERT_TRUE(area);
    display.GrabScreen().save(QString::fromStdString(output + "/vorquel-xvfb-first-main.png"));

    // The middle of the main window's caption, where its title does not reach.
    const auto captionColour = [&](const QImage& image) {
        return image.pixel(area->width / 2, kCaptionRow) & 0xFFFFFF;
    };
    ASSERT_EQ(captionColour(display.Grab(*area)), kActiveCaption);
    // Alt held while both letters are typed, as Alt and then the letter alone.
    for (const bool altHeld : {true, false}) {
        SCOPED_TRACE(altHeld ? "Alt held" : "Alt let go");
        if (altHeld) {
            display.Key(kAltKey, true);
            Type(display, {'c'});
            Type(display, {'e'});
            display.Key(kAltKey, false);
        } else {
            Type(display, {kAltKey, 'c'});
            Type(display, {'e'});
        }
        const auto password = display.WaitForWindow("Configuration Password", kShowLimit);
        ASSERT_TRUE(password) << "Configure > Enable by its keys opened no dialog";
        const auto passwordArea = display.Area(*password);
        ASSERT_TRUE(passwordArea);
        display.GrabScreen().save(QString::fromStdString(output + "/vorquel-xvfb-first-password.png"));
        EXPECT_TRUE(centredOver(*area, *passwordArea));
        Type(display, {kEscapeKey});
        const QImage after = display.GrabUntil(
            *area, [&](const QImage& image) { return captionColour(image) == kActiveCaption; }, kShowLimit);
        EXPECT_EQ(captionColour(after), kActiveCaption) << "the main window's caption stayed inactive";
    }
    display.GrabScreen().save(QString::fromStdString(output + "/vorquel-xvfb-first-after.png"));

    // Tool > Modify Toolbar by its keys, then its Customize button by its letter: the Toolbars
    // dialog goes and the customisation sheet comes centred over the main window. The desktop gives
    // the Toolbars dialog the keyboard, as a window manager gives a window that maps, and the
    // pointer rests on no window, so when the dialog goes the keys reach the program only if it
    // gives the sheet the keyboard itself: then Escape closes the sheet.
    display.MovePointer(2, 2);
    Type(display, {kAltKey, 't'});
    Type(display, {'m'});
    const auto toolbars = display.WaitForWindow("Toolbars", kShowLimit);
    ASSERT_TRUE(toolbars) << "Tool > Modify Toolbar by its keys opened no dialog";
    display.Focus(*toolbars);
    Type(display, {kAltKey, 'u'});
    const auto sheet = display.WaitForWindow("Customize", kShowLimit);
    ASSERT_TRUE(sheet) << "Alt+U in the Toolbars dialog opened no customisation sheet";
    EXPECT_FALSE(display.Shown(*toolbars)) << "the Toolbars dialog stayed";
    const auto sheetArea = display.Area(*sheet);
    ASSERT_TRUE(sheetArea);
    EXPECT_TRUE(centredOver(*area, *sheetArea));
    display.GrabScreen().save(QString::fromStdString(output + "/vorquel-xvfb-first-customize.png"));
    Type(display, {kEscapeKey});
    const QImage afterSheet = display.GrabUntil(
        *area, [&](const QImage& image) { return !display.Shown(*sheet) && captionColour(image) == kActiveCaption; },
        kShowLimit);
    EXPECT_FALSE(display.Shown(*sheet)) << "Escape did not close the customisation sheet";
    EXPECT_EQ(captionColour(afterSheet), kActiveCaption) << "the main window's caption stayed inactive";

    display.RequestClose(*window);
    const auto status = run.WaitForExit(kEndLimit);
    ASSERT_TRUE(status) << "the close request did not end it";
    EXPECT_EQ(DescribeStatus(*status), "status 0");
    EXPECT_EQ(ReadFile(start.outputFile), "");
    EXPECT_EQ(run.Log(), "");
}

// The menu bar of the built program as a user types at it. The maximised display's icon is the
// bar's first menu button, so Alt alone makes that hot and Right then File; Alt with a letter no
// button has leaves the bar as it was. Alt+F drops File's popup under its button with the first
// item selected, Right moves on to the next popup and Escape closes it. The whole screen with the
// popup is saved, for the popup is a window of its own. Alt+F and X end the program, leaving in the
// history, closed whole, what the engine counts of the capture it replays.
TEST(VorquelXvfbTest, TheMenuBarAnswersAltAndItsLettersTypedOnTheKeyboard) {
    const XvfbServer server(TestPath("VQ_XVFB"));
    XDisplay display(server.Display());
    DesktopFolders folders;
    TemplateDatabase(folders.DefaultDatabase()).Close();
    const std::string output = TestPath("VQ_TEST_OUTPUT_DIR");
    const std::string own = output + "/vorquel-xvfb-menu-own.png";
    std::filesystem::remove(own);

    auto run = StartOnDisplay(folders, server.ClientEnvironment(), {"--screenshot", own});
    const auto window = display.WaitForWindow("Vorquel", kStartLimit);
    ASSERT_TRUE(window) << run->Log();
    const QImage ownImage = WaitForOwnScreenshot(own, *run);
    ASSERT_FALSE(ownImage.isNull()) << run->Log();
    display.Focus(*window);
    ASSERT_TRUE(display.Ping(*window, kEndLimit));
    const auto area = display.Area(*window);
    ASSERT_TRUE(area);
    const auto asAtStart = [&](const QImage& image) {
        return FirstRowApart(image, ownImage, kToolBarRowBottom) < 0;
    };
    ASSERT_TRUE(asAtStart(display.GrabUntil(*area, asAtStart, kShowLimit)));

    // Had Alt+Q entered the keyboard menu mode, the next Alt would leave it and Right do nothing.
    Type(display, {kAltKey, 'q'});
    Type(display, {kAltKey});
    Type(display, {kRightKey});
    const QImage hot = display.GrabUntil(
        *area, [&](const QImage& image) { return !asAtStart(image); }, kShowLimit);
    const QRect file = Difference(hot, ownImage, kToolBarRowBottom).translated(area->x, area->y);
    ASSERT_FALSE(file.isEmpty()) << "Alt and Right made no button hot";
    Type(display, {kAltKey});
    EXPECT_TRUE(asAtStart(display.GrabUntil(*area, asAtStart, kShowLimit))) << "Alt did not leave the mode";

    // The popup hangs from the button's bottom-left corner, its first item in the highlight. The
    // active view's border, in the same colour, lies further down.
    const QRect underFile(file.left() - 4, file.bottom() + 1, 12, 30);
    const QRect underBar(file.left() - 4, file.bottom() + 1, 300, 30);
    Type(display, {kAltKey, 'f'});
    const QImage popup = display.GrabUntil(
        display.Screen(),
        [&](const QImage& image) { return FindRun(image, kHighlight, 60, underFile).has_value(); },
        kShowLimit);
    popup.save(QString::fromStdString(output + "/vorquel-xvfb-file-popup.png"));
    const auto selected = FindRun(popup, kHighlight, 60, underFile);
    ASSERT_TRUE(selected) << "no popup with a selected item under File";
    EXPECT_LT(selected->y(), file.bottom() + 12) << "the selected item is not the popup's first";
    EXPECT_FALSE(asAtStart(popup.copy(area->x, area->y, area->width, area->height))) << "File is not pressed";

    const QRect rightOfFile(file.right() + 1, file.bottom() + 1, 100, 30);
    Type(display, {kRightKey});
    const QImage next = display.GrabUntil(
        display.Screen(),
        [&](const QImage& image) {
            return FindRun(image, kHighlight, 40, rightOfFile) && !FindRun(image, kHighlight, 60, underFile);
        },
        kShowLimit);
    EXPECT_TRUE(FindRun(next, kHighlight, 40, rightOfFile)) << "Right opened no popup under the next button";
    EXPECT_FALSE(FindRun(next, kHighlight, 60, underFile)) << "File's popup stayed open";

    Type(display, {kEscapeKey});
    const QImage closed = display.GrabUntil(
        display.Screen(),
        [&](const QImage& image) {
            return !FindRun(image, kHighlight, 40, underBar) &&
                   asAtStart(image.copy(area->x, area->y, area->width, area->height));
        },
        kShowLimit);
    EXPECT_FALSE(FindRun(closed, kHighlight, 40, underBar)) << "Escape left a popup open";
    EXPECT_TRUE(asAtStart(closed.copy(area->x, area->y, area->width, area->height))) << "a button stayed hot";

    Type(display, {kAltKey, 'f'});
    display.GrabUntil(
        display.Screen(), [&](const QImage& image) { return FindRun(image, kHighlight, 60, underFile).has_value(); },
        kShowLimit);
    Type(display, {'x'});
    const auto status = run->WaitForExit(kEndLimit);
    ASSERT_TRUE(status) << "File > Exit did not end it";
    EXPECT_EQ(DescribeStatus(*status), "status 0");
    EXPECT_EQ(SanitizerReport(run->Log()), "");
    const std::string history = folders.DataFolder() + "/VorquelHistory.mdb";
    EXPECT_EQ(HistoryLeftovers(history), std::vector<std::string>{});
    EXPECT_EQ(HistoryCounts(history), EngineCountsOfCapture(folders.File("")));
}


// The log's transactions in the built program, reached as a user reaches them: Tool's button and
// then its "Log Activity" item clicked on the drawn menu open the Log Activity window, which lists the
// monitor's start with its own icon in the caption. The keys only find where Tool's button is drawn.
TEST(VorquelXvfbTest, LogActivityClickedOnTheDrawnMenuListsTheReplaysTransactions) {
    const XvfbServer server(TestPath("VQ_XVFB"));
    XDisplay display(server.Display());
    DesktopFolders folders;
    TemplateDatabase(folders.DefaultDatabase()).Close();
    const std::string output = TestPath("VQ_TEST_OUTPUT_DIR");
    const std::string own = output + "/vorquel-xvfb-log-own.png";
    std::filesystem::remove(own);

    auto run = StartOnDisplay(folders, server.ClientEnvironment(), {"--replay", NamespaceCapture(), "--screenshot", own});
    const auto window = display.WaitForWindow("Vorquel", kStartLimit);
    ASSERT_TRUE(window) << run->Log();
    const QImage ownImage = WaitForOwnScreenshot(own, *run);
    ASSERT_FALSE(ownImage.isNull()) << run->Log();
    display.Focus(*window);
    ASSERT_TRUE(display.Ping(*window, kEndLimit));
    const auto area = display.Area(*window);
    ASSERT_TRUE(area);
    const auto asAtStart = [&](const QImage& image) {
        return FirstRowApart(image, ownImage, kToolBarRowBottom) < 0;
    };
    ASSERT_TRUE(asAtStart(display.GrabUntil(*area, asAtStart, kShowLimit)));

    // Alt makes the maximised display's icon hot, and five times Right moves on past File, View,
    // Device and Configure to Tool: the hot button is all that differs.
    Type(display, {kAltKey});
    for (int step = 0; step < 5; ++step)
        Type(display, {kRightKey});
    const QImage hot = GrabSettled(display, *window, *area);
    const QRect button = Difference(hot, ownImage, kToolBarRowBottom).translated(area->x, area->y);
    ASSERT_FALSE(button.isEmpty()) << "no button hot";
    Type(display, {kAltKey});
    ASSERT_TRUE(asAtStart(display.GrabUntil(*area, asAtStart, kShowLimit))) << "Alt did not leave the mode";

    Click(display, button.center().x(), button.center().y());
    // "Log Activity" is the popup's fourth item.
    const std::vector<int> items = PopupItemTops(display, QPoint(button.left(), button.bottom()), 4);
    display.GrabScreen().save(QString::fromStdString(output + "/vorquel-xvfb-tool-popup.png"));
    ASSERT_EQ(items.size(), 4u) << "the Tool popup's items were not found";
    Click(display, button.left() + 20, items.back() + 2);

    const auto dialog = display.WaitForWindow("Log Activity", kShowLimit);
    ASSERT_TRUE(dialog) << "Log Activity did not open";
    const auto dialogArea = display.Area(*dialog);
    ASSERT_TRUE(dialogArea);
    // Rows drawn in the list's lower part, and the icon's dark red heading at the caption's left end.
    const auto listed = [&](const QImage& image) {
        int dark = 0;
        for (int y = image.height() / 3; y < image.height() - 8; ++y)
            for (int x = 8; x < image.width() / 4; ++x)
                dark += qGray(image.pixel(x, y)) < 80;
        return dark > 20;
    };
    const auto iconShown = [](const QImage& image) {
        for (int y = 0; y < std::min(image.height(), 30); ++y)
            for (int x = 0; x < std::min(image.width(), 30); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == 0x800000) return true;
        return false;
    };
    const QImage activity = display.GrabUntil(
        *dialogArea, [&](const QImage& image) { return listed(image) && iconShown(image); }, kShowLimit);
    activity.save(QString::fromStdString(output + "/vorquel-xvfb-log-activity.png"));
    display.GrabScreen().save(QString::fromStdString(output + "/vorquel-xvfb-log-screen.png"));
    EXPECT_TRUE(listed(activity)) << "no transaction listed";
    EXPECT_TRUE(iconShown(activity)) << "no icon in the caption";

    display.RequestClose(*window);
    const auto status = run->WaitForExit(kEndLimit);
    ASSERT_TRUE(status) << "the close request did not end it";
    EXPECT_EQ(DescribeStatus(*status), "status 0");
    EXPECT_EQ(SanitizerReport(run->Log()), "");
}


// The Summary's bars of one colour in the picture, by their row: the charts of packets, bytes and
// bandwidth are stacked, four rows each (8 Hour, 1 Hour, 5 Min., 10 Secs) at one pitch, and the
// topmost bar is taken as row 0. A bar is a stretch of at least four rows of pixels whose run of the
// colour starts at the column where most such stretches start; its length is read along its middle
// row.
std::map<int, int> SummaryBarsByRow(const QImage& image, QRgb fill) {
    struct Bar {
        int left = 0, top = 0, bottom = 0;
    };
    const auto filled = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == (fill & 0xFFFFFF); };
    std::vector<Bar> bars;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!filled(x, y)) continue;
            const auto open =
                std::find_if(bars.begin(), bars.end(), [&](const Bar& bar) { return bar.left == x && bar.bottom == y - 1; });
            if (open == bars.end())
                bars.push_back({x, y, y});
            else
                open->bottom = y;
            while (x < image.width() && filled(x, y))
                ++x;
        }
    std::erase_if(bars, [](const Bar& bar) { return bar.bottom - bar.top < 3; });
    // Every bar starts at its plots' common left edge; an icon of the colour elsewhere does not.
    std::map<int, int> lefts;
    for (const Bar& bar : bars)
        ++lefts[bar.left];
    const auto edge = std::max_element(lefts.begin(), lefts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (edge != lefts.end()) std::erase_if(bars, [&](const Bar& bar) { return bar.left != edge->first; });
    std::sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return a.top < b.top; });
    std::map<int, int> rows;
    if (bars.size() < 2) return rows;
    int pitch = image.height();
    for (std::size_t bar = 1; bar < bars.size(); ++bar)
        pitch = std::min(pitch, bars[bar].top - bars[bar - 1].top);
    if (pitch <= 0) return rows;
    for (const Bar& bar : bars) {
        const int middle = (bar.top + bar.bottom) / 2;
        int end = bar.left;
        while (end < image.width() && filled(end, middle))
            ++end;
        rows[int(std::lround(double(bar.top - bars.front().top) / pitch))] = end - bar.left;
    }
    return rows;
}

// A generated capture of sixteen minutes in 2001 replayed by the built program as a user starts it:
// once the file has ended, the interface's display, open at start, shows on its Summary's bars the
// packets and bytes a second of the engine's last lines for the file, every period on one scale,
// and they stay so; the history holds what the engine counts.
TEST(VorquelXvfbTest, AReplayedFilesSummaryBarsAreTheEnginesLastFigures) {
    const XvfbServer server(TestPath("VQ_XVFB"));
    XDisplay display(server.Display());
    DesktopFolders folders;
    {
        TemplateDatabase database(folders.DefaultDatabase());
        ASSERT_TRUE(database.AddNetwork("Lan", "02:00:00:00:00:01"));
        database.Close();
    }
    const std::string capture = folders.File("sixteen-minutes.pcap");
    ASSERT_EQ(std::system(("'" + TestPath("VQ_GEN_TRAFFIC") + "' '" + capture +
                           "' --frames 30000 --conversations 40 --seconds 960 --start 1000000000 >/dev/null")
                              .c_str()),
              0);
    const std::string engine = ShellOutput("'" + TestPath("VQ_ENGINE") + "' --replay '" + capture +
                                           "' --no-dns --json --config '" + folders.File("engine.vqd") +
                                           "' --history '" + folders.File("engine.vqh") + "' 2>/dev/null");
    // The engine's last summary: packets and octets of its 5, 60 and 480 minutes.
    const std::regex summaries(R"("5min":\{"packets":(\d+),"octets":(\d+)\},"60min":\{"packets":(\d+),"octets":(\d+)\},)"
                               R"("480min":\{"packets":(\d+),"octets":(\d+)\})");
    std::smatch last;
    for (auto match = std::sregex_iterator(engine.begin(), engine.end(), summaries); match != std::sregex_iterator();
         ++match)
        last = *match;
    ASSERT_FALSE(last.empty()) << engine;
    std::smatch totals;
    ASSERT_TRUE(std::regex_search(engine, totals, std::regex(R"(\{"frames":(\d+),"octets":(\d+),)"))) << engine;

    ProgramStart start = folders.VorquelStart({folders.DefaultDatabase(), "--replay", capture});
    const std::vector<std::string> client = server.ClientEnvironment();
    start.environment.insert(start.environment.end(), client.begin(), client.end());
    ProgramRun run(start);
    const auto window = display.WaitForWindow("Vorquel", kStartLimit);
    ASSERT_TRUE(window) << run.Log();
    const auto area = display.Area(*window);
    ASSERT_TRUE(area);

    // Per measure (packets, bytes), the rates a second of 8 Hour, 1 Hour and 5 Min., the order of
    // their rows.
    constexpr std::array<int, 3> kSeconds = {28800, 3600, 300};
    constexpr int kRowsPerChart = 4;
    std::array<std::array<double, 3>, 2> rates{};
    for (int measure = 0; measure < 2; ++measure)
        for (int period = 0; period < 3; ++period)
            rates[measure][period] = std::stod(last[1 + measure + 2 * (2 - period)]) / kSeconds[period];
    // Each chart's bars on one scale, taken from its 5 Min. bar: every bar within two pixels of its
    // rate on it.
    const auto asTheEngine = [&](const QImage& image) {
        const std::map<int, int> rows = SummaryBarsByRow(image, qRgb(255, 0, 0));
        for (int measure = 0; measure < 2; ++measure) {
            const int first = measure * kRowsPerChart;
            if (!rows.contains(first) || !rows.contains(first + 1) || !rows.contains(first + 2)) return false;
            const double scale = rows.at(first + 2) / rates[measure][2];
            for (int period = 0; period < 3; ++period)
                if (std::abs(rows.at(first + period) - rates[measure][period] * scale) > 2.0) return false;
        }
        return true;
    };
    // The bars keep their proportions while the scale grows with the traffic: the file's figures
    // are those that stay.
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    QImage ended = display.GrabUntil(*area, asTheEngine, kStartLimit);
    for (;;) {
        std::this_thread::sleep_for(3s);
        QImage next = display.Grab(*area);
        const bool settled = asTheEngine(next) && SummaryBarsByRow(next, qRgb(255, 0, 0)) ==
                                                      SummaryBarsByRow(ended, qRgb(255, 0, 0));
        ended = std::move(next);
        if (settled || std::chrono::steady_clock::now() >= deadline) break;
    }
    ended.save(QString::fromStdString(TestPath("VQ_TEST_OUTPUT_DIR") + "/vorquel-xvfb-replay-summary.png"));
    const auto described = [&](const std::map<int, int>& rows) {
        std::string text = "bars by row:";
        for (const auto& [row, length] : rows)
            text += " " + std::to_string(row) + ":" + std::to_string(length);
        text += "; the engine's rates:";
        for (const auto& measure : rates)
            for (const double rate : measure)
                text += " " + std::to_string(rate);
        return text;
    };
    ASSERT_TRUE(asTheEngine(ended)) << "the Summary's bars are not the engine's figures: "
                                    << described(SummaryBarsByRow(ended, qRgb(255, 0, 0)));
    std::this_thread::sleep_for(20s);
    const std::map<int, int> shown = SummaryBarsByRow(ended, qRgb(255, 0, 0));
    const std::map<int, int> later = SummaryBarsByRow(display.Grab(*area), qRgb(255, 0, 0));
    for (const int row : {0, 1, 2, kRowsPerChart, kRowsPerChart + 1, kRowsPerChart + 2})
        EXPECT_EQ(later.contains(row) ? later.at(row) : -1, shown.at(row)) << "row " << row;

    display.RequestClose(*window);
    const auto status = run.WaitForExit(kEndLimit);
    ASSERT_TRUE(status) << "the close request did not end it";
    EXPECT_EQ(DescribeStatus(*status), "status 0");
    EXPECT_EQ(SanitizerReport(run.Log()), "");
    const std::string history = folders.DataFolder() + "/VorquelHistory.mdb";
    EXPECT_EQ(HistoryCounts(history), (Counted{std::stoll(totals[1]), std::stoll(totals[2])}));
}

// The trace as a user runs it in the built program, which the test starts inside the near end of a
// small network: this end, a router, a far host.
TEST(VorquelXvfbTest, TraceFromTheExplorersMenuShowsBothHops) {
    TraceNetwork network;
    if (const std::string reason = network.Build(); !reason.empty()) GTEST_SKIP() << reason;
    const XvfbServer server(TestPath("VQ_XVFB"));
    XDisplay display(server.Display());
    DesktopFolders folders;
    {
        TemplateDatabase database(folders.DefaultDatabase());
        ASSERT_TRUE(database.AddDevice("far", "", "203.0.113.2"));
        CCfgDevice router;
        router.SetDefaults();
        router.SetName("router");
        router.SetAddress("198.51.100.2");
        router.SetAddressType(2);
        router.SetPerformTest(true);
        router.SetTestTime(OleDateTime(1899, 12, 30, 0, 1, 0));
        ASSERT_TRUE(database.Store().SaveDevice(router));
        database.Close();
    }
    const std::string output = TestPath("VQ_TEST_OUTPUT_DIR");
    const std::string own = output + "/vorquel-xvfb-trace-own.png";
    std::filesystem::remove(own);

    std::unique_ptr<ProgramRun> run;
    {
        // The program is born in the namespace; the test's thread leaves it again.
        const InNetworkNamespace inside(network.end);
        ASSERT_TRUE(inside.Entered());
        run = StartOnDisplay(folders, server.ClientEnvironment(), {"--screenshot", own});
    }
    const auto window = display.WaitForWindow("Vorquel", kStartLimit);
    ASSERT_TRUE(window) << run->Log();
    const QImage ownImage = WaitForOwnScreenshot(own, *run);
    ASSERT_FALSE(ownImage.isNull()) << run->Log();
    display.Focus(*window);
    ASSERT_TRUE(display.Ping(*window, kEndLimit));
    const auto area = display.Area(*window);
    ASSERT_TRUE(area);
    // The explorer's tree is the white area the window's middle row first crosses; it shows the
    // roots Network, Device and Log.
    const auto treeOf = [](const QImage& image) {
        return WhiteAreaAcross(image, image.height() / 2).adjusted(2, 2, -2, -2);
    };
    const QImage roots = display.GrabUntil(
        *area, [&](const QImage& image) { return DarkBands(image, treeOf(image)).size() == 3; }, kShowLimit);
    roots.save(QString::fromStdString(output + "/vorquel-xvfb-trace-roots.png"));
    const QRect tree = treeOf(roots);
    ASSERT_GE(tree.width(), 90);
    std::vector<DarkBand> rows = DarkBands(roots, tree);
    ASSERT_EQ(rows.size(), 3u) << "the explorer's roots were not found";

    // The plus in the box left of "Device" expands it: "far" and "router" show beneath.
    const DarkBand device = rows[1];
    const QRect plus(device.left, device.top, 9, device.bottom - device.top + 1);
    const std::vector<DarkBand> plusRows = DarkBands(roots, plus);
    ASSERT_FALSE(plusRows.empty());
    Click(display, area->x + device.left + 2, area->y + (plusRows.front().top + plusRows.back().bottom) / 2);
    const QImage expanded = display.GrabUntil(
        *area, [&](const QImage& image) { return DarkBands(image, tree).size() == 5; }, kShowLimit);
    expanded.save(QString::fromStdString(output + "/vorquel-xvfb-trace-devices.png"));
    rows = DarkBands(expanded, tree);
    ASSERT_EQ(rows.size(), 5u) << "the devices did not show";
    const DarkBand far = rows[2];
    EXPECT_LT(far.right - far.left, rows[3].right - rows[3].left) << "\"far\" is not the shorter of the two";

    // A right click on "far" and "&Trace", its menu's third item.
    const QPoint onFar(area->x + far.right - 3, area->y + (far.top + far.bottom) / 2);
    Click(display, onFar.x(), onFar.y(), 3);
    const std::vector<int> items = PopupItemTops(display, onFar, 3);
    display.GrabScreen().save(QString::fromStdString(output + "/vorquel-xvfb-trace-menu.png"));
    ASSERT_EQ(items.size(), 3u) << "the device's menu did not show";
    Click(display, onFar.x() + 20, items.back() + 2);

    // Titled with the device it was opened for.
    const auto dialog = display.WaitForWindow("Trace Network Device - far", kShowLimit);
    ASSERT_TRUE(dialog) << "the trace window did not open";
    const auto dialogArea = display.Area(*dialog);
    ASSERT_TRUE(dialogArea);
    // The hop list is the white area across the window's middle, under its header; its rows of text
    // are the hops: the router, then the far host, where the trace ends.
    const auto hopsOf = [](const QImage& image) {
        return DarkBands(image, WhiteAreaAcross(image, image.height() / 2).adjusted(1, 1, -1, -1));
    };
    QImage trace = display.GrabUntil(
        *dialogArea, [&](const QImage& image) { return hopsOf(image).size() == 2; }, kShowLimit);
    ASSERT_EQ(hopsOf(trace).size(), 2u) << "the two hops did not show";
    trace = display.GrabUntil(
        *dialogArea, [&](const QImage& image) { return hopsOf(image).size() != 2; }, std::chrono::seconds(1));
    trace.save(QString::fromStdString(output + "/vorquel-xvfb-trace.png"));
    display.GrabScreen().save(QString::fromStdString(output + "/vorquel-xvfb-trace-screen.png"));
    const std::vector<DarkBand> hops = hopsOf(trace);
    ASSERT_EQ(hops.size(), 2u) << "a third row came";
    // Each row is one line of text; the routers have no names here, so both start in the address
    // column, one under the other.
    for (const DarkBand& hop : hops) {
        EXPECT_GE(hop.bottom - hop.top, 5);
        EXPECT_LT(hop.bottom - hop.top, 20);
        EXPECT_GT(hop.left, trace.width() / 5);
    }
    EXPECT_EQ(hops[0].left, hops[1].left);
    EXPECT_GT(hops[1].top, hops[0].bottom);

    display.RequestClose(*window);
    const auto status = run->WaitForExit(kEndLimit);
    ASSERT_TRUE(status) << "the close request did not end it";
    EXPECT_EQ(DescribeStatus(*status), "status 0");
    EXPECT_EQ(SanitizerReport(run->Log()), "");
}

// Three modal dialogs that open a window before they end, answered by the keys in the built
// program: Select Log View opens the log's window, Configure Device and Configure Log Group open
// their editors, which Escape then cancels. After each the main window's caption is active and the
// keys reach the program. The Active Test Monitor's minimise box, with no window manager on the
// display, leaves a strip of its caption along the screen's bottom, whose restore box brings the
// window back at its size.
TEST(VorquelXvfbTest, ModalDialogsHandBackTheActivationAndTheTestMonitorMinimises) {
    const XvfbServer server(TestPath("VQ_XVFB"));
    XDisplay display(server.Display());
    DesktopFolders folders;
    {
        TemplateDatabase database(folders.DefaultDatabase());
        ASSERT_TRUE(database.AddDevice("Router1", "", "10.0.0.1"));
        ASSERT_TRUE(database.AddLogGroup("G"));
        database.Close();
        // The group's editor opens on its first level.
        db::Database::Open(folders.DefaultDatabase())
            ->Execute("INSERT INTO CFGLOGGROUP_LEVEL (LOGGROUPNAME, LevelName, Description, DialogType, AutoAckMinutes, "
                      "ResetMinutes) VALUES ('G', 'Alarm', 'Alarm', 0, 0, 0)");
    }
    const std::string output = TestPath("VQ_TEST_OUTPUT_DIR");
    const std::string own = output + "/vorquel-xvfb-windows-own.png";
    std::filesystem::remove(own);
    auto run = StartOnDisplay(folders, server.ClientEnvironment(), {"--replay", NamespaceCapture(), "--screenshot", own});
    const auto window = display.WaitForWindow("Vorquel", kStartLimit);
    ASSERT_TRUE(window) << run->Log();
    ASSERT_FALSE(WaitForOwnScreenshot(own, *run).isNull()) << run->Log();
    display.Focus(*window);
    ASSERT_TRUE(display.Ping(*window, kEndLimit));
    const auto area = display.Area(*window);
    ASSERT_TRUE(area);
    const auto captionColour = [&](const QImage& image) { return image.pixel(area->width / 2, kCaptionRow) & 0xFFFFFF; };
    const auto activeAgain = [&](const char* what) {
        const QImage after = display.GrabUntil(
            *area, [&](const QImage& image) { return captionColour(image) == kActiveCaption; }, kShowLimit);
        EXPECT_EQ(captionColour(after), kActiveCaption) << "the main window's caption stayed inactive after " << what;
    };
    display.MovePointer(2, 2);

    struct Dialog {
        std::uint32_t menu, item;
        const char* title;
        const char* screenshot;
        bool cancelEditor;
    };
    for (const Dialog& dialog : {Dialog{'v', 'l', "Select Log View", "vorquel-xvfb-log-view.png", false},
                                 Dialog{'c', 'd', "Configure Device", "vorquel-xvfb-device-editor.png", true},
                                 Dialog{'c', 'l', "Configure Log Group", "vorquel-xvfb-log-group-editor.png", true}}) {
        SCOPED_TRACE(dialog.title);
        Type(display, {kAltKey, dialog.menu});
        Type(display, {dialog.item});
        const auto shown = display.WaitForWindow(dialog.title, kShowLimit);
        ASSERT_TRUE(shown) << "its menu item opened no dialog";
        Type(display, {kReturnKey});
        const auto deadline = std::chrono::steady_clock::now() + kShowLimit;
        while (display.Shown(*shown) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(100ms);
        if (display.Shown(*shown)) display.GrabScreen().save(QString::fromStdString(output + "/" + dialog.screenshot));
        ASSERT_FALSE(display.Shown(*shown)) << "Enter did not end it";
        activeAgain("the dialog");
        GrabSettled(display, *window, *area).save(QString::fromStdString(output + "/" + dialog.screenshot));
        if (!dialog.cancelEditor) continue;
        // The editor has the keys: Escape is its Cancel.
        const QImage editing = display.Grab(*area);
        Type(display, {kEscapeKey});
        const QImage after = display.GrabUntil(
            *area, [&](const QImage& image) { return FirstRowApart(image, editing, image.height()) >= 0; }, kShowLimit);
        EXPECT_GE(FirstRowApart(after, editing, after.height()), 0) << "Escape left the editor open";
        activeAgain("the editor's Cancel");
    }

    Type(display, {kAltKey, 't'});
    Type(display, {'s'});
    const auto monitor = display.WaitForWindow("Active Test Monitor", kShowLimit);
    ASSERT_TRUE(monitor) << "Tool > Active Test Status opened no window";
    ASSERT_TRUE(display.Ping(*window, kEndLimit));
    const auto opened = display.Area(*monitor);
    ASSERT_TRUE(opened);
    // The caption's buttons from the right: close, then minimise; each 16 pixels wide with 2 between,
    // inside the sizing frame.
    const int frame = 4, captionMiddle = frame + 9;
    const auto minimiseBox = [&](const ScreenArea& at) { return QPoint(at.x + at.width - frame - 2 - 18 - 8, at.y + captionMiddle); };
    const QPoint minimise = minimiseBox(*opened);
    Click(display, minimise.x(), minimise.y());
    const auto moved = [&](const ScreenArea& from) {
        std::optional<ScreenArea> now;
        const auto deadline = std::chrono::steady_clock::now() + kShowLimit;
        do {
            std::this_thread::sleep_for(100ms);
            now = display.Area(*monitor);
        } while (now && now->width == from.width && now->height == from.height &&
                 std::chrono::steady_clock::now() < deadline);
        return now;
    };
    const auto strip = moved(*opened);
    ASSERT_TRUE(strip);
    display.GrabScreen().save(QString::fromStdString(output + "/vorquel-xvfb-monitor-minimised.png"));
    const ScreenArea screen = display.Screen();
    EXPECT_LT(strip->height, 40) << "the minimised window is not a strip of its caption";
    EXPECT_EQ(strip->y + strip->height, screen.height) << "the strip is not along the screen's bottom";
    EXPECT_TRUE(display.Shown(*monitor));

    const QPoint restore = minimiseBox(*strip);
    Click(display, restore.x(), restore.y());
    const auto back = moved(*strip);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::tuple(back->x, back->y, back->width, back->height),
              std::tuple(opened->x, opened->y, opened->width, opened->height));
    ASSERT_TRUE(display.Ping(*window, kEndLimit));
    display.GrabScreen().save(QString::fromStdString(output + "/vorquel-xvfb-monitor-restored.png"));

    display.RequestClose(*window);
    const auto status = run->WaitForExit(kEndLimit);
    ASSERT_TRUE(status) << "the close request did not end it";
    EXPECT_EQ(DescribeStatus(*status), "status 0");
    EXPECT_EQ(SanitizerReport(run->Log()), "");
}

} // namespace
} // namespace vq::test
