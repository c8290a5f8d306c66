#pragma once

// The filter sidebar ("Mind Map Filter"): narrows the active map to the
// topics whose text matches what the person types, or that carry the icon or
// tag chosen in the list below the text box. The list shows the tags, then
// the icons, that occur in the map, each with the number of topics carrying
// it. The sidebar builds a typed condition (model/filter/mmMapFilterU.h) and has
// the map apply it with the SQL filter engine
// (controller/filter/mtSqlMapFilterU.h); the map's filter hides the rest and
// keeps the ancestors of matches visible.
//
// The condition is: the text LIKE the typed text between "%" wildcards, or
// the chosen item's term (the tag, or the icon). A value is data, never
// condition text, so a quote is plain data; "%" and "_" typed by the person
// keep their LIKE meaning.
//
// Typing never waits for a filter run: each change of the text box restarts
// a short delay (TypingDelayMs), and the run takes the box's text as it is
// when the delay ends, so the runs that older keystrokes would have started
// are dropped. A run tests the topics in slices of about SliceMs on the event
// loop (keys are handled between them), then shows the result on the map in
// steps of about SliceMs of visibility changes each (the map is whole and
// drawn after each step); the next key drops a run, tested or shown only in
// part, and the next run's result replaces what it showed. Choosing a list
// row applies at once.
//
// Keys in the text box: Esc empties it (the filter is applied again without
// the text); Esc in an empty box gives the focus back to the map.
//
// A singleton (Instance / ReleaseInstance); GUI thread only.

#include "panels/base/BaseSidebarForm.h"

#include "controller/filter/mtMapFilterItemU.h"

#include <QColor>
#include <QStyleOptionViewItem>
#include <memory>

class QAction;
class QLabel;
class QShowEvent;
class QLineEdit;
class QTimer;
class QToolButton;
class QTreeWidgetItem;
class TKzStringTree;
class TMapFilterApplication;
class TMapFilterMatchRun;

// The colour of the topic count painted after a filter row's name.
QColor FilterCountColor(const QStyleOptionViewItem& aOption);

// The condition for aText (as typed, untrimmed; empty: no text part) and
// aItem (nullptr: none): the text part, then the item's term, as
// alternatives. Empty when neither is given.
TmmFilterCondition BuildFilterSidebarCondition(const QString& aText, const TBaseFilterItem* aItem);

class TfrmFilterSidebar : public TfrmBaseSidebar, public TmtSidebarInstance<TfrmFilterSidebar> {
    Q_OBJECT
    friend class TmtSidebarInstance<TfrmFilterSidebar>;

public:
    ~TfrmFilterSidebar() override;

    // The delay after the last change of the text box before the filter runs.
    static constexpr int TypingDelayMs = 120;
    // How long one slice of a run tests topics, or one step shows their
    // result, before the event loop goes on.
    static constexpr int SliceMs = 8;
    // At most so many topics in one slice or step as well (0: as many as
    // SliceMs allows); tests set it to see a result in steps at any speed.
    void SetSliceTopics(int aCount) { FSliceTopics = aCount; }

    // Empties the text box and the list's selection (without reacting to
    // either) and shows every topic of the active map again.
    void ClearActiveMapFilter();
    // Refills the list from the bound map (the selection is lost; the map
    // keeps the filter it has until the text or the selection changes).
    void RefreshFilterItems();
    // The list waits to be refilled until the sidebar shows (it changed while hidden).
    bool IsListStale() const { return FItemsStale; }
    // Applies the current text and selected row to the active map now, in
    // one go (the end of the typing delay starts a run in slices instead).
    void ApplyNow();

    void SetFocus() override;
    void UIThemeSwitched() override;
    void ScaleControlsForCurrentDpi() override;
    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc) override;

    QLineEdit* TextBox() const { return edtText; }
    TKzStringTree* List() const { return treeList; }
    QToolButton* ClearButton() const { return btnClear; }
    QAction* ClearAction() const { return actClearFilter; }
    QLabel* EmptyListLabel() const { return FEmptyLabel; }
    const TFilterItemList& Items() const { return FItems; }
    // How many times a condition was applied to a map (for tests and benchmarks).
    int AppliedCount() const { return FAppliedCount; }
    // A run is waiting for the typing delay to end, or under way (tested or
    // shown in part).
    bool IsApplyPending() const;
    // How many runs were dropped before they showed (for tests and benchmarks).
    int DroppedRunCount() const { return FDroppedRuns; }

Q_SIGNALS:
    // A condition was applied to the active map.
    void FilterApplied();
    // A run in slices began (the end of the typing delay).
    void RunStarted();

protected:
    TfrmFilterSidebar();
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void changeEvent(QEvent* aEvent) override;
    // Refills a list that went stale while hidden.
    void showEvent(QShowEvent* aEvent) override;

private:
    void TextChanged();
    void SelectionChanged();
    // The end of the typing delay: a run in slices of the current condition
    // (or the condition applied at once when the engine cannot test topics
    // one by one).
    void StartRun();
    void RunSlice();
    void DropRun();
    // Applies aCondition to the bound map (nothing without one) at once.
    void ApplyCondition(const TmmFilterCondition& aCondition);
    // Gives the bound map's filter aCondition and the engine; False (the
    // person told why) when the condition cannot be set.
    bool SetMapCondition(TMindMap* aMap, const TmmFilterCondition& aCondition);
    // A condition was applied (or refused): the clear action and the signal.
    void Applied();
    void UpdateClearAction();
    void UpdateEmptyLabel();
    // While the sidebar is hidden the list is not refilled on every change
    // (each refill counts every topic of the map): it is emptied and refilled
    // when the sidebar shows again.
    void ListChanged();
    // The texts of the sidebar in the current interface language.
    void RetranslateTexts();
    const TBaseFilterItem* SelectedItem() const;

    QToolButton* btnClear;
    QAction* actClearFilter;
    QLineEdit* edtText;
    TKzStringTree* treeList;
    QLabel* FEmptyLabel;
    QTimer* FTypingTimer;
    QTimer* FSliceTimer;
    std::unique_ptr<TMapFilterMatchRun> FRun;
    TmmFilterCondition FRunCondition;
    // The finished run being shown on the map in steps.
    std::unique_ptr<TMapFilterApplication> FApplication;
    // Moves with every run dropped.
    quint64 FRunGeneration = 0;
    int FDroppedRuns = 0;
    int FSliceTopics = 0;
    TFilterItemList FItems;
    bool FItemsStale = false;
    int FAppliedCount = 0;
};
