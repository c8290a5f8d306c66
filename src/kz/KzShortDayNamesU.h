#pragma once

// The short day names ("ddd") of the program's own date formatting (the
// user's format settings, KzThreadFormatSettings), when the program replaces
// the locale's: seven names, Sunday first. Other format settings keep the
// names of their locale.

#include <QStringList>

// An empty list (or one without seven names) gives the locale's names back.
void KzSetShortDayNames(const QStringList& aNames);
// The names set (empty: the locale's).
QStringList KzShortDayNames();
