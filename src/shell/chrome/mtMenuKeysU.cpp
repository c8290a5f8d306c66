/*
 * Steers Alt+letter presses to one menu bar when several share a window. The filter sits on the
 * application, so it sees a shortcut event before the menu bar does; BarFor picks the bar by
 * focus, ItemFor the entry, and returning true keeps the receiving bar from handling the key.
 */
#include "shell/chrome/mtMenuKeysU.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QShortcutEvent>

TmtMenuKeys::TmtMenuKeys(QObject* aParent)
    : QObject(aParent)
{
    qApp->installEventFilter(this);
}

TmtMenuKeys::~TmtMenuKeys()
{
    // The application object may already be gone at shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
}

QMenuBar* TmtMenuKeys::BarFor(const QWidget* aFocus)
{
    // The climb ends after the window itself, so a dialog never reaches its parent window's bar.
    for (const QWidget* w = aFocus; w; w = w->isWindow() ? nullptr : w->parentWidget())
        for (QMenuBar* bar : w->findChildren<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
            if (bar->isVisible() && bar->isEnabled())
                return bar;
    return nullptr;
}

QAction* TmtMenuKeys::ItemFor(const QMenuBar* aBar, const QKeySequence& aKey)
{
    if (!aBar)
        return nullptr;
    for (QAction* a : aBar->actions())
        if (a->isVisible() && a->isEnabled() && !a->isSeparator()
            && QKeySequence::mnemonic(a->text()) == aKey)
            return a;
    return nullptr;
}

bool TmtMenuKeys::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aEvent->type() != QEvent::Shortcut)
        return false;
    auto* bar = qobject_cast<QMenuBar*>(aWatched);
    if (!bar)
        return false;
    const QKeySequence key = static_cast<QShortcutEvent*>(aEvent)->key();
    if (key.count() != 1 || key[0].keyboardModifiers() != Qt::AltModifier)
        return false;
    const QWidget* focus = QApplication::focusWidget();
    // Without focus in this window, the bar that received the event keeps it.
    QMenuBar* wanted = focus && focus->window() == bar->window() ? BarFor(focus) : bar;
    QAction* item = ItemFor(wanted, key);
    if (!item)
        return false; // not a letter of this part: the window's own way
    if (item->menu())
        wanted->setActiveAction(item);
    else
        item->trigger();
    return true;
}
