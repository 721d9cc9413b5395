/*
 * Opens an import only when none is open, and ends only the one it opened.
 */
#include "netmodel/ImportScope.h"

#include "netmodel/Environment.h"

namespace vq {

ImportScope::ImportScope(Environment& model) : m_Model(model), m_Opened(!model.IsImportOpen()) {
    if (m_Opened) m_Model.BeginImport();
}

ImportScope::~ImportScope() {
    if (m_Opened) m_Model.EndImport();
}

} // namespace vq
