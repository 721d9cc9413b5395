#include "shell/CDisplayDoc.h"

#include "config/CCfgDevice.h"
#include "config/CCfgNet.h"
#include "events/CLogBaseFile.h"
#include "events/LogDoc.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/View.h"
#include "shell/COstrelixApp.h"
#include "shell/ClassDoc.h"
#include "shell/DeviceDoc.h"
#include "shell/NetworkDoc.h"
#include "shell/model/COstrelixSystemDoc.h"
#include "shell/model/ExplorerInfo.h"

#include <algorithm>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(CDisplayDoc, CDocument)
VQ_IMPLEMENT_DYNCREATE(DeviceDoc, CDisplayDoc)
VQ_IMPLEMENT_DYNCREATE(NetworkDoc, CDisplayDoc)
VQ_IMPLEMENT_DYNCREATE(ClassDoc, CDisplayDoc)

namespace {

std::vector<CDisplayDoc*>& DisplayDocuments() {
    static std::vector<CDisplayDoc*> documents;
    return documents;
}

COstrelixApp* TheApp() {
    return dynamic_cast<COstrelixApp*>(AfxGetApp());
}

ExplorerInfo* NewEditCopy(const ExplorerInfo* object) {
    COstrelixApp* app = TheApp();
    if (!app || !object) return nullptr;
    ExplorerInfo* copy = app->GetObjectList().Create();
    copy->CopyFrom(*object);
    return copy;
}

// The object's CSV log file in the log folder of the configuration database; null when it cannot
// be opened.
std::unique_ptr<CLogBaseFile> OpenObjectLog(const std::string& name) {
    COstrelixApp* app = TheApp();
    if (!app || name.empty()) return nullptr;
    const COstrelixSystemDoc& model = app->GetSystemDoc();
    auto file = std::make_unique<CLogBaseFile>();
    if (!file->Open(LogDoc::LogFolder(model.GetPath(), model.GetName()) + "/" + name)) return nullptr;
    file->Suspend();
    return file;
}

} // namespace

CDisplayDoc::CDisplayDoc() {
    DisplayDocuments().push_back(this);
}

CDisplayDoc::~CDisplayDoc() {
    std::erase(DisplayDocuments(), this);
}

void CDisplayDoc::ForEach(const std::function<void(CDisplayDoc&)>& visit) {
    // A visit may close documents, so it walks a copy and skips those gone meanwhile.
    const std::vector<CDisplayDoc*> documents = DisplayDocuments();
    for (CDisplayDoc* document : documents)
        if (std::find(DisplayDocuments().begin(), DisplayDocuments().end(), document) !=
            DisplayDocuments().end())
            visit(*document);
}

void CDisplayDoc::RefreshTitle() {
    if (m_Object) SetTitle(m_Object->GetDisplayName().c_str());
}

BOOL CDisplayDoc::OnOpenDocument(const char* name) {
    if (!CDocument::OnOpenDocument(name)) return FALSE;
    m_Object = FindObject(name ? name : "");
    return m_Object != nullptr;
}

void CDisplayDoc::SetPathName(const char* path) {
    CDocument::SetPathName(path);
    RefreshTitle();
}

void CDisplayDoc::CloseViews() {
    std::vector<HWND> frames;
    for (CView* view : GetViews())
        if (CFrameWnd* frame = view->GetParentFrame()) frames.push_back(frame->m_hWnd);
    for (HWND frame : frames)
        if (IsWindow(frame)) ::vq::SendMessage(frame, WM_CLOSE, 0, 0);
}

DeviceDoc::DeviceDoc() = default;
// An edit copy nobody committed takes its records along.
DeviceDoc::~DeviceDoc() {
    if (m_EditCopy) m_EditCopy->DeleteRecords();
}

void DeviceDoc::SetDevice(ExplorerInfo* device) {
    m_Object = device;
    m_Record = device ? device->GetDevice() : nullptr;
}

void DeviceDoc::BeginEdit() {
    m_EditCopy = NewEditCopy(m_Object);
}

void DeviceDoc::RebindDevice(CCfgDevice* record) {
    if (record) m_Record = record;
    // A document never bound to a record has nothing to look up.
    if (!m_Record) return;
    m_Object = FindObject(m_Record->GetName());
    if (!m_Object) {
        m_Record = nullptr;
        CloseViews();
        return;
    }
    RefreshTitle();
}

bool DeviceDoc::OpenLogFiles() {
    m_LogFile = OpenObjectLog(m_Object ? m_Object->m_Name : std::string());
    return m_LogFile != nullptr;
}

BOOL DeviceDoc::OnOpenDocument(const char* name) {
    if (!CDisplayDoc::OnOpenDocument(name)) return FALSE;
    SetDevice(m_Object);
    return TRUE;
}

ExplorerInfo* DeviceDoc::FindObject(const std::string& name) const {
    COstrelixApp* app = TheApp();
    return app ? app->GetSystemDoc().FindDevice(name) : nullptr;
}

NetworkDoc::NetworkDoc() = default;
NetworkDoc::~NetworkDoc() {
    if (m_EditCopy) m_EditCopy->DeleteRecords();
}

void NetworkDoc::SetNetwork(ExplorerInfo* network) {
    m_Object = network;
    m_Record = network ? network->GetNetwork() : nullptr;
}

void NetworkDoc::BeginEdit() {
    m_EditCopy = NewEditCopy(m_Object);
}

void NetworkDoc::RebindNetwork(CCfgNet* record) {
    if (record) m_Record = record;
    // A document never bound to a record has nothing to look up.
    if (!m_Record) return;
    m_Object = FindObject(m_Record->GetName());
    if (!m_Object) {
        m_Record = nullptr;
        CloseViews();
        return;
    }
    RefreshTitle();
}

bool NetworkDoc::OpenLogFiles() {
    m_LogFile = OpenObjectLog(m_Object ? m_Object->m_Name : std::string());
    return m_LogFile != nullptr;
}

BOOL NetworkDoc::OnOpenDocument(const char* name) {
    if (!CDisplayDoc::OnOpenDocument(name)) return FALSE;
    SetNetwork(m_Object);
    return TRUE;
}

ExplorerInfo* NetworkDoc::FindObject(const std::string& name) const {
    COstrelixApp* app = TheApp();
    return app ? app->GetSystemDoc().FindNetwork(name) : nullptr;
}

ClassDoc::~ClassDoc() {
    if (m_EditCopy) m_EditCopy->DeleteRecords();
}

void ClassDoc::BeginEdit() {
    m_EditCopy = NewEditCopy(m_Object);
}

ExplorerInfo* ClassDoc::FindObject(const std::string& name) const {
    COstrelixApp* app = TheApp();
    return app ? app->GetSystemDoc().FindClass(name) : nullptr;
}

} // namespace vq
