#pragma once

// The note editor of the document editor: a panel below the document that
// shows the text of one footnote or endnote for editing. Open binds it to
// the note whose mark stands at a position of the document; the text goes
// back into the note (one step of the document's undo) when the panel is
// closed, loses the focus, or Commit is called. A note moved by edits of the
// document is followed; a note deleted meanwhile (an undone insertion among
// them) closes the panel, and a note whose text the document changed (an
// undone edit) is shown again as the document has it.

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
    // After every change of the document: the panel follows its note.
    void FollowDocument();
    void ShowBody(const QByteArray& aBody);

    QTextDocument* FDocument;
    const ImmDocStyleSheet* FSheet;
    QLabel* FCaption;
    QTextEdit* FEdit;
    QTextCursor FPosition;
    // The note's text as the panel last read or wrote it.
    QByteArray FBody;
    bool FOpen = false;
};
