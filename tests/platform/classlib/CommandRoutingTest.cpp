/*
 * Checks which object answers a command, how command updates enable or gray an item, and how a
 * frame creates views from class records. The fixture joins an application, a document, a frame
 * and one active view, and each handler writes its name into a shared string that the tests
 * compare. Commands enter by WM_COMMAND sent to the frame, so the whole route from the active view
 * to the application is used. The view must be made with the document in its context and then set
 * active before any routing is tried.
 */
#include "platform/classlib/Document.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/View.h"
#include "platform/classlib/WinApp.h"

#include <gtest/gtest.h>
#include <string>

namespace vq {
namespace {

// Shared by all the handlers; an empty string after a command means that nobody took it. It
// outlives a single test, so the fixture clears it.
std::string handledBy;

// Each target handles the commands 101 up to its own highest: the view 101, the document 102,
// the frame 103 and the application 104, so the first in routing order shows itself.
class TestView : public CView {
    VQ_DECLARE_RUNTIME_CLASS(TestView)
    VQ_DECLARE_MESSAGE_MAP()
public:
    void OnCommand101() { handledBy = "view"; }
    // Disabling 101 here gives the update tests an item that has a handler and still ends up
    // disabled.
    void OnUpdate101(CCmdUI* ui) { ui->Enable(FALSE); }
};
VQ_IMPLEMENT_DYNCREATE(TestView, CView)
VQ_BEGIN_MESSAGE_MAP(TestView, CView)
VQ_ON_COMMAND(101, OnCommand101)
VQ_ON_UPDATE_COMMAND_UI(101, OnUpdate101)
VQ_END_MESSAGE_MAP()

class DerivedView : public TestView {
    VQ_DECLARE_RUNTIME_CLASS(DerivedView)
};
// Adds no handlers of its own; it exists to have a class record distinct from its base's.
VQ_IMPLEMENT_DYNCREATE(DerivedView, TestView)

class TestDocument : public CDocument {
    VQ_DECLARE_MESSAGE_MAP()
public:
    // Lives in the fixture, so it never deletes itself.
    TestDocument() { m_bAutoDelete = FALSE; }
    void OnCommand() { handledBy = "document"; }
    // Records the path before the base class does the real work, so a test can see both who saved
    // and where to.
    BOOL OnSaveDocument(const char* path) override {
        handledBy = "document";
        savedTo = path;
        return CDocument::OnSaveDocument(path);
    }
    std::string savedTo;
};
VQ_BEGIN_MESSAGE_MAP(TestDocument, CDocument)
VQ_ON_COMMAND_RANGE(101, 102, OnCommand)
VQ_END_MESSAGE_MAP()

class TestFrame : public CFrameWnd {
    VQ_DECLARE_MESSAGE_MAP()
public:
    void OnCommand() { handledBy = "frame"; }
};
// The frame also claims ID_FILE_SAVE, so a save that passed the document by would show up as
// "frame".
VQ_BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
VQ_ON_COMMAND_RANGE(101, 103, OnCommand)
VQ_ON_COMMAND(ID_FILE_SAVE, OnCommand)
VQ_END_MESSAGE_MAP()

class TestApp : public CWinApp {
    VQ_DECLARE_MESSAGE_MAP()
public:
    void OnCommand() { handledBy = "application"; }
};
VQ_BEGIN_MESSAGE_MAP(TestApp, CWinApp)
VQ_ON_COMMAND_RANGE(101, 104, OnCommand)
VQ_END_MESSAGE_MAP()

// The state a command-update asked for.
class RecordingCmdUI : public CCmdUI {
public:
    // Stays at -1 while nobody calls Enable, which tells an untouched item from one set to TRUE or
    // FALSE.
    int enabled = -1;
    void Enable(BOOL enable) override {
        CCmdUI::Enable(enable);
        enabled = enable;
    }
};

class CommandRouting : public ::testing::Test {
protected:
    void SetUp() override {
        handledBy.clear();
        // The frame needs its window before CreateView can put a child into it.
        ASSERT_TRUE(frame.Create(nullptr, "Frame", WS_OVERLAPPED, RECT{0, 0, 300, 200}, nullptr, 0));
        const CCreateContext context{&TestView::Class(), &document};
        view = frame.CreateView(context, 1);
        ASSERT_NE(view, nullptr);
        // Without an active view the route would have no view to start from, nor a document to
        // reach through it.
        frame.SetActiveView(view);
    }

    // Members are destroyed in reverse order, so the frame goes first, while the document and the
    // application still exist.
    TestApp app;
    TestDocument document;
    TestFrame frame;
    CView* view = nullptr;
};

TEST_F(CommandRouting, AMenuCommandGoesToViewDocumentFrameThenApplication) {
    const struct {
        UINT id;
        const char* target;
    } cases[] = {{101, "view"}, {102, "document"}, {103, "frame"}, {104, "application"}, {105, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        handledBy.clear();
        // Sent rather than posted, so the handler has finished when the next line looks at the
        // name. For 102 the view has no entry and the document takes it; 105 lies beyond every
        // range and leaves the string empty.
        frame.SendMessage(WM_COMMAND, c.id, 0);
        EXPECT_EQ(handledBy, c.target);
    }
}

TEST_F(CommandRouting, FileSaveSavesTheViewsDocumentUnderItsOwnPathBeforeTheFrameHearsIt) {
    document.SetPathName("/data/notes.txt");
    document.SetModifiedFlag(TRUE);
    frame.SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
    EXPECT_EQ(handledBy, "document");
    EXPECT_EQ(document.savedTo, "/data/notes.txt");
    // A successful save clears the modified flag set above.
    EXPECT_FALSE(document.IsModified());
}

TEST_F(CommandRouting, CommandUpdatesDisableWhatNobodyHandles) {
    const struct {
        UINT id;
        BOOL disableIfNoHandler;
        // 101 is disabled by its own update handler. 104 has a command handler but no update
        // handler, so its state is left alone. 105 has neither, and is disabled only when the
        // caller asks for that.
        int enabled;
    } cases[] = {{101, TRUE, FALSE}, {104, TRUE, -1}, {105, TRUE, FALSE}, {105, FALSE, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        RecordingCmdUI ui;
        ui.m_nID = c.id;
        ui.DoUpdate(&frame, c.disableIfNoHandler);
        EXPECT_EQ(ui.enabled, c.enabled);
    }
    // Asking for the state of a command must not run the command itself.
    EXPECT_EQ(handledBy, "");
}

TEST_F(CommandRouting, APopupAboutToOpenGraysWhatIsDisabledOrUnhandled) {
    HMENU menu = CreatePopupMenu();
    for (const UINT id : {101u, 104u, 105u})
        AppendMenu(menu, MF_STRING, id, "item");
    // Opening the popup makes the frame update each item by the same rules, with unhandled items
    // disabled: 101 and 105 turn gray and 104 stays usable.
    frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_EQ(GetMenuState(menu, 101, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
    EXPECT_EQ(GetMenuState(menu, 104, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(GetMenuState(menu, 105, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
    DestroyMenu(menu);
}

TEST_F(CommandRouting, AReplacedClassRecordMakesTheSubclassAndTheDocumentKnowsItsViews) {
    EXPECT_TRUE(view->IsKindOf(TestView::Class()));
    EXPECT_FALSE(view->IsKindOf(DerivedView::Class()));
    const CCreateContext replaced{&DerivedView::Class(), &document};
    CView* derived = frame.CreateView(replaced, 2);
    ASSERT_NE(derived, nullptr);
    EXPECT_TRUE(derived->IsKindOf(DerivedView::Class()));
    EXPECT_EQ(derived->GetDocument(), &document);
    // Both views are attached to the document, the fixture's and this one; destroying the second
    // removes it from the list again.
    EXPECT_EQ(document.GetViews().size(), 2u);
    // A record that does not make a view makes nothing.
    const CCreateContext frameRecord{&CFrameWnd::Class(), &document};
    EXPECT_EQ(frame.CreateView(frameRecord, 3), nullptr);
    derived->DestroyWindow();
    EXPECT_EQ(document.GetViews().size(), 1u);
}

} // namespace
} // namespace vq
