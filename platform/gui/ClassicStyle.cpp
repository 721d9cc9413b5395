/*
 * A Qt style that paints scroll bars, combo boxes, header sections and arrow indicators itself,
 * from plain fills and two-ring edges, and leaves everything else to the "Windows" style it wraps.
 * The overrides pick out their elements and pass the option to painters that take their colours
 * from its palette. The scroll bar and combo box painters ask the style's own subControlRect for
 * the rectangles of their parts, so what is drawn matches what Qt uses for hit testing. Sizes
 * shared with the window layer come from GetSystemMetrics.
 */
#include "platform/gui/ClassicStyle.h"

#include "platform/gui/FrameControl.h"
#include "platform/gui/SystemColours.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace vq {

namespace {

// The combo box: its sunken edge, the drop button inside it at the right, and the field left of
// the button with a pixel of room round it.
constexpr int kComboEdge = 2;
// The edge's two pixels plus the one of room.
constexpr int kComboFieldInset = 3;
constexpr int kComboFieldGap = 2;

// The window layer's colour table as the control palette carries it.
struct EdgeColours {
    QColor light;     // 3-D light
    QColor highlight; // button highlight
    QColor shadow;    // button shadow
    QColor dark;      // 3-D dark shadow
};

// The names of the two sides cross: Qt's Light is the button highlight and Midlight the 3-D light,
// while Qt's Dark is the button shadow and Shadow the darkest colour.
EdgeColours ColoursOf(const QPalette& palette) {
    return {palette.color(QPalette::Midlight), palette.color(QPalette::Light), palette.color(QPalette::Dark),
            palette.color(QPalette::Shadow)};
}

// One ring of an edge: left and top in one colour, then right and bottom over them in the other.
void Ring(QPainter* p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    // QRect's right and bottom are the last pixels inside, so the ring stays within the rectangle.
    // The second colour is drawn last and takes the top right and bottom left corners.
    p->fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    p->fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    p->fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}

// A raised or sunken edge of two rings, as DrawEdge draws EDGE_RAISED and EDGE_SUNKEN.
void Edge(QPainter* p, const QRect& r, const QPalette& palette, bool sunken) {
    // Too small to hold two opposite sides of a ring.
    if (r.width() < 2 || r.height() < 2) return;
    const EdgeColours c = ColoursOf(palette);
    if (sunken) {
        // Sunken has the dark colours at the top left, raised at the bottom right; the second ring
        // lies one pixel further in.
        Ring(p, r, c.shadow, c.highlight);
        Ring(p, r.adjusted(1, 1, -1, -1), c.dark, c.light);
    } else {
        Ring(p, r, c.light, c.dark);
        Ring(p, r.adjusted(1, 1, -1, -1), c.highlight, c.shadow);
    }
}

// A pushed button: flat, framed in the shadow colour.
void FlatPushed(QPainter* p, const QRect& r, const QPalette& palette) {
    p->fillRect(r, palette.color(QPalette::Button));
    Ring(p, r, palette.color(QPalette::Dark), palette.color(QPalette::Dark));
}

void RaisedButton(QPainter* p, const QRect& r, const QPalette& palette) {
    p->fillRect(r, palette.color(QPalette::Button));
    Edge(p, r, palette, false);
}

enum class Direction { Up, Down, Left, Right };

// The triangle of DrawFrameControl's scroll arrows, centred in the box.
void Glyph(QPainter* p, const QRect& box, Direction d, const QColor& colour, int shift) {
    const int rows = ScrollArrowRows(box.width(), box.height());
    // Centres as the window layer finds them, from the right and bottom just outside the box.
    const int cx = (box.left() + box.right() + 1) / 2 + shift;
    // QRect's bottom is the last row inside, hence the one added: a box from 0 with height 16 has
    // its bottom at 15 and its centre at 8.
    const int cy = (box.top() + box.bottom() + 1) / 2 + shift;
    for (int i = 0; i < rows; ++i) {
        // Up and left have their tip on the first line, down and right on the last. With 4 rows
        // pointing down, i = 0 is the single pixel in the lowest line and i = 3 the 7 pixel line
        // at the top.
        const int fromTip = (d == Direction::Up || d == Direction::Left) ? i : rows - 1 - i;
        if (d == Direction::Up || d == Direction::Down)
            p->fillRect(QRect(cx - i, cy - rows / 2 + fromTip, 2 * i + 1, 1), colour);
        else
            p->fillRect(QRect(cx - rows / 2 + fromTip, cy - i, 1, 2 * i + 1), colour);
    }
}

void ArrowButton(QPainter* p, const QRect& box, Direction d, bool pushed, bool enabled, const QPalette& palette) {
    // A part without area gets no button, as otherwise an arrow could be drawn outside it.
    if (box.isEmpty()) return;
    if (pushed)
        FlatPushed(p, box, palette);
    else
        RaisedButton(p, box, palette);
    if (enabled) {
        // The arrow moves one pixel down and right with a press, as the label of a pushed button
        // does.
        Glyph(p, box, d, palette.color(QPalette::ButtonText), pushed ? 1 : 0);
        return;
    }
    // Embossed: a highlight below and right of the shadow.
    Glyph(p, box, d, palette.color(QPalette::Light), 1);
    Glyph(p, box, d, palette.color(QPalette::Dark), 0);
}

// The track: every other pixel in the highlight over the face.
void Track(QPainter* p, const QRect& r, const QPalette& palette) {
    p->fillRect(r, palette.color(QPalette::Button));
    // The pattern brush leaves the pixels between its dots unpainted, so the face has to be filled
    // first.
    p->fillRect(r, QBrush(palette.color(QPalette::Light), Qt::Dense4Pattern));
}

// State_Sunken speaks for the whole control; only together with activeSubControls does it say
// which part is held down.
bool Pressed(const QStyleOptionComplex& option, QStyle::SubControl part) {
    return (option.activeSubControls & part) && (option.state & QStyle::State_Sunken);
}

void PaintScrollBar(const QStyle& style, const QStyleOptionSlider& bar, QPainter* p, const QWidget* widget) {
    const QPalette& palette = bar.palette;
    const bool vertical = bar.orientation == Qt::Vertical;
    const bool enabled = (bar.state & QStyle::State_Enabled) != 0;
    // Goes through the style that was passed in, so any override of the geometry applies to the
    // painting too.
    const auto rect = [&](QStyle::SubControl part) {
        return style.subControlRect(QStyle::CC_ScrollBar, &bar, part, widget);
    };
    ArrowButton(p, rect(QStyle::SC_ScrollBarSubLine), vertical ? Direction::Up : Direction::Left,
                Pressed(bar, QStyle::SC_ScrollBarSubLine), enabled, palette);
    ArrowButton(p, rect(QStyle::SC_ScrollBarAddLine), vertical ? Direction::Down : Direction::Right,
                Pressed(bar, QStyle::SC_ScrollBarAddLine), enabled, palette);
    // Painted from the bottom up: the track, then the held page area over it, then the thumb.
    Track(p, rect(QStyle::SC_ScrollBarGroove), palette);
    // While the mouse holds the track beside the thumb, the part on that side turns solid dark in
    // place of the pattern.
    for (QStyle::SubControl page : {QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarAddPage})
        if (Pressed(bar, page)) p->fillRect(rect(page), palette.color(QPalette::Shadow));
    // A bar with nothing to scroll has no thumb.
    if (!enabled || bar.maximum <= bar.minimum) return;
    RaisedButton(p, rect(QStyle::SC_ScrollBarSlider), palette);
}

void PaintComboBox(const QStyle& style, const QStyleOptionComboBox& combo, QPainter* p, const QWidget* widget) {
    const QPalette& palette = combo.palette;
    const bool enabled = (combo.state & QStyle::State_Enabled) != 0;
    // A disabled box takes the colour of the face. The current text is not drawn here: Qt asks for
    // it separately as CE_ComboBoxLabel.
    p->fillRect(combo.rect, palette.color(enabled ? QPalette::Base : QPalette::Button));
    Edge(p, combo.rect, palette, true);
    // Painted after the edge, in the space subControlRect leaves inside it.
    ArrowButton(p, style.subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow, widget),
                Direction::Down, Pressed(combo, QStyle::SC_ComboBoxArrow), enabled, palette);
}

void PaintHeaderSection(const QStyleOption& section, QPainter* p) {
    if (section.state & QStyle::State_Sunken)
        FlatPushed(p, section.rect, section.palette);
    else
        RaisedButton(p, section.rect, section.palette);
}

} // namespace

// QProxyStyle takes ownership of the style it is given, so nothing here has to delete it.
ClassicStyle::ClassicStyle() : QProxyStyle(QStyleFactory::create("Windows")) {}

void ClassicStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    Direction d;
    switch (element) {
    case PE_IndicatorArrowUp:
        d = Direction::Up;
        break;
    case PE_IndicatorArrowDown:
        d = Direction::Down;
        break;
    case PE_IndicatorArrowLeft:
        d = Direction::Left;
        break;
    case PE_IndicatorArrowRight:
        d = Direction::Right;
        break;
    // Other primitives leave here, so d is set on every path that reaches the drawing below.
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // A disabled arrow is drawn once in the shadow colour, without the embossing ArrowButton
    // gives.
    const bool enabled = (option->state & State_Enabled) != 0;
    Glyph(painter, option->rect, d, option->palette.color(enabled ? QPalette::ButtonText : QPalette::Dark), 0);
}

void ClassicStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    switch (element) {
    case CE_HeaderSection:
        // Only the section's background and edge; its label and sort arrow are elements of their
        // own, and the arrow comes back through drawPrimitive.
        PaintHeaderSection(*option, painter);
        return;
    case CE_HeaderEmptyArea:
        painter->fillRect(option->rect, option->palette.color(QPalette::Button));
        return;
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
    }
}

void ClassicStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
    // The cast answers null when the option is not of the expected type, and the call then falls
    // through to the wrapped style below.
    if (control == CC_ScrollBar)
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option))
            return PaintScrollBar(*this, *bar, painter, widget);
    if (control == CC_ComboBox)
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option))
            return PaintComboBox(*this, *combo, painter, widget);
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect ClassicStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                   const QWidget* widget) const {
    if (control != CC_ComboBox) return QProxyStyle::subControlRect(control, option, part, widget);
    const QRect all = option->rect;
    // The drop button is as wide as a vertical scroll bar.
    const int button = GetSystemMetrics(SM_CXVSCROLL);
    switch (part) {
    case SC_ComboBoxArrow:
        // In a box of 100 by 21 at the origin with a 16 pixel button, this starts at 99 + 1 - 2 -
        // 16 = 82, is 17 high and ends at 97, leaving columns 98 and 99 to the edge.
        return QRect(all.right() + 1 - kComboEdge - button, all.top() + kComboEdge, button,
                     all.height() - 2 * kComboEdge);
    case SC_ComboBoxEditField:
        // In the same box the field starts at 3 and is 100 - 3 - 2 - 16 - 2 = 77 wide, so it ends
        // at 79 and two pixels stay free before the button at 82.
        return QRect(all.left() + kComboFieldInset, all.top() + kComboFieldInset,
                     all.width() - kComboFieldInset - kComboEdge - button - kComboFieldGap,
                     all.height() - 2 * kComboFieldInset);
    default:
        // The remaining parts, such as the frame and the popup list, get the whole rectangle.
        return all;
    }
}

int ClassicStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent:
        // The same metric as the combo box's button, so both change together.
        return GetSystemMetrics(SM_CXVSCROLL);
    case PM_ComboBoxFrameWidth:
        // Has to agree with the edge PaintComboBox draws, since Qt lays out the box's contents by
        // it.
        return kComboEdge;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int ClassicStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* answer) const {
    if (hint != SH_LineEdit_PasswordCharacter) return QProxyStyle::styleHint(hint, option, widget, answer);
    // Styles may be asked without a widget; then, or when the widget does not carry the property,
    // the mask is an asterisk. The answer is the character's code.
    const QVariant shown = widget ? widget->property(kPasswordCharProperty) : QVariant();
    return shown.isValid() ? shown.toInt() : int(U'*');
}

} // namespace vq
