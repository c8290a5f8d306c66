// Topic attribute commands: the value commands, reversing the child order,
// and the line properties a child takes from its parent.

#include "model/commands/mmTopicAttrCommandsU.h"

#include "model/glyphs/TmmParentLink.h"
#include "model/layout/mmStyleManagerU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicImageU.h"
#include "platform/mtExceptions.h"

// A null topic is ignored, so callers need no check of their own.
void mmReportTopicChanged(TmmTopic* aTopic)
{
    if (aTopic)
        aTopic->Changed(true);
}

// ---------------------------------------------------------------- traits

TTextImgAlign TmmTextImgAlignTraits::Get(const TmmTopic& aTopic) { return aTopic.GetTextImgAlign(); }
void TmmTextImgAlignTraits::Set(TmmTopic& aTopic, const TValue& aValue) { aTopic.SetTextImgAlign(aValue); }

TmmShapeFrameType TmmFrameTypeTraits::Get(const TmmTopic& aTopic) { return aTopic.GetFrameType(); }
void TmmFrameTypeTraits::Set(TmmTopic& aTopic, const TValue& aValue) { aTopic.SetFrameType(aValue); }

TmmFrameAndLinkColor TmmTopicFrameColorTraits::Get(const TmmTopic& aTopic)
{
    // Without a parent link the frame colour stands in for the link colour, which keeps the
    // remembered pair defined; Set then finds no link to give it to.
    const TmmParentLink* link = aTopic.GetParentLink();
    return { aTopic.GetFrameColor(), link ? link->GetColor() : aTopic.GetFrameColor() };
}

void TmmTopicFrameColorTraits::Set(TmmTopic& aTopic, const TValue& aValue)
{
    aTopic.SetFrameColor(aValue.Frame);
    // Frame and link take separate values. With a red frame and a blue link, a change to green
    // passes green twice, while undo passes red and blue.
    if (!aTopic.IsRoot() && !aTopic.IsFloating())
        if (TmmParentLink* link = aTopic.GetParentLink())
            link->SetColor(aValue.Link);
}

bool TmmParentLinkTypeTraits::Applies(const TmmTopic& aTopic)
{
    // Get and Set below use the parent link without a null check. They rely on TmmTopicValueCmd
    // asking here first, in Execute and again in Undo.
    return aTopic.HasParent() && aTopic.GetParentLink();
}
TmmParentLinkType TmmParentLinkTypeTraits::Get(const TmmTopic& aTopic)
{
    return aTopic.GetParentLink()->GetmmParentLinkType();
}
void TmmParentLinkTypeTraits::Set(TmmTopic& aTopic, const TValue& aValue)
{
    aTopic.GetParentLink()->SetmmParentLinkType(aValue);
}

bool TmmParentLinkWidthTraits::Applies(const TmmTopic& aTopic)
{
    // Guards the unchecked link access in Get and Set, as for the link type.
    return aTopic.HasParent() && aTopic.GetParentLink();
}
float TmmParentLinkWidthTraits::Get(const TmmTopic& aTopic) { return aTopic.GetParentLink()->GetWidth(); }
void TmmParentLinkWidthTraits::Set(TmmTopic& aTopic, const TValue& aValue)
{
    aTopic.GetParentLink()->SetWidth(aValue);
}

bool TmmChildLinkTypeTraits::Applies(const TmmTopic& aTopic) { return aTopic.HasChild(false); }
TmmParentLinkType TmmChildLinkTypeTraits::Get(const TmmTopic& aTopic) { return aTopic.GetChildLinkType(); }
void TmmChildLinkTypeTraits::Set(TmmTopic& aTopic, const TValue& aValue) { aTopic.SetChildLinkType(aValue); }

TmmSpacing TmmExtraSpacingTraits::Get(const TmmTopic& aTopic)
{
    return { aTopic.GetExtraParentSpacing(), aTopic.GetExtraSiblingSpacing() };
}
void TmmExtraSpacingTraits::Set(TmmTopic& aTopic, const TValue& aValue)
{
    aTopic.SetExtraParentSpacing(aValue.ExtraParentSpacing);
    aTopic.SetExtraSiblingSpacing(aValue.ExtraSiblingSpacing);
}
// Automatic arrangement is off while this command runs, so the new spacing shows in the layout
// through this call.
void TmmExtraSpacingTraits::Refresh(TmmTopic& aTopic) { mmArrangeBranchOf(&aTopic, aTopic.GetSide()); }

TFloatPoint TmmTopicPositionTraits::Get(const TmmTopic& aTopic)
{
    return { aTopic.GetLeft(), aTopic.GetTop() };
}
void TmmTopicPositionTraits::Set(TmmTopic& aTopic, const TValue& aValue)
{
    aTopic.SetLeft(aValue.X);
    aTopic.SetTop(aValue.Y);
}
// Runs after both coordinates are set, so the children are laid out once, around the final
// position.
void TmmTopicPositionTraits::Refresh(TmmTopic& aTopic)
{
    aTopic.ArrangeSubtopicLayout(msAllSide, true, true, true);
}

// Keeps Get from reaching through a missing picture; Execute and Undo both stop when this is
// false.
bool TmmTopicImgSizeTraits::Applies(const TmmTopic& aTopic) { return aTopic.HasImage(); }
TSize TmmTopicImgSizeTraits::Get(const TmmTopic& aTopic)
{
    return { aTopic.GetImage()->Width(), aTopic.GetImage()->Height() };
}
void TmmTopicImgSizeTraits::Set(TmmTopic& aTopic, const TValue& aValue)
{
    aTopic.SetImagePixelWidth(aValue.cx);
    aTopic.SetImagePixelHeight(aValue.cy);
}
// Measures the topic after width and height are both in place, not between the two.
void TmmTopicImgSizeTraits::Refresh(TmmTopic& aTopic) { aTopic.CalcSize(true, true); }

QString TmmChildNumberingFormatTraits::Get(const TmmTopic& aTopic)
{
    return aTopic.Numbering().GetChildNumberingFormat();
}
void TmmChildNumberingFormatTraits::Set(TmmTopic& aTopic, const TValue& aValue)
{
    aTopic.Numbering().SetChildNumberingFormat(aValue);
}

float TmmTopicCustomTextWidthTraits::Get(const TmmTopic& aTopic) { return aTopic.GetCustomTextWidth(); }
void TmmTopicCustomTextWidthTraits::Set(TmmTopic& aTopic, const TValue& aValue)
{
    aTopic.SetCustomTextWidth(aValue);
}
void TmmTopicCustomTextWidthTraits::Refresh(TmmTopic& aTopic) { aTopic.CalcSize(true, true); }

// ---------------------------------------------------------------- TmmReverseChildOrder

void TmmReverseChildOrder::Reverse()
{
    // Reversal is its own inverse: A, B, C becomes C, B, A and then A, B, C again. Execute and
    // Undo can therefore share this method, and no old order is stored.
    TmmTopic* topic = GetTopic();
    // Leaves before the update bracket and the change report, so a topic without children is not
    // reported as changed.
    if (!topic->HasChild(false))
        return;
    TmtUpdateScope scope(topic->GetDoc());
    topic->ReverseChildOrder(false);
    topic->ArrangeSubtopicLayout(topic->GetSide(), true, true, true);
    mmReportTopicChanged(topic);
}

bool TmmReverseChildOrder::Execute()
{
    TmmTopicCmd::Execute();
    Reverse();
    return true;
}

bool TmmReverseChildOrder::Undo()
{
    TmmTopicCmd::Undo();
    Reverse();
    return true;
}

// ---------------------------------------------------------------- link properties from a parent

namespace {
// Adds aCmd to aGroup (True) or, without a group, runs it and frees it.
bool AddOrRun(TmtCommandGroup* aGroup, std::unique_ptr<TmtCommand> aCmd)
{
    // With a group the command is only queued here and the topic stays as it is until the group
    // runs. Without one it takes effect at once and is destroyed on return, so nothing remains to
    // undo it with.
    if (aGroup) {
        aGroup->Add(std::move(aCmd));
        return true;
    }
    return aCmd->Execute();
}
}

bool mmEnsureParentLinkPropertiesCompatibleWithParent(
    TmmTopic* aTopic, TmtCommandGroup* cmdGroup, TmmTopic* aNewParent)
{
    // Past this point the link and the new parent are used without further checks.
    if (!aTopic || !aNewParent || !aTopic->GetParentLink())
        return false;
    bool result = false;
    TmmParentLink* link = aTopic->GetParentLink();
    // Each property is compared first, so a topic that already matches its parent yields no
    // commands.
    if (link->GetmmParentLinkType() != aNewParent->GetChildLinkType())
        result = AddOrRun(
            cmdGroup, std::make_unique<TmmParentLinkTypeCmd>(aTopic, aNewParent->GetChildLinkType()));
    // The test compares frame colours, but the command it creates colours the topic's frame and
    // its parent link together.
    if (!aNewParent->IsRoot() && !aNewParent->IsFloating()
        && aNewParent->GetFrameColor() != aTopic->GetFrameColor())
        result = AddOrRun(
            cmdGroup, std::make_unique<TmmTopicFrameColorCmd>(aTopic, aNewParent->GetFrameColor()));
    // Without a mind map or a style manager there is no width to compare with, and the link keeps
    // its own.
    if (auto* map = dynamic_cast<TMindMap*>(aTopic->GetMindMap()); map && map->GetStyleMgr()) {
        // The level is counted from the new parent, not read from the topic: a parent at level 2
        // asks for the width of level 3, wherever the topic hangs at the moment.
        const float width = map->GetStyleMgr()->GetParentLinkWidth(aNewParent->GetLevel() + 1);
        if (link->GetWidth() != width)
            result = AddOrRun(cmdGroup, std::make_unique<TmmParentLinkWidthCmd>(aTopic, width));
    }
    return result;
}

void mmEnsureAllChildParentLinkPropertiesCompatibleWithParent(
    TmmTopic* aTopic, TmtCommandGroup* cmdGroup, TmmTopic* aNewParent, bool Recursive)
{
    if (!aTopic)
        return;
    // Iteratively, parents before children: a deep branch cannot exhaust the stack.
    std::vector<TmmTopic*> pending;
    for (TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling())
        pending.push_back(c);
    // The list grows while it is walked, so the size is read again on each pass and an index is
    // used, because push_back may move the storage and invalidate iterators. With children A and
    // B, and A1 below A, the order is A, B, A1.
    for (size_t i = 0; i < pending.size(); ++i) {
        TmmTopic* t = pending[i];
        // The returned value is dropped: a topic that needs no change, or has no parent link, does
        // not stop the walk.
        mmEnsureParentLinkPropertiesCompatibleWithParent(t, cmdGroup, aNewParent);
        if (Recursive)
            for (TmmTopic* c = t->GetFirstChild(); c; c = c->GetNextSibling())
                pending.push_back(c);
    }
}
