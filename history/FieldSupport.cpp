/*
 * Moves column values between a database and typed memory slots, and renders them as text. On the
 * way in, a fixed-size column's SetVariant passes the value through Fit, which converts and
 * range-checks it, and stores the result; a text column cuts the value to its capacity. On the way
 * out, GetVariant and BindTo read the slot directly. ToString relies on FormatValue, which checks
 * the printf format against the column's type before using it. A failed conversion throws through
 * ThrowConversion, while a format that does not fit just returns false.
 */
#include "history/FieldSupport.h"

#include "platform/core/Format.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Statement.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <string_view>

namespace vq::history {
namespace {

// The single conversion of a printf format: its length modifier and conversion letter.
struct Conversion {
    std::string_view length;
    char letter = 0;
};

// Walks the format and returns nothing unless it holds exactly one conversion; "%%" is literal
// text and does not count. "%#02hx" gives length "h" and letter 'x'. The length is a view into the
// format, so it must not outlive it. A '*' width ends up as the letter, which no caller of Fits
// accepts.
std::optional<Conversion> SingleConversion(const char* format) {
    std::optional<Conversion> found;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        if (*++p == '%') continue;
        if (found) return std::nullopt;
        p += std::strspn(p, "-+ #0'");
        p += std::strspn(p, "0123456789");
        if (*p == '.') p += 1 + std::strspn(p + 1, "0123456789");
        const size_t length = std::strspn(p, "hlLjzt");
        // The format ended inside a conversion. Stopping here keeps the loop from stepping past
        // the terminator, and keeps a zero letter from Fits, where strchr would match it against
        // the end of the list.
        if (p[length] == '\0') return std::nullopt;
        found = Conversion{std::string_view(p, length), p[length]};
        p += length;
    }
    return found;
}

bool Fits(const Conversion& conversion, std::initializer_list<std::string_view> lengths,
          const char* letters) {
    if (std::strchr(letters, conversion.letter) == nullptr) return false;
    for (std::string_view length : lengths) {
        if (conversion.length == length) return true;
    }
    return false;
}

// The whole text must be digits with an optional minus: from_chars takes no leading space or plus
// sign, and "12a" fails because parsing stops early. Empty and overflowing texts fail too.
std::optional<int64_t> ParseInteger(std::string_view text) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseReal(std::string_view text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which are refused here.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. NaN and infinities
// come back unchanged, so the caller's range test has to catch them.
double RoundHalfToEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) return floor + 1.0;
    return floor;
}

// Only for the two types that SetVariant refuses; anything but Null is called a blob.
const char* TypeName(Variant::Type type) {
    return type == Variant::Type::Null ? "NULL" : "a blob";
}

// How much of the text a column of this capacity keeps: at most capacity - 1 bytes, and never half
// of a character, so the first byte left out must begin one.
size_t KeptLength(std::string_view text, int capacity) {
    // The capacity must be at least 1, since the subtraction is converted to an unsigned size.
    size_t kept = std::min(text.size(), static_cast<size_t>(capacity - 1));
    // Bytes of the form 10xxxxxx continue a UTF-8 character. With capacity 5, "abcé" takes five
    // bytes, so the cut starts at 4, inside the é, and moves back to 3, leaving "abc".
    while (kept > 0 && kept < text.size() && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80)
        --kept;
    return kept;
}

// to_chars writes the shortest text that reads back as the same double, whatever the locale; 32
// bytes hold the longest one.
std::string RealText(double value) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

} // namespace

FieldSupport::FieldSupport(int ordinal, const char* name, int size, int valueType, int engineType,
                           const char* format)
    : m_Ordinal(ordinal), m_Size(size), m_ValueType(valueType), m_EngineType(engineType), m_Name(name),
      m_Format(format) {}

std::string FieldSupport::ToString(const char* format) const {
    std::string text;
    if (!FormatValue(text, format != nullptr ? format : m_Format)) return "<<invalid>>";
    return text;
}

void FieldSupport::ThrowConversion(const std::string& why) const {
    throw db::DatabaseError(SQLITE_MISMATCH, std::string("column ") + m_Name + ": " + why);
}

template <typename T> Variant FixedFieldSupport<T>::GetVariant() const {
    if constexpr (std::is_floating_point_v<T>)
        return Variant(*m_Value);
    else
        return Variant(static_cast<int64_t>(*m_Value));
}

template <typename T> void FixedFieldSupport<T>::BindTo(db::Statement& statement, int parameter) const {
    if constexpr (std::is_floating_point_v<T>)
        statement.Bind(parameter, *m_Value);
    else
        statement.Bind(parameter, static_cast<int64_t>(*m_Value));
}

// Fit throws before the slot is written, so a refused value leaves the old one in place. m_Valid
// is left to the caller.
template <typename T> void FixedFieldSupport<T>::SetVariant(const Variant& value) {
    std::optional<db::BatchValue> fitted;
    switch (value.GetType()) {
    case Variant::Type::Null:
    case Variant::Type::Blob:
        ThrowConversion(std::string("cannot read ") + TypeName(value.GetType()));
    case Variant::Type::Text:
        fitted = Fit(db::BatchValue(value.Text()));
        break;
    case Variant::Type::Integer:
        fitted = Fit(db::BatchValue(value.Integer()));
        break;
    case Variant::Type::Real:
        fitted = Fit(db::BatchValue(value.Real()));
        break;
    }
    // Fit returns a real for floating-point columns and an integer already within T's range for
    // the others, so the matching member is read and the narrowing loses nothing.
    if constexpr (std::is_floating_point_v<T>)
        *m_Value = fitted->number;
    else
        *m_Value = static_cast<T>(fitted->integer);
}

template <typename T> db::BatchValue FixedFieldSupport<T>::Fit(const db::BatchValue& value) const {
    switch (value.kind) {
    case db::BatchValue::Kind::Text:
        if constexpr (std::is_integral_v<T>) {
            // Tried before the real parse so that large keys stay exact: 9007199254740993 has no
            // exact double. A text such as "2.5" fails here, is read as a real below and rounds to
            // 2.
            if (auto integer = ParseInteger(value.text)) return Fit(db::BatchValue(*integer));
        }
        if (auto real = ParseReal(value.text)) return Fit(db::BatchValue(*real));
        ThrowConversion("\"" + std::string(value.text) + "\" is not a number");
    case db::BatchValue::Kind::Integer:
        if constexpr (std::is_floating_point_v<T>) {
            return db::BatchValue(static_cast<double>(value.integer));
        } else {
            if (value.integer < std::numeric_limits<T>::min() ||
                value.integer > std::numeric_limits<T>::max())
                ThrowConversion(std::to_string(value.integer) + " is out of range");
            return value;
        }
    case db::BatchValue::Kind::Real:
        if constexpr (std::is_floating_point_v<T>) {
            return value;
        } else {
            // Rounding comes before the range test, so for a byte column 255.4 is stored as 255,
            // while 255.5 rounds to 256 and is refused.
            const double rounded = RoundHalfToEven(value.number);
            // max + 1 is exact for the narrow kinds and rounds to 2^63, itself out of range, for 64 bits.
            const double low = static_cast<double>(std::numeric_limits<T>::min());
            const double high = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
            // Written as a negation so that NaN, for which both comparisons are false, is refused
            // as well.
            if (!(rounded >= low && rounded < high))
                ThrowConversion(RealText(value.number) + " is out of range");
            return db::BatchValue(static_cast<int64_t>(rounded));
        }
    }
    ThrowConversion("has an unknown kind of value");
}

// The accepted length modifiers match the argument type passed to Format in each branch; a
// mismatch would make printf read the wrong type. On false, the text is left untouched.
template <typename T> bool FixedFieldSupport<T>::FormatValue(std::string& text, const char* format) const {
    auto conversion = SingleConversion(format);
    if (!conversion) return false;
    if constexpr (std::is_same_v<T, double>) {
        if (!Fits(*conversion, {"", "l"}, "eEfFgGaA")) return false;
        text = Format(format, *m_Value);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        if (!Fits(*conversion, {"ll"}, "dioxXu")) return false;
        text = Format(format, static_cast<long long>(*m_Value));
    } else if constexpr (std::is_same_v<T, int16_t>) {
        if (!Fits(*conversion, {"", "h"}, "dioxXu")) return false;
        text = Format(format, static_cast<int>(*m_Value));
    } else {
        if (!Fits(*conversion, {"", "h", "hh"}, "dioxXu")) return false;
        text = Format(format, static_cast<unsigned>(*m_Value));
    }
    return true;
}

// The header declares these instantiations extern, so a column of another type needs a line in
// both places.
template class FixedFieldSupport<int16_t>;
template class FixedFieldSupport<int64_t>;
template class FixedFieldSupport<double>;
template class FixedFieldSupport<uint8_t>;

// Keeps the buffer and length pointers without copying, so both must stay valid while the column
// is in use.
VariableFieldSupport::VariableFieldSupport(int ordinal, const char* name, int capacity, int engineType,
                                           const char* format, char* value, int32_t* length)
    : FieldSupport(ordinal, name, capacity, TextValue, engineType, format), m_Value(value), m_Length(length),
      m_Capacity(capacity) {}

// The length comes from the terminating zero, not from m_Length.
void VariableFieldSupport::BindTo(db::Statement& statement, int parameter) const {
    statement.Bind(parameter, std::string_view(m_Value));
}

bool VariableFieldSupport::FormatValue(std::string& text, const char* format) const {
    auto conversion = SingleConversion(format);
    // A length modifier is refused because "%ls" would read the buffer as wide characters.
    if (!conversion || !Fits(*conversion, {""}, "s")) return false;
    text = Format(format, m_Value);
    return true;
}

void TextFieldSupport::SetVariant(const Variant& value) {
    std::string text;
    switch (value.GetType()) {
    case Variant::Type::Null:
    case Variant::Type::Blob:
        ThrowConversion(std::string("cannot read ") + TypeName(value.GetType()));
    case Variant::Type::Integer:
        text = std::to_string(value.Integer());
        break;
    case Variant::Type::Real:
        text = RealText(value.Real());
        break;
    case Variant::Type::Text:
        text = value.Text();
        break;
    }
    // The cut applies to numbers too: 12345 in a column of capacity 4 becomes "123". At most
    // capacity - 1 bytes are kept, which leaves room for the terminator.
    const size_t kept = KeptLength(text, m_Capacity);
    std::memcpy(m_Value, text.data(), kept);
    m_Value[kept] = '\0';
}

db::BatchValue TextFieldSupport::Fit(const db::BatchValue& value) const {
    if (value.kind != db::BatchValue::Kind::Text) ThrowConversion("takes a number only through its slot");
    // The result is a view into the caller's text, so that text must live until the batch has used
    // it.
    return db::BatchValue(value.text.substr(0, KeptLength(value.text, m_Capacity)));
}

} // namespace vq::history
