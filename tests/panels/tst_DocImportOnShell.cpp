// Content put into the editors of the real shell when the work does not go
// as planned: a failure while the content goes in takes back all that went
// in (the document as before, nothing half in the undo, the editor takes
// typing) and says so; content dropped on the notes editor is read once the
// drop is over, its progress and questions outside the drop.

#include "DocEditorShellSupport.h"

#include "kz/KzMainThreadCallU.h"
#include "kz/KzProgressU.h"
#include "panels/docedit/mtDocImportU.h"
#include "panels/notes/mtNotesEditorU.h"

#include <QTemporaryDir>
#include <atomic>
#include <stdexcept>

using namespace DocShell;

namespace DocImportShellTest {

const QByteArray kBase
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"><p><t>Before and after</t></p></rvxml>";

QString Write(const QString& aFile, const QByteArray& aBytes)
{
    QFile f(aFile);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(aBytes);
    return aFile;
}

// The pace of the insertions and the progress run's slice hook for one
// test; the program's own again after it.
class TTuning {
public:
    TTuning() = default;
    ~TTuning()
    {
        MtDocImportTuning() = TmtDocImportTuning();
        SetKzSliceHook({});
    }
    TTuning(const TTuning&) = delete;
    TTuning& operator=(const TTuning&) = delete;
    TmtDocImportTuning* operator->() { return &MtDocImportTuning(); }
};

QString Shown(const TEditorHost& h)
{
    return h.H.Ui.Messages.isEmpty() ? QString() : h.H.Ui.Messages.first().Text;
}

} // namespace DocImportShellTest

using namespace DocImportShellTest;

class TestDocImportOnShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A slice that fails, whether in the import or in its progress run: what
    // went in before it goes out again, the undo has no step of it, the
    // person is told that the file was not inserted, and the editor takes
    // typing as one step of the undo.
    void failedSliceTakesBackWhatWentIn_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("message");
        QTest::newRow("in the import")
            << u"import"_qs << u"The file \"slices.html\" cannot be imported: The disk is full."_qs;
        QTest::newRow("in the progress run")
            << u"progress"_qs << u"The file \"slices.html\" cannot be imported: Not enough memory."_qs;
    }
    void failedSliceTakesBackWhatWentIn()
    {
        QFETCH(QString, where);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = Write(dir.filePath(QStringLiteral("slices.html")),
            "<p>One <b>bold</b></p><p>Two</p><ol><li>first</li><li>second</li></ol><p>Three</p><p>Four</p>");
        TTuning tuning;
        tuning->SliceCharacters = 3;
        tuning->SliceMs = 0;
        TEditorHost h;
        h.Load(kBase);
        const QByteArray before = h.Saved();
        const int undoSteps = h.Doc()->availableUndoSteps();
        int slices = 0;
        if (where == u"import")
            tuning->AfterSlice = [&](TKzProgress&) {
                if (++slices == 3)
                    throw std::runtime_error("The disk is full.");
            };
        else
            SetKzSliceHook([&](TKzProgress&) {
                if (++slices == 3)
                    throw Exception(QStringLiteral("Not enough memory."));
            });
        h.Caret(7);
        DropFiles(h.Edit(), { file });
        QTRY_COMPARE(h.H.Ui.Messages.size(), 1);
        QCOMPARE(slices, 3);
        QCOMPARE(Shown(h), message);
        QCOMPARE(h.H.Ui.Messages.first().Flags, unsigned(MB_OK | MB_ICONERROR));
        QCOMPARE(h.Doc()->toPlainText(), u"Before and after"_qs);
        QCOMPARE(h.Saved(), before);
        QCOMPARE(h.Doc()->availableUndoSteps(), undoSteps);
        QVERIFY(!h.Doc()->isRedoAvailable());
        // Typing goes in and is one step of the undo.
        h.Focus();
        h.Caret(7);
        h.Key(QKeySequence(Qt::Key_X));
        QCOMPARE(h.Doc()->toPlainText(), u"Before xand after"_qs);
        QCOMPARE(h.Doc()->availableUndoSteps(), undoSteps + 1);
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(h.Doc()->toPlainText(), u"Before and after"_qs);
    }

    // The map is closed while a file dropped on its document editor is read
    // (the window's thread goes on meanwhile): the reading goes on with the
    // styles the map had, the content is dropped with the editor and
    // nothing is said.
    void editorGoneWhileReading_data()
    {
        QTest::addColumn<bool>("beforeReading"); // else once it is read
        QTest::newRow("before the reading") << true;
        QTest::newRow("after the reading") << false;
    }
    void editorGoneWhileReading()
    {
        QFETCH(bool, beforeReading);
        QTemporaryDir dir;
        // A document in stored form, in the map's first paragraph and text styles.
        const QString file = Write(dir.filePath(QStringLiteral("styled.xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"><p ps=\"0\"><t s=\"0\">Styled</t>"
            "</p></rvxml>");
        TTuning tuning;
        TEditorHost h;
        h.Load(kBase);
        TfrmMMViewCntr* const cntr = h.H.Cntr();
        const QPointer<QTextEdit> edit(h.Edit());
        const auto close
            = [&](TKzProgress&) { KzRunOnMainThreadAndWait([&] { h.H.Main->RemoveMapTab(cntr); }); };
        if (beforeReading)
            tuning->BeforeReading = close;
        else
            tuning->AfterReading = close;
        h.Caret(7);
        DropFiles(edit, { file });
        QTRY_VERIFY(!edit);
        QVERIFY(h.H.Cntr() != cntr);
        QVERIFY2(h.H.Ui.Messages.isEmpty(), qPrintable(Shown(h)));
    }

    // Content dropped on the notes editor is read after the drop: the drop
    // returns before the reading, its question and its insertion; then the
    // content goes in at the place of the drop.
    void notesDropReadAfterTheDrop_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("questions");
        QTest::newRow("HTML") << u"text/html"_qs << QByteArray("<p>dropped <b>words</b></p>") << 0;
        QTest::newRow("HTML with a picture on this computer")
            << u"text/html"_qs << QByteArray("<p>dropped <img src=\"%1\">words</p>") << 1;
        QTest::newRow("RTF") << u"text/rtf"_qs << QByteArray("{\\rtf1 dropped {\\b words}\\par}") << 0;
    }
    void notesDropReadAfterTheDrop()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, content);
        QFETCH(int, questions);
        QTemporaryDir dir;
        const QString picture = Write(dir.filePath(QStringLiteral("green.png")), [] {
            QByteArray png;
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            QImage img(8, 8, QImage::Format_RGB32);
            img.fill(Qt::green);
            img.save(&buf, "PNG");
            return png;
        }());
        TTuning tuning;
        std::atomic<bool> dropReturned { false };
        std::atomic<bool> readInTheDrop { false };
        tuning->AfterReading = [&](TKzProgress&) {
            if (!dropReturned)
                readInTheDrop = true;
        };
        TEditorHost h;
        h.Select(h.A);
        ShellTest::TShellHost::Idle();
        h.H.Act("actTopicNotes")->trigger(); // the notes panel, bound to the topic
        ShellTest::TShellHost::Idle();
        auto* notes = h.H.Main->findChild<TmtNotesEditor*>();
        QVERIFY(notes);
        notes->setPlainText(QStringLiteral("Noted: "));
        QTextCursor c = notes->textCursor();
        c.movePosition(QTextCursor::End);
        notes->setTextCursor(c);
        h.H.Ui.MessageAnswers = { mrNo };
        QMimeData mime;
        if (format == u"text/html" && questions > 0)
            mime.setHtml(QString::fromUtf8(content).arg(QUrl::fromLocalFile(picture).toString()));
        else if (format == u"text/html")
            mime.setHtml(QString::fromUtf8(content));
        else
            mime.setData(format, content);
        DropMime(notes, mime);
        dropReturned = true;
        QVERIFY2(!readInTheDrop, "the content was read inside the drop");
        QVERIFY(h.H.Ui.Messages.isEmpty());
        QCOMPARE(notes->toPlainText(), u"Noted: "_qs);
        QTRY_VERIFY2(notes->toPlainText().contains(u"words"_qs), qPrintable(notes->toPlainText() + Shown(h)));
        QVERIFY(!readInTheDrop);
        QCOMPARE(h.H.Ui.Messages.size(), questions);
        QVERIFY2(notes->toPlainText().startsWith(u"Noted: dropped "_qs), qPrintable(notes->toPlainText()));
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocImportOnShell)
#include "tst_DocImportOnShell.moc"
