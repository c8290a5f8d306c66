/*
 * Holds the behaviour that map views share: icon menus, the order of siblings on screen, icon
 * pictures for HTML, and neutral defaults for operations a view may override. A right-click on an
 * icon leads through ShowIconMenu to a small menu or to the icon picker, which gets this view as
 * its client and reports back through IconSelected, ConfigureIconGroup or RemoveAllIcons. The
 * current map links these steps, since it remembers the right-clicked icon and topic.
 */
#include "view/base/BaseMMViewForm.h"
#include "kz/widgets/KzUiUtils.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppServicesU.h"
#include "controller/AppGlobals.h"
#include "controller/mtAppIconsU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtBitmap32U.h"
#include "platform/mtExceptions.h"
#include "view/base/mtViewHooksU.h"

#include <QBuffer>
#include <QMenu>

#include <algorithm>

bool TMMViewStatus::Navigate()
{
    mtAssert(FMMView != nullptr && FShowingMindMap != nullptr, "src/view/base/BaseMMViewForm", __LINE__);
    return FMMView->ShowMindMap(this);
}

TfrmBaseMMView::TfrmBaseMMView(QWidget* aParent, TMindMap* aMindMap, IAppMainForm* aAppMainForm)
    : TfrmBase(aParent)
    , FCurrMindMap(aMindMap)
    , FAppMainForm(aAppMainForm)
    , FPmLegacyIcon(new QMenu(this))
{
    // The menu is a child of the view and is freed with it. Its action needs nothing from the
    // view, because the icon to delete is looked up by the icon service.
    QAction* del = FPmLegacyIcon->addAction(GetLangStr(QStringLiteral("s_MMView_RemoveIcon")));
    del->setObjectName(QStringLiteral("miDeleteIcon"));
    connect(del, &QAction::triggered, this, [] { AppIcons().DeleteRightBtnClickedIcon(); });
}

TfrmBaseMMView::~TfrmBaseMMView() { FCurrMindMap = nullptr; }

void TfrmBaseMMView::IconSelected(TmmIconGroup* aGroup, const QString& aIconName)
{
    if (!FCurrMindMap || !aGroup)
        return;
    // The target is the topic under the last right-button release, not the selection, so other
    // selected topics keep their icons.
    TmmTopic* topic = FCurrMindMap->RightBtnUpTopic();
    if (!topic)
        return;
    TmmTopicList list(FCurrMindMap, false);
    list.Add(topic);
    AppIcons().SetIconForTopicList(aGroup->GroupType(), aIconName, &list);
}

void TfrmBaseMMView::ConfigureIconGroup(TmmIconGroup* aGroup)
{
    if (!FCurrMindMap)
        return;
    ImtIconPickerServices* pickers = AppServices().IconPicker;
    if (pickers && pickers->EditIconGroup(FCurrMindMap, aGroup)) {
        FCurrMindMap->SetIsDirty(true);
        FCurrMindMap->AddChangedType(ustMindMapIconGroupPropsChanged, false);
    }
}

void TfrmBaseMMView::RemoveAllIcons() { AppIcons().ClearIconsOfSelectedTopics(); }

void TfrmBaseMMView::OnMindMapViewStateChanged(TUpdateStatusTypes&, TmtGlyphList*, TmtDrawingDoc*) { }

// Forwards to the virtual overload with three arguments, so a view that overrides that one also
// serves callers of the plain interface.
void TfrmBaseMMView::EditSelectedTopicCaption() { EditSelectedTopicCaption(QString(), false, false); }

void TfrmBaseMMView::EnsureTopicAndChildVisible(TmmTopic*) { }

void TfrmBaseMMView::EnsureLastSelectedTopicVisible(bool) { }

bool TfrmBaseMMView::ShowMindMap(TMMViewStatus*) { return true; }

TRect TfrmBaseMMView::GetSelectedTopicScreenRect() { return EmptyRect; }

bool TfrmBaseMMView::HandleKeyDown(QObject*, uint16_t, TShiftState) { return false; }

void TfrmBaseMMView::EditSelectedTopicCaption(const QString&, bool, bool) { }

bool TfrmBaseMMView::ShouldTopicsDisplayInReversedOrder(int aTopicLevel, TmmTopicSide aSide) const
{
    // Both conditions must hold: level 2 on the left is reversed, while level 1 on the left and
    // level 3 on the right are not.
    return aTopicLevel >= 2 && aSide == msLeft;
}

TmmTopic* TfrmBaseMMView::GetAboveTopicFromUserPOV(TmmTopic* aTopic, bool aVisibleOnly) const
{
    // Siblings A, B, C read downwards on the right but upwards on the left, so above B is A on the
    // right and C on the left. A topic on neither side has no answer.
    // GetUnderneathTopicFromUserPOV mirrors this and must be changed along with it.
    if (!aTopic || !(aTopic->IsMainTopic() || aTopic->IsSubTopic()))
        return nullptr;
    if (aTopic->GetSide() == msLeft)
        return aTopic->GetNextSiblingEx(aVisibleOnly);
    if (aTopic->GetSide() == msRight)
        return aTopic->GetPrevSiblingEx(aVisibleOnly);
    return nullptr;
}

TmmTopic* TfrmBaseMMView::GetUnderneathTopicFromUserPOV(TmmTopic* aTopic, bool aVisibleOnly) const
{
    if (!aTopic || !(aTopic->IsMainTopic() || aTopic->IsSubTopic()))
        return nullptr;
    if (aTopic->GetSide() == msLeft)
        return aTopic->GetPrevSiblingEx(aVisibleOnly);
    if (aTopic->GetSide() == msRight)
        return aTopic->GetNextSiblingEx(aVisibleOnly);
    return nullptr;
}

bool TfrmBaseMMView::CanProcessMainFormActionsNow() const
{
    // Without a view service no editor can hold the focus, so the answer is true.
    ImtViewServices* view = AppServices().View;
    return !(view && view->IsDocEditorFocused());
}

void TfrmBaseMMView::ShowIconMenu(const QPoint& aScreenPoint, QWidget* aControl)
{
    if (!FCurrMindMap)
        return;
    TmmIcon* icon = FCurrMindMap->GetRightClickedIcon();
    if (!icon)
        return;
    if (icon->UserIconGroupType() == igtLegacy) {
        RunItemsAfterClose(FPmLegacyIcon);
        FPmLegacyIcon->popup(aScreenPoint);
        return;
    }
    TmmIconGroupList* groups = FCurrMindMap->GetIconGroups();
    TmmIconGroup* group = groups ? groups->FindByGroupType(icon->UserIconGroupType()) : nullptr;
    ImtIconPickerServices* pickers = AppServices().IconPicker;
    if (!group || !pickers)
        return;
    // The list opens at the mouse's x and the bottom edge of the selected topic. A view that
    // offers this list needs its own GetSelectedTopicScreenRect, because the base returns only
    // EmptyRect. The minimum width is scaled: 220 becomes 330 at 195 dpi.
    const TRect r = GetSelectedTopicScreenRect();
    pickers->ShowIconDropDown(
        this, group, aControl, QPoint(aScreenPoint.x(), r.Bottom), ScaleControlSize(220));
}

bool TfrmBaseMMView::ParseIconImagePath(
    const QString& aPath, TmmUserIconGroupType& aGroupType, QString& aIconName)
{
    static const QString prefix = QStringLiteral("/IconGroup/");
    if (!aPath.startsWith(prefix))
        return false;
    const QString rest = aPath.mid(prefix.size());
    // For "/IconGroup/G/a/b" the rest is "G/a/b", which gives group text "G" and icon name "a/b".
    // A position of 0 means an empty group and -1 a missing name; both are refused.
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash <= 0)
        return false;
    // The outputs are written before the final check, so callers must use them only when the
    // result is true.
    aGroupType = StrToUserIconGroupType(rest.left(slash));
    aIconName = rest.mid(slash + 1);
    return aGroupType != igtUndefined && !aIconName.isEmpty();
}

namespace {
// The picture of a legacy icon named aName on some topic of aMap, scaled to
// aSize x aSize pixels, as PNG bytes; empty when no topic has one. A legacy
// icon belongs to no icon group: its picture travels with the icon.
QByteArray LegacyIconPng(const TMindMap* aMap, const QString& aName, int aSize)
{
    // The list also holds glyphs that are not topics; the cast filters them out. The first icon
    // that matches and has a picture wins.
    for (const TmtGlyph* g : *aMap->GetGlyphList()) {
        const auto* topic = dynamic_cast<const TmmTopic*>(g);
        const TmmIconList* icons = topic ? topic->GetIcons() : nullptr;
        for (int i = 0; icons && i < icons->Count(); ++i) {
            const TmmIcon* icon = icons->Items(i);
            if (icon->UserIconGroupType() != igtLegacy || icon->IconName() != aName || !icon->Bitmap()
                || icon->Bitmap()->Image().isNull())
                continue;
            // The aspect ratio is kept, so a 64 x 32 picture at size 24 becomes 24 x 12.
            const QImage img
                = icon->Bitmap()->Image().scaled(aSize, aSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            img.save(&buffer, "PNG");
            return bytes;
        }
    }
    return {};
}
} // namespace

QByteArray TfrmBaseMMView::GetIconImageForHtml(const QString& aPath) const
{
    TmmUserIconGroupType type = igtUndefined;
    QString name;
    if (!FCurrMindMap || !ParseIconImagePath(aPath, type, name))
        return {};
    // Legacy pictures are searched for on the topics themselves. The size is at least 1, since
    // scaling to 0 would give an empty image.
    if (type == igtLegacy)
        return LegacyIconPng(FCurrMindMap, name, std::max(1, FCurrMindMap->GetIconSize()));
    return TAppGlobals::GetIconPngImageAsBytesByIconGroupAndName(
        FCurrMindMap->GetIconGroups(), type, name, FCurrMindMap->GetIconSize());
}
