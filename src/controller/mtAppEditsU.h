#pragma once

// TmtAppEdits: the edits of the topic tree: inserting, deleting, moving and
// re-parenting topics, and alignment.
// Implemented in mtControllerU_Insert.cpp, mtControllerU_Delete.cpp, mtControllerU_Move.cpp.
//
// One per controller, owned by TmtApp and reached through AppEdits(). The
// operations work on TmtApp's active map and keep its rules: preconditions
// checked first, one update bracket and one undo step per user action.

#include "controller/mtAppConcernU.h"
#include "model/types/mmBasicTypes.h"

#include <QString>
#include <QStringList>
#include <memory>

class TMindMap;
class TmmAttachment;
class TmmHyperLink;
class TmmTopic;
class TmmTopicImage;
class TmmTopicList;
class TmtCommand;
class TmtCommandGroup;

class TmtAppEdits : public TmtAppConcern {
public:
    using TmtAppConcern::TmtAppConcern;

    // ---- Inserting and deleting topics (mtControllerU_Insert.cpp, _Delete.cpp) ----
    // aInsertAsTask and aAskMainTopicType are accepted and have no effect.
    bool InsertSubTopicBaseOnSelected(bool aInsertAsTask, TmmTopicSide aSide, bool aAskMainTopicType);
    bool InsertSubTopicBaseOnMouseNearTopic(bool aInsertAsTask, TmmTopicSide aSide, bool aAskMainTopicType,
        bool aBaseOnSelectedIfNoMouseNearTopic);
    bool InsertNextSiblingTopicBaseOnSelected(TmmTopicSide aSide, bool aInsertAsTask);
    bool InsertPrevSiblingTopicBaseOnSelected(TmmTopicSide aSide);
    bool InsertParentTopic();
    // The command that adds one floating topic at (X, Y) inches (upper-left
    // corner, or centre when XYisCenter), unexecuted; Y becomes the topic's
    // height. aAttach, aLink and aImage are taken over (each may be nullptr).
    // nullptr without an active map.
    std::unique_ptr<TmtCommand> GetInsertNewFloatingTopicCmd(float X, float& Y, bool XYisCenter,
        const QString& aCaption, std::unique_ptr<TmmAttachment> aAttach, std::unique_ptr<TmmHyperLink> aLink,
        std::unique_ptr<TmmTopicImage> aImage);
    bool InsertNewFloatingTopic(float X, float Y, const QString& aCaption);
    bool InsertNewFloatingText(float X, float Y);
    // One floating topic per caption, stacked downwards from (X, Y). With
    // AttachAs tpLink / tpAttachment property i is a URL / a file for caption i.
    bool InsertFloatingTopicList(float X, float Y, const QStringList& aTopicCaptionList,
        const QStringList& aTopicPropList, TmmTopicProp AttachAs, bool BaseOnSelected,
        bool ForceImageFileAsTopicImage);
    bool InsertMultiSubtopicsFromWindow();
    bool InsertMultiSubtopicsFromString(const QStringList& aStrList);
    bool InsertMultiSubtopicsFromFile();
    bool InsertSubTopicList(const QStringList& aTopicCaptionList, const QStringList& aTopicPropList,
        TmmTopicProp AttachAs, bool BaseOnSelected, bool ForceImageFileAsTopicImage);
    // One sub-topic of aDestParent per inbox note text, before aNextSibling
    // (nullptr: at the end), as one undo step.
    bool InsertMultiSubtopicsByInboxNoteList(
        const QStringList& aNoteTexts, TmmTopic* aDestParent, TmmTopic* aNextSibling);
    bool DeleteSelectedTopic(bool aConfirm, bool aRecalcAllTaskInfo);
    bool DeleteMouseNearTopic();
    bool DeleteSelected();
    bool DeleteSelectedExtraLink();
    // The "Type your text" hint at a new topic, on the first four insertions only.
    void ShowHintForNewlyAddedTopic(int aDuration);
    // Appends to aGroup the removal of aTopic and its whole subtree, children first.
    static void AddRemoveTopicCommands(TmmTopic* aTopic, TmtCommandGroup* aGroup);
    // Font size, frame and link colour and link type of topics about to become
    // children of aTarget.
    static void StyleTopicsForNewParent(TmmTopic* aTarget, TmmTopicList* aTopicList);
    // Lines about to become sub-topics of aTarget: under the central topic or
    // a floating topic, asks whether the first line becomes its caption. Yes
    // adds that change to aGroup and takes the line from aLines; No leaves
    // both; Cancel (or a closed box) answers false, and nothing may change.
    static bool AskFirstLineAsCaption(TmmTopic* aTarget, QStringList& aLines, TmtCommandGroup& aGroup);

    // ---- Moving and re-parenting, alignment (mtControllerU_Move.cpp) ----
    void HandleDragMoveTopic(TMindMap* aMindMap, TmmTopic* aDestTopic, unsigned aShift);
    bool PrepareForChangeParent_CleanAndSortTopicList(
        TmmTopicList* aTopicList, TmmTopicSide aNewSide, TmmTopic* aTargetTopic);
    bool ChangeTopicsPrevSibling(TMindMap* aMindMap, TmmTopicList* aTopics, TmmTopic* aNewPrevSibling,
        TmmTopicSide aNewSide, TmtCommandGroup* aCmdGroup);
    bool CleanAndSortTopicListForChangePrevSibling(TMindMap* aMindMap, TmmTopic* aCurrentParent,
        TmmTopicList* aList, TmmTopicSide aNewSide, bool aAscending);
    bool MoveUpSelectedTopic();
    bool MoveDownSelectedTopic();
    bool AlignTopicsVertically();
    bool AlignSubtopicsVertically();
    bool AlignFloatingTopicsVertically();
    bool CanAlignSelectedSubtopicsVertically() const;
    bool CanAlignSelectedFloatingTopicsVertically() const;
    bool ResetAllTopicPositions();
    bool ReverseChildOrder();

private:
    // One new sub-topic of aParent before aNextSibling on aSide as one step;
    // the new-topic hint on success.
    bool InsertNewTopic(TmmTopic* aParent, TmmTopic* aNextSibling, TmmTopicSide aSide);
};

// The concern of the current controller (TmtApp::Instance(), created when missing).
TmtAppEdits& AppEdits();
