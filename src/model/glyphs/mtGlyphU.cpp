/*
 * Implements the base behaviour of drawable map objects and of the ordered lists that hold them. A
 * glyph joins its document's list while it is constructed, and its setters store a value, ask for
 * a page resize where needed and then pass the change to the document. The lists add ownership to
 * a pointer sequence: an owning list frees what it drops, or parks it in the document's extracted
 * list when it is taken out undoably. The selection is a list that owns nothing and surrounds its
 * changes with calls to the document, so observers may run halfway through an operation. Code that
 * touches a glyph after such a call must first make sure that the list still holds it.
 */
#include "model/glyphs/mtGlyphU.h"

#include "common/MyUtils.h"
#include "kz/KzUtils.h"
#include "model/map/mtDrawingDocU.h"
#include "platform/mtExceptions.h"
#include "platform/mtScreenDpi.h"

#include <algorithm>

namespace {
constexpr const char* kGlyphUnit = "src/model/mtGlyphU";

// Shared by all documents and read whenever a frame is computed, so a new width applies from the
// next call on without touching any glyph.
float gSelectionFrameWidth = 0.032f;

// Inverted rectangles count as empty too, which matters for frames of glyphs narrower than twice
// the frame width.
bool IsEmptyGlyphRect(const TFloatRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// Union of two rectangles; an empty operand leaves the other unchanged.
TFloatRect UnionRectF(const TFloatRect& a, const TFloatRect& b)
{
    // When both operands are empty the result is a, which is itself empty.
    if (IsEmptyGlyphRect(b))
        return a;
    if (IsEmptyGlyphRect(a))
        return b;
    // For example (1, 1, 2, 2) and (3, 0, 4, 5), given as left, top, right, bottom, unite to (1,
    // 0, 4, 5).
    return { std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
        std::max(a.Bottom, b.Bottom) };
}
}

float SelectionFrameWidth() { return gSelectionFrameWidth; }
void SetSelectionFrameWidth(float aInches) { gSelectionFrameWidth = aInches; }

// ---------------------------------------------------------------- TmtGlyph

TmtGlyph::TmtGlyph(TmtDrawingDoc* aDoc, bool aNotifyChange, bool aGenObjId, TmtGlyphStatus aGlyphStatus)
{
    SetDoc(aDoc);
    // The flag, the status and the identifier are all set before the glyph joins the list, because
    // joining reports to the document.
    FEnableChangeNotify = aNotifyChange;
    FGlyphStatus = aGlyphStatus;
    if (aGenObjId)
        FObjId = GenShortGUID(true);
    if (FDoc)
        FDoc->GetGlyphList()->AddIfAbsent(this);
}

TmtGlyph::~TmtGlyph()
{
    if (FDoc)
        FDoc->GlyphDestroyed(this);
}

void TmtGlyph::Assign(const TmtGlyph* Source)
{
    if (!Source || Source == this)
        return;
    // Visibility and points are written straight to the fields, so they raise no notification and
    // do not touch the mouse-over glyph. The setters below each report on their own, and only when
    // their value differs.
    FIsVisible = Source->GetIsVisible();
    FPoints = Source->FPoints;
    SetLeft(Source->GetLeft());
    SetWidth(Source->GetWidth());
    SetTop(Source->GetTop());
    SetHeight(Source->GetHeight());
    SetZOrder(Source->GetZOrder());
}

float TmtGlyph::GetHeight() const { return FHeight; }
bool TmtGlyph::GetIsVisible() const { return FIsVisible; }
float TmtGlyph::GetLeft() const { return FLeft; }
float TmtGlyph::GetTop() const { return FTop; }
float TmtGlyph::GetWidth() const { return FWidth; }

void TmtGlyph::SetDoc(TmtDrawingDoc* aDoc) { FDoc = aDoc; }

// The out-of-page checks only mark the page for resizing when the bracket
// closes; they notify nothing themselves.
void TmtGlyph::CheckLeftOutOfPage()
{
    // The EmptyFloat test keeps a glyph that has not been placed yet from asking for a resize.
    if (FDoc && FDoc->GetEnableCheckNeedRecalcPageSize() && GetLeft() != EmptyFloat && GetLeft() < 0)
        FDoc->AddChangedType(ustNeedRecalcPageSize, false);
}

void TmtGlyph::CheckRightOutOfPage()
{
    // With Left 7.5, width 2 and a page 9 wide, the right edge at 9.5 marks the page; an edge at
    // exactly 9 does not.
    if (FDoc && FDoc->GetEnableCheckNeedRecalcPageSize() && GetLeft() != EmptyFloat
        && GetLeft() + GetWidth() > FDoc->GetPageWidth())
        FDoc->AddChangedType(ustNeedRecalcPageSize, false);
}

void TmtGlyph::CheckTopOutOfPage()
{
    if (FDoc && FDoc->GetEnableCheckNeedRecalcPageSize() && GetTop() != EmptyFloat && GetTop() < 0)
        FDoc->AddChangedType(ustNeedRecalcPageSize, false);
}

void TmtGlyph::CheckBottomOutOfPage()
{
    if (FDoc && FDoc->GetEnableCheckNeedRecalcPageSize() && GetTop() != EmptyFloat
        && GetTop() + GetHeight() > FDoc->GetPageHeight())
        FDoc->AddChangedType(ustNeedRecalcPageSize, false);
}

void TmtGlyph::SetIsVisible(bool aValue)
{
    if (FIsVisible == aValue)
        return;
    FIsVisible = aValue;
    if (!aValue) {
        // A hidden glyph must not stay the document's mouse-over glyph.
        if (FDoc && FDoc->GetMouseOverGlyph() == this)
            FDoc->SetMouseOverGlyph(nullptr);
    } else {
        CheckLeftOutOfPage();
        CheckRightOutOfPage();
        CheckTopOutOfPage();
        CheckBottomOutOfPage();
    }
    Changed(true);
}

void TmtGlyph::SetIsSelected(bool aValue)
{
    if (FIsSelected == aValue)
        return;
    // Calls no Changed: reporting a selection change is left to TmtGlyphSelection, which sets this
    // flag as one step of its own sequence.
    FIsSelected = aValue;
    if (aValue && FDoc && FDoc->GetMouseOverGlyph() == this)
        FDoc->SetMouseOverGlyph(nullptr);
}

void TmtGlyph::SetTop(float aValue)
{
    if (FTop == aValue)
        return;
    FTop = aValue;
    CheckTopOutOfPage();
    CheckBottomOutOfPage();
    Changed(true);
}

void TmtGlyph::SetWidth(float aValue)
{
    if (FWidth == aValue)
        return;
    const float old = FWidth;
    FWidth = aValue;
    // Only growth asks for a resize here; a narrower glyph leaves the page size as it is.
    if (aValue > old && FDoc && FDoc->GetEnableCheckNeedRecalcPageSize())
        FDoc->AutoResizePageLaterWhenYouCan();
    Changed(true);
}

void TmtGlyph::SetHeight(float aValue)
{
    if (FHeight == aValue)
        return;
    const float old = FHeight;
    FHeight = aValue;
    if (aValue > old && FDoc && FDoc->GetEnableCheckNeedRecalcPageSize())
        FDoc->AutoResizePageLaterWhenYouCan();
    Changed(true);
}

void TmtGlyph::SetLeft(float aValue)
{
    if (FLeft == aValue)
        return;
    FLeft = aValue;
    CheckLeftOutOfPage();
    CheckRightOutOfPage();
    Changed(true);
}

void TmtGlyph::SetZOrder(int aValue)
{
    if (FZOrder == aValue)
        return;
    FZOrder = aValue;
    Changed(true);
}

void TmtGlyph::Changed(bool IsVisualProp)
{
    // Tests the document's loading state, not the glyph's own gsLoading status, which IsLoading
    // also takes into account.
    if (FEnableChangeNotify && FDoc && !FDoc->IsLoading())
        FDoc->GlyphChanged(this, IsVisualProp);
}

TFloatRect TmtGlyph::GetRectF() const
{
    TFloatRect r;
    // An unset value must not enter the sums below, so the default rectangle is returned instead.
    if (IsPositionOrSizeEmpty())
        return r;
    r.Left = GetLeft();
    r.Top = GetTop();
    r.Right = r.Left + GetWidth();
    r.Bottom = r.Top + GetHeight();
    // A zero size still gives a hit-testable, drawable rectangle.
    if (r.Right == r.Left)
        r.Right = r.Left + 0.02f;
    // A glyph at Top 1 with height 0 gets Bottom 1.02.
    if (r.Bottom == r.Top)
        r.Bottom = r.Top + 0.02f;
    return r;
}

TRect TmtGlyph::GetRect(int xDPI, int yDPI) const
{
    if (xDPI == 0)
        xDPI = GetDpiX();
    if (yDPI == 0)
        yDPI = GetDpiY();
    TRect r;
    r = mtHelper->FloatRectToRect(GetRectF(), xDPI, yDPI);
    // A very thin glyph can have both edges land on the same pixel, so the far edge is moved out
    // by one.
    if (r.Right == r.Left)
        r.Right = r.Left + 1;
    if (r.Bottom == r.Top)
        r.Bottom = r.Top + 1;
    return r;
}

// The frame is taken off all four sides: with the default 0.032, edges 1 and 3 become 1.032 and
// 2.968. Nothing stops the edges from crossing: a glyph from 1 to 1.05 gives 1.032 and 1.018,
// which UnionRectF treats as empty.
TFloatRect TmtGlyph::GetFrameRectF() const
{
    TFloatRect r = GetRectF();
    const float w = SelectionFrameWidth();
    r.Left += w;
    r.Top += w;
    r.Right -= w;
    r.Bottom -= w;
    return r;
}

TRect TmtGlyph::GetFrameRect(int xDPI, int yDPI) const
{
    if (xDPI == 0)
        xDPI = GetDpiX();
    if (yDPI == 0)
        yDPI = GetDpiY();
    TRect r;
    r = mtHelper->FloatRectToRect(GetFrameRectF(), xDPI, yDPI);
    return r;
}

bool TmtGlyph::Remove(bool aCanUndo)
{
    if (!FDoc)
        return true;
    // Read first: Remove(false) may free this object.
    TmtDrawingDoc* doc = FDoc;
    const bool notify = FEnableChangeNotify;
    // Must come first, since the selection calls methods of the glyph, which the list removal
    // below may free.
    doc->GetSelectedGlyphs()->Remove(this);
    if (aCanUndo)
        doc->GetGlyphList()->Extract(this);
    else
        doc->GetGlyphList()->Remove(this);
    if (notify)
        doc->GlyphRemoved(this);
    return true;
}

bool TmtGlyph::CanMove() const { return true; }
bool TmtGlyph::CanResizeHeight() const { return false; }
bool TmtGlyph::CanResizeWidth() const { return false; }

void TmtGlyph::BeginUpdate()
{
    if (FDoc)
        FDoc->BeginUpdate();
}

void TmtGlyph::EndUpdate()
{
    if (FDoc)
        FDoc->EndUpdate();
}

void TmtGlyph::Shift(float dx, float dy)
{
    SetLeft(GetLeft() + dx);
    SetTop(GetTop() + dy);
}

// An undoably removed glyph fails here because Extract has taken it out of the document's glyph
// list.
bool TmtGlyph::CanSelect() const { return GetIsVisible() && FDoc && FDoc->GetGlyphList()->Contains(this); }

bool TmtGlyph::IsPtInRect(const TFloatPoint& aPt) const { return mtHelper->PtInRect(GetRectF(), aPt); }

int TmtGlyph::GetDpiX() const { return FDoc ? FDoc->GetDpiX() : mtHelper->PixPerInchX(); }
int TmtGlyph::GetDpiY() const { return FDoc ? FDoc->GetDpiY() : TmtScreenDpi::PixPerInchY(); }

bool TmtGlyph::IsExtracted() const { return FDoc && FDoc->GetExtractedGlyphList()->Contains(this); }

bool TmtGlyph::IsDocDestroying() const { return FDoc && FDoc->IsDestroying(); }

bool TmtGlyph::IsLoading() const { return FGlyphStatus == gsLoading || (FDoc && FDoc->IsLoading()); }

bool TmtGlyph::IsPositionOrSizeEmpty() const
{
    return GetLeft() == EmptyFloat || GetTop() == EmptyFloat || GetWidth() == EmptyFloat
        || GetHeight() == EmptyFloat;
}

// ---------------------------------------------------------------- TmtGlyphList

TmtGlyphList::TmtGlyphList(TmtDrawingDoc* aDoc, bool OwnsObjects)
    : FDoc(aDoc)
    , FOwnsObjects(OwnsObjects)
{
}

// The qualified call avoids virtual dispatch. For a selection this means that its items are
// dropped without any notification.
TmtGlyphList::~TmtGlyphList() { TmtGlyphList::Clear(); }

std::unique_ptr<TmtGlyphList> TmtGlyphList::Create(TmtDrawingDoc* aDoc, bool OwnsObjects) const
{
    return std::make_unique<TmtGlyphList>(aDoc, OwnsObjects);
}

void TmtGlyphList::Reclaim(TmtGlyph* aGlyph)
{
    // Only an owning list takes over ownership, so adding a parked glyph to a plain list leaves it
    // parked.
    if (!FOwnsObjects || !FDoc)
        return;
    TmtGlyphList* parked = FDoc->GetExtractedGlyphList();
    // Works on the sequence directly, because the parked list's own Remove would free the glyph.
    // The test against this keeps the parked list from dropping an entry that AddIfAbsent has just
    // appended to it.
    if (parked && parked != this)
        parked->FItems.Remove(aGlyph);
}

// The destructor calls back into the document, so callers take the glyph out of FItems before they
// come here.
void TmtGlyphList::FreeItem(TmtGlyph* aGlyph) { delete aGlyph; }

void TmtGlyphList::SetItems(qsizetype aIndex, TmtGlyph* aGlyph)
{
    TmtGlyph* old = FItems.At(aIndex);
    // Without this exit an owning list would free a glyph it still holds.
    if (old == aGlyph)
        return;
    Reclaim(aGlyph);
    FItems.Set(aIndex, aGlyph);
    if (FOwnsObjects)
        FreeItem(old);
}

qsizetype TmtGlyphList::Add(TmtGlyph* aGlyph)
{
    // An owning list holds a glyph once: a second entry would free it twice.
    if (FOwnsObjects && FItems.Contains(aGlyph))
        return FItems.IndexOf(aGlyph);
    Reclaim(aGlyph);
    const qsizetype index = FItems.Append(aGlyph);
    ReportInserted(aGlyph);
    return index;
}

bool TmtGlyphList::AddIfAbsent(TmtGlyph* aGlyph)
{
    // Appending before Reclaim lets a single hash look-up decide both whether the glyph is present
    // and whether it is stored.
    if (!FItems.AppendIfAbsent(aGlyph))
        return false;
    Reclaim(aGlyph);
    ReportInserted(aGlyph);
    return true;
}

void TmtGlyphList::ReportInserted(TmtGlyph* aGlyph)
{
    if (FDoc && FOwnsObjects) {
        // Named among the changed glyphs only inside a bracket: a glyph
        // joins while it is constructed, and observers called at once would
        // see it half made. The bracket closes after it is complete. A
        // document being loaded names nothing (it reports no glyph changes).
        if (FDoc->GetUpdateCount() > 0 && !FDoc->IsLoading() && FDoc->GetChangedGlyphs())
            FDoc->GetChangedGlyphs()->FItems.AppendIfAbsent(aGlyph);
        FDoc->Changed();
        FDoc->AddChangedType(ustGlyphInserted, true);
    }
}

void TmtGlyphList::Insert(qsizetype aIndex, TmtGlyph* aGlyph)
{
    // A glyph already held keeps its old position; aIndex is then ignored.
    if (FOwnsObjects && FItems.Contains(aGlyph))
        return;
    Reclaim(aGlyph);
    FItems.Insert(aIndex, aGlyph);
}

TmtGlyph* TmtGlyphList::Extract(TmtGlyph* aGlyph)
{
    if (!FItems.Contains(aGlyph))
        return nullptr;
    // Goes through FItems, since this class's Remove would free the glyph in an owning list.
    // Without a document nothing parks it, and the caller is left holding the only pointer.
    FItems.Remove(aGlyph);
    // Ownership moves to the extracted-glyph list, so an undo can put the same
    // object back and a removal never undone is freed with the document. A list
    // that does not own the glyph has no ownership to hand over.
    if (FOwnsObjects && FDoc) {
        TmtGlyphList* parked = FDoc->GetExtractedGlyphList();
        if (parked && parked != this && !parked->FItems.Contains(aGlyph))
            parked->FItems.Append(aGlyph);
    }
    return aGlyph;
}

qsizetype TmtGlyphList::Remove(TmtGlyph* aGlyph)
{
    // Taken out before it is freed; with an owning list the caller's pointer is dangling
    // afterwards.
    const qsizetype index = FItems.Remove(aGlyph);
    if (index >= 0 && FOwnsObjects)
        FreeItem(aGlyph);
    return index;
}

void TmtGlyphList::Delete(qsizetype aIndex)
{
    // The index is not checked here and must lie in 0..Count-1.
    TmtGlyph* g = FItems.RemoveAt(aIndex);
    if (FOwnsObjects)
        FreeItem(g);
}

void TmtGlyphList::Clear()
{
    if (!FOwnsObjects) {
        FItems.Clear();
        return;
    }
    // Out of the list before any is freed, so the glyphs' destructors find
    // nothing here; freed last first.
    std::vector<TmtGlyph*> items = FItems.ToVector();
    FItems.Clear();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        FreeItem(*it);
}

TmtGlyph* TmtGlyphList::FindGlyph(const QString& aGlyphId) const
{
    for (TmtGlyph* g : FItems)
        if (g->GetObjId() == aGlyphId)
            return g;
    return nullptr;
}

void TmtGlyphList::Exclude(const TmtGlyphList* aList)
{
    if (!aList || aList->IsEmpty())
        return;
    // RemoveIf tests every item before it rebuilds the sequence, so excluding a list from itself
    // empties it. Freeing waits until the sequence is consistent again, because destructors reach
    // back into the document.
    std::vector<TmtGlyph*> removed = FItems.RemoveIf([aList](TmtGlyph* g) { return aList->Contains(g); });
    if (FOwnsObjects)
        for (auto it = removed.rbegin(); it != removed.rend(); ++it)
            FreeItem(*it);
}

void TmtGlyphList::ReverseOrder() { FItems.Reverse(); }

void TmtGlyphList::ShadowCopy(const TmtGlyphList* aSrcList)
{
    if (!aSrcList)
        return;
    // Iterates over a snapshot, so a list can be copied onto itself: a plain non-owning list [A,
    // B] becomes [A, B, A, B], while owning lists and selections skip what they already hold.
    for (TmtGlyph* g : aSrcList->ToVector())
        Add(g);
}

void TmtGlyphList::DeepCopy(const TmtGlyphList* /*aSrcGlyphList*/, bool /*includeChild*/) { }

void TmtGlyphList::BeginUpdate()
{
    if (FDoc)
        FDoc->BeginUpdate();
}

void TmtGlyphList::EndUpdate()
{
    if (FDoc)
        FDoc->EndUpdate();
}

TFloatRect TmtGlyphList::GetRect(bool aVisibleGlyphOnly) const
{
    TFloatRect result;
    for (TmtGlyph* g : FItems) {
        if (aVisibleGlyphOnly && !g->GetIsVisible())
            continue;
        // Starting from an empty rectangle works because UnionRectF ignores empty operands; for
        // the same reason glyphs without a position do not pull the result towards the origin.
        result = UnionRectF(result, g->GetRectF());
    }
    return result;
}

TRect TmtGlyphList::GetRect(int xDpi, int yDpi, bool aVisibleGlyphOnly) const
{
    if (xDpi == 0)
        xDpi = mtHelper->PixPerInchX();
    if (yDpi == 0)
        yDpi = TmtScreenDpi::PixPerInchY();
    TRect r;
    r = mtHelper->FloatRectToRect(GetRect(aVisibleGlyphOnly), xDpi, yDpi);
    return r;
}

TFloatRect TmtGlyphList::GetFrameRect() const
{
    TFloatRect result;
    bool first = true;
    for (TmtGlyph* g : FItems) {
        // The first frame is taken as it is, even when its edges have crossed. Later frames
        // replace it if it is empty, but a list of one such glyph returns the crossed rectangle.
        result = first ? g->GetFrameRectF() : UnionRectF(result, g->GetFrameRectF());
        first = false;
    }
    return result;
}

TRect TmtGlyphList::GetFrameRect(int xDpi, int yDpi) const
{
    if (xDpi == 0)
        xDpi = FDoc ? FDoc->GetDpiX() : mtHelper->PixPerInchX();
    if (yDpi == 0)
        yDpi = FDoc ? FDoc->GetDpiY() : TmtScreenDpi::PixPerInchY();
    TRect r;
    r = mtHelper->FloatRectToRect(GetFrameRect(), xDpi, yDpi);
    return r;
}

// ---------------------------------------------------------------- TmtGlyphSelection

TmtGlyphSelection::TmtGlyphSelection(TmtDrawingDoc* aDoc)
    : TmtGlyphList(aDoc, false)
{
}

std::unique_ptr<TmtGlyphList> TmtGlyphSelection::Create(TmtDrawingDoc* aDoc, bool /*OwnsObjects*/) const
{
    // The ownership argument is ignored, as a selection does not own its glyphs.
    return std::make_unique<TmtGlyphSelection>(aDoc);
}

qsizetype TmtGlyphSelection::Add(TmtGlyph* aGlyph)
{
    // The null test has to come first, since the following checks call methods of the glyph.
    mtAssert(aGlyph && aGlyph->GetIsVisible(), kGlyphUnit, __LINE__);
    mtAssert(FDoc && aGlyph->GetDoc() == FDoc, kGlyphUnit, __LINE__);
    mtAssert(FDoc->GetGlyphList()->Contains(aGlyph), kGlyphUnit, __LINE__);
    return AddSelectable(aGlyph);
}

qsizetype TmtGlyphSelection::AddSelectable(TmtGlyph* aGlyph)
{
    if (FItems.Contains(aGlyph))
        return -1;
    // Observers are told while the glyph is still unselected and outside the list.
    // SelectedGlyphsChanged follows once the flag, the last selected glyph and the list all agree.
    FDoc->NotifyBeforeSelectionChange();
    if (!aGlyph->GetIsSelected())
        aGlyph->SetIsSelected(true);
    FDoc->SetLastSelectedGlyph(aGlyph);
    const qsizetype index = FItems.Append(aGlyph);
    FDoc->SelectedGlyphsChanged(aGlyph);
    return index;
}

qsizetype TmtGlyphSelection::Remove(TmtGlyph* aGlyph)
{
    if (!FItems.Contains(aGlyph))
        return -1;
    mtAssert(aGlyph->GetIsVisible(), kGlyphUnit, __LINE__);
    FDoc->NotifyBeforeSelectionChange();
    // An observer may have changed the selection during the announcement.
    const qsizetype index = FItems.IndexOf(aGlyph);
    if (index < 0)
        return -1;
    // The preceding glyph becomes the last selected one: removing C from [A, B, C] passes the role
    // to B, while removing A leaves none even though B and C remain.
    if (FDoc->GetLastSelectedGlyph() == aGlyph)
        FDoc->SetLastSelectedGlyph(index > 0 ? FItems.At(index - 1) : nullptr);
    aGlyph->SetIsSelected(false);
    // Unlike in AddSelectable, the glyph is still in the list during this call.
    FDoc->SelectedGlyphsChanged(aGlyph);
    FItems.Remove(aGlyph);
    return index;
}

void TmtGlyphSelection::Delete(qsizetype aIndex)
{
    if (aIndex < 0 || aIndex >= FItems.Count())
        throw Exception(QStringLiteral("Index out of List!"));
    // Keeps the pointer rather than the index, as observers may shift positions during the
    // announcement. It is looked up again below before the glyph is touched.
    TmtGlyph* g = FItems.At(aIndex);
    FDoc->NotifyBeforeSelectionChange();
    const qsizetype index = FItems.IndexOf(g);
    if (index < 0)
        return;
    g->SetIsSelected(false);
    if (FDoc->GetLastSelectedGlyph() == g)
        FDoc->SetLastSelectedGlyph(index > 0 ? FItems.At(index - 1) : nullptr);
    FDoc->SelectedGlyphsChanged(g);
    FItems.Remove(g);
}

void TmtGlyphSelection::Clear()
{
    // Without a document there is nobody to notify, so the list is simply emptied.
    if (FItems.IsEmpty() || !FDoc) {
        FItems.Clear();
        return;
    }
    // One notification for the whole list, also when no bracket is open; it
    // goes out when the list is empty.
    TmtUpdateScope scope(FDoc);
    FDoc->NotifyBeforeSelectionChange();
    // Walks a copy, because an observer may change the list and that would invalidate an iterator
    // over FItems. The glyphs handled here stay in the list until the final Clear.
    for (TmtGlyph* g : FItems.ToVector()) {
        // A glyph freed by an observer on the way has left the list already.
        if (!FItems.Contains(g))
            continue;
        g->SetIsSelected(false);
        FDoc->SelectedGlyphsChanged(g);
    }
    FDoc->SetLastSelectedGlyph(nullptr);
    FItems.Clear();
}
