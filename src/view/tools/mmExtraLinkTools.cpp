#include "view/tools/mmExtraLinkTools.h"

#include "controller/mtControllerU.h"
#include "controller/mtShellIntfU.h"
#include "model/TMindMap.h"
#include "model/TmmExtraLink.h"
#include "model/TmmTopic.h"
#include "model/mmExtraLinkCommandsU.h"
#include "view/base/mtCursorsU.h"
#include "view/tools/mmEditingToolsU.h"
#include "view/tools/mmTopicSelectTool.h"

void TmmAddExtraLinkTool::ResetAddingState(TMindMap* aMap)
{
    TmtUpdateScope scope(aMap);
    aMap->SetAddingExtraLink_SourceTopic(nullptr);
    aMap->SetAddingExtraLink_MouseOverTopic(nullptr);
    aMap->SetAddingExtraLink_FloatingEndPoint(EmptyFloatPoint);
}

std::unique_ptr<TmtDrawingTool> TmmAddExtraLinkTool::HandleKeyDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift, bool& aHandled)
{
    TmtDrawingTool::HandleKeyDown(aDoc, aZoom, Sender, Key, Shift, aHandled);
    if (Key != VK_ESCAPE)
        return nullptr;
    if (TMindMap* map = MapOf(aDoc))
        ResetAddingState(map);
    SetCursor(QCursor(Qt::ArrowCursor));
    aHandled = true;
    return std::make_unique<TmmTopicSelectTool>();
}

std::unique_ptr<TmtDrawingTool> TmmAddExtraLinkTool::HandleMouseMove(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseMove(aDoc, aZoom, Sender, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    if (!map)
        return nullptr;
    TmtUpdateScope scope(map);
    if (TmmTopic* t = GetTopicAtPt(aDoc, X, Y, aZoom)) {
        if (map->CanBe_AddingExtraLink_SourceTopic(t)) {
            map->SetAddingExtraLink_MouseOverTopic(t);
            SetCursor(TmtCursors::Get(crInsertRelation));
        } else {
            SetCursor(QCursor(Qt::ForbiddenCursor));
        }
        if (map->GetAddingExtraLink_SourceTopic())
            map->SetAddingExtraLink_FloatingEndPoint(map->IsReadyToAddExtraLink()
                    ? map->GetAddingExtraLink_MouseOverTopic()->GetCenterPoint()
                    : ToMapPoint(X, Y, aZoom));
    } else {
        if (map->GetAddingExtraLink_SourceTopic())
            map->SetAddingExtraLink_FloatingEndPoint(ToMapPoint(X, Y, aZoom));
        map->SetAddingExtraLink_MouseOverTopic(nullptr);
        SetCursor(TmtCursors::Get(crInsertRelation));
    }
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmmAddExtraLinkTool::HandleMouseDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseDown(aDoc, aZoom, Sender, Button, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    if (!map)
        return nullptr;
    auto* topic = dynamic_cast<TmmTopic*>(FLeftBtnDownGlyph);
    TmmTopic* source = map->GetAddingExtraLink_SourceTopic();
    if (!topic) {
        // Empty canvas: the new line is cancelled.
        ResetAddingState(map);
        SetCursor(QCursor(Qt::ArrowCursor));
        return std::make_unique<TmmTopicSelectTool>();
    }
    if (!source) {
        TmtUpdateScope scope(map);
        map->SetAddingExtraLink_FloatingEndPoint(EmptyFloatPoint);
        map->SetAddingExtraLink_SourceTopic(topic);
        map->SetAddingExtraLink_MouseOverTopic(nullptr);
        return nullptr;
    }
    if (!map->CanBe_AddingExtraLink_TargetTopic(topic))
        return nullptr; // the tool waits for a topic that can take the line
    // The caption box; a cancelled box still creates the line, without caption.
    QString caption;
    TmmTaskDependType depend = tdtNone;
    if (IAppDialogs* dialogs = TmtApp::Instance().Services().Dialogs)
        if (!dialogs->InputExtraLinkCaption(source, topic, depend, caption))
            caption.clear();
    depend = tdtNone;
    ResetAddingState(map);
    {
        TmtUpdateScope scope(map);
        auto cmd = std::make_unique<TmmAddExtraLinkCmd>(source, topic, caption, depend, FLinkType);
        if (cmd->Execute() && cmd->CanUndo()) {
            map->GetReversedCommands()->Clear();
            map->GetExecutedCommands()->Push(std::move(cmd));
        }
    }
    SetCursor(QCursor(Qt::ArrowCursor));
    return std::make_unique<TmmEditExtraLinkTool>();
}
