#pragma once

// The check of a saved window layout (the bytes of QMainWindow::saveState)
// before it goes to QMainWindow::restoreState.
//
// restoreState trusts its input: a dock position outside the four dock areas
// indexes past Qt's own array, and other damaged values reach its layout
// arithmetic, so a damaged desktop.ini could crash every start. The check reads
// the whole record the way Qt wrote it (its markers, the dock areas with their
// nested rows and tabs, floating tab groups, the tool bars), and accepts it only
// when every marker is known, every count, position and size lies within what
// a window on a screen can have, every floating panel, group of panels and
// tool bar fits on the screens, and the bytes end exactly where the record
// does. It never changes the window.

#include <QByteArray>
#include <QSize>
#include <QString>

enum class TmtWindowStateVerdict {
    Sound, // a window layout of the version asked for, every value within range
    OtherVersion, // a window layout of another version, which restoreState refuses by itself
    Damaged, // anything else: never for restoreState
};

// The verdict on aState; for a damaged one, aWhy (when given) says what is
// wrong in words ("a dock area position of 7"), for the message that names the
// file. aScreens: the size of the screens together (pixels); empty: those of
// this session.
TmtWindowStateVerdict MtCheckMainWindowState(
    const QByteArray& aState, int aVersion, QString* aWhy = nullptr, const QSize& aScreens = QSize());
