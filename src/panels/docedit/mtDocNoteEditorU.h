#pragma once

// The note editor of the document editor: a panel below the document that
// shows the text of one footnote or endnote for editing. Open binds it to
// the note whose mark stands at a position of the document; the text goes
// back into the note (one step of the document's undo) when the panel is
// closed, loses the focus, or Commit is called. A note moved by edits of the
// document is followed; a note deleted meanwhile is let go.

#include <QPointer>
#include <QTextCursor>
#include <QWidget>
#include <functional>

class QLabel;
class QTextEdit;
class ImmDocStyleSheet;

class TmtDocNoteEditor : public QWidget {
    Q_OBJECT
public:
    // aSheet: the map's sheet for reading and writing the note's text (not owned).
    TmtDocNoteEditor(QTextDocument* aDocument, const ImmDocStyleSheet* aSheet, QWidget* aParent);

    // Shows the note at aPosition of the document; false when there is none.
    bool Open(int aPosition, const QString& aCaption);
    // Writes the text back when it changed (through OnCommit).
    void Commit();
    void CloseEditor();
    bool IsOpen() const { return isVisible() && FPosition.position() >= 0 && FOpen; }
    QTextEdit* Editor() const { return FEdit; }

    // Replaces the note at aPosition's text with aBody (set by the form).
    std::function<void(int aPosition, const QByteArray& aBody)> OnCommit;
    // The panel closed (the form shows the document's field marks again).
    std::function<void()> OnClosed;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    QTextDocument* FDocument;
    const ImmDocStyleSheet* FSheet;
    QLabel* FCaption;
    QTextEdit* FEdit;
    QTextCursor FPosition;
    bool FOpen = false;
};
