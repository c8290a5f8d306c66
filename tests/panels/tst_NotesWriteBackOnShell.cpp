// Notes typed into the notes panel of the real shell reach their topic when
// the person turns to another topic, saves or closes: long notes are written
// beside the window (copied in slices, written on a worker) and are in the
// topic when the turn is over; a writing that fails is reported and keeps
// the notes in the panel, bound to their topic, until they are written (the
// map is not saved without them, and its close asks); an edit made while
// they are written is written next time.

#include "NotesShellSupport.h"

#include "model/topic/TmmTopic.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThread>
#include <stdexcept>

using NotesShell::TNotesHost;

namespace NotesWriteBackTest {

using NotesShell::TNotesTuning;
using NotesShell::TWorkerHold;

// Notes of more than 20 characters written back in slices of one paragraph each.
void WriteInSlices(TNotesTuning& aTuning)
{
    aTuning->WriteAtOnceCharacters = 20;
    aTuning->PieceCharacters = 10;
    aTuning->SliceMs = 0;
}

// Six paragraphs of 12-point Arial, "two" in bold.
const QByteArray SixParagraphs
    = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Alpha one\\par Bravo {\\b "
      "two}\\par Charlie three\\par Delta four\\par Echo five\\par Foxtrot six}";
const QString SixParagraphsText
    = QStringLiteral("Alpha one\nBravo two\nCharlie three\nDelta four\nEcho five\nFoxtrot six");

QString Lines(QString aText) { return aText.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

QByteArray ReadFile(const QString& aFile)
{
    QFile f(aFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The shell with A's notes stored as SixParagraphs and shown in the notes
// panel, the focus in the notes.
struct TTypingHost : TNotesHost {
    TTypingHost()
    {
        {
            TmtUpdateScope scope(H.Map);
            H.A->AddExtraNotes(SixParagraphs, SixParagraphsText);
        }
        H.Select(H.B);
        ShellTest::TShellHost::Idle();
        H.Select(H.A);
        ShellTest::TShellHost::Idle();
        FocusNotes();
    }
    // The notes panel's command with the focus (the panel floats).
    void FocusNotes()
    {
        H.H.Main->ShowNotesPanel(true, true);
        ShellTest::TShellHost::Idle();
    }
    // The map's canvas focused, as a click into the map does.
    void FocusMap()
    {
        H.H.Main->activateWindow();
        (void)QTest::qWaitForWindowActive(H.H.Main);
        H.H.Canvas()->setFocus(Qt::MouseFocusReason);
        ShellTest::TShellHost::Idle();
    }
    // Types aText at the end of the notes, as the person does (the focus
    // stays in the notes).
    void TypeAtEnd(const QString& aText)
    {
        QTest::keyClick(Notes(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(Notes(), aText);
        ShellTest::TShellHost::Idle();
        QCOMPARE(QApplication::focusWidget(), Notes());
    }
    QString Stored(const TmmTopic* aTopic) const { return Lines(aTopic->GetExtraNotesText()); }
};

} // namespace NotesWriteBackTest

using namespace NotesWriteBackTest;

class TestNotesWriteBackOnShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Typed notes reach the topic at the turn to another topic and at the
    // save, as typed (text, bold, the sizes of 100 % whatever the zoom), and
    // read back so after the map is opened again. Long notes are written
    // on a worker.
    void typedNotesAreStoredAndReadBack_data()
    {
        QTest::addColumn<bool>("sliced");
        QTest::addColumn<int>("zoom");
        QTest::newRow("at once") << false << 100;
        QTest::newRow("in slices") << true << 100;
        QTest::newRow("in slices at 200 %") << true << 200;
    }
    void typedNotesAreStoredAndReadBack()
    {
        QFETCH(bool, sliced);
        QFETCH(int, zoom);
        TNotesTuning tuning;
        if (sliced)
            WriteInSlices(tuning);
        bool onWorker = false;
        tuning->BeforeWriting = [&onWorker] { onWorker = QThread::currentThread() != qApp->thread(); };
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("notes.vbrk"));
        {
            TTypingHost h;
            QVERIFY(h.Side);
            QCOMPARE(Lines(h.Notes()->toPlainText()), SixParagraphsText);
            h.Side->SetEditorZoom(QString::number(zoom));
            h.TypeAtEnd(QStringLiteral(" typed"));

            h.H.Select(h.H.B);
            ShellTest::TShellHost::Idle();
            QCOMPARE(h.Stored(h.H.A),
                QStringLiteral(
                    "Alpha one\nBravo two\nCharlie three\nDelta four\nEcho five\nFoxtrot six typed"));
            QCOMPARE(onWorker, sliced);
            QCOMPARE(h.Side->Topic(), h.H.B);

            // Back to A, more typed, and the map saved.
            h.H.Select(h.H.A);
            ShellTest::TShellHost::Idle();
            h.FocusNotes();
            h.TypeAtEnd(QStringLiteral("!"));
            h.H.H.Ui.FileAnswers << file;
            QVERIFY(h.H.H.Actions->ExecuteAction(QStringLiteral("actFileSaveAs")));
            QVERIFY(h.H.H.Ui.Messages.isEmpty());
            QVERIFY(!h.Notes()->document()->isModified());
            h.Side->SetEditorZoom(QStringLiteral("100"));
            h.H.H.Act("actFileCloseAll")->trigger();
            ShellTest::TShellHost::Idle();
        }
        TNotesHost h; // a fresh shell opens the file
        h.H.H.Ui.FileAnswers << file;
        QVERIFY(h.H.H.Actions->ExecuteAction(QStringLiteral("actFileOpen")));
        ShellTest::TShellHost::Idle();
        TMindMap* map = h.H.H.Map();
        QVERIFY(map && map->GetFileName() == file);
        h.H.Map = map;
        TmmTopic* a = ShellTest::TopicNamed(map->GetRootTopic(), QStringLiteral("A"));
        QVERIFY(a);
        h.H.H.Main->ShowNotesPanel(true, false);
        h.H.Select(a);
        ShellTest::TShellHost::Idle();
        QTRY_COMPARE(Lines(h.Notes()->toPlainText()),
            QStringLiteral("Alpha one\nBravo two\nCharlie three\nDelta four\nEcho five\nFoxtrot six typed!"));
        QCOMPARE(h.Side->Editor()->ZoomPercent(), 100);
        const QTextBlock bravo = h.Notes()->document()->findBlockByNumber(1);
        QCOMPARE(bravo.text(), QStringLiteral("Bravo two"));
        const QTextCharFormat plain = bravo.begin().fragment().charFormat();
        QCOMPARE(plain.fontWeight(), int(QFont::Normal));
        QCOMPARE(plain.fontPointSize(), 12.0);
        QTextCursor two(bravo);
        two.setPosition(bravo.position() + 8); // inside "two"
        QCOMPARE(two.charFormat().fontWeight(), int(QFont::Bold));
        QCOMPARE(two.charFormat().fontPointSize(), 12.0);
    }

    // A writing that fails is reported, leaves the topic's notes as they
    // were and the notes in the panel, modified and bound to their topic;
    // the next turn writes them.
    void failedWritingKeepsTheNotes_data()
    {
        QTest::addColumn<bool>("sliced");
        QTest::newRow("at once") << false;
        QTest::newRow("in slices") << true;
    }
    void failedWritingKeepsTheNotes()
    {
        QFETCH(bool, sliced);
        TNotesTuning tuning;
        if (sliced)
            WriteInSlices(tuning);
        TTypingHost h;
        QVERIFY(h.Side);
        tuning->BeforeWriting = [] { throw std::runtime_error("the disk is full"); };
        h.TypeAtEnd(QStringLiteral(" typed"));

        h.H.Select(h.H.B);
        ShellTest::TShellHost::Idle();
        QCOMPARE(h.H.H.Ui.Messages.size(), 1);
        QCOMPARE(h.Shown(),
            QStringLiteral(
                "The notes of the topic \"A\" could not be written into the map (the disk is full). They "
                "stay in the notes panel and are written again when you turn to another topic, save or "
                "close the map."));
        QCOMPARE(h.H.H.Ui.Messages.first().Flags, unsigned(MB_OK | MB_ICONERROR));
        QCOMPARE(h.Stored(h.H.A), SixParagraphsText);
        QCOMPARE(h.Side->Topic(), h.H.A);
        QVERIFY(h.Notes()->isEnabled());
        QVERIFY(h.Notes()->document()->isModified());
        QCOMPARE(Lines(h.Notes()->toPlainText()), SixParagraphsText + QStringLiteral(" typed"));

        // The writing works again: the next turn writes them and binds the
        // topic turned to.
        tuning->BeforeWriting = nullptr;
        h.H.Select(h.H.Map->GetRootTopic());
        ShellTest::TShellHost::Idle();
        QCOMPARE(h.Stored(h.H.A), SixParagraphsText + QStringLiteral(" typed"));
        QCOMPARE(h.H.H.Ui.Messages.size(), 1);
        QCOMPARE(h.Side->Topic(), h.H.Map->GetRootTopic());
        QVERIFY(!h.Notes()->document()->isModified());
    }

    // Notes that cannot be written never go without a word. Save is
    // refused: the file stays as it was, the map modified, the notes in the
    // panel. Closing the map asks whether to lose them, and Cancel keeps it
    // open with them. Once the writing works, the close asks to save, and
    // after Yes the map opened again holds the notes.
    void unwrittenNotesStopSaveAndClose_data()
    {
        QTest::addColumn<bool>("sliced");
        QTest::newRow("at once") << false;
        QTest::newRow("in slices") << true;
    }
    void unwrittenNotesStopSaveAndClose()
    {
        QFETCH(bool, sliced);
        TNotesTuning tuning;
        if (sliced)
            WriteInSlices(tuning);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("unwritten.vbrk"));
        const QString typed = SixParagraphsText + QStringLiteral(" typed");
        const QString writeFailed = QStringLiteral(
            "The notes of the topic \"A\" could not be written into the map (the disk is full). They "
            "stay in the notes panel and are written again when you turn to another topic, save or "
            "close the map.");
        {
            TTypingHost h;
            QVERIFY(h.Side);
            TmtScriptedUiService& ui = h.H.H.Ui;
            ui.FileAnswers << file;
            QVERIFY(h.H.H.Actions->ExecuteAction(QStringLiteral("actFileSaveAs")));
            const QByteArray before = NotesWriteBackTest::ReadFile(file);
            QVERIFY(!before.isEmpty());
            {
                TmtUpdateScope scope(h.H.Map);
                h.H.B->SetShapeText(QStringLiteral("B2"));
            }
            h.FocusNotes();
            tuning->BeforeWriting = [] { throw std::runtime_error("the disk is full"); };
            h.TypeAtEnd(QStringLiteral(" typed"));

            // Save: refused, with the reason.
            h.H.H.Act("actFileSave")->trigger();
            ShellTest::TShellHost::Idle();
            QCOMPARE(ui.Messages.size(), 2);
            QCOMPARE(ui.Messages[0].Text, writeFailed);
            QVERIFY2(ui.Messages[1].Text.contains(QStringLiteral(
                         "The latest changes of a topic's notes could not be written into the map")),
                qPrintable(ui.Messages[1].Text));
            QVERIFY(ui.Messages[1].Flags & MB_ICONERROR);
            QCOMPARE(NotesWriteBackTest::ReadFile(file), before);
            QVERIFY(h.H.Map->GetIsDirty());
            QCOMPARE(h.Side->Topic(), h.H.A);
            QVERIFY(h.Notes()->document()->isModified());
            QCOMPARE(Lines(h.Notes()->toPlainText()), typed);
            QCOMPARE(h.Stored(h.H.A), SixParagraphsText);

            // Close: asked, and Cancel keeps the map open with the notes.
            ui.Messages.clear();
            ui.MessageAnswers << mrCancel;
            h.H.H.Act("actFileClose")->trigger();
            ShellTest::TShellHost::Idle();
            QCOMPARE(ui.Messages.size(), 2);
            QCOMPARE(ui.Messages[0].Text, writeFailed);
            QCOMPARE(ui.Messages[1].Text,
                QStringLiteral("The latest changes of a topic's notes could not be written into the map. "
                               "Close the map anyway and lose them?"));
            QVERIFY(ui.MessageAnswers.isEmpty());
            QCOMPARE(h.H.H.Map(), h.H.Map);
            QCOMPARE(h.Side->Topic(), h.H.A);
            QVERIFY(h.Notes()->document()->isModified());
            QCOMPARE(Lines(h.Notes()->toPlainText()), typed);
            QCOMPARE(NotesWriteBackTest::ReadFile(file), before);

            // The writing works again: the close asks to save; Yes saves
            // the notes with the map.
            tuning->BeforeWriting = nullptr;
            ui.Messages.clear();
            ui.MessageAnswers << mrYes;
            h.H.H.Act("actFileClose")->trigger();
            ShellTest::TShellHost::Idle();
            QCOMPARE(ui.Messages.size(), 1);
            QCOMPARE(ui.Messages[0].Text,
                QStringLiteral("Content or status has been changed. Do you want to save [unwritten]?"));
            QCOMPARE(h.H.H.Map(), nullptr);
        }
        TNotesHost h; // a fresh shell opens the file
        h.H.H.Ui.FileAnswers << file;
        QVERIFY(h.H.H.Actions->ExecuteAction(QStringLiteral("actFileOpen")));
        ShellTest::TShellHost::Idle();
        TMindMap* map = h.H.H.Map();
        QVERIFY(map && map->GetFileName() == file);
        QCOMPARE(ShellTest::Tree(map->GetRootTopic()), QStringLiteral("Root(A,B2)"));
        TmmTopic* a = ShellTest::TopicNamed(map->GetRootTopic(), QStringLiteral("A"));
        QVERIFY(a);
        QCOMPARE(Lines(a->GetExtraNotesText()), typed);
    }

    // While long notes are written (their copy taken, the worker writing
    // it) the window goes on with its own work: an edit of the notes made
    // then is written right after them, before the turn is over. Deleting
    // their topic or closing the map writes them into the topic first.
    void whileTheNotesAreWritten_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("turn, an edit meanwhile") << QStringLiteral("turn");
        QTest::newRow("the topic deleted") << QStringLiteral("delete");
        QTest::newRow("the map closed") << QStringLiteral("close");
    }
    void whileTheNotesAreWritten()
    {
        QFETCH(QString, step);
        TNotesTuning tuning;
        WriteInSlices(tuning);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("written.vbrk"));
        TTypingHost h;
        QVERIFY(h.Side);
        h.TypeAtEnd(QStringLiteral(" typed"));
        h.H.H.Ui.FileAnswers << file;
        QVERIFY(h.H.H.Actions->ExecuteAction(QStringLiteral("actFileSaveAs")));
        h.FocusNotes();
        h.TypeAtEnd(QStringLiteral(" more"));
        const QString typed = SixParagraphsText + QStringLiteral(" typed more");

        // The worker waits until the window's timer has seen it writing.
        TWorkerHold hold;
        tuning->BeforeWriting = [&hold] { hold.Wait(); };
        bool seen = false;
        QTimer meanwhile;
        QObject::connect(&meanwhile, &QTimer::timeout, [&] {
            if (!hold.Waiting || seen)
                return;
            seen = true;
            if (step == QLatin1String("turn")) {
                QTextCursor c(h.Notes()->document());
                c.movePosition(QTextCursor::End);
                c.insertText(QStringLiteral(" later"));
            }
            hold.Release();
        });
        meanwhile.start(1);
        TmmTopic* a = h.H.A;
        if (step == QLatin1String("turn")) {
            h.H.Select(h.H.B);
        } else if (step == QLatin1String("delete")) {
            h.FocusMap();
            h.H.H.Key(Qt::Key_Delete);
        } else {
            h.H.H.Ui.MessageAnswers << mrYes; // save the changes
            h.H.H.Act("actFileCloseAll")->trigger();
        }
        ShellTest::TShellHost::Idle();
        meanwhile.stop();
        tuning->BeforeWriting = nullptr;
        QVERIFY(seen);

        if (step == QLatin1String("turn")) {
            QVERIFY2(h.H.H.Ui.Messages.isEmpty(), qPrintable(h.Shown()));
            QCOMPARE(h.Stored(a), typed + QStringLiteral(" later"));
            QCOMPARE(h.Side->Topic(), h.H.B);
            h.H.Select(a);
            ShellTest::TShellHost::Idle();
            QCOMPARE(Lines(h.Notes()->toPlainText()), typed + QStringLiteral(" later"));
            QVERIFY(!h.Notes()->document()->isModified());
            return;
        }
        if (step == QLatin1String("delete")) {
            QVERIFY2(h.H.H.Ui.Messages.isEmpty(), qPrintable(h.Shown()));
            QCOMPARE(ShellTest::Tree(h.H.Map->GetRootTopic()), QStringLiteral("Root(B)"));
            QCOMPARE(QApplication::focusWidget(), h.H.H.Canvas());
            h.H.H.Key(Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(ShellTest::Tree(h.H.Map->GetRootTopic()), QStringLiteral("Root(A,B)"));
            QCOMPARE(h.Stored(a), typed);
            return;
        }
        QCOMPARE(h.H.H.Map(), nullptr);
        h.H.H.Ui.FileAnswers << file;
        QVERIFY(h.H.H.Actions->ExecuteAction(QStringLiteral("actFileOpen")));
        ShellTest::TShellHost::Idle();
        QVERIFY(h.H.H.Map());
        TmmTopic* reopened = ShellTest::TopicNamed(h.H.H.Map()->GetRootTopic(), QStringLiteral("A"));
        QVERIFY(reopened);
        QCOMPARE(h.Stored(reopened), typed);
    }
};

BRC_TEST_MAIN_WIDGETS(TestNotesWriteBackOnShell)
#include "tst_NotesWriteBackOnShell.moc"
