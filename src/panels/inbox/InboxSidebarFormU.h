#pragma once

// TfrmInboxSidebar ("Inbox"): the notes of the inbox as a list of cards,
// newest first. The user adds ("New Note Card" or Ins), edits (double click,
// F2; Ctrl+Enter stores), deletes (Del or "&Delete", after a confirmation)
// and drags notes onto a map, where they become topics (the map views ask
// the inbox through IInboxForm; a drop without Ctrl moves them out of the
// inbox). The quick-capture window (ShowInboxNoteCaptureForm) sends typed
// notes straight into it.
//
// The notes are loaded on a worker thread when the sidebar is created; a
// first start without Inbox.db adds five demo notes. A database that cannot
// be used (damaged, not an inbox, locked by another program, a link) is
// named above the list with what is wrong and what the person can do; a
// locked one is tried again every few seconds, any other on "Try Again". Notes captured before
// the load has finished are stored at once and shown once it has. A sidebar
// destroyed during the load leaves the loaded list to be freed with the
// load; WaitForBackgroundLoad waits for it (the program calls it before
// closing the database).
//
// One instance per program (GetInst / FreeInst), not an observer of maps.
// GUI thread only.

#include "controller/mtPanelIntfU.h"
#include "panels/base/BaseSidebarForm.h"

#include <QPointer>
#include <memory>

class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class TInboxCardDelegate;
class TInboxNoteList;
class TInboxNoteModel;
class TInboxNotesTree;
class TfrmInboxNoteCapture;
struct TInboxLoadJob;

class TfrmInboxSidebar : public TfrmBaseSidebar,
                         public TmtSidebarInstance<TfrmInboxSidebar>,
                         public IInboxForm {
    Q_OBJECT
    friend class TmtSidebarInstance<TfrmInboxSidebar>;
    friend struct TInboxLoadJob;

public:
    ~TfrmInboxSidebar() override;
    static TfrmInboxSidebar* GetInst() { return Instance(); }
    static void FreeInst() { ReleaseInstance(); }
    // Waits until a load started by a sidebar has ended (its result delivered
    // or dropped).
    static void WaitForBackgroundLoad();

    void ClearSidebar() override { }
    void UIThemeSwitched() override;

    // ---- quick capture -------------------------------------------------------------
    // Opens the capture window (created on first use, reused while open) and
    // brings it to the front.
    void ShowInboxNoteCaptureForm();
    void InboxNoteCaptureFormFreed();
    TfrmInboxNoteCapture* CaptureForm() const;
    // Stores a note with aText and shows it at the top. Raises
    // EKzDatabaseError when it cannot be stored, Exception (NoteTooLongText)
    // for a text of more than TInboxDb::MaxNoteChars characters.
    void HandleNewNoteCaptured(const QString& aText);
    static QString NoteTooLongText(qsizetype aChars);

    // ---- user actions ----------------------------------------------------------------
    // A new empty note, stored, at the top and in edit mode.
    void NewNote();
    // Asks "About to delete %d note(s), continue?" and deletes the selected notes.
    void DeleteSelectedNotes();

    // ---- IInboxForm ------------------------------------------------------------------
    bool ReadInboxNoteDragData(const QMimeData* aData, QList<qint64>& aDbIds, QStringList& aTexts) override;
    void RemoveNotesFromInbox(const QList<qint64>& aDbIds) override;

    // ---- state -------------------------------------------------------------------------
    bool IsLoaded() const { return FNoteList != nullptr; }
    // The notes shown (nullptr until the load has finished).
    TInboxNoteList* NoteList() const { return FNoteList.get(); }
    TInboxNotesTree* NotesTree() const { return treeNotes; }
    TInboxNoteModel* NotesModel() const { return FModel; }
    QMenu* NotesPopupMenu() const { return pmTreeNotes; }
    // What keeps the inbox from its database, as shown above the list ("" when nothing).
    QString ProblemText() const;
    // Reads the rest of a note that the list holds only in part; false (and a
    // message) when that failed.
    bool CompleteNote(class TInboxNote* aNote);

private:
    TfrmInboxSidebar();
    void StartLoad();
    void LoadFinished(std::unique_ptr<TInboxNoteList> aList, const QString& aError);
    // Stores aNote (owned from now on) and puts it at the top; before the load
    // has finished it waits in FPendingNotes.
    void AddStoredNoteOnTop(std::unique_ptr<class TInboxNote> aNote);
    bool NoteTextEdited(class TInboxNote* aNote, const QString& aText);
    void ShowNotesPopup(const QPoint& aPos);
    void ShowProblem(const QString& aText);

    std::unique_ptr<TInboxNoteList> FNoteList;
    std::unique_ptr<TInboxNoteList> FPendingNotes; // captured during the load, newest first
    QPointer<TfrmInboxNoteCapture> FCaptureForm;
    TInboxNoteModel* FModel;
    TInboxCardDelegate* FDelegate;
    TInboxNotesTree* treeNotes;
    QToolButton* btnNewNote;
    QMenu* pmTreeNotes;
    QAction* FActDelete;
    QFrame* FProblem;
    QLabel* lblProblem;
    QPushButton* btnRetry;
    // Loads again while another program holds the database locked.
    QTimer* FRetry;
};
