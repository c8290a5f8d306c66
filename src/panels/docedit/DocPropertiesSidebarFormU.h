#pragma once

// TfrmDocPropertiesSidebar ("Metadata"): the document facts of the active
// map's last selected topic: when the topic was created and its document last
// written, the document's word and character counts against the targets the
// user sets, the totals over the topic's subtree, and whether the document is
// published and preceded by a page break when documents are combined.
//
// Target, publish and page-break edits change the topic directly (not
// undoable) and report a non-visual change. One instance per program
// (GetInst / FreeInst), an observer of every open map. GUI thread only.

#include "panels/base/BaseSidebarForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QShowEvent;
class QTimer;
class TMindMap;
class TmmTopic;

class TfrmDocPropertiesSidebar : public TfrmBaseSidebar, public TmtSidebarInstance<TfrmDocPropertiesSidebar> {
    Q_OBJECT
    friend class TmtSidebarInstance<TfrmDocPropertiesSidebar>;

public:
    ~TfrmDocPropertiesSidebar() override;
    static TfrmDocPropertiesSidebar* GetInst() { return Instance(); }
    static void FreeInst() { ReleaseInstance(); }

    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc) override;
    void ClearSidebar() override;
    // Shows aTopic's facts (nullptr: empties the sidebar); writes nothing to it.
    void ShowTopicMetadata(TmmTopic* aTopic);
    TmmTopic* ShownTopic() const { return FTopic; }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    // Shows what changed while the sidebar was hidden.
    void showEvent(QShowEvent* aEvent) override;

private:
    TfrmDocPropertiesSidebar();
    // The facts of aMap's last selected topic, the edits open when a topic is selected.
    void ShowSelection(TMindMap* aMap);
    void UpdateCountColors();
    void UpdateTotals();
    void TargetEdited(bool aWords);
    void ReportChange();

    TmmTopic* FTopic = nullptr;
    // The map's selection changed while the sidebar was hidden.
    bool FStale = false;
    // Sums the totals again once the event loop comes back.
    QTimer* FTotalsTimer = nullptr;
    QLineEdit* edtCreatedDate;
    QLineEdit* edtEditedDate;
    QLineEdit* edtWords;
    QLineEdit* edtTotalWords;
    QLineEdit* edtTargetWords;
    QLineEdit* edtTotalTargetWords;
    QLineEdit* edtTargetChars;
    QLineEdit* edtTotalTargetChars;
    QLineEdit* edtChars;
    QLineEdit* edtTotalChars;
    QCheckBox* chkPublish;
    QComboBox* cmbBreakBefore;
    QCheckBox* chkPageBreakBefore;
    QLabel* lblPublish;
    QLabel* lblPageBreakBefore;
};
