// TmtAppViews: how the active map is looked at rather than what it contains:
// the container's views, the mind-map view's drawing tool, the zoom, folding
// and unfolding (the topics' expansion state changes directly, no command),
// moving the selection (not undoable), search, focus, and forwarders to the
// main window.

#include "controller/mtAppViewsU.h"
#include "controller/mtControllerOpsPrivU.h"
#include "controller/mtControllerPrivU.h"

#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopicNotes.h"

#include <QLocale>

using mtctl::SelectedTopics;

namespace {

// Delphi's Trim: blanks and control characters off both ends.
QString TrimBlanksAndControls(const QString& aText)
{
    // Both indexes are inclusive. For an empty text last starts at -1, so neither loop runs and
    // the result is empty.
    qsizetype first = 0;
    qsizetype last = aText.size() - 1;
    while (first <= last && aText.at(first).unicode() <= 0x20)
        ++first;
    // For " 50 " the loops stop at first 1 and last 2, and two characters are kept. In a text of
    // blanks only, first has already passed last, so this loop does not run and the length comes
    // out as 0.
    while (last >= first && aText.at(last).unicode() <= 0x20)
        --last;
    return aText.mid(first, last - first + 1);
}

// The branch a folding change in aTopic re-arranges: its top-level
// ancestor's, on aTopic's side (both sides for a top-level topic itself).
void ArrangeAfterFolding(TmmTopic* aTopic)
{
    TmmTopic* top = aTopic->GetTopLevelAncestor(true);
    const TmmTopicSide side = top == aTopic ? msAllSide : aTopic->GetSide();
    top->ArrangeSubtopicLayout(side, true, true, true);
}

// The topic added last: the last topic of the glyph list (glyphs are kept in
// the order they were added); callout notes do not count.
TmmTopic* LastAddedTopic(const TMindMap* aMap)
{
    const TmtGlyphList* glyphs = aMap->GetGlyphList();
    // Searching from the end means the first match is the topic added last. Other glyphs and
    // callout notes are stepped over, and a map without a match gives null.
    for (qsizetype i = glyphs->Count() - 1; i >= 0; --i) {
        TmtGlyph* g = glyphs->Items(i);
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && !dynamic_cast<TmmTopicNotes*>(g))
            return t;
    }
    return nullptr;
}

} // namespace

// ------------------------------------------------------------------ views

bool TmtAppViews::SwitchToMindMapView()
{
    IMMViewCntr* cntr = FApp.ActiveViewCntr();
    // False means either that there is no container or that the container did not switch; the
    // caller cannot tell the two apart. The three methods below answer in the same way.
    return cntr && cntr->SwitchToMindMapView();
}

bool TmtAppViews::SwitchToOutlineView()
{
    IMMViewCntr* cntr = FApp.ActiveViewCntr();
    return cntr && cntr->SwitchToOutlineView();
}

bool TmtAppViews::SwitchToGanttView()
{
    IMMViewCntr* cntr = FApp.ActiveViewCntr();
    return cntr && cntr->SwitchToGanttView();
}

bool TmtAppViews::SwitchToCalendarView()
{
    IMMViewCntr* cntr = FApp.ActiveViewCntr();
    return cntr && cntr->SwitchToCalendarView();
}

// ------------------------------------------------------------------ tools

void TmtAppViews::SwitchActiveViewCurrentTool(TmtViewToolKind aKind, bool AssignPreviousToolStatus)
{
    // A tool that is already current is left alone, so asking for it twice does not start it
    // again.
    if (IMMView* view = FApp.ActiveMindMapView(); view && view->CurrentToolKind() != aKind)
        view->SwitchTool(aKind, eltNoneStandard, AssignPreviousToolStatus);
}

void TmtAppViews::StartInsertFloatingTopic() { SwitchActiveViewCurrentTool(vtkInsertFloatTopic, true); }

void TmtAppViews::StartInsertFloatingText() { SwitchActiveViewCurrentTool(vtkInsertFloatText, true); }

void TmtAppViews::StartInsertExtraLink(TmmExtraLinkType aLinkType)
{
    // Calls SwitchTool itself because SwitchActiveViewCurrentTool passes eltNoneStandard, which
    // would lose the link type.
    if (IMMView* view = FApp.ActiveMindMapView(); view && view->CurrentToolKind() != vtkAddExtraLink)
        view->SwitchTool(vtkAddExtraLink, aLinkType, false);
}

// ------------------------------------------------------------------ zoom

void TmtAppViews::SetActiveViewZoom(const QString& aZoomPercentStr)
{
    IMMView* view = FApp.ActiveMindMapView();
    if (!view)
        return;
    // Trimming has to come before the test for the percent sign: "150% " with its trailing blank
    // would not end in one.
    QString text = TrimBlanksAndControls(aZoomPercentStr);
    if (text.endsWith(u'%'))
        text.chop(1);
    bool ok = false;
    // The system locale decides the decimal sign, so "12,5" reads as 12.5 where the comma is used.
    // The condition below is written as !(percent > 0) so that a NaN also ends up as 100.
    double percent = QLocale::system().toDouble(text, &ok);
    // Text that is no zoom (unreadable, zero or negative) means 100 %.
    if (!ok || !(percent > 0))
        percent = 100;
    // 150 percent becomes a rate of 1.5. The comparison below is exact, which works for an
    // unchanged zoom because the same text converts to the same float each time.
    const float rate = float(percent / 100.0);
    if (rate == view->GetZoomRate())
        return;
    mtctl::TBusyScope busy(FApp);
    view->SetZoomRate(rate);
}

// ------------------------------------------------------------------ folding

bool TmtAppViews::ExpandSelectedTopic(int aLevel)
{
    if (!FApp.IsSingleTopicSelected())
        return false;
    TMindMap* map = FApp.ActiveMindMap();
    {
        // The inner block ends both scopes before the view is asked to bring the topics into
        // sight, so the view works on the finished layout. The two end in reverse order, off
        // before scope.
        TmtUpdateScope scope(map);
        TmmAutoArrangeOff off(map);
        // This may change the selection, so it must run before SelectedTopics reads it. Otherwise
        // a topic could be expanded and arranged once for itself and again as part of a selected
        // ancestor.
        map->EnsureNoChildInSelectedGlyphs();
        for (TmmTopic* t : SelectedTopics(map)) {
            t->ExpandChild(aLevel);
            ArrangeAfterFolding(t);
        }
    }
    if (IBaseMMView* view = FApp.ActiveViewCntr()->ActiveViewPtr())
        view->EnsureTopicAndChildVisible(map->LastSelectedTopic());
    return true;
}

void TmtAppViews::ExpandMouseNearTopic(int aLevel)
{
    TmmTopic* topic = FApp.GetTopicWhichFoldingBtnIsClickedByRightBtn();
    // The map is taken from the topic, not from the active container, so the update scope covers
    // the map the topic belongs to. A null topic and a topic without such a map both end at the
    // check below.
    auto* map = topic ? dynamic_cast<TMindMap*>(topic->GetMindMap()) : nullptr;
    if (!map)
        return;
    {
        TmtUpdateScope scope(map);
        TmmAutoArrangeOff off(map);
        // Unlike ExpandSelectedTopic this works on the clicked topic alone; the selection is
        // neither read nor changed.
        topic->ExpandChild(aLevel);
        ArrangeAfterFolding(topic);
    }
    if (IMMView* view = FApp.ActiveMindMapView())
        view->EnsureTopicAndChildVisible(topic);
}

bool TmtAppViews::ToggleExpanding()
{
    if (!FApp.OneOrMoreTopicsSelected())
        return false;
    TMindMap* map = FApp.ActiveMindMap();
    {
        TmtUpdateScope scope(map);
        for (TmmTopic* t : SelectedTopics(map))
            t->SetIsExpanded(!t->GetIsExpanded());
    }
    if (IBaseMMView* view = FApp.ActiveViewCntr()->ActiveViewPtr())
        view->EnsureTopicAndChildVisible(map->LastSelectedTopic());
    return true;
}

// ------------------------------------------------------------------ navigation and selection

bool TmtAppViews::GotoRootTopic()
{
    TMindMap* map = FApp.ActiveMindMap();
    TmmTopic* root = map ? map->GetRootTopic() : nullptr;
    if (!root)
        return false;
    IMMViewCntr* cntr = FApp.ActiveViewCntr();
    // The root is already the only selection: the view still scrolls to it, but false tells the
    // caller that the selection did not change.
    if (map->GetSelectedGlyphs()->Count() == 1 && map->GetLastSelectedGlyph() == root) {
        cntr->EnsureLastSelectedTopicVisibleInCurrentView();
        return false;
    }
    {
        TmtUpdateScope scope(map);
        map->SelectSingleGlyph(root);
    }
    cntr->EnsureLastSelectedTopicVisibleInCurrentView();
    return true;
}

bool TmtAppViews::GotoLastInsertedTopic()
{
    TMindMap* map = FApp.ActiveMindMap();
    TmmTopic* topic = map ? LastAddedTopic(map) : nullptr;
    // A topic that folding hides can be shown; one the filter hides cannot.
    if (!topic || !topic->GetVisibleInFilter())
        return false;
    {
        TmtUpdateScope scope(map);
        // Unfolding comes before CanSelect is asked, so that a topic hidden only by a folded
        // parent is not turned down.
        topic->EnsureAllParentIsExpanded();
        if (!topic->CanSelect())
            return false;
        // A topic that is already the only selection is not selected again. Here the result is
        // still true, unlike in GotoRootTopic.
        if (map->GetSelectedGlyphs()->Count() != 1 || map->GetLastSelectedGlyph() != topic)
            map->SelectSingleGlyph(topic);
    }
    FApp.ActiveViewCntr()->EnsureLastSelectedTopicVisibleInCurrentView();
    return true;
}

void TmtAppViews::SelectAll()
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return;
    // While a caption is being edited the command belongs to the editor's text. The return below
    // holds even when the view gives no editor, so the map's selection stays untouched during
    // editing.
    if (IMMView* view = FApp.ActiveMindMapView(); view && view->GetIsEditingText()) {
        if (ImtEditControl* editor = view->TopicCaptionEditor())
            editor->SelectAll();
        return;
    }
    TmtUpdateScope scope(map);
    map->SelectAllTopics();
}

void TmtAppViews::ResetMouseOverTopicAndSelectedTopics()
{
    if (TMindMap* map = FApp.ActiveMindMap()) {
        // Both changes share one scope, so the map updates once for the mouse-over glyph and the
        // selection together.
        TmtUpdateScope scope(map);
        map->SetMouseOverGlyph(nullptr);
        map->ClearSelection();
    }
}

void TmtAppViews::FocusWorkingMap()
{
    if (IMMViewCntr* cntr = FApp.ActiveViewCntr())
        cntr->FocusActiveView();
}

// ------------------------------------------------------------------ search

void TmtAppViews::SearchMap()
{
    if (IMMViewCntr* cntr = FApp.ActiveViewCntr())
        cntr->ToggleInplaceSearchMode(true);
}

void TmtAppViews::SearchMapFindNext()
{
    if (IMMViewCntr* cntr = FApp.ActiveViewCntr())
        cntr->SearchMapFindNext();
}

// ------------------------------------------------------------------ others

bool TmtAppViews::InsertStringIntoActiveEditor(const QString& aStr)
{
    if (FServices.MainForm)
        FServices.MainForm->InsertTextIntoFocusedEditor(aStr);
    return false;
}

void TmtAppViews::ShowTaskInfoSidebar(bool bToggle, bool aFocus)
{
    // Without a main form the request is dropped silently; the same goes for the resource sidebar
    // below.
    if (FServices.MainForm)
        FServices.MainForm->ShowTaskInfoSidebar(bToggle, aFocus);
}

void TmtAppViews::ShowResInfoSidebar(bool bToggle, bool aFocus)
{
    if (FServices.MainForm)
        FServices.MainForm->ShowResInfoSidebar(bToggle, aFocus);
}
