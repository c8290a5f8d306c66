// Content put into the editors of the real shell when the work does not go
// as planned: a failure while the content goes in takes back all that went
// in (the document as before, nothing half in the undo, the editor takes
// typing) and says so; an editor that goes away while the content is read
// takes nothing with it.

#include "DocEditorShellSupport.h"

#include "kz/KzMainThreadCallU.h"
#include "kz/KzProgressU.h"
#include "panels/docedit/mtDocImportU.h"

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
};

BRC_TEST_MAIN_WIDGETS(TestDocImportOnShell)
#include "tst_DocImportOnShell.moc"
