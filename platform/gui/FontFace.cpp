/*
 * Turns a logical font description into a concrete Qt font with whole-pixel metrics, and renders
 * text into a grid of set pixels. The constructor maps the face name to a family and settles a
 * pixel size. Measuring and rendering then both step by Advance, which keeps one width per
 * character, so the two agree. FontObject makes its faces on first use, one at its own height and
 * one for each other height asked for, and SelectedFace picks among them by the context's mapping.
 */
#include "platform/gui/FontFace.h"

#include "platform/gui/DeviceContext.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace vq {

namespace {

// The height a face gets when the caller leaves it to the layer.
constexpr int kDefaultCharHeight = 13;

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts matter too: std::tolower is undefined for a negative char.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

QString ToQString(std::u32string_view text) {
    return QString::fromUcs4(text.data(), qsizetype(text.size()));
}

QFont MakeFont(const std::string& family, int pixelSize, const LOGFONT& lf) {
    QFont font(QString::fromStdString(family));
    // Qt refuses a pixel size of zero or less, so the smallest face is one pixel.
    font.setPixelSize(std::max(pixelSize, 1));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    font.setHintingPreference(QFont::PreferFullHinting);
    // Kerning would make a pair of glyphs narrower than the sum of their advances, and TextWidth
    // adds up single characters.
    font.setKerning(false);
    // Two weights are drawn: 500 comes out normal, 600 and 700 bold.
    font.setWeight(lf.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

} // namespace

std::u32string DecodeText(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length; 0 marks a byte that can't start one, such as a
        // stray continuation byte.
        int length = b < 0x80             ? 1
                     : (b & 0xE0) == 0xC0 ? 2
                     : (b & 0xF0) == 0xE0 ? 3
                     : (b & 0xF8) == 0xF0 ? 4
                                          : 0;
        char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        bool valid = length > 1 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            valid = (t & 0xC0) == 0x80;
            // Each continuation byte adds six bits: C3 A9 starts with 3, shifts to C0 and takes in
            // 29, which gives E9.
            c = c << 6 | (t & 0x3F);
        }
        // Indexed by length, the smallest value that needs that many bytes. It turns away overlong
        // forms: C0 80 decodes to 0, below 0x80, and so is read as two single bytes.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (length == 1) {
            out.push_back(c);
            ++i;
        } else if (valid && c >= kSmallest[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) {
            out.push_back(c);
            i += length;
        } else {
            // Only the one byte is consumed, so decoding picks up again at the next: E9 41 gives
            // U+00E9 and then the letter A.
            out.push_back(b);
            ++i;
        }
    }
    return out;
}

struct FontFace::Impl {
    QFont font;
    QFontMetrics metrics;
    // Widths already measured; mutable because the const Advance fills it.
    mutable std::unordered_map<char32_t, std::int32_t> advances;
    explicit Impl(const QFont& f) : font(f), metrics(f) {}
};

namespace {

// The faces the program names that the layer draws in a family of their own; every other face is
// drawn in the default family.
struct FaceFamily {
    const char* face;
    const char* family;
};
constexpr FaceFamily kFaceFamilies[] = {
    {"Arial", "Liberation Sans"}, {"Arial Narrow", "Liberation Sans Narrow"}, {"Courier New", "Liberation Mono"}};
constexpr const char* kDefaultFamily = "DejaVu Sans";

} // namespace

std::string FontFace::MappedFamily(std::string_view faceName) {
    for (const FaceFamily& f : kFaceFamilies)
        if (EqualsIgnoringCase(faceName, f.face)) return f.family;
    // Unknown names end up here, and so does the default family's own name, which is why FaceNames
    // can offer it.
    return kDefaultFamily;
}

std::vector<std::string> FontFace::FaceNames() {
    std::vector<std::string> names{kDefaultFamily};
    for (const FaceFamily& f : kFaceFamilies)
        names.push_back(f.face);
    std::sort(names.begin(), names.end());
    return names;
}

// The remainder keeps its sign: 4500 becomes 900, while -900 stays -900.
FontFace::FontFace(const LOGFONT& lf) : escapement_(lf.lfEscapement % 3600) {
    // strnlen stops at the array's end, as a name that fills it has no terminator.
    const std::string family = MappedFamily({lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName)});
    int pixelSize = kDefaultCharHeight;
    // A negative height is the character height itself, so -16 gives 16 pixels; zero keeps the
    // default.
    if (lf.lfHeight < 0) {
        pixelSize = -lf.lfHeight;
    } else if (lf.lfHeight > 0) {
        // A positive height is the whole cell: find the character height whose cell fits it.
        const QFontMetricsF reference(MakeFont(family, 1000, lf));
        // Measured at 1000 pixels, where rounding hardly shows. With a ratio of 1.25 a cell of 20
        // gives a first guess of 16.
        const double cellPerPixel = (reference.ascent() + reference.descent()) / 1000.0;
        pixelSize = std::max(1, int(std::lround(lf.lfHeight / cellPerPixel)));
        // Whole-pixel metrics can still make the cell too tall, so the size steps down until it
        // fits or reaches one pixel.
        while (pixelSize > 1) {
            const QFontMetrics m(MakeFont(family, pixelSize, lf));
            if (m.ascent() + m.descent() <= lf.lfHeight) break;
            --pixelSize;
        }
    }
    impl_ = std::make_unique<Impl>(MakeFont(family, pixelSize, lf));
    const QFontMetrics& m = impl_->metrics;
    metrics_.ascent = m.ascent();
    metrics_.descent = m.descent();
    metrics_.height = metrics_.ascent + metrics_.descent;
    // What the cell has beyond the character height: a cell of 20 at 16 pixels leaves 4.
    metrics_.internalLeading = std::max(0, metrics_.height - pixelSize);
    metrics_.externalLeading = std::max(0, m.leading());
    metrics_.averageCharWidth = std::max(1, m.averageCharWidth());
    metrics_.maxCharWidth = std::max(1, m.maxWidth());
    metrics_.weight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
}

FontFace::~FontFace() = default;

std::int32_t FontFace::Advance(char32_t c) const {
    // A single lookup either finds the width or makes its entry; only a new entry is measured.
    auto [it, added] = impl_->advances.try_emplace(c, 0);
    if (added) it->second = impl_->metrics.horizontalAdvance(ToQString(std::u32string_view(&c, 1)));
    return it->second;
}

std::int32_t FontFace::TextWidth(std::u32string_view text) const {
    std::int32_t width = 0;
    for (char32_t c : text)
        width += Advance(c);
    return width;
}

const QFont& FontFace::QtFont() const {
    return impl_->font;
}

FontFace::Coverage FontFace::Render(std::u32string_view text) const {
    const std::int32_t width = TextWidth(text);
    const std::int32_t height = metrics_.height;
    QTransform rotation;
    // The escapement turns counter-clockwise; with y downwards that is a negative angle.
    rotation.rotate(-escapement_ / 10.0);
    // Glyphs may reach past their cell (italics, overhangs); leave room and crop afterwards.
    const int margin = height;
    // The bounds of the turned cell with its margin. Unturned text 30 wide and 13 high gives a box
    // of 56 by 39 that starts at -13, -13.
    const QRect box = rotation.mapRect(QRect(-margin, -margin, width + 2 * margin, height + 2 * margin));

    QImage image(box.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.translate(-box.left(), -box.top());
        // Combined with the translation rather than replacing it, so the text turns about its
        // cell's top-left corner.
        painter.setTransform(rotation, true);
        painter.setFont(impl_->font);
        painter.setPen(Qt::white);
        std::int32_t x = 0;
        for (char32_t c : text) {
            // drawText places the baseline, which lies one ascent below the top of the cell.
            painter.drawText(QPoint(x, metrics_.ascent), ToQString(std::u32string_view(&c, 1)));
            x += Advance(c);
        }
    }

    Coverage coverage;
    coverage.left = box.left();
    coverage.top = box.top();
    coverage.width = box.width();
    coverage.height = box.height();
    coverage.bits.resize(std::size_t(coverage.width) * std::size_t(coverage.height));
    for (int y = 0; y < coverage.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < coverage.width; ++x)
            coverage.bits[std::size_t(y) * std::size_t(coverage.width) + x] = qRed(row[x]) >= 128;
    }
    return coverage;
}

FontObject::FontObject(const LOGFONT& lf) : GdiObject(Type::Font), logFont(lf) {}
FontObject::~FontObject() = default;

const FontFace& FontObject::Face() const {
    if (!face_) face_ = std::make_unique<FontFace>(logFont);
    return *face_;
}

const FontFace& SelectedFace(const DeviceContext* dc) {
    // The context must not be null and must have a font selected; neither is checked here.
    const FontObject& font = *dc->state.font;
    return font.FaceAtHeight(dc->ToDeviceHeight(font.logFont.lfHeight));
}

const FontFace& FontObject::FaceAtHeight(std::int32_t height) const {
    if (height == logFont.lfHeight) return Face();
    auto& face = scaled_[height];
    if (!face) {
        // Only the height differs from the object's own font. The sign is kept, so a cell height
        // stays a cell height when scaled.
        LOGFONT scaled = logFont;
        scaled.lfHeight = height;
        face = std::make_unique<FontFace>(scaled);
    }
    return *face;
}

} // namespace vq
