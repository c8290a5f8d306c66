// What the painter asks of the model. The map-wide settings come from the map
// document; the element positions from the topic's geometry.

#include "painter/mmPaintModelAccess.h"

#include "common/MyUtils.h"
#include "model/map/TMindMap.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"

// ---------------------------------------------------------------- map

TmmPaintContext MakePaintContext(TmmMindMapBase* aMap, QPainter* aCanvas, const QPaintDevice* aTextDevice,
    TmmPaintBuffer* aBuffer, float aZoom, int aDpiX, int aDpiY, bool aUseWhiteBgColor)
{
    TmmPaintContext ctx;
    ctx.Map = aMap;
    ctx.Canvas = aCanvas;
    ctx.TextDevice = aTextDevice;
    ctx.Buffer = aBuffer;
    ctx.Zoom = aZoom;
    ctx.DpiX = aDpiX;
    ctx.DpiY = aDpiY;
    ctx.UseWhiteBgColor = aUseWhiteBgColor;
    // The fields above are set before this test, so a context made without a map still carries the
    // canvas, zoom and resolution of the pass, while the map-wide settings stay as TmmPaintContext
    // initialises them.
    if (!aMap)
        return ctx;
    ctx.MapBgColor = aMap->GetBgColor();
    ctx.IconSize = aMap->GetIconSize();
    ctx.TagsFont = aMap->GetTagsFont();
    ctx.TagHeight = aMap->GetTagHeight();
    ctx.TextMarkersFont = aMap->GetTextMarkersFont();
    ctx.ImageVisible = aMap->IsImageVisible();
    ctx.NumberingVisible = aMap->IsNumberingVisible();
    ctx.TaskInfoVisible = aMap->IsTaskInfoVisible();
    // Shadow, gradient, icon groups and marker colours exist only on TMindMap. For another kind of
    // map the cast gives null and these fields keep their initial values.
    if (const auto* map = dynamic_cast<const TMindMap*>(aMap)) {
        ctx.ShowShadow = map->GetShowShadow();
        switch (map->GetGraidentType()) {
        case gtNone:
            // The angle is left untouched here, so it means something only while GradientOn is
            // true.
            ctx.GradientOn = false;
            break;
        case gtVert:
            ctx.GradientOn = true;
            // Angles follow WhiteGradient, which takes (cos a, -sin a) as the direction with y
            // growing downwards: -90 gives (0, 1), white at the top and the colour at the bottom.
            ctx.GradientAngle = -90;
            break;
        case gtHorz:
            ctx.GradientOn = true;
            ctx.GradientAngle = 0;
            break;
        case gt45Degree:
        // A value outside the named types is drawn as the diagonal gradient, not as none. At -45
        // the direction is about (0.71, 0.71): a box of 100 x 50 at the origin spans projections 0
        // to about 106, so the gradient runs from (0, 0) to (75, 75).
        default:
            ctx.GradientOn = true;
            ctx.GradientAngle = -45;
            break;
        }
        ctx.IconGroups = map->GetIconGroups();
        ctx.TextMarkersColor = map->GetTextMarkersColor();
        ctx.TextMarkersFrameColor = map->GetTextMarkersFrameColor();
    }
    return ctx;
}

// ---------------------------------------------------------------- topic

TRect TopicTextRect(const TmmTopic* t, int xDpi, int yDpi, float z) { return t->GetTextRect(xDpi, yDpi, z); }

TRect TopicIconRect(const TmmTopic* t, int aIdx, int xDpi, int yDpi, float z)
{
    // The index is passed on as given, with no range test here.
    return t->GetIconRect(aIdx, xDpi, yDpi, z);
}

TRect TopicIndicatorIconRect(const TmmTopic* t, int aIdx, int xDpi, int yDpi, float z)
{
    return t->GetIndicatorIconRect(aIdx, xDpi, yDpi, z);
}

TRect TopicImageRect(const TmmTopic* t, int xDpi, int yDpi, float z)
{
    return t->GetImageRect(xDpi, yDpi, z);
}
// With no zoom argument, the result is the same at every zoom, so it must be scaled before it is
// combined with the zoomed rectangles.
TRect TopicFoldingRect(const TmmTopic* t, int xDpi, int yDpi) { return t->GetFoldingRect(xDpi, yDpi); }

TRect TopicCountInfoRect(const TmmTopic* t, int xDpi, int yDpi, float z)
{
    return t->GetCountInfoRect(xDpi, yDpi, z);
}

TRect TopicTaskInfoRect(const TmmTopic* t, int xDpi, int yDpi, float z)
{
    return t->GetTaskInfoRect(xDpi, yDpi, z);
}

// Inches need both resolution and zoom to become pixels: 0.5 at 96 dpi and zoom 2 is 96 pixels.
float TopicNumberingStringLeft(const TmmTopic* t) { return t->GetNumberingStringLeft(); }
float TopicNumberingStringTop(const TmmTopic* t) { return t->GetNumberingStringTop(); }
float TopicTagsLeftF(const TmmTopic* t) { return t->GetTagsLeftF(); }
float TopicTagsTopF(const TmmTopic* t) { return t->GetTagsTopF(); }
bool TopicHasIndicatorIcons(const TmmTopic* t) { return t->HasIndicatorIcons(); }
bool TopicHasChildVisibleInFilter(const TmmTopic* t) { return t->HasChildVisibleInFilter(); }
bool TopicHasAnyTextTags(const TmmTopic* t) { return t->HasAnyTextTags(); }
// The count queries go through the topic's document, the task queries below through its task; t is
// dereferenced untested, so it must not be null.
bool TopicHasDocContentCountInfo(const TmmTopic* t) { return t->Document().HasDocContentCountInfo(); }
bool TopicTargetWordCountIsSetButNotAchieved(const TmmTopic* t)
{
    return t->Document().TargetWordCountIsSetButNotAchieved();
}
bool TopicTargetCharCountIsSetButNotAchieved(const TmmTopic* t)
{
    return t->Document().TargetCharCountIsSetButNotAchieved();
}
QString TopicCountInfoStringForDrawing(const TmmTopic* t) { return t->GetCountInfoStringForDrawing(); }
QString TopicTaskInfoString(const TmmTopic* t) { return t->Task().GetTaskInfoStrings(); }
bool TopicIsTaskCompleted(const TmmTopic* t) { return t->Task().IsTaskCompleted(); }
// Asked anew on each call; no copy of the answer is kept here.
bool PaintIsChineseUI() { return MmIsChineseUI(); }
