#pragma once

#include "toolkit/frames/TkWorkspaceManagerEx.h"

namespace vq {

// The program's workspaces: besides the toolkit's frames and bars, a workspace carries the
// identity of the configuration database it was saved with and the whole shortcut panel, and
// restores its windows only for that database.
class OstrelixWorkspaceManager : public TkWorkspaceManagerEx {
    VQ_DECLARE_RUNTIME_CLASS(OstrelixWorkspaceManager)
public:
    BOOL LoadFrames(TkPersistentTreeNode* root, CFrameWnd** activeChild) override;
    BOOL SaveFrames(TkPTNFactory* factory, TkPersistentTreeNode* root) override;
    void OnWorkspaceOpened(TkPersistentTreeNode* root, const std::string& name) override;
    void OnWorkspaceSaving(TkPTNFactory* factory, TkPersistentTreeNode* root, const std::string& name) override;
};

} // namespace vq
