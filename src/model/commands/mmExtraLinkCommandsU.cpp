/*
 * Undoable commands that add, remove, re-attach and edit the extra links between topics. The
 * editing commands read the old value from the link in Execute and put it back in Undo, so Undo is
 * valid only after Execute, and a redo reads the old value afresh. Adding and removing must keep
 * three things in step: the document's glyphs, the link's two ends and the link list of each end
 * topic. The helpers Attach, Detach and TakeOut do that work for both directions. Where a command
 * makes several changes, a TmtUpdateScope on the link's document spans them.
 */
#include "model/commands/mmExtraLinkCommandsU.h"

#include "model/glyphs/TmmExtraLink.h"
#include "model/map/mtDrawingDocU.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mtFont.h"
#include "platform/mtExceptions.h"

namespace {
constexpr const char* kExtraLinkCommandsUnit = "src/model/mmExtraLinkCommands";

// Lists aLink at aTopic once (a topic lists each line that touches it once).
void Attach(TmmTopic* aTopic, TmmExtraLink* aLink)
{
    // A missing end is passed over, here and in Detach.
    if (!aTopic)
        return;
    // A topic without links may have no list at all. Testing here also spares a topic that already
    // lists the line the change report AddExtraLink makes.
    const TmmExtraLinkList* links = aTopic->GetExtraLinks();
    if (!links || !links->Contains(aLink))
        aTopic->AddExtraLink(aLink);
}

// Changes the topic's list only; the command does not clear the link's own end, which a later
// Attach depends on.
void Detach(TmmTopic* aTopic, TmmExtraLink* aLink)
{
    if (aTopic)
        aTopic->ExtractExtraLink(aLink);
}

// Takes the line out of the selection and the document (kept for undo).
void TakeOut(TmmExtraLink* aLink)
{
    TmtDrawingDoc* doc = aLink->GetDoc();
    // Unselected while the document still holds the line; the flag on the line itself is then
    // cleared if it is still set.
    doc->UnselectGlyph(aLink);
    if (aLink->GetIsSelected())
        aLink->SetIsSelected(false);
    // A line that is already out of the document is neither extracted nor reported a second time.
    if (doc->Contains(aLink)) {
        doc->ExtractGlyph(aLink);
        doc->GlyphRemoved(aLink);
    }
}
}

TmmExtraLinkCmd::TmmExtraLinkCmd(TmmExtraLink* aLink)
    : TmtGlyphCmd(aLink)
{
}

// The cast is unchecked: FGlyph must be a TmmExtraLink. The constructors ensure this by taking no
// other glyph type, and TmmAddExtraLinkCmd fills FGlyph itself.
TmmExtraLink* TmmExtraLinkCmd::GetLink() const { return static_cast<TmmExtraLink*>(FGlyph); }

// ---------------------------------------------------------------- TmmAddExtraLinkCmd

TmmAddExtraLinkCmd::TmmAddExtraLinkCmd(TmmTopic* aSource, TmmTopic* aTarget, const QString& aCaption,
    TmmTaskDependType aDependType, TmmExtraLinkType aLinkType)
    : TmmExtraLinkCmd(nullptr)
    , FSource(aSource)
    , FTarget(aTarget)
{
    // The source must be in a document, because the new line takes its document from there.
    mtAssert(aSource && aSource->GetDoc() && aTarget, kExtraLinkCommandsUnit, __LINE__);
    // Built outside the document with change notification off: building
    // reports nothing, and an unrun command leaves no line behind.
    FOwnedLink = std::make_unique<TmmExtraLink>(nullptr, false, true);
    TmmExtraLink* link = FOwnedLink.get();
    // Tells the line its document without adding it there; Execute does the adding.
    link->SetDoc(aSource->GetDoc());
    link->SetCaption(aCaption);
    link->SetTaskDependType(aDependType);
    link->SetLinkType(aLinkType);
    // Switched on only after the last setter, so that changes from here on are reported.
    link->SetEnableChangeNotify(true);
    // The base class was given nullptr because the line did not exist yet; from here GetLink
    // works, even before Execute.
    FGlyph = link;
}

// Frees the line if the command still owns it, that is, if no Execute has handed it to the
// document.
TmmAddExtraLinkCmd::~TmmAddExtraLinkCmd() = default;

// Serves first run and redo alike: after an Undo the same line object goes back into the document,
// and FOwnedLink is by then already empty, so releasing it again does nothing.
bool TmmAddExtraLinkCmd::Execute()
{
    const bool result = TmmExtraLinkCmd::Execute();
    TmmExtraLink* link = GetLink();
    TmtDrawingDoc* doc = link->GetDoc();
    TmtUpdateScope scope(doc);
    if (!doc->Contains(link)) {
        doc->AddGlyph(link);
        // Ownership is given up only once the document really holds the line; until then the
        // command keeps it.
        if (doc->Contains(link))
            (void)FOwnedLink.release();
    }
    // Each end is set before its Attach, since AddExtraLink asserts that the line already ends at
    // that topic.
    link->SetSourceGlyph(FSource);
    Attach(FSource, link);
    link->SetTargetGlyph(FTarget);
    Attach(FTarget, link);
    // Needs both ends in place. It also runs on redo, so the line comes back with default points.
    link->CalcDefaultPoints();
    doc->SelectSingleGlyph(link, false);
    return result;
}

// Takes the line off both topics before it leaves the document, so neither topic lists a line that
// is gone.
bool TmmAddExtraLinkCmd::Undo()
{
    const bool result = TmmExtraLinkCmd::Undo();
    TmmExtraLink* link = GetLink();
    TmtUpdateScope scope(link->GetDoc());
    Detach(FSource, link);
    Detach(FTarget, link);
    TakeOut(link);
    return result;
}

// ---------------------------------------------------------------- TmmRemoveExtraLinkCmd

bool TmmRemoveExtraLinkCmd::Execute()
{
    const bool result = TmmExtraLinkCmd::Execute();
    TmmExtraLink* link = GetLink();
    // The ends are remembered for Undo and must both be topics; a line with a free end cannot be
    // removed by this command.
    FSource = link->GetSourceTopic();
    FTarget = link->GetTargetTopic();
    mtAssert(FSource && FTarget, kExtraLinkCommandsUnit, __LINE__);
    // Read before TakeOut, which clears the selection.
    FWasSelected = link->GetIsSelected();
    TmtUpdateScope scope(link->GetDoc());
    TakeOut(link);
    Detach(FSource, link);
    Detach(FTarget, link);
    return result;
}

bool TmmRemoveExtraLinkCmd::Undo()
{
    const bool result = TmmExtraLinkCmd::Undo();
    TmmExtraLink* link = GetLink();
    TmtDrawingDoc* doc = link->GetDoc();
    TmtUpdateScope scope(doc);
    // The ends are not set again: Attach relies on the line still pointing at the topics it had
    // when it was removed.
    doc->AddGlyph(link);
    Attach(FSource, link);
    Attach(FTarget, link);
    // A line that was not selected at removal comes back without touching the current selection.
    if (FWasSelected)
        doc->SelectSingleGlyph(link, false);
    return result;
}

// ---------------------------------------------------------------- re-attaching an end

TmmChangeSourceGlyphCmd::TmmChangeSourceGlyphCmd(TmmExtraLink* aLink, TmmTopic* aNewSource)
    : TmmExtraLinkCmd(aLink)
    , FNewSource(aNewSource)
{
}

// Choosing the topic the line already starts from changes no end, but the line is still selected.
bool TmmChangeSourceGlyphCmd::Execute()
{
    const bool result = TmmExtraLinkCmd::Execute();
    TmmExtraLink* link = GetLink();
    TmtUpdateScope scope(link->GetDoc());
    FOldSource = link->GetSourceTopic();
    if (FNewSource != FOldSource)
        link->ChangeSourceGlyph(FNewSource);
    link->GetDoc()->SelectSingleGlyph(link, false);
    return result;
}

bool TmmChangeSourceGlyphCmd::Undo()
{
    const bool result = TmmExtraLinkCmd::Undo();
    TmmExtraLink* link = GetLink();
    TmtUpdateScope scope(link->GetDoc());
    // Compares with the present end, so undoing a change that changed nothing leaves the end
    // alone.
    if (link->GetSourceTopic() != FOldSource)
        link->ChangeSourceGlyph(FOldSource);
    link->GetDoc()->SelectSingleGlyph(link, false);
    return result;
}

TmmChangeTargetGlyphCmd::TmmChangeTargetGlyphCmd(TmmExtraLink* aLink, TmmTopic* aNewTarget)
    : TmmExtraLinkCmd(aLink)
    , FNewTarget(aNewTarget)
{
}

// The same steps as for the source, applied to the target end.
bool TmmChangeTargetGlyphCmd::Execute()
{
    const bool result = TmmExtraLinkCmd::Execute();
    TmmExtraLink* link = GetLink();
    TmtUpdateScope scope(link->GetDoc());
    FOldTarget = link->GetTargetTopic();
    if (FNewTarget != FOldTarget)
        link->ChangeTargetGlyph(FNewTarget);
    link->GetDoc()->SelectSingleGlyph(link, false);
    return result;
}

bool TmmChangeTargetGlyphCmd::Undo()
{
    const bool result = TmmExtraLinkCmd::Undo();
    TmmExtraLink* link = GetLink();
    TmtUpdateScope scope(link->GetDoc());
    if (link->GetTargetTopic() != FOldTarget)
        link->ChangeTargetGlyph(FOldTarget);
    link->GetDoc()->SelectSingleGlyph(link, false);
    return result;
}

// ---------------------------------------------------------------- caption

TmmChangeExtraLinkCaptionCmd::TmmChangeExtraLinkCaptionCmd(
    TmmExtraLink* aLink, const QString& aCaption, TmmTaskDependType aDependType)
    : TmmExtraLinkCmd(aLink)
    , FNewCaption(aCaption)
    , FNewDependType(aDependType)
{
}

bool TmmChangeExtraLinkCaptionCmd::Execute()
{
    const bool result = TmmExtraLinkCmd::Execute();
    TmmExtraLink* link = GetLink();
    TmtUpdateScope scope(link->GetDoc());
    // Both old values are read before either setter runs, so that neither setter can affect what
    // Undo restores.
    FOldDependType = link->GetTaskDependType();
    FOldCaption = link->GetCaption();
    link->SetTaskDependType(FNewDependType);
    link->SetCaption(FNewCaption);
    return result;
}

bool TmmChangeExtraLinkCaptionCmd::Undo()
{
    const bool result = TmmExtraLinkCmd::Undo();
    TmmExtraLink* link = GetLink();
    TmtUpdateScope scope(link->GetDoc());
    link->SetTaskDependType(FOldDependType);
    link->SetCaption(FOldCaption);
    return result;
}

// ---------------------------------------------------------------- control points

TmmExtraLinkSourceEndPointsCmd::TmmExtraLinkSourceEndPointsCmd(
    TmmExtraLink* aLink, const TFloatPoint& aNewCtrPt)
    : TmmExtraLinkCmd(aLink)
    , FNewCtrPt(aNewCtrPt)
{
}

// The control point must be set first, because the end point is calculated from it. Undo takes the
// same path, so only the control point is saved and the end point follows.
void TmmExtraLinkSourceEndPointsCmd::Apply(const TFloatPoint& aPt)
{
    TmmExtraLink* link = GetLink();
    TmtUpdateScope scope(link->GetDoc());
    link->SetSourceCtrlPoint(aPt);
    link->CalcSourcePoint_BaseOnCtrlPoint();
}

bool TmmExtraLinkSourceEndPointsCmd::Execute()
{
    const bool result = TmmExtraLinkCmd::Execute();
    // Must be read before Apply overwrites it.
    FOldCtrPt = GetLink()->GetSourceCtrlPoint();
    Apply(FNewCtrPt);
    return result;
}

bool TmmExtraLinkSourceEndPointsCmd::Undo()
{
    const bool result = TmmExtraLinkCmd::Undo();
    Apply(FOldCtrPt);
    return result;
}

TmmExtraLinkTargetEndPointsCmd::TmmExtraLinkTargetEndPointsCmd(
    TmmExtraLink* aLink, const TFloatPoint& aNewCtrPt)
    : TmmExtraLinkCmd(aLink)
    , FNewCtrPt(aNewCtrPt)
{
}

// Mirrors the source version: control point first, then the target point derived from it.
void TmmExtraLinkTargetEndPointsCmd::Apply(const TFloatPoint& aPt)
{
    TmmExtraLink* link = GetLink();
    TmtUpdateScope scope(link->GetDoc());
    link->SetTargetCtrlPoint(aPt);
    link->CalcTargetPoint_BaseOnCtrlPoint();
}

bool TmmExtraLinkTargetEndPointsCmd::Execute()
{
    const bool result = TmmExtraLinkCmd::Execute();
    FOldCtrPt = GetLink()->GetTargetCtrlPoint();
    Apply(FNewCtrPt);
    return result;
}

bool TmmExtraLinkTargetEndPointsCmd::Undo()
{
    const bool result = TmmExtraLinkCmd::Undo();
    Apply(FOldCtrPt);
    return result;
}

// ---------------------------------------------------------------- colour, font, caps

TmmExtraLinkLineColorCmd::TmmExtraLinkLineColorCmd(TmmExtraLink* aLink, TColor32 aNewColor)
    : TmmExtraLinkCmd(aLink)
    , FNewColor(aNewColor)
{
}

// A single setter is the whole change, so no update scope is opened. The base class is called
// after the change here, as in the font and line cap commands below.
bool TmmExtraLinkLineColorCmd::Execute()
{
    FOldColor = GetLink()->GetColor();
    GetLink()->SetColor(FNewColor);
    return TmmExtraLinkCmd::Execute();
}

bool TmmExtraLinkLineColorCmd::Undo()
{
    GetLink()->SetColor(FOldColor);
    return TmmExtraLinkCmd::Undo();
}

TmmExtraLinkFontCmd::TmmExtraLinkFontCmd(TmmExtraLink* aLink, const TmtFont* newFont)
    : TmmExtraLinkCmd(aLink)
    , FNewFont(std::make_unique<TmtFont>())
    , FOldFont(std::make_unique<TmtFont>())
{
    mtAssert(newFont != nullptr, kExtraLinkCommandsUnit, __LINE__);
    // Keeps a copy, so the caller may change or free its font after the command is built.
    FNewFont->Assign(newFont);
}

TmmExtraLinkFontCmd::~TmmExtraLinkFontCmd() = default;

bool TmmExtraLinkFontCmd::Execute()
{
    TmmExtraLink* link = GetLink();
    // The old font is copied out by value, as the next line overwrites the line's font object in
    // place.
    FOldFont->Assign(link->GetFont());
    link->GetFont()->Assign(FNewFont.get());
    // The font was edited directly and not through a setter of the line, so the change is reported
    // by hand.
    link->Changed(true);
    return TmmExtraLinkCmd::Execute();
}

bool TmmExtraLinkFontCmd::Undo()
{
    TmmExtraLink* link = GetLink();
    link->GetFont()->Assign(FOldFont.get());
    link->Changed(true);
    return TmmExtraLinkCmd::Undo();
}

TmmExtraLinkLineCapsCmd::TmmExtraLinkLineCapsCmd(TmmExtraLink* aLink, TLineCap aStartCap, TLineCap aEndCap)
    : TmmExtraLinkCmd(aLink)
    , FNewStartCap(aStartCap)
    , FNewEndCap(aEndCap)
{
}

// Sets both caps inside one update scope; Execute and Undo differ only in the pair they pass.
void TmmExtraLinkLineCapsCmd::Apply(TLineCap aStartCap, TLineCap aEndCap)
{
    TmmExtraLink* link = GetLink();
    TmtUpdateScope scope(link->GetDoc());
    link->SetStartCap(aStartCap);
    link->SetEndCap(aEndCap);
}

bool TmmExtraLinkLineCapsCmd::Execute()
{
    // Both caps are saved even if only one differs; Undo then simply writes the unchanged one
    // back.
    FOldStartCap = GetLink()->GetStartCap();
    FOldEndCap = GetLink()->GetEndCap();
    Apply(FNewStartCap, FNewEndCap);
    return TmmExtraLinkCmd::Execute();
}

bool TmmExtraLinkLineCapsCmd::Undo()
{
    Apply(FOldStartCap, FOldEndCap);
    return TmmExtraLinkCmd::Undo();
}
