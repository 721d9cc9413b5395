/*
 * Checks that the clipboard layer gives back what was set in it byte for byte, and that data put
 * on Qt's own clipboard shows up as numbered formats. Writing happens between OpenClipboard and
 * CloseClipboard, while contents are also read after closing. Both tests share the one clipboard
 * of the process, so they empty it before setting anything.
 */
#include "platform/gui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

namespace vq {
namespace {

TEST(Clipboard, TextAndRegisteredFormatsRoundTripByteForByte) {
    const UINT format = RegisterClipboardFormat("VQ_TEST_ITEMS");
    EXPECT_GE(format, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("VQ_TEST_ITEMS"), format);
    EXPECT_NE(RegisterClipboardFormat("VQ_TEST_OTHER"), format);
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);

    // The length is given because the second byte is zero, where a string built from the bare
    // literal would end.
    const std::string binary("\x01\x00\xFF\x7F", 4);
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_FALSE(OpenClipboard(0));
    ASSERT_TRUE(EmptyClipboard());
    // The literal is split so that the b is not read as a further hex digit of the escape.
    EXPECT_TRUE(SetClipboardData(CF_TEXT, "a\xC2\xB0"
                                          "b"));
    EXPECT_TRUE(SetClipboardData(format, binary));
    EXPECT_FALSE(SetClipboardData(0xBFFF, "x"));
    ASSERT_TRUE(CloseClipboard());

    EXPECT_EQ(GetClipboardData(CF_TEXT), "a\xC2\xB0"
                                         "b");
    EXPECT_EQ(GetClipboardData(format), binary);
    EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormat("VQ_TEST_OTHER")));

    // Text that is not UTF-8 keeps its bytes too; writing needs an open clipboard.
    EXPECT_FALSE(SetClipboardData(CF_TEXT, "closed"));
    ASSERT_TRUE(OpenClipboard(0));
    // Emptying also drops the registered format set earlier, as the last check confirms.
    EmptyClipboard();
    SetClipboardData(CF_TEXT, "a\xB0"
                              "b");
    CloseClipboard();
    EXPECT_EQ(GetClipboardData(CF_TEXT), "a\xB0"
                                         "b");
    EXPECT_FALSE(IsClipboardFormatAvailable(format));
}

TEST(Clipboard, FormatsAreEnumeratedInTheOrderTheyWereSetAnotherProgramsByName) {
    const UINT first = RegisterClipboardFormat("VQ_TEST_FIRST");
    const UINT second = RegisterClipboardFormat("VQ_TEST_SECOND");
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    EXPECT_EQ(EnumClipboardFormats(0), 0u);
    // Set against the order of registration, so a walk sorted by number would fail.
    SetClipboardData(second, "2");
    SetClipboardData(first, "1");
    EXPECT_EQ(EnumClipboardFormats(0), second);
    EXPECT_EQ(EnumClipboardFormats(second), first);
    EXPECT_EQ(EnumClipboardFormats(first), 0u);
    EXPECT_EQ(EnumClipboardFormats(0xC7FF), 0u) << "a format not held ends the walk";
    CloseClipboard();
    EXPECT_EQ(EnumClipboardFormats(0), 0u) << "a closed clipboard enumerates nothing";

    // What another program put there arrives as MIME types only.
    auto* mime = new QMimeData;
    mime->setData("application/x-other", "?");
    mime->setData("application/x-vorquel-format;name=VQ_TEST_FOREIGN", "f");
    mime->setText("t");
    QGuiApplication::clipboard()->setMimeData(mime);
    ASSERT_TRUE(OpenClipboard(0));
    // The type application/x-other yields no format, so the walk starts at the named one.
    const UINT foreign = EnumClipboardFormats(0);
    EXPECT_EQ(foreign, RegisterClipboardFormat("VQ_TEST_FOREIGN"));
    EXPECT_EQ(EnumClipboardFormats(foreign), UINT(CF_TEXT));
    EXPECT_EQ(EnumClipboardFormats(CF_TEXT), 0u);
    CloseClipboard();
}

} // namespace
} // namespace vq
