#pragma once

#include "shell/CDisplayDoc.h"

namespace vq {

// The class display document, standing in until the displays are built.
class ClassDoc : public CDisplayDoc {
    VQ_DECLARE_RUNTIME_CLASS(ClassDoc)
public:
    ~ClassDoc() override;
    bool BeginEdit() override;
    ExplorerInfo* GetEditCopy() const { return m_EditCopy; }

protected:
    ExplorerInfo* FindObject(const std::string& name) const override;

private:
    ExplorerInfo* m_EditCopy = nullptr;
};

} // namespace vq
