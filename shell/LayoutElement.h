#pragma once

#include "platform/gui/WindowSystem.h"

#include <memory>
#include <string>

namespace vq {

class ExplorerInfo;
class TkDib;

// One element of a layout drawing: a device's icon, a line, a captioned box, a text or a picture.
// The display document's layout list owns every element.
struct LayoutElement {
    enum Type : int { kDevice = 0, kLine = 1, kBox = 2, kText = 3, kPicture = 4 };

    LayoutElement();
    explicit LayoutElement(int type);
    ~LayoutElement();
    LayoutElement(const LayoutElement&) = delete;
    LayoutElement& operator=(const LayoutElement&) = delete;

    bool IsDevice() const { return m_Type == kDevice; }
    // A device element whose device still exists and is shown.
    bool ShowsDevice() const;
    // The element's rectangle, start to end, as stored (a line's may be inverted while drawn).
    RECT Bounds() const { return {m_StartX, m_StartY, m_EndX, m_EndY}; }
    bool Contains(POINT point) const;
    // Start the smaller, end the larger coordinate.
    void Normalise();
    // Loads the picture from the path in the text; false, with the picture as it was, when the
    // file is missing or no picture.
    bool LoadPicture();

    // The picture of a picture element.
    std::unique_ptr<TkDib> m_Picture;
    // Annotation, box caption, or a picture's file path.
    std::string m_Text;
    int m_Type = kDevice;
    // Not owned: the model keeps every object as long as it exists.
    ExplorerInfo* m_Device = nullptr;
    int m_MoveDeltaX = 0;
    int m_MoveDeltaY = 0;
    int m_StartX = 0;
    int m_StartY = 0;
    int m_EndX = 0;
    int m_EndY = 0;
    // The state image last drawn for the device's status.
    UINT m_StatusImage = 0;
    int m_Enabled = 1;
    // Empty: the text is drawn in the current font.
    std::string m_FontName;
    int m_FontSize = 0;
    int m_FontWeight = 0;
    int m_FontItalic = 0;
};

} // namespace vq
