/*
 * Joins a document to its views and carries it through being renewed, saved and closed. The link
 * has two ends, m_views here and m_pDocument in the view, and adding or removing a view changes
 * both together. Losing the last view leads through OnChangedViewList to OnCloseDocument, which
 * may delete the object, so code that removes a view can't count on the document afterwards. A set
 * of addresses, filled by the constructor and emptied by the destructor, lets a stored pointer be
 * judged without reading it.
 */
#include "platform/classlib/Document.h"

#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/View.h"
#include "platform/classlib/WinApp.h"
#include "platform/core/StringTable.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>
#include <unordered_set>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(CDocument, CCmdTarget)

VQ_BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
VQ_ON_COMMAND(ID_FILE_SAVE, OnFileSave)
VQ_END_MESSAGE_MAP()

namespace {

std::unordered_set<const CDocument*>& LiveDocuments() {
    static std::unordered_set<const CDocument*> documents;
    return documents;
}

} // namespace

bool IsLiveDocument(const CDocument* document) {
    return document && LiveDocuments().count(document) != 0;
}

CDocument::CDocument() {
    LiveDocuments().insert(this);
}

CDocument::~CDocument() {
    LiveDocuments().erase(this);
    // The views are cut loose directly, not through RemoveView, so that OnChangedViewList does not
    // start a close during destruction.
    for (CView* view : m_views)
        view->m_pDocument = nullptr;
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

// A view belongs to one document at a time. Taking the last view of another document that deletes
// itself closes that document, and the view survives because it has already left that list.
void CDocument::AddView(CView* view) {
    if (std::find(m_views.begin(), m_views.end(), view) != m_views.end()) return;
    if (view->m_pDocument) view->m_pDocument->RemoveView(view);
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    if (std::erase(m_views, view) == 0) return;
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList() {
    if (m_views.empty() && m_bAutoDelete) OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, Object* hintObject) {
    // A view may close others while it updates, so the list is walked by a copy.
    const std::vector<CView*> views = m_views;
    for (CView* view : views)
        if (view != sender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(sender, hint, hintObject);
}

void CDocument::SetTitle(const char* title) {
    m_strTitle = title ? title : "";
    for (CView* view : m_views)
        if (CFrameWnd* frame = view->GetParentFrame()) frame->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(const char* path) {
    m_strPathName = path ? path : "";
    const std::size_t slash = m_strPathName.find_last_of('/');
    // The title starts after the last slash: "/tmp/a.txt" has it at index 4, so the title is
    // "a.txt". Without a slash the whole path is the title.
    SetTitle(m_strPathName.c_str() + (slash == std::string::npos ? 0 : slash + 1));
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char*) {
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const char*) {
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::DoSave(const char* path) {
    // The target is a copy, and the stored path and title change after a successful write, so a
    // failed save leaves both as they were.
    const std::string target = path && *path ? std::string(path) : m_strPathName;
    if (!OnSaveDocument(target.c_str())) return FALSE;
    if (target != m_strPathName) SetPathName(target.c_str());
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // The views going must not close the document a second time.
    const BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    // Destroying one frame may take several views, so the loop looks at the front of the list
    // afresh. RemoveView below guarantees progress when a view stays listed.
    while (!m_views.empty()) {
        CView* view = m_views.front();
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->DestroyWindow();
        else
            view->DestroyWindow();
        // A view that outlived its window no longer shows the document.
        if (!m_views.empty() && m_views.front() == view) RemoveView(view);
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete) delete this;
}

BOOL CDocument::SaveModified() {
    if (!IsModified()) return TRUE;
    std::string text = StringTable::Find(IDS_ASK_TO_SAVE).value_or("Save changes to %1?");
    if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, m_strTitle);
    CWinApp* app = AfxGetApp();
    const HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : 0;
    switch (MessageBox(owner, text.c_str(), "", MB_YESNOCANCEL | MB_ICONWARNING)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        // A failed save answers FALSE and so keeps the document open. Declining to save answers
        // TRUE and leaves the modified flag set.
        return DoSave(nullptr);
    default:
        return TRUE;
    }
}

// A view without a parent frame also counts as shown elsewhere, since null differs from the given
// frame.
BOOL CDocument::IsShownByOtherFrame(const CFrameWnd* frame) const {
    return std::any_of(m_views.begin(), m_views.end(),
                       [&](const CView* view) { return view->GetParentFrame() != frame; });
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame) {
    return IsShownByOtherFrame(frame) || SaveModified();
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    if (CCmdTarget::OnCmdMsg(id, code, extra, info)) return TRUE;
    return m_pDocTemplate ? m_pDocTemplate->OnCmdMsg(id, code, extra, info) : FALSE;
}

} // namespace vq
