// What goes wrong between the document editor and its topic never costs the
// person text: a write-back whose writer fails leaves the edits in the editor
// and the map unsaved, a reading that fails halfway shows what came in
// read-only and never writes it back, an import waits for a write-back in
// flight, a save started while another one waits is refused, the editor lets
// go of a topic that was deleted, and a document coming in shows its commands
// disabled.

#include "BrcTest.h"
#include "DocEditorShellSupport.h"

#include "controller/mtAppDocsU.h"
#include "kz/KzProgressU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocImportU.h"
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <atomic>
#include <new>
#include <stdexcept>

namespace DocFaults {

// A write-back timer that fires only when the test calls Fire().
class TTestDocTimer : public TmtDocSaveTimer {
public:
    void Start() override { FActive = true; }
    void Stop() override { FActive = false; }
    bool IsActive() const override { return FActive; }
    void Fire()
    {
        FActive = false;
        OnTimeout();
    }

private:
    bool FActive = false;
};

TTestDocTimer* TestTimer(TfrmDocEditor& aEditor)
{
    auto timer = std::make_unique<TTestDocTimer>();
    TTestDocTimer* raw = timer.get();
    aEditor.SetSaveTimer(std::move(timer));
    return raw;
}

// The text of a stored document ("<none>" without one).
QString StoredText(const TmmTopic* aTopic)
{
    const QByteArray* xml = aTopic ? aTopic->Document().GetDocContent() : nullptr;
    if (!xml)
        return QStringLiteral("<none>");
    QTextDocument d;
    TmmDocXml::Read(*xml, &d);
    return d.toPlainText();
}

// aCount paragraphs "Line 1" and on, in stored form.
QByteArray LongXml(int aCount)
{
    QByteArray xml = "<rvxml version=\"1\">";
    for (int i = 1; i <= aCount; ++i)
        xml += "<p><t>Line " + QByteArray::number(i) + "</t></p>";
    return xml + "</rvxml>";
}

const QByteArray kTwoLines
    = QByteArrayLiteral("<rvxml version=\"1\"><p><t>First</t></p><p><t>Last</t></p></rvxml>");

// The loading's pace for one test: a few characters a slice.
class TSlicedLoading {
public:
    TSlicedLoading()
        : FWas(TfrmDocEditor::LoadTuning())
    {
        TfrmDocEditor::LoadTuning().WholeBytes = 0;
        TfrmDocEditor::LoadTuning().PieceCharacters = 1;
        TfrmDocEditor::LoadTuning().SliceMs = 0;
    }
    ~TSlicedLoading() { TfrmDocEditor::LoadTuning() = FWas; }

private:
    TmtDocLoadTuning FWas;
};

// The import's pace and hooks for one test.
class TImportTuning {
public:
    TImportTuning()
        : FWas(MtDocImportTuning())
    {
    }
    ~TImportTuning() { MtDocImportTuning() = FWas; }
    TmtDocImportTuning* operator->() { return &MtDocImportTuning(); }

private:
    TmtDocImportTuning FWas;
};

class TestDocEditorFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The writer fails: the person is told, the topic keeps what it had,
    // the map is not saved (the file is not written), the edits stay in the
    // editor; once the writer works again, the save stores them.
    void failedWriteBackIsNotSaved()
    {
        DocShell::TEditorHost h;
        h.Load(kTwoLines);
        TfrmDocEditor* editor = h.Editor();
        QVERIFY(editor);
        TTestDocTimer* timer = TestTimer(*editor);
        std::atomic<bool> failing { true };
        timer->OnWriting = [&failing] {
            if (failing)
                throw std::runtime_error("the disk went away");
        };
        h.Key(QKeySequence(Qt::ControlModifier | Qt::Key_End));
        QTest::keyClicks(h.Edit(), QStringLiteral(" kept"));
        timer->Fire();
        QTRY_VERIFY(!editor->IsWritingBack());
        QCOMPARE(h.H.Ui.Messages.size(), 1);
        QVERIFY2(h.H.Ui.Messages.last().Text.contains(QStringLiteral("the disk went away")),
            qPrintable(h.H.Ui.Messages.last().Text));
        QCOMPARE(StoredText(h.B), QStringLiteral("First\nLast"));
        QVERIFY(editor->IsModified());
        QVERIFY(!editor->SaveToTopic(false));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kept.vbrk"));
        QVERIFY(!AppDocs().SaveToFile(h.Map, file, false));
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(StoredText(h.B), QStringLiteral("First\nLast"));
        QCOMPARE(h.Doc()->toPlainText(), QStringLiteral("First\nLast kept"));
        QVERIFY(editor->HasUnstoredEdits());

        failing = false;
        QVERIFY(AppDocs().SaveToFile(h.Map, file, false));
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(StoredText(h.B), QStringLiteral("First\nLast kept"));
        QVERIFY(!editor->HasUnstoredEdits());
        QVERIFY(!editor->IsModified());
    }

    // A reading that fails halfway (memory ran out; the stored form breaks
    // off): what came in stays shown, read-only, with a message; typing
    // changes nothing and the topic keeps its bytes through a forced write.
    void loadFailingHalfwayIsShownReadOnly_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::addColumn<QByteArray>("xml");
        const QByteArray whole = LongXml(40);
        QTest::newRow("memory ran out") << true << whole;
        QTest::newRow("stored form breaks off") << false << whole.left(whole.indexOf("Line 30")) + "<p><t";
    }
    void loadFailingHalfwayIsShownReadOnly()
    {
        QFETCH(bool, throws);
        QFETCH(QByteArray, xml);
        TSlicedLoading sliced;
        int slices = 0;
        if (throws)
            TfrmDocEditor::LoadTuning().BeforeSlice = [&slices] {
                if (++slices == 20)
                    throw std::bad_alloc();
            };
        DocShell::TEditorHost h;
        h.Load(xml);
        TfrmDocEditor* editor = h.Editor();
        QTRY_VERIFY(!editor->IsLoading());
        QVERIFY(editor->IsShownReadOnly());
        QVERIFY(h.Edit()->isReadOnly());
        QVERIFY(!editor->ContentMessage().isEmpty());
        QVERIFY(h.Doc()->toPlainText().startsWith(QStringLiteral("Line 1\nLine 2\n")));
        QVERIFY(!h.Doc()->toPlainText().contains(QStringLiteral("Line 40")));
        QVERIFY(!h.Act(QStringLiteral("actBold"))->isEnabled());
        const QString shown = h.Doc()->toPlainText();
        h.Key(QKeySequence(Qt::ControlModifier | Qt::Key_Home));
        QTest::keyClicks(h.Edit(), QStringLiteral("typed"));
        QCOMPARE(h.Doc()->toPlainText(), shown);
        QVERIFY(!editor->SaveToTopic(true));
        QCOMPARE(*h.B->Document().GetDocContent(), xml);
        QVERIFY(h.Edit()->hasFocus());
    }

    // An edit is due to be written back (its copy being taken) when content
    // goes in: the write-back is stored first, so that a Cancel of the
    // import takes back exactly what went in, and the topic holds the edit,
    // not half the import. The edit held a character the stored form leaves
    // out: it goes out of the document before the import, not between its
    // slices.
    void importWaitsForTheWriteBackInFlight()
    {
        TSlicedLoading sliced;
        TImportTuning tuning;
        tuning->SliceCharacters = 3;
        tuning->SliceMs = 0;
        // The writer holds until it is let go: by the window's first turn
        // while no import has begun, else after the import's first slice.
        QSemaphore letGo;
        std::atomic<bool> importBegan { false };
        tuning->BeforeReading = [&importBegan](TKzProgress&) { importBegan = true; };
        int slices = 0;
        tuning->AfterSlice = [&](TKzProgress& aProgress) {
            if (++slices == 1)
                letGo.release();
            if (slices == 3)
                aProgress.Cancel();
        };
        DocShell::TEditorHost h;
        h.Load(kTwoLines);
        TfrmDocEditor* editor = h.Editor();
        TTestDocTimer* timer = TestTimer(*editor);
        timer->OnWriting = [&letGo] { (void)letGo.tryAcquire(1, 20000); };
        h.Key(QKeySequence(Qt::ControlModifier | Qt::Key_End));
        QTest::keyClicks(h.Edit(), QStringLiteral(" one"));
        h.Edit()->textCursor().insertText(QStringLiteral("\x01two"));
        timer->Fire();
        QVERIFY(editor->IsWritingBack());
        QTimer::singleShot(0, [&] {
            if (!importBegan)
                letGo.release();
        });
        QVERIFY(editor->InsertImported(TmtDocImportSource::Clipboard(TmmRichKind::Html,
            QByteArrayLiteral("<p>Alpha</p><p>Beta</p><p>Gamma</p><p>Delta</p><p>Epsilon</p>"))));
        QCOMPARE(slices, 3);
        QVERIFY(!editor->IsWritingBack());
        QCOMPARE(h.Doc()->toPlainText(), QStringLiteral("First\nLast onetwo"));
        QCOMPARE(StoredText(h.B), QStringLiteral("First\nLast onetwo"));
        QVERIFY(!h.Doc()->isRedoAvailable());
    }

    // A save started while another save waits for the documents' write-back
    // (a timer, the instance channel) is refused; the first one writes the
    // latest text.
    void saveDuringSaveIsRefused()
    {
        DocShell::TEditorHost h;
        h.Load(kTwoLines);
        TfrmDocEditor* editor = h.Editor();
        TTestDocTimer* timer = TestTimer(*editor);
        QSemaphore release;
        timer->OnWriting = [&release] { (void)release.tryAcquire(1, 20000); };
        h.Key(QKeySequence(Qt::ControlModifier | Qt::Key_End));
        QTest::keyClicks(h.Edit(), QStringLiteral(" saved"));
        timer->Fire();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("first.vbrk"));
        const QString second = dir.filePath(QStringLiteral("second.vbrk"));
        int nested = -1;
        QTimer::singleShot(0, [&] {
            nested = AppDocs().SaveToFile(h.Map, second, false) ? 1 : 0;
            release.release();
        });
        QVERIFY(AppDocs().SaveToFile(h.Map, file, false));
        QCOMPARE(nested, 0);
        QVERIFY(!QFileInfo::exists(second));
        QCOMPARE(h.Map->GetFileName(), file);
        QCOMPARE(StoredText(h.B), QStringLiteral("First\nLast saved"));
    }

    // The topic shown is deleted while nothing is selected: its latest
    // text goes into it first (an undo brings it back with the topic), and
    // the editor, empty, takes no typing.
    void deletedTopicIsLetGo()
    {
        DocShell::TEditorHost h;
        h.Load(kTwoLines);
        TfrmDocEditor* editor = h.Editor();
        TestTimer(*editor);
        h.Key(QKeySequence(Qt::ControlModifier | Qt::Key_End));
        QTest::keyClicks(h.Edit(), QStringLiteral(" kept"));
        {
            TmtUpdateScope scope(h.Map);
            h.Map->ClearSelection();
        }
        ShellTest::TShellHost::Idle();
        QVERIFY(editor->IsEditorForTopic(h.B));
        QVERIFY(h.Map->ExecuteCommand(std::make_unique<TmmRemoveTopicCmd>(h.B)));
        ShellTest::TShellHost::Idle();
        QVERIFY(!ShellTest::TopicNamed(h.Map->GetRootTopic(), QStringLiteral("B")));
        QCOMPARE(h.Map->GetSelectedTopicCount(), 0);
        QVERIFY(!editor->Topic());
        QVERIFY(h.Doc()->isEmpty());
        QVERIFY(h.Edit()->isReadOnly());
        h.Focus();
        QTest::keyClicks(h.Edit(), QStringLiteral("lost"));
        QVERIFY(h.Doc()->isEmpty());
        QVERIFY(!editor->IsModified());

        h.H.Act("actEditUndo")->trigger();
        ShellTest::TShellHost::Idle();
        TmmTopic* b = ShellTest::TopicNamed(h.Map->GetRootTopic(), QStringLiteral("B"));
        QVERIFY(b);
        QCOMPARE(StoredText(b), QStringLiteral("First\nLast kept"));
        h.Select(b);
        ShellTest::TShellHost::Idle();
        QVERIFY(editor->IsEditorForTopic(b));
        QVERIFY(!h.Edit()->isReadOnly());
    }

    // While a document comes in, the editor's commands show it read-only;
    // once it is in, they are enabled.
    void commandsAreDisabledWhileLoading()
    {
        TSlicedLoading sliced;
        DocShell::TEditorHost h;
        h.Load(LongXml(200));
        TfrmDocEditor* editor = h.Editor();
        QVERIFY(editor->IsLoading());
        for (const char* n : { "actBold", "actInsertTable", "actPaste", "actReplace" })
            QVERIFY2(!h.Act(QLatin1String(n))->isEnabled(), n);
        QTRY_VERIFY(!editor->IsLoading());
        for (const char* n : { "actBold", "actInsertTable", "actReplace" })
            QVERIFY2(h.Act(QLatin1String(n))->isEnabled(), n);
    }
};

} // namespace DocFaults

using DocFaults::TestDocEditorFaults;
BRC_TEST_MAIN_WIDGETS(TestDocEditorFaults)
#include "tst_docEditorFaults.moc"
