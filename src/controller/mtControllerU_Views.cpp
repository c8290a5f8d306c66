// TmtApp: how the active map is looked at rather than what it contains:
// the container's views, the mind-map view's drawing tool, the zoom, folding
// and unfolding (the topics' expansion state changes directly, no command),
// moving the selection (not undoable), search, focus, and forwarders to the
// main window.

#include "controller/mtControllerOpsPrivU.h"
#include "controller/mtControllerPrivU.h"
#include "controller/mtControllerU.h"

#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "model/TMindMap.h"
#include "model/TmmTopicNotes.h"

#include <QLocale>

using mtctl::SelectedTopics;

namespace {

// Delphi's Trim: blanks and control characters off both ends.
QString TrimBlanksAndControls(const QString& aText)
{
    qsizetype first = 0;
    qsizetype last = aText.size() - 1;
    while (first <= last && aText.at(first).unicode() <= 0x20)
        ++first;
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
    for (qsizetype i = glyphs->Count() - 1; i >= 0; --i) {
        TmtGlyph* g = glyphs->Items(i);
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && !dynamic_cast<TmmTopicNotes*>(g))
            return t;
    }
    return nullptr;
}

} // namespace

// ------------------------------------------------------------------ views

bool TmtApp::SwitchToMindMapView()
{
    IMMViewCntr* cntr = ActiveViewCntr();
    return cntr && cntr->SwitchToMindMapView();
}

bool TmtApp::SwitchToOutlineView()
{
    IMMViewCntr* cntr = ActiveViewCntr();
    return cntr && cntr->SwitchToOutlineView();
}

bool TmtApp::SwitchToGanttView()
{
    IMMViewCntr* cntr = ActiveViewCntr();
    return cntr && cntr->SwitchToGanttView();
}

bool TmtApp::SwitchToCalendarView()
{
    IMMViewCntr* cntr = ActiveViewCntr();
    return cntr && cntr->SwitchToCalendarView();
}

// ------------------------------------------------------------------ tools

void TmtApp::SwitchActiveViewCurrentTool(TmtViewToolKind aKind, bool AssignPreviousToolStatus)
{
    if (IMMView* view = ActiveMindMapView(); view && view->CurrentToolKind() != aKind)
        view->SwitchTool(aKind, eltNoneStandard, AssignPreviousToolStatus);
}

void TmtApp::StartInsertFloatingTopic() { SwitchActiveViewCurrentTool(vtkInsertFloatTopic, true); }

void TmtApp::StartInsertFloatingText() { SwitchActiveViewCurrentTool(vtkInsertFloatText, true); }

void TmtApp::StartInsertExtraLink(TmmExtraLinkType aLinkType)
{
    if (IMMView* view = ActiveMindMapView(); view && view->CurrentToolKind() != vtkAddExtraLink)
        view->SwitchTool(vtkAddExtraLink, aLinkType, false);
}

// ------------------------------------------------------------------ zoom

void TmtApp::SetActiveViewZoom(const QString& aZoomPercentStr)
{
    IMMView* view = ActiveMindMapView();
    if (!view)
        return;
    QString text = TrimBlanksAndControls(aZoomPercentStr);
    if (text.endsWith(u'%'))
        text.chop(1);
    bool ok = false;
    double percent = QLocale::system().toDouble(text, &ok);
    // Text that is no zoom (unreadable, zero or negative) means 100 %.
    if (!ok || !(percent > 0))
        percent = 100;
    const float rate = float(percent / 100.0);
    if (rate == view->GetZoomRate())
        return;
    mtctl::TBusyScope busy(*this);
    view->SetZoomRate(rate);
}

// ------------------------------------------------------------------ folding

bool TmtApp::ExpandSelectedTopic(int aLevel)
{
    if (!IsSingleTopicSelected())
        return false;
    TMindMap* map = ActiveMindMap();
    {
        TmtUpdateScope scope(map);
        TmmAutoArrangeOff off(map);
        map->EnsureNoChildInSelectedGlyphs();
        for (TmmTopic* t : SelectedTopics(map)) {
            t->ExpandChild(aLevel);
            ArrangeAfterFolding(t);
        }
    }
    if (IBaseMMView* view = ActiveViewCntr()->ActiveViewPtr())
        view->EnsureTopicAndChildVisible(map->LastSelectedTopic());
    return true;
}

void TmtApp::ExpandMouseNearTopic(int aLevel)
{
    TmmTopic* topic = GetTopicWhichFoldingBtnIsClickedByRightBtn();
    auto* map = topic ? dynamic_cast<TMindMap*>(topic->GetMindMap()) : nullptr;
    if (!map)
        return;
    {
        TmtUpdateScope scope(map);
        TmmAutoArrangeOff off(map);
        topic->ExpandChild(aLevel);
        ArrangeAfterFolding(topic);
    }
    if (IMMView* view = ActiveMindMapView())
        view->EnsureTopicAndChildVisible(topic);
}

bool TmtApp::ToggleExpanding()
{
    if (!OneOrMoreTopicsSelected())
        return false;
    TMindMap* map = ActiveMindMap();
    {
        TmtUpdateScope scope(map);
        for (TmmTopic* t : SelectedTopics(map))
            t->SetIsExpanded(!t->GetIsExpanded());
    }
    if (IBaseMMView* view = ActiveViewCntr()->ActiveViewPtr())
        view->EnsureTopicAndChildVisible(map->LastSelectedTopic());
    return true;
}

// ------------------------------------------------------------------ navigation and selection

bool TmtApp::GotoRootTopic()
{
    TMindMap* map = ActiveMindMap();
    TmmTopic* root = map ? map->GetRootTopic() : nullptr;
    if (!root)
        return false;
    IMMViewCntr* cntr = ActiveViewCntr();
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

bool TmtApp::GotoLastInsertedTopic()
{
    TMindMap* map = ActiveMindMap();
    TmmTopic* topic = map ? LastAddedTopic(map) : nullptr;
    // A topic that folding hides can be shown; one the filter hides cannot.
    if (!topic || !topic->GetVisibleInFilter())
        return false;
    {
        TmtUpdateScope scope(map);
        topic->EnsureAllParentIsExpanded();
        if (!topic->CanSelect())
            return false;
        if (map->GetSelectedGlyphs()->Count() != 1 || map->GetLastSelectedGlyph() != topic)
            map->SelectSingleGlyph(topic);
    }
    ActiveViewCntr()->EnsureLastSelectedTopicVisibleInCurrentView();
    return true;
}

void TmtApp::SelectAll()
{
    TMindMap* map = ActiveMindMap();
    if (!map)
        return;
    if (IMMView* view = ActiveMindMapView(); view && view->GetIsEditingText()) {
        if (ImtEditControl* editor = view->TopicCaptionEditor())
            editor->SelectAll();
        return;
    }
    TmtUpdateScope scope(map);
    map->SelectAllTopics();
}

void TmtApp::ResetMouseOverTopicAndSelectedTopics()
{
    if (TMindMap* map = ActiveMindMap()) {
        TmtUpdateScope scope(map);
        map->SetMouseOverGlyph(nullptr);
        map->ClearSelection();
    }
}

void TmtApp::FocusWorkingMap()
{
    if (IMMViewCntr* cntr = ActiveViewCntr())
        cntr->FocusActiveView();
}

// ------------------------------------------------------------------ search

void TmtApp::SearchMap()
{
    if (IMMViewCntr* cntr = ActiveViewCntr())
        cntr->ToggleInplaceSearchMode(true);
}

void TmtApp::SearchMapFindNext()
{
    if (IMMViewCntr* cntr = ActiveViewCntr())
        cntr->SearchMapFindNext();
}

// ------------------------------------------------------------------ others

bool TmtApp::InsertStringIntoActiveEditor(const QString& aStr)
{
    if (FServices.MainForm)
        FServices.MainForm->InsertTextIntoFocusedEditor(aStr);
    return false;
}

void TmtApp::ShowTaskInfoSidebar(bool bToggle, bool aFocus)
{
    if (FServices.MainForm)
        FServices.MainForm->ShowTaskInfoSidebar(bToggle, aFocus);
}

void TmtApp::ShowResInfoSidebar(bool bToggle, bool aFocus)
{
    if (FServices.MainForm)
        FServices.MainForm->ShowResInfoSidebar(bToggle, aFocus);
}
