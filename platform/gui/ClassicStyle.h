#pragma once

#include <QProxyStyle>

namespace vq {

// The look of the standard controls that Qt widgets stand in for, matched to what the window layer
// draws itself: sunken white fields, raised square buttons, scroll bars with arrow buttons and a
// dithered track, raised header sections. Edges have the rings of DrawEdge and arrows the
// triangles of DrawFrameControl. Colours come from the widget's palette, which the control layer
// writes from the colour table, so a change of the table recolours them.
class ClassicStyle : public QProxyStyle {
public:
    ClassicStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    // A password line shows the character its edit was given (the widget's property
    // kPasswordCharProperty), "*" until then.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override;

    static constexpr const char* kPasswordCharProperty = "vqPasswordChar";
};

} // namespace vq
