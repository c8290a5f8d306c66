#include "shell/MMViewCntrU.h"

#include "common/MyUtilsTypes.h"
#include "kz/KzExceptionReportU.h"
#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "model/mmAppUtilsU.h"
#include "shell/SearchMapForm.h"
#include "view/canvas/MMViewForm.h"
#include "view/outline/OutlineViewFormU.h"

#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

TfrmMMViewCntr::TfrmMMViewCntr(
    QWidget* aParent, std::unique_ptr<TMindMap> aMindMap, IAppMainForm* aAppMainForm)
    : TfrmBase(aParent)
    , FMindMap(std::move(aMindMap))
    , FAppMainForm(aAppMainForm)
{
    setObjectName(QStringLiteral("frmMMViewCntr"));
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    FSplitDocEditor = new QSplitter(Qt::Horizontal, this);
    FSplitDocEditor->setObjectName(QStringLiteral("splitDocEditor"));
    FSplitDocEditor->setChildrenCollapsible(false);
    FPcBody = new QStackedWidget(FSplitDocEditor);
    FPcBody->setObjectName(QStringLiteral("pcBody"));
    FTabMap = new QWidget(FPcBody);
    FTabMap->setObjectName(QStringLiteral("tabMap"));
    auto* mapLayout = new QVBoxLayout(FTabMap);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    FPcBody->addWidget(FTabMap);
    // The document editor's place; the editor itself is not part of the program yet.
    FPnlDoc = new QWidget(FSplitDocEditor);
    FPnlDoc->setObjectName(QStringLiteral("pnlDoc"));
    FPnlDoc->hide();
    FSplitDocEditor->addWidget(FPcBody);
    FSplitDocEditor->addWidget(FPnlDoc);
    FLayout->addWidget(FSplitDocEditor, 1);

    {
        TmtUpdateScope scope(FMindMap.get());
        FMindMap->RegisterObserver(this);
        FRegistered = true;
    }
    FTabCaption = TmmAppUtils::GetMindMapTabDisplayCaption(FMindMap.get());
    // A map opens in the view it was last shown in.
    if (FMindMap->GetLastViewType() == mvtOutline)
        SwitchToOutlineView();
    else
        SwitchToMindMapView();
}

TfrmMMViewCntr::~TfrmMMViewCntr()
{
    if (FSearchMapForm)
        delete FSearchMapForm.data();
    CloseViews();
    if (FRegistered && FMindMap)
        FMindMap->UnregisterObserver(this);
    FRegistered = false;
    FMindMap.reset();
}

void TfrmMMViewCntr::CloseViews()
{
    CloseOutlineView();
    if (FMindMapView) {
        if (FActiveView == FMindMapView)
            FActiveView = nullptr;
        TfrmMMView* view = FMindMapView;
        FMindMapView = nullptr;
        delete view; // unregisters from the map
    }
}

// ------------------------------------------------------------------ views

// ------------------------------------------------------------------ outline

void TfrmMMViewCntr::EnsureOutlineViewIsCreated()
{
    if (FOutlineView)
        return;
    FTabOutline = new QWidget(FPcBody);
    FTabOutline->setObjectName(QStringLiteral("tabOutline"));
    auto* layout = new QVBoxLayout(FTabOutline);
    layout->setContentsMargins(0, 0, 0, 0);
    FPcBody->addWidget(FTabOutline);
    FOutlineView = new TfrmOutlineView(FTabOutline, FMindMap.get(), FAppMainForm);
    layout->addWidget(FOutlineView);
}

bool TfrmMMViewCntr::IsOutlineViewActive() const
{
    return FActiveView && FActiveView == static_cast<TfrmBaseMMView*>(FOutlineView);
}

bool TfrmMMViewCntr::SwitchToOutlineView()
{
    if (IsOutlineViewActive())
        return true;
    const bool created = !FOutlineView;
    EnsureOutlineViewIsCreated();
    FPcBody->setCurrentWidget(FTabOutline);
    if (!created)
        FOutlineView->OnViewActivated();
    FActiveView = FOutlineView;
    FMindMap->SetLastViewType(mvtOutline);
    FocusActiveView();
    return true;
}

void TfrmMMViewCntr::CloseOutlineView()
{
    if (!FOutlineView)
        return;
    if (FActiveView == FOutlineView)
        FActiveView = nullptr;
    TfrmOutlineView* view = FOutlineView;
    FOutlineView = nullptr;
    delete view; // unregisters from the map
}

IBaseMMView* TfrmMMViewCntr::ActiveViewPtr() const
{
    if (!FActiveView)
        return nullptr;
    if (FActiveView == FMindMapView)
        return static_cast<IMMView*>(FMindMapView);
    return FActiveView;
}

IMMView* TfrmMMViewCntr::MindMapView() const { return FMindMapView; }

bool TfrmMMViewCntr::IsMindMapViewActive() const { return FActiveView && FActiveView == FMindMapView; }

void TfrmMMViewCntr::EnsureMindMapViewIsCreated()
{
    if (FMindMapView)
        return;
    FMindMapView = new TfrmMMView(FTabMap, FMindMap.get(), FAppMainForm);
    FMindMapView->setObjectName(QStringLiteral("frmMMView"));
    FTabMap->layout()->addWidget(FMindMapView);
    FMindMapView->show();
}

bool TfrmMMViewCntr::SwitchToMindMapView()
{
    if (IsMindMapViewActive())
        return true;
    if (FPcBody->currentWidget() != FTabMap)
        FPcBody->setCurrentWidget(FTabMap);
    if (FMindMapView)
        FMindMapView->OnViewActivated();
    else
        EnsureMindMapViewIsCreated();
    FActiveView = FMindMapView;
    FMindMap->SetLastViewType(mvtMindMap);
    FocusActiveView();
    return true;
}

void TfrmMMViewCntr::FocusActiveView()
{
    if (FActiveView && FActiveView->isVisible() && FActiveView->isEnabled())
        FActiveView->SetFocus();
}

void TfrmMMViewCntr::EnsureLastSelectedTopicVisibleInCurrentView()
{
    if (FActiveView)
        FActiveView->EnsureLastSelectedTopicVisible(false);
}

TRect TfrmMMViewCntr::GetSelectedTopicScreenRect() const
{
    return FActiveView ? FActiveView->GetSelectedTopicScreenRect() : EmptyRect;
}

// ------------------------------------------------------------------ find bar

bool TfrmMMViewCntr::IsSearchingMap() const { return FSearchMapForm && FSearchMapForm->isVisible(); }

void TfrmMMViewCntr::ToggleInplaceSearchMode(bool aOn)
{
    if (!aOn) {
        FSearchMapForm = nullptr;
        return;
    }
    if (IsSearchingMap()) {
        FSearchMapForm->FocusSearchBox();
        return;
    }
    if (FSearchMapForm)
        FSearchMapForm->deleteLater();
    FSearchMapForm = new TfrmSearchMap(this);
    FLayout->insertWidget(0, FSearchMapForm);
    FSearchMapForm->Execute();
}

void TfrmMMViewCntr::SearchMapFindNext()
{
    if (!IsSearchingMap())
        ToggleInplaceSearchMode(true);
    else
        FSearchMapForm->FindNext();
}

// ------------------------------------------------------------------ observer

void TfrmMMViewCntr::OnMindMapViewStateChanged(TUpdateStatusTypes& aStatus, TmtGlyphList*, TmtDrawingDoc*)
{
    if (aStatus.IsEmpty())
        return;
    // (Before saving, exporting and closing the document editor writes its
    // documents into the map; there is no document editor yet.)
    if (!aStatus.Contains(ustBeforeTopicSelectionChanged)) {
        if (aStatus.ContainsAny({ ustGlyphVisualPropModified, ustGlyphNonVisualPropModified, ustAboutToSave,
                ustAfterSave, ustGlyphInserted, ustDocModified, ustGlyphRemoved, ustPageSizeChanged }))
            UpdateTabCaption();
        if (aStatus.ContainsAny({ ustAfterFilter, ustFilterRemoved }))
            UpdateFilterMark();
    }
    if (OnMapNotified)
        OnMapNotified();
}

void TfrmMMViewCntr::UpdateTabCaption()
{
    const QString caption = TmmAppUtils::GetMindMapTabDisplayCaption(FMindMap.get());
    if (caption == FTabCaption)
        return;
    FTabCaption = caption;
    if (FAppMainForm) {
        FAppMainForm->SetTabCaption(this, caption);
        FAppMainForm->UpdateWindowTitle();
    }
}

void TfrmMMViewCntr::UpdateFilterMark()
{
    // The map is filtered while one of its topics is hidden by the filter.
    bool filtered = false;
    for (TmtGlyph* g : *FMindMap->GetGlyphList())
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && !t->GetVisibleInFilter()) {
            filtered = true;
            break;
        }
    if (filtered == FFilterMark)
        return;
    FFilterMark = filtered;
    if (FAppMainForm)
        FAppMainForm->SetTabCaption(this, FTabCaption);
}
