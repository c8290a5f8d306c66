#pragma once

// What a topic asks of the map it lives in beyond the tree, and of the layers
// above the model: the values it measures, numbers, schedules and hit-tests
// with, the map actions that folding and task data trigger, the task rules of
// the task views, and the interface-language question of the controller.
//
// TmmMindMapBase derives from ImmTopicMapServices, so the mind map overrides
// these members with its own fields. Each default answers what a new map holds
// (the application defaults), so a map that keeps no such value still gives
// consistent measurements.

#include "model/types/mmBasicTypes.h"
#include "model/types/mmIconU.h"

#include <QString>

class TmmLayoutMgr;
class TmmTopic;
class TmtFont;

class ImmTopicMapServices {
public:
    virtual ~ImmTopicMapServices() = default;

    // ---- Measuring (inches unless stated) ----
    // Size of a topic icon in pixels (Defaults.IconSize).
    virtual int GetIconSize() const;
    // Gap between icons and between the elements of a topic's row (Defaults.TopicIconSpacing).
    virtual float GetIconSpacing() const;
    // Gap between a topic's text and its picture (0).
    virtual float GetTxtImgSpacing() const;
    // Height of one line of tags: the "Wg" height in the tags font + 2 pixels.
    virtual float GetTagHeight();
    // Fonts of tags and count texts / of text markers and task info; never nullptr.
    virtual const TmtFont* GetTagsFont() const;
    virtual const TmtFont* GetTextMarkersFont() const;
    // Topic parts this map hides ({tpTaskInfo}).
    virtual TmmTopicProps GetHiddenTopicProps() const;
    // Text width shown while the user drags a topic's text width; -1 for none.
    virtual float GetTempCustomTextWidth() const;

    // Display switches: True unless the part is in GetHiddenTopicProps.
    bool IsIconVisible() const { return !GetHiddenTopicProps().Contains(tpIcons); }
    bool IsImageVisible() const { return !GetHiddenTopicProps().Contains(tpImage); }
    bool IsNotesIconVisible() const { return !GetHiddenTopicProps().Contains(tpNotesIcon); }
    bool IsLinkIconVisible() const { return !GetHiddenTopicProps().Contains(tpLink); }
    bool IsAttachIconVisible() const { return !GetHiddenTopicProps().Contains(tpAttachment); }
    bool IsTextMarkerVisible() const { return !GetHiddenTopicProps().Contains(tpTextMarker); }
    bool IsNumberingVisible() const { return !GetHiddenTopicProps().Contains(tpNumbering); }
    bool IsTaskInfoVisible() const { return !GetHiddenTopicProps().Contains(tpTaskInfo); }
    // The notes, link or attachment indicator is visible.
    bool IsIndicatorIconsVisible() const
    {
        return IsNotesIconVisible() || IsLinkIconVisible() || IsAttachIconVisible();
    }

    // ---- Pointing and selection ----
    // The selected icon of the selected topic; -1 for none.
    virtual int GetSelectedIconIdxOfSelectedTopic() const;
    // The part of a topic under the mouse (tapNone).
    virtual TmmTopicArea GetMouseOverTopicArea() const;

    // ---- Layout ----
    // The getter is TmmMindMapBase::GetEnableAutoArrangeLayout. The default
    // setter keeps nothing.
    virtual void SetEnableAutoArrangeLayout(bool aValue);
    // Re-arranges the branches of the selected topics (nothing by default).
    virtual void ReArrangeSelectedTopics();
    // Standard and minimum gaps used by the layout (the application defaults).
    virtual float GetMainTopicStdSiblingSpacing() const;
    virtual float GetSubTopicStdSiblingSpacing() const;
    virtual float GetMainTopicMinSiblingSpacing() const;
    virtual float GetSubTopicMinSiblingSpacing() const;
    virtual float GetMainTopicStdParentSpacing() const;
    virtual float GetSubTopicStdParentSpacing() const;

    // ---- Task data ----
    // Working hours per day (8) and days per week (5); 0 stands for the default.
    virtual float GetWorkingHoursPerDay() const;
    virtual float GetWorkingDaysPerWeek() const;
    // Roll-ups of costs / of durations and dates from sub-tasks are on (True).
    virtual bool GetAutoAccumulateSubtopicsCosts() const;
    virtual bool GetAutoAccumulateSubtopicsDurationAndDates() const;
};

// The task rules of the task views: roll-ups of costs, durations and dates
// from sub-tasks, and the check of a task status. No topic is a task in this
// system, so the default rules do nothing; a topic still calls them where its
// task data changes, so rules can be supplied without changing the topic.
// aTopic is the top-level ancestor of the changed topic.
class ImmTaskRules {
public:
    virtual ~ImmTaskRules() = default;
    virtual void CalcTaskActualStartDateFromSubTasks(TmmTopic* aTopic, bool aRecursively);
    virtual void CalcTaskActualDueDateFromSubTasks(TmmTopic* aTopic, bool aRecursively);
    virtual void AccumulateSubTaskDuraton(TmmTopic* aTopic, bool aRecursively);
    virtual void AccumulateSubTaskActualDuraton(TmmTopic* aTopic, bool aRecursively);
    virtual void AccumulateSubTaskCosts(TmmTopic* aTopic, bool aRecursively);
    virtual void AccumulateSubTaskCostsActual(TmmTopic* aTopic, bool aRecursively);
    // True with an empty message.
    virtual bool CanSetTaskStatus(const TmmTopic* aTopic, int aStatus, QString& aErrMsg);
};
// The registered rules (the default ones when none is set).
ImmTaskRules& MmTaskRules();
// Registers aRules (not owned; nullptr restores the default); returns the previous one.
ImmTaskRules* SetMmTaskRules(ImmTaskRules* aRules);

// What topics need from the controller, which is built above the model
// (TmtAppServices::Topics). Without it the interface is not Chinese and no
// topic is a task.
class ImmTopicServices {
public:
    virtual ~ImmTopicServices() = default;
    // The interface language is Chinese (simplified or traditional).
    virtual bool IsChineseUI() = 0;
    // Whether aTopic counts as a task (the program's answer is False for
    // every topic; tests of the task views register their own).
    virtual bool IsTask(const TmmTopic* aTopic) = 0;
};
bool MmIsChineseUI();

// The layout managers' side of a topic's arrangement (supplied by the layout
// managers): arrange aTopic's children on aSide, horizontally and/or
// vertically; and whether dropping aTopic at (X, Y) changes its previous
// sibling or side.
void mmLayoutArrangeSubtopicLayout(
    TmmLayoutMgr* aMgr, TmmTopicSide aSide, TmmTopic* aTopic, bool arrangeX, bool arrangeY);
bool mmLayoutShould_PrevSibling_or_Side_Change(TmmLayoutMgr* aMgr, TmmTopic* aTopic, float X, float Y,
    TmmTopic*& aNewPrevSibling, TmmTopicSide& aNewSide);
