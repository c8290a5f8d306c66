#pragma once

// TfrmCalendarView: the task topics of a map as events in a day, week, month,
// quarter, half-year or year calendar, chosen in a list in the side panel,
// with a date navigator below it that moves the calendar's range. Only leaf
// tasks (tasks without sub-tasks) show here. Everything shared with the Gantt
// view is in TfrmBaseCalendarView.
//
// Created by the view container on the first switch to the calendar view;
// GUI thread only.

#include "panels/tasks/BaseCalendarViewForm.h"

#include <QPixmap>

class QCalendarWidget;
class QComboBox;

class TfrmCalendarView : public TfrmBaseCalendarView {
    Q_OBJECT
public:
    // The entries of the calendar-type list, in order.
    enum TCalendarType : int { ctDay, ctWeek, ctMonth, ctQuarter, ctHalfYear, ctYear };

    TfrmCalendarView(QWidget* aParent, TMindMap* aMindMap, IAppMainForm* aAppMainForm);
    ~TfrmCalendarView() override;

    QComboBox* cmbCalendarType() const { return FCmbCalendarType; }
    QCalendarWidget* DateNav() const { return FDateNav; }
    TMapViewKind GetViewType() const override { return mvkCalendar; }

    // The first selected event, else the first visible one, else the store's
    // first event is gone to and scrolled into view.
    void GoToFirstEvent() override;
    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc) override;

    // Activates the view of the chosen calendar type; with aGoToDate also goes
    // to today's (or the first selected event's) day, week, month or quarter.
    void ApplyCalendarType(bool aGoToDate);
    void cmbCalendarTypeChange();
    void DateNavSelectionChanged();
    // A cell's more-events button: the day calendar of that day.
    void SchedulerMoreEventsButtonClick(TDateTime aDay);
    void SchedulerViewTypeChanged();

    // Draws one event piece (the scheduler draws nothing itself).
    void DrawEvent(QPainter& aPainter, const TmtEventCell& aCell);

protected:
    // Leaf tasks only.
    bool IsTopicEventShown(const TmmTopic* aTopic) const override;

private:
    TCalendarType CalendarType() const;
    // The first selected event's start, or today.
    TDateTime FocusDate() const;
    bool IsActiveView() const;

    QComboBox* FCmbCalendarType = nullptr;
    QCalendarWidget* FDateNav = nullptr;
    // The nine-part event background (the first tile set of the image list).
    QPixmap FImgParts;
    bool FApplying = false;
};
