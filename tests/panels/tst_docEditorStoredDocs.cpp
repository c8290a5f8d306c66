// A topic's stored document coming into the document editor and going back
// into the topic: a long document comes in slices, the window answering in
// between, and reads back whole; the automatic write-back writes on a
// worker what the document was when it fired, and an edit made meanwhile is
// written by the next one; a map saved and opened again shows the document
// as it was. The write-back's copy is taken in pieces, and what the person
// typed until it is whole goes in with it; a save of the map and a turn to
// another topic wait for a write-back in flight with the window's events
// running, and store the latest text in the topic it belongs to.

#include "BrcTest.h"
#include "DocEditorShellSupport.h"

#include "controller/mtAppDocsU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QThread>
#include <QTimer>
#include <atomic>

namespace {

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

struct TTwoTopics {
    std::unique_ptr<TMindMap> Map = std::make_unique<TMindMap>(true, true);
    TmmTopic* A = nullptr;
    TmmTopic* B = nullptr;
    TTwoTopics()
    {
        TmtUpdateScope scope(Map.get());
        TmmTopic* root = Map->AddRootTopic();
        root->SetShapeText(QStringLiteral("Central"));
        A = new TmmTopic(Map.get());
        A->SetShapeText(QStringLiteral("Alpha"));
        root->InsertSubTopicBefore(A, nullptr);
        B = new TmmTopic(Map.get());
        B->SetShapeText(QStringLiteral("Beta"));
        root->InsertSubTopicBefore(B, nullptr);
    }
    static void Store(TmmTopic* aTopic, const QByteArray& aXml)
    {
        aTopic->Document().EnsureDocContentObjectIsCreated();
        *aTopic->Document().GetDocContent() = aXml;
    }
    static QString DocText(TmmTopic* aTopic)
    {
        if (!aTopic->Document().GetDocContent())
            return QStringLiteral("<none>");
        QTextDocument d;
        TmmDocXml::Read(*aTopic->Document().GetDocContent(), &d);
        return d.toPlainText();
    }
};

// A heading, a list of two items, a table of one row and a closing paragraph.
const QByteArray kMixedXml
    = QByteArrayLiteral("<rvxml version=\"1\"><p heading=\"1\"><t>Title</t></p>"
                        "<list id=\"1\" style=\"disc\" indent=\"1\"/>"
                        "<p list=\"1\"><t>one</t></p><p list=\"1\"><t>two</t></p>"
                        "<table rows=\"1\" cols=\"2\"><cell r=\"0\" c=\"0\"><p><t>left</t>"
                        "</p></cell><cell r=\"0\" c=\"1\"><p><t>right</t></p></cell>"
                        "</table><p><t>End</t></p></rvxml>");

// aCount paragraphs "Paragraph 1 of the long document" and on, in stored form.
QByteArray LongXml(int aCount)
{
    QByteArray xml = "<rvxml version=\"1\">";
    for (int i = 1; i <= aCount; ++i)
        xml += "<p><t>Paragraph " + QByteArray::number(i) + " of the long document</t></p>";
    return xml + "</rvxml>";
}

QTextTable* FirstStoredTable(QTextDocument* aDoc)
{
    for (QTextBlock b = aDoc->begin(); b.isValid(); b = b.next())
        if (QTextTable* t = QTextCursor(b).currentTable())
            return t;
    return nullptr;
}

// The loading's pace for one test: one block per slice (and the
// write-back's copy one paragraph or table a turn).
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

// The map saved as aFile opened again in place of the one shown; null when
// it could not be closed or opened.
TMindMap* ReopenMap(DocShell::TEditorHost& aHost, const QString& aFile)
{
    if (!AppDocs().CloseActiveViewDocument())
        return nullptr;
    ShellTest::TShellHost::Idle();
    if (!AppDocs().LoadDocFromFile(aFile, false, false))
        return nullptr;
    ShellTest::TShellHost::Idle();
    return aHost.H.Map();
}

} // namespace

class TestDocEditorStoredDocs : public QObject {
    Q_OBJECT
    TmtScriptedUiService FUi;
    std::unique_ptr<TmtUiServiceGuard> FGuard;

    static TTestDocTimer* TestTimer(TfrmDocEditor& aEditor)
    {
        auto timer = std::make_unique<TTestDocTimer>();
        TTestDocTimer* raw = timer.get();
        aEditor.SetSaveTimer(std::move(timer));
        return raw;
    }

    // The map of aHost saved as aFile, closed and opened again: its topic B
    // (null when the map did not come back).
    static TmmTopic* SavedAndOpenedAgain(DocShell::TEditorHost& aHost, const QString& aFile)
    {
        if (!AppDocs().SaveToFile(aHost.Map, aFile, false))
            return nullptr;
        TMindMap* map = ReopenMap(aHost, aFile);
        return map ? ShellTest::TopicNamed(map->GetRootTopic(), QStringLiteral("B")) : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { FGuard = std::make_unique<TmtUiServiceGuard>(&FUi); }

    // The window gets its events back before the document is in; once in,
    // it is the document stored (heading, list, table), editable, unmodified,
    // without undo, the caret where the topic keeps it.
    void longDocumentComesInSlices()
    {
        const TSlicedLoading sliced;
        TTwoTopics f;
        TTwoTopics::Store(f.A, kMixedXml);
        f.A->Document().SetDocEditorSelectStart(2);
        f.A->Document().SetDocEditorSelectLen(3);
        TdmEditorMapScopeObjects scope;
        TfrmDocEditor editor(&scope, nullptr);
        TestTimer(editor);
        editor.resize(500, 300);
        editor.show();
        QTextDocument* doc = editor.Editor()->document();

        QVERIFY(editor.LoadFromTopic(f.Map.get(), f.A));
        QVERIFY(editor.IsLoading());
        QVERIFY(editor.Editor()->isReadOnly());
        QVERIFY(!editor.IsModified());
        QVERIFY(!doc->toPlainText().contains(QStringLiteral("End")));
        QTRY_VERIFY(!editor.IsLoading());

        QTextBlock b = doc->begin();
        QCOMPARE(b.text(), QStringLiteral("Title"));
        QCOMPARE(b.blockFormat().headingLevel(), 1);
        b = b.next();
        QCOMPARE(b.text(), QStringLiteral("one"));
        QVERIFY(b.textList());
        QCOMPARE(b.next().text(), QStringLiteral("two"));
        QCOMPARE(b.next().textList(), b.textList());
        QTextTable* table = FirstStoredTable(doc);
        QVERIFY(table);
        QCOMPARE(table->columns(), 2);
        QCOMPARE(
            QTextCursor(table->cellAt(0, 1).firstCursorPosition()).block().text(), QStringLiteral("right"));
        QCOMPARE(doc->lastBlock().text(), QStringLiteral("End"));
        QVERIFY(!editor.Editor()->isReadOnly());
        QVERIFY(!editor.IsModified());
        QVERIFY(!doc->isUndoAvailable());
        QCOMPARE(editor.Editor()->textCursor().selectedText(), QStringLiteral("tle"));
        // Written back unchanged, byte for byte as when read whole.
        QVERIFY(editor.SaveToTopic(true));
        QTextDocument whole;
        QVERIFY(TmmDocXml::Read(kMixedXml, &whole).Ok);
        QCOMPARE(*f.A->Document().GetDocContent(), TmmDocXml::Write(&whole));
    }

    // Another topic selected while a document comes in: that one shows, and
    // nothing of the first goes into either topic.
    void anotherTopicStopsTheLoading()
    {
        const TSlicedLoading sliced;
        TTwoTopics f;
        const QByteArray longXml = LongXml(50);
        TTwoTopics::Store(f.A, longXml);
        TTwoTopics::Store(f.B, QByteArrayLiteral("<rvxml version=\"1\"><p><t>Beta text</t></p></rvxml>"));
        TfrmDocEditor editor(nullptr, nullptr);
        TTestDocTimer* timer = TestTimer(editor);
        editor.show();
        QVERIFY(editor.LoadFromTopic(f.Map.get(), f.A));
        QVERIFY(editor.IsLoading());
        QVERIFY(editor.LoadFromTopic(f.Map.get(), f.B));
        QTRY_VERIFY(!editor.IsLoading());
        QCOMPARE(editor.Editor()->toPlainText(), QStringLiteral("Beta text"));
        QVERIFY(!editor.Editor()->isReadOnly());
        QVERIFY(!editor.IsModified());
        QVERIFY(!timer->IsActive());
        QCOMPARE(*f.A->Document().GetDocContent(), longXml);
        QCOMPARE(TTwoTopics::DocText(f.B), QStringLiteral("Beta text"));
    }

    // The write-back writes on a worker what the document was when it
    // fired; what is typed meanwhile keeps the editor modified and goes in
    // with the next write-back; one in flight goes into its topic before
    // the editor turns to another.
    void writeBackRunsOffTheWindowThread()
    {
        TTwoTopics f;
        TTwoTopics::Store(f.A, kMixedXml);
        TdmEditorMapScopeObjects scope;
        TfrmDocEditor editor(&scope, nullptr);
        TTestDocTimer* timer = TestTimer(editor);
        editor.show();
        editor.LoadFromTopic(f.Map.get(), f.A);
        QTest::keyClick(editor.Editor(), Qt::Key_End, Qt::ControlModifier);
        // The stored document as read back: its last paragraph.
        const auto lastParagraph = [&f] {
            QTextDocument d;
            TmmDocXml::Read(*f.A->Document().GetDocContent(), &d);
            return d.lastBlock().text();
        };
        std::atomic<QThread*> writer { nullptr };
        std::atomic<bool> writing { false };
        QSemaphore release;
        timer->OnWriting = [&] {
            writer = QThread::currentThread();
            writing = true;
            (void)release.tryAcquire(1, 20000);
        };
        QTest::keyClicks(editor.Editor(), QStringLiteral(" Alpha"));
        QVERIFY(timer->IsActive());
        timer->Fire();
        QVERIFY(editor.IsWritingBack());
        QTRY_VERIFY(writing.load());
        QTest::keyClicks(editor.Editor(), QStringLiteral(" beta"));
        QVERIFY(editor.IsModified());
        QVERIFY(timer->IsActive());
        release.release();
        QTRY_VERIFY(!editor.IsWritingBack());
        QVERIFY(writer.load() != nullptr);
        QVERIFY(writer.load() != QThread::currentThread());
        QCOMPARE(lastParagraph(), QStringLiteral("End Alpha"));
        {
            // The rest of the document went in as it was.
            QTextDocument d;
            QVERIFY(TmmDocXml::Read(*f.A->Document().GetDocContent(), &d).Ok);
            QCOMPARE(d.begin().text(), QStringLiteral("Title"));
            QCOMPARE(d.begin().blockFormat().headingLevel(), 1);
            QVERIFY(d.begin().next().textList());
            QTextTable* table = FirstStoredTable(&d);
            QVERIFY(table);
            QCOMPARE(QTextCursor(table->cellAt(0, 1).firstCursorPosition()).block().text(),
                QStringLiteral("right"));
        }
        // Title one two left right End Alpha
        QCOMPARE(f.A->Document().GetDocWordCount(), 7);
        QVERIFY(editor.IsModified());

        writing = false;
        release.release();
        timer->Fire();
        QTRY_VERIFY(!editor.IsWritingBack());
        QVERIFY(writing.load());
        QCOMPARE(lastParagraph(), QStringLiteral("End Alpha beta"));
        QCOMPARE(f.A->Document().GetDocWordCount(), 8);
        QVERIFY(!editor.IsModified());

        // A write-back in flight goes into its topic before the editor
        // shows another one, and into none other.
        release.release();
        QTest::keyClicks(editor.Editor(), QStringLiteral("!"));
        timer->Fire();
        editor.LoadFromTopic(f.Map.get(), f.B);
        QVERIFY(!editor.IsWritingBack());
        QCOMPARE(lastParagraph(), QStringLiteral("End Alpha beta!"));
        QCOMPARE(TTwoTopics::DocText(f.B), QStringLiteral("<none>"));
        QVERIFY(editor.Editor()->document()->isEmpty());
        QVERIFY(!editor.IsModified());
    }

    // In the program: a topic's long document shown by selecting the topic,
    // the map saved, closed and opened again, the topic selected again: the
    // editor shows the same 2,000 paragraphs, and the document stored is the
    // same bytes.
    void longDocumentComesBackAfterSaveAndReopen()
    {
        const QByteArray longXml = LongXml(2000);
        QVERIFY(longXml.size() > TfrmDocEditor::LoadTuning().WholeBytes);
        DocShell::TEditorHost h;
        h.Load(longXml);
        QTRY_VERIFY(!h.Editor()->IsLoading());
        QVERIFY(!h.Editor()->IsModified());
        QTextDocument* doc = h.Doc();
        QCOMPARE(doc->blockCount(), 2000);
        QCOMPARE(doc->lastBlock().text(), QStringLiteral("Paragraph 2000 of the long document"));
        h.Select(h.A);
        ShellTest::TShellHost::Idle();

        QTemporaryDir dir;
        TmmTopic* b = SavedAndOpenedAgain(h, dir.filePath(QStringLiteral("long.vbrk")));
        QVERIFY(b);
        TMindMap* map = h.H.Map();
        QCOMPARE(*b->Document().GetDocContent(), longXml);
        h.H.Cntr()->ShowDocEditor(false);
        ShellTest::TShellHost::Idle();
        TfrmDocEditor* editor = h.H.Cntr()->findChild<TfrmDocEditor*>();
        QVERIFY(editor);
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(b);
        }
        // The selection is handled before the document is in.
        QVERIFY(editor->IsLoading());
        QTRY_VERIFY(!editor->IsLoading());
        QVERIFY(editor->IsEditorForTopic(b));
        doc = editor->Editor()->document();
        QCOMPARE(doc->blockCount(), 2000);
        QCOMPARE(doc->begin().text(), QStringLiteral("Paragraph 1 of the long document"));
        QCOMPARE(doc->findBlockByNumber(999).text(), QStringLiteral("Paragraph 1000 of the long document"));
        QCOMPARE(doc->lastBlock().text(), QStringLiteral("Paragraph 2000 of the long document"));
        QVERIFY(!editor->IsModified());
    }

    // A stored paragraph longer than the editor takes (40,000 characters or
    // 2,000 runs; a map of an older version, another program's document):
    // selecting its topic shows it read-only with a message, its text whole
    // and in order in pieces no longer than the limit; typing changes
    // nothing, and the map saved and opened again holds the stored document
    // byte for byte. One at the limit loads editable.
    void overlongParagraphIsShownReadOnly_data()
    {
        QTest::addColumn<QByteArray>("runs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readOnly");
        // "abcdefghij" 4,000 times, one character more, or none.
        const QByteArray tens = QByteArray("abcdefghij").repeated(4000);
        QTest::newRow("40,001 characters")
            << QByteArray("<t>" + tens + "k</t>") << QString::fromLatin1(tens + 'k') << true;
        QTest::newRow("40,000 characters")
            << QByteArray("<t>" + tens + "</t>") << QString::fromLatin1(tens) << false;
        // "ab" 1,001 times, bold and plain by turns: 2,002 runs.
        QByteArray turns;
        for (int i = 0; i < 1001; ++i)
            turns += "<t w=\"700\">a</t><t>b</t>";
        QTest::newRow("2,002 runs") << turns << QStringLiteral("ab").repeated(1001) << true;
    }

    void overlongParagraphIsShownReadOnly()
    {
        QFETCH(QByteArray, runs);
        QFETCH(QString, text);
        QFETCH(bool, readOnly);
        const QByteArray xml = "<rvxml version=\"1\"><p><t>Before</t></p><p align=\"j\">" + runs
            + "</p><p><t>After</t></p></rvxml>";
        DocShell::TEditorHost h;
        h.Load(xml);
        QTRY_VERIFY(!h.Editor()->IsLoading());
        QCOMPARE(h.Edit()->isReadOnly(), readOnly);
        QCOMPARE(h.Editor()->ContentMessage().contains(QStringLiteral("shown read-only")), readOnly);
        QTextDocument* doc = h.Doc();
        QCOMPARE(doc->begin().text(), QStringLiteral("Before"));
        QCOMPARE(doc->lastBlock().text(), QStringLiteral("After"));
        QString shown;
        for (QTextBlock b = doc->begin().next(); b != doc->lastBlock(); b = b.next()) {
            QVERIFY2(b.length() - 1 <= 40000, qPrintable(QString::number(b.length())));
            QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
            shown += b.text();
        }
        QCOMPARE(shown, text);
        h.Editor()->grab().save(DocShell::ArtifactPath(QStringLiteral("docedit_overlong_")
            + QString::fromLatin1(QTest::currentDataTag())
                  .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_"))
            + QStringLiteral(".png")));
        if (!readOnly)
            return;

        h.Caret(h.Find(QStringLiteral("After")));
        h.Key(QKeySequence(Qt::Key_X));
        h.Key(QKeySequence(Qt::Key_Return));
        h.Key(QKeySequence(Qt::Key_Backspace));
        QCOMPARE(doc->lastBlock().text(), QStringLiteral("After"));
        QVERIFY(!h.Editor()->IsModified());
        h.Select(h.A);
        ShellTest::TShellHost::Idle();
        QCOMPARE(*h.B->Document().GetDocContent(), xml);

        QTemporaryDir dir;
        TmmTopic* b = SavedAndOpenedAgain(h, dir.filePath(QStringLiteral("overlong.vbrk")));
        QVERIFY(b);
        QCOMPARE(*b->Document().GetDocContent(), xml);
    }

    // A paragraph cut into pieces comes in a piece at a time, each slice one
    // edit (one layout) of at most one piece, a picture and a note counting
    // as one character each; a list item's further pieces are no new items.
    // (The editor's limit lowered to 10 characters.)
    void overlongParagraphComesInPieceByPiece()
    {
        const TSlicedLoading sliced;
        TfrmDocEditor::LoadTuning().ParagraphCharacters = 10;
        TTwoTopics f;
        TTwoTopics::Store(f.A,
            "<rvxml version=\"1\"><list id=\"1\" style=\"disc\" indent=\"1\"/><p list=\"1\" "
            "pb=\"1\"><t>0123456789abcdefghij</t><t w=\"700\">ABCDEFGH</t><field kind=\"page\"/><t>"
            "klmnopqrstuvw</t></p><p><t>End</t></p></rvxml>");
        TfrmDocEditor editor(nullptr, nullptr);
        TestTimer(editor);
        editor.show();
        QTextDocument* doc = editor.Editor()->document();
        int most = 0;
        connect(doc, &QTextDocument::contentsChange, this,
            [&most](int, int, int aAdded) { most = std::max(most, aAdded); });
        QVERIFY(editor.LoadFromTopic(f.Map.get(), f.A));
        QTRY_VERIFY(!editor.IsLoading());
        // A piece and the paragraph's end before it.
        QVERIFY2(most <= 11, qPrintable(QString::number(most)));
        QStringList pieces;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            pieces << b.text().replace(QChar::ObjectReplacementCharacter, QLatin1Char('#'));
        QCOMPARE(pieces,
            QStringList(
                { QStringLiteral("0123456789"), QStringLiteral("abcdefghij"), QStringLiteral("ABCDEFGH#k"),
                    QStringLiteral("lmnopqrstu"), QStringLiteral("vw"), QStringLiteral("End") }));
        QVERIFY(doc->begin().textList());
        QVERIFY(!doc->begin().next().textList());
        QVERIFY(!(doc->begin().next().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore));
        QVERIFY(editor.Editor()->isReadOnly());
    }

    // A write-back fired, its copy taken a paragraph a turn: an X typed at
    // the start (in what is copied already) and a Z at the end (in what is
    // not yet) go in with it; the document stored is the one the person
    // sees, lists, tables and formats as they were, and the editor is left
    // unmodified.
    void editsWhileTheCopyIsTakenGoInWithIt_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("paragraphs") << QByteArray("<rvxml version=\"1\"><p><t>Alpha</t></p><p><t>Beta</t></p>"
                                                  "<p><t>Gamma</t></p></rvxml>")
                                    << QByteArray(
                                           "<rvxml version=\"1\"><p><t>XAlpha</t></p><p><t>Beta</t></p>"
                                           "<p><t>GammaYZ</t></p></rvxml>");
        // One list whose items a paragraph of its own parts.
        QTest::newRow("list parted")
            << QByteArray("<rvxml version=\"1\"><list id=\"1\" style=\"disc\" indent=\"1\"/>"
                          "<p list=\"1\"><t>one</t></p><p><t>between</t></p>"
                          "<p list=\"1\"><t>two</t></p><p><t>End</t></p></rvxml>")
            << QByteArray("<rvxml version=\"1\"><list id=\"1\" style=\"disc\" indent=\"1\"/>"
                          "<p list=\"1\"><t>Xone</t></p><p><t>between</t></p>"
                          "<p list=\"1\"><t>two</t></p><p><t>EndYZ</t></p></rvxml>");
        // A table is never cut: it comes in one piece with what is around it.
        QTest::newRow("table") << QByteArray(
            "<rvxml version=\"1\"><p><t>Before</t></p>"
            "<table rows=\"1\" cols=\"2\"><cell r=\"0\" c=\"0\"><p><t>left</t></p>"
            "</cell><cell r=\"0\" c=\"1\"><p><t>right</t></p></cell></table>"
            "<p><t>After</t></p><p><t>End</t></p></rvxml>")
                               << QByteArray(
                                      "<rvxml version=\"1\"><p><t>XBefore</t></p>"
                                      "<table rows=\"1\" cols=\"2\"><cell r=\"0\" c=\"0\"><p><t>left</t></p>"
                                      "</cell><cell r=\"0\" c=\"1\"><p><t>right</t></p></cell></table>"
                                      "<p><t>After</t></p><p><t>EndYZ</t></p></rvxml>");
        // A note, a picture (the copy takes the picture's data) and a link.
        const QByteArray picture = DocShell::PicturePng().toLatin1();
        QTest::newRow("note, picture, link")
            << QByteArray(
                   "<rvxml version=\"1\"><p><t>Mark</t><note kind=\"f\"><p><t>First note</t></p></note>"
                   "<t> after</t></p><p><img name=\"1\">"
                   + picture
                   + "</img></p>"
                     "<p><t href=\"https://example.org\" u=\"1\">link</t><t> end</t></p></rvxml>")
            << QByteArray(
                   "<rvxml version=\"1\"><p><t>XMark</t><note kind=\"f\"><p><t>First note</t></p></note>"
                   "<t> after</t></p><p><img name=\"1\">"
                   + picture
                   + "</img></p>"
                     "<p><t href=\"https://example.org\" u=\"1\">link</t><t> endYZ</t></p></rvxml>");
        QTest::newRow("heading and bold")
            << QByteArray("<rvxml version=\"1\"><p heading=\"1\"><t>Title</t></p>"
                          "<p align=\"c\"><t w=\"700\">Bold</t><t> plain</t></p></rvxml>")
            << QByteArray("<rvxml version=\"1\"><p heading=\"1\"><t>XTitle</t></p>"
                          "<p align=\"c\"><t w=\"700\">Bold</t><t> plainYZ</t></p></rvxml>");
    }
    void editsWhileTheCopyIsTakenGoInWithIt()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, expected);
        const TSlicedLoading sliced;
        const auto map = std::make_unique<TMindMap>(true, true);
        TmmTopic* topic = nullptr;
        {
            TmtUpdateScope scope(map.get());
            topic = map->AddRootTopic();
            topic->Document().EnsureDocContentObjectIsCreated();
            *topic->Document().GetDocContent() = stored;
        }
        TdmEditorMapScopeObjects scope;
        TfrmDocEditor editor(&scope, nullptr);
        TTestDocTimer* timer = TestTimer(editor);
        editor.show();
        editor.LoadFromTopic(map.get(), topic);
        QTRY_VERIFY(!editor.IsLoading());
        QTextEdit* edit = editor.Editor();
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("Y"));
        timer->Fire();
        QVERIFY(editor.IsWritingBack());
        QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("X"));
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("Z"));
        QTRY_VERIFY(!editor.IsWritingBack());

        QTextDocument read;
        QVERIFY(TmmDocXml::Read(expected, &read).Ok);
        QCOMPARE(*topic->Document().GetDocContent(), TmmDocXml::Write(&read));
        QVERIFY(!editor.IsModified());
    }

    // In the program: typed, the write-back fired and its worker held; typed
    // on; then the map saved, or another topic selected. The worker is let
    // go by a timer of the window, which runs only while the window answers:
    // it must run during the save or the turn. The file saved (read back)
    // or the topic holds both words, the other topic nothing of them.
    void saveOrTurnWaitsWithTheWindowAnswering_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("save") << QStringLiteral("save");
        QTest::newRow("another topic") << QStringLiteral("select");
        QTest::newRow("topic deleted, undone") << QStringLiteral("delete");
    }
    void saveOrTurnWaitsWithTheWindowAnswering()
    {
        QFETCH(QString, action);
        DocShell::TEditorHost h;
        h.Load(QByteArrayLiteral("<rvxml version=\"1\"><p><t>First</t></p><p><t>Last</t></p></rvxml>"));
        TfrmDocEditor* editor = h.Editor();
        QVERIFY(editor);
        TTestDocTimer* timer = TestTimer(*editor);
        QSemaphore release;
        std::atomic<int> writes { 0 };
        std::atomic<bool> heldToTheEnd { false };
        timer->OnWriting = [&] {
            if (++writes == 1)
                heldToTheEnd = !release.tryAcquire(1, 10000);
        };
        h.Key(QKeySequence(Qt::ControlModifier | Qt::Key_End));
        QTest::keyClicks(h.Edit(), QStringLiteral(" one"));
        timer->Fire();
        QTRY_COMPARE(writes.load(), 1);
        QTest::keyClicks(h.Edit(), QStringLiteral(" two"));

        QTimer::singleShot(0, [&release] { release.release(); });
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("written.vbrk"));
        if (action == QLatin1String("save")) {
            QVERIFY(AppDocs().SaveToFile(h.Map, file, false));
        } else if (action == QLatin1String("select")) {
            h.Select(h.A);
        } else {
            h.H.Canvas()->setFocus();
            h.H.Act("actEditDeleteSelected")->trigger();
        }
        QVERIFY(!heldToTheEnd.load());

        if (action == QLatin1String("delete")) {
            ShellTest::TShellHost::Idle();
            QVERIFY(!ShellTest::TopicNamed(h.Map->GetRootTopic(), QStringLiteral("B")));
            h.H.Act("actEditUndo")->trigger();
            ShellTest::TShellHost::Idle();
            TmmTopic* b = ShellTest::TopicNamed(h.Map->GetRootTopic(), QStringLiteral("B"));
            QVERIFY(b);
            QCOMPARE(TTwoTopics::DocText(b), QStringLiteral("First\nLast one two"));
        } else if (action == QLatin1String("save")) {
            TMindMap* map = ReopenMap(h, file);
            QVERIFY(map);
            QCOMPARE(TTwoTopics::DocText(ShellTest::TopicNamed(map->GetRootTopic(), QStringLiteral("B"))),
                QStringLiteral("First\nLast one two"));
            QCOMPARE(TTwoTopics::DocText(ShellTest::TopicNamed(map->GetRootTopic(), QStringLiteral("A"))),
                QStringLiteral("<none>"));
        } else {
            QVERIFY(editor->IsEditorForTopic(h.A));
            QCOMPARE(TTwoTopics::DocText(h.B), QStringLiteral("First\nLast one two"));
            QCOMPARE(TTwoTopics::DocText(h.A), QStringLiteral("<none>"));
        }
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocEditorStoredDocs)
#include "tst_docEditorStoredDocs.moc"
