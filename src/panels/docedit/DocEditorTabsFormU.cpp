/*
 * Keeps document editors on the pages of a tab widget and makes them follow the topic selected in
 * the map. A view state change leads to HandleTopicSelectionChange, which turns to the page
 * already showing the topic or loads the topic into the active editor, so a new page is made only
 * when no editor is active. Each page is a plain widget with its editor as direct child, and
 * EditorOf relies on that to get from a tab index to an editor.
 */
#include "panels/docedit/DocEditorTabsFormU.h"
#include "kz/KzWaitCursorU.h"

#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "panels/docedit/DocEditorFormU.h"

#include <QApplication>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmDocEditorTabs::TfrmDocEditorTabs(TdmEditorMapScopeObjects* aMapScopeObjects, QWidget* aParent)
    : TfrmBase(aParent)
    , FMapScopeObjects(aMapScopeObjects)
{
    setObjectName(QStringLiteral("frmDocEditorTabs"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pcEditors = new QTabWidget(this);
    pcEditors->setObjectName(QStringLiteral("pcEditors"));
    pcEditors->setMovable(true);
    pcEditors->setDocumentMode(true);
    pcEditors->tabBar()->hide(); // only the active page shows
    pcEditors->tabBar()->setContextMenuPolicy(Qt::PreventContextMenu);
    layout->addWidget(pcEditors);
    if (aParent) {
        auto* parentLayout = qobject_cast<QVBoxLayout*>(aParent->layout());
        if (!parentLayout) {
            parentLayout = new QVBoxLayout(aParent);
            parentLayout->setContentsMargins(0, 0, 0, 0);
        }
        parentLayout->addWidget(this);
    }
}

// The editors go while this object is still whole, because their callbacks capture it; QWidget's
// own destructor would delete them too late for that.
TfrmDocEditorTabs::~TfrmDocEditorTabs() { CloseAllDocumentEditors(); }

void TfrmDocEditorTabs::OnMindMapViewStateChanged(
    TUpdateStatusTypes& aStatus, TmtGlyphList* /*relatedGlyphs*/, TmtDrawingDoc* aDoc)
{
    auto* map = dynamic_cast<TMindMap*>(aDoc);
    if (!map)
        return;
    // An editor whose topic left the map (deleted, with nothing else
    // selected) lets it go: typing there would reach no topic.
    if (aStatus.Contains(ustGlyphRemoved))
        for (int i = 0; i < pcEditors->count(); ++i)
            if (TfrmDocEditor* e = EditorOf(i);
                e && e->Topic() && e->MindMap() == map && !map->Contains(e->Topic()))
                e->TopicLeftMap();
    if (aStatus.ContainsAny({ ustTopicSelectionChanged, ustTopicSelectionChangedAdded,
            ustTopicSelectionChangedRemoved, ustAfterMapOpened }))
        HandleTopicSelectionChange(map);
}

// Null for an index out of range, such as the -1 that currentIndex gives when there are no pages.
TfrmDocEditor* TfrmDocEditorTabs::EditorOf(int aIndex) const
{
    QWidget* page = pcEditors->widget(aIndex);
    return page ? page->findChild<TfrmDocEditor*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TfrmDocEditor* TfrmDocEditorTabs::GetActiveDocEditor() const { return EditorOf(pcEditors->currentIndex()); }

void TfrmDocEditorTabs::HandleTopicSelectionChange(TMindMap* aMindMap)
{
    if (!aMindMap)
        return;
    TmmTopic* topic = aMindMap->LastSelectedTopic();
    TfrmDocEditor* active = GetActiveDocEditor();
    // With nothing selected the edits are stored, but the editor keeps showing its topic.
    if (!topic) {
        if (active && active->IsModified())
            active->SaveToTopic(false);
        return;
    }
    // This also catches the topic the active editor already shows, which is then neither saved nor
    // loaded again.
    for (int i = 0; i < pcEditors->count(); ++i) {
        if (TfrmDocEditor* e = EditorOf(i); e && e->IsEditorForTopic(topic)) {
            pcEditors->setCurrentIndex(i);
            return;
        }
    }
    int index = pcEditors->currentIndex();
    // The editor is about to be reused, so its edits must reach the old topic before loading
    // replaces them.
    if (active) {
        if (active->IsModified())
            active->SaveToTopic(false);
    } else {
        const TKzWaitCursor busy(true, Qt::BusyCursor);
        auto* page = new QWidget(pcEditors);
        index = pcEditors->addTab(page, QString());
        pcEditors->setCurrentIndex(index);
        active = new TfrmDocEditor(FMapScopeObjects, page);
        // The handler is looked up at the time of the call, so it may be set or changed after the
        // editor is made.
        active->OnHideRequest = [this] {
            if (OnHideRequest)
                OnHideRequest();
        };
        active->OnEnsureTopicVisible = [this] {
            if (OnEnsureTopicVisible)
                OnEnsureTopicVisible();
        };
        active->show();
    }
    // Loading leaves the keys and the map's selection as they are: an editor
    // that took the keys on the way would select its old topic (an editor
    // that gets the keys selects the topic it shows).
    const QPointer<QWidget> keys = QApplication::focusWidget();
    active->LoadFromTopic(aMindMap, topic);
    // Focus goes back only to a widget that still exists, is visible and lies outside these tabs.
    if (keys && keys != QApplication::focusWidget() && !isAncestorOf(keys) && keys->isVisible())
        keys->setFocus(Qt::OtherFocusReason);
    // If the selection moved during the load, it is put back on the topic now shown.
    if (aMindMap->LastSelectedTopic() != topic) {
        TmtUpdateScope scope(aMindMap);
        aMindMap->SelectSingleGlyph(topic);
    }
    pcEditors->setTabText(index, active->GetTabCaption());
    pcEditors->setTabIcon(index, active->GetTabIcon());
}

void TfrmDocEditorTabs::FocusActiveEditor()
{
    if (TfrmDocEditor* e = GetActiveDocEditor())
        e->FocusEditor();
}

void TfrmDocEditorTabs::SaveAllDocuments()
{
    for (int i = 0; i < pcEditors->count(); ++i) {
        if (TfrmDocEditor* e = EditorOf(i))
            e->SaveToTopic(false);
    }
}

void TfrmDocEditorTabs::CloseEditorByTab(int aIndex)
{
    TfrmDocEditor* e = EditorOf(aIndex);
    if (!e)
        return;
    delete e;
    QWidget* page = pcEditors->widget(aIndex);
    // removeTab only takes the page out of the tab widget, so the page is deleted separately.
    pcEditors->removeTab(aIndex);
    delete page;
}

void TfrmDocEditorTabs::CloseAllDocumentEditors()
{
    // Runs from the last page down, since a removal shifts later pages: going up through three
    // pages would remove the first and third and leave the second.
    for (int i = pcEditors->count() - 1; i >= 0; --i)
        CloseEditorByTab(i);
}

bool TfrmDocEditorTabs::IsEditorTabsFocued() const
{
    const QWidget* focus = QApplication::focusWidget();
    if (focus)
        return focus == this || isAncestorOf(focus);
    // With no focused widget, this counts as focused only when it is itself the active top-level
    // window, not when embedded in another.
    return QApplication::activeWindow() == window() && window() == this;
}
