#pragma once

// What keeps the program's message boxes within the screen and gives the
// keys back after them.
//
// A box that quotes content (a clipboard of 30,000 characters, a long path)
// would otherwise grow past the screen with its buttons out of reach: its
// text is cut to what a box of at most the screen's height shows, and the
// cut text ends in an ellipsis. A quote inside a question is cut where it
// stands (KzQuoteForBox), so that the question after it stays whole.
//
// The focus: a box (and a progress window before it) takes the keyboard;
// when it closes, the window system hands it to a window of its choice,
// often the main window, whose map would then take what is typed next.
// TKzFocusReturn notes the control that had the keys before the box and
// gives them back to it afterwards.
//
// GUI thread only.

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

// The width (pixels) at which a message box wraps its text on a screen of
// aScreen (available geometry): half the screen, at most 500, as Qt's boxes
// do before they widen for an unbreakable word.
int KzMessageWrapWidth(const QRect& aScreen);

// aText as a box on aScreen shows it whole: lines are kept while the wrapped
// text stays within about half the screen's height; the line that would go
// beyond is cut, and "…" ends the text when anything was left out (the
// lines then joined by "\n"). A run of characters without a blank wider
// than the wrap width gets zero-width spaces where it may wrap. A text that
// fits, with no such run, comes back as it is.
QString KzFitMessageText(const QString& aText, const QFont& aFont, const QRect& aScreen);

// The control that had the keys last, outside any window that has gone or
// hidden since (a progress window or box that took the keys before): the
// focused widget now, else the one focused before that, and so on.
QWidget* KzFocusBeforeModal();

// Notes KzFocusBeforeModal at construction; Restore (or the destructor)
// gives the keys back to that control when it still shows and is enabled,
// at once, its window active (KzGiveKeysBackTo).
class TKzFocusReturn {
public:
    TKzFocusReturn();
    ~TKzFocusReturn();
    TKzFocusReturn(const TKzFocusReturn&) = delete;
    TKzFocusReturn& operator=(const TKzFocusReturn&) = delete;

    QWidget* Control() const { return FControl.data(); }
    // Gives the keys back now (once); True when the control took them.
    bool Restore();

private:
    QPointer<QWidget> FControl;
    bool FDone = false;
};
