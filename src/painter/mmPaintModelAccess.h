#pragma once

// What the map painter asks of the model, in one place: the map-wide drawing
// settings, the glyphs to draw in an area, and the topic's element positions
// and contents. Rectangles are pixels at the given resolution; those with a
// zoom argument are zoomed (TmtHelper::ZoomRect).

#include "common/MyUtilsTypes.h"
#include "painter/mmPaintContext.h"

#include <QRect>
#include <QString>
#include <vector>

class TmmExtraLink;
class TmmParentLink;
class TmmTopic;
class TmtGlyph;

// ---- Map ---------------------------------------------------------------------

TmmPaintContext MakePaintContext(
    TmmMindMapBase* aMap, TmmPaintBuffer* aBuffer, float aZoom, int aDpiX, int aDpiY, bool aUseWhiteBgColor);

// The glyphs that a drawing of the page area aPagePixels (pixels at zoom aZoom)
// must visit, each list in document order: topics visible in filter and folding,
// the parent links of those topics (not of the root or floating topics), and
// the visible relationship lines. A glyph is listed when the area that its
// drawing can touch (shadow, folding button, task box and tapered or curved
// line bodies included) meets aPagePixels.
struct TmmPaintGlyphs {
    std::vector<TmmTopic*> Topics;
    std::vector<TmmParentLink*> ParentLinks;
    std::vector<TmmExtraLink*> ExtraLinks;
};
void CollectPaintGlyphs(const TmmPaintContext& aCtx, const QRect& aPagePixels, TmmPaintGlyphs& aResult);

// The top and bottom of every visible topic's drawing, in inches, beyond its
// rectangle; CollectPaintGlyphs widens its search by these.
float PaintMarginInches(const TmmPaintContext& aCtx);

// ---- Topic -----------------------------------------------------------------

TRect TopicTextRect(const TmmTopic* t, int xDpi, int yDpi, float z);
TRect TopicIconRect(const TmmTopic* t, int aIdx, int xDpi, int yDpi, float z);
TRect TopicIndicatorIconRect(const TmmTopic* t, int aIdx, int xDpi, int yDpi, float z);
TRect TopicImageRect(const TmmTopic* t, int xDpi, int yDpi, float z);
// Not zoomed.
TRect TopicFoldingRect(const TmmTopic* t, int xDpi, int yDpi);
TRect TopicCountInfoRect(const TmmTopic* t, int xDpi, int yDpi, float z);
TRect TopicTaskInfoRect(const TmmTopic* t, int xDpi, int yDpi, float z);
// Inches.
float TopicNumberingStringLeft(const TmmTopic* t);
float TopicNumberingStringTop(const TmmTopic* t);
float TopicTagsLeftF(const TmmTopic* t);
float TopicTagsTopF(const TmmTopic* t);

bool TopicHasIndicatorIcons(const TmmTopic* t);
bool TopicHasChildVisibleInFilter(const TmmTopic* t);
bool TopicHasAnyTextTags(const TmmTopic* t);
bool TopicHasDocContentCountInfo(const TmmTopic* t);
bool TopicTargetWordCountIsSetButNotAchieved(const TmmTopic* t);
bool TopicTargetCharCountIsSetButNotAchieved(const TmmTopic* t);
QString TopicCountInfoStringForDrawing(const TmmTopic* t);
QString TopicTaskInfoString(const TmmTopic* t);
bool TopicIsTaskCompleted(const TmmTopic* t);
// The user interface runs in a Chinese language.
bool PaintIsChineseUI();
