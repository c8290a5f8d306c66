#pragma once

// What the map painter asks of the model, in one place: the map-wide drawing
// settings and the topic's element positions and contents. Rectangles are pixels at the given resolution;
// those with a zoom argument are zoomed (TmtHelper::ZoomRect).

#include "common/MyUtilsTypes.h"
#include "painter/mmPaintContext.h"

#include <QString>

class TmmTopic;

// ---- Map ---------------------------------------------------------------------

// aCanvas and aTextDevice: where the pass draws and lays out text; aBuffer the
// back buffer behind aCanvas, or nullptr for another device.
TmmPaintContext MakePaintContext(TmmMindMapBase* aMap, QPainter* aCanvas, const QPaintDevice* aTextDevice,
    TmmPaintBuffer* aBuffer, float aZoom, int aDpiX, int aDpiY, bool aUseWhiteBgColor);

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
