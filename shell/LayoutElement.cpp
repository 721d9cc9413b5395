/*
 * Tests whether a drawing element shows a valid device or contains a point, orders its coordinates
 * and loads its picture.
 */
#include "shell/LayoutElement.h"

#include "platform/core/Exceptions.h"
#include "model/ExplorerInfo.h"
#include "toolkit/controls/TkRasterImage.h"

#include <algorithm>

namespace vq {

LayoutElement::LayoutElement() = default;

LayoutElement::LayoutElement(int type) : m_Type(type) {}

// Defined here, where TkDib is complete, as the unique_ptr needs to delete it.
LayoutElement::~LayoutElement() = default;

bool LayoutElement::ShowsDevice() const {
    return IsDevice() && m_Enabled && m_Device && m_Device->IsValid();
}

// Both edges count, so a straight line can be picked on its own row or column.
bool LayoutElement::Contains(POINT point) const {
    return point.x >= std::min(m_StartX, m_EndX) && point.x <= std::max(m_StartX, m_EndX) &&
           point.y >= std::min(m_StartY, m_EndY) && point.y <= std::max(m_StartY, m_EndY);
}

void LayoutElement::Normalise() {
    // Each axis is swapped alone: x from 9 to 4 becomes 4 to 9.
    if (m_StartX > m_EndX) std::swap(m_StartX, m_EndX);
    if (m_StartY > m_EndY) std::swap(m_StartY, m_EndY);
}

bool LayoutElement::LoadPicture() {
    // Loading goes into a separate object, so failures leave m_Picture untouched.
    auto picture = std::make_unique<TkDib>();
    try {
        if (!picture->LoadImage(m_Text) || picture->IsEmpty()) return false;
    } catch (const FileException&) {
        return false;
    }
    m_Picture = std::move(picture);
    return true;
}

} // namespace vq
