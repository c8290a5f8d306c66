// Topic measures read by the map's hit tests and styles.

#include "model/mmTopicGeoAccess.h"

#include "model/AppSettingU.h"
#include "model/mtDrawingDocU.h"
#include "platform/mtExceptions.h"

#include <algorithm>

// Places a square of side TopicFoldingRectSize at the topic's outer edge. Layouts other than the
// three map ones give the default rectangle.
TFloatRect mmTopicFoldingRectF(const TmmTopic* aTopic)
{
    TFloatRect r;
    const TmmChildLayout layout = aTopic->GetChildLayout();
    if (layout != mclLeftMap && layout != mclRightMap && layout != mclFullMap)
        return r;
    const float s = SelectionFrameWidth();
    const float b = GetAppSetting().TopicFoldingRectSize;
    const float l = aTopic->GetLeft();
    const float t = aTopic->GetTop();
    const float w = aTopic->GetWidth();
    const float h = aTopic->GetHeight();
    // The button starts at the inner line of the selection frame and extends outwards. With l 2, w
    // 1.5, s 0.05 and b 0.2 it spans 1.85 to 2.05 on the left or 3.45 to 3.65 on the right.
    // Central and floating topics use the right edge whatever their side.
    if (aTopic->GetSide() == msLeft && !aTopic->IsRoot() && !aTopic->IsFloating())
        r.Left = l + s - b;
    else
        r.Left = l + w - s;
    r.Right = r.Left + b;
    // An underlined topic has its button centred on the line at the bottom, inside the selection
    // frame; others have it at mid-height. With t 1, h 0.5, s 0.05 and b 0.2 the top is 1.35 or
    // 1.15.
    r.Top = aTopic->GetFrameType() == sftUnderLine ? t + h - s - b / 2 : (h - b) / 2 + t;
    r.Bottom = r.Top + b;
    return r;
}

TFloatRect mmTopicTaskInfoRectF(const TmmTopic* aTopic)
{
    TFloatRect r;
    if (aTopic->GetTaskInfoWidth() <= 0 || aTopic->GetTaskInfoHeight() <= 0)
        return r;
    r.Left = aTopic->LeftWithoutSelectionFrame();
    // The added term is one pixel in inches, which keeps the information just clear of the topic.
    r.Top = aTopic->TopWithoutSelectionFrame() + aTopic->HeightWithoutSelectionFrame()
        + 1.0f / float(aTopic->GetDpiY());
    r.Right = r.Left + aTopic->GetTaskInfoWidth();
    r.Bottom = r.Top + aTopic->GetTaskInfoHeight();
    return r;
}

TFloatRect mmTopicMouseNearRectF(const TmmTopic* aTopic, bool VisibleOnly)
{
    TFloatRect r = aTopic->GetRectF();
    const float b = float(GetAppSetting().SmallFloatingButtonsSize());
    // The button size is in pixels, so twice that size is divided by the resolution to get inches:
    // 24 pixels at 96 dpi give a margin of 0.5. The two axes may differ.
    const float a = 2 * b / float(aTopic->GetDpiX());
    const float c = 2 * b / float(aTopic->GetDpiY());
    // These topics get the margin on all four sides; a branch topic below gets it only on its
    // outer side, away from its parent.
    if (aTopic->IsRoot() || aTopic->IsFloating()) {
        r.Left -= a;
        r.Right += a;
        r.Top -= c;
        r.Bottom += c;
        return r;
    }
    const TmmTopicSide side = aTopic->GetSide();
    if (side != msLeft && side != msRight)
        throw EAssertionFailed(QStringLiteral("Wrong parameter 4 GetMouseNearRectF"));
    const TmmTopic* next = aTopic->GetNextSiblingEx(VisibleOnly);
    const TmmTopic* prev = aTopic->GetPrevSiblingEx(VisibleOnly);
    // On the left side the previous sibling lies below and the next above.
    const TmmTopic* below = side == msRight ? next : prev;
    const TmmTopic* above = side == msRight ? prev : next;
    const float bottom = aTopic->GetBottom();
    const float top = aTopic->GetTop();
    if (side == msRight)
        r.Right += a;
    else
        r.Left -= a;
    // Half the gap is the most a topic may take, so the areas of two neighbours meet in the middle
    // instead of overlapping: a gap of 0.3 adds 0.15 even when c is 0.5. A sibling on the other
    // side of the map does not limit it.
    if (below && below->GetSide() == side)
        r.Bottom += std::min(c, (below->GetTop() - bottom) / 2);
    else
        r.Bottom += c;
    if (above && above->GetSide() == side)
        r.Top -= std::min(c, (top - above->GetBottom()) / 2);
    else
        r.Top -= c;
    return r;
}

void mmTopicSetTransparentBgColorByFrameColor(TmmTopic* aTopic, int aTransparency)
{
    if (aTopic->GetBgColor() == clNone32 || aTopic->IsRoot() || aTopic->IsFloating())
        return;
    if (aTopic->GetFrameType() != sftUnderLine) {
        // Clamping keeps the value within the top byte after the shift. Frame colour 0xFF336699
        // with transparency 128 gives 0x80336699, so a higher value means a more opaque fill.
        const TColor32 alpha = TColor32(std::clamp(aTransparency, 0, 255));
        aTopic->SetBgColor((aTopic->GetFrameColor() & 0x00FFFFFFu) | (alpha << 24));
    } else if (aTopic->GetDoc() && aTopic->GetMindMap()) {
        aTopic->SetBgColor(aTopic->GetDoc()->GetBgColor());
    }
}
