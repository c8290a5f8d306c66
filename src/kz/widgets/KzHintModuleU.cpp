/*
 * Shows balloon hints and looks after their lifetime. A balloon is laid out by SetContent, then
 * placed, shown and timed by ShowAt; the module makes the balloons and calls the two in that
 * order. The balloons have no parent widget, so the module follows them through QPointers and
 * deletes those still alive when it goes. GetInst arranges for that to happen before the
 * application object is gone.
 */
#include "kz/widgets/KzHintModuleU.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <memory>

TKzBalloonHint::TKzBalloonHint(QWidget* aParent)
    : QWidget(aParent, Qt::ToolTip | Qt::FramelessWindowHint)
    , FIcon(new QLabel(this))
    , FTitle(new QLabel(this))
    , FText(new QLabel(this))
    , FHideTimer(new QTimer(this))
{
    // Showing the balloon must not activate its window, or the control it explains would lose the
    // keys.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* grid = new QGridLayout(this);
    grid->addWidget(FIcon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(FTitle, 0, 1);
    grid->addWidget(FText, 1, 1);
    QFont f = FTitle->font();
    f.setBold(true);
    FTitle->setFont(f);
    FText->setWordWrap(true);
    FText->setTextFormat(Qt::PlainText);
    FHideTimer->setSingleShot(true);
    connect(FHideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void TKzBalloonHint::SetContent(const QString& aTitle, const QString& aText, int aIcon)
{
    // The position in this table is the icon number, so 1 gives the warning sign; a number outside
    // 0 to 3 leaves the balloon without an icon.
    static const QStyle::StandardPixmap kIcons[] = { QStyle::SP_MessageBoxInformation,
        QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion };
    if (aIcon >= 0 && aIcon < 4)
        FIcon->setPixmap(style()->standardIcon(kIcons[aIcon]).pixmap(24, 24));
    else
        FIcon->clear();
    FTitle->setText(aTitle);
    FTitle->setVisible(!aTitle.isEmpty());
    FText->setText(aText);
    adjustSize();
}

void TKzBalloonHint::ShowAt(const QPoint& aScreenPoint, int aHideAfterMs)
{
    // Placed at the point, then moved back inside the screen's free area so
    // that no part of the text runs off an edge.
    adjustSize();
    QRect r(aScreenPoint, size());
    QScreen* screen = QGuiApplication::screenAt(aScreenPoint);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect free = screen->availableGeometry();
        // Right and bottom are corrected before left and top, so a balloon larger than the free
        // area keeps its top left corner visible. Example: 300 wide at x 1800 with a free area
        // ending at 1919, its right edge is 2099; it moves back to 1919 and the left edge to 1620.
        if (r.right() > free.right())
            r.moveRight(free.right());
        if (r.bottom() > free.bottom())
            r.moveBottom(free.bottom());
        if (r.left() < free.left())
            r.moveLeft(free.left());
        if (r.top() < free.top())
            r.moveTop(free.top());
    }
    move(r.topLeft());
    show();
    // Starting a running timer restarts it, so a reused balloon gets its full time again.
    if (aHideAfterMs > 0)
        FHideTimer->start(aHideAfterMs);
}

QString TKzBalloonHint::Text() const { return FText->text(); }

namespace {
std::unique_ptr<TKzHintModule>& Slot()
{
    static std::unique_ptr<TKzHintModule> slot;
    return slot;
}
}

TKzHintModule& TKzHintModule::GetInst()
{
    auto& slot = Slot();
    if (!slot) {
        slot.reset(new TKzHintModule());
        // The balloons are widgets: they must go while the application object
        // still exists. The post routines run first thing when it is
        // destroyed, also when no event loop ever quit (tests, early exits).
        qAddPostRoutine(FreeInst);
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { FreeInst(); });
    }
    return *slot;
}

void TKzHintModule::FreeInst()
{
    // Unregistered first: a module made again later registers again.
    qRemovePostRoutine(FreeInst);
    Slot().reset();
}

TKzHintModule::~TKzHintModule()
{
    // Balloons already freed read as null here, and deleting null does nothing.
    for (const auto& t : FTooltips)
        delete t.data();
    delete FFlashingHint.data();
}

TKzBalloonHint* TKzHintModule::ShowTooltip(QWidget* aControl, const QString& aText, int aIcon, bool aShow,
    int aHideAfterSeconds, bool aFocusControl, int aOffsetX, int aOffsetY)
{
    if (!aShow || !aControl)
        return nullptr;
    if (aFocusControl && aControl->focusPolicy() != Qt::NoFocus && aControl->isEnabled())
        aControl->setFocus(Qt::OtherFocusReason);
    // In the parent's coordinates, as x() and y() are. A control of 100 x 25 at (10, 20) gives
    // (60, 37): 10 + 50, and 20 + 17 from 17.5 cut down. Without a parent, pos() is taken off
    // again and the point is mapped by the control itself.
    const QPoint local(aControl->x() + aControl->width() / 2, aControl->y() + int(aControl->height() * 0.7));
    QWidget* parent = aControl->parentWidget();
    QPoint anchor = parent ? parent->mapToGlobal(local) : aControl->mapToGlobal(local - aControl->pos());
    anchor += QPoint(aOffsetX, aOffsetY);

    auto* hint = new TKzBalloonHint();
    hint->SetContent(QString(), aText, aIcon);
    const int hideMs = aHideAfterSeconds * 1000;
    // Drops the entries of balloons freed since the last call, so the list does not grow with each
    // tooltip.
    FTooltips.removeAll(nullptr);
    FTooltips.append(hint);
    QPointer<TKzBalloonHint> guard(hint);
    // For 5 seconds the balloon hides at 5000 ms and is freed at 5100 ms. With the balloon as
    // context, the call is dropped if it is deleted earlier.
    QTimer::singleShot(hideMs + 100, hint, [guard] {
        if (guard)
            guard->deleteLater();
    });
    hint->ShowAt(anchor, hideMs);
    return hint;
}

void TKzHintModule::ShowFlashingHint(
    const QPoint& aPoint, const QString& aText, const QString& aTitle, int aIcon, int aHideAfterMs)
{
    if (!FFlashingHint)
        FFlashingHint = new TKzBalloonHint();
    FFlashingHint->SetContent(aTitle, aText, aIcon);
    FFlashingHint->ShowAt(aPoint, aHideAfterMs);
}

int TKzHintModule::LiveTooltipCount() const
{
    // Entries of freed balloons stay in the list as null until the next ShowTooltip, so its size
    // would count too many.
    int n = 0;
    for (const auto& t : FTooltips)
        if (t)
            ++n;
    return n;
}
