#pragma once

// TmtAppIcons: icons, pictures and tags of the selected topics.
// Implemented in mtControllerU_Icons.cpp.
//
// One per controller, owned by TmtApp and reached through AppIcons(). The
// operations work on TmtApp's active map and keep its rules: preconditions
// checked first, one update bracket and one undo step per user action.

#include "controller/mtAppConcernU.h"

#include <QString>
#include <QStringList>

class TmmIcon;
class TmmTopic;
class TmmTopicImage;
class TmmTopicList;
class TmtCommandGroup;
enum TmmUserIconGroupType : int;

class TmtAppIcons : public TmtAppConcern {
public:
    using TmtAppConcern::TmtAppConcern;

    bool AddLegacyIconToSelectedTopics(const TmmIcon* aIcon, bool OnlySingleIconPerTopic, int aIdx);
    bool RemoveIconFromSelectedTopics(const QString& aGroupName, const QString& aIconName);
    bool ClearIconsOfSelectedTopics();
    bool PopulateClearIconCommands(TmtCommandGroup* aCmdGroup);
    bool DeleteSelectedIconOfSelectedTopic();
    bool DeleteRightBtnClickedIcon();
    bool DeleteLeftBtnClickedIcon();
    bool AllSelectedTopicsContainsIcon(const QString& aGroupName, const QString& aIconName) const;
    bool SetIconForSelectedTopics(TmmUserIconGroupType AIconGroupType, const QString& aIconName);
    bool SetIconForTopic(TmmTopic* aTopic, TmmUserIconGroupType AIconGroupType, const QString& aIconName);
    bool SetIconForTopicList(
        TmmUserIconGroupType AIconGroupType, const QString& aIconName, TmmTopicList* aTopics);
    bool CirculateToNextIcon(TmmTopic* aTopic, TmmIcon* aCurrIcon);
    bool SelectedIconIsTaskStatusIcon() const;
    bool RightClickedIconIsTaskStatusIcon() const;
    bool LeftClickedIconIsTaskStatusIcon() const;
    bool AddImageToTopic(const TmmTopicImage* aImage);
    bool ClearImage();
    bool DrawTopicImage();
    bool SetTopicTags(const QStringList& aTags);
    bool AddTagToSelectedTopics(const QString& aTag);
    bool RemoveTagFromSelectedTopics(const QString& aTag);
};

// The concern of the current controller (TmtApp::Instance(), created when missing).
TmtAppIcons& AppIcons();
