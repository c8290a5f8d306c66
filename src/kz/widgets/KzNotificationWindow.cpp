/*
 * Builds a toast as a single word-wrapped label that fills the window, coloured by the kind of
 * notification. The constructor scales the design sizes to the screen's pixel density, styles the
 * label, sets the text and only then measures the height, since the result depends on font,
 * margins and text. The close timer is set last, and a mouse release on the label closes the toast
 * through the event filter.
 */
#include "kz/widgets/KzNotificationWindow.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Sizes of the design, made at 130 pixels per inch.
constexpr int kDesignPpi = 130;
constexpr int kDesignWidth = 521;
constexpr int kDesignHeight = 116;
constexpr int kDesignFontPx = 22;

int ScaleFromDesign(int aValue, int aPpi)
{
    // Multiplied as double before dividing, then rounded to the nearest pixel: at 96 pixels per
    // inch the width 521 gives 384.7, so 385, and the font size 22 gives 16.
    return static_cast<int>(std::nearbyint(double(aValue) * aPpi / kDesignPpi));
}

} // namespace

QColor TKzNotificationWindow::ColorOf(TNotificationType aType)
{
    switch (aType) {
    case ntSuccess:
        return QColor(0x0F, 0x6D, 0x0D);
    case ntError:
        return QColor(0xE2, 0x28, 0x23);
    case ntWarning:
        return QColor(0xEA, 0x93, 0x00);
    case ntInfo:
    default:
        return QColor(0x0D, 0x8B, 0xF2);
    }
}

// Read back from the label, so it must stay the text as passed in: the helper compares it to
// recognise a repeated message.
QString TKzNotificationWindow::Message() const { return FMsgLabel->text(); }

TKzNotificationWindow::TKzNotificationWindow(const QString& aMsg, TNotificationType aType, int aCloseTimeout)
    : TNotificationWindow(nullptr)
    , FMsgLabel(new QLabel(this))
    , FType(aType)
{
    const int ppi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    resize(ScaleFromDesign(kDesignWidth, ppi), ScaleFromDesign(kDesignHeight, ppi));
    setWindowTitle(QStringLiteral("Notification"));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w)) {
            setWindowTitle(w->windowTitle());
            break;
        }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 3);
    layout->addWidget(FMsgLabel);
    FMsgLabel->setObjectName(QStringLiteral("MsgLabel"));
    FMsgLabel->setAlignment(Qt::AlignCenter);
    FMsgLabel->setWordWrap(true);
    // Markup in a message is shown as typed, not interpreted.
    FMsgLabel->setTextFormat(Qt::PlainText);
    FMsgLabel->setAutoFillBackground(true);
    QFont f = FMsgLabel->font();
    f.setPixelSize(std::max(1, ScaleFromDesign(kDesignFontPx, ppi)));
    FMsgLabel->setFont(f);
    QPalette pal = FMsgLabel->palette();
    pal.setColor(QPalette::Window, ColorOf(aType));
    pal.setColor(QPalette::WindowText, Qt::white);
    FMsgLabel->setPalette(pal);
    // The window's own background matches, so the 3-pixel bottom margin is coloured too.
    QPalette wpal = palette();
    wpal.setColor(QPalette::Window, ColorOf(aType));
    setPalette(wpal);
    setAutoFillBackground(true);
    FMsgLabel->setText(aMsg);
    FMsgLabel->installEventFilter(this);
    // A message longer than the design's lines makes the toast taller (up to
    // three quarters of the screen), so that none of it is cut off.
    const int needed = layout->totalHeightForWidth(width());
    if (needed > height()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int most = screen ? screen->availableGeometry().height() * 3 / 4 : needed;
        // The inner maximum keeps the cap from shrinking the toast below its design height; with
        // 1000 pixels available, growth stops at 750.
        resize(width(), std::min(needed, std::max(most, height())));
    }

    SetCloseTimeout(aCloseTimeout);
}

bool TKzNotificationWindow::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched == FMsgLabel && aEvent->type() == QEvent::MouseButtonRelease) {
        // The release is consumed here, so neither the label nor the base class's filter sees it.
        Close();
        return true;
    }
    return TNotificationWindow::eventFilter(aWatched, aEvent);
}
