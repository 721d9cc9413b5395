#pragma once

#include "platform/classlib/Document.h"
#include "platform/classlib/View.h"
#include "toolkit/frames/TkWorkbook.h"

namespace vq {

// The documents, frames and views of the document templates, standing in until the displays,
// editors, log views and settings windows are built: a plain document where the program has none
// of its own yet, and a worksheet whose view shows the document's title.
class PlainDocument : public CDocument {
    VQ_DECLARE_RUNTIME_CLASS(PlainDocument)
};

class PlainWorksheet : public TkWorksheet {
    VQ_DECLARE_RUNTIME_CLASS(PlainWorksheet)
};

class TitleView : public CView {
    VQ_DECLARE_RUNTIME_CLASS(TitleView)
public:
    void OnDraw(HDC dc) override;
};

} // namespace vq
