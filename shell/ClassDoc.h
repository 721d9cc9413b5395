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
    bool IsAttached() const override { return m_Object != nullptr; }

protected:
    ExplorerInfo* FindObject(const std::string& name) const override;
    // The devices of the class are those whose class name is the class's name.
    std::string GetClassFilter() const override { return GetObjectName(); }

private:
    ExplorerInfo* m_EditCopy = nullptr;
};

} // namespace vq
