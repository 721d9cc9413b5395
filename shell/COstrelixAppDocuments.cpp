// The application's side of the open documents: keeping them bound to the configuration after a
// change, and the shortcut set-up a workspace restored.
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/View.h"
#include "shell/CDisplayDoc.h"
#include "shell/COstrelixApp.h"
#include "shell/ShortcutSetup.h"

#include <vector>

namespace vq {
namespace {

// The documents of the template that show the object, taken before any of them may close.
std::vector<CDocument*> DocumentsShowing(CMultiDocTemplate* docTemplate, const ExplorerInfo* object) {
    std::vector<CDocument*> found;
    if (!docTemplate) return found;
    for (CDocument* document : docTemplate->GetDocuments())
        if (auto* display = dynamic_cast<CDisplayDoc*>(document); display && display->GetExplorerInfo() == object)
            found.push_back(document);
    return found;
}

// Every window of the document is asked to close at once, so that none of them outlives the
// record its caller is about to let go.
void CloseAtOnce(CDocument* document) {
    std::vector<HWND> frames;
    for (CView* view : document->GetViews())
        if (CFrameWnd* frame = view->GetParentFrame()) frames.push_back(frame->m_hWnd);
    for (HWND frame : frames)
        if (IsWindow(frame)) ::vq::SendMessage(frame, WM_CLOSE, 0, 0);
}

// The windows of the object's documents in the display and configuration templates close, and
// its logging document stops.
void CloseObjectDocuments(const std::vector<CMultiDocTemplate*>& windowTemplates, CMultiDocTemplate* logging,
                          const ExplorerInfo* object) {
    for (CMultiDocTemplate* docTemplate : windowTemplates)
        for (CDocument* document : DocumentsShowing(docTemplate, object))
            if (IsLiveDocument(document)) CloseAtOnce(document);
    for (CDocument* document : DocumentsShowing(logging, object))
        if (IsLiveDocument(document)) document->OnCloseDocument();
}

} // namespace

void COstrelixApp::UpdateNetworkDocuments(ExplorerInfo* network, ExplorerInfo* replacement) {
    if (!network) return;
    if (!replacement) {
        CloseObjectDocuments({m_NetworkTemplate, m_NetworkConfigTemplate}, m_NetworkLoggingTemplate, network);
        return;
    }
    for (CMultiDocTemplate* docTemplate : {m_NetworkTemplate, m_NetworkLoggingTemplate})
        for (CDocument* document : DocumentsShowing(docTemplate, network))
            static_cast<CDisplayDoc*>(document)->Rebind(replacement);
}

void COstrelixApp::UpdateDeviceDocuments(ExplorerInfo* device, ExplorerInfo* replacement) {
    if (!device) return;
    if (replacement) {
        for (CMultiDocTemplate* docTemplate : {m_DeviceTemplate, m_DeviceLoggingTemplate})
            for (CDocument* document : DocumentsShowing(docTemplate, device))
                static_cast<CDisplayDoc*>(document)->Rebind(replacement);
    } else {
        CloseObjectDocuments({m_DeviceTemplate, m_DeviceConfigTemplate}, m_DeviceLoggingTemplate, device);
    }
    // The other displays look their devices up again: a name may have moved to another record.
    if (m_DeviceTemplate) {
        const std::vector<CDocument*> documents = m_DeviceTemplate->GetDocuments();
        for (CDocument* document : documents)
            if (IsLiveDocument(document))
                if (auto* other = dynamic_cast<CDisplayDoc*>(document); other && other->GetExplorerInfo() != device)
                    other->Rebind(nullptr);
    }
    if (m_ClassTemplate)
        for (CDocument* document : m_ClassTemplate->GetDocuments())
            if (auto* classDoc = dynamic_cast<CDisplayDoc*>(document)) classDoc->RefreshTitle();
    RebindAllNetworkDocuments();
}

void COstrelixApp::RebindAllNetworkDocuments() {
    if (!m_NetworkTemplate) return;
    const std::vector<CDocument*> documents = m_NetworkTemplate->GetDocuments();
    for (CDocument* document : documents)
        if (IsLiveDocument(document))
            if (auto* network = dynamic_cast<CDisplayDoc*>(document)) network->Rebind(nullptr);
}

void COstrelixApp::SetShortcutSetup(std::unique_ptr<ShortcutSetupMain> setup) {
    m_ShortcutSetup = std::move(setup);
}

std::unique_ptr<ShortcutSetupMain> COstrelixApp::TakeShortcutSetup() {
    return std::move(m_ShortcutSetup);
}

} // namespace vq
