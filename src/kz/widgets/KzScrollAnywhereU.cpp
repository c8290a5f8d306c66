/*
 * Sends mouse wheel turns to the widget under the cursor, or to the one holding the mouse grab,
 * through an event filter on the application object. The filter sees a wheel event before its
 * receiver does, sends a copy to the chosen widget and swallows the original. Separately, text can
 * be typed into the focused widget as key presses and releases.
 */
#include "kz/widgets/KzScrollAnywhereU.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

TWheelInterceptor& TWheelInterceptor::Inst()
{
    // The application object deletes its children, which clears this pointer; a later call then
    // builds a new interceptor instead of using a dangling one.
    static QPointer<TWheelInterceptor> inst;
    if (!inst)
        inst = new TWheelInterceptor(QCoreApplication::instance());
    return *inst;
}

TWheelInterceptor::TWheelInterceptor(QObject* aParent)
    : QObject(aParent)
{
}

TWheelInterceptor::~TWheelInterceptor() { Deactivate(); }

void TWheelInterceptor::Activate()
{
    if (FActive || !qApp)
        return;
    qApp->installEventFilter(this); // the most recently installed filter runs first
    FActive = true;
}

void TWheelInterceptor::Deactivate()
{
    if (!FActive)
        return;
    if (qApp)
        qApp->removeEventFilter(this);
    FActive = false;
}

bool TWheelInterceptor::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aEvent->type() != QEvent::Wheel || FForwarding || !aWatched->isWidgetType())
        return false;
    auto* wheel = static_cast<QWheelEvent*>(aEvent);
    const QPoint global = wheel->globalPosition().toPoint();
    QWidget* target = QWidget::mouseGrabber();
    if (!target)
        target = QApplication::widgetAt(global);
    auto* receiver = static_cast<QWidget*>(aWatched);
    // Qt passes an ignored wheel event on to the parents: those are on the way
    // already and stay as they are.
    if (!target || target == receiver || receiver->isAncestorOf(target) || target->isAncestorOf(receiver))
        return false;
    // The local position is recomputed for the target; the global one stays.
    QWheelEvent copy(target->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
        wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
        wheel->inverted(), wheel->source());
    // sendEvent runs this filter again before it returns, and the flag lets the copy through.
    FForwarding = true;
    QApplication::sendEvent(target, &copy);
    FForwarding = false;
    return true; // never reaches the widget that had it (the focused one)
}

void ActivateWheelInterceptor() { TWheelInterceptor::Inst().Activate(); }

void SendTextInput(const QString& aSendText, bool aAppendReturn)
{
    auto send = [](int aKey, const QString& aText) {
        // Focus is looked up for each key, so a key that moves it redirects the following ones. If
        // the press deletes the widget, its release is dropped.
        QPointer<QWidget> target = QApplication::focusWidget();
        if (!target)
            return;
        QKeyEvent press(QEvent::KeyPress, aKey, Qt::NoModifier, aText);
        QApplication::sendEvent(target, &press);
        if (!target)
            return;
        QKeyEvent release(QEvent::KeyRelease, aKey, Qt::NoModifier, aText);
        QApplication::sendEvent(target, &release);
    };
    for (const QChar c : aSendText) {
        const QChar up = c.toUpper();
        // For example, 'a' gives key 0x41 (Qt::Key_A) with text "a", while 'é' gives Key_unknown
        // and is carried by its text alone.
        const int key = up.unicode() < 0x80 ? int(up.unicode()) : int(Qt::Key_unknown);
        send(key, QString(c));
    }
    if (aAppendReturn)
        send(Qt::Key_Return, QStringLiteral("\r"));
}
