#pragma once

// TfrmBaseMMView: the common base of every view of a map (the mind-map
// canvas, the outline, the task views). The view container creates its views
// through constructors taking (parent, map, main window)
// and talks to them only through the virtual operations below, so that the
// controller and the main window can ask the active view to scroll, edit, move
// or report without knowing which view it is.
//
// A view shows one map (CurrMindMap, not owned: the container owns the map and
// outlives its views) and observes it (IMindMapViewObserver). It also serves
// the icon drop-down list as its client (IIconDropDownListClient): an icon
// chosen there after a right-click on a topic goes to that topic alone.
//
// TMMViewStatus remembers where a view stood (map, view, upper-left point,
// zoom) so that navigation can come back to it.

#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "kz/KzKeysU.h"
#include "model/map/mtDrawingDocU.h"
#include "model/types/mtCommonTypesU_Icons.h"
#include "view/base/BaseForm.h"

#include <QByteArray>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QMenu;
class TMindMap;
class TmmIconGroup;
class TmmTopic;
class TfrmBaseMMView;

// The client side of the searchable icon drop-down list.
class IIconDropDownListClient {
public:
    virtual ~IIconDropDownListClient() = default;
    // An icon of aGroup was chosen.
    virtual void IconSelected(TmmIconGroup* aGroup, const QString& aIconName) = 0;
    // The icon the list marks as current ("" for none).
    virtual QString GetSelectedIconName() = 0;
    // The user asked to edit aGroup.
    virtual void ConfigureIconGroup(TmmIconGroup* aGroup) = 0;
    // The user asked to remove every icon.
    virtual void RemoveAllIcons() = 0;
};

// What the views need of the icon pickers, which live above them
// (TmtAppServices::IconPicker). Without it there is no picker.
class ImtIconPickerServices {
public:
    virtual ~ImtIconPickerServices() = default;
    // Shows the icon drop-down list of aGroup for aClient at aScreenPoint
    // (anchored to aAnchor, at least aMinWidth pixels wide).
    virtual void ShowIconDropDown(IIconDropDownListClient* aClient, TmmIconGroup* aGroup, QWidget* aAnchor,
        const QPoint& aScreenPoint, int aMinWidth)
        = 0;
    // Runs the icon-group editor for aMap and aGroup; True on OK.
    virtual bool EditIconGroup(TMindMap* aMap, TmmIconGroup* aGroup) = 0;
};

// Which kind of view a view is.
enum TMapViewKind : int { mvkMindMap, mvkOutline, mvkScheduler, mvkGantt, mvkCalendar };

class TMMViewStatus {
public:
    TMindMap* ShowingMindMap() const { return FShowingMindMap; }
    void SetShowingMindMap(TMindMap* aValue) { FShowingMindMap = aValue; }
    TfrmBaseMMView* MMView() const { return FMMView; }
    void SetMMView(TfrmBaseMMView* aValue) { FMMView = aValue; }
    QPoint VisibleUpperLeft;
    float ZoomRate = 1;
    // Requires MMView and ShowingMindMap (assertion); MMView()->ShowMindMap(this).
    bool Navigate();

private:
    TMindMap* FShowingMindMap = nullptr;
    TfrmBaseMMView* FMMView = nullptr;
};

class TfrmBaseMMView : public TfrmBase,
                       public IBaseMMView,
                       public IMindMapViewObserver,
                       public IIconDropDownListClient {
    Q_OBJECT
public:
    // Stores the map and the main window (either may be nullptr in tests).
    TfrmBaseMMView(QWidget* aParent, TMindMap* aMindMap, IAppMainForm* aAppMainForm);
    ~TfrmBaseMMView() override;

    TMindMap* CurrMindMap() const { return FCurrMindMap; }
    void SetCurrMindMap(TMindMap* aValue)
    {
        if (FCurrMindMap != aValue)
            FCurrMindMap = aValue;
    }
    IAppMainForm* AppMainForm() const { return FAppMainForm; }

    // ---- IIconDropDownListClient ---------------------------------------------
    // With a topic under the last right-button release: sets the icon on that
    // topic alone (TmtAppIcons::SetIconForTopicList).
    void IconSelected(TmmIconGroup* aGroup, const QString& aIconName) override;
    QString GetSelectedIconName() override { return QString(); }
    // Runs the icon-group editor; on OK the map is marked modified and
    // ustMindMapIconGroupPropsChanged is pending.
    void ConfigureIconGroup(TmmIconGroup* aGroup) override;
    // TmtAppIcons::ClearIconsOfSelectedTopics.
    void RemoveAllIcons() override;

    // ---- IMindMapViewObserver -----------------------------------------------
    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc) override;

    // ---- IBaseMMView --------------------------------------------------------
    bool MoveUpSelectedTopic() override { return false; }
    bool MoveDownSelectedTopic() override { return false; }
    void EditSelectedTopicCaption() override;
    void EnsureTopicAndChildVisible(TmmTopic* aTopic) override;
    IMMView* AsMindMapView() override { return nullptr; }

    // ---- Virtual operations of every view (base behaviour) ---------------------
    virtual void EnsureLastSelectedTopicVisible(bool aIgnoreLeftClick);
    virtual bool ShowMindMap(TMMViewStatus* aViewStatus);
    // Called by the container when it switches back to this view.
    virtual void OnViewActivated() { }
    // EmptyRect (all -999) in the base.
    virtual TRect GetSelectedTopicScreenRect();
    // True when the view took the key (the menus' shortcuts then do not see it).
    virtual bool HandleKeyDown(QObject* Sender, uint16_t Key, TShiftState Shift);
    virtual void EditSelectedTopicCaption(
        const QString& aChar, bool aSimulateLeftClick, bool aSimulateDblClick);
    // Level 2 or deeper on the left side: children are shown bottom-up there.
    virtual bool ShouldTopicsDisplayInReversedOrder(int aTopicLevel, TmmTopicSide aSide) const;
    virtual bool AllTopicsGrowInOneDirectionOnly() const { return false; }
    virtual TMapViewKind GetViewType() const { return mvkMindMap; }
    // The sibling shown above / below a main topic or sub-topic from the
    // user's point of view (the left side runs bottom-up); nullptr otherwise.
    virtual TmmTopic* GetAboveTopicFromUserPOV(TmmTopic* aTopic, bool aVisibleOnly) const;
    virtual TmmTopic* GetUnderneathTopicFromUserPOV(TmmTopic* aTopic, bool aVisibleOnly) const;
    // False while the active container's document editor has the focus.
    virtual bool CanProcessMainFormActionsNow() const;

    // The right-clicked icon's menu at aScreenPoint: the legacy-icon menu, or
    // the icon drop-down list of the icon's group.
    void ShowIconMenu(const QPoint& aScreenPoint, QWidget* aControl);
    // Icon pictures for HTML views: "/IconGroup/<group kind>/<icon name>" gives
    // the icon's PNG bytes at the map's icon size; anything else no bytes.
    QByteArray GetIconImageForHtml(const QString& aPath) const;
    // Splits such a path; False when it is not one.
    static bool ParseIconImagePath(
        const QString& aPath, TmmUserIconGroupType& aGroupType, QString& aIconName);

    QMenu* pmLegacyIcon() const { return FPmLegacyIcon; }

private:
    TMindMap* FCurrMindMap;
    IAppMainForm* FAppMainForm;
    QMenu* FPmLegacyIcon;
};
