#pragma once

// Reading the clipboard another program holds, without holding the window.
//
// On X11 the clipboard's content stays with the program that copied it: every
// question about it (which formats it offers, the data of one) is a request
// to that program, and Qt's clipboard waits for each answer on the window's
// thread, up to five seconds. A program that never answers would freeze the
// window for as long as it holds the clipboard. Here the window's thread only
// asks the X server who holds the clipboard (answered at once); the content
// is read on a thread of its own, over a connection of its own, each answer
// awaited at most a bounded time, while the window goes on processing its
// events (but not the person's input, which waits for the paste to end).
//
// Other platforms (and Qt's offscreen one) keep the content in the process:
// there KzClipboardHeldByOtherProgram is False and Qt's clipboard answers at
// once.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QMimeData;

// X11 has two clipboards: the one of Copy and Paste, and the selection (the
// text selected last in any program, pasted with the middle mouse button).
enum class TKzSelection { Clipboard, Primary };

// True when, on X11, a program other than this one holds the clipboard (or
// the selection), so that reading it means asking that program. False when
// this program holds it, when nobody does, and off X11. Asks only the X
// server.
bool KzClipboardHeldByOtherProgram(TKzSelection aWhich = TKzSelection::Clipboard);

// Qt's content of the clipboard (or the selection) when reading it asks no
// other program: this program holds it, or the platform keeps it in the
// process. nullptr otherwise: another program holds it, nobody does, or it
// changed hands after KzClipboardHeldByOtherProgram looked (Qt's stand-in
// for that content would ask whoever holds the clipboard at each question).
// Asks only the X server.
const QMimeData* KzClipboardOwnData(TKzSelection aWhich = TKzSelection::Clipboard);

// True when aSource is Qt's stand-in for the clipboard's (or the
// selection's) content that this program does not hold: every question to
// it goes to whoever holds the clipboard when asked, on the window's thread.
bool KzIsOtherProgramsClipboardData(const QMimeData* aSource);

// For a text editor given such a stand-in (by Qt's own paste: the right-click
// menu's, a key, the middle button): whether anyone holds that clipboard
// (asked of the X server only), and a copy of what it holds, read within the
// bound as aWant says (see KzReadOtherProgramsClipboard). nullptr when the
// holder did not answer in time; the person is then told as for the text
// boxes' pastes (KzGuardTextBoxPastes).
bool KzOtherProgramsClipboardOffers(const QMimeData* aSource);
std::unique_ptr<QMimeData> KzCopyOfOtherProgramsClipboard(const QMimeData* aSource, unsigned aWant);

// What the other program handed over.
struct TKzClipboardContent {
    // False: it did not answer one of the questions in time (or the X server
    // could not be reached); nothing else is set.
    bool Answered = false;
    // The MIME types (and X target names) it offers.
    QStringList Formats;
    // Its plain text, when asked for and offered.
    QString Text;
    // Its picture's encoded bytes and their MIME type, when asked for and
    // offered (PNG preferred).
    QByteArray Picture;
    QString PictureFormat;
    // Its rich text by MIME type ("text/html", "text/rtf", "application/rtf",
    // "text/richtext", "text/markdown"), when asked for and offered (HTML as
    // UTF-8), and with kcwFiles its file list ("text/uri-list").
    QHash<QString, QByteArray> Rich;
};

enum TKzClipboardWant : unsigned {
    kcwFormats = 0,
    kcwText = 1,
    kcwPicture = 2,
    kcwRich = 4,
    kcwFiles = 8,
    // Everything a rich-text editor's paste takes.
    kcwPaste = kcwText | kcwPicture | kcwRich | kcwFiles,
};

// How long a question to the clipboard's owner is awaited.
inline constexpr int KzClipboardAnswerTimeoutMs = 3000;
// The most a read takes over (larger content is taken as not offered).
inline constexpr qsizetype KzClipboardMaxBytes = qsizetype(256) << 20;

// Asks the program that holds the clipboard (or the selection) for its
// formats and, as aWant says, its text and picture, on a worker thread; each
// answer is awaited at most aAnswerTimeoutMs. The calling (window) thread
// meanwhile processes its events except the person's input. GUI thread only.
TKzClipboardContent KzReadOtherProgramsClipboard(unsigned aWant,
    int aAnswerTimeoutMs = KzClipboardAnswerTimeoutMs, TKzSelection aWhich = TKzSelection::Clipboard);

// How long a dialog that only offers the clipboard's text as a start waits
// for it.
inline constexpr int KzClipboardPrefillTimeoutMs = 1000;

// The clipboard's content as a paste reads it.
struct TKzClipboardSnapshot {
    // False: another program holds the clipboard and did not answer in time;
    // Data is nullptr then.
    bool Answered = true;
    // Qt's own view of the clipboard (this program holds it, nobody does, or
    // off X11: read at once; valid until the clipboard changes), else Copy.
    // nullptr when there is no clipboard.
    const QMimeData* Data = nullptr;
    std::unique_ptr<QMimeData> Copy;
};

// What a paste reads: Qt's clipboard when reading it asks no other program,
// else a copy of what the other program hands over (as aWant says, see
// KzReadOtherProgramsClipboard), read within the bound. GUI thread only.
TKzClipboardSnapshot KzClipboardForPaste(unsigned aWant, int aAnswerTimeoutMs = KzClipboardAnswerTimeoutMs);

// The clipboard's plain text for a dialog that offers it as a start: another
// program's is awaited at most KzClipboardPrefillTimeoutMs; empty when it
// does not answer by then.
QString KzClipboardTextForPrefill();

// Qt's own text boxes (line edits, text edits, spin boxes, drop-down lists
// one types into) read the clipboard on the window's thread when the person
// pastes (the paste keys), when their right-click menu opens (to offer
// Paste), and the selection when the middle mouse button is let go over
// them. From the call on, unless this program holds the one read, its
// holder is first asked (as above) whether it answers at all; when it does
// not, the key, the menu or the click goes no further and aNoAnswer is
// called with the one that did not answer (to tell the person). Installed
// once for the application; a later call only replaces aNoAnswer. A box that
// reads its pastes itself within the bound (through KzClipboardForPaste) sets
// the property KzPastesBoundedProperty to true: its paste keys pass unasked.
void KzGuardTextBoxPastes(std::function<void(TKzSelection)> aNoAnswer);
inline constexpr const char* KzPastesBoundedProperty = "kzPastesBounded";
