/*
 * Labels a linear axis of numbers. BuildLabels measures the texts, searches upward for a step
 * whose labels keep clear of each other, then walks the range and places one label per tick,
 * reusing the labels of the previous build through LabelAt before TrimLabels drops the surplus.
 * FinishBuild then turns the labels to suit the axis. The measuring helpers use the font currently
 * selected in the drawing DC, so SelectMeasuringFont has to run before them, and its caller must
 * select the returned font back.
 */
#include "chart/ChartDecimalScale.h"

#include "chart/Chart.h"
#include "chart/ChartGeometry.h"
#include "platform/gui/Gdi.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace vq {
namespace {

constexpr double kQuarterTurn = 1.5707963;
constexpr double kHalfTurn = 3.1415926;
constexpr double kFullTurn = 6.2831852;
constexpr double kDegreesPerRadian = 57.295780490442965;

// Rounding also absorbs the shortened turn constants: an offset of -9.9999999 becomes -10, where
// plain truncation would give -9.
int RoundHalfUp(double value) {
    return TruncToInt(std::floor(value + 0.5));
}

} // namespace

VQ_IMPLEMENT_DYNCREATE(ChartDecimalScale, ChartLabelBlock)

ChartDecimalScale::ChartDecimalScale() : ChartDecimalScale(chartDecimalScaleType) {}

ChartDecimalScale::ChartDecimalScale(int typeCode) : ChartLabelBlock(typeCode) {
    SetAvoidOverlap(0);
    GetStyle().spare2 = -500.0;
}

ChartDecimalScale::ChartDecimalScale(POINT start, POINT end, double minimum, double maximum, double step,
                                     std::string_view format)
    : ChartDecimalScale() {
    m_start = start;
    m_end = end;
    m_minimum = minimum;
    m_maximum = maximum;
    m_step = step;
    m_format = format;
}

// Accepts a format with exactly one floating-point conversion, because FormatValue passes exactly
// one double. "%.2f%%" passes, as %% prints a percent sign and takes no argument; "%d", "%*f",
// "%Lf" and "%f %f" are refused, and so is a lone % at the end.
bool ChartDecimalScale::IsDoubleFormat(std::string_view format) {
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (++i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
            ++i;
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
            ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
                ++i;
        }
        if (i >= format.size() || std::string_view("eEfFgGaA").find(format[i]) == std::string_view::npos)
            return false;
        ++conversions;
    }
    return conversions == 1;
}

std::string ChartDecimalScale::FormatValue(double value) const {
    // The format comes from archives and callers: only one that prints one double is used.
    const std::string& format = IsDoubleFormat(m_format) ? m_format : std::string(kDefaultFormat);
    char text[512];
    std::snprintf(text, sizeof text, format.c_str(), value);
    return text;
}

void ChartDecimalScale::TrimExponent(std::string& text) const {
    std::size_t at = std::string::npos;
    for (const char* mark : {"e+0", "E+0", "e-0", "E-0"}) {
        const std::size_t found = text.find(mark);
        if (found < at) at = found;
    }
    if (at == std::string::npos) return;
    const bool negative = text[at + 1] == '-';
    // Skips the e, the sign and the first zero: 2e+005 leaves 05, loses one more zero and ends as
    // 2e5, while 2e-05 ends as 2e-5.
    std::string rest = text.substr(at + 3);
    if (!rest.empty() && rest[0] == '0') rest.erase(0, 1);
    text = text.substr(0, at + 1) + (negative ? "-" : "") + rest;
}

POINT ChartDecimalScale::GetLabelOffset() const {
    const double dx = m_end.x - m_start.x, dy = m_end.y - m_start.y;
    const double phi = dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx);
    const double m = GetHorizontalMarginPixels();
    // On a level axis running right with a margin of 10, phi is 0 and the offset is (0, -10) with
    // the label side set and (0, 10) without it.
    const double theta = m_labelSide ? phi + kQuarterTurn : phi - kQuarterTurn;
    return {RoundHalfUp(m * std::cos(theta)), RoundHalfUp(-m * std::sin(theta))};
}

double ChartDecimalScale::AxisAngle() const {
    const double dx = m_end.x - m_start.x, dy = m_end.y - m_start.y;
    return dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx);
}

double ChartDecimalScale::OrientedAngle() const {
    double a = AxisAngle() - kQuarterTurn;
    // Starting at the minimum adds half a turn: an axis whose y falls from start to end at
    // constant x has an axis angle of -90 degrees, giving -180 without the flag and about 0 with
    // it.
    if (m_startAtMinimum) {
        a -= kHalfTurn;
        if (a < 0) a += kFullTurn;
    }
    return a;
}

double ChartDecimalScale::LabelAngle() const {
    return (GetStyle().flagsWord & kOwnRotation) ? GetAngle() / kDegreesPerRadian : OrientedAngle();
}

void ChartDecimalScale::OrientLabels() {
    const double a = OrientedAngle();
    if (GetStyle().flagsWord & kOwnRotation) {
        SetRotationAll(GetAngle());
        SetAnchorAll(GetAnchorCode());
    } else {
        // Members draw in the block's font, so the block turns with them.
        SetRotationAll(a * kDegreesPerRadian);
        GetStyle().spare2 = a * kDegreesPerRadian;
        SetFontDirty(1);
        SetAnchorAll(m_labelSide ? anchorLeftMiddle : anchorRightMiddle);
    }
    SetDirectionAll(m_labelSide ? std::cos(a) : -std::cos(a), std::sin(a));
}

double ChartDecimalScale::AxisLength() const {
    const double dx = m_end.x - m_start.x, dy = m_end.y - m_start.y;
    return std::sqrt(dx * dx + dy * dy);
}

ChartLabel& ChartDecimalScale::LabelAt(int position) {
    if (ChartLabel* label = GetLabel(position)) return *label;
    return AddLabel("");
}

void ChartDecimalScale::TrimLabels(int count) {
    while (GetLabelCount() > count)
        RemoveLastLabel();
}

HGDIOBJ ChartDecimalScale::SelectMeasuringFont() {
    BuildFont();
    return SelectObject(GetDrawingDC(), GetFont());
}

int ChartDecimalScale::TextHeight(std::string_view text) const {
    SIZE extent{};
    GetTextExtentPoint32(GetDrawingDC(), text.data(), static_cast<int>(text.size()), &extent);
    return std::max<int>(1, extent.cy);
}

double ChartDecimalScale::ExtentAlongAxis(std::string_view text) const {
    SIZE extent{};
    GetTextExtentPoint32(GetDrawingDC(), text.data(), static_cast<int>(text.size()), &extent);
    // The text box is projected onto the axis: a 40 by 12 text takes 40 along it when parallel and
    // 12 when at right angles. The floor of 1 keeps the result usable as a divisor.
    const double turn = LabelAngle() - AxisAngle();
    return std::max(1.0, std::fabs(extent.cx * std::cos(turn)) + std::fabs(extent.cy * std::sin(turn)));
}

std::string ChartDecimalScale::LabelText(double value, double step) const {
    // Repeated adding leaves a residue where 0 is meant: -0.3 stepped by 0.1 arrives near 3e-17,
    // which %g would print as such.
    if (std::fabs(value) < step * 0.0001) return "0 ";
    std::string text = FormatValue(value);
    TrimExponent(text);
    return text;
}

bool ChartDecimalScale::LabelsFit(double step, double length) const {
    const double d = m_maximum - m_minimum;
    if (!(d > 0)) return true;
    const double spacing = step * length / d;
    // The walk below visits the same values; it is short, since the step already keeps the two
    // end labels clear.
    for (double v = m_minimum; v <= m_maximum; v += step) {
        if (ExtentAlongAxis(LabelText(v, step)) > spacing) return false;
        if (!(v + step > v)) break;
    }
    return true;
}

void ChartDecimalScale::FinishBuild() {
    OrientLabels();
    const POINT offset = GetLabelOffset();
    // Negated, the offset leads from a label's position back to its point on the axis.
    RecordAnchors(-offset.x, -offset.y);
}

void ChartDecimalScale::BuildLabels() {
    if (!IsDrawing()) return;
    if (!std::isfinite(m_minimum) || !std::isfinite(m_maximum) || !std::isfinite(m_step)) {
        RemoveAllLabels();
        RecordAnchors(0, 0);
        return;
    }
    // A negative step counts by its size; 0 counts by ones.
    double r = m_step == 0 ? 1 : std::fabs(m_step);
    if (m_format.empty()) m_format = kDefaultFormat;
    HDC dc = GetDrawingDC();
    HGDIOBJ oldFont = SelectMeasuringFont();
    struct Restore {
        HDC dc;
        HGDIOBJ font;
        ~Restore() { SelectObject(dc, font); }
    } restore{dc, oldFont};
    const std::string low = FormatValue(m_minimum), high = FormatValue(m_maximum);
    // Labels need their own extent along the axis: level labels on a level axis their width.
    const double h = ExtentAlongAxis(high.size() > low.size() ? high : low);
    const double length = AxisLength();
    if (TruncToInt(length) < 1) return;

    const double d = m_maximum - m_minimum;
    const double largest = std::max(std::fabs(m_minimum), std::fabs(m_maximum));
    // Refines the step by tens until the range holds at least three: a range of 10 with a step of
    // 5 goes to 0.5. The two tiny factors stop this where the range or the step sinks into the
    // rounding error of the larger end.
    while (d > largest * 6.661338147750939e-16) {
        if (d / r >= 3.0 || r <= largest * 2.220446049250313e-15) break;
        r *= 0.1;
    }
    double c = r;
    // Climbs through 1, 2, 5 and 10 times r, then the same a decade higher. With a range of 10,
    // 100 pixels, labels 30 long and r at 0.5, the steps 0.5, 1 and 2.5 make 20, 10 and 4
    // intervals where 3.3 fit; 5 makes 2 and is taken if LabelsFit agrees.
    for (int multiple = 0;; multiple = (multiple + 1) % 4) {
        static constexpr double kMultiples[] = {1, 2, 5, 10};
        c = r * kMultiples[multiple];
        if (!std::isfinite(c)) break;
        // A step at which some label would reach into its neighbour is passed over for a coarser
        // one, so that no label has to be dropped.
        if (!(d / c > length / h) && LabelsFit(c, length)) break;
        if (multiple == 3) r *= 10;
    }
    // At large values a small step is lost in rounding: 1e17 + 1 is still 1e17, but 1e17 + 10 is
    // larger.
    if (!(m_minimum + c > m_minimum)) c *= 10;
    m_chosenStep = c;

    const POINT offset = GetLabelOffset();
    const double ux = d > 0 ? (m_end.x - m_start.x) / d : 0, uy = d > 0 ? (m_end.y - m_start.y) / d : 0;
    int count = 0;
    auto place = [&](double v) {
        ChartLabel& label = LabelAt(count++);
        label.SetCurrentText(LabelText(v, c));
        label.SetPosition(TruncToInt(m_start.x + (v - m_minimum) * ux) + offset.x,
                          TruncToInt(m_start.y + (v - m_minimum) * uy) + offset.y);
    };
    // Each walk stops also when the step no longer moves the value.
    if (m_startAtMinimum) {
        // Ticks count from the end the walk starts at: 0 to 10 by 3 gives 0, 3, 6, 9 here and 10,
        // 7, 4, 1 in the other walk. Equal ends give one label, and a minimum above the maximum
        // none.
        for (double v = m_minimum; v <= m_maximum; v += c) {
            place(v);
            if (!(v + c > v)) break;
        }
    } else {
        for (double v = m_maximum; v >= m_minimum; v -= c) {
            place(v);
            if (!(v - c < v)) break;
        }
    }
    TrimLabels(count);
    FinishBuild();
}

void ChartDecimalScale::Store(ObjectWriter& archive) const {
    ChartLabelBlock::Store(archive);
    archive.WriteInt32(m_startAtMinimum);
    archive.WriteInt32(m_start.x);
    archive.WriteInt32(m_start.y);
    archive.WriteInt32(m_end.x);
    archive.WriteInt32(m_end.y);
    archive.WriteDouble(m_minimum);
    archive.WriteDouble(m_maximum);
    archive.WriteDouble(m_step);
    archive.WriteInt32(m_labelSide);
    archive.WriteText(m_format);
}

// Reads in the order Store writes, base class first. The chosen step is not archived; the next
// build works it out again.
void ChartDecimalScale::Load(ObjectReader& archive, u32 schema) {
    ChartLabelBlock::Load(archive, schema);
    m_startAtMinimum = archive.ReadInt32();
    m_start.x = archive.ReadInt32();
    m_start.y = archive.ReadInt32();
    m_end.x = archive.ReadInt32();
    m_end.y = archive.ReadInt32();
    m_minimum = archive.ReadDouble();
    m_maximum = archive.ReadDouble();
    m_step = archive.ReadDouble();
    m_labelSide = archive.ReadInt32();
    m_format = archive.ReadText();
}

} // namespace vq
