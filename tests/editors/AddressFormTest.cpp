// The IP address form the device editor accepts: four numbers 0-255 joined by dots, nothing more.
#include "editors/ConfigDeviceView.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

TEST(AddressFormTest, OnlyFourNumbersFromZeroTo255JoinedByDots) {
    struct Case {
        const char* text;
        bool accepted;
    };
    // Being in range is not enough: "01" and "00" are refused for their leading zero while a lone
    // "0" passes. Spaces, signs, empty parts and a fourth digit are refused as well, so the text
    // has to match from its first character to its last.
    const Case cases[] = {
        {"0.0.0.0", true},       {"255.255.255.255", true}, {"10.0.0.1", true},     {"192.168.100.9", true},
        {"256.0.0.1", false},    {"1.2.3.999", false},      {"1.2.3", false},       {"1.2.3.4.5", false},
        {"1..2.3", false},       {"1.2.3.4.", false},       {".1.2.3.4", false},    {" 1.2.3.4", false},
        {"1.2.3.4 ", false},     {"01.2.3.4", false},       {"1.2.3.00", false},    {"+1.2.3.4", false},
        {"1.2.3.-4", false},     {"1234.1.1.1", false},     {"", false},            {"a.b.c.d", false},
    };
    // The quotes in the failure message make a leading or trailing space, or an empty text,
    // visible.
    for (const Case& c : cases) EXPECT_EQ(IsDottedQuad(c.text), c.accepted) << '"' << c.text << '"';
}

} // namespace
} // namespace vq
