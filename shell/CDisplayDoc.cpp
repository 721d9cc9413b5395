#include "shell/CDisplayDoc.h"

#include "shell/DeviceDoc.h"
#include "shell/NetworkDoc.h"

#include <algorithm>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(CDisplayDoc, CDocument)
VQ_IMPLEMENT_DYNCREATE(DeviceDoc, CDisplayDoc)
VQ_IMPLEMENT_DYNCREATE(NetworkDoc, CDisplayDoc)

namespace {

std::vector<CDisplayDoc*>& DisplayDocuments() {
    static std::vector<CDisplayDoc*> documents;
    return documents;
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

} // namespace vq
