#pragma once

// The common part of the sidebars that list something of the one selected
// topic (hyperlinks, attachments): binding the single selected topic of the
// active map, reading the list only while the sidebar shows in an open panel
// (or when forced), hiding the panel on Esc, and the alert "Select a topic
// first".

#include "panels/base/BaseSidebarForm.h"

class TmmTopic;

class TfrmTopicListSidebar : public TfrmBaseSidebar {
    Q_OBJECT
public:
    TmmTopic* Topic() const { return FTopic; }
    // When aTopic differs: binds it, enables the form only with a topic and
    // marks the list as not yet read.
    void SetTopic(TmmTopic* aTopic);
    bool ListRead() const { return FListRead; }

    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc) override;

protected:
    explicit TfrmTopicListSidebar(QWidget* aParent);
    // Refills the list from the bound topic when forced or not yet read.
    void ReadList(bool aForceRead);
    // The list shows aTopic's items (nullptr: none).
    virtual void ShowListOf(TmmTopic* aTopic) = 0;
    // Hides the dock that holds the sidebar.
    void HidePanel();
    static void ShowSelectTopicFirst();
    void keyPressEvent(QKeyEvent* aEvent) override;

private:
    TmmTopic* FTopic = nullptr;
    bool FListRead = false;
};
