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
// thread (TmtDocLoader), the window answering in between; the editor is
// read-only and unmodified meanwhile, its commands show it, and its state is
// set once the document is in. A key pressed meanwhile brings the rest in
// the same way, the person's input held back, and then goes where the caret
// is: where the person clicked, else where the topic keeps it.
//
// The automatic write-back (TmtDocWriteBack) takes a copy of the document in
// slices on the window's thread, writes the copy on a worker and stores the
// result into the topic on the window's thread; edits made meanwhile stay
// modified and are written by the next write-back. A turn to another topic
// and SaveToTopic (before a save, an export or a close of the map) write the
// latest text the same way and wait for it with the window answering (its
// input held back, a busy cursor shown). A write-back that fails is told to
// the person; the document stays modified and HasUnstoredEdits() says so
// until a write succeeds (a save of the map stops then). One in flight when
// the editor goes away is dropped (the map's close has saved every editor
// before).
//
// Copy and cut put the selection on the clipboard from a copy taken the
// same way (a long selection's copy in slices, the person's input held
// back); its forms are made on a worker (panels/docedit/mtDocClipboardU.h).
// Content that comes in from outside (an import, a drop, a paste) goes in
// in slices as one step of the undo, after a drop is over.
//
// GUI thread only; a failure in the loading or the write-back is reported,
// never passed to the event loop.

#include "kz/widgets/mtTextEditsU.h"
#include "panels/docedit/BaseDocEditorFormU.h"
#include "panels/docedit/mtDocEditorCommandsU.h"
#include "panels/docedit/mtDocLoaderU.h"
#include "panels/docedit/mtDocSaveTimerU.h"

#include <QHash>
#include <QPointer>
#include <QTextEdit>
#include <map>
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
class QTimer;
class TmtDocClipData;
class TmtDocSheetView;
class TmtDocWriteBack;
class TmtDocSlicedUndo;
struct TmtDocStepChange;
struct TmtDocImportSource;
struct TmtDocWritten;

// The document control: hands the keys the editor cares about to its form first.
class TmtDocTextEdit : public TmtTextEdit {
    Q_OBJECT
public:
    explicit TmtDocTextEdit(TfrmDocEditor* aForm);
    // Inserts clipboard-like data at the caret as a paste does.
    void InsertMimeData(const QMimeData* aSource) { insertFromMimeData(aSource); }
    // Pastes the clipboard, another program's read within the bound (see
    // MtDocPasteClipboard); false when nothing was pasted.
    bool PasteClipboard();

protected:
    bool event(QEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void inputMethodEvent(QInputMethodEvent* aEvent) override;
    void focusInEvent(QFocusEvent* aEvent) override;
    void paintEvent(QPaintEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
    bool canInsertFromMimeData(const QMimeData* aSource) const override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* aSource) override;
    void dropEvent(QDropEvent* aEvent) override;

private:
    // Content from outside goes in through the form's import; during a drop
    // the import waits until the drop is over (Qt holds the whole drop in
    // one edit, which would keep the document from being laid out in slices,
    // and a Cancel from taking back all of it).
    void Import(const TmtDocImportSource& aSource);
    // A selection of this editor dragged within it: moved (or copied, with
    // Ctrl) once the drop is over, as one step of the undo.
    bool DropOwnSelection(QDropEvent* aEvent);
    TfrmDocEditor* FForm;
    bool FInDrop = false;
    // A key refused at the paragraph limit was told (see MtDocTypedKeyFits).
    bool FToldLimit = false;
};

class TfrmDocEditor : public TfrmBaseDocEditor {
    Q_OBJECT
public:
    TfrmDocEditor(TdmEditorMapScopeObjects* aMapScopeObjects, QWidget* aParent);
    ~TfrmDocEditor() override;

    bool LoadFromTopic(TMindMap* aMindMap, TmmTopic* aTopic) override;
    // The bound topic left the map (deleted): its document, written into it
    // first, goes out of the editor, which takes no typing until a topic is
    // shown again.
    void TopicLeftMap();
    void FocusEditor() override;
    QIcon GetTabIcon() const override;
    bool IsModified() const override;
    bool SaveToTopic(bool aForced) override;
    // Appends aText at the end, one paragraph per line in the "Normal" style,
    // and writes the document into the topic at once.
    void AppendStringToEditor(const QString& aText) override;
    void FocusEnteredForm() override;

    QTextEdit* Editor() const { return edtDoc; }
    // True while the bound topic's document is shown read-only because what
    // is shown is not the document stored (unreadable, a paragraph cut into
    // pieces, a failure halfway through reading): it is never written back.
    bool IsShownReadOnly() const { return FShownReadOnly; }
    QString ContentMessage() const;

    static TmtDocLoadTuning& LoadTuning() { return TmtDocLoader::Tuning(); }
    // True while the topic's document is still coming into the editor.
    bool IsLoading() const;
    // Brings the rest of the document in, the window answering meanwhile
    // and the person's input held back (a key, a save, an append need it whole).
    void FinishLoad();
    // True while a write-back is in flight (its copy taken, or written on a worker).
    bool IsWritingBack() const;
    // Completes a write-back in flight and stores its result into its
    // topic; the window answers meanwhile (the person's input waits).
    void FinishWriteBack();
    // True while the document holds edits that its topic lacks because
    // their write-back failed (the person was told); a save of the map
    // stops then.
    bool HasUnstoredEdits() const override { return FWriteFailed && !FShownReadOnly && FTopic; }
    // Puts the selection on the clipboard (aCut: and takes it out of the
    // document, one step of the undo): a long one from a copy taken in
    // slices, the window answering and the person's input held back. False
    // when nothing is selected (or, for a cut, the editor is read-only).
    bool CopySelection(bool aCut);
    // True while a copy is taken or its clipboard forms are made.
    bool IsCopying() const;
    // Takes the positions aFrom..aTo out of the document in slices, the
    // window answering and the person's input held back, as one step of
    // the undo.
    void RemoveInSlices(int aFrom, int aTo);
    // Undo (aRedo: Redo) of the editor's commands and keys: a long edit made
    // in slices is taken back (or done again) whole, in slices, the window
    // answering and the person's input held back.
    void UndoRedo(bool aRedo);

    // Replaces the write-back timer (tests drive one by a clock of their own).
    void SetSaveTimer(std::unique_ptr<TmtDocSaveTimer> aTimer);
    TmtDocSaveTimer* SaveTimer() const { return FSaveTimer.get(); }

    // Replace All of the find dialog: every match of its text replaced in
    // slices, the window answering, with progress and Cancel (which leaves
    // the document as it was), as one step of the undo; the count replaced.
    int ReplaceAll();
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
    static QString DocXmlMimeType();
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
    // Starts the automatic write-back of the document (see above); false
    // when there is nothing to write.
    bool StartWriteBack();
    // What a write-back wrote, into its topic (while that is the editor's);
    // a write-back that failed.
    void WrittenBack(const TmtDocWritten& aWritten);
    void WriteBackFailed(TmmTopic* aTopic, const std::exception_ptr& aError);
    // Stores a written document and its counts into the topic.
    void StoreInTopic(const QByteArray& aXml, int aWords, int aChars);
    // The characters the stored form left out go out of the document too,
    // once no sliced work of the editor (an import, a copy) runs.
    void TakeOutUnstorableLater();
    // Takes them out now, the person told; aJoinLastStep: as part of the
    // last step of the undo (the edit that put them in), so that one Undo
    // takes back that edit whole.
    void TakeOutUnstorable(bool aJoinLastStep);
    // The document is in (or the reading ended): the editor's state.
    void LoadEnded(const TmtDocLoadEnd& aEnd);
    // After the edit of the positions aFrom..aTo (aFormatOnly: a change of
    // formats only): the rows of turned text there fit their text
    // (DocTurnedCells), joined to the edit's step.
    void FitTurnedCellsLater(int aFrom, int aTo, bool aFormatOnly);
    void ApplyDefaultStyleTemplate();
    void ShowContentMessage(const QString& aText);
    void EditorFocusEntered();
    bool HandleEditorKey(QKeyEvent* aEvent);
    // The rest of a long edit whose step was undone or redone (aLeft steps).
    void TakeSteps(bool aRedo, int aLeft);
    // After an undo or redo (aStep: the undo's count of commands at the end
    // of the step taken; aChange: what it changed): a step that changed
    // formats only gets back the selection it was made on, as the undo of
    // typing puts the caret back on the text typed. Qt leaves the caret where
    // the step's edit block began (the document's start for most commands).
    void PlaceCaretAfterStep(int aStep, const TmtDocStepChange& aChange);
    // A key that deletes or types over a long selection takes it out in slices
    // first (then types into the same step of the undo); false for any other.
    bool ReplaceLongSelection(QKeyEvent* aEvent);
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
    // The stored document coming in; the write-back.
    TmtDocLoader* FLoader = nullptr;
    TmtDocWriteBack* FWriteBack = nullptr;
    // Marks the steps of long edits in the document's undo (see UndoRedo).
    TmtDocSlicedUndo* FSlicedUndo = nullptr;
    // The clipboard's forms of the last copy, while the clipboard holds them.
    QPointer<TmtDocClipData> FClipData;
    // The program itself changes the document (a load, the default style,
    // an import): no write-back starts, the topic's caret stays.
    bool FProgramEdit = false;
    // See IsShownReadOnly.
    bool FShownReadOnly = false;
    // Work that edits the document in slices as one step of the undo runs
    // (content from outside goes in, Replace All), or a long selection is
    // copied: the document changes only by that work meanwhile.
    bool FSlicedEdit = false;
    bool FCopying = false;
    // Unstorable characters to take out once that work is over.
    bool FTakeOutPending = false;
    // The last write-back failed (see HasUnstoredEdits).
    bool FWriteFailed = false;
    bool FFitPending = false;
    bool FFitFormats = false;
    int FFitFrom = 0;
    int FFitTo = 0;
    // The selection (anchor, position) each step of the undo was made on, by
    // the undo's count of commands at the step's end (PlaceCaretAfterStep).
    std::map<int, std::pair<int, int>> FStepSelections;
};
