/*
 * Formats numbers into the cell's text through a fixed buffer of 96 characters, where snprintf
 * cuts longer output short instead of overrunning it.
 */
#include "displays/CDisplayString.h"

#include <cstdio>

namespace vq {

namespace {

template <typename... Values> std::string Printed(const char* format, Values... values) {
    char text[96];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

} // namespace

void CDisplayString::SetNumber(double value) {
    m_Text = Printed("%9.9g", value);
}

void CDisplayString::SetShare(double value, double total) {
    // 50 of 200 gives 25; a total of zero never reaches the division.
    const double share = value > 0 && total > 0 ? value / total * 100 : 0.0;
    m_Text = Printed("%9.9g (%.0f%%)", value, share);
}

void CDisplayString::SetFixed(double value, bool percent) {
    m_Text = Printed(percent ? "%.2f%%" : "%.2f", value);
}

} // namespace vq
