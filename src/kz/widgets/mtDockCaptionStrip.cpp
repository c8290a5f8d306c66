/*
 * Turns a list of dock panels into a tool bar of clickable captions held on one side of the main
 * window. The strip's constructor fixes area and orientation and leaves the bar empty; SetPanels
 * then rebuilds the captions from scratch on each call. A caption takes the panel's icon once but
 * follows its title by signal, and it measures and paints itself for the side it was given. A
 * click passes from the button through a lambda to PanelClicked.
 */
#include "kz/widgets/mtDockCaptionStrip.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QWidgetAction>
#include <algorithm>

namespace {

constexpr int CaptionPad = 8; // pixels before and after the text along the caption
constexpr int CaptionIconGap = 4;

// Maps a dock side to the matching tool bar side; whatever is not left, right or top counts as
// bottom.
Qt::ToolBarArea ToolBarAreaOf(Qt::DockWidgetArea aArea)
{
    switch (aArea) {
    case Qt::LeftDockWidgetArea:
        return Qt::LeftToolBarArea;
    case Qt::RightDockWidgetArea:
        return Qt::RightToolBarArea;
    case Qt::TopDockWidgetArea:
        return Qt::TopToolBarArea;
    default:
        return Qt::BottomToolBarArea;
    }
}

} // namespace

// ------------------------------------------------------------------ TmtDockCaptionButton

TmtDockCaptionButton::TmtDockCaptionButton(QDockWidget* aPanel, Qt::DockWidgetArea aArea, QWidget* aParent)
    : QAbstractButton(aParent)
    , FPanel(aPanel)
    , FArea(aArea)
{
    setObjectName(QStringLiteral("btnStrip_") + aPanel->objectName());
    setText(aPanel->windowTitle().trimmed());
    setIcon(aPanel->windowIcon());
    setToolTip(text());
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // The caption follows the panel's (another interface language, say).
    connect(aPanel, &QWidget::windowTitleChanged, this, [this](const QString& aTitle) {
        // The size hint depends on the text, so the tool bar has to lay out again as well as
        // repaint.
        setText(aTitle.trimmed());
        setToolTip(text());
        updateGeometry();
        update();
    });
}

// Computes the length along the caption and the thickness across it, then swaps them for an
// upright one. With a 60 pixel text and a 16 pixel icon, the length is 16 + 60 + 2 + 20 = 98. The
// 2 spare pixels stay with the text when painting, which keeps it from being elided at this size.
QSize TmtDockCaptionButton::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const int iconSide = icon().isNull() ? 0 : style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const int along
        = CaptionPad * 2 + fm.horizontalAdvance(text()) + 2 + (iconSide ? iconSide + CaptionIconGap : 0);
    const int across = std::max(fm.height(), iconSide) + 8;
    return Vertical() ? QSize(across, along) : QSize(along, across);
}

void TmtDockCaptionButton::enterEvent(QEnterEvent* aEvent)
{
    FHover = true;
    update();
    QAbstractButton::enterEvent(aEvent);
}

void TmtDockCaptionButton::leaveEvent(QEvent* aEvent)
{
    FHover = false;
    update();
    QAbstractButton::leaveEvent(aEvent);
}

void TmtDockCaptionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The frame and face of an auto-raised tool button: flat until the mouse
    // is over it.
    QStyleOptionToolButton opt;
    opt.initFrom(this);
    opt.state |= QStyle::State_AutoRaise;
    if (FHover && isEnabled())
        opt.state |= QStyle::State_Raised | QStyle::State_MouseOver;
    if (isDown())
        opt.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelButtonTool, &opt, &p, this);

    // The caption, laid out along the strip.
    QRect r = rect();
    if (Vertical()) {
        // Left: read from the bottom up; right: from the top down.
        if (FArea == Qt::LeftDockWidgetArea) {
            // The rotation turns about the origin, so the origin moves to the bottom left corner
            // first; otherwise the text would land outside the widget.
            p.translate(0, height());
            p.rotate(-90);
        } else {
            p.translate(width(), 0);
            p.rotate(90);
        }
        // In rotated coordinates x runs along the strip: a 24 by 98 button gives a 98 by 24
        // rectangle, and the code below needs no case for orientation.
        r = QRect(0, 0, height(), width());
    }
    r.adjust(CaptionPad, 0, -CaptionPad, 0);
    if (!icon().isNull()) {
        const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        icon().paint(&p, QRect(r.left(), r.top() + (r.height() - side) / 2, side, side));
        // Only the left edge moves, so the text is elided to the width that remains after the
        // icon.
        r.setLeft(r.left() + side + CaptionIconGap);
    }
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
    style()->drawItemText(
        &p, r, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown, QPalette::ButtonText);
}

// ------------------------------------------------------------------ TmtDockCaptionStrip

TmtDockCaptionStrip::TmtDockCaptionStrip(QMainWindow* aWindow, Qt::DockWidgetArea aArea)
    : QToolBar(aWindow)
    , FArea(aArea)
{
    const QString side = aArea == Qt::LeftDockWidgetArea ? QStringLiteral("Left")
        : aArea == Qt::RightDockWidgetArea               ? QStringLiteral("Right")
        : aArea == Qt::TopDockWidgetArea                 ? QStringLiteral("Top")
                                                         : QStringLiteral("Bottom");
    setObjectName(QStringLiteral("tbCaptionStrip") + side);
    setWindowTitle(objectName());
    setMovable(false);
    setFloatable(false);
    setAllowedAreas(ToolBarAreaOf(aArea));
    setOrientation(
        aArea == Qt::BottomDockWidgetArea || aArea == Qt::TopDockWidgetArea ? Qt::Horizontal : Qt::Vertical);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Not one of the tool bars a person shows or hides: it follows its side.
    toggleViewAction()->setVisible(false);
    aWindow->addToolBar(ToolBarAreaOf(aArea), this);
    // An explicit hide also keeps the strip hidden when the main window itself is shown.
    hide();
}

void TmtDockCaptionStrip::SetPanels(const QList<QDockWidget*>& aPanels)
{
    // The old captions go with their actions (an action made by addWidget
    // owns its widget once the tool bar lets it go).
    const QList<QAction*> old = actions();
    // Iterates over a copy of the list, because removeAction changes the tool bar's own.
    for (QAction* a : old) {
        removeAction(a);
        delete a;
    }
    for (QDockWidget* panel : aPanels) {
        auto* button = new TmtDockCaptionButton(panel, FArea, this);
        // The guarded pointer turns null if the panel is destroyed while its caption remains, and
        // a click then emits nothing.
        QPointer<QDockWidget> target = panel;
        connect(button, &QAbstractButton::clicked, this, [this, target] {
            if (target)
                Q_EMIT PanelClicked(target);
        });
        addWidget(button);
    }
}

QList<TmtDockCaptionButton*> TmtDockCaptionStrip::Buttons() const
{
    return findChildren<TmtDockCaptionButton*>(QString(), Qt::FindDirectChildrenOnly);
}

TmtDockCaptionButton* TmtDockCaptionStrip::ButtonOf(const QDockWidget* aPanel) const
{
    for (TmtDockCaptionButton* b : Buttons())
        if (b->Panel() == aPanel)
            return b;
    return nullptr;
}
