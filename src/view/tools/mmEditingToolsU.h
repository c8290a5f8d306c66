#pragma once

// The tools the select tool and the controller hand over to for editing:
// moving topics, resizing text and pictures, choosing icons, placing floating
// topics and drawing or reshaping relationship lines. Their editing is not
// built yet: each one keeps the base tool's bookkeeping and hands back to a
// new select tool at the next button release or at Esc, so the canvas never
// gets stuck in a mode. The classes exist so that hand-overs, the controller's
// tool kinds and the view's tool switching work end to end.

#include "model/mmBasicTypes.h"
#include "view/tools/mtDrawingToolU.h"

// Ends at the next button release or Esc.
class TmmReturningTool : public TmtDrawingTool {
public:
    std::unique_ptr<TmtDrawingTool> HandleKeyDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        uint16_t& Key, TShiftState Shift, bool& aHandled) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseUp(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        TmtMouseButton Button, TShiftState Shift, int X, int Y) override;
};

class TmmTopicMoveDragTool : public TmmReturningTool { };
class TmmTopicResizeTextTool : public TmmReturningTool { };
class TmmTopicImgEditTool : public TmmReturningTool { };
class TmmTopicIconEditTool : public TmmReturningTool { };
class TmmEditExtraLinkTool : public TmmReturningTool { };
class TmmInsertFloatTopicTool : public TmmReturningTool { };
class TmmInsertFloatText : public TmmReturningTool { };

class TmmAddExtraLinkTool : public TmmReturningTool {
public:
    explicit TmmAddExtraLinkTool(TmmExtraLinkType aLinkType)
        : FLinkType(aLinkType)
    {
    }
    TmmExtraLinkType LinkType() const { return FLinkType; }

private:
    TmmExtraLinkType FLinkType;
};
