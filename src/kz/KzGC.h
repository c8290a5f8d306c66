#pragma once

// Guards for short-lived objects, and window lookups by class name.

#include <QObject>
#include <QString>
#include <memory>

class QWindow;

// The guard of one object: frees it when the guard goes out of scope.
template <class T> using IGarbo = std::unique_ptr<T>;

// Guards aObjectToGC (null gives an empty guard). Keep the result in a named
// variable: the object lives until the end of that variable's scope.
template <class T> [[nodiscard]] IGarbo<T> GC(T* aObjectToGC) { return IGarbo<T>(aObjectToGC); }

// The root ancestor of aWindow (aWindow itself when it has no parent); null for null.
QWindow* GetTopLevelWindow(QWindow* aWindow);
// The class name of a window or widget; empty for null.
QString GetWndClassName(const QObject* aWindow);
// The first child window or widget of aParent (in child order, starting after
// aAfterChild when given) whose class name contains aSubStr (case-sensitive; any
// child when aSubStr is empty). With aRecursive the children of a non-matching
// child are searched, depth first, before its next sibling. Null when none.
QObject* FindChildWindowByClassName(
    const QObject* aParent, const QString& aSubStr, bool aRecursive, const QObject* aAfterChild = nullptr);
