/*
 * Turns a horizontal drag into a text width for the last selected topic. Each qualifying move
 * clamps the new width and stores it in the map as a preview, where -1 means none. The release
 * reads that preview, resets it to -1 and only then hands a changed width to AppFormat(), so the
 * map itself carries the result from move to release.
 */
#include "view/tools/mmTopicResizeTools.h"

#include "common/MyUtils.h"
#include "common/MyUtilsGeo.h"
#include "controller/mtAppFormatU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "view/tools/mmTopicSelectTool.h"

#include <algorithm>

float TmmTopicResizeTextTool::ClampedTextWidth(const TmmTopic* aTopic, float aDx)
{
    // With a width of 2.0, a drag of -1.5 and a longest word of 0.8, 0.5 is raised to 0.8. The
    // one-line width is applied last, so it wins if the two limits ever cross.
    float w = aTopic->GetTextWidth() + aDx;
    const QString text = aTopic->GetText().join(QLatin1Char('\n'));
    // The helper measures in pixels; dividing by the pixels per inch matches the unit of the other
    // widths.
    const float longestWord = float(mtHelper->GetLongestWordWidth(text, aTopic->GetFont()->ToQFont()))
        / float(TmtHelperGeo::PixPerInchX());
    w = std::max(w, longestWord);
    return std::min(w, aTopic->GetTextWidth_NoAutoWordWrap());
}

std::unique_ptr<TmtDrawingTool> TmmTopicResizeTextTool::HandleKeyDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift, bool& aHandled)
{
    TmtDrawingTool::HandleKeyDown(aDoc, aZoom, Sender, Key, Shift, aHandled);
    if (Key != VK_ESCAPE || (Shift & (ssShift | ssAlt | ssCtrl)) != 0)
        return nullptr;
    if (TMindMap* map = MapOf(aDoc)) {
        TmtUpdateScope scope(map);
        map->SetTempCustomTextWidth(-1);
    }
    aHandled = true;
    return std::make_unique<TmmTopicSelectTool>();
}

std::unique_ptr<TmtDrawingTool> TmmTopicResizeTextTool::HandleMouseMove(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseMove(aDoc, aZoom, Sender, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    TmmTopic* topic = map ? map->LastSelectedTopic() : nullptr;
    // Shift must equal ssLeft exactly, so holding Ctrl, Shift or Alt freezes the preview at its
    // last width.
    if (!topic || Shift != ssLeft || (X == FLeftBtnDownPoint.X && Y == FLeftBtnDownPoint.Y))
        return nullptr;
    SetCursor(QCursor(Qt::SplitHCursor));
    TmtUpdateScope scope(map);
    map->SetTempCustomTextWidth(ClampedTextWidth(topic, GetOffsetFromLeftBtnDown(X, Y, aZoom).X));
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmmTopicResizeTextTool::HandleMouseUp(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseUp(aDoc, aZoom, Sender, Button, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    if (!map)
        return std::make_unique<TmmTopicSelectTool>();
    TmmTopic* topic = map->LastSelectedTopic();
    // Read before the reset below, which would overwrite it with -1.
    const float width = map->GetTempCustomTextWidth();
    TmtUpdateScope scope(map);
    // The preview goes in every case, also when the width did not change.
    map->SetTempCustomTextWidth(-1);
    if (topic && width != -1 && topic->GetCustomTextWidth() != width)
        AppFormat().SetCustomTextWidth(width);
    return std::make_unique<TmmTopicSelectTool>();
}
