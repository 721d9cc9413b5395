/*
 * Checks how a tree of nodes is saved to an INI file and loaded again through
 * TkPTNStrategyProfile. A node's section is named by its path from the root, joined with dots; its
 * values are keys there, and its children are listed as ptn_Child1, ptn_Child2 and so on, which a
 * load follows downwards. The tests read and write the file directly as well, so they see its
 * exact bytes and not just what the store reports. The later ones make a save fail at various
 * points and expect the old file unchanged.
 */
#include "toolkit/frames/TkPTNStrategyProfile.h"

#include "platform/registry/RegistryTree.h"
#include "tests/support/TempDir.h"
#include "toolkit/frames/TkPersistentTreeNode.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>

namespace vq {
namespace {

using Node = TkPersistentTreeNode;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::string Value(Node& node, const std::string& key) {
    std::string text;
    node.GetValue(key, text, "<none>");
    return text;
}

// A tree of 300 values under WorkState: three frames of a hundred values each.
struct BigTree {
    // The factory is declared before root because root's initializer uses it.
    TkPTNFactory factory;
    Node* root = factory.CreateNode("WorkState", nullptr);

    // The mark goes into each value, so a value read back tells which save it came from: v99 of
    // the tree marked "second" is "second99".
    explicit BigTree(const std::string& mark) {
        for (int frame = 0; frame < 3; ++frame) {
            Node* node = factory.CreateNode("Frame" + std::to_string(frame), root);
            for (int i = 0; i < 100; ++i)
                node->SetValue("v" + std::to_string(i), mark + std::to_string(i), true);
        }
    }
};

class ProfileTree : public ::testing::Test {
protected:
    // The failure setting outlives a test, so it is cleared here even when an ASSERT leaves the
    // body early.
    void TearDown() override { SetWholeFileRenameFailure(0); }

    TempDir m_Folder;
    std::string m_File = m_Folder.File("work.wsp");
};

TEST_F(ProfileTree, SavesSectionsAndKeepsWhatOthersWrote) {
    WriteFile(m_File, "; written by hand\n[Foreign]\nkey=kept\n");
    TkPTNStrategyProfile store(m_File);
    Node root;
    Node child;
    ASSERT_EQ(root.Create("A", nullptr), 0);
    ASSERT_EQ(child.Create("B", &root), 0);
    root.SetValue("k", "v", true);
    ASSERT_EQ(root.Save(&store), 1);
    // The new section goes after the foreign text, comment included. The child has no values and
    // so gets no section of its own, only its ptn_Child1 entry in the parent.
    EXPECT_EQ(ReadFile(m_File), "; written by hand\n[Foreign]\nkey=kept\n[A]\nk=v\nptn_Child1=B\n");

    Node loaded;
    ASSERT_EQ(loaded.Create("A", nullptr), 0);
    EXPECT_EQ(loaded.Load(&store), 1) << "the child's own failed load is ignored";
    EXPECT_EQ(loaded.GetChildNames(), std::vector<std::string>{"B"});
    EXPECT_EQ(Value(loaded, "k"), "v");
    // The entry that lists a child is used up by the load and does not show as a value.
    EXPECT_EQ(Value(loaded, "ptn_Child1"), "<none>");

    Node missing;
    ASSERT_EQ(missing.Create("Nowhere", nullptr), 0);
    EXPECT_EQ(missing.Load(&store), 0);
}

TEST_F(ProfileTree, ValuesComeBackAsTheyWereSetAndWhatCannotIsRefused) {
    TkPTNStrategyProfile store(m_File);
    Node root;
    ASSERT_EQ(root.Create("WorkState_v1_1", nullptr), 0);
    Node frames;
    Node main;
    ASSERT_EQ(frames.Create("Frames", &root), 0);
    ASSERT_EQ(main.Create("MainFrame", &frames), 0);
    // Outer blanks and quotes are what INI readers tend to strip; the long and the empty value
    // test both ends of the length.
    const std::vector<std::string> kept = {
        " blank", "tail ", "\"quoted\"", "'single'", "a=b", std::string(5000, 'x'), ""};
    for (size_t i = 0; i < kept.size(); ++i)
        main.SetValue("v" + std::to_string(i), kept[i], true);
    ASSERT_EQ(root.Save(&store), 1);
    EXPECT_NE(ReadFile(m_File).find("[WorkState_v1_1.Frames.MainFrame]"), std::string::npos);

    Node loaded;
    ASSERT_EQ(loaded.Create("WorkState_v1_1", nullptr), 0);
    ASSERT_EQ(loaded.Load(&store), 1);
    Node* loadedMain = loaded.FindChild("Frames")->FindChild("MainFrame");
    ASSERT_NE(loadedMain, nullptr);
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(Value(*loadedMain, "v" + std::to_string(i)), kept[i]);

    // A line break in a value, or an equals sign or leading bracket in a key, would read back as
    // something else. The whole save is refused and the file stays as it was. The bad value is
    // then removed, so that each row fails for its own reason.
    const std::string before = ReadFile(m_File);
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"line", "one\ntwo"}, {"k=ey", "v"}, {"[k", "v"}, {"cr", "a\rb"}}) {
        main.SetValue(key, value, true);
        EXPECT_EQ(root.Save(&store), 0) << key;
        EXPECT_EQ(ReadFile(m_File), before) << key;
        main.RemoveValue(key);
    }
}

TEST_F(ProfileTree, DamagedFilesLoadAsFarAsTheyCanBeRead) {
    // Two entries naming Dup must give one child, and the line after the broken header still
    // belongs to Root.
    std::string text =
        "[Root]\nlong=" + std::string(300, 'L') +
        "\nButtons_BinCount=2147483647\nNegative_BinCount=-3\nOdd=BAC\nno equals sign\n"
        "ptn_Child1=Dup\nptn_Child2=Dup\nptn_Child3=Many\n[Broken header\nafter=1\n[Root.Many]\n";
    for (int i = 1; i <= 2000; ++i)
        text += "ptn_Child" + std::to_string(i) + "=Child-" + std::to_string(i) + "\n";
    // A second section or key of a name already seen is never read.
    text += "[Root.Many.Child-2000]\nx=y\nx=z\n[Root.Dup]\nd=1\n[root.dup]\nd=2\n";
    WriteFile(m_File, text);
    TkPTNStrategyProfile store(m_File);

    Node root;
    ASSERT_EQ(root.Create("Root", nullptr), 0);
    ASSERT_EQ(root.Load(&store), 1);
    EXPECT_EQ(Value(root, "long"), std::string(300, 'L'));
    EXPECT_EQ(Value(root, "after"), "1") << "a header without ] is no section";
    EXPECT_EQ(root.GetChildNames(), (std::vector<std::string>{"Dup", "Many"}));
    EXPECT_EQ(Value(*root.FindChild("Dup"), "d"), "1");
    Node* many = root.FindChild("Many");
    ASSERT_EQ(many->GetChildNames().size(), 2000u);
    EXPECT_EQ(many->GetChildNames().back(), "Child-2000");
    EXPECT_EQ(Value(*many->FindChild("Child-2000"), "x"), "y");
    // Outside a load the section's key list is asked of the file, in a buffer grown many times.
    TkPTNStrategy::Names keys;
    ASSERT_TRUE(store.ReadSectionKeys("Root.Many", keys));
    ASSERT_EQ(keys.size(), 2000u);
    EXPECT_EQ(keys.back(), "ptn_Child2000");

    std::unique_ptr<u8[]> bytes;
    // The 5 is a marker: refused reads must leave the count alone.
    u32 count = 5;
    EXPECT_EQ(root.GetBinaryValue("Buttons", &bytes, &count), Node::kOtherFailure);
    EXPECT_EQ(root.GetBinaryValue("Negative", &bytes, &count), Node::kOtherFailure);
    EXPECT_EQ(count, 5u);
    // Two letters make a byte, low half first, with A as 0: "BA" is 1. The C has no partner and is
    // dropped.
    ASSERT_EQ(root.GetBinaryValue("Odd", &bytes, &count), 0);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(bytes[0], 1);
}

// Counts the node and everything below it. The caller sets deepest to 0 and passes depth 0 for the
// root; the maximum is then carried through the whole walk.
size_t CountNodes(const Node& node, size_t depth, size_t& deepest) {
    deepest = std::max(deepest, depth);
    size_t count = 1;
    for (const auto& name : node.GetChildNames())
        count += CountNodes(*node.FindChild(name), depth + 1, deepest);
    return count;
}

TEST_F(ProfileTree, AFileCannotHoldALoadForever) {
    // Sections are found without regard to case, so children "a" and "A" share one section and
    // every level doubles the tree; a long chain goes deeper than any saved tree.
    std::string doubling;
    std::string section = "Doubling";
    // Without a limit, 40 doubling levels would come to 2^41 - 1 nodes, far more than could be
    // loaded.
    for (int level = 0; level < 40; ++level) {
        doubling += "[" + section + "]\nptn_Child1=a\nptn_Child2=A\n";
        section += ".a";
    }
    std::string chain;
    section = "Chain";
    for (int level = 0; level < 100; ++level) {
        chain += "[" + section + "]\nptn_Child1=c\n";
        section += ".c";
    }
    WriteFile(m_File, doubling + chain);
    TkPTNStrategyProfile store(m_File);
    const struct {
        const char* root;
        size_t nodes;
        size_t depth;
    } rows[] = {{"Doubling", TkPTNStrategy::kMostLoadedNodes, 13}, {"Chain", 64, 63}};
    for (const auto& row : rows) {
        Node root;
        ASSERT_EQ(root.Create(row.root, nullptr), 0);
        ASSERT_EQ(root.Load(&store), 1);
        size_t deepest = 0;
        const size_t loaded = CountNodes(root, 0, deepest);
        EXPECT_GE(loaded, row.nodes) << row.root;
        EXPECT_LE(loaded, size_t(TkPTNStrategy::kMostLoadedNodes) + 1) << row.root;
        EXPECT_LE(deepest, size_t(TkPTNStrategy::kDeepestTree)) << row.root;
        EXPECT_GE(deepest, row.depth) << row.root;
    }
}

TEST_F(ProfileTree, ASaveReachesTheFileWholeOrNotAtAll) {
    WriteFile(m_File, "[Other]\nx=1\n");
    TkPTNStrategyProfile store(m_File);
    BigTree first("first");
    ASSERT_EQ(first.root->Save(&store), 1);
    const std::string saved = ReadFile(m_File);

    BigTree second("second");
    // With the final rename failing, the save must answer 0 and leave the previous bytes in place.
    SetWholeFileRenameFailure(28);
    EXPECT_EQ(second.root->Save(&store), 0);
    SetWholeFileRenameFailure(0);
    EXPECT_EQ(ReadFile(m_File), saved);

    const uint64_t writes = WholeFileWriteCount(m_File);
    EXPECT_EQ(second.root->Save(&store), 1);
    // All 300 values reach the file in a single write, not one for each value.
    EXPECT_EQ(WholeFileWriteCount(m_File), writes + 1);
    EXPECT_EQ(ReadFile(m_File).find("[Other]\nx=1\n"), 0u);

    // A second store on the same file saves another root. It must add its own section without
    // bringing back old WorkState values, which the reread checks.
    TkPTNStrategyProfile other(m_File);
    TkPTNFactory factory;
    Node* workspace = factory.CreateNode("Another", nullptr);
    workspace->SetValue("w", "1", true);
    EXPECT_EQ(workspace->Save(&other), 1);
    EXPECT_EQ(WholeFileWriteCount(m_File), writes + 2);
    Node reread;
    ASSERT_EQ(reread.Create("WorkState", nullptr), 0);
    ASSERT_EQ(reread.Load(&store), 1);
    EXPECT_EQ(Value(*reread.FindChild("Frame2"), "v99"), "second99");
}

TEST_F(ProfileTree, ASaveThatGetsNoBatchWritesNothing) {
    WriteFile(m_File, "[Other]\nx=1\n");
    TkPTNStrategyProfile store(m_File);
    BigTree tree("t");
    // While this batch is open on the file, the save cannot get one of its own. Committing it
    // empty changes nothing.
    WriteBatch held = WriteBatch::Profile(m_File);
    ASSERT_TRUE(held.IsOpen());
    EXPECT_EQ(tree.root->Save(&store), 0);
    EXPECT_TRUE(held.Commit());
    EXPECT_EQ(ReadFile(m_File), "[Other]\nx=1\n");

    // A folder in the file's place cannot be read as a file, and a path in a missing folder cannot
    // be written; both saves must answer 0.
    std::filesystem::create_directory(m_Folder.File("folder.wsp"));
    TkPTNStrategyProfile unreadable(m_Folder.File("folder.wsp"));
    EXPECT_EQ(tree.root->Save(&unreadable), 0);
    TkPTNStrategyProfile nowhere(m_Folder.File("missing/work.wsp"));
    EXPECT_EQ(tree.root->Save(&nowhere), 0);
}

// Fails partway through the values of its second frame.
class ThrowingProfile : public TkPTNStrategyProfile {
public:
    using TkPTNStrategyProfile::TkPTNStrategyProfile;
    // Counts calls over the life of the store and throws at the 150th alone, when more than a
    // hundred have already gone through.
    bool WriteValue(const Names& path, const std::string& key, const std::string& value) override {
        if (++m_Writes == 150) throw std::runtime_error("store gone");
        return TkPTNStrategyProfile::WriteValue(path, key, value);
    }

private:
    int m_Writes = 0;
};

TEST_F(ProfileTree, ASaveThatThrowsLeavesNoBatchAndNoChange) {
    WriteFile(m_File, "[Other]\nx=1\n");
    ThrowingProfile store(m_File);
    BigTree tree("t");
    // The exception must reach the caller instead of becoming a 0, and what was written before it
    // must not show in the file. A batch left open would make the plain save below fail.
    EXPECT_THROW(tree.root->Save(&store), std::runtime_error);
    EXPECT_EQ(ReadFile(m_File), "[Other]\nx=1\n");
    TkPTNStrategyProfile plain(m_File);
    EXPECT_EQ(tree.root->Save(&plain), 1) << "the thrown save left no batch open";
}

} // namespace
} // namespace vq
