#pragma once

namespace vq {

class Environment;

// One open import into a model, closed however the scope is left; an import opened by a caller
// further up stays open, so nested importers share its maps.
class ImportScope {
public:
    explicit ImportScope(Environment& model);
    ~ImportScope();
    ImportScope(const ImportScope&) = delete;
    ImportScope& operator=(const ImportScope&) = delete;

private:
    Environment& m_Model;
    bool m_Opened;
};

} // namespace vq
