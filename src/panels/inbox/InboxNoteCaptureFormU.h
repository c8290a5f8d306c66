#pragma once

// TfrmInboxNoteCapture ("Send A Note To Inbox"): the small always-on-top
// window that the global capture hot key opens over any program. "&OK" (or
// Ctrl+Enter in the text) sends the trimmed text to the inbox
// (nothing for a blank text) and closes; "&Cancel" (or Esc, pressed and released here) closes.
// The text box takes as many characters as the editor of an inbox card,
// and says so when more is typed or pasted. A note that cannot be stored is
// reported and the window stays open with its text. Closing frees the window and tells the inbox sidebar, so
// the next hot key opens a fresh one. A top-level window without owner. GUI thread only.

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class TfrmInboxNoteCapture : public QWidget {
    Q_OBJECT
public:
    TfrmInboxNoteCapture();
    ~TfrmInboxNoteCapture() override;

    // Shows the window centred on the screen and brings it to the front; over
    // a dialog that waits for its answer, the window waits for its own first,
    // and then never stays minimised. A dialog that opens while the window
    // shows (from the program's own window) waits behind it the same way.
    void ShowAndActivate();
    // "&OK": True when the window closed (the text stored or blank).
    bool Accept();

    QPlainTextEdit* edtNotes;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    bool event(QEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void keyReleaseEvent(QKeyEvent* aEvent) override;
    void changeEvent(QEvent* aEvent) override;
    void closeEvent(QCloseEvent* aEvent) override;

private:
    // Whether a dialog that waits for its answer, not one of this window's
    // own messages, blocks the window.
    bool BlockedByAnother() const;

    bool FEscapePressed = false;
    bool FOverDialogPending = false;
};
