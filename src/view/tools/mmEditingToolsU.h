#pragma once

// The tools the select tool and the controller hand over to for editing:
// moving topics (mmTopicMoveDragTool.h), adding relationship lines
// (mmExtraLinkTools.h), resizing text (mmTopicResizeTools.h), resizing
// pictures, choosing icons, placing floating topics and reshaping
// relationship lines. Those declared here as returning tools are not built
// yet: each one keeps the base tool's bookkeeping and hands back to a new
// select tool at the next button release or at Esc, so the canvas never gets
// stuck in a mode. The classes exist so that hand-overs, the controller's
// tool kinds and the view's tool switching work end to end.

#include "model/mmBasicTypes.h"
#include "view/tools/mmExtraLinkTools.h"
#include "view/tools/mmTopicMoveDragTool.h"
#include "view/tools/mmTopicResizeTools.h"
#include "view/tools/mtDrawingToolU.h"

// Ends at the next button release or Esc.
class TmmReturningTool : public TmtDrawingTool {
public:
    std::unique_ptr<TmtDrawingTool> HandleKeyDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        uint16_t& Key, TShiftState Shift, bool& aHandled) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseUp(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        TmtMouseButton Button, TShiftState Shift, int X, int Y) override;
};

class TmmTopicImgEditTool : public TmmReturningTool { };
class TmmTopicIconEditTool : public TmmReturningTool { };
class TmmEditExtraLinkTool : public TmmReturningTool { };
class TmmInsertFloatTopicTool : public TmmReturningTool { };
class TmmInsertFloatText : public TmmReturningTool { };
