// The inbox on real widgets and its real database (Inbox.db in the test's
// per-user data folder): the demo notes of a first start, editing, deleting,
// quick capture, a first load that another program delays, and notes dragged
// onto a map view.

#include "BrcTest.h"

#include "../view/ViewTestHost.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "panels/inbox/InboxDbTypesU.h"
#include "panels/inbox/InboxNoteCaptureFormU.h"
#include "panels/inbox/InboxNotesViewU.h"
#include "panels/inbox/InboxSidebarFormU.h"
#include "panels/mtAppSidebarsU.h"
#include "view/base/BaseForm.h"
#include "view/outline/OutlineViewFormU.h"
#include "view/outline/mtOutlineModel.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace {

const QStringList DemoTexts = {
    QStringLiteral("The Inbox is your scratch pad for random ideas, todos or files that don't fit into any "
                   "mindmap yet."),
    QStringLiteral(
        "You can use drag-and-drop to move (or hold down [Ctrl] to copy) a note to a mindmap (including the "
        "outline view)"),
    QStringLiteral("Double click to edit notes"),
    QStringLiteral(
        "- [Ins] to insert a new note.\r\n- [Del] to delete selected notes.\r\n- [F2] to edit and [Ctrl + "
        "Enter] to save edits."),
    QStringLiteral(
        "No matter in which app you are, anytime you press the [Ctrl + Shift + Alt + I] global hot key, you "
        "can instantly send a note to the Inbox."),
};

// The rows of Inbox.db as another program reads them: "text|tags", newest first.
QStringList DbRows()
{
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(InboxDbFileName().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(
            db, "SELECT Notes, TagsCsv FROM InboxNote ORDER BY DateCreated DESC", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                    + QLatin1Char('|')
                    + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

void DbExec(const char* aSql)
{
    sqlite3* db = nullptr;
    sqlite3_open(InboxDbFileName().toUtf8().constData(), &db);
    sqlite3_exec(db, aSql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The open card editor (an editor that was closed may linger until it is deleted).
TInboxNoteEditor* OpenEditor(QWidget* aTree)
{
    for (TInboxNoteEditor* e : aTree->findChildren<TInboxNoteEditor*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Another program that holds Inbox.db (which then exists: no demo notes) locked
// for aMs milliseconds from its construction, or until Release when aMs is -1.
class TOtherProgramLock {
public:
    explicit TOtherProgramLock(int aMs)
    {
        DbExec("CREATE TABLE IF NOT EXISTS Dummy(x)");
        std::atomic<bool> locked { false };
        FThread = std::thread([this, &locked, aMs] {
            sqlite3* db = nullptr;
            sqlite3_open(InboxDbFileName().toUtf8().constData(), &db);
            sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
            locked = true;
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMs);
            while (!FReleased && (aMs < 0 || std::chrono::steady_clock::now() < end))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        while (!locked)
            std::this_thread::yield();
    }
    ~TOtherProgramLock() { Release(); }
    void Release()
    {
        FReleased = true;
        Join();
    }
    void Join()
    {
        if (FThread.joinable())
            FThread.join();
    }

private:
    std::atomic<bool> FReleased { false };
    std::thread FThread;
};

// The card delegate, counting the cards it measures.
class TCountingCards : public TInboxCardDelegate {
public:
    using TInboxCardDelegate::TInboxCardDelegate;
    mutable int Measured = 0;
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override
    {
        ++Measured;
        return TInboxCardDelegate::sizeHint(aOption, aIndex);
    }
};

QByteArray FileBytes(const QString& aPath)
{
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList CardTexts(TfrmInboxSidebar* aSide)
{
    QStringList texts;
    TInboxNoteModel* m = aSide->NotesModel();
    for (int i = 0; i < m->rowCount(); ++i)
        texts << m->index(i, 0).data(Qt::EditRole).toString();
    return texts;
}

} // namespace

class TestInboxSidebar : public QObject {
    Q_OBJECT
    TmtScriptedUiService FUi;
    std::unique_ptr<TmtUiServiceGuard> FGuard;

    // A program start: a new sidebar whose first load has finished.
    TfrmInboxSidebar* Start()
    {
        TfrmInboxSidebar* side = TfrmInboxSidebar::GetInst();
        side->resize(360, 700);
        side->show();
        TfrmInboxSidebar::WaitForBackgroundLoad();
        return side;
    }
    // A program end.
    void Stop()
    {
        TfrmInboxSidebar::FreeInst();
        TfrmInboxSidebar::WaitForBackgroundLoad();
        FreeInboxDb();
    }
    void FreshStart()
    {
        Stop();
        QFile::remove(InboxDbFileName());
    }
    void SaveShot(QWidget* aWidget, const QString& aName)
    {
        QApplication::processEvents();
        aWidget->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(aName));
    }

private Q_SLOTS:
    void initTestCase() { FGuard = std::make_unique<TmtUiServiceGuard>(&FUi); }
    void init()
    {
        FUi.Messages.clear();
        FUi.MessageAnswers.clear();
        FUi.Toasts.clear();
        FreshStart();
    }
    void cleanupTestCase() { Stop(); }

    void aFirstStartShowsTheFiveDemoNotes()
    {
        TfrmInboxSidebar* side = Start();
        QVERIFY(side->IsLoaded());
        QCOMPARE(CardTexts(side), DemoTexts);
        QStringList expected;
        for (const QString& t : DemoTexts)
            expected << t + QStringLiteral("|DemoTag");
        QCOMPARE(DbRows(), expected);
        SaveShot(side, QStringLiteral("inbox_demo_notes.png"));

        // A second start adds none.
        Stop();
        side = Start();
        QCOMPARE(CardTexts(side).size(), 5);

        // Deleting all of them, then starting again, shows an empty inbox.
        side->NotesTree()->setFocus();
        side->NotesTree()->selectAll();
        FUi.MessageAnswers << mrOk;
        QTest::keyClick(side->NotesTree(), Qt::Key_Delete);
        QCOMPARE(CardTexts(side), QStringList());
        Stop();
        side = Start();
        QCOMPARE(CardTexts(side), QStringList());
        QCOMPARE(DbRows(), QStringList());
    }

    // The card's date sits on a light strip in every skin: in the dark skin
    // (light text on a dark list) the date is still drawn dark, and the note's
    // text light on the dark card.
    void cardDatesReadInTheDarkSkin()
    {
        TfrmInboxSidebar* side = Start();
        QPalette dark = side->NotesTree()->palette();
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
        side->NotesTree()->setPalette(dark);
        side->NotesTree()->clearSelection();
        side->NotesTree()->setCurrentIndex(QModelIndex());
        const QRect card = side->NotesTree()->visualRect(side->NotesModel()->index(0, 0));
        QVERIFY(card.height() > 0);
        QApplication::processEvents();
        const QImage shot = side->NotesTree()->viewport()->grab().toImage();
        SaveShot(side, QStringLiteral("inbox_dark.png"));
        const int line = side->NotesTree()->fontMetrics().height();
        // Darkest pixel of a band of the card, left part, where text starts.
        auto darkest = [&](int aTop, int aHeight) {
            int least = 255;
            for (int y = aTop; y < aTop + aHeight; ++y)
                for (int x = card.left() + 6; x < card.left() + 120; ++x)
                    least = std::min(least, qGray(shot.pixel(x, y)));
            return least;
        };
        auto lightest = [&](int aTop, int aHeight) {
            int most = 0;
            for (int y = aTop; y < aTop + aHeight; ++y)
                for (int x = card.left() + 6; x < card.left() + 120; ++x)
                    most = std::max(most, qGray(shot.pixel(x, y)));
            return most;
        };
        const int dateTop = card.top() + 6;
        QVERIFY2(darkest(dateTop, line) < 0x60, "the date is not drawn dark on its light strip");
        const int bodyTop = card.top() + 6 + line + 8;
        QVERIFY2(lightest(bodyTop, line) > 0xC0, "the note's text is not drawn light on the dark card");
    }

    void deletingFiveNotesAsksWithTheCount()
    {
        TfrmInboxSidebar* side = Start();
        side->NotesTree()->setFocus();
        side->NotesTree()->selectAll();
        FUi.MessageAnswers << mrCancel;
        QTest::keyClick(side->NotesTree(), Qt::Key_Delete);
        QCOMPARE(FUi.Messages.size(), 1);
        QCOMPARE(FUi.Messages[0].Text, QStringLiteral("About to delete 5 note(s), continue?"));
        QCOMPARE(CardTexts(side).size(), 5);
        QCOMPARE(DbRows().size(), 5);

        // Two of them: the second and the fourth card.
        QItemSelectionModel* sel = side->NotesTree()->selectionModel();
        sel->clearSelection();
        sel->select(side->NotesModel()->index(1, 0), QItemSelectionModel::Select);
        sel->select(side->NotesModel()->index(3, 0), QItemSelectionModel::Select);
        FUi.MessageAnswers << mrOk;
        QTest::keyClick(side->NotesTree(), Qt::Key_Delete);
        QCOMPARE(FUi.Messages.last().Text, QStringLiteral("About to delete 2 note(s), continue?"));
        const QStringList left = { DemoTexts[0], DemoTexts[2], DemoTexts[4] };
        QCOMPARE(CardTexts(side), left);
        QCOMPARE(DbRows().size(), 3);
    }

    void editingWritesOnlyTheNotesColumn()
    {
        TfrmInboxSidebar* side = Start();
        // Another program changed the tags meanwhile; an edit of the text leaves them.
        DbExec("UPDATE InboxNote SET TagsCsv = 'Elsewhere'");
        TInboxNotesTree* tree = side->NotesTree();
        tree->setFocus();
        tree->setCurrentIndex(side->NotesModel()->index(2, 0));
        QTest::keyClick(tree, Qt::Key_F2);
        TInboxNoteEditor* editor = OpenEditor(tree);
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("first line"));
        QTest::keyClick(editor, Qt::Key_Return); // Enter breaks the line
        QTest::keyClicks(editor, QStringLiteral("second line"));
        SaveShot(side, QStringLiteral("inbox_editing.png"));
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!OpenEditor(tree));
        QCOMPARE(CardTexts(side)[2], QStringLiteral("first line\nsecond line"));
        QCOMPARE(DbRows()[2], QStringLiteral("first line\nsecond line|Elsewhere"));
        QCOMPARE(DbRows()[0], DemoTexts[0] + QStringLiteral("|Elsewhere"));

        // Esc cancels.
        QTest::keyClick(tree, Qt::Key_F2);
        editor = OpenEditor(tree);
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral(" never"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(CardTexts(side)[2], QStringLiteral("first line\nsecond line"));
    }

    void insKeyAddsAnEmptyNoteInEditMode()
    {
        TfrmInboxSidebar* side = Start();
        side->NotesTree()->setFocus();
        QTest::keyClick(side->NotesTree(), Qt::Key_Insert);
        QCOMPARE(CardTexts(side).size(), 6);
        QCOMPARE(CardTexts(side)[0], QString());
        TInboxNoteEditor* editor = OpenEditor(side->NotesTree());
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("Call Anna"));
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(CardTexts(side)[0], QStringLiteral("Call Anna"));
        QCOMPARE(DbRows()[0], QStringLiteral("Call Anna|"));
    }

    void quickCaptureStoresTrimmedText()
    {
        TfrmInboxSidebar* side = Start();
        side->ShowInboxNoteCaptureForm();
        TfrmInboxNoteCapture* form = side->CaptureForm();
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("Send A Note To Inbox"));
        QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
        QTest::keyClicks(form->edtNotes, QStringLiteral("   "));
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
        QTRY_VERIFY(!side->CaptureForm());
        QCOMPARE(CardTexts(side).size(), 5);

        side->ShowInboxNoteCaptureForm();
        form = side->CaptureForm();
        QTest::keyClicks(form->edtNotes, QStringLiteral("  Buy milk  "));
        SaveShot(form, QStringLiteral("inbox_capture.png"));
        QTest::keyClick(form->edtNotes, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!side->CaptureForm());
        QCOMPARE(CardTexts(side)[0], QStringLiteral("Buy milk"));
        QCOMPARE(DbRows()[0], QStringLiteral("Buy milk|"));

        // Esc closes without storing.
        side->ShowInboxNoteCaptureForm();
        form = side->CaptureForm();
        QTest::keyClicks(form->edtNotes, QStringLiteral("dropped"));
        QTest::keyClick(form->edtNotes, Qt::Key_Escape);
        QTRY_VERIFY(!side->CaptureForm());
        QCOMPARE(CardTexts(side).size(), 6);
    }

    // Esc answers a message that came over the note box or a card being
    // edited; its release then reaches the box, which must keep what was
    // typed. Only an Esc pressed there closes it.
    void escReleasedAfterAMessageKeepsTheNote_data()
    {
        QTest::addColumn<bool>("captureBox");
        QTest::newRow("capture box") << true;
        QTest::newRow("card editor") << false;
    }
    void escReleasedAfterAMessageKeepsTheNote()
    {
        QFETCH(bool, captureBox);
        TfrmInboxSidebar* side = Start();
        QPlainTextEdit* editor = nullptr;
        if (captureBox) {
            side->ShowInboxNoteCaptureForm();
            QVERIFY(side->CaptureForm());
            editor = side->CaptureForm()->edtNotes;
        } else {
            TInboxNotesTree* tree = side->NotesTree();
            tree->setFocus();
            tree->setCurrentIndex(side->NotesModel()->index(1, 0));
            QTest::keyClick(tree, Qt::Key_F2);
            editor = OpenEditor(tree);
        }
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("keep me"));
        QTest::keyRelease(editor, Qt::Key_Escape); // pressed in the message
        QCoreApplication::processEvents();
        if (captureBox)
            QVERIFY(side->CaptureForm());
        else
            QCOMPARE(static_cast<QPlainTextEdit*>(OpenEditor(side->NotesTree())), editor);
        QCOMPARE(editor->toPlainText(), QStringLiteral("keep me"));
        // An Esc pressed there still cancels.
        QTest::keyClick(editor, Qt::Key_Escape);
        if (captureBox)
            QTRY_VERIFY(!side->CaptureForm());
        else
            QTRY_VERIFY(!OpenEditor(side->NotesTree()));
        QCOMPARE(CardTexts(side).size(), 5);
        QCOMPARE(CardTexts(side)[1], DemoTexts[1]);
    }

    // The hot key opens the capture box over a dialog of the program that
    // waits for its answer: the box takes the keys typed into its window and
    // Esc closes it (nothing stored); the dialog is there as before.
    void theCaptureBoxTakesTheKeysOverAModalDialog()
    {
        TfrmInboxSidebar* side = Start();
        QDialog dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        side->ShowInboxNoteCaptureForm();
        TfrmInboxNoteCapture* form = side->CaptureForm();
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        for (const char c : { 'a', 'b', 'c' })
            QTest::keyClick(form->windowHandle(), c);
        QCOMPARE(form->edtNotes->toPlainText(), QStringLiteral("abc"));
        // Minimised by the window manager, it would leave no window that
        // takes a key (it blocks them all): it comes back with its text.
        form->setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(!form->isMinimized());
        QVERIFY(form->isVisible());
        QTest::keyClick(form->windowHandle(), 'd');
        QCOMPARE(form->edtNotes->toPlainText(), QStringLiteral("abcd"));
        QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!side->CaptureForm());
        QCOMPARE(CardTexts(side).size(), 5);
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
    }

    // A dialog that waits for its answer opens while the capture box shows
    // (Paste Special from the program's window): the box keeps its place and
    // its text, takes the keys, and Esc still closes it; the dialog waits
    // behind it and is the one that answers next. (Blocked by the dialog,
    // the box took no key, no click and no close, and with the program's
    // window minimised the dialog was not even on the screen.)
    void aDialogOpenedUnderTheCaptureBoxWaitsForIt()
    {
        TfrmInboxSidebar* side = Start();
        side->ShowInboxNoteCaptureForm();
        TfrmInboxNoteCapture* form = side->CaptureForm();
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTest::keyClick(form->windowHandle(), 'a');
        const QPoint at = form->pos();
        QDialog dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_COMPARE(QApplication::activeModalWidget(), form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->pos(), at);
        QTest::keyClick(form->windowHandle(), 'b');
        QCOMPARE(form->edtNotes->toPlainText(), QStringLiteral("ab"));
        QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!side->CaptureForm());
        QCOMPARE(CardTexts(side).size(), 5);
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
    }

    void capturesDuringASlowFirstLoadAreKept()
    {
        // A first start whose database another program keeps locked for a second.
        Stop();
        TOtherProgramLock other(1000);
        TfrmInboxSidebar* side = TfrmInboxSidebar::GetInst();
        QVERIFY(!side->IsLoaded());
        side->HandleNewNoteCaptured(QStringLiteral("captured while loading"));
        other.Join();
        TfrmInboxSidebar::WaitForBackgroundLoad();
        QVERIFY(side->IsLoaded());
        QCOMPARE(CardTexts(side), QStringList({ QStringLiteral("captured while loading") }));
        QCOMPARE(DbRows(), QStringList({ QStringLiteral("captured while loading|") }));
    }

    void closingDuringTheFirstLoadFreesTheListOnce()
    {
        Stop();
        TOtherProgramLock other(500);
        TfrmInboxSidebar::GetInst();
        TfrmInboxSidebar::FreeInst(); // the load goes on without its form
        QVERIFY(!TfrmInboxSidebar::AccessInstance(0));
        other.Join();
        TfrmInboxSidebar::WaitForBackgroundLoad(); // AddressSanitizer reports a second free
        QVERIFY(!TfrmInboxSidebar::AccessInstance(0));
    }

    // A note far longer than a card (a pasted log, a file's text) costs the
    // list only its beginning, also in the database's own memory; dragged
    // onto a map it goes whole.
    void aHugeNoteIsListedByItsBeginning_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::newRow("one byte a letter") << QStringLiteral("x");
        QTest::newRow("two bytes a letter") << QStringLiteral("\u00E9");
        QTest::newRow("three bytes a letter") << QStringLiteral("\u20AC");
    }
    void aHugeNoteIsListedByItsBeginning()
    {
        QFETCH(QString, letter);
        Start();
        Stop();
        DbExec(
            QStringLiteral("INSERT INTO InboxNote (Notes, NoteType, DateCreated, TagsCsv) VALUES "
                           "(replace(printf('%.*c', 3000000, 'x'), 'x', '%1'), 0, '2999-01-01T00:00:00', '')")
                .arg(letter)
                .toUtf8()
                .constData());
        const sqlite3_int64 before = sqlite3_memory_used();
        sqlite3_memory_highwater(1);
        TfrmInboxSidebar* side = Start();
        QVERIFY(sqlite3_memory_highwater(0) - before < 1000000);
        const TInboxNote* huge = side->NoteList()->Items(0);
        QCOMPARE(huge->Notes, letter.repeated(4096));
        QVERIFY(!huge->NotesComplete);
        SaveShot(side, QStringLiteral("inbox_huge_note.png"));
        TInboxNoteModel* m = side->NotesModel();
        std::unique_ptr<QMimeData> data(m->mimeData({ m->index(0, 0) }));
        QList<qint64> ids;
        QStringList texts;
        QVERIFY(side->ReadInboxNoteDragData(data.get(), ids, texts));
        QCOMPARE(texts.value(0), letter.repeated(3000000));
    }

    // A capture longer than a note may be is refused with the reason; the
    // window stays open with the text, and nothing is stored.
    void aCaptureLongerThanANoteMayBeIsRefused()
    {
        TfrmInboxSidebar* side = Start();
        side->ShowInboxNoteCaptureForm();
        TfrmInboxNoteCapture* form = side->CaptureForm();
        form->edtNotes->setPlainText(QString(TInboxDb::MaxNoteChars + 1, QLatin1Char('y'))); // pasted
        QTest::keyClick(form->edtNotes, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(FUi.Messages.size(), 1);
        QCOMPARE(FUi.Messages[0].Text,
            QStringLiteral(
                "This note has 100001 characters; a note of the inbox holds at most 100000. Shorten it, "
                "or put the text into the notes of a topic instead."));
        QVERIFY(side->CaptureForm() && side->CaptureForm()->isVisible());
        QCOMPARE(form->edtNotes->toPlainText().size(), TInboxDb::MaxNoteChars + 1);
        QCOMPARE(DbRows().size(), 5);
        form->close();
    }

    // The capture window's box takes what a card's editor takes: of a pasted
    // line of 200,000 characters the first 2,048, with the notice; a key
    // beyond is not taken; Tab stays typed text and Esc still closes.
    void theCaptureBoxStopsAtTheNoteEditorsLimit()
    {
        TfrmInboxSidebar* side = Start();
        side->ShowInboxNoteCaptureForm();
        TfrmInboxNoteCapture* form = side->CaptureForm();
        QVERIFY(form);
        QTest::keyClick(form->edtNotes, Qt::Key_Tab);
        QCOMPARE(form->edtNotes->toPlainText(), u"\t"_qs);
        QGuiApplication::clipboard()->setText(QString(200000, u'x'));
        QTest::keyClick(form->edtNotes, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form->edtNotes->toPlainText(), u"\t"_qs + QString(2047, u'x'));
        QCOMPARE(FUi.Toasts.size(), 1);
        QCOMPARE(FUi.Toasts[0].Msg,
            u"The note editor of the inbox takes at most 2048 characters: what would go beyond was not "
            "taken."_qs);
        QTest::keyClicks(form->edtNotes, QStringLiteral("abc"));
        QCOMPARE(form->edtNotes->toPlainText().size(), 2048);
        // The box keeps its place above the buttons.
        QVERIFY(form->edtNotes->geometry().bottom() < form->btnOK->geometry().top());
        QTest::keyClick(form->edtNotes, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!side->CaptureForm());
        QCOMPARE(DbRows()[0], QString(2047, u'x') + u"|"_qs);
    }

    // A note longer than the card editor takes (captured, dropped) is shown
    // whole in the editor and never shortened: ended unchanged it stays as it
    // was, edited it is stored whole.
    void aLongNoteIsNeverCutByItsEditor_data()
    {
        QTest::addColumn<QString>("typed"); // "#" stands for Backspace
        QTest::addColumn<QString>("stored");
        QTest::newRow("ended without a change") << QString() << QString(3000, u'x');
        QTest::newRow("one character deleted") << u"#"_qs << QString(2999, u'x');
        QTest::newRow("one character typed over the last") << u"y"_qs << QString(2999, u'x') + u"y"_qs;
    }
    void aLongNoteIsNeverCutByItsEditor()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Start();
        Stop();
        DbExec("INSERT INTO InboxNote (Notes, NoteType, DateCreated, TagsCsv) VALUES "
               "(printf('%.*c', 3000, 'x'), 0, '2999-01-01T00:00:00', '')");
        TfrmInboxSidebar* side = Start();
        TInboxNotesTree* tree = side->NotesTree();
        tree->setFocus();
        tree->setCurrentIndex(side->NotesModel()->index(0, 0));
        QTest::keyClick(tree, Qt::Key_F2);
        TInboxNoteEditor* editor = OpenEditor(tree);
        QVERIFY(editor);
        QCOMPARE(editor->toPlainText(), QString(3000, u'x'));
        // The panel with the long note open in its editor, to look at.
        const QString shots
            = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
        QDir().mkpath(shots);
        QVERIFY(side->grab().save(QDir(shots).filePath(QStringLiteral("inbox_long_note_editing.png"))));
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        if (typed == u"y"_qs)
            QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
        for (const QChar c : typed) {
            if (c == u'#')
                QTest::keyClick(editor, Qt::Key_Backspace);
            else
                QTest::keyClicks(editor, QString(c));
        }
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!OpenEditor(tree));
        QCOMPARE(CardTexts(side)[0], stored);
        QCOMPARE(DbRows()[0], stored + u"|"_qs);
        QVERIFY(FUi.Toasts.isEmpty());
    }

    // What comes into the card editor stops at 2,048 characters: a key or a
    // line break that would go beyond is not taken, and the first refusal of
    // an edit says so; of a paste, what fits is taken and the notice says the
    // rest was not; what fits is stored.
    void textComingIntoTheNoteEditorStopsAtTheLimit()
    {
        TfrmInboxSidebar* side = Start();
        TInboxNotesTree* tree = side->NotesTree();
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Insert);
        TInboxNoteEditor* editor = OpenEditor(tree);
        QVERIFY(editor);
        const QString notice = u"The note editor of the inbox takes at most 2048 characters: what would go "
                               "beyond was not taken."_qs;
        // Of a paste of 2,050 characters, the first 2,048 are taken.
        QGuiApplication::clipboard()->setText(QString(2046, u'x') + u"abcd"_qs);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor->toPlainText(), QString(2046, u'x') + u"ab"_qs);
        QCOMPARE(FUi.Toasts.size(), 1);
        QCOMPARE(FUi.Toasts[0].Msg, notice);
        QCOMPARE(int(FUi.Toasts[0].Type), int(ntWarning));
        // A key and a line break do not fit; the notice is not repeated.
        QTest::keyClicks(editor, QStringLiteral("c"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(editor->toPlainText(), QString(2046, u'x') + u"ab"_qs);
        QCOMPARE(FUi.Toasts.size(), 1);
        // A paste with nothing that fits is not taken, and says so.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor->toPlainText(), QString(2046, u'x') + u"ab"_qs);
        QCOMPARE(FUi.Toasts.size(), 2);
        QCOMPARE(FUi.Toasts[1].Msg, notice);
        // Over a selection of the same length, the paste fits.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!OpenEditor(tree));
        QCOMPARE(DbRows()[0], QString(2042, u'x') + u"pasted|"_qs);
        QCOMPARE(FUi.Toasts.size(), 2);
    }

    // Typing the beginning of a note far down a long inbox jumps to it and
    // measures only the cards of the page it lands on.
    void findingAFarNoteMeasuresOnlyThePageShown()
    {
        Start();
        Stop();
        DbExec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
               "INSERT INTO InboxNote (Notes, NoteType, DateCreated, TagsCsv) "
               "SELECT printf('Note %05d: call the supplier about order %d', i, i * 7), 0, "
               "strftime('%Y-%m-%dT%H:%M:%S', '2020-01-01', printf('+%d minutes', i)), '' FROM n");
        TfrmInboxSidebar* side = Start();
        TInboxNotesTree* tree = side->NotesTree();
        auto* cards = new TCountingCards(tree, TmtFormSupport::ScaleControlSize(200));
        tree->setItemDelegate(cards);
        QApplication::processEvents();
        tree->setFocus();
        QTRY_VERIFY(tree->hasFocus());
        cards->Measured = 0;
        const int interval = QApplication::keyboardInputInterval();
        QApplication::setKeyboardInputInterval(60000); // the keys make one search however slow the machine
        QTest::keyClicks(tree, QStringLiteral("Note 00123"));
        QApplication::setKeyboardInputInterval(interval);
        // Newest first, after the five demo notes: note 123 is row 5 + 20000 - 123.
        QCOMPARE(tree->currentIndex().row(), 19882);
        QVERIFY(tree->viewport()->rect().intersects(tree->visualRect(tree->currentIndex())));
        QVERIFY2(cards->Measured < 200, qPrintable(QString::number(cards->Measured)));
    }

    // An Inbox.db the inbox cannot use is named with what is wrong and what
    // the person can do; the file is left as it is.
    void anUnusableDatabaseSaysWhatAndWhere_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected"); // %1: the file, %2: where a link leads
        const QString damaged = QStringLiteral(
            "The inbox file %1 is damaged or is not an inbox (%3). Its notes are not shown, and nothing is "
            "written to it. Move the file aside (the inbox then starts a new, empty one) or put back a copy "
            "from a backup, then press Try Again.");
        QTest::newRow("text, not a database") << "text" << damaged;
        QTest::newRow("cut short") << "truncated" << damaged;
        QTest::newRow("another program's database") << "schema" << damaged;
        QTest::newRow("a link to a file elsewhere")
            << "link"
            << QStringLiteral(
                   "The inbox file %1 is a symbolic link to %2, which this program did not make, so "
                   "the inbox does not open it. Remove the link, or put the file itself in its "
                   "place, then press Try Again.");
    }
    void anUnusableDatabaseSaysWhatAndWhere()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        const QString file = InboxDbFileName();
        const QString elsewhere = QDir(QFileInfo(file).absolutePath()).filePath(QStringLiteral("mine.db"));
        if (kind == QLatin1String("text")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("Shopping list: milk, bread, eggs.\n").repeated(200));
        } else if (kind == QLatin1String("truncated")) {
            Start();
            Stop();
            QFile f(file);
            QVERIFY(f.resize(5000)); // the first page and a part of the second
        } else if (kind == QLatin1String("schema")) {
            DbExec("CREATE TABLE Other (x); CREATE VIEW InboxNote AS SELECT x AS Notes FROM Other");
        } else {
            Start();
            Stop();
            QVERIFY(QFile::rename(file, elsewhere));
            QVERIFY(QFile::link(elsewhere, file));
        }
        const QByteArray before = FileBytes(kind == QLatin1String("link") ? elsewhere : file);
        TfrmInboxSidebar* side = Start();
        const QString problem = side->ProblemText();
        QString inner;
        if (const qsizetype open = problem.indexOf(QLatin1String(" (")); open > 0)
            inner = problem.mid(open + 2, problem.indexOf(QLatin1String("). ")) - open - 2);
        QCOMPARE(problem,
            QString(expected)
                .replace(QLatin1String("%1"), file)
                .replace(QLatin1String("%2"), elsewhere)
                .replace(QLatin1String("%3"), inner));
        QVERIFY(!inner.isEmpty() || kind == QLatin1String("link"));
        QCOMPARE(FileBytes(kind == QLatin1String("link") ? elsewhere : file), before);
        QCOMPARE(CardTexts(side), QStringList());
        SaveShot(side, QStringLiteral("inbox_problem_%1.png").arg(kind));
        Stop();
        QFile::remove(file);
        QFile::remove(elsewhere);
    }

    // Another program holds Inbox.db locked longer than a start waits: the
    // inbox says so, tries again, and shows the notes once the lock is gone.
    void aLockedDatabaseIsTriedAgain()
    {
        Start();
        Stop();
        TOtherProgramLock other(-1);
        TfrmInboxSidebar* side = Start();
        QCOMPARE(side->ProblemText(),
            QStringLiteral(
                "The inbox file %1 is locked by another program (another Brindlecove, or a database "
                "tool). The inbox tries again every few seconds; close that program to let it in.")
                .arg(InboxDbFileName()));
        QCOMPARE(CardTexts(side), QStringList());
        SaveShot(side, QStringLiteral("inbox_locked.png"));
        other.Release();
        QTRY_COMPARE_WITH_TIMEOUT(side->ProblemText(), QString(), 20000);
        QCOMPARE(CardTexts(side), DemoTexts);
    }

    void dragPayloadBelongsToThisInstance()
    {
        TfrmInboxSidebar* side = Start();
        TInboxNoteModel* m = side->NotesModel();
        std::unique_ptr<QMimeData> data(m->mimeData({ m->index(3, 0), m->index(1, 0) }));
        QVERIFY(data);
        QList<qint64> ids;
        QStringList texts;
        QVERIFY(side->ReadInboxNoteDragData(data.get(), ids, texts));
        QCOMPARE(texts, QStringList({ DemoTexts[3], DemoTexts[1] }));

        // The same ids with another instance's token, and plain text from another program.
        QByteArray foreign = data->data(QString::fromLatin1(InboxNotesMimeType));
        foreign[10] = char(foreign[10] ^ 0x5A);
        QMimeData other;
        other.setData(QString::fromLatin1(InboxNotesMimeType), foreign);
        QVERIFY(!side->ReadInboxNoteDragData(&other, ids, texts));
        QMimeData text;
        text.setText(QStringLiteral("hello"));
        QVERIFY(!side->ReadInboxNoteDragData(&text, ids, texts));
    }

    void dropOnTheCanvasMakesTopicsAndMovesTheNotes_data()
    {
        QTest::addColumn<bool>("ctrl");
        QTest::newRow("move") << false;
        QTest::newRow("copy with Ctrl") << true;
    }
    void dropOnTheCanvasMakesTopicsAndMovesTheNotes()
    {
        QFETCH(bool, ctrl);
        TfrmInboxSidebar* side = Start();
        auto host = ViewTest::THost::Create(ViewTest::BuildMap(1, 0, 0), QSize(900, 600));
        TmtAppSidebars sidebars;
        TmtApp::Instance().Services().Sidebars = &sidebars;
        TInboxNoteModel* m = side->NotesModel();
        std::unique_ptr<QMimeData> data(m->mimeData({ m->index(2, 0), m->index(4, 0) }));
        const QPoint root = host->ViewportPointOf(host->Map->GetRootTopic());
        const QPoint at(root.x(), 40);
        const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, mods);
        QApplication::sendEvent(host->Viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, mods);
        QApplication::sendEvent(host->Viewport(), &drop);
        TmtApp::Instance().Services().Sidebars = nullptr;

        QStringList floating;
        for (TmtGlyph* g : *host->Map->GetGlyphList())
            if (auto* t = dynamic_cast<TmmTopic*>(g); t && t->IsFloating())
                floating << t->GetText().join(QLatin1Char('\n'));
        QCOMPARE(floating, QStringList({ DemoTexts[2], DemoTexts[4] }));
        const QStringList kept = ctrl ? DemoTexts : QStringList({ DemoTexts[0], DemoTexts[1], DemoTexts[3] });
        QCOMPARE(CardTexts(side), kept);
        QCOMPARE(DbRows().size(), kept.size());
    }

    void dropAboveAnOutlineRowInsertsSiblingsBeforeIt()
    {
        TfrmInboxSidebar* side = Start();
        auto host = ViewTest::THost::Create(ViewTest::BuildMap(2, 0, 0), QSize(900, 600));
        TmtAppSidebars sidebars;
        TmtApp::Instance().Services().Sidebars = &sidebars;
        auto* window = new QWidget;
        window->resize(600, 400);
        auto* outline = new TfrmOutlineView(window, host->Map.get(), nullptr);
        outline->resize(600, 400);
        window->show();
        QApplication::processEvents();
        TmtOutlineTree* tree = outline->treeList();
        TmmTopic* r2 = ViewTest::FindTopic(*host->Map, QStringLiteral("R2"));
        const auto* model = static_cast<TmtOutlineModel*>(tree->model());
        const QRect row = tree->visualRect(model->IndexOf(r2));
        QVERIFY(row.isValid());
        const QPoint above(row.center().x(), row.top() + 1);
        TInboxNoteModel* m = side->NotesModel();
        std::unique_ptr<QMimeData> data(m->mimeData({ m->index(2, 0) }));
        QDragEnterEvent enter(
            above, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(
            above, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QDropEvent drop(
            QPointF(above), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
        TmtApp::Instance().Services().Sidebars = nullptr;

        QStringList mains;
        for (TmmTopic* t = host->Map->GetRootTopic()->GetFirstChild(); t; t = t->GetNextSibling())
            mains << t->GetText().join(QLatin1Char('\n'));
        QCOMPARE(mains, QStringList({ QStringLiteral("R1"), DemoTexts[2], QStringLiteral("R2") }));
        QCOMPARE(CardTexts(side).size(), 4);
        QVERIFY(!CardTexts(side).contains(DemoTexts[2]));
        delete window;
    }
};

BRC_TEST_MAIN_WIDGETS(TestInboxSidebar)
#include "tst_InboxSidebar.moc"
