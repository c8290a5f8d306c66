#include "controller/mtControllerU.h"

// Stand-ins for the views, tools, zoom, navigation and search, until that unit lands: each answers as
// for a failed precondition (False, nothing, an empty text) and changes nothing.

bool TmtApp::SwitchToMindMapView() { return false; }

bool TmtApp::SwitchToOutlineView() { return false; }

bool TmtApp::SwitchToGanttView() { return false; }

bool TmtApp::SwitchToCalendarView() { return false; }

void TmtApp::SwitchActiveViewCurrentTool(TmtViewToolKind, bool) { }

void TmtApp::StartInsertFloatingTopic() { }

void TmtApp::StartInsertFloatingText() { }

void TmtApp::StartInsertExtraLink(TmmExtraLinkType) { }

void TmtApp::SetActiveViewZoom(const QString&) { }

bool TmtApp::ExpandSelectedTopic(int) { return false; }

void TmtApp::ExpandMouseNearTopic(int) { }

bool TmtApp::ToggleExpanding() { return false; }

bool TmtApp::GotoRootTopic() { return false; }

bool TmtApp::GotoLastInsertedTopic() { return false; }

void TmtApp::SelectAll() { }

void TmtApp::ResetMouseOverTopicAndSelectedTopics() { }

void TmtApp::FocusWorkingMap() { }

void TmtApp::SearchMap() { }

void TmtApp::SearchMapFindNext() { }

bool TmtApp::InsertStringIntoActiveEditor(const QString&) { return false; }

void TmtApp::ShowTaskInfoSidebar(bool, bool) { }

void TmtApp::ShowResInfoSidebar(bool, bool) { }
