#pragma once

// The base classes of every text editor of the program: each editor built on
// Qt's QTextEdit or QPlainTextEdit is one of these or derives from one.
//
// Qt 6.4's text widgets end the program when they are given mime data that
// holds no format at all: QWidgetTextControl::insertFromMimeData compares the
// first entry of source->formats() with "text/markdown" without asking
// whether the list has one. On X11 that is what the clipboard gives when no
// program owns it (right after logging in, or once the program that copied
// has quit): Ctrl+V, Shift+Insert, a middle click of the empty selection or a
// Paste action that calls paste() brought such data to the widget.
//
// Every way content reaches the widget (those, the context menu's Paste and
// a drop) goes through its virtual insertFromMimeData. Here it refuses, with
// no word, mime data that holds nothing, and canInsertFromMimeData says so
// too. An editor that overrides insertFromMimeData hands what it does not
// take itself on to TmtTextEdit::insertFromMimeData (or
// TmtPlainTextEdit::insertFromMimeData), never to Qt's class directly, which
// would pass the guard by.
//
// The test kz_widgets_tst_mtTextEdits fails on any source that makes or
// derives from Qt's QTextEdit or QPlainTextEdit, or calls their
// insertFromMimeData, outside this unit; shell_tst_pasteEmptyClipboard walks
// every text editor of the running program and pastes nothing into each.
//
// Qt's own paste (the right-click menu's, a key left to Qt, the middle
// button) hands over its stand-in for a clipboard another program holds,
// whose every question waits for that program on the window's thread: here
// it is not asked; what it stands for is read within the bound
// (KzCopyOfOtherProgramsClipboard) and that copy goes through the editor's
// insertFromMimeData as the paste. An editor whose insertFromMimeData reads
// its source before handing it on hands such a stand-in on first
// (KzIsOtherProgramsClipboardData).
//
// Their right-click menu is Qt's standard one, whose entries run their
// command once the menu has closed (RunItemsAfterClose): a paste or an undo
// may wait with the window answering, and Qt deletes that menu when it
// closes.

#include <QPlainTextEdit>
#include <QTextEdit>

class QContextMenuEvent;
class QMimeData;

// True when aSource holds something to insert: it exists and names at least
// one format. Mime data without a format is what Qt 6.4 cannot take.
bool MtMimeHasContent(const QMimeData* aSource);

class TmtTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TmtTextEdit(QWidget* aParent = nullptr);
    explicit TmtTextEdit(const QString& aText, QWidget* aParent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* aSource) const override;
    void insertFromMimeData(const QMimeData* aSource) override;
    void contextMenuEvent(QContextMenuEvent* aEvent) override;
};

class TmtPlainTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TmtPlainTextEdit(QWidget* aParent = nullptr);
    explicit TmtPlainTextEdit(const QString& aText, QWidget* aParent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* aSource) const override;
    void insertFromMimeData(const QMimeData* aSource) override;
    void contextMenuEvent(QContextMenuEvent* aEvent) override;
};
