#include "platform/gui/PackedTexts.h"

#include <QByteArray>
#include <algorithm>
#include <string_view>

namespace vq {

namespace {

constexpr unsigned kLowBits = 0x7F;
constexpr unsigned kMoreBit = 0x80;

// Reads the number at `at` and moves past it.
std::size_t ReadLength(const std::string& packed, std::size_t& at) {
    std::size_t value = 0;
    for (unsigned shift = 0; at < packed.size() && shift < 64; shift += 7) {
        const auto byte = static_cast<unsigned char>(packed[at++]);
        value |= std::size_t(byte & kLowBits) << shift;
        if (!(byte & kMoreBit)) break;
    }
    return value;
}

void AppendLength(std::string& out, std::size_t value) {
    for (; value > kLowBits; value >>= 7)
        out.push_back(char((value & kLowBits) | kMoreBit));
    out.push_back(char(value));
}

} // namespace

PackedTexts::Span PackedTexts::Find(int column) const {
    std::size_t at = 0;
    int cell = 0;
    for (; at < packed_.size(); ++cell) {
        Span span;
        span.begin = at;
        const std::size_t length = ReadLength(packed_, at);
        span.text = at;
        // Only Set writes the texts, so a length always fits; the bound keeps a read safe anyway.
        span.end = length == 0 ? at : std::min(at + length - 1, packed_.size());
        span.null = length == 0;
        if (cell == column) return span;
        at = span.end;
    }
    return Span{at, at, at, true, column - cell};
}

QString PackedTexts::Get(int column) const {
    if (column < 0) return {};
    const Span span = Find(column);
    if (span.null) return {};
    return QString::fromUtf8(packed_.data() + span.text, qsizetype(span.end - span.text));
}

bool PackedTexts::Set(int column, const QString& text) {
    if (column < 0) return false;
    const Span span = Find(column);
    const QByteArray bytes = text.toUtf8();
    if (span.null == text.isNull() &&
        std::string_view(packed_).substr(span.text, span.end - span.text) ==
            std::string_view(bytes.constData(), std::size_t(bytes.size())))
        return false;
    // The cells before it that the row did not reach yet are without texts.
    std::string cell(std::size_t(span.missing), '\0');
    if (text.isNull()) {
        cell.push_back('\0');
    } else {
        AppendLength(cell, std::size_t(bytes.size()) + 1);
        cell.append(bytes.constData(), std::size_t(bytes.size()));
    }
    packed_.replace(span.begin, span.end - span.begin, cell);
    // A row's texts are set a few times and then read for as long as the row lives.
    packed_.shrink_to_fit();
    return true;
}

} // namespace vq
