/*
 * Shows which icon of each user icon group the selected topics carry, and lets the user change it
 * from there. Input on a TmtIconBox leaves as signals; its TfraIconGroup turns them into opening
 * the shared TfrmIconDropdownList or into calls on AppIcons(), which act on the selected topics.
 * The way back runs through OnMindMapViewStateChanged, which binds the map's groups to the frames
 * and then has the selection's common icons displayed. A frame ignores icon names until it has a
 * group, so binding must come first. Refreshes missed while the sidebar is hidden wait in FStale
 * and FLanguagePending for showEvent. A static TmtIconPickers object at the end offers the same
 * list, and the group editors, through ImtIconPickerServices.
 */
#include "panels/icongroups/IconGroupsSidebarForm.h"

#include "common/MyUtilsLang.h"
#include "common/MyUtilsText.h"
#include "common/mtAppServicesU.h"
#include "controller/mtAppIconsU.h"
#include "controller/mtControllerU.h"
#include "model/map/TMindMap.h"
#include "model/services/mmAppUtilsU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Icons.h"
#include "model/types/mtIconFontImageListU.h"
#include "panels/icongroups/IconDropdownListForm.h"
#include "panels/icongroups/IconGroupsEditorForm.h"
#include "panels/imagelib/mtLibrarySidebarU.h"
#include "platform/mtExceptions.h"

#include <QAction>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

namespace {

// The picture of each user kind: a grey glyph of the icon font.
int IconGroupsKindGlyph(TmmUserIconGroupType aKind)
{
    // The result 0 means that the kind has no picture; ClearInput then sets an empty image instead
    // of rendering a glyph.
    switch (aKind) {
    case igtTask:
        return 0xF0131;
    case igtDigit:
        return 0xF03A4;
    case igtFlag:
        return 0xF0240;
    case igtPin:
        return 0xF0403;
    case igtLabel:
        return 0xF0315;
    case igtStar:
        return 0xF0AC9;
    case igtAlphabet:
        return 0xF0B08;
    case igtEmotion:
        return 0xF0C71;
    case igtMisc1:
        return 0xF0513;
    default:
        return 0;
    }
}

// A small down arrow for the drop-down button.
QIcon IconGroupsDropArrow()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 96, 96));
    const QPointF tri[3] = { QPointF(4, 6), QPointF(12, 6), QPointF(8, 11) };
    p.drawPolygon(tri, 3);
    return QIcon(pm);
}

TMindMap* IconGroupsActiveMap()
{
    // The result is null both without an application object and without an active map, so callers
    // need only one test.
    TmtApp* app = TmtApp::AccessInstance(0);
    return app ? app->ActiveMindMap() : nullptr;
}

} // namespace

// ------------------------------------------------------------------ TmtIconBox

TmtIconBox::TmtIconBox(QWidget* aParent)
    : QLineEdit(aParent)
{
    // Read-only blocks typing but not setText, so the text changes only from code. The key
    // handlers still run and turn keys into requests.
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setStyleSheet(QStringLiteral("TmtIconBox { border: 1px solid palette(mid); border-radius: 10px; "
                                 "padding-left: 2px; background: palette(base); }"));
    // The action starts without an icon; the frame supplies one through SetLeftImage, first from
    // the ClearInput at the end of its constructor.
    FLeft = addAction(QIcon(), QLineEdit::LeadingPosition);
    FLeft->setToolTip(QStringLiteral("Click to switch"));
    FDropDown = addAction(IconGroupsDropArrow(), QLineEdit::TrailingPosition);
    connect(FLeft, &QAction::triggered, this, &TmtIconBox::LeftButtonClicked);
    connect(FDropDown, &QAction::triggered, this, [this] { Q_EMIT DropDownRequested(QString()); });
}

void TmtIconBox::mouseDoubleClickEvent(QMouseEvent* aEvent)
{
    // The base class is not called, so a double click does not select a word in the box.
    aEvent->accept();
    Q_EMIT DropDownRequested(QString());
}

void TmtIconBox::mouseReleaseEvent(QMouseEvent* aEvent)
{
    // The right button is handled on release; Qt's own edit menu cannot get in the way because the
    // constructor set NoContextMenu.
    if (aEvent->button() == Qt::RightButton) {
        aEvent->accept();
        Q_EMIT DropDownRequested(QString());
        return;
    }
    QLineEdit::mouseReleaseEvent(aEvent);
}

void TmtIconBox::keyPressEvent(QKeyEvent* aEvent)
{
    const QString text = aEvent->text();
    // Accepts exactly one printable UTF-16 unit: "f" opens the list with "f" as its search text.
    // Codes up to 31 and 127 go to the base class, which covers Backspace (8), Escape (27), Delete
    // (127) and Ctrl+A (1). So do characters that need two units, as their text has size 2.
    if (text.size() == 1 && text.at(0).unicode() > 31 && text.at(0).unicode() != 127) {
        aEvent->accept();
        Q_EMIT DropDownRequested(text);
        return;
    }
    QLineEdit::keyPressEvent(aEvent);
}

void TmtIconBox::keyReleaseEvent(QKeyEvent* aEvent)
{
    // Dropping the keypad flag lets Down on the numeric keypad count as the plain key. Down with
    // Shift or Ctrl still goes to the base class.
    const Qt::KeyboardModifiers mods = aEvent->modifiers() & ~Qt::KeypadModifier;
    if (aEvent->key() == Qt::Key_Down && (mods == Qt::NoModifier || mods == Qt::AltModifier)) {
        aEvent->accept();
        Q_EMIT DownReleased();
        return;
    }
    // These two keys act here and not in keyPressEvent, whose test for printable text lets them
    // pass. One press therefore cannot also start a search.
    if (aEvent->key() == Qt::Key_Backspace || aEvent->key() == Qt::Key_Delete) {
        aEvent->accept();
        Q_EMIT RemoveRequested();
        return;
    }
    QLineEdit::keyReleaseEvent(aEvent);
}

void TmtIconBox::enterEvent(QEnterEvent* aEvent)
{
    QLineEdit::enterEvent(aEvent);
    Q_EMIT PromptWanted(true);
}

void TmtIconBox::leaveEvent(QEvent* aEvent)
{
    QLineEdit::leaveEvent(aEvent);
    // The prompt stays while the box has the focus, even after the pointer has left. The reverse
    // does not hold: focusOutEvent withdraws it even with the pointer still over the box.
    if (!hasFocus())
        Q_EMIT PromptWanted(false);
}

void TmtIconBox::focusInEvent(QFocusEvent* aEvent)
{
    QLineEdit::focusInEvent(aEvent);
    Q_EMIT PromptWanted(true);
}

void TmtIconBox::focusOutEvent(QFocusEvent* aEvent)
{
    QLineEdit::focusOutEvent(aEvent);
    Q_EMIT PromptWanted(false);
}

// ------------------------------------------------------------------ TfraIconGroup

TfraIconGroup::TfraIconGroup(QWidget* aOwner, TmmUserIconGroupType aUserIconGroupType, bool aCirculate)
    : QWidget(aOwner)
    , FKind(aUserIconGroupType)
    , FCirculate(aCirculate)
{
    // Checked before any child widget is made.
    if (aUserIconGroupType == igtLegacy)
        throw Exception(QStringLiteral("Wrong aUserIconGroupType!"));
    FPnlClient = new QWidget(this);
    FPnlClient->setObjectName(QStringLiteral("pnlClient"));
    FPnlClient->setFixedHeight(TfrmBase::ScaleControlSize(28));
    auto* row = new QHBoxLayout(FPnlClient);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(TfrmBase::ScaleControlSize(4));
    FLblCaption = new QLabel(FPnlClient);
    FLblCaption->setObjectName(QStringLiteral("lblCaption"));
    FLblCaption->setFixedWidth(TfrmBase::ScaleControlSize(70));
    QFont f = FLblCaption->font();
    f.setPixelSize(TfrmBase::ScaleFontSize(16));
    FLblCaption->setFont(f);
    FEdtIcon = new TmtIconBox(FPnlClient);
    FEdtIcon->setObjectName(QStringLiteral("edtIcon"));
    FEdtIcon->setFixedHeight(TfrmBase::ScaleControlSize(28));
    FLblCaption->setBuddy(FEdtIcon);
    row->addWidget(FLblCaption);
    row->addWidget(FEdtIcon, 1);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(FPnlClient);
    // The height is already known here, before any layout pass, because FPnlClient was given a
    // fixed height above.
    setFixedHeight(FPnlClient->height());

    // Hides the prompt after three seconds. Each new request restarts the single-shot timer: with
    // the pointer entering at 0 s and the focus arriving at 2 s, the prompt goes at 5 s.
    FPromptTimer = new QTimer(this);
    FPromptTimer->setSingleShot(true);
    FPromptTimer->setInterval(3000);
    connect(FPromptTimer, &QTimer::timeout, this, [this] { SetPromptText(QString()); });

    connect(FEdtIcon, &TmtIconBox::LeftButtonClicked, this, [this] {
        // The flag is read at each click, so SetCirculateIconsWhenClickOnIcon takes effect without
        // a new connection.
        if (FCirculate)
            CycleIcon();
        else
            OpenDropDown();
    });
    connect(FEdtIcon, &TmtIconBox::DropDownRequested, this,
        [this](const QString& aText) { OpenDropDown(aText); });
    // Down: only with a group that has icons and a map with a selection.
    connect(FEdtIcon, &TmtIconBox::DownReleased, this, [this] {
        if (FIconGroup && FIconGroup->Icons().Count() > 0 && CheckMapAndSelection())
            OpenDropDown();
    });
    connect(FEdtIcon, &TmtIconBox::RemoveRequested, this, [this] { RemoveIcon(); });
    connect(FEdtIcon, &TmtIconBox::PromptWanted, this, [this](bool aShow) {
        if (aShow) {
            SetPromptText(GetLangStr(QStringLiteral("lngIconBoxPromptText")));
            FPromptTimer->start();
        } else {
            FPromptTimer->stop();
            SetPromptText(QString());
        }
    });

    // These three calls need the label, the box and FKind, so they come after everything is built.
    SetIconGroupName(GetUserIconGroupTypeCaption(aUserIconGroupType));
    UIThemeSwitched();
    ClearInput();
}

// The open list is matched by its group, as OpenDropDown passes FIconGroup to it.
TfraIconGroup::~TfraIconGroup()
{
    // The list must not call a client that is gone.
    if (TfrmIconDropdownList* list = TfrmIconDropdownList::Existing();
        list && list->IsDroppedDown() && list->IconGroup() == FIconGroup)
        list->CloseDropDown(false);
}

QString TfraIconGroup::IconGroupName() const { return FLblCaption->text(); }

void TfraIconGroup::SetIconGroupName(const QString& aValue)
{
    if (FLblCaption->text() != aValue)
        FLblCaption->setText(aValue);
}

int TfraIconGroup::IconCaptionWidth() const { return FLblCaption->width(); }

void TfraIconGroup::SetIconCaptionWidth(int aValue)
{
    if (FLblCaption->width() != aValue)
        FLblCaption->setFixedWidth(aValue);
}

void TfraIconGroup::SetIconGroup(TmmIconGroup* aValue)
{
    // The frame keeps a plain pointer and never deletes the group. With a non-null group, the icon
    // shown so far stays until SetSelectedIconName or ClearInput is called.
    FIconGroup = aValue;
    if (aValue) {
        SetIconGroupName(aValue->GroupName());
    } else {
        // No map (or none with such a group): the kind's own caption, not
        // the name a closed map gave its group.
        SetIconGroupName(GetUserIconGroupTypeCaption(FKind));
        // Must be done here, because SetSelectedIconName returns at once when there is no group
        // and could not empty the box later.
        ClearInput();
    }
}

void TfraIconGroup::SetLeftImage(const QImage& aImage)
{
    // The image is kept beside the button's icon so that LeftButtonImage can return it. A null
    // image gives an empty icon.
    FLeftImage = aImage;
    FEdtIcon->LeftButton()->setIcon(aImage.isNull() ? QIcon() : QIcon(QPixmap::fromImage(aImage)));
}

void TfraIconGroup::ClearInput()
{
    // Resets only what is displayed. The group stays bound and no topic is changed; RemoveIcon
    // issues its command separately.
    FSelectedIconName.clear();
    FEdtIcon->clear();
    const int code = IconGroupsKindGlyph(FKind);
    SetLeftImage(code ? TmtIconFontImageList::RenderGlyph(
                     code, 0x808080, TfrmBase::GetScaledIconSize(), QString::fromLatin1(IconFontDesktopName))
                      : QImage());
}

void TfraIconGroup::EnsureImages()
{
    // Has to run before SmallImageList() is read; the methods that use that list or move to
    // another icon call this first.
    if (FIconGroup)
        FIconGroup->EnsureImageListItemsAreCreated(TfrmBase::GetScaledIconSize(), true, false);
}

void TfraIconGroup::SetSelectedIconName(const QString& aValue)
{
    // A repeated name ends here without drawing anything. This comparison is case-sensitive,
    // unlike the lookup below, so the same name in other letter case goes on and updates the text.
    if (aValue == FSelectedIconName || !FIconGroup || FIconGroup->Icons().Count() == 0)
        return;
    // An empty name skips the search and takes the same path as an unknown one. A found index
    // serves twice: as the position in Icons() and as the position of the picture in
    // SmallImageList().
    const int i = aValue.isEmpty() ? -1 : FIconGroup->Icons().IndexOfIconName(aValue, false);
    if (i < 0) {
        FSelectedIconName.clear();
        ClearInput();
        return;
    }
    // Stores and shows the name as the caller spelled it, which may differ in case from the
    // group's own spelling.
    FSelectedIconName = aValue;
    EnsureImages();
    SetLeftImage(FIconGroup->SmallImageList().GetImage(i));
    FEdtIcon->setText(aValue);
    FEdtIcon->setCursorPosition(int(aValue.size()));
}

void TfraIconGroup::HandleLanguageSwtich()
{
    SetIconGroupName(GetUserIconGroupTypeCaption(FIconGroup ? FIconGroup->GroupType() : FKind));
}

void TfraIconGroup::UIThemeSwitched()
{
    QPalette pal = FLblCaption->palette();
    ImmAppUtilsServices* skin = AppServices().AppUtils;
    // A TColor holds red in its lowest byte, then green, then blue: 0x0000FF becomes QColor(255,
    // 0, 0). Without the service the fallback is a grey with three equal bytes.
    const TColor c = skin ? skin->SkinToolbarItemTextColor() : 0x808080;
    pal.setColor(QPalette::WindowText, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    FLblCaption->setPalette(pal);
}

void TfraIconGroup::SetPromptText(const QString& aText) { FEdtIcon->setPlaceholderText(aText); }

bool TfraIconGroup::CheckMapAndSelection() const
{
    // Each failure tells the user what is missing, so callers just return. They test for a group
    // with icons first, which keeps an unbound frame from raising a message here.
    TMindMap* map = IconGroupsActiveMap();
    if (!map) {
        LibrarySidebar::ShowInfo(GetLangStr(QStringLiteral("lngOpenAMindMapFirst")));
        return false;
    }
    if (map->GetSelectedTopicCount() == 0) {
        LibrarySidebar::ShowInfo(GetLangStr(QStringLiteral("lngPlzSelSomeTopics")));
        return false;
    }
    return true;
}

void TfraIconGroup::OpenDropDown(const QString& aSearchText)
{
    // Unlike CycleIcon and RemoveIcon, this needs no selection; IconSelected checks for one when
    // an icon is picked.
    if (!FIconGroup || FIconGroup->Icons().Count() == 0) {
        LibrarySidebar::ShowInfo(GetLangStr(QStringLiteral("lngOpenAMindMapFirst")));
        return;
    }
    TfrmIconDropdownList* list = TfrmIconDropdownList::GetInst();
    // The list is a single instance shared by all frames and by TmtIconPickers. While it is down
    // for one client, a further request is dropped.
    if (list->IsDroppedDown())
        return;
    EnsureImages();
    list->DropDowIconListView(
        this, FIconGroup, &FIconGroup->SmallImageList(), FEdtIcon, aSearchText, -1, -1, true, true, 0, false);
}

void TfraIconGroup::CycleIcon()
{
    if (!FIconGroup || FIconGroup->Icons().Count() == 0 || !CheckMapAndSelection())
        return;
    EnsureImages();
    // With icons A, B and C, a box showing A moves on to B. An empty name starts at A; that is the
    // case both when the topics have no icon of this kind and when their icons differ.
    const TmmIconItem* next = FSelectedIconName.isEmpty()
        ? FIconGroup->Icons().Items(0)
        : FIconGroup->Icons().GetNextIconByIconName(FSelectedIconName, true);
    if (!next)
        return;
    // The box is updated before the command. If a selection refresh then brings the same name,
    // SetSelectedIconName returns early.
    SetSelectedIconName(next->IconName());
    AppIcons().SetIconForSelectedTopics(FKind, next->IconName());
}

void TfraIconGroup::RemoveIcon()
{
    if (!FIconGroup || FIconGroup->Icons().Count() == 0 || !CheckMapAndSelection())
        return;
    // An empty icon name is the request to remove the icon of this kind.
    AppIcons().SetIconForSelectedTopics(FKind, QString());
    ClearInput();
}

void TfraIconGroup::IconSelected(TmmIconGroup* aGroup, const QString& aIconName)
{
    if (!CheckMapAndSelection())
        return;
    // With an empty name this call does nothing if no name was stored, so ClearInput follows to
    // reset the box in either case.
    SetSelectedIconName(aIconName);
    if (aIconName.isEmpty())
        ClearInput();
    // The kind comes from the group the list reports; FKind serves only when that is null.
    if (FIconGroup && FIconGroup->Icons().Count() > 0)
        AppIcons().SetIconForSelectedTopics(aGroup ? aGroup->GroupType() : FKind, aIconName);
}

void TfraIconGroup::ConfigureIconGroup(TmmIconGroup* aGroup)
{
    // The result is not needed here: a change raises ustMindMapIconGroupPropsChanged, and the
    // sidebar refreshes its frames on that notice. window() makes the top-level window the parent
    // of the dialog.
    if (TMindMap* map = IconGroupsActiveMap())
        ShowIconGroupsEditorForMap(window(), map, aGroup);
}

// Passes no kind, unlike RemoveIcon, and empties no box itself; the boxes follow when the sidebar
// is notified.
void TfraIconGroup::RemoveAllIcons() { AppIcons().ClearIconsOfSelectedTopics(); }

// ------------------------------------------------------------------ TfrmIconGroupsSidebar

TfrmIconGroupsSidebar::TfrmIconGroupsSidebar()
{
    setObjectName(QStringLiteral("frmIconGroupsSidebar"));
    setWindowTitle(GetLangStr(QStringLiteral("s_IconGroupsPanelCaption")));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    FPnlClient = new QWidget(scroll);
    FPnlClient->setObjectName(QStringLiteral("pnlClient"));
    auto* frames = new QVBoxLayout(FPnlClient);
    frames->setContentsMargins(ScaleControlSize(6), 0, ScaleControlSize(6), ScaleControlSize(6));
    frames->setSpacing(ScaleControlSize(5) + 1);
    // Relies on the kinds from igtTask to igtMisc1 being consecutive values without igtLegacy, for
    // which the frame's constructor throws. The creation order is both the order on screen and the
    // order in FFrames.
    for (int k = igtTask; k <= igtMisc1; ++k) {
        auto* frame = new TfraIconGroup(FPnlClient, TmmUserIconGroupType(k), true);
        frame->setObjectName(QStringLiteral("TfraIconGroup%1").arg(k));
        frames->addWidget(frame);
        FFrames << frame;
    }
    // The stretch takes up spare height, so the frames stay together at the top.
    frames->addStretch(1);
    scroll->setWidget(FPnlClient);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, ScaleControlSize(5), 0, 0);
    lay->addWidget(scroll);
    // Gives all captions the width of the widest one, so that the icon boxes line up.
    UpdateAllIconGroupNameCaptionWidths(GetMaxIconGroupNameCaptionWidth(false));
}

TfrmIconGroupsSidebar::~TfrmIconGroupsSidebar() { Forget(this); }

TfraIconGroup* TfrmIconGroupsSidebar::FrameOf(TmmUserIconGroupType aKind) const
{
    // A kind without a frame, such as igtLegacy, yields null.
    for (TfraIconGroup* f : FFrames)
        if (f->SupportedUserIconGroupType() == aKind)
            return f;
    return nullptr;
}

void TfrmIconGroupsSidebar::DisplayIconForAllIconGroupsForSelectedTopics(TMindMap* aMindMap)
{
    // Without a selection the boxes are left as they are; ShowSelection handles that case by
    // clearing them.
    if (!aMindMap || !aMindMap->HasSelectedTopic())
        return;
    // Each group's icon when all selected topics have the same one (else
    // none), in one walk over the selection that ends once every group has
    // met a difference.
    struct TShared {
        QString Name;
        bool Same = true;
    };
    // Runs parallel to FFrames: entry i belongs to frame i.
    std::vector<TShared> shared(size_t(FFrames.size()));
    bool first = true;
    qsizetype stillSame = FFrames.size();
    for (TmtGlyph* g : *aMindMap->GetSelectedGlyphs()) {
        const auto* t = dynamic_cast<const TmmTopic*>(g);
        // Selected glyphs that are not topics do not count. If none is a topic, all names stay
        // empty and the boxes are cleared.
        if (!t)
            continue;
        const TmmIconList* icons = t->GetIcons();
        for (qsizetype i = 0; i < FFrames.size(); ++i) {
            TShared& s = shared[size_t(i)];
            if (!s.Same)
                continue;
            // A topic without an icon of this kind gives an empty name, which is compared like any
            // other. One topic with "Red" and one without an icon therefore count as different.
            const QString name = icons
                ? icons->FindIconNameByIconGroupType(FFrames[i]->SupportedUserIconGroupType())
                : QString();
            // The first topic sets the name for every frame and later ones are compared with it.
            // For "Red", "Red", "Blue" the third topic clears the name and lowers stillSame by
            // one. That frame is then skipped for the remaining topics.
            if (first) {
                s.Name = name;
            } else if (name != s.Name) {
                s.Same = false;
                s.Name.clear();
                --stillSame;
            }
        }
        // Cleared only after the inner loop, so that all frames take their starting name from the
        // same topic.
        first = false;
        if (stillSame == 0)
            break;
    }
    for (qsizetype i = 0; i < FFrames.size(); ++i)
        FFrames[i]->SetSelectedIconName(shared[size_t(i)].Name);
}

void TfrmIconGroupsSidebar::ShowSelection(TMindMap* aMap)
{
    // Either branch below brings the boxes up to date, so the mark can be dropped first.
    FStale = false;
    if (!aMap->HasSelectedTopic())
        ClearSidebar();
    else
        DisplayIconForAllIconGroupsForSelectedTopics(aMap);
}

void TfrmIconGroupsSidebar::showEvent(QShowEvent* aEvent)
{
    TfrmBaseSidebar::showEvent(aEvent);
    // Qt already reports the widget as visible inside a show event, so the postponed
    // HandleLanguageSwtich now gets past its own visibility test.
    if (FLanguagePending)
        HandleLanguageSwtich();
    // Without a current map the mark stays set and the refresh waits for a later show.
    if (FStale)
        if (TMindMap* map = CurrentMindMap())
            ShowSelection(map);
}

void TfrmIconGroupsSidebar::UpdateAllIconGroupFramesForCurrentMap()
{
    // Without a map, or without a group of the kind, the frame gets null and falls back to the
    // kind's caption. Bound frames keep their icons, so a caller that needs fresh ones must
    // display the selection afterwards.
    TMindMap* map = CurrentMindMap();
    TmmIconGroupList* groups = map ? map->GetIconGroups() : nullptr;
    for (TfraIconGroup* f : FFrames)
        f->SetIconGroup(groups ? groups->FindByGroupType(f->SupportedUserIconGroupType()) : nullptr);
    UpdateAllIconGroupNameCaptionWidths(GetMaxIconGroupNameCaptionWidth(true));
}

int TfrmIconGroupsSidebar::GetMaxIconGroupNameCaptionWidth(bool aReCalc) const
{
    // The widths are measured anew on every call, whatever the argument. The space added to each
    // name leaves a small gap before the box.
    Q_UNUSED(aReCalc);
    int width = 0;
    const TmtHelperText text;
    for (const TfraIconGroup* f : FFrames)
        width
            = qMax(width, text.GetTextWidth(f->IconGroupName() + QLatin1Char(' '), f->lblCaption()->font()));
    return width;
}

void TfrmIconGroupsSidebar::UpdateAllIconGroupNameCaptionWidths(int aNewWidth)
{
    for (TfraIconGroup* f : FFrames)
        f->SetIconCaptionWidth(aNewWidth);
}

void TfrmIconGroupsSidebar::ClearSidebar()
{
    for (TfraIconGroup* f : FFrames)
        f->ClearInput();
}

void TfrmIconGroupsSidebar::ClearPromptTextForAllIconFrames()
{
    for (TfraIconGroup* f : FFrames)
        f->SetPromptText(QString());
}

void TfrmIconGroupsSidebar::HandleLanguageSwtich()
{
    // However many language changes arrive while hidden, they end in one update at the next show.
    if (!isVisible()) {
        FLanguagePending = true;
        return;
    }
    FLanguagePending = false;
    setWindowTitle(GetLangStr(QStringLiteral("s_IconGroupsPanelCaption")));
    // The captions must change before the widths are measured below.
    for (TfraIconGroup* f : FFrames)
        f->HandleLanguageSwtich();
    UpdateAllIconGroupNameCaptionWidths(GetMaxIconGroupNameCaptionWidth(true));
}

void TfrmIconGroupsSidebar::changeEvent(QEvent* aEvent)
{
    TfrmBaseSidebar::changeEvent(aEvent);
    if (aEvent->type() == QEvent::LanguageChange)
        HandleLanguageSwtich();
}

void TfrmIconGroupsSidebar::UIThemeSwitched()
{
    TfrmBaseSidebar::UIThemeSwitched();
    for (TfraIconGroup* f : FFrames)
        f->UIThemeSwitched();
}

void TfrmIconGroupsSidebar::SetCurrentMindMap(TMindMap* aMap)
{
    // Compared before the base call, which takes over the new map. The frames are updated after
    // it, because they read CurrentMindMap().
    const bool changed = aMap != CurrentMindMap();
    TfrmBaseSidebar::SetCurrentMindMap(aMap);
    if (changed)
        UpdateAllIconGroupFramesForCurrentMap();
}

void TfrmIconGroupsSidebar::OnMindMapViewStateChanged(
    TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc)
{
    TfrmBaseSidebar::OnMindMapViewStateChanged(aStatus, relatedGlyphs, aDoc);
    // Null for a document that is not a mind map. The test below leaves out ustAfterClose so that
    // a map being closed is not bound again.
    auto* map = dynamic_cast<TMindMap*>(aDoc);
    // A sidebar made after the map was opened binds the active map on its
    // first notice.
    if (map && !CurrentMindMap() && map == IconGroupsActiveMap() && !aStatus.Contains(ustAfterClose))
        SetCurrentMindMap(map);
    if (aStatus.ContainsAny({ ustTopicSelectionChanged, ustTopicIconAdded, ustTopicIconChanged,
            ustTopicIconRemoved, ustBecomeActive, ustAfterMapOpened })) {
        // Notices from maps other than the one shown here are ignored.
        if (!map || map != CurrentMindMap())
            return;
        // Hidden, the sidebar shows nothing: it reads the selection when it
        // shows again.
        if (!isVisible()) {
            FStale = true;
            return;
        }
        ShowSelection(map);
    } else if (aStatus.Contains(ustMindMapIconGroupPropsChanged)) {
        if (!map || map != CurrentMindMap())
            return;
        // The groups come first, because the icon names are then looked up in the groups just
        // bound.
        UpdateAllIconGroupFramesForCurrentMap();
        DisplayIconForAllIconGroupsForSelectedTopics(map);
    } else if (aStatus.Contains(ustAfterClose)) {
        // Needs no test of the document: the frames are bound again to whatever map is current
        // now, or to none.
        UpdateAllIconGroupFramesForCurrentMap();
    }
}

// ------------------------------------------------------------------ wiring

QWidget* CreateIconGroupsSidebarWidget() { return TfrmIconGroupsSidebar::GetInst(); }

namespace {
class TmtIconPickers : public ImtIconPickerServices {
public:
    // A QPointer becomes null when the window is destroyed, so EditIconGroup then passes no parent
    // instead of a dangling one.
    QPointer<QWidget> FParent;

    void ShowIconDropDown(IIconDropDownListClient* aClient, TmmIconGroup* aGroup, QWidget* aAnchor,
        const QPoint& aScreenPoint, int aMinWidth) override
    {
        // A missing group is passed over silently, while a frame's OpenDropDown shows a message.
        if (!aGroup)
            return;
        TfrmIconDropdownList* list = TfrmIconDropdownList::GetInst();
        if (list->IsDroppedDown())
            return;
        // The small images must exist before the pointer to their list is handed over.
        aGroup->EnsureImageListItemsAreCreated(TfrmBase::GetScaledIconSize(), true, false);
        list->DropDowIconListView(aClient, aGroup, &aGroup->SmallImageList(), aAnchor, QString(),
            aScreenPoint.x(), aScreenPoint.y(), true, false, aMinWidth, false);
    }
    bool EditIconGroup(TMindMap* aMap, TmmIconGroup* aGroup) override
    {
        return ShowIconGroupsEditorForMap(FParent, aMap, aGroup);
    }
};
TmtIconPickers gIconPickers;
} // namespace

ImtIconPickerServices* IconPickerServices(QWidget* aParent)
{
    // Every call returns the same static object and replaces its parent, so the last caller's
    // window is used. The caller must not delete the result.
    gIconPickers.FParent = aParent;
    return &gIconPickers;
}

void ReleaseIconPickers() { TfrmIconDropdownList::FreeInstance(); }
