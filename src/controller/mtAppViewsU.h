#pragma once

// TmtAppViews: how the active map is looked at: views, tools, zoom, folding,
// navigation, search and the task sidebars.
// Implemented in mtControllerU_Views.cpp.
//
// One per controller, owned by TmtApp and reached through AppViews(). The
// operations work on TmtApp's active map and keep its rules: preconditions
// checked first, one update bracket and one undo step per user action.

#include "controller/mtAppConcernU.h"
#include "model/types/mmBasicTypes.h"

#include <QString>

enum TmtViewToolKind : int;

class TmtAppViews : public TmtAppConcern {
public:
    using TmtAppConcern::TmtAppConcern;

    bool SwitchToMindMapView();
    bool SwitchToOutlineView();
    bool SwitchToGanttView();
    bool SwitchToCalendarView();
    // Switches the active mind-map view to a new tool of aKind unless its
    // current tool is of that kind already.
    void SwitchActiveViewCurrentTool(TmtViewToolKind aKind, bool AssignPreviousToolStatus);
    void StartInsertFloatingTopic();
    void StartInsertFloatingText();
    void StartInsertExtraLink(TmmExtraLinkType aLinkType);
    void SetActiveViewZoom(const QString& aZoomPercentStr);
    bool ExpandSelectedTopic(int aLevel);
    void ExpandMouseNearTopic(int aLevel);
    bool ToggleExpanding();
    bool GotoRootTopic();
    bool GotoLastInsertedTopic();
    void SelectAll();
    void ResetMouseOverTopicAndSelectedTopics();
    void FocusWorkingMap();
    void SearchMap();
    void SearchMapFindNext();
    bool InsertStringIntoActiveEditor(const QString& aStr);
    void ShowTaskInfoSidebar(bool bToggle, bool aFocus);
    void ShowResInfoSidebar(bool bToggle, bool aFocus);
};

// The concern of the current controller (TmtApp::Instance(), created when missing).
TmtAppViews& AppViews();
