/*
 * Gives sidebars a common base that remembers the current map and finds the dock panel around
 * them. Map notifications arrive in OnMindMapViewStateChanged, which sets the map on activation or
 * opening and clears it on close. The panel queries read the widget parents on each call, so they
 * stay right after re-docking.
 */
#include "panels/base/BaseSidebarForm.h"

#include "kz/widgets/mtDockablePanel.h"
#include "model/map/TMindMap.h"
#include "view/base/BaseForm.h"

TfrmBaseSidebar::TfrmBaseSidebar(QWidget* aParent)
    : TfrmBase(aParent)
{
    setObjectName(QStringLiteral("frmBaseSidebar"));
    setWindowTitle(QStringLiteral("frmBaseSidebar"));
    resize(ScaleControlSize(DesignWidth), ScaleControlSize(DesignHeight));
}

TfrmBaseSidebar::~TfrmBaseSidebar() = default;

void TfrmBaseSidebar::SetCurrentMindMap(TMindMap* aMap)
{
    if (FCurrentMindMap != aMap)
        FCurrentMindMap = aMap;
}

void TfrmBaseSidebar::OnMindMapViewStateChanged(
    TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc)
{
    Q_UNUSED(relatedGlyphs);
    auto* map = dynamic_cast<TMindMap*>(aDoc);
    if (map && aStatus.ContainsAny({ ustBecomeActive, ustAfterMapOpened })) {
        SetCurrentMindMap(map);
        return;
    }
    if (aStatus.Contains(ustAfterClose) && aDoc) {
        // Another map may close in the background; the current one is then kept.
        if (aDoc == static_cast<TmtDrawingDoc*>(FCurrentMindMap))
            SetCurrentMindMap(nullptr);
        // A closed map is freed next: it must not call this sidebar again.
        aDoc->UnregisterObserver(this);
    }
}

TmtDockablePanel* TfrmBaseSidebar::GetParentPanel() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* panel = qobject_cast<TmtDockablePanel*>(w))
            return panel;
    return nullptr;
}

bool TfrmBaseSidebar::IsParentPanelFloating() const
{
    const TmtDockablePanel* panel = GetParentPanel();
    return panel && panel->isFloating();
}

bool TfrmBaseSidebar::IsParentPanelMinimized() const
{
    // Looks at the direct parent only, while GetParentPanel climbs through all ancestors.
    const auto* panel = qobject_cast<const TmtDockablePanel*>(parentWidget());
    return panel && panel->PanelState() == TmtDockablePanel::dpsMinimized;
}
