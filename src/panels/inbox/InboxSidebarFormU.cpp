/*
 * Loads the inbox notes on a worker thread, shows them as cards and carries every addition, edit
 * and deletion to the database. StartLoad runs a TInboxLoadJob on GLoadThread, and its result
 * comes back through the event loop to LoadFinished, which hands the list to the model. Until then
 * FNoteList is null, and a newly stored note waits in FPendingNotes. Additions and deletions go to
 * the database first and to FNoteList second, so a failed write leaves the cards as they were. The
 * model only points at FNoteList, so Refill has to follow each insertion or removal.
 */
#include "panels/inbox/InboxSidebarFormU.h"
#include "kz/widgets/KzUiUtils.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "kz/KzExceptionReportU.h"
#include "kz/mtUiServices.h"
#include "panels/inbox/InboxDbTypesU.h"
#include "panels/inbox/InboxNoteCaptureFormU.h"
#include "panels/inbox/InboxNotesViewU.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <mutex>
#include <thread>

// ---------------------------------------------------------------- the first load

// What the worker hands to the sidebar. The worker and the queued delivery
// share it; whoever holds it last frees a list nobody took.
struct TInboxLoadJob {
    // Turns null when the sidebar is destroyed, which is how a late delivery learns that nobody
    // wants its list.
    QPointer<TfrmInboxSidebar> Form; // read on the GUI thread only
    // Guards List and Error, which the worker writes and the GUI thread takes.
    std::mutex Lock;
    std::unique_ptr<TInboxNoteList> List;
    QString Error;

    // Runs on the worker thread. It works on locals and takes the lock only to hand them over.
    // Every exception ends here as an error text, because one that left the thread's function
    // would end the program.
    void Run()
    {
        auto list = std::make_unique<TInboxNoteList>();
        QString error;
        try {
            // Asked before the database is opened, because afterwards the answer could be
            // different and the demo notes depend on it.
            const bool existed = QFileInfo::exists(InboxDbFileName());
            TInboxDb& db = GetInboxDb();
            db.LoadNoteList(*list);
            if (!existed)
                AddDemoInboxNotes(*list, db);
        } catch (const std::exception& e) {
            error = InboxDbProblemText(InboxDbFileName(), QString::fromUtf8(e.what()));
            // Drops what was read before the failure. The list is empty but not null, so Deliver
            // still passes the error on.
            list = std::make_unique<TInboxNoteList>();
        } catch (...) {
            error = QStringLiteral("Unknown error");
            list = std::make_unique<TInboxNoteList>();
        }
        std::lock_guard<std::mutex> lock(Lock);
        List = std::move(list);
        Error = error;
    }
    // On the GUI thread.
    void Deliver()
    {
        // Taken out under the lock, while LoadFinished is called after it is released. With the
        // sidebar gone, the list is freed when this function returns.
        std::unique_ptr<TInboxNoteList> list;
        QString error;
        {
            std::lock_guard<std::mutex> lock(Lock);
            list = std::move(List);
            error = Error;
        }
        if (Form && list)
            Form->LoadFinished(std::move(list), error);
    }
};

namespace {
// Belongs to the program, not to a sidebar, so it can outlive the one that started it. It stays
// joinable after its function has ended and must be joined before another thread is assigned to
// it; otherwise std::terminate is called.
std::thread GLoadThread;

int MaxCardHeight() { return TmtFormSupport::ScaleControlSize(200); }

// How often a locked inbox is tried again.
constexpr int LockedRetryMs = 2000;

// The inbox database; a failure to open it says what is wrong in words.
TInboxDb& Db()
{
    try {
        return GetInboxDb();
    } catch (const EKzDatabaseError& e) {
        throw EKzDatabaseError(InboxDbProblemText(InboxDbFileName(), e.Message()));
    }
}

// A write's failure in words.
QString WriteErrorText(const std::exception& aError)
{
    // A text that already starts with these words is passed on unchanged, so an error that Db()
    // has put into words is not wrapped a second time.
    const QString text = QString::fromUtf8(aError.what());
    return text.startsWith(QLatin1String("The inbox file")) ? text
                                                            : InboxDbProblemText(InboxDbFileName(), text);
}
} // namespace

// The join comes first: the worker queues its delivery just before it ends, so after the join the
// call is certain to be in the queue. Must be called on the GUI thread, where the queued call has
// to run.
void TfrmInboxSidebar::WaitForBackgroundLoad()
{
    if (GLoadThread.joinable())
        GLoadThread.join();
    // The delivery of a load that ended is queued: run it now.
    QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
}

// ---------------------------------------------------------------- construction

TfrmInboxSidebar::TfrmInboxSidebar()
    : TfrmBaseSidebar(nullptr)
    , FPendingNotes(std::make_unique<TInboxNoteList>())
{
    setObjectName(QStringLiteral("frmInboxSidebar"));
    setWindowTitle(GetLangStr(QStringLiteral("s_InboxSidebar_Caption")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbInbox"));
    btnNewNote = new QToolButton(bar);
    btnNewNote->setObjectName(QStringLiteral("btnNewNote"));
    btnNewNote->setText(GetLangStr(QStringLiteral("s_InboxSidebar_NewNoteCard")));
    btnNewNote->setAutoRaise(true);
    bar->addWidget(btnNewNote);
    layout->addWidget(bar);

    treeNotes = new TInboxNotesTree(this);
    QFont font = treeNotes->font();
    font.setFamily(QStringLiteral("Segoe UI"));
    font.setPixelSize(ScaleFontSize(16));
    treeNotes->setFont(font);
    FModel = new TInboxNoteModel(this);
    // The model has no access to the database itself; storing an edited text and fetching the rest
    // of a note both go through these two callbacks.
    FModel->OnNoteTextEdited
        = [this](TInboxNote* aNote, const QString& aText) { return NoteTextEdited(aNote, aText); };
    FModel->OnNeedWholeText = [this](TInboxNote* aNote) { return CompleteNote(aNote); };
    treeNotes->setModel(FModel);
    FDelegate = new TInboxCardDelegate(treeNotes, MaxCardHeight());
    treeNotes->setItemDelegate(FDelegate);

    // What keeps the inbox from its database, in place of the notes.
    FProblem = new QFrame(this);
    FProblem->setObjectName(QStringLiteral("pnlInboxProblem"));
    FProblem->setFrameShape(QFrame::StyledPanel);
    auto* problemLayout = new QVBoxLayout(FProblem);
    lblProblem = new QLabel(FProblem);
    lblProblem->setObjectName(QStringLiteral("lblInboxProblem"));
    lblProblem->setWordWrap(true);
    lblProblem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    problemLayout->addWidget(lblProblem);
    btnRetry = new QPushButton(GetLangStr(QStringLiteral("s_InboxSidebar_TryAgain")), FProblem);
    btnRetry->setObjectName(QStringLiteral("btnInboxRetry"));
    problemLayout->addWidget(btnRetry, 0, Qt::AlignLeft);
    FProblem->hide();
    layout->addWidget(FProblem);
    layout->addWidget(treeNotes, 1);
    FRetry = new QTimer(this);
    // Single shot, so no retry fires while a load is running: LoadFinished starts it again after
    // each load that found the database locked.
    FRetry->setSingleShot(true);
    FRetry->setInterval(LockedRetryMs);
    connect(FRetry, &QTimer::timeout, this, [this] { StartLoad(); });
    connect(btnRetry, &QPushButton::clicked, this, [this] {
        FreeInboxDb(); // opened afresh: the file may have been replaced
        StartLoad();
    });

    pmTreeNotes = new QMenu(this);
    pmTreeNotes->setObjectName(QStringLiteral("pmTreeNotes"));
    FActDelete = pmTreeNotes->addAction(GetLangStr(QStringLiteral("s_InboxSidebar_Delete")));
    FActDelete->setObjectName(QStringLiteral("pmiDelete"));

    connect(btnNewNote, &QToolButton::clicked, this, [this] { NewNote(); });
    connect(FActDelete, &QAction::triggered, this, [this] { DeleteSelectedNotes(); });
    connect(treeNotes, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& p) { ShowNotesPopup(p); });
    treeNotes->OnDeleteKey = [this] { DeleteSelectedNotes(); };
    treeNotes->OnInsertKey = [this] { NewNote(); };

    // The result arrives through the event loop, so the constructor ends with an empty tree and
    // FNoteList still null.
    StartLoad();
}

TfrmInboxSidebar::~TfrmInboxSidebar()
{
    // Created without a parent being passed, so it is deleted here. The QPointer is null if the
    // window has gone already.
    if (FCaptureForm)
        delete FCaptureForm.data();
    Forget(this);
}

void TfrmInboxSidebar::StartLoad()
{
    // A load started by the button makes a waiting automatic retry needless.
    FRetry->stop();
    // One load at a time: a sidebar made again after FreeInst waits for the previous one.
    if (GLoadThread.joinable())
        GLoadThread.join();
    auto job = std::make_shared<TInboxLoadJob>();
    // Set before the thread starts, so the worker never touches it.
    job->Form = this;
    GLoadThread = std::thread([job] {
        job->Run();
        // The context is qApp, not the sidebar, so the call runs on the GUI thread even when the
        // sidebar no longer exists; Deliver then drops the list.
        QMetaObject::invokeMethod(
            qApp, [job] { job->Deliver(); }, Qt::QueuedConnection);
    });
}

void TfrmInboxSidebar::LoadFinished(std::unique_ptr<TInboxNoteList> aList, const QString& aError)
{
    // Notes captured meanwhile go on top, unless the load already read them.
    while (FPendingNotes->Count() > 0) {
        // Oldest first, each put at row 0, which keeps the newest on top: pending C, B, A over a
        // loaded X gives A X, then B A X, then C B A X.
        TInboxNote* note = FPendingNotes->Extract(FPendingNotes->Last());
        if (aList->IndexByDbId(note->DbId) >= 0)
            delete note;
        else
            aList->Insert(0, note);
    }
    // A failed load keeps what an earlier one showed.
    if (aError.isEmpty() || !FNoteList) {
        // SetList must follow each replacement, since the model keeps a plain pointer. After a
        // failed first load the list holds just the pending notes, but it is not null, so later
        // notes go straight into it.
        FNoteList = std::move(aList);
        FModel->SetList(FNoteList.get());
    }
    // An empty text hides the panel, so a successful retry clears the earlier message.
    ShowProblem(aError);
    if (!aError.isEmpty() && InboxDbProblemOf(aError) == TInboxDbProblem::Locked)
        FRetry->start();
}

void TfrmInboxSidebar::ShowProblem(const QString& aText)
{
    lblProblem->setText(aText);
    FProblem->setVisible(!aText.isEmpty());
}

QString TfrmInboxSidebar::ProblemText() const
{
    // isVisible also needs the sidebar itself to be shown, so a hidden sidebar gives an empty
    // text.
    return FProblem->isVisible() ? lblProblem->text() : QString();
}

void TfrmInboxSidebar::UIThemeSwitched()
{
    // The cards take the tree's palette, which follows the skin.
    treeNotes->setPalette(palette());
    treeNotes->viewport()->update();
}

// ---------------------------------------------------------------- notes

void TfrmInboxSidebar::AddStoredNoteOnTop(std::unique_ptr<TInboxNote> aNote)
{
    // When storing fails, neither list has been touched and aNote frees the note as the exception
    // leaves.
    try {
        Db().AddInboxNote(*aNote);
    } catch (const EKzDatabaseError& e) {
        throw EKzDatabaseError(WriteErrorText(e));
    }
    if (!FNoteList) {
        FPendingNotes->Insert(0, aNote.release());
        return;
    }
    FNoteList->Insert(0, aNote.release());
    FModel->Refill();
}

void TfrmInboxSidebar::HandleNewNoteCaptured(const QString& aText)
{
    // size() counts UTF-16 units, so an emoji usually counts as two or more. A text of exactly
    // MaxNoteChars passes.
    if (aText.size() > TInboxDb::MaxNoteChars)
        throw Exception(NoteTooLongText(aText.size()));
    auto note = std::make_unique<TInboxNote>();
    note->Notes = aText;
    AddStoredNoteOnTop(std::move(note));
}

void TfrmInboxSidebar::NewNote()
{
    // Called from a button and a key, so the failure is shown here, whereas HandleNewNoteCaptured
    // lets it through to its caller.
    try {
        AddStoredNoteOnTop(std::make_unique<TInboxNote>());
    } catch (const std::exception& e) {
        mtHelper->MsgBoxErr(QString::fromUtf8(e.what()));
        return;
    }
    treeNotes->setFocus();
    // The note is stored but still pending, so there is no row to edit yet.
    if (!FNoteList)
        return;
    // Row 0 is the new note, because AddStoredNoteOnTop has just inserted it there and refilled
    // the model.
    const QModelIndex first = FModel->index(0, 0);
    treeNotes->selectionModel()->clearSelection();
    treeNotes->setCurrentIndex(first);
    treeNotes->scrollToTop();
    treeNotes->edit(first);
}

QString TfrmInboxSidebar::NoteTooLongText(qsizetype aChars)
{
    return QStringLiteral(
        "This note has %1 characters; a note of the inbox holds at most %2. Shorten it, or put "
        "the text into the notes of a topic instead.")
        .arg(aChars)
        .arg(TInboxDb::MaxNoteChars);
}

bool TfrmInboxSidebar::NoteTextEdited(TInboxNote* aNote, const QString& aText)
{
    // The note is changed first because the update writes from the object. Text and flag are kept
    // so that a failed write can put both back.
    const QString old = aNote->Notes;
    const bool complete = aNote->NotesComplete;
    aNote->Notes = aText;
    // aText replaces the whole note. A note held only in part must therefore go through
    // CompleteNote before it is edited, or its unread rest would be lost in the database.
    aNote->NotesComplete = true;
    try {
        Db().UpdateInboxNote(*aNote, QStringLiteral("Notes"));
    } catch (const std::exception& e) {
        aNote->Notes = old;
        aNote->NotesComplete = complete;
        mtHelper->MsgBoxErr(WriteErrorText(e));
        return false;
    }
    return true;
}

bool TfrmInboxSidebar::CompleteNote(TInboxNote* aNote)
{
    if (aNote->NotesComplete)
        return true;
    try {
        Db().CompleteNote(*aNote);
    } catch (const std::exception& e) {
        mtHelper->MsgBoxErr(WriteErrorText(e));
        return false;
    }
    return true;
}

void TfrmInboxSidebar::DeleteSelectedNotes()
{
    if (!FNoteList)
        return;
    // Collected before the question, so exactly the notes counted in it are deleted, even if the
    // selection changes meanwhile.
    const QList<qint64> ids = treeNotes->SelectedDbIds();
    if (ids.isEmpty())
        return;
    if (!mtHelper->MsgBoxConfirm(GetLangStrFmt(QStringLiteral("lngConfirmDelXInboxNotes"), { ids.size() })))
        return;
    bool deleted = false;
    try {
        deleted = Db().DeleteNotesByDbIds(ids);
    } catch (const std::exception& e) {
        mtHelper->MsgBoxErr(WriteErrorText(e));
        return;
    }
    if (!deleted) {
        mtHelper->MsgBoxErr(QStringLiteral("Failed deleting notes!"));
        return;
    }
    FNoteList->DeleteByDbIdList(ids);
    FModel->Refill();
}

void TfrmInboxSidebar::ShowNotesPopup(const QPoint& aPos)
{
    // Invalid over the empty area below the cards. A click on a card that is already selected
    // leaves a multiple selection alone, so Delete still applies to all of it.
    const QModelIndex at = treeNotes->indexAt(aPos);
    // A right click selects the card under the mouse.
    if (at.isValid() && !treeNotes->selectionModel()->isSelected(at))
        treeNotes->setCurrentIndex(at);
    FActDelete->setVisible(FModel->rowCount() > 0);
    RunItemsAfterClose(pmTreeNotes);
    pmTreeNotes->popup(treeNotes->viewport()->mapToGlobal(aPos));
}

// ---------------------------------------------------------------- quick capture

void TfrmInboxSidebar::ShowInboxNoteCaptureForm()
{
    if (!FCaptureForm)
        FCaptureForm = new TfrmInboxNoteCapture();
    FCaptureForm->ShowAndActivate();
}

void TfrmInboxSidebar::InboxNoteCaptureFormFreed() { FCaptureForm = nullptr; }

TfrmInboxNoteCapture* TfrmInboxSidebar::CaptureForm() const { return FCaptureForm; }

// ---------------------------------------------------------------- IInboxForm

bool TfrmInboxSidebar::ReadInboxNoteDragData(
    const QMimeData* aData, QList<qint64>& aDbIds, QStringList& aTexts)
{
    // The two lists run in parallel: aTexts[i] is the text of aDbIds[i]. After a false result they
    // may hold the notes read so far and are not to be used.
    aDbIds.clear();
    aTexts.clear();
    QList<qint64> ids;
    if (!FNoteList || !InboxNoteDrag::Decode(aData, ids))
        return false;
    for (qint64 id : std::as_const(ids)) {
        const int i = FNoteList->IndexByDbId(id);
        if (i < 0)
            continue; // deleted meanwhile
        TInboxNote* note = FNoteList->Items(i);
        // The list may hold only the beginning of a long note, but the drop needs its whole text.
        if (!CompleteNote(note))
            return false;
        aDbIds.append(id);
        aTexts.append(note->Notes);
    }
    // False when every dragged note has been deleted since the drag began.
    return !aDbIds.isEmpty();
}

void TfrmInboxSidebar::RemoveNotesFromInbox(const QList<qint64>& aDbIds)
{
    if (!FNoteList || aDbIds.isEmpty())
        return;
    try {
        Db().DeleteNotesByDbIds(aDbIds);
    } catch (const std::exception& e) {
        // The notes are in the map now; they stay in the inbox too.
        mtHelper->MsgBoxErr(WriteErrorText(e));
        return;
    }
    // Reached only when the database call did not throw, so after an error the cards stay.
    FNoteList->DeleteByDbIdList(aDbIds);
    FModel->Refill();
}
