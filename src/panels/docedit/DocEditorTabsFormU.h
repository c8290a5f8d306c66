#pragma once

// TfrmDocEditorTabs: the host of one map's topic-document editors, inside the
// document pane of the map's view container. It follows the map's selection:
// when the selected topic changes it writes the shown document back when it
// was changed and loads the newly selected topic's document into the same
// editor. It is a tab control with one editor per page whose tab row is
// hidden; since the active editor is reused for every topic, it holds one page
// in practice and the user sees one editor that follows the selection.
//
// Owned by the view container, which registers it as an observer of the map
// and unregisters it before the map goes. GUI thread only.

#include "model/map/mtDrawingDocU.h"
#include "view/base/BaseForm.h"

#include <functional>

class QTabWidget;
class TMindMap;
class TdmEditorMapScopeObjects;
class TfrmDocEditor;

class TfrmDocEditorTabs : public TfrmBase, public IMindMapViewObserver {
    Q_OBJECT
public:
    // aMapScopeObjects: handed to every editor (not owned); aParent: the pane.
    TfrmDocEditorTabs(TdmEditorMapScopeObjects* aMapScopeObjects, QWidget* aParent);
    ~TfrmDocEditorTabs() override;

    // Selection changes and an opened map load the last selected topic.
    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc) override;
    // Shows the map's last selected topic's document (see the file comment);
    // with no topic selected the editor keeps its topic, writing a change first.
    void HandleTopicSelectionChange(TMindMap* aMindMap);

    // The editor of the active page; nullptr when none.
    TfrmDocEditor* GetActiveDocEditor() const;
    void FocusActiveEditor();
    // Writes every changed document into its topic, in page order.
    void SaveAllDocuments();
    // Closes the page's editor and then its tab.
    void CloseEditorByTab(int aIndex);
    void CloseAllDocumentEditors();
    // True when the keyboard focus is inside this form.
    bool IsEditorTabsFocued() const;
    QTabWidget* Pages() const { return pcEditors; }

    // Hide the editor and focus the map (the editors' Ctrl+Y and Hide).
    std::function<void()> OnHideRequest;
    // Scroll the last selected topic into view (an editor took the focus).
    std::function<void()> OnEnsureTopicVisible;

private:
    TfrmDocEditor* EditorOf(int aIndex) const;

    TdmEditorMapScopeObjects* FMapScopeObjects;
    QTabWidget* pcEditors;
};
