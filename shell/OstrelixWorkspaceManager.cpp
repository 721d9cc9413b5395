/*
 * Stores in each workspace the path and name of the open configuration together with the bars and
 * items of the shortcut panel, and reads them back. Saving puts the identity on the root node and
 * the panel in a subtree of zero-padded index names; opening turns that subtree into a setup
 * object and hands it to the application. Loading frames first compares the stored identity with
 * the configuration now open and refuses on a difference. The saving and opening overrides do
 * their own part and then call the toolkit's version, whether or not there was anything of their
 * own to do.
 */
#include "shell/OstrelixWorkspaceManager.h"

#include "shell/COstrelixApp.h"
#include "shell/ShortcutSetup.h"
#include "shell/ShortcutWindow.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "toolkit/frames/TkPersistentTreeNode.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(OstrelixWorkspaceManager, TkWorkspaceManagerEx)

namespace {

constexpr const char* kPathKey = "Path";
constexpr const char* kNameKey = "Name";
constexpr const char* kConfigurationNode = "Configuration";
constexpr const char* kShortcutNode = "SHORTCUT";
constexpr const char* kBarCountKey = "BARCOUNT";
constexpr const char* kActiveBarKey = "ACTIVEBAR";
constexpr const char* kTitleKey = "TITLE";
constexpr const char* kItemCountKey = "ITEMCOUNT";
constexpr const char* kTypeKey = "TYPE";

// Pads to at least four digits and never cuts: 7 gives "0007" and 12345 gives "12345". Writer and
// reader both use it, so the format must change for both or saved panels are no longer found.
std::string IndexName(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "%.4d", index);
    return name;
}

// Null when there is no application object or it is of another class; the callers test for that
// before they use it.
COstrelixApp* TheApp() {
    return dynamic_cast<COstrelixApp*>(AfxGetApp());
}

// The saved type of a kind: kind + 1 for the interfaces, classes and log groups, 1 for a device
// and anything else.
int TypeOfKind(int kind) {
    // Kind 4, the last one, is saved as 5. A new kind needs kLastKind raised here and the range in
    // KindOfType widened with it, or it comes back as 0.
    constexpr int kLastKind = 4;
    return kind >= ExplorerInfo::kNetwork && kind <= kLastKind ? kind + 1 : 1;
}

// The reverse of TypeOfKind: types 2 to 5 give kinds 1 to 4, and type 1 or a number outside the
// range gives 0.
int KindOfType(int type) {
    return type >= 2 && type <= 5 ? type - 1 : 0;
}

// The children named by index below `count`, in index order. A count is only a bound: a damaged
// or hand-edited count must not make the reader walk billions of absent indexes, so the children
// that exist are visited instead.
std::vector<TkPersistentTreeNode*> IndexedChildren(const TkPersistentTreeNode& node, i32 count) {
    std::vector<std::pair<int, TkPersistentTreeNode*>> found;
    for (const std::string& name : node.GetChildNames()) {
        // Nine digits reach 999999999 at most, which fits an int, so std::stoi below cannot throw
        // for a name that is too large.
        constexpr std::size_t kLongestIndex = 9;
        if (name.size() < 4 || name.size() > kLongestIndex || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int index = std::stoi(name);
        // Turning the number back into a name rejects other spellings: "00012" reads as 12, but
        // IndexName(12) is "0012". A zero or negative count lets no child through.
        if (IndexName(index) == name && index < count) found.emplace_back(index, node.FindChild(name));
    }
    // Sorted by number because text order fails past four digits: "10000" comes before "9999" as
    // text.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TkPersistentTreeNode*> children;
    for (const auto& [index, child] : found)
        children.push_back(child);
    return children;
}

// Writes the counts next to the nodes they bound; ReadShortcuts ignores children at or beyond a
// count.
void SaveShortcuts(TkPTNFactory& factory, TkPersistentTreeNode& root, ShortcutWindow* window) {
    TkPersistentTreeNode* shortcuts = factory.CreateNode(kShortcutNode, &root);
    if (!shortcuts) return;
    // A bar count of 0 makes ReadShortcuts return null, so opening such a workspace leaves the
    // application's shortcut setup alone.
    if (!window) {
        shortcuts->SetIntValue(kBarCountKey, 0, true);
        return;
    }
    TkShortcutBar& bars = window->GetShortcutBar();
    shortcuts->SetIntValue(kBarCountKey, bars.GetBarCount(), true);
    shortcuts->SetIntValue(kActiveBarKey, bars.GetActiveIndex(), true);
    for (int bar = 0; bar < bars.GetBarCount(); ++bar) {
        TkPersistentTreeNode* barNode = factory.CreateNode(IndexName(bar), shortcuts);
        const TkListBar* list = window->GetListBar(bar);
        // A bar without a list keeps its index but gets no title here, and the reader passes over
        // bars without one. Later bars keep their own numbers.
        if (!barNode || !list) continue;
        barNode->SetValue(kTitleKey, list->GetLabel(), true);
        barNode->SetIntValue(kItemCountKey, list->GetItemCount(), true);
        for (int item = 0; item < list->GetItemCount(); ++item) {
            TkPersistentTreeNode* itemNode = factory.CreateNode(IndexName(item), barNode);
            const ShortcutInfo* info = window->GetInfo(bar, item);
            if (!itemNode || !info) continue;
            // The object's own name: the item's text carries the status suffix.
            itemNode->SetValue(kTitleKey, info->m_Object ? info->m_Object->m_Name : info->m_Name, true);
            itemNode->SetIntValue(kTypeKey, TypeOfKind(info->m_Kind), true);
        }
    }
}

// Null means that no panel was saved. Otherwise the setup holds the bars and items that could be
// read, and a bad entry costs only itself.
std::unique_ptr<ShortcutSetupMain> ReadShortcuts(TkPersistentTreeNode& root) {
    TkPersistentTreeNode* shortcuts = root.FindChild(kShortcutNode);
    if (!shortcuts) return nullptr;
    i32 barCount = 0;
    shortcuts->GetIntValue(kBarCountKey, barCount, 0);
    if (barCount == 0) return nullptr;
    i32 active = 0;
    shortcuts->GetIntValue(kActiveBarKey, active, 0);
    auto setup = std::make_unique<ShortcutSetupMain>();
    setup->activeBar = active;
    for (TkPersistentTreeNode* barNode : IndexedChildren(*shortcuts, barCount)) {
        ShortcutSetupBar bar;
        barNode->GetValue(kTitleKey, bar.title, "");
        // A missing title and an empty one look the same here, since "" is the default.
        if (bar.title.empty()) continue;
        i32 itemCount = 0;
        barNode->GetIntValue(kItemCountKey, itemCount, 0);
        for (TkPersistentTreeNode* itemNode : IndexedChildren(*barNode, itemCount)) {
            ShortcutSetupItem item;
            i32 type = 0;
            itemNode->GetValue(kTitleKey, item.name, "");
            itemNode->GetIntValue(kTypeKey, type, 0);
            // Type 0 is the default for an absent key, so an item needs both a name and a type to
            // be kept.
            if (item.name.empty() || type == 0) continue;
            item.type = KindOfType(type);
            bar.items.push_back(std::move(item));
        }
        // A bar whose items were all dropped is still added, so an empty bar survives a save and a
        // load.
        setup->bars.push_back(std::move(bar));
    }
    return setup;
}

} // namespace

void OstrelixWorkspaceManager::OnWorkspaceSaving(TkPTNFactory* factory, TkPersistentTreeNode* root,
                                                 const std::string& name) {
    COstrelixApp* app = TheApp();
    if (factory && root && app) {
        // The path and name go on the root itself, not into this node, and LoadFrames looks for
        // them there.
        factory->CreateNode(kConfigurationNode, root);
        root->SetValue(kPathKey, app->GetSystemDoc().GetPath(), true);
        root->SetValue(kNameKey, app->GetSystemDoc().GetName(), true);
        SaveShortcuts(*factory, *root, app->GetShortcutWindow());
    }
    TkWorkspaceManagerEx::OnWorkspaceSaving(factory, root, name);
}

void OstrelixWorkspaceManager::OnWorkspaceOpened(TkPersistentTreeNode* root, const std::string& name) {
    COstrelixApp* app = TheApp();
    if (root && app)
        if (std::unique_ptr<ShortcutSetupMain> setup = ReadShortcuts(*root)) app->SetShortcutSetup(std::move(setup));
    TkWorkspaceManagerEx::OnWorkspaceOpened(root, name);
}

BOOL OstrelixWorkspaceManager::LoadFrames(TkPersistentTreeNode* root, CFrameWnd** activeChild) {
    COstrelixApp* app = TheApp();
    // Presence is tested apart from the value: with the "" defaults below, a workspace lacking
    // these pairs would match a configuration whose path and name are empty.
    if (!root || !app || !root->FindPair(kPathKey) || !root->FindPair(kNameKey)) return FALSE;
    std::string path;
    std::string name;
    root->GetValue(kPathKey, path, "");
    root->GetValue(kNameKey, name, "");
    // The windows of a workspace saved with another configuration would show objects it lacks.
    if (path != app->GetSystemDoc().GetPath() || name != app->GetSystemDoc().GetName()) return FALSE;
    return TkWorkspaceManagerEx::LoadFrames(root, activeChild);
}

BOOL OstrelixWorkspaceManager::SaveFrames(TkPTNFactory* factory, TkPersistentTreeNode* root) {
    return TkWorkspaceManagerEx::SaveFrames(factory, root);
}

} // namespace vq
