/*
 * Checks how typed columns take, refuse, cut and print values, and how a table sums up its
 * columns. The same conversion exists in two forms, SetVariant for a single column and Fit for
 * batched rows, and one test runs both on the same values to keep them in step. The rest covers
 * formats that do not suit a column's kind, and tables with no columns or two.
 */
#include "history/FieldSupport.h"

#include "history/FieldSupportADO.h"
#include "history/FieldSupportDAO.h"
#include "history/TableSupport.h"
#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace vq::history {
namespace {

// The default branch makes the text column, the only kind that uses the capacity.
std::unique_ptr<FieldSupport> MakeColumn(int kind, int capacity = 48) {
    switch (kind) {
    case ShortValue:
        return std::make_unique<ShortFieldDAO>(1, "S");
    case IntValue:
        return std::make_unique<IntFieldDAO>(1, "I");
    case DoubleValue:
        return std::make_unique<DoubleFieldDAO>(1, "D");
    case DateValue:
        return std::make_unique<DateFieldDAO>(1, "T");
    case ByteValue:
        return std::make_unique<ByteFieldDAO>(1, "B");
    default:
        return std::make_unique<TextFieldDAO>(1, "X", capacity);
    }
}

// Reads the length of each character from its lead byte and requires that many bytes, the rest of
// the form 10xxxxxx. That is enough to notice a character cut in two; overlong forms are not
// looked for.
bool IsValidUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80         ? 1
                              : (lead >> 5) == 6  ? 2
                              : (lead >> 4) == 14 ? 3
                              : (lead >> 3) == 30 ? 4
                                                  : 0;
        // Length 0 means a byte that cannot start a character; the second test catches a character
        // that runs past the end.
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

TEST(FieldSupportTest, SetVariantConvertsOnlyWhatTheKindHolds) {
    std::string twoByte;
    for (int i = 0; i < 150; ++i)
        twoByte += "\xC3\xA9"; // é, 300 bytes
    struct Case {
        int kind;
        Variant value;
        const char* stored; // nullptr: refused
    };
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The range is
    // checked after rounding, so 32767.5 becomes 32768 and is refused for a short. 9.3e18 lies
    // above the 64-bit limit of about 9.22e18. The date prints with one decimal, so 45000.25 shows
    // as 45000.2.
    const Case cases[] = {
        {IntValue, "12", "12"},         {IntValue, "12x", nullptr},
        {IntValue, "abc", nullptr},     {IntValue, "", nullptr},
        {IntValue, " 12", nullptr},     {IntValue, "2.5", "2"},
        {IntValue, 2.5, "2"},           {IntValue, 3.5, "4"},
        {IntValue, -2.5, "-2"},         {IntValue, int64_t{3000000000}, "3000000000"},
        {IntValue, 9.3e18, nullptr},    {ShortValue, 70000, nullptr},
        {ShortValue, -32768, "-32768"}, {ShortValue, "32767", "32767"},
        {ShortValue, 32767.5, nullptr}, {ByteValue, 256, nullptr},
        {ByteValue, -1, nullptr},       {ByteValue, 255, "0xff"},
        {DoubleValue, "2.5", "2.5"},    {DoubleValue, "1e999", nullptr},
        {DoubleValue, 7, "7"},          {DateValue, 45000.25, "45000.2"},
        {TextValue, 12, "12"},          {TextValue, 2.5, "2.5"},
    };
    for (const auto& c : cases) {
        auto column = MakeColumn(c.kind);
        SCOPED_TRACE(std::string(column->m_Name) + " " + column->ToString());
        if (c.stored == nullptr) {
            // A refused value must leave the old one in place.
            const std::string before = column->ToString();
            EXPECT_THROW(column->SetVariant(c.value), db::DatabaseError);
            EXPECT_EQ(column->ToString(), before);
        } else {
            column->SetVariant(c.value);
            EXPECT_EQ(column->ToString(), c.stored);
        }
    }
    for (int kind : {ShortValue, IntValue, DoubleValue, DateValue, ByteValue, TextValue}) {
        auto column = MakeColumn(kind);
        EXPECT_THROW(column->SetVariant(Variant()), db::DatabaseError) << kind;
        EXPECT_THROW(column->SetVariant(Variant::Blob()), db::DatabaseError) << kind;
    }

    auto text = MakeColumn(TextValue, 48);
    text->SetVariant(std::string(60, 'a'));
    // One of the 48 is reserved for the terminator, which leaves 47 characters.
    EXPECT_EQ(text->ToString(), std::string(47, 'a'));
    text->SetVariant(std::string(47, 'b'));
    EXPECT_EQ(text->ToString(), std::string(47, 'b'));
    auto name = MakeColumn(TextValue, 255);
    name->SetVariant(twoByte);
    // A capacity of 255 leaves 254 bytes, which is exactly 127 characters of two bytes.
    EXPECT_EQ(name->ToString().size(), 254u);
    EXPECT_TRUE(IsValidUtf8(name->ToString()));
    name->SetVariant("a" + twoByte);
    // The leading a shifts the pairs: 1 + 126 * 2 = 253, and one more pair would need 255 bytes.
    // The cut falls back to a whole character.
    EXPECT_EQ(name->ToString().size(), 253u);
    EXPECT_TRUE(IsValidUtf8(name->ToString()));
}

// A batched row must store exactly what the same values stored through the columns would.
TEST(FieldSupportTest, FitGivesWhatSetVariantStores) {
    std::string twoByte;
    for (int i = 0; i < 150; ++i)
        twoByte += "\xC3\xA9";
    // Brings a batch value into the form SetVariant takes, so that the results of both ways can be
    // compared.
    auto asVariant = [](const db::BatchValue& value) {
        switch (value.kind) {
        case db::BatchValue::Kind::Integer:
            return Variant(value.integer);
        case db::BatchValue::Kind::Real:
            return Variant(value.number);
        case db::BatchValue::Kind::Text:
            break;
        }
        return Variant(std::string(value.text));
    };
    // Named variables rather than temporaries, so the text lives as long as the cases that refer
    // to it.
    const std::string longName = "a" + twoByte, tooLong(60, 'a'), fits(47, 'b');
    // The kind of what Fit gives decides how SQLite stores it, so a real meant for an integer
    // column must come back an integer, an integer for a real column a real.
    const std::pair<int, db::BatchValue> cases[] = {
        {IntValue, 2.5},
        {IntValue, "12"},
        {ShortValue, int64_t{70000}},
        {ByteValue, int64_t{255}},
        {DoubleValue, int64_t{7}},
        {DateValue, 45000.25},
        {TextValue, "eth0"},
        {TextValue, tooLong},
        {TextValue, fits},
        {TextValue, ""},
        {IntValue, int64_t{1} << 40},
        {DoubleValue, 0.1},
        {ShortValue, int64_t{5}},
    };
    int number = 0;
    for (const auto& [kind, value] : cases) {
        auto column = MakeColumn(kind);
        SCOPED_TRACE(std::string(column->m_Name) + ", case " + std::to_string(number++));
        // Stays empty when SetVariant refuses the value, as with 70000 for a short; Fit then has
        // to throw as well.
        std::optional<Variant> stored;
        try {
            column->SetVariant(asVariant(value));
            stored = column->GetVariant();
        } catch (const db::DatabaseError&) {
        }
        if (stored)
            EXPECT_EQ(asVariant(column->Fit(value)), *stored);
        else
            EXPECT_THROW(column->Fit(value), db::DatabaseError);
        // A row skips Fit for what the batch takes as is: a value the column keeps as it is, which
        // it must store unchanged, or an integer that Fit would only turn into its double, which
        // the batch files alike (InsertBatchTest).
        if (column->BatchTakesAsIs(value.kind)) {
            // An integer 7 for a double column is the case where the kinds differ: Fit gives the
            // real 7.0, and the batch may still take the integer.
            const db::BatchValue fitted = column->Fit(value);
            if (fitted.kind == value.kind) {
                ASSERT_TRUE(stored.has_value());
                EXPECT_EQ(*stored, asVariant(value));
            } else {
                ASSERT_EQ(value.kind, db::BatchValue::Kind::Integer);
                ASSERT_EQ(fitted.kind, db::BatchValue::Kind::Real);
                EXPECT_EQ(fitted.number, double(value.integer));
            }
        }
    }
    auto name = MakeColumn(TextValue, 255);
    name->SetVariant(longName);
    EXPECT_EQ(asVariant(name->Fit(longName)), name->GetVariant());
    // A text column refuses numbers here: their text would have nowhere to live.
    EXPECT_THROW(name->Fit(int64_t{12}), db::DatabaseError);
}

TEST(FieldSupportTest, FormatsRenderTheKindOrGiveInvalid) {
    ByteFieldDAO byte(1, "B");
    struct Case {
        uint8_t value;
        const char* text;
    };
    // Zero prints as 00, without the 0x that other values get.
    for (const Case& c : {Case{0x1f, "0x1f"}, Case{5, "0x5"}, Case{0, "00"}}) {
        *byte.m_Value = c.value;
        EXPECT_EQ(byte.ToString(), c.text);
    }
    DateFieldDAO date(1, "EndTime");
    *date.m_Value = 46000.123456789;
    EXPECT_EQ(date.ToString(), "46000.1");
    IntFieldDAO key(1, "Key");
    *key.m_Value = (int64_t{1} << 40) + 1;
    // The value is 2 to the power of 40 plus 1, so it would lose its upper part if any step went
    // through 32 bits.
    EXPECT_EQ(key.ToString(), "1099511627777");
    EXPECT_EQ(key.ToString("%llx"), "10000000001");
    ShortFieldDAO small(1, "S");
    *small.m_Value = -5;
    EXPECT_EQ(small.ToString(), "-5");

    // A format of another kind would make printf read the wrong type.
    EXPECT_EQ(key.ToString("%s"), "<<invalid>>");
    // Even %d is refused for this column, because it reads an int while the value has 64 bits.
    EXPECT_EQ(key.ToString("%d"), "<<invalid>>");
    EXPECT_EQ(date.ToString("%d %d"), "<<invalid>>");
    // A doubled percent sign is literal text and does not count as a conversion.
    EXPECT_EQ(date.ToString("100%% %.2f"), "100% 46000.12");

    int64_t slot = 7;
    int32_t status = 0;
    // This kind of column reads its value and status through pointers, so changing the variables
    // changes what it prints. With a status of 1 the 7 in the slot is no longer shown.
    IntFieldADO column(1, "Key", kIntFormat, &slot, &status);
    EXPECT_EQ(column.ToString(), "7");
    status = 1;
    EXPECT_EQ(column.ToString(), "<<invalid>>");
}

class NoColumns : public TableSupport {
public:
    const char* GetName() const override { return "Empty"; }
    int GetFieldCount() const override { return 0; }
    bool CreateFields() override { return true; }
};

// m_Fields points at the object's own members, so a copy would still refer to the columns of the
// first object.
class TwoColumns : public TableSupport {
public:
    const char* GetName() const override { return "Two"; }
    int GetFieldCount() const override { return 2; }
    bool CreateFields() override {
        m_Fields = {&m_Key, &m_Name};
        ClearFields();
        return true;
    }
    IntFieldDAO m_Key{1, "Key"};
    TextFieldDAO m_Name{2, "Name", 8};
};

TEST(TableSupportTest, AllValidAndToString) {
    NoColumns empty;
    ASSERT_TRUE(empty.Init(true));
    // With no columns nothing could be invalid, yet the answer is false, so an empty table never
    // passes for a valid row.
    EXPECT_FALSE(empty.AllValid());
    EXPECT_EQ(empty.ToString("<", "=", ">", true), "");

    TwoColumns two;
    ASSERT_TRUE(two.Init(false));
    EXPECT_TRUE(two.m_System);
    *two.m_Key.m_Value = 3;
    two.m_Name.SetVariant("abc");
    two.m_Key.m_Valid = true;
    // The name already has a value but still counts as not valid: SetVariant does not set the
    // flag, the test does so itself below.
    EXPECT_FALSE(two.AllValid());
    two.m_Name.m_Valid = true;
    EXPECT_TRUE(two.AllValid());
    EXPECT_EQ(two.ToString("[", "=", "]", true), "[Key=3]\n[Name=abc]\n");
    // Clearing resets the values as well as the flags, which is why the key prints 0 and the name
    // nothing.
    two.ClearFields();
    EXPECT_FALSE(two.AllValid());
    // A null prefix is allowed and adds nothing; without the last argument the columns follow each
    // other with no newline.
    EXPECT_EQ(two.ToString(nullptr, ":", ";"), "Key:0;Name:;");
}

} // namespace
} // namespace vq::history
