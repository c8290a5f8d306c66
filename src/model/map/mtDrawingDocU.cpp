/*
 * Holds a drawing's glyph lists, selection, page settings, undo stacks and file lock, and tells
 * registered observers what changed. Setters and glyph reports gather change types in
 * FChangedTypes and glyphs in FChangedGlyphs; NotifyObservers passes both on and empties them, but
 * not while an update bracket is open. Brackets nest through FUpdateCount, and TmtUpdateScope
 * opens and closes one, so a compound action goes out when the outermost bracket closes. Changed
 * sets the modified status, the change count and the time stamp. Commands run inside a bracket and
 * travel between the executed and the reversed stack.
 */
#include "model/map/mtDrawingDocU.h"

#include "common/MyUtils.h"
#include "kz/KzDateTimeUtilsU.h"
#include "kz/KzThrowSitesU.h"
#include "model/commands/mtCommandU.h"
#include "platform/mtExceptions.h"
#include "platform/mtScreenDpi.h"

#include <QFile>
#include <QtDebug>
#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
constexpr const char* kDrawingDocUnit = "src/model/mtGlyphU";

// All four edges must be exactly 0. A rectangle with a zero corner but some extent, such as 0, 0,
// 0, 5, does not count as zero.
bool IsZeroRect(const TFloatRect& r) { return r.Left == 0 && r.Top == 0 && r.Right == 0 && r.Bottom == 0; }

// Zero width or height is enough, and so are reversed edges: Left 3 with Right 3 is empty, as is
// Top 5 with Bottom 2.
bool IsEmptyRectF(const TFloatRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }
}

// ---------------------------------------------------------------- life cycle

TmtDrawingDoc::TmtDrawingDoc(bool OwnsObjects)
    : FDpiX(mtHelper->PixPerInchX())
    , FDpiY(TmtScreenDpi::PixPerInchY())
    , FReversedCommands(std::make_unique<TmtCommandStack>())
    , FGlyphList(std::make_unique<TmtGlyphList>(this, OwnsObjects))
    , FExecutedCommands(std::make_unique<TmtCommandStack>())
    , FChangedGlyphs(std::make_unique<TmtGlyphList>(this, false))
    , FExtractedGlyphList(std::make_unique<TmtGlyphList>(nullptr, true))
    , FSelectedGlyphs(std::make_unique<TmtGlyphSelection>(this))
{
}

TmtDrawingDoc::~TmtDrawingDoc()
{
    // From here on glyphs being freed need not be forgotten one by one.
    FDestroying = true;
    UnlockDiskFile();
    // The command stacks go first, while the glyph lists still exist.
    FExecutedCommands.reset();
    FReversedCommands.reset();
    // With no observers left, a notification set off by the frees below reaches nobody; once
    // FChangedGlyphs is gone, NotifyObservers returns at its first test.
    FObservers.clear();
    FChangedGlyphs.reset();
    FSelectedGlyphs.reset();
    // The lists that can own glyphs are released last, after the changed-glyph list that merely
    // points at them.
    FExtractedGlyphList.reset();
    FGlyphList.reset();
}

void TmtDrawingDoc::Assign(const TmtDrawingDoc* /*Source*/) { }
// EndUpdate calls this after the outermost bracket has closed and before the observers are called,
// so a change type included at this point still goes out in the same pass.
void TmtDrawingDoc::BeforeNotifyObservers() { }
void TmtDrawingDoc::CalcNewPageSize() { }
void TmtDrawingDoc::OnBeforeSave() { }
TmtGlyph* TmtDrawingDoc::GetGlyphAtPt(float /*x*/, float /*y*/) const { return nullptr; }

// ---------------------------------------------------------------- notification

void TmtDrawingDoc::BeginUpdate() { ++FUpdateCount; }

void TmtDrawingDoc::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate leaves the count at 0 instead of driving it
    // negative, and still runs the block below.
    if (FUpdateCount > 0)
        --FUpdateCount;
    // Nested brackets stay quiet: going from 2 to 1 does nothing, going from 1 to 0 stamps and
    // notifies.
    if (FUpdateCount == 0) {
        FSelectionChangeAnnounced = false;
        // Stamped before the observers run, so the time they read is that of the finished change.
        if (FLastModifedStale)
            StampLastModified();
        BeforeNotifyObservers();
        NotifyObservers();
    }
}

bool TmtDrawingDoc::IsObserverRegistered(const IMindMapViewObserver* obs) const
{
    // The pointer is compared and not followed, so asking about an observer that is already gone
    // is allowed.
    return std::find(FObservers.begin(), FObservers.end(), obs) != FObservers.end();
}

void TmtDrawingDoc::NotifyObservers()
{
    // While a bracket is open the gathered types and glyphs stay where they are, for the EndUpdate
    // that closes it.
    if (!FChangedGlyphs || FUpdateCount != 0 || FChangedTypes.IsEmpty())
        return;
    // The observers of the moment the pass starts; one that leaves during the
    // pass (itself or another) is skipped, one that arrives waits for the next.
    const std::vector<IMindMapViewObserver*> observers = FObservers;
    for (IMindMapViewObserver* obs : observers) {
        if (IsObserverRegistered(obs))
            obs->OnMindMapViewStateChanged(FChangedTypes, FChangedGlyphs.get(), this);
    }
    // Emptied after the pass, also when no observer is registered, so the next notification does
    // not repeat these changes.
    if (FChangedGlyphs)
        FChangedGlyphs->Clear();
    FChangedTypes.Clear();
}

void TmtDrawingDoc::AddChangedType(TUpdateStatusType aChangedType, bool aNotifyNow)
{
    // With aNotifyNow false the type waits for the next notification. Inside a bracket true has
    // the same effect, because NotifyObservers returns early.
    FChangedTypes.Include(aChangedType);
    if (aNotifyNow)
        NotifyObservers();
}

void TmtDrawingDoc::Changed()
{
    // Loading fills the document through the same setters; without this test a freshly opened file
    // would count as modified.
    if (FStatus == dsLoading)
        return;
    FStatus = dsModified;
    ++FChangeCount;
    // Reading the clock costs microseconds: a bracket that changes every glyph
    // of a large map stamps once, when it closes.
    if (FUpdateCount > 0)
        FLastModifedStale = true;
    else
        StampLastModified();
    // Types the caller included beforehand go out in this same call, together with ustDocModified.
    AddChangedType(ustDocModified, true);
}

// Records the request without notifying or marking the document modified; it travels with whatever
// notification comes next.
void TmtDrawingDoc::AutoResizePageLaterWhenYouCan() { FChangedTypes.Include(ustNeedRecalcPageSize); }

void TmtDrawingDoc::GlyphChanged(TmtGlyph* aGlyph, bool IsVisualProp)
{
    FChangedTypes.Include(IsVisualProp ? ustGlyphVisualPropModified : ustGlyphNonVisualPropModified);
    // A null glyph is accepted: the change type is reported without naming a glyph.
    if (aGlyph)
        FChangedGlyphs->FItems.AppendIfAbsent(aGlyph);
    Changed();
    // Outside a bracket Changed has normally notified already and the type set is empty, so this
    // does nothing. It matters while loading, when Changed returns before it notifies.
    NotifyObservers();
}

void TmtDrawingDoc::SelectedGlyphsChanged(TmtGlyph* aGlyph)
{
    mtAssert(aGlyph != nullptr, kDrawingDocUnit, __LINE__);
    ++FSelectionChangeCount;
    FChangedTypes.Include(ustTopicSelectionChanged);
    // Reads the glyph's present state, so the caller must have switched the selected flag before
    // calling.
    FChangedTypes.Include(
        aGlyph->GetIsSelected() ? ustTopicSelectionChangedAdded : ustTopicSelectionChangedRemoved);
    NotifyObservers();
}

void TmtDrawingDoc::GlyphRemoved(TmtGlyph* aGlyph)
{
    mtAssert(aGlyph != nullptr, kDrawingDocUnit, __LINE__);
    // Named in the changed-glyph list while it is alive: parked for undo, or
    // held by a document that does not own its glyphs. A glyph removed for
    // good was freed and forgotten already; its pointer is only compared.
    if (FExtractedGlyphList->Contains(aGlyph) || !FGlyphList->OwnsObjects())
        FChangedGlyphs->FItems.AppendIfAbsent(aGlyph);
    // Changed raises the count again, so one removal adds 2, or 1 while loading. Use FChangeCount
    // to see that something changed, not how many changes there were.
    ++FChangeCount;
    FChangedTypes.Include(ustGlyphRemoved);
    // What a save writes lost a glyph: the document is modified, also when
    // the removal moved nothing else (Changed notifies at once).
    Changed();
    NotifyObservers();
}

void TmtDrawingDoc::RegisterObserver(IMindMapViewObserver* obs)
{
    // An observer is listed at most once, so it is not called twice in a pass.
    if (!obs || IsObserverRegistered(obs))
        return;
    FObservers.push_back(obs);
    // Goes to the whole list, the new observer included, along with anything gathered so far;
    // inside a bracket it waits for the end.
    AddChangedType(ustObserverRegistered, true);
}

void TmtDrawingDoc::UnregisterObserver(IMindMapViewObserver* obs)
{
    // An unknown or null pointer removes nothing. Calling this from within a notification is
    // allowed, since the passes walk a copy of the list.
    FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), obs), FObservers.end());
}

void TmtDrawingDoc::NotifyBeforeSelectionChange()
{
    // Inside a bracket the observers hear it once, before the first change:
    // selecting every topic of a large map is one announcement, not one per
    // topic. Outside a bracket every change is an action of its own.
    if (FUpdateCount > 0) {
        if (FSelectionChangeAnnounced)
            return;
        // Set before the observers are called, so a selection change made by one of them does not
        // announce again.
        FSelectionChangeAnnounced = true;
    }
    const std::vector<IMindMapViewObserver*> observers = FObservers;
    for (IMindMapViewObserver* obs : observers) {
        if (!IsObserverRegistered(obs))
            continue;
        TUpdateStatusTypes status { ustBeforeTopicSelectionChanged };
        // Bypasses FChangedTypes and the bracket: the observers must hear this before the
        // selection changes, not when the bracket closes. No glyph list comes with it.
        obs->OnMindMapViewStateChanged(status, nullptr, this);
    }
}

// ---------------------------------------------------------------- glyphs

void TmtDrawingDoc::AddGlyph(TmtGlyph* aGlyph)
{
    if (!aGlyph)
        return;
    // Set even when the glyph is in the list already; the insertion is announced just for a glyph
    // that was really added.
    aGlyph->SetDoc(this);
    if (!FGlyphList->Contains(aGlyph) && FGlyphList->Add(aGlyph) >= 0) {
        FChangedGlyphs->FItems.AppendIfAbsent(aGlyph);
        AddChangedType(ustGlyphInserted, true);
    }
}

void TmtDrawingDoc::ExtractGlyph(TmtGlyph* aGlyph) { FGlyphList->Extract(aGlyph); }

bool TmtDrawingDoc::Contains(const TmtGlyph* aGlyph) const { return FGlyphList->Contains(aGlyph); }

TFloatRect TmtDrawingDoc::GetAllGlyphRect() const { return FGlyphList->GetRect(false); }

void TmtDrawingDoc::GlyphDestroyed(TmtGlyph* aGlyph)
{
    // During destruction the lists below may already be gone, so they must not be touched.
    if (FDestroying || !aGlyph)
        return;
    // Silent: the glyph is half destroyed, so nothing may call into it now.
    FGlyphList->FItems.Remove(aGlyph);
    FExtractedGlyphList->FItems.Remove(aGlyph);
    FChangedGlyphs->FItems.Remove(aGlyph);
    FSelectedGlyphs->FItems.Remove(aGlyph);
    // Several of these can point at the same glyph, so all are checked. They are cleared directly
    // because SetMouseOverGlyph and SetDragOverGlyph would notify.
    for (TmtGlyph** p :
        { &FLastSelectedGlyph, &FMouseOverGlyph, &FDragOverGlyph, &FLeftBtnDownGlyph, &FDblClickedGlyph,
            &FLeftBtnUpGlyph, &FRightBtnUpGlyph, &FRightBtnDownGlyph, &FGlyphAtCurrMousePos })
        if (*p == aGlyph)
            *p = nullptr;
}

// ---------------------------------------------------------------- selection

void TmtDrawingDoc::SelectSingleGlyph(TmtGlyph* aGlyph, bool aReselectIfAlreadySelected)
{
    if (!aGlyph)
        return;
    mtAssert(aGlyph->GetDoc() == this, kDrawingDocUnit, __LINE__);
    if (!aGlyph->CanSelect())
        return;
    // Selecting the sole selected glyph again is silent unless the caller asks for a reselect.
    if (!aReselectIfAlreadySelected && FSelectedGlyphs->Count() == 1 && FSelectedGlyphs->First() == aGlyph)
        return;
    // Joins the clearing and the adding, so the observers do not see the empty selection in
    // between.
    TmtUpdateScope scope(this);
    FSelectedGlyphs->Clear();
    FSelectedGlyphs->AddSelectable(aGlyph);
    AddChangedType(ustTopicSelectionChanged, true);
    AddChangedType(ustTopicSelectionChangedAdded, true);
}

void TmtDrawingDoc::SelectOneMoreGlyph(TmtGlyph* aGlyph)
{
    if (!aGlyph)
        return;
    mtAssert(aGlyph->GetDoc() == this, kDrawingDocUnit, __LINE__);
    if (!aGlyph->CanSelect())
        return;
    // The present selection is kept; the bracket merges this step's notifications into one.
    TmtUpdateScope scope(this);
    FSelectedGlyphs->AddSelectable(aGlyph);
    AddChangedType(ustTopicSelectionChanged, true);
    AddChangedType(ustTopicSelectionChangedAdded, true);
}

void TmtDrawingDoc::SelectListedGlyph(TmtGlyph* aGlyph)
{
    // For loops over many glyphs: the caller must hold a bracket open, since nothing here
    // notifies. CanSelect is not asked, so the caller has to have settled that too.
    mtAssert(aGlyph && aGlyph->GetDoc() == this && FUpdateCount > 0, kDrawingDocUnit, __LINE__);
    FSelectedGlyphs->AddSelectable(aGlyph);
    FChangedTypes.Include(ustTopicSelectionChanged);
    FChangedTypes.Include(ustTopicSelectionChangedAdded);
}

void TmtDrawingDoc::UnselectGlyph(TmtGlyph* aGlyph) { FSelectedGlyphs->Remove(aGlyph); }

void TmtDrawingDoc::ClearSelection()
{
    TmtUpdateScope scope(this);
    FSelectedGlyphs->Clear();
}

void TmtDrawingDoc::SelectGlyphs(const TmtGlyphList* aGlyphList)
{
    // A null or empty list leaves the present selection as it is; it does not clear it.
    if (!aGlyphList || aGlyphList->IsEmpty())
        return;
    TmtUpdateScope scope(this);
    // Its own bracket is nested in this one, so its end does not notify.
    ClearSelection();
    // A glyph of the list that cannot be selected (hidden by folding or the
    // filter) stays out: the selection never holds a hidden glyph.
    for (TmtGlyph* g : aGlyphList->ToVector())
        if (g && g->GetDoc() == this && g->CanSelect())
            FSelectedGlyphs->AddSelectable(g);
}

bool TmtDrawingDoc::IsSelectionRectEmpty() const { return IsZeroRect(FSelectionRect); }

void TmtDrawingDoc::SetSelectionRect(const TFloatRect& aValue)
{
    if (mtHelper->IsRectEqual(aValue, FSelectionRect))
        return;
    // One bracket for the whole rubber-band step: a band over many glyphs
    // notifies once, not once per glyph.
    TmtUpdateScope scope(this);
    // A zero rectangle ends the rubber band: the selection stays and just the stored rectangle
    // changes.
    if (!IsZeroRect(aValue)) {
        bool removedAny = false;
        // Runs backwards because deleting an item moves the later ones down.
        for (qsizetype i = FSelectedGlyphs->Count() - 1; i >= 0; --i) {
            // Removing one glyph may take others out of the selection as well, so the index is
            // checked again.
            if (i >= FSelectedGlyphs->Count())
                continue;
            const TFloatRect r = FSelectedGlyphs->Items(i)->GetRectF();
            // Drops what the old band touched and the new one misses. If the band shrinks from
            // 0..4 to 0..2, a glyph at 3..3.5 leaves, while one at 6..7 that was selected
            // beforehand stays.
            if (mtHelper->IntersectRectF(r, FSelectionRect) && !mtHelper->IntersectRectF(r, aValue)) {
                FSelectedGlyphs->Delete(i);
                removedAny = true;
            }
        }
        if (removedAny) {
            AddChangedType(ustTopicSelectionChanged, false);
            AddChangedType(ustTopicSelectionChangedRemoved, true);
        }
        SelectGlyphsInRect(aValue);
    }
    // Stored after the loop, which still needs the previous rectangle.
    FSelectionRect = aValue;
    AddChangedType(ustTopicSelectionRectChanged, true);
}

void TmtDrawingDoc::SelectGlyphsInRect(const TFloatRect& r)
{
    TmtUpdateScope scope(this);
    bool any = false;
    for (TmtGlyph* g : FGlyphList->ToVector()) {
        if (!g->GetIsVisible() || !FGlyphList->Contains(g))
            continue;
        const TFloatRect gr = g->GetRectF();
        // A glyph without area is not picked up, even when its position lies inside the band.
        if (IsEmptyRectF(gr) || !mtHelper->IntersectRectF(gr, r))
            continue;
        SelectOneMoreGlyph(g);
        any = true;
    }
    if (any) {
        AddChangedType(ustTopicSelectionChanged, false);
        AddChangedType(ustTopicSelectionChangedAdded, true);
    }
}

// ---------------------------------------------------------------- pointers

void TmtDrawingDoc::SetMouseOverGlyph(TmtGlyph* aValue)
{
    if (aValue == FMouseOverGlyph)
        return;
    // A selected or hidden glyph must not become the mouse-over glyph; null is allowed and clears
    // it.
    if (aValue)
        mtAssert(!aValue->GetIsSelected() && aValue->GetIsVisible(), kDrawingDocUnit, __LINE__);
    FMouseOverGlyph = aValue;
    AddChangedType(ustMouseOverTopicChanged, true);
}

void TmtDrawingDoc::SetDragOverGlyph(TmtGlyph* aValue)
{
    if (aValue == FDragOverGlyph)
        return;
    FDragOverGlyph = aValue;
    AddChangedType(ustDragOverTopicChanged, true);
}

void TmtDrawingDoc::SetDragXShift(int aValue)
{
    if (aValue == FDragXShift)
        return;
    FDragXShift = aValue;
    // Each axis notifies by itself. A caller that moves both should hold a bracket to get one
    // notification instead of two.
    AddChangedType(ustDraggingTopic, true);
}

void TmtDrawingDoc::SetDragYShift(int aValue)
{
    if (aValue == FDragYShift)
        return;
    FDragYShift = aValue;
    AddChangedType(ustDraggingTopic, true);
}

// ---------------------------------------------------------------- page and appearance

void TmtDrawingDoc::SetPageWidth(float aValue)
{
    // Compared exactly, so a recalculation that arrives at the same width does not mark the
    // document modified.
    if (aValue == FPageWidth)
        return;
    FPageWidth = aValue;
    // Outside a bracket the observers are called twice, first for the page size and then for the
    // modified document.
    AddChangedType(ustPageSizeChanged, true);
    Changed();
}

void TmtDrawingDoc::SetPageHeight(float aValue)
{
    if (aValue == FPageHeight)
        return;
    FPageHeight = aValue;
    AddChangedType(ustPageSizeChanged, true);
    Changed();
}

void TmtDrawingDoc::SetPaperType(uint8_t aCode)
{
    if (aCode == FPaperType)
        return;
    // Must be stored first, because RecalcPageSize reads it.
    FPaperType = aCode;
    RecalcPageSize();
}

void TmtDrawingDoc::RecalcPageSize()
{
    // Type 0 has no size to look up, so the width and height set by hand stay.
    if (FPaperType == 0)
        return;
    // 255 borrows the size of code 9 for the lookup; FPaperType itself keeps 255.
    const int code = FPaperType == 255 ? 9 : FPaperType;
    float w = 0;
    float h = 0;
    // For a code the helper does not know, the old page size stays.
    if (!mtHelper->GetPaperSizeInInches(code, w, h))
        return;
    // Landscape swaps the sides: a sheet looked up as 8 by 11 becomes 11 wide and 8 high.
    if (FOrientation == poLandscape)
        std::swap(w, h);
    SetPageWidth(w);
    SetPageHeight(h);
}

void TmtDrawingDoc::SetOrientation(TPrinterOrientation aValue)
{
    if (aValue == FOrientation)
        return;
    // The page keeps its width and height here; the new orientation takes effect on them at the
    // next RecalcPageSize.
    FOrientation = aValue;
    Changed();
}

// This setter and the next four just store the value, without a notification or a call to Changed.
void TmtDrawingDoc::SetBottomMargin(float aValue) { FBottomMargin = aValue; }
void TmtDrawingDoc::SetLeftMargin(float aValue) { FLeftMargin = aValue; }
void TmtDrawingDoc::SetRightMargin(float aValue) { FRightMargin = aValue; }
void TmtDrawingDoc::SetTopMargin(float aValue) { FTopMargin = aValue; }
void TmtDrawingDoc::SetZoomRate(float aValue) { FZoomRate = aValue; }

void TmtDrawingDoc::SetBgColor(TColor32 aValue)
{
    if (aValue == FBgColor)
        return;
    FBgColor = aValue;
    Changed();
}

// Callers get the colour blended with opaque white; FBgColor keeps its own alpha.
TColor32 TmtDrawingDoc::GetBgColor() const { return BlendColor32(FBgColor, 0xFFFFFFFFu); }

// A stored resolution of 0 or less falls back to the screen's.
int TmtDrawingDoc::GetDpiX() const { return FDpiX > 0 ? FDpiX : mtHelper->PixPerInchX(); }
int TmtDrawingDoc::GetDpiY() const { return FDpiY > 0 ? FDpiY : TmtScreenDpi::PixPerInchY(); }

// ---------------------------------------------------------------- file and status

void TmtDrawingDoc::SetFileName(const QString& aValue)
{
    if (aValue != FFileName)
        FFileName = aValue;
}

TDateTime TmtDrawingDoc::GetLastModifed() const
{
    // Settles a stamp put off by an open bracket. The closing bracket then stamps again only if
    // another change came in between.
    if (FLastModifedStale)
        StampLastModified();
    return FLastModifed;
}

void TmtDrawingDoc::StampLastModified() const
{
    FLastModifed = TKzDateTimeUtils::NowUtc();
    FLastModifedStale = false;
}

void TmtDrawingDoc::SetLastModifed(TDateTime aValue)
{
    // Drops a pending stamp, which would otherwise overwrite the value set here when the bracket
    // closes.
    FLastModifedStale = false;
    if (aValue != FLastModifed)
        FLastModifed = aValue;
}

void TmtDrawingDoc::SetIsDirty(bool aValue)
{
    // False is ignored: this method can mark the document modified but not clear that state.
    if (!aValue || FStatus == dsLoading)
        return;
    // The first change notifies the observers through Changed; later ones just raise the count and
    // renew the time.
    if (FStatus == dsUnmodified) {
        Changed();
    } else {
        ++FChangeCount;
        StampLastModified();
    }
}

void TmtDrawingDoc::SetPW(const QString& aValue)
{
    // Outer white space is cut off before comparing and storing: " ab " is kept as "ab".
    const QString v = aValue.trimmed();
    if (v != FPW)
        FPW = v;
}

bool TmtDrawingDoc::LockDiskFile()
{
    if (FIsOriginalFileReadonly)
        return false;
    // A lock already held counts as success, so repeated calls do not open the file again.
    if (FFileHandle >= 0)
        return true;
    if (FFileName.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(FFileName);
    // Opened for writing, so a file this user may not write fails here; a missing file is not
    // created. O_CLOEXEC closes the descriptor in programs this process starts.
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // LOCK_NB makes this return at once when another holder has the lock, instead of waiting for
    // it. The lock is advisory: it binds programs that call flock too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The descriptor stays open as long as the lock is wanted, since closing it would release the
    // lock.
    FFileHandle = fd;
    return true;
}

bool TmtDrawingDoc::UnlockDiskFile()
{
    if (FFileHandle >= 0) {
        ::flock(FFileHandle, LOCK_UN);
        ::close(FFileHandle);
        // Makes a second call, such as the destructor's, a no-op. The result is true even when no
        // lock was held.
        FFileHandle = -1;
    }
    return true;
}

// ---------------------------------------------------------------- commands

bool TmtDrawingDoc::ExecuteCommand(std::unique_ptr<TmtCommand> aCmd)
{
    if (!aCmd)
        return false;
    // An empty group would leave an undo step that does nothing, so it is turned away before it
    // runs.
    if (auto* group = dynamic_cast<TmtCommandGroup*>(aCmd.get()); group && group->IsEmpty())
        return false;
    mtAssert(aCmd->CanUndo(), kDrawingDocUnit, __LINE__);
    // Everything the command changes reaches the observers when this method is left, also by an
    // exception.
    TmtUpdateScope scope(this);
    bool result = false;
    try {
        result = aCmd->Execute();
    } catch (...) {
        // A group has taken back the steps that ran before the failing one;
        // the error's report says what may be left (the bracket still closes
        // and the observers hear of what changed).
        KzAddExceptionRemark(std::current_exception(), CommandFailureRemark(*aCmd));
        throw;
    }
    if (result) {
        // Every command that ran changes what a save writes, whether or not
        // one of its glyphs reported a change (a removal that moves nothing,
        // a relationship line taken out): Undo is on offer, so the document
        // is modified.
        Changed();
        // Undone commands assume the state before this one ran, so they can no longer be redone.
        if (aCmd->ClearRedoBufferAfterExecute())
            FReversedCommands->Clear();
        // Asked again after the run. If the command cannot be undone, the older ones cannot be
        // reached past it either, and the whole stack is cleared.
        if (aCmd->CanUndo())
            FExecutedCommands->Push(std::move(aCmd));
        else
            FExecutedCommands->Clear();
    }
    // A command that reports failure leaves no trace on the stacks.
    return result;
}

bool TmtDrawingDoc::Undo()
{
    if (FExecutedCommands->IsEmpty())
        return false;
    // Taken off the stack before it runs: if Undo throws, the command is destroyed with cmd and
    // cannot be tried again.
    std::unique_ptr<TmtCommand> cmd = FExecutedCommands->Pop();
    {
        TmtUpdateScope scope(this);
        try {
            cmd->Undo();
        } catch (...) {
            KzAddExceptionRemark(std::current_exception(),
                QStringLiteral("Undo stopped halfway and was dropped: the map may be left half changed."));
            // Part of the undo may have taken effect, so the document counts as modified even on
            // failure.
            Changed();
            throw;
        }
        Changed();
    }
    // A command that cannot be redone breaks the chain: those undone earlier built on its result,
    // so they are dropped too.
    if (cmd->CanRedo())
        FReversedCommands->Push(std::move(cmd));
    else
        FReversedCommands->Clear();
    return true;
}

bool TmtDrawingDoc::Redo()
{
    if (FReversedCommands->IsEmpty())
        return false;
    std::unique_ptr<TmtCommand> cmd;
    {
        TmtUpdateScope scope(this);
        cmd = FReversedCommands->Redo();
        Changed();
    }
    if (!cmd)
        return false;
    // The counterpart of the end of Undo: a command that cannot be undone again makes the older
    // undo steps unreachable.
    if (cmd->CanUndo())
        FExecutedCommands->Push(std::move(cmd));
    else
        FExecutedCommands->Clear();
    return true;
}

// ---------------------------------------------------------------- TmtUpdateScope

TmtUpdateScope::TmtUpdateScope(TmtDrawingDoc* aDoc)
    : FDoc(aDoc)
    , FExceptionsAtStart(std::uncaught_exceptions())
{
    // A null document is allowed and makes the scope do nothing.
    if (FDoc)
        FDoc->BeginUpdate();
}

// Destructors are noexcept by default; without noexcept(false) an exception thrown by an observer
// on a normal exit would end the program instead of reaching the caller.
TmtUpdateScope::~TmtUpdateScope() noexcept(false)
{
    if (!FDoc)
        return;
    // Compared with the count at the start, not with 0. A scope created while another exception is
    // unwinding starts at 1 and normally ends at 1, which still counts as a normal exit.
    if (std::uncaught_exceptions() <= FExceptionsAtStart) {
        FDoc->EndUpdate();
        return;
    }
    // The bracket must close here too, but a second exception leaving a destructor during
    // unwinding would terminate the program, so it is logged and swallowed.
    try {
        FDoc->EndUpdate();
    } catch (const std::exception& e) {
        qWarning("change notification failed while unwinding: %s", e.what());
    } catch (...) {
        qWarning("change notification failed while unwinding");
    }
}
