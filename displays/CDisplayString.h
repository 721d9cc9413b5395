#pragma once

#include <string>
#include <string_view>

namespace vq {

// One formatted text cell of the display views.
class CDisplayString {
public:
    // "%9.9g".
    void SetNumber(double value);
    // "%9.9g (%.0f%%)": the value with its share of the total, 0 unless both are above 0.
    void SetShare(double value, double total);
    // "%.2f", or "%.2f%%" as a percentage.
    void SetFixed(double value, bool percent);
    void SetText(std::string_view text) { m_Text = text; }
    void Clear() { m_Text.clear(); }
    const std::string& Get() const { return m_Text; }

private:
    std::string m_Text;
};

} // namespace vq
