/*
 * Owns one mind map and shows it as map, outline, Gantt chart or calendar on the pages of a
 * stacked widget, with a document editor beside them in a splitter and a find bar above. Views and
 * editor are created on first need, and FActiveView names the view in use. The container observes
 * the map: before saving, exporting or closing it writes styles and documents into it, and after
 * changes it refreshes the tab. The last view, the widths and the editor's state are kept in the
 * map, so a reopened map looks as it was left. Views and editor work on a borrowed map pointer and
 * must be gone before the map is.
 */
#include "shell/MMViewCntrU.h"

#include "common/MyUtilsTypes.h"
#include "kz/KzExceptionReportU.h"
#include "kz/uProcQueue.h"
#include "model/glyphs/mtGlyphU.h"
#include "model/map/TMindMap.h"
#include "model/services/mmAppUtilsU.h"
#include "model/topic/TmmTopic.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/DocEditorTabsFormU.h"
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"
#include "panels/tasks/CalendarViewForm.h"
#include "panels/tasks/GanttViewForm.h"
#include "platform/mtMemoryRoomU.h"
#include "shell/SearchMapForm.h"
#include "view/canvas/MMViewForm.h"
#include "view/outline/OutlineViewFormU.h"

#include <QApplication>
#include <QDockWidget>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

// Passes its own parameter on by reference. If construction fails the map comes back into that
// parameter and is destroyed with it as the exception leaves; the overload with TGiveBackOnFailure
// returns it to the variable its caller passed.
TfrmMMViewCntr::TfrmMMViewCntr(
    QWidget* aParent, std::unique_ptr<TMindMap> aMindMap, IAppMainForm* aAppMainForm)
    : TfrmMMViewCntr(aParent, aMindMap, aAppMainForm, TGiveBackOnFailure())
{
}

TfrmMMViewCntr::TfrmMMViewCntr(
    QWidget* aParent, std::unique_ptr<TMindMap>& aMindMap, IAppMainForm* aAppMainForm, TGiveBackOnFailure)
    : TfrmBase(aParent)
    , FMindMap(std::move(aMindMap))
    , FAppMainForm(aAppMainForm)
{
    // C++ does not run the destructor of an object whose constructor threw, so the cleanup has to
    // be done here. An exception from Teardown itself is swallowed, so that the first one is what
    // the caller sees.
    try {
        Construct();
    } catch (...) {
        // Nothing made stays registered with the map, and the map goes back
        // to the one who handed it in, before the widgets go.
        try {
            Teardown();
        } catch (...) {
        }
        // Comes after Teardown, which still needs FMindMap to unregister the observers.
        aMindMap = std::move(FMindMap);
        throw;
    }
}

// Builds the frame first, then the shared styles, the registration and the page size, and only
// then the views and the editor, which rely on all of these.
void TfrmMMViewCntr::Construct()
{
    // Qt makes the views without checking its allocations: a map read into
    // nearly all the room left is not shown (the caller says memory ran out).
    MtEnsureMemoryRoom(kMtMapViewsRoom);
    setObjectName(QStringLiteral("frmMMViewCntr"));
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    FSplitDocEditor = new QSplitter(Qt::Horizontal, this);
    FSplitDocEditor->setObjectName(QStringLiteral("splitDocEditor"));
    FSplitDocEditor->setChildrenCollapsible(false);
    FPcBody = new QStackedWidget(FSplitDocEditor);
    FPcBody->setObjectName(QStringLiteral("pcBody"));
    FTabMap = new QWidget(FPcBody);
    FTabMap->setObjectName(QStringLiteral("tabMap"));
    auto* mapLayout = new QVBoxLayout(FTabMap);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    FPcBody->addWidget(FTabMap);
    // The document editor's place, filled on first need.
    FPnlDoc = new QWidget(FSplitDocEditor);
    FPnlDoc->setObjectName(QStringLiteral("pnlDoc"));
    FPnlDoc->hide();
    FSplitDocEditor->addWidget(FPcBody);
    FSplitDocEditor->addWidget(FPnlDoc);
    FLayout->addWidget(FSplitDocEditor, 1);
    // Qt emits splitterMoved when the handle is moved and not for setSizes, so widths restored in
    // code are not written back to the map.
    connect(FSplitDocEditor, &QSplitter::splitterMoved, this, [this] { SplitDocEditorMoved(); });
    // Must exist before ShowDocEditor below, which hands its pointer to the editor tabs.
    FMapScopeObjects = std::make_unique<TdmEditorMapScopeObjects>();
    if (!FMindMap->DocStyles().isEmpty())
        FMapScopeObjects->LoadDocStylesFromStrings(FMindMap->DocStyles());

    {
        TmtUpdateScope scope(FMindMap.get());
        FMindMap->RegisterObserver(this);
        // Set only once the registration has succeeded, so that Teardown after an early failure
        // does not unregister an observer the map never had.
        FRegistered = true;
    }
    FTabCaption = TmmAppUtils::GetMindMapTabDisplayCaption(FMindMap.get());
    FitPageToLoadedContent();
    // A map opens in the view it was last shown in.
    if (FMindMap->GetLastViewType() == mvtOutline)
        SwitchToOutlineView();
    else
        SwitchToMindMapView();
    // Passed false so that opening the map leaves the focus with the view and not in the editor.
    if (FMindMap->GetWasDocEditorOpen())
        ShowDocEditor(false);
    // Runs with everything built; an exception thrown from the probe takes the constructor's catch
    // path and so exercises the whole cleanup.
    if (ConstructionProbe())
        ConstructionProbe()();
}

// One function shared by all containers, as it is a static local. It is empty until someone
// assigns it, and returned by reference for that purpose.
std::function<void()>& TfrmMMViewCntr::ConstructionProbe()
{
    static std::function<void()> probe;
    return probe;
}

void TfrmMMViewCntr::FitPageToLoadedContent()
{
    // A map written elsewhere may keep its topics outside the page stored
    // with it; it gets the page an edit would give it, and opening it does
    // not count as a change.
    float width = 0;
    float height = 0;
    bool outOfPage = false;
    FMindMap->CalcNewPageSize(5 * SelectionFrameWidth(), width, height, outOfPage, false, true);
    // The page is left alone only when no topic lies outside and the computed size equals the
    // stored one exactly.
    if (!outOfPage && width == FMindMap->GetPageWidth() && height == FMindMap->GetPageHeight())
        return;
    const TmtDocStatus status = FMindMap->GetStatus();
    {
        TmtUpdateScope scope(FMindMap.get());
        FMindMap->HandlePageResizing();
    }
    // Put back after the update scope has closed, so that a status change made while it closes is
    // overwritten too.
    FMindMap->SetStatus(status);
}

TfrmMMViewCntr::~TfrmMMViewCntr()
{
    // The views are child widgets, which Qt would delete only in the base class destructor, after
    // the members. Deleting them here first keeps them from outliving the map they point to.
    Teardown();
    FMindMap.reset();
}

// Also runs on a half-built container, so each step tests its pointer or flag. Everything that
// uses the map goes first, and the container's own registration is the last to end.
void TfrmMMViewCntr::Teardown()
{
    if (FSearchMapForm)
        delete FSearchMapForm.data();
    CloseViews();
    if (FDocEditorTabs) {
        if (FMindMap)
            FMindMap->UnregisterObserver(FDocEditorTabs);
        delete FDocEditorTabs;
        FDocEditorTabs = nullptr;
    }
    if (FRegistered && FMindMap)
        FMindMap->UnregisterObserver(this);
    FRegistered = false;
}

void TfrmMMViewCntr::CloseViews()
{
    CloseTaskViews();
    CloseOutlineView();
    if (FMindMapView) {
        // FActiveView is a second pointer to the same view and has to be cleared too, or later
        // calls would go to a deleted object.
        if (FActiveView == FMindMapView)
            FActiveView = nullptr;
        TfrmMMView* view = FMindMapView;
        // Cleared before the delete, so that a call coming back here while the view is being
        // destroyed finds no view.
        FMindMapView = nullptr;
        delete view; // unregisters from the map
    }
}

// ------------------------------------------------------------------ task views

IGanttView* TfrmMMViewCntr::GanttView() const { return FGanttView; }

bool TfrmMMViewCntr::IsGanttViewActive() const
{
    // Without the first test, no active view and no Gantt view would compare equal as two null
    // pointers and count as active.
    return FActiveView && FActiveView == static_cast<TfrmBaseMMView*>(FGanttView);
}

bool TfrmMMViewCntr::IsCalendarViewActive() const
{
    return FActiveView && FActiveView == static_cast<TfrmBaseMMView*>(FCalendarView);
}

namespace {

// Shows a task view on its page, creating both on the first switch; an
// existing view hears that it is active again.
template <class TView>
TView* ShowTaskView(TView*& aView, QWidget*& aPage, QStackedWidget* aBody, const QString& aPageName,
    TMindMap* aMap, IAppMainForm* aMainForm)
{
    // The view and page pointers are references to the container's members, so what is created
    // below is kept there and found again here on the next switch.
    if (aView) {
        aBody->setCurrentWidget(aPage);
        aView->OnViewActivated();
        return aView;
    }
    aPage = new QWidget(aBody);
    aPage->setObjectName(aPageName);
    auto* layout = new QVBoxLayout(aPage);
    layout->setContentsMargins(0, 0, 0, 0);
    aBody->addWidget(aPage);
    aBody->setCurrentWidget(aPage);
    aView = new TView(aPage, aMap, aMainForm);
    layout->addWidget(aView);
    return aView;
}

} // namespace

// Works only while FActiveView still names the map view, so the switch methods call it before they
// change that pointer.
void TfrmMMViewCntr::EndCaptionEditOfLeftView()
{
    // An edit of a caption on the map is kept when another view takes its
    // place: hidden with the map, it would lie there unseen and go later to
    // whatever topic is selected then.
    if (FMindMapView && IsMindMapViewActive())
        FMindMapView->EndEditTopicCaption(true);
}

// The task views do not record themselves as the last view type, so a map closed in one of them
// opens again in the outline or map view used before. The same holds for the calendar.
bool TfrmMMViewCntr::SwitchToGanttView()
{
    EndCaptionEditOfLeftView();
    FActiveView = ShowTaskView(
        FGanttView, FTabGantt, FPcBody, QStringLiteral("tabGantt"), FMindMap.get(), FAppMainForm);
    return true;
}

bool TfrmMMViewCntr::SwitchToCalendarView()
{
    EndCaptionEditOfLeftView();
    FActiveView = ShowTaskView(
        FCalendarView, FTabCalendar, FPcBody, QStringLiteral("tabCalendar"), FMindMap.get(), FAppMainForm);
    return true;
}

void TfrmMMViewCntr::CloseTaskViews()
{
    // FActiveView is tested first because either task view may be null, and it is cleared before
    // the views are deleted.
    if (FActiveView && (FActiveView == FGanttView || FActiveView == FCalendarView))
        FActiveView = nullptr;
    delete FGanttView; // unregisters from the map
    FGanttView = nullptr;
    delete FCalendarView;
    FCalendarView = nullptr;
}

// ------------------------------------------------------------------ outline

void TfrmMMViewCntr::EnsureOutlineViewIsCreated()
{
    if (FOutlineView)
        return;
    FTabOutline = new QWidget(FPcBody);
    FTabOutline->setObjectName(QStringLiteral("tabOutline"));
    auto* layout = new QVBoxLayout(FTabOutline);
    layout->setContentsMargins(0, 0, 0, 0);
    FPcBody->addWidget(FTabOutline);
    FOutlineView = new TfrmOutlineView(FTabOutline, FMindMap.get(), FAppMainForm);
    layout->addWidget(FOutlineView);
}

bool TfrmMMViewCntr::IsOutlineViewActive() const
{
    return FActiveView && FActiveView == static_cast<TfrmBaseMMView*>(FOutlineView);
}

bool TfrmMMViewCntr::SwitchToOutlineView()
{
    if (IsOutlineViewActive())
        return true;
    EndCaptionEditOfLeftView();
    // Noted before the creation, since only a view that existed already has to be told that it is
    // active again.
    const bool created = !FOutlineView;
    EnsureOutlineViewIsCreated();
    FPcBody->setCurrentWidget(FTabOutline);
    if (!created)
        FOutlineView->OnViewActivated();
    FActiveView = FOutlineView;
    // Has to come before RestoreStoredViewWidth, which looks up the stored width by the last view
    // type.
    FMindMap->SetLastViewType(mvtOutline);
    RestoreStoredViewWidth();
    FocusActiveView();
    return true;
}

void TfrmMMViewCntr::CloseOutlineView()
{
    if (!FOutlineView)
        return;
    if (FActiveView == FOutlineView)
        FActiveView = nullptr;
    TfrmOutlineView* view = FOutlineView;
    FOutlineView = nullptr;
    delete view; // unregisters from the map
}

// The map view is handed out through IMMView, the interface MindMapView also returns, and any
// other view through the common base class.
IBaseMMView* TfrmMMViewCntr::ActiveViewPtr() const
{
    if (!FActiveView)
        return nullptr;
    if (FActiveView == FMindMapView)
        return static_cast<IMMView*>(FMindMapView);
    return FActiveView;
}

IMMView* TfrmMMViewCntr::MindMapView() const { return FMindMapView; }

bool TfrmMMViewCntr::IsMindMapViewActive() const { return FActiveView && FActiveView == FMindMapView; }

void TfrmMMViewCntr::EnsureMindMapViewIsCreated()
{
    if (FMindMapView)
        return;
    FMindMapView = new TfrmMMView(FTabMap, FMindMap.get(), FAppMainForm);
    FMindMapView->setObjectName(QStringLiteral("frmMMView"));
    FTabMap->layout()->addWidget(FMindMapView);
    FMindMapView->show();
}

bool TfrmMMViewCntr::SwitchToMindMapView()
{
    if (IsMindMapViewActive())
        return true;
    if (FPcBody->currentWidget() != FTabMap)
        FPcBody->setCurrentWidget(FTabMap);
    // A view that exists may have missed being shown and is told so; a new one is only created.
    // FActiveView is set afterwards, as it would be null before the creation.
    if (FMindMapView)
        FMindMapView->OnViewActivated();
    else
        EnsureMindMapViewIsCreated();
    FActiveView = FMindMapView;
    FMindMap->SetLastViewType(mvtMindMap);
    RestoreStoredViewWidth();
    FocusActiveView();
    return true;
}

void TfrmMMViewCntr::FocusActiveView()
{
    // During construction the container is not shown yet, so its view is not visible and the focus
    // is left where it is.
    if (!FActiveView || !FActiveView->isVisible() || !FActiveView->isEnabled())
        return;
    // The keys may be in a floating panel (a pop-up): the map's window takes them back.
    if (qobject_cast<QDockWidget*>(QApplication::activeWindow()) && !window()->isActiveWindow())
        window()->activateWindow();
    FActiveView->SetFocus();
}

void TfrmMMViewCntr::EnsureLastSelectedTopicVisibleInCurrentView()
{
    if (FActiveView)
        FActiveView->EnsureLastSelectedTopicVisible(false);
}

TRect TfrmMMViewCntr::GetSelectedTopicScreenRect() const
{
    return FActiveView ? FActiveView->GetSelectedTopicScreenRect() : EmptyRect;
}

// ------------------------------------------------------------------ find bar

bool TfrmMMViewCntr::IsSearchingMap() const { return FSearchMapForm && FSearchMapForm->isVisible(); }

void TfrmMMViewCntr::ToggleInplaceSearchMode(bool aOn)
{
    if (!aOn) {
        FSearchMapForm = nullptr;
        return;
    }
    // Switching on while the bar is open starts no second one but returns the keys to its search
    // box.
    if (IsSearchingMap()) {
        FSearchMapForm->FocusSearchBox();
        return;
    }
    // A bar that was hidden is replaced by a new one. deleteLater frees the old one from the event
    // loop, so a call that came from that bar can still finish.
    if (FSearchMapForm)
        FSearchMapForm->deleteLater();
    FSearchMapForm = new TfrmSearchMap(this);
    // Index 0 puts the bar above the splitter, which was added to the layout first.
    FLayout->insertWidget(0, FSearchMapForm);
    FSearchMapForm->Execute();
}

void TfrmMMViewCntr::SearchMapFindNext()
{
    // Without an open bar there is nothing to repeat, so this call only opens it, and the search
    // goes on from the next one.
    if (!IsSearchingMap())
        ToggleInplaceSearchMode(true);
    else
        FSearchMapForm->FindNext();
}

// ------------------------------------------------------------------ observer

void TfrmMMViewCntr::OnMindMapViewStateChanged(TUpdateStatusTypes& aStatus, TmtGlyphList*, TmtDrawingDoc*)
{
    if (aStatus.IsEmpty())
        return;
    // Before saving, exporting and closing, the style sheet and every changed
    // document go into the map.
    if (aStatus.ContainsAny({ ustBeforeClose, ustAboutToSave, ustBeforeExport })) {
        if (FMapScopeObjects)
            FMapScopeObjects->SaveDocStylesToStrings(FMindMap->DocStyles());
        // The tabs exist only if the document editor was needed at least once; otherwise there are
        // no edited documents to store.
        if (FDocEditorTabs)
            FDocEditorTabs->SaveAllDocuments();
    }
    // A notice sent before a selection change skips the caption and filter updates even if it
    // carries their flags too, but OnMapNotified below is still called.
    if (!aStatus.Contains(ustBeforeTopicSelectionChanged)) {
        if (aStatus.ContainsAny({ ustGlyphVisualPropModified, ustGlyphNonVisualPropModified, ustAboutToSave,
                ustAfterSave, ustGlyphInserted, ustDocModified, ustGlyphRemoved, ustPageSizeChanged }))
            UpdateTabCaption();
        if (aStatus.ContainsAny({ ustAfterFilter, ustFilterRemoved }))
            UpdateFilterMark();
    }
    if (OnMapNotified)
        OnMapNotified();
}

void TfrmMMViewCntr::UpdateTabCaption()
{
    const QString caption = TmmAppUtils::GetMindMapTabDisplayCaption(FMindMap.get());
    // This runs at many map changes, so the main form is called only when the text really differs
    // from the one shown.
    if (caption == FTabCaption)
        return;
    FTabCaption = caption;
    if (FAppMainForm) {
        FAppMainForm->SetTabCaption(this, caption);
        FAppMainForm->UpdateWindowTitle();
    }
}

void TfrmMMViewCntr::UpdateFilterMark()
{
    // The map is filtered while one of its topics is hidden by the filter.
    bool filtered = false;
    // The list holds other glyphs besides topics, hence the cast. The first topic hidden by the
    // filter settles the answer; an empty list counts as not filtered.
    for (TmtGlyph* g : *FMindMap->GetGlyphList())
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && !t->GetVisibleInFilter()) {
            filtered = true;
            break;
        }
    if (filtered == FFilterMark)
        return;
    FFilterMark = filtered;
    // The text itself is the same, so UpdateTabCaption would return early; the tab is therefore
    // set directly when the mark changes.
    if (FAppMainForm)
        FAppMainForm->SetTabCaption(this, FTabCaption);
}

// ------------------------------------------------------------------ document editor

void TfrmMMViewCntr::EnsureDocEditorTabsCreated()
{
    if (FDocEditorTabs)
        return;
    FDocEditorTabs = new TfrmDocEditorTabs(FMapScopeObjects.get(), FPnlDoc);
    // The tabs ask the container to hide them, as it owns the panel around them and the open state
    // kept in the map.
    FDocEditorTabs->OnHideRequest = [this] { HideDocEditor(true); };
    FDocEditorTabs->OnEnsureTopicVisible = [this] { EnsureLastSelectedTopicVisibleInCurrentView(); };
    FDocEditorTabs->show();
    {
        TmtUpdateScope scope(FMindMap.get());
        FMindMap->RegisterObserver(FDocEditorTabs);
    }
    // A selection made before the registration was not announced to the tabs, so they are given
    // the present one directly.
    FDocEditorTabs->HandleTopicSelectionChange(FMindMap.get());
}

void TfrmMMViewCntr::ShowDocEditor(bool aFocusEditor)
{
    EnsureDocEditorTabsCreated();
    // isVisibleTo asks whether the panel would show once the container does. Plain isVisible would
    // be false during construction, when the container itself is still hidden.
    if (!FPnlDoc->isVisibleTo(this)) {
        FPnlDoc->show();
        // Before the first layout the splitter shares its width out in these
        // proportions; a stored width of the view then replaces them.
        const int total = FSplitDocEditor->width();
        // A width of 1001 is split into 600 and 401: the second part is the remainder, so rounding
        // loses no pixel. At 200 or less the splitter counts as not laid out, and 600 to 400 gives
        // the same proportion.
        if (total > 200)
            FSplitDocEditor->setSizes({ total * 3 / 5, total - total * 3 / 5 });
        else
            FSplitDocEditor->setSizes({ 600, 400 });
    }
    RestoreStoredViewWidth();
    if (aFocusEditor) {
        // The keys may be in a floating panel (a pop-up): the map's window takes them back.
        if (qobject_cast<QDockWidget*>(QApplication::activeWindow()) && !window()->isActiveWindow())
            window()->activateWindow();
        FDocEditorTabs->FocusActiveEditor();
    }
    EnsureLastSelectedTopicVisibleInCurrentView();
    // Marks the map only if its stored state changes, so reopening a map whose editor was open
    // does not count as something to save.
    if (!FMindMap->GetWasDocEditorOpen()) {
        FMindMap->SetWasDocEditorOpen(true);
        FMindMap->SetMustSaveDataChanged(true);
    }
}

// Only hides the panel; the tabs and their documents stay alive for the next ShowDocEditor.
void TfrmMMViewCntr::HideDocEditor(bool aFocusMap)
{
    FPnlDoc->hide();
    if (aFocusMap)
        FocusActiveView();
    if (FMindMap->GetWasDocEditorOpen()) {
        FMindMap->SetWasDocEditorOpen(false);
        FMindMap->SetMustSaveDataChanged(true);
    }
}

// The parameter matters only when hiding; showing always moves the focus into the editor.
void TfrmMMViewCntr::ToggleDocEditor(bool aFocusMap)
{
    if (IsDocEditorVisible())
        HideDocEditor(aFocusMap);
    else
        ShowDocEditor(true);
}

bool TfrmMMViewCntr::IsDocEditorVisible() const { return FPnlDoc->isVisibleTo(this); }

bool TfrmMMViewCntr::IsDocEditorFocused() const
{
    return IsDocEditorVisible() && FDocEditorTabs && FDocEditorTabs->IsEditorTabsFocued();
}

// Creates the tabs if needed but does not show the panel, so an editor can be had while it stays
// hidden.
IDocEditor* TfrmMMViewCntr::GetActiveDocEditor()
{
    EnsureDocEditorTabsCreated();
    return FDocEditorTabs->GetActiveDocEditor();
}

void TfrmMMViewCntr::RestoreStoredViewWidth()
{
    // Only beside the document editor does the view have a width of its own.
    if (!FPnlDoc->isVisibleTo(this))
        return;
    const int width = FMindMap->GetMiainViewLastWidthByLastViewType();
    // A width up to StoredViewWidthMin counts as none stored, and the splitter keeps its present
    // division.
    if (width <= StoredViewWidthMin)
        return;
    const QList<int> sizes = FSplitDocEditor->sizes();
    const int shared = sizes.value(0) + sizes.value(1);
    // With 1000 pixels to share and a stored width of 700 the editor gets 300. If the splitter has
    // no usable size yet, the total is made up so that the editor gets 400. A stored width of 1200
    // in 1000 pixels would leave -200, which is raised to 1.
    const int total = shared > 200 ? shared : width + 400;
    FSplitDocEditor->setSizes({ width, std::max(1, total - width) });
}

void TfrmMMViewCntr::SplitDocEditorMoved()
{
    // The splitter is still moving: the width is taken once it has settled.
    ProcQueue::Enqueue(
        [this] {
            const int width = FPcBody->width();
            // Read when the queued call runs, not when the splitter moved. While a task view is
            // shown, this still names the outline or map view used before, and the width is stored
            // for that one.
            const bool outline = FMindMap->GetLastViewType() == mvtOutline;
            const int old
                = outline ? FMindMap->GetOutlineViewLastWidth() : FMindMap->GetMindMapViewLastWidth();
            // An unchanged width is not written, so moving the handle back to its old place does
            // not mark the map for saving.
            if (width != old) {
                if (outline)
                    FMindMap->SetOutlineViewLastWidth(width);
                else
                    FMindMap->SetMindMapViewLastWidth(width);
                FMindMap->SetMustSaveDataChanged(true);
            }
            EnsureLastSelectedTopicVisibleInCurrentView();
        },
        this);
}
