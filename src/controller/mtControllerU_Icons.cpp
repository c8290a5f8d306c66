#include "controller/mtControllerU.h"

// Stand-ins for the icons, pictures and tags, until that unit lands: each answers as
// for a failed precondition (False, nothing, an empty text) and changes nothing.

bool TmtApp::AddLegacyIconToSelectedTopics(const TmmIcon*, bool, int) { return false; }

bool TmtApp::RemoveIconFromSelectedTopics(const QString&, const QString&) { return false; }

bool TmtApp::ClearIconsOfSelectedTopics() { return false; }

bool TmtApp::PopulateClearIconCommands(TmtCommandGroup*) { return false; }

bool TmtApp::DeleteSelectedIconOfSelectedTopic() { return false; }

bool TmtApp::DeleteRightBtnClickedIcon() { return false; }

bool TmtApp::DeleteLeftBtnClickedIcon() { return false; }

bool TmtApp::AllSelectedTopicsContainsIcon(const QString&, const QString&) const { return false; }

bool TmtApp::SetIconForSelectedTopics(TmmUserIconGroupType, const QString&) { return false; }

bool TmtApp::SetIconForTopic(TmmTopic*, TmmUserIconGroupType, const QString&) { return false; }

bool TmtApp::SetIconForTopicList(TmmUserIconGroupType, const QString&, TmmTopicList*) { return false; }

bool TmtApp::CirculateToNextIcon(TmmTopic*, TmmIcon*) { return false; }

bool TmtApp::SelectedIconIsTaskStatusIcon() const { return false; }

bool TmtApp::RightClickedIconIsTaskStatusIcon() const { return false; }

bool TmtApp::LeftClickedIconIsTaskStatusIcon() const { return false; }

bool TmtApp::AddImageToTopic(const TmmTopicImage*) { return false; }

bool TmtApp::ClearImage() { return false; }

bool TmtApp::DrawTopicImage() { return false; }

bool TmtApp::SetTopicTags(const QStringList&) { return false; }

bool TmtApp::AddTagToSelectedTopics(const QString&) { return false; }

bool TmtApp::RemoveTagFromSelectedTopics(const QString&) { return false; }
