/*
 * Keeps the topic tree in step with the link. Re-attaching either end first breaks the last-child
 * tie between the old ends, then moves the glyph pointer, then re-anchors a topic only if this is
 * its parent link. End points are asked of the layout manager on each call, so they follow the
 * layout without being stored here.
 */
#include "model/glyphs/TmmParentLink.h"

#include "model/map/mmMindMapBaseU.h"

TmmParentLink::TmmParentLink(TmtDrawingDoc* aDoc, bool aNotifyChange, bool aGenObjId)
    : TmmTopicLink(aDoc, aNotifyChange, aGenObjId)
{
    SetZOrder(2);
    SetmmParentLinkType(mslCurve);
}

TmmParentLink::~TmmParentLink()
{
    // During document teardown no call goes to the child, which may already be gone.
    if (IsDocDestroying())
        return;
    if (auto* child = dynamic_cast<TmmTopic*>(FSourceGlyph))
        child->ParentLinkDestroyed(this);
}

void TmmParentLink::Assign(const TmtGlyph* Source)
{
    // The base copy runs the virtual end setters, so the overrides below also act during a copy.
    TmtGlyphLink::Assign(Source);
    if (const auto* src = dynamic_cast<const TmmParentLink*>(Source); src && src != this)
        FmmParentLinkType = src->FmmParentLinkType;
}

TFloatPoint TmmParentLink::GetTargetPoint() const
{
    const TmmTopic* parent = GetTargetTopic();
    return parent ? mmLayoutParentLinkTargetPoint(parent->GetChildLayoutMgr(), this) : TFloatPoint {};
}

TFloatPoint TmmParentLink::GetSourcePoint() const
{
    const TmmTopic* child = GetSourceTopic();
    return child ? mmLayoutParentLinkSourcePoint(child->GetChildLayoutMgr(), this) : TFloatPoint {};
}

void TmmParentLink::SetSourceGlyph(TmtGlyph* aValue)
{
    if (aValue == FSourceGlyph)
        return;
    // Kept because the topic losing the link needs re-anchoring as well as the one gaining it.
    TmmTopic* old = GetSourceTopic();
    TmmTopic::ForgetLastChild(GetTargetTopic(), old);
    TmmTopicLink::SetSourceGlyph(aValue);
    // A topic whose parent link this is takes its parent from the link.
    for (TmmTopic* t : { old, GetSourceTopic() })
        if (t && t->GetParentLink() == this)
            t->Reanchor();
}

void TmmParentLink::SetTargetGlyph(TmtGlyph* aValue)
{
    if (aValue == FTargetGlyph)
        return;
    // Must precede the base setter, after which GetTargetTopic would return the new parent.
    TmmTopic::ForgetLastChild(GetTargetTopic(), GetSourceTopic());
    TmmTopicLink::SetTargetGlyph(aValue);
    if (TmmTopic* child = GetSourceTopic(); child && child->GetParentLink() == this)
        child->Reanchor();
}

TmmMindMapBase* TmmParentLink::GetMindMap() const { return dynamic_cast<TmmMindMapBase*>(FDoc); }

TmmTopic* TmmParentLink::GetSourceTopic() const { return dynamic_cast<TmmTopic*>(FSourceGlyph); }

TmmTopic* TmmParentLink::GetTargetTopic() const { return dynamic_cast<TmmTopic*>(FTargetGlyph); }

void TmmParentLink::SetmmParentLinkType(TmmParentLinkType aValue)
{
    if (aValue == FmmParentLinkType)
        return;
    FmmParentLinkType = aValue;
    Changed(true);
}
