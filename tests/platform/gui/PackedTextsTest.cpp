#include "platform/gui/PackedTexts.h"

#include <gtest/gtest.h>
#include <vector>

namespace vq::test {
namespace {

// The texts of every cell up to `count`, with a null one read as "<null>".
std::vector<QString> Cells(const PackedTexts& texts, int count) {
    std::vector<QString> out;
    for (int column = 0; column < count; ++column) {
        const QString text = texts.Get(column);
        out.push_back(text.isNull() ? QStringLiteral("<null>") : text);
    }
    return out;
}

TEST(PackedTextsTest, EachCellKeepsItsOwnTextWhileItsNeighboursChange) {
    const QString longText(300, QChar('x'));
    PackedTexts texts;
    EXPECT_TRUE(texts.Get(0).isNull());
    EXPECT_TRUE(texts.Set(0, "Active"));
    EXPECT_TRUE(texts.Set(3, "Fri 18 Dec"));      // past the row's end: cells 1 and 2 have none
    EXPECT_TRUE(texts.Set(1, longText));          // a length of two bytes
    EXPECT_TRUE(texts.Set(2, ""));                // empty is not null
    EXPECT_TRUE(texts.Set(4, u8"Grüße ✓"));       // several bytes a character
    EXPECT_EQ(Cells(texts, 6), (std::vector<QString>{"Active", longText, "", "Fri 18 Dec", u8"Grüße ✓", "<null>"}));
    EXPECT_FALSE(texts.Get(2).isNull());

    EXPECT_TRUE(texts.Set(1, "short"));           // shrinks in the middle
    EXPECT_TRUE(texts.Set(0, QString()));         // cleared
    EXPECT_EQ(Cells(texts, 5), (std::vector<QString>{"<null>", "short", "", "Fri 18 Dec", u8"Grüße ✓"}));
}

TEST(PackedTextsTest, SettingWhatACellHoldsAlreadyChangesNothing) {
    PackedTexts texts;
    EXPECT_FALSE(texts.Set(2, QString()));        // none past the end is what it has
    EXPECT_FALSE(texts.Set(-1, "a"));
    EXPECT_TRUE(texts.Get(-1).isNull());
    EXPECT_TRUE(texts.Set(1, "b"));
    EXPECT_FALSE(texts.Set(1, "b"));
    EXPECT_FALSE(texts.Set(0, QString()));
    EXPECT_TRUE(texts.Set(0, ""));                // null to empty is a change
    EXPECT_FALSE(texts.Set(0, ""));
    EXPECT_EQ(Cells(texts, 2), (std::vector<QString>{"", "b"}));
}

} // namespace
} // namespace vq::test
