/*
 * Keeps the sidebar bound to the one selected topic and puts off reading its list until the
 * sidebar can be seen. Each view change first drops a binding that no longer holds, then binds the
 * topic selected now, and empties the list when none is left.
 */
#include "panels/links/mtTopicListSidebarU.h"

#include "common/MyUtilsLang.h"
#include "controller/mtControllerU.h"
#include "controller/mtShellIntfU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"

#include <QDockWidget>
#include <QKeyEvent>

TfrmTopicListSidebar::TfrmTopicListSidebar(QWidget* aParent)
    : TfrmBaseSidebar(aParent)
{
}

void TfrmTopicListSidebar::SetTopic(TmmTopic* aTopic)
{
    // Binding the same topic again leaves FListRead alone, so an up-to-date list is not read
    // twice.
    if (aTopic == FTopic)
        return;
    FTopic = aTopic;
    setEnabled(aTopic != nullptr);
    FListRead = false;
}

void TfrmTopicListSidebar::ReadList(bool aForceRead)
{
    if (!FTopic || (FListRead && !aForceRead))
        return;
    ShowListOf(FTopic);
    FListRead = true;
}

void TfrmTopicListSidebar::OnMindMapViewStateChanged(
    TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc)
{
    // Copied first, because the base class gets aStatus by reference and could change it.
    const TUpdateStatusTypes changes = aStatus;
    TfrmBaseSidebar::OnMindMapViewStateChanged(aStatus, relatedGlyphs, aDoc);
    auto* map = dynamic_cast<TMindMap*>(aDoc);
    const auto singleTopic = [map]() -> TmmTopic* {
        if (!map)
            return nullptr;
        TmtGlyphSelection* sel = map->GetSelectedGlyphs();
        return sel->Count() == 1 ? dynamic_cast<TmmTopic*>(sel->Items(0)) : nullptr;
    };
    // A bound topic that leaves its map is forgotten before it goes.
    if (FTopic && changes.Contains(ustGlyphRemoved) && relatedGlyphs && relatedGlyphs->Contains(FTopic))
        SetTopic(nullptr);
    // singleTopic() is null without a map, with several glyphs selected or with one that is no
    // topic; each case unbinds.
    if (FTopic
        && (changes.ContainsAny({ ustTopicSelectionChanged, ustAboutToClose }) || aDoc != FTopic->GetDoc()
            || singleTopic() != FTopic))
        SetTopic(nullptr);
    // When the selection goes from topic A to topic B, the step above has unbound A, so !FTopic
    // holds and B is bound in the same call. A closing map is kept out, or its topic would be
    // bound again.
    if (map && !changes.ContainsAny({ ustAboutToClose, ustAfterClose })
        && (changes.ContainsAny({ ustTopicSelectionChanged, ustBecomeActive, ustObserverRegistered })
            || (FTopic && aDoc != FTopic->GetDoc()) || !FTopic)) {
        if (TmmTopic* t = singleTopic())
            SetTopic(t);
        QWidget* parent = parentWidget();
        // A list skipped here stays marked as unread, so a later ReadList(false) still fills it.
        if (isVisible() && parent && parent->isVisible() && !IsParentPanelMinimized())
            ReadList(false);
    }
    if (!FTopic || changes.Contains(ustAboutToClose)) {
        // ReadList returns early without a topic, so the list has to be emptied directly.
        ShowListOf(nullptr);
        FListRead = false;
    }
}

void TfrmTopicListSidebar::HidePanel()
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* dock = qobject_cast<QDockWidget*>(w)) {
            dock->hide();
            return;
        }
}

void TfrmTopicListSidebar::ShowSelectTopicFirst()
{
    const QString msg = GetLangStr(QStringLiteral("SelATopicFirst"));
    TmtApp* app = TmtApp::AccessInstance(0);
    if (app && app->Services().GlobalData)
        app->Services().GlobalData->ShowInfo(msg, QString(), 4);
    else
        UiService().ShowNotification(msg, ntInfo, 4000);
}

void TfrmTopicListSidebar::keyPressEvent(QKeyEvent* aEvent)
{
    if (aEvent->key() == Qt::Key_Escape && aEvent->modifiers() == Qt::NoModifier) {
        HidePanel();
        return;
    }
    TfrmBaseSidebar::keyPressEvent(aEvent);
}
