#pragma once

// TfrmDocEditor: the editor of a topic's rich-text document. It shows the
// topic's DocContent (stored form: storage/docxml) in a QTextEdit against the
// map-wide style sheet, and writes it back into the topic 1500 ms after the
// first change of a burst (TmtDocSaveTimer), together with the document's word
// and character counts. The caret selection travels with the topic
// (DocEditorSelectStart/Len) and marks the map's MustSaveDataChanged, never
// the map as modified. Typed web addresses become links; Tab and Shift+Tab at
// the start of a list item change its level; dropped Word, RTF, HTML,
// Markdown and text files are imported. Notes and fields, which Qt's layout
// does not know, are drawn by the editor (TmtDocObjectPainter); a note's text
// is edited in the note editor below the document.
//
// Content the reader cannot read (damaged, or another program's format) is
// shown read-only, as far as it could be read, with a message; the topic's
// bytes are then never written over.
//
// A long stored document comes into the editor in slices on the window's
// thread (each one edit, laid out as it goes in), the window answering in
// between; the editor is read-only and unmodified meanwhile, and its state
// is set once the document is in. The automatic write-back takes a copy of
// the document in slices on the window's thread (TmtDocSnapshot: edits made
// until the copy is whole go in with it), writes the copy on a worker and
// stores the result into the topic on the window's thread; edits made
// meanwhile stay modified and are written by the next write-back. A turn to
// another topic and SaveToTopic (before a save, an export or a close of the
// map) write the latest text the same way and wait for it with the window
// answering (its input held back, a busy cursor shown); a write in flight
// is stored first. One in flight when the editor goes away is dropped (the
// map's close has saved every editor before).
//
// GUI thread only; a failure in the loading or the write-back is reported,
// never passed to the event loop.

#include "kz/widgets/mtTextEditsU.h"
#include "panels/docedit/BaseDocEditorFormU.h"
#include "panels/docedit/mtDocEditorCommandsU.h"
#include "panels/docedit/mtDocSaveTimerU.h"

#include <QHash>
#include <QPointer>
#include <QTextEdit>
#include <memory>

class QAction;
class QLabel;
class QMenuBar;
class QMimeData;
class QToolBar;
class TfrmDocEditor;
class TmtDocEditorCommands;
class TmtDocNoteEditor;
class TmtDocObjectPainter;
class TmtDocRuler;
class TmtDocSpellHighlighter;
class TmmDocXmlReader;
class QTimer;
class TmtDocSheetView;
struct TmtDocImportSource;

// The document control: hands the keys the editor cares about to its form first.
class TmtDocTextEdit : public TmtTextEdit {
    Q_OBJECT
public:
    explicit TmtDocTextEdit(TfrmDocEditor* aForm);
    // Inserts clipboard-like data at the caret as a paste does.
    void InsertMimeData(const QMimeData* aSource) { insertFromMimeData(aSource); }

protected:
    bool event(QEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void focusInEvent(QFocusEvent* aEvent) override;
    void paintEvent(QPaintEvent* aEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
    bool canInsertFromMimeData(const QMimeData* aSource) const override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* aSource) override;
    void dropEvent(QDropEvent* aEvent) override;

private:
    // Content from outside goes in through the form's import; during a drop
    // the import waits until the drop is over (Qt holds the whole drop in
    // one edit, which would keep the document from being laid out in slices).
    void Import(const TmtDocImportSource& aSource);
    TfrmDocEditor* FForm;
    bool FInDrop = false;
};

// The pace of showing a topic's stored document, and of the write-back's
// copy of it (pieces and slices alike). The program keeps the defaults;
// tests make the slices small.
struct TmtDocLoadTuning {
    // A stored document of at most this many bytes is shown whole at once.
    qsizetype WholeBytes = 64 * 1024;
    // A longer one comes in pieces of about this many characters (a
    // paragraph or a table is never cut); a slice takes pieces until it has
    // run SliceMs (at least one piece; 0: one piece each).
    int PieceCharacters = 2000;
    int SliceMs = 20;
    // The longest paragraph shown for editing, in characters and runs (0:
    // the editor's limits); a longer one is shown in pieces, read-only.
    qint64 ParagraphCharacters = 0;
    int ParagraphRuns = 0;
};

class TfrmDocEditor : public TfrmBaseDocEditor {
    Q_OBJECT
public:
    TfrmDocEditor(TdmEditorMapScopeObjects* aMapScopeObjects, QWidget* aParent);
    ~TfrmDocEditor() override;

    bool LoadFromTopic(TMindMap* aMindMap, TmmTopic* aTopic) override;
    void FocusEditor() override;
    QIcon GetTabIcon() const override;
    bool IsModified() const override;
    bool SaveToTopic(bool aForced) override;
    // Appends aText at the end, one paragraph per line in the "Normal" style,
    // and writes the document into the topic at once.
    void AppendStringToEditor(const QString& aText) override;
    void FocusEnteredForm() override;

    QTextEdit* Editor() const { return edtDoc; }
    // True while the bound topic's content could not be read (shown read-only).
    bool IsContentUnreadable() const { return FUnreadable; }
    QString ContentMessage() const;

    static TmtDocLoadTuning& LoadTuning();
    // True while the topic's document is still coming into the editor.
    bool IsLoading() const { return FLoader != nullptr; }
    // Reads the rest of the document in at once (a save or an append needs it whole).
    void CompleteLoad();
    // True while a write-back is in flight (its copy being written on a worker).
    bool IsWritingBack() const { return FWriteBack != nullptr; }
    // Completes a write-back in flight and stores its result into its
    // topic; the window answers meanwhile (the person's input waits).
    void FinishWriteBack();

    // Replaces the write-back timer (tests drive one by a clock of their own).
    void SetSaveTimer(std::unique_ptr<TmtDocSaveTimer> aTimer);
    TmtDocSaveTimer* SaveTimer() const { return FSaveTimer.get(); }

    // Inserts aText at the caret (the date-time command, after the format was chosen).
    void InsertDateTimeText(const QString& aText);
    // Tab at the start of a list item: the item's list level by aDelta; false
    // when the caret is not at the start of a list item or text is selected.
    bool ChangeListLevel(int aDelta);
    // Makes the word before the caret a link when it is a web or mail address;
    // typing then goes on in plain text. True when a link was made.
    bool DetectUrlBeforeCaret();
    // Inserts a file's content at the caret by its kind (Word .docx, and .doc
    // through LibreOffice; RTF, HTML, Markdown, text, stored form), read off
    // the window's thread within the editor's limits (panels/docedit/
    // mtDocImportU.h) as one step of the undo. False only when the editor is
    // read-only; content refused or unreadable is told to the person.
    bool ImportFile(const QString& aFileName);
    // The same for any content from outside (a file, the clipboard's HTML...).
    bool InsertImported(const TmtDocImportSource& aSource);
    // The selection in stored form, with its pictures (the editor's own
    // clipboard format, which keeps notes, fields and bookmarks), and the
    // pasting of it at the caret (one undo step; false when unreadable).
    QByteArray SelectionAsDocXml() const;
    bool PasteDocXml(const QByteArray& aXml);
    static QString DocXmlMimeType() { return QStringLiteral("application/x-brindlecove-docxml"); }
    // Inserts RTF at the caret through the program's RTF reader; false for
    // bytes that are no RTF.
    bool ImportRtf(const QByteArray& aRtf);
    // Live spelling on or off (the setting EnableDocLiveSpelling).
    void ApplyLiveSpelling();
    // The editor's commands by object name ("actBold", "actInsertDateTime"...).
    QAction* Action(const QString& aName) const;
    // The command set (formatting, styles, insert and table commands).
    TmtDocEditorCommands* Commands() const { return FCommands; }
    // The note editor below the document, the ruler, the object painter.
    TmtDocNoteEditor* NoteEditor() const { return FNoteEditor; }
    TmtDocRuler* Ruler() const { return FRuler; }
    TmtDocObjectPainter* Objects() const { return FObjects; }
    // Opens the note at the caret in the note editor; false when there is none.
    bool EditNoteAtCaret();
    // "Check Spelling Now": the spelling dialog over the document.
    void CheckSpelling();

    // Called when the editor's control takes the focus and has selected its
    // topic on the map: the container scrolls the topic into view.
    std::function<void()> OnEnsureTopicVisible;

private:
    friend class TmtDocTextEdit;
    TmtDocEditorHost MakeHost();
    void ChooseInsertFile();
    void DoChange();
    void DoSelectionChange();
    void SaveTimerFired();
    struct TWriteBack;
    // Starts the automatic write-back of the document (see above): its copy
    // taken in slices (CopySlice, one per turn of the event loop), then
    // written on a worker (RunWriteBack). False when there is nothing to write.
    bool StartWriteBack();
    void CopySlice();
    void RunWriteBack(const std::shared_ptr<TWriteBack>& aJob);
    void DeliverWriteBack(const std::shared_ptr<TWriteBack>& aJob);
    // The worker's word that the write-back in flight is written.
    Q_INVOKABLE void WriteBackEnded();
    // Waits for a write-back in flight to end, without storing it; the
    // second also lets it go.
    void WaitForWriteBack() const;
    void AbandonWriteBack();
    // Stores a written document and its counts into the topic.
    void StoreInTopic(const QByteArray& aXml, int aWords, int aChars);
    // The pieces of a long document, one slice per turn of the event loop;
    // the end of the loading once it is in.
    void LoadSlice();
    void EndLoad();
    // Stops a document coming in where it is (the editor takes edits again).
    void StopLoading();
    // Takes back the scroll bar policy set for a long document coming in.
    void RestoreScrollBar();
    // After the edit of the positions aFrom..aTo (aFormatOnly: a change of
    // formats only): the rows of turned text there fit their text
    // (DocTurnedCells), joined to the edit's step.
    void FitTurnedCellsLater(int aFrom, int aTo, bool aFormatOnly);
    void ApplyDefaultStyleTemplate();
    void ShowContentMessage(const QString& aText);
    void EditorFocusEntered();
    bool HandleEditorKey(QKeyEvent* aEvent);
    // Enter made a new paragraph at the caret: it does not take over the
    // page break of the paragraph it was split from (one undo step with it).
    void NewParagraphTyped();
    // True when the editor itself answers the key (its commands' keys, Tab
    // in a table): the window's shortcuts then leave it alone.
    bool EditorWantsKey(const QKeyEvent* aEvent) const;
    // Tab in a table: the next cell (a new row after the last one); aBack: the previous cell.
    bool MoveToNextTableCell(bool aBack);
    void ChooseDateTime();
    // The number and format of the "Normal" text style of the sheet (style 0 without one).
    int NormalTextStyle(QTextCharFormat* aFormat) const;

    // The tooltip of the note, field or link under aPos of the viewport ("" for none).
    QString ObjectToolTip(const QPoint& aPos) const;

    TmtDocTextEdit* edtDoc;
    TmtDocObjectPainter* FObjects = nullptr;
    TmtDocNoteEditor* FNoteEditor = nullptr;
    TmtDocRuler* FRuler = nullptr;
    QMenuBar* FMenuBar;
    QToolBar* FToolbarStandard;
    QToolBar* FToolbarFormatting;
    TmtDocEditorCommands* FCommands = nullptr;
    QLabel* FLblMessage;
    std::unique_ptr<TmtDocSaveTimer> FSaveTimer;
    std::unique_ptr<TmtDocSheetView> FSheetView;
    QPointer<TmtDocSpellHighlighter> FSpellHighlighter;
    TmmTopic* FTimerTag = nullptr;
    // The stored document coming in, and the timer of its next slice.
    std::unique_ptr<TmmDocXmlReader> FLoader;
    QTimer* FLoadTimer = nullptr;
    bool FScrollBarForced = false;
    int FLoadSelectStart = -1;
    int FLoadSelectLen = -1;
    std::shared_ptr<TWriteBack> FWriteBack;
    // The timer of the write-back's next slice of copying.
    QTimer* FSnapshotTimer = nullptr;
    bool FLoading = false;
    bool FUnreadable = false;
    bool FFitPending = false;
    bool FFitFormats = false;
    int FFitFrom = 0;
    int FFitTo = 0;
};
