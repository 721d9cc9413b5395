#pragma once

#include "platform/classlib/Document.h"
#include "platform/classlib/View.h"
#include "toolkit/frames/TkWorkbook.h"

namespace vq {

// The documents, frames and views of the document templates, standing in until the displays,
// editors and settings windows are built: a plain document where the program has none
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

// The views of the templates by their kind.
#define VQ_STAND_IN_VIEW(name, base)                                                                                  \
    class name : public base {                                                                                        \
        VQ_DECLARE_RUNTIME_CLASS(name)                                                                                \
    };
VQ_STAND_IN_VIEW(NetworkLoggingView, TitleView)
#undef VQ_STAND_IN_VIEW

} // namespace vq
