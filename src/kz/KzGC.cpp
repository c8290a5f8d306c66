/*
 * Walks Qt's parent and child links: upwards to find the root window, downwards to find a window
 * or widget by part of its class name.
 */
#include "kz/KzGC.h"

#include <QWindow>

QWindow* GetTopLevelWindow(QWindow* aWindow)
{
    while (aWindow && aWindow->parent())
        aWindow = aWindow->parent();
    return aWindow;
}

QString GetWndClassName(const QObject* aWindow)
{
    return aWindow ? QString::fromLatin1(aWindow->metaObject()->className()) : QString();
}

QObject* FindChildWindowByClassName(
    const QObject* aParent, const QString& aSubStr, bool aRecursive, const QObject* aAfterChild)
{
    if (!aParent)
        return nullptr;
    const QObjectList& children = aParent->children();
    qsizetype start = 0;
    if (aAfterChild) {
        const qsizetype at = children.indexOf(const_cast<QObject*>(aAfterChild));
        // An object that is not a direct child of aParent ends the search.
        if (at < 0)
            return nullptr;
        start = at + 1;
    }
    for (qsizetype i = start; i < children.size(); ++i) {
        QObject* child = children.at(i);
        // Other objects are skipped with their whole subtree, even when aRecursive is set.
        if (!child->isWidgetType() && !child->isWindowType())
            continue;
        if (GetWndClassName(child).contains(aSubStr))
            return child;
        if (aRecursive)
            if (QObject* found = FindChildWindowByClassName(child, aSubStr, true))
                return found;
    }
    return nullptr;
}
