// The Word outline split import, through the controller's command with the
// fakes of the shell: the topic tree a document gives, what each topic's
// document holds, where the topics go, one undo, and what a bad file does.

#include "../export/ReaderTestSupport.h"
#include "../storage/mmDocxNoticeCases.h"
#include "../storage/mmDocxTestBuilder.h"
#include "BrcTest.h"
#include "controller/SplitMsWordImporterU.h"
#include "controller/mtAppOutputU.h"
#include "controller/mtControllerU.h"
#include "export/mtBaseExporterU.h"
#include "export/mtNewExportMgrU.h"
#include "kz/mtUiServices.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/topic/TmmTopic.h"
#include "mtControllerFakes.h"
#include "storage/docx/mmDocxReaderU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <initializer_list>
#include <tuple>

namespace {

// Joins the lines of a topic's text with blanks, so a caption that is stored on several lines
// compares as one string.
QString WordCaption(const TmmTopic* aTopic) { return aTopic->GetText().join(u' '); }

// The children of aTopic as "A(B C) D".
QString Tree(const TmmTopic* aTopic)
{
    // The caption of aTopic itself is left out; a topic without children gives an empty string,
    // which is what the undo tests compare with.
    QStringList parts;
    for (TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling()) {
        // Each child is its caption, followed by its own subtree in brackets when it has one: A
        // with the child B, then C, gives "A(B) C". Siblings and the words of one caption are both
        // parted by a single blank, so a test that must tell them apart also uses ChildNamed or a
        // child count.
        QString s = WordCaption(c);
        if (c->GetFirstChild())
            s += u'(' + Tree(c) + u')';
        parts << s;
    }
    return parts.join(u' ');
}

// Same notation as Tree, but for the pieces the importer plans before any topic exists: it reads
// FileName where Tree reads the caption, and leaves out the root's own name. The two can therefore
// share expected strings such as "A(B) C".
QString SplitTree(const TSplitInfo& aNode)
{
    QStringList parts;
    for (int i = 0; i < aNode.ChildCount(); ++i) {
        const TSplitInfo* c = aNode.Child(i);
        QString s = c->FileName;
        if (c->ChildCount() > 0)
            s += u'(' + SplitTree(*c) + u')';
        parts << s;
    }
    return parts.join(u' ');
}

// "1:A 2:B 10:text" as a document: heading levels, 10 for body text, 0 for an empty paragraph.
TDocxTestBuilder Outline(const QStringList& aParas)
{
    TDocxTestBuilder d;
    d.Styles = TDocxTestBuilder::HeadingStyles();
    // The paragraphs go into Body in list order. A test that needs a table, a picture or
    // hand-written XML appends it to Body afterwards, as the heading styles are already set.
    for (const QString& p : aParas) {
        // The level is what stands before the first colon. toInt gives 0 for anything that is not
        // a number, and that ends up as body text below.
        const int level = p.section(u':', 0, 0).toInt();
        // Takes everything after the first colon, later colons included: "1:Q&A: results?" gives
        // level 1 and the text "Q&A: results?".
        const QString text = p.section(u':', 1);
        // Levels 1 to 9 become headings; any other number, 10 and 0 among them, becomes a plain
        // paragraph, which is empty when no text follows the colon.
        d.Body += level >= 1 && level <= 9 ? TDocxTestBuilder::H(level, text) : TDocxTestBuilder::P(text);
    }
    return d;
}

QByteArray WrittenBytes(const QString& aFile)
{
    QFile f(aFile);
    // A file that cannot be opened gives an empty array, so the searches in the calling tests find
    // nothing and fail there with their own message.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Loads the document stored in a topic into aDoc, which belongs to the caller and must outlive the
// returned pointer. The result is null when the topic has no document or its bytes cannot be read,
// so callers wrap the call in QVERIFY before they look at aDoc.
QTextDocument* DocOf(const TmmTopic* aTopic, QTextDocument& aDoc)
{
    const QByteArray* bytes = aTopic->Document().GetDocContent();
    if (!bytes || !TmmDocXml::Read(*bytes, &aDoc).Ok)
        return nullptr;
    return &aDoc;
}

// Looks at direct children only and returns the first whose caption matches, or null. Where two
// children have the same caption, the later one cannot be reached this way.
TmmTopic* ChildNamed(const TmmTopic* aParent, const QString& aText)
{
    for (TmmTopic* c = aParent->GetFirstChild(); c; c = c->GetNextSibling())
        if (WordCaption(c) == aText)
            return c;
    return nullptr;
}

// A zip archive of one deflated entry aName whose directory declares aSize
// bytes for it (its data is a few bytes only).
QByteArray ZipDeclaring(const QString& aName, qint64 aSize)
{
    const QByteArray name = aName.toUtf8();
    // The length is passed explicitly because the data holds a zero byte; built from the bare
    // literal, the array would end after the first byte.
    const QByteArray data("\x03\x00", 2); // an empty deflate stream
    // Zip numbers are stored with the low byte first: 0x0102 is appended as 02 01. le32 builds on
    // this and writes the low half before the high half.
    const auto le16 = [](QByteArray& b, quint16 v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    };
    const auto le32 = [&](QByteArray& b, quint32 v) {
        le16(b, quint16(v & 0xFFFF));
        le16(b, quint16(v >> 16));
    };
    // The local header comes first in the archive. The 8 among its fields is the method, deflate,
    // which must agree with the stream in data.
    QByteArray zip("PK\x03\x04", 4);
    for (quint16 v : { 20, 0, 8, 0, 0 })
        le16(zip, v);
    // Zero is the true checksum here, since the stream unpacks to nothing.
    le32(zip, 0); // CRC
    // The packed size is the real one, so a reader can still find where the entry ends and the
    // directory begins.
    le32(zip, quint32(data.size()));
    // The unpacked size is the declared one and has no relation to the data. The field has 32
    // bits: 1LL << 31 fits, while 4 GiB and more would be cut off by the cast.
    le32(zip, quint32(aSize));
    le16(zip, quint16(name.size()));
    le16(zip, 0);
    zip += name + data;
    // Must be taken before the directory is appended: at this point the size of the archive is the
    // position where the directory starts, which the end record has to name.
    const quint32 cdOffset = quint32(zip.size());
    // The directory is built in an array of its own so that its length is known when the end
    // record is written.
    QByteArray cd("PK\x01\x02", 4);
    // One field more than in the local header: a directory entry begins with two version numbers
    // instead of one.
    for (quint16 v : { 20, 20, 0, 8, 0, 0 })
        le16(cd, v);
    le32(cd, 0);
    le32(cd, quint32(data.size()));
    // Repeats the declared size of the local header, so both places tell a reader the same.
    le32(cd, quint32(aSize));
    le16(cd, quint16(name.size()));
    for (quint16 v : { 0, 0, 0, 0 })
        le16(cd, v);
    le32(cd, 0);
    // Zero because the entry's local header is the very first thing in the archive.
    le32(cd, 0); // the local header's offset
    cd += name;
    zip += cd;
    zip += QByteArray("PK\x05\x06", 4);
    // Two disk numbers, then the number of entries on this disk and in all: one entry each time.
    for (quint16 v : { 0, 0, 1, 1 })
        le16(zip, v);
    le32(zip, quint32(cd.size()));
    le32(zip, cdOffset);
    // The archive comment is empty, so the end record is the last thing in the file.
    le16(zip, 0);
    return zip;
}

// Answers the insert-position dialog with a set position and records the proposal.
class TPositionDialogs : public TFakeDialogs {
public:
    // Set by ImportAt before each import. ipNone stands for a dialog that was cancelled.
    TInsertPosition Answer = ipNone;
    // The position the importer offered as its default, kept so that a test can check what the
    // person would have seen preselected.
    TInsertPosition Proposed = ipNone;
    // Counts the calls, so a test can tell a dialog that never came up (0) from one that was
    // answered.
    int Asked = 0;
    TInsertPosition ShowSelectNodeInsertPositionDlg(TmmTopic*, TInsertPosition aDefault) override
    {
        ++Asked;
        Proposed = aDefault;
        return Answer;
    }
};
using TShell = TFakeShellOf<TFakeMainForm, TFakeSidebars, TPositionDialogs>;

} // namespace

// The tests share one temporary folder, which lives as long as this object. That lets a _data
// function write files that its rows read later. Most tests follow one path: build a document,
// Save it, run ImportAt on a new map, then read the topics back with Tree and DocOf.
class TestSplitMsWordImporter : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

    // Writes the document into the test's folder and returns its path. A later call with the same
    // name reuses that path, and the default name "doc.docx" is the one nothingToSplit expects in
    // its messages.
    QString Save(const TDocxTestBuilder& aDocx, const QString& aName = QStringLiteral("doc.docx"))
    {
        const QString path = FDir.filePath(aName);
        aDocx.Save(path);
        return path;
    }

    // aMap (from its central topic, without the map's picture) exported as
    // aType into the file aName of the test's folder; the file.
    QString ExportTo(TMindMap* aMap, TNewExportType aType, const QString& aName)
    {
        auto exporter = TNewExportMgr::GetInst().CreateExporter(aType, aMap);
        // The options must stay alive until PerformExport returns, as it gets a plain pointer to
        // them.
        auto options = exporter->CreateExportOptionsObject();
        options->IncludeMapAtBeginning = false;
        const QString out = FDir.filePath(aName);
        exporter->PerformExport({ aMap->GetRootTopic() }, out, true, options.get());
        return out;
    }

    // Imports aFile through the controller's command at aDest; the notices
    // shown go to aToasts when given.
    bool ImportAt(TShell& aShell, TMindMap* aMap, TmmTopic* aDest, const QString& aFile, QString& aError,
        TInsertPosition aAnswer = ipInsideAsChild, QStringList* aToasts = nullptr)
    {
        TmtScriptedUiService ui;
        // Copies the notices out on each way of leaving the function. It is declared right after
        // ui, so it runs once the update scope and the service guard below have ended, but while
        // ui and its list still exist.
        const auto toasts = qScopeGuard([&] {
            if (aToasts)
                for (const auto& t : ui.Toasts)
                    *aToasts << t.Msg;
        });
        // The file reaches the command as the answer to its file dialog, not as an argument. An
        // empty name plays the part of a cancelled dialog.
        ui.FileAnswers << aFile;
        // Has to be in place before the command runs, because the command asks for its file
        // through the UI service.
        TmtUiServiceGuard guard(&ui);
        aShell.Dialogs.Answer = aAnswer;
        TmtUpdateScope scope(aMap);
        // ipAboveAsSibling is the position proposed to the dialog, while aAnswer is the one the
        // person picks. They differ by default, so a test notices if the proposal is used in place
        // of the answer.
        return AppOutput().ImportAndSplitWordDocument(aMap, aDest, ipAboveAsSibling, aError);
    }

private Q_SLOTS:
    // Runs before each test and each data row, but not before a _data function; a _data function
    // that works with a map has to install the hooks itself.
    void init() { TmtApp::InstallModelHooks(); }

    void splitTree_data()
    {
        // Each row gives paragraphs in the notation of Outline and the expected pieces in the
        // notation of SplitTree.
        QTest::addColumn<QStringList>("paras");
        QTest::addColumn<QString>("tree");
        QTest::newRow("a deeper heading nests")
            << QStringList { u"1:A"_qs, u"2:B"_qs, u"1:C"_qs } << QStringLiteral("A(B) C");
        // The closing heading of level 1 ends both open levels at once, so D stands beside A and
        // not inside it.
        QTest::newRow("three levels and back")
            << QStringList { u"1:A"_qs, u"2:B"_qs, u"3:C"_qs, u"1:D"_qs } << QStringLiteral("A(B(C)) D");
        QTest::newRow("body text stays in its piece") << QStringList { u"1:A"_qs, u"10:a1"_qs, u"10:a2"_qs,
            u"2:B"_qs, u"10:b1"_qs, u"1:C"_qs } << QStringLiteral("A(B) C");
        // After a skipped level the heading in between still nests under A.
        QTest::newRow("a level skipped on the way down")
            << QStringList { u"1:A"_qs, u"3:C"_qs, u"2:B"_qs } << QStringLiteral("A(C B)");
        // The text itself supplies the name, as there is no heading to take one from, and the
        // piece becomes a sibling of the outermost headings.
        QTest::newRow("text before the first heading is a piece of its own")
            << QStringList { u"10:Intro text"_qs, u"1:A"_qs, u"1:B"_qs } << QStringLiteral("Intro text A B");
        // Depth is relative: with no heading of level 1 in the document, level 2 forms the top
        // row.
        QTest::newRow("the outermost level need not be 1")
            << QStringList { u"2:B"_qs, u"3:C"_qs, u"2:D"_qs } << QStringLiteral("B(C) D");
        // A paragraph of blanks counts as empty too; neither of the two makes a piece of its own
        // before A.
        QTest::newRow("blank paragraphs before a heading are skipped")
            << QStringList { u"10:"_qs, u"10:  "_qs, u"1:A"_qs } << QStringLiteral("A");
        // The colon and the question mark go, the ampersand stays.
        QTest::newRow("characters a name cannot hold are dropped")
            << QStringList { u"1:Q&A: results?"_qs } << QStringLiteral("Q&A results");
        // Shows the order of the two steps. The text is 58 x, then y, a slash, z and w. Cutting at
        // 60 keeps everything up to the slash, and dropping the slash leaves 59 characters. If the
        // slash were dropped first, the z would move up into the 60 and the name would end in
        // "yz".
        QTest::newRow("a name is cut at 60 characters")
            << QStringList { u"1:"_qs + QString(58, u'x') + u"y/zw"_qs }
            << QString(58, u'x') + QStringLiteral("y");
    }
    void splitTree()
    {
        QFETCH(QStringList, paras);
        QFETCH(QString, tree);
        // Reads and splits in memory, with no map or controller, so a failure here points at the
        // splitting and not at the making of topics.
        const TmmDocxDocument doc
            = TmmDocxReader::ReadBytes(Outline(paras).Bytes(), QStringLiteral("t.docx"));
        QString error;
        const auto root = TSplitMsWordImporter::BuildSplitTree(doc, error);
        // A null tree comes with its reason in error, which is shown as the failure message.
        QVERIFY2(root, qPrintable(error));
        QCOMPARE(SplitTree(*root), tree);
    }

    // Two different refusals: text without any heading has no outline, while a heading without
    // text among blank lines counts as a blank document. An empty heading that has text under it
    // is a third case and does import, as "Loose text" shows further down.
    void nothingToSplit_data()
    {
        QTest::addColumn<QStringList>("paras");
        QTest::addColumn<QString>("error");
        QTest::newRow("body text only")
            << QStringList { u"10:just text"_qs, u"10:more"_qs }
            << QStringLiteral("The Word file \"doc.docx\" could not be imported: No outline structure "
                              "(heading 1, heading 2, and so on) was found in the document");
        QTest::newRow("an empty heading and blank lines")
            << QStringList { u"10:"_qs, u"1:"_qs, u"10: "_qs }
            << QStringLiteral("The Word file \"doc.docx\" could not be imported: The document is blank!");
    }
    void nothingToSplit()
    {
        QFETCH(QStringList, paras);
        QFETCH(QString, error);
        TShell shell;
        TMindMap* map = shell.NewMap();
        QString got;
        // Failure has to show in three ways: the result is false, the message is exact, and the
        // map has neither a new topic nor an undo step.
        QVERIFY(!ImportAt(shell, map, map->GetRootTopic(), Save(Outline(paras)), got));
        QCOMPARE(got, error);
        QVERIFY(!map->GetRootTopic()->GetFirstChild());
        QVERIFY(map->GetExecutedCommands()->IsEmpty());
    }

    void topicsGetTheirPieces()
    {
        // The rest is appended to Body by hand, because Outline writes headings and plain
        // paragraphs but no tables or pictures.
        TDocxTestBuilder d = Outline({ u"1:Chapter A"_qs, u"10:Text of A"_qs });
        d.Body += TDocxTestBuilder::Table({ { QStringLiteral("cell 1"), QStringLiteral("cell 2") } });
        d.Media = { { QStringLiteral("image1.png"), TDocxTestBuilder::Png(Qt::blue) } };
        d.Body += TDocxTestBuilder::Picture(1);
        // The levels run 2, 3 and then back to 1, which gives "Chapter A(Section B(Part C))
        // Chapter D".
        d.Body += TDocxTestBuilder::H(2, QStringLiteral("Section B"))
            + TDocxTestBuilder::P(QStringLiteral("Text of B"))
            + TDocxTestBuilder::H(3, QStringLiteral("Part C"))
            + TDocxTestBuilder::H(1, QStringLiteral("Chapter D"));
        TShell shell;
        TMindMap* map = shell.NewMap();
        QString error;
        QVERIFY2(ImportAt(shell, map, map->GetRootTopic(), Save(d), error), qPrintable(error));
        QCOMPARE(error, QString());
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Chapter A(Section B(Part C)) Chapter D"));
        TmmTopic* a = ChildNamed(map->GetRootTopic(), QStringLiteral("Chapter A"));
        // New branches under the central topic go to the right side.
        QCOMPARE(a->GetSide(), msRight);

        QTextDocument docA;
        QVERIFY(DocOf(a, docA));
        const QString textA = docA.toPlainText();
        // A topic's document opens with its own heading, followed by the text under it.
        QVERIFY2(textA.startsWith(QStringLiteral("Chapter A\nText of A")), qPrintable(textA));
        QVERIFY(textA.contains(QStringLiteral("cell 1")));
        QVERIFY(textA.contains(QStringLiteral("cell 2")));
        // A piece ends at the next heading even when that one is deeper: the text of B belongs to
        // B's topic and is not repeated in its parent.
        QVERIFY(!textA.contains(QStringLiteral("Section B")));
        QCOMPARE(docA.begin().blockFormat().headingLevel(), 1);
        bool picture = false;
        // Walks through the blocks of the document, those in table cells included, and through the
        // fragments of each; an inserted picture is a fragment with an image format.
        for (QTextBlock b = docA.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                picture = picture || it.fragment().charFormat().isImageFormat();
        QVERIFY(picture);

        TmmTopic* b = ChildNamed(a, QStringLiteral("Section B"));
        QTextDocument docB;
        QVERIFY(DocOf(b, docB));
        // Compares the whole text, which also proves that the heading "Part C" has not slipped
        // into B's document.
        QCOMPARE(docB.toPlainText(), QStringLiteral("Section B\nText of B"));
        // Counted as the document editor counts: "Section B" and "Text of B".
        QCOMPARE(b->Document().GetDocCharCount(), 18);
        // 2 words in "Section B" and 3 in "Text of B". The characters above are 9 + 9: blanks
        // count, the break between the paragraphs does not.
        QCOMPARE(b->Document().GetDocWordCount(), 5);
        // "Chapter A", "Text of A", the cells "cell 1" and "cell 2"; the picture counts nothing.
        QCOMPARE(a->Document().GetDocCharCount(), 9 + 9 + 6 + 6);
        QCOMPARE(a->Document().GetDocWordCount(), 2 + 3 + 2 + 2);
    }

    // The word count a topic shows after its words came in ("(7w)") has its
    // room: imported twice, each topic's label stands whole between its text
    // and its folding button, clear of the button and of its sub-topics.
    void wordCountLabelsHaveTheirRoom()
    {
        TShell shell;
        TMindMap* map = shell.NewMap();
        const TDocxTestBuilder d = Outline({ u"1:Chapter A"_qs, u"10:one two three four five six"_qs,
            u"2:Section B"_qs, u"10:words of the section"_qs, u"2:Section C"_qs });
        // The second round puts an equal branch beside the first, so the layout is checked with
        // neighbours as well.
        for (int i = 0; i < 2; ++i) {
            QString error;
            QVERIFY2(ImportAt(shell, map, map->GetRootTopic(), Save(d), error), qPrintable(error));
        }
        // The width of the label is measured with the map's tag font, and from the same string
        // that is drawn, its closing blank included.
        const QFontMetricsF metrics(map->GetTagsFont()->ToQFont());
        int checked = 0;
        for (TmmTopic* a = map->GetRootTopic()->GetFirstChild(); a; a = a->GetNextSibling()) {
            QCOMPARE(WordCaption(a), QStringLiteral("Chapter A"));
            // "Chapter A" and its six words.
            QCOMPARE(a->GetCountInfoStringForDrawing(), QStringLiteral("(8w) "));
            const TFloatRect at = a->GetCountInfoRectF();
            // Left, top and height come from the topic, but the width is worked out anew: the
            // text's advance in pixels divided by the dots per inch, which brings it to the units
            // of the topic's rectangles. A label with too little room would thus stick out here.
            const QRectF label(at.Left, at.Top,
                metrics.horizontalAdvance(a->GetCountInfoStringForDrawing()) / a->GetDpiX(),
                at.Bottom - at.Top);
            // Goes through two corner points, because QRectF built from four numbers would take
            // the last two as width and height.
            const auto rectOf = [](const TFloatRect& r) {
                return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom));
            };
            const QRectF topic = rectOf(a->GetRectF());
            const QRectF fold = rectOf(a->GetFoldingRectF());
            QVERIFY2(topic.contains(label),
                qPrintable(
                    QStringLiteral("label right %1, topic right %2").arg(label.right()).arg(topic.right())));
            QVERIFY(!label.intersects(fold));
            for (TmmTopic* c = a->GetFirstChild(); c; c = c->GetNextSibling()) {
                QVERIFY(!label.intersects(rectOf(c->GetRectF())));
                ++checked;
            }
        }
        // Guards against loops that run over nothing: without topics or sections the checks above
        // would all pass unseen.
        QCOMPARE(checked, 4); // two sections under each of the two chapters
    }

    void oneUndoRemovesTheBranch()
    {
        TShell shell;
        TMindMap* map = shell.NewMap();
        // Taken before the import, since a new map may already hold glyphs; after the undo the
        // count must be back at this number.
        const qsizetype glyphs = map->GetGlyphList()->Count();
        QString error;
        QVERIFY(ImportAt(
            shell, map, map->GetRootTopic(), Save(Outline({ u"1:A"_qs, u"2:B"_qs, u"1:C"_qs })), error));
        // The branch has three topics with documents, yet it is a single entry in the undo list.
        QCOMPARE(map->GetExecutedCommands()->Count(), 1);
        QVERIFY(map->Undo());
        QCOMPARE(Tree(map->GetRootTopic()), QString());
        QCOMPARE(map->GetGlyphList()->Count(), glyphs);
        // Undo, redo and undo again: the removed branch must come back whole and must be removable
        // a second time.
        QVERIFY(map->Redo());
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("A(B) C"));
        QVERIFY(map->Undo());
        QCOMPARE(Tree(map->GetRootTopic()), QString());
    }

    void insertPositions_data()
    {
        // The map starts as "P X(K) N" and the import is aimed at X, so P and N show whether the
        // new branch landed on the right side of its target, and K whether it went in front of the
        // existing children.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("tree");
        QTest::newRow("above") << int(ipAboveAsSibling) << QStringLiteral("P A(B) X(K) N");
        QTest::newRow("below") << int(ipUnderneathAsSibling) << QStringLiteral("P X(K) A(B) N");
        QTest::newRow("inside as the first children")
            << int(ipInsideAsChild) << QStringLiteral("P X(A(B) K) N");
        // The tree of this row is the starting tree: a cancelled dialog leaves the map as it was.
        QTest::newRow("cancelled") << int(ipNone) << QStringLiteral("P X(K) N");
    }
    void insertPositions()
    {
        QFETCH(int, answer);
        QFETCH(QString, tree);
        TShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* root = map->GetRootTopic();
        TmmTopic* x = nullptr;
        {
            // The block ends this update scope before ImportAt opens its own.
            TmtUpdateScope scope(map);
            for (const char* name : { "P", "X", "N" })
                map->ExecuteCommand(
                    std::make_unique<TmmAddNewTopicCmd>(root, nullptr, msRight, QString::fromLatin1(name)));
            // The commands do not hand out the topics they make, so X is looked up by its caption
            // before K can go under it.
            x = ChildNamed(root, QStringLiteral("X"));
            map->ExecuteCommand(
                std::make_unique<TmmAddNewTopicCmd>(x, nullptr, msRight, QStringLiteral("K")));
        }
        QString error;
        // The result is not checked here because the cancelled row runs through the same code; the
        // tree tells the outcome for all four rows.
        ImportAt(shell, map, x, Save(Outline({ u"1:A"_qs, u"2:B"_qs })), error, TInsertPosition(answer));
        QCOMPARE(shell.Dialogs.Asked, 1);
        // The proposal is the position ImportAt hands to the command, whatever answer the row
        // gives.
        QCOMPARE(shell.Dialogs.Proposed, ipAboveAsSibling);
        QCOMPARE(Tree(root), tree);
    }

    void theCentralTopicIsNotAsked()
    {
        TShell shell;
        TMindMap* map = shell.NewMap();
        QString error;
        QVERIFY(ImportAt(shell, map, map->GetRootTopic(), Save(Outline({ u"1:A"_qs })), error));
        // The central topic has no siblings, so there is nothing to choose between. The same holds
        // for the other tests that import at the root: the answer they set is not used.
        QCOMPARE(shell.Dialogs.Asked, 0);
    }

    void aLeftBranchStaysLeft()
    {
        TShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* root = map->GetRootTopic();
        {
            TmtUpdateScope scope(map);
            map->ExecuteCommand(
                std::make_unique<TmmAddNewTopicCmd>(root, nullptr, msLeft, QStringLiteral("L")));
        }
        TmmTopic* left = ChildNamed(root, QStringLiteral("L"));
        QCOMPARE(left->GetSide(), msLeft);
        QString error;
        QVERIFY(ImportAt(shell, map, left, Save(Outline({ u"1:A"_qs, u"2:B"_qs })), error, ipInsideAsChild));
        TmmTopic* a = ChildNamed(left, QStringLiteral("A"));
        QVERIFY(a);
        // Both levels of the branch must take over the side of the topic they are put under,
        // although a branch at the central topic would go to the right.
        QCOMPARE(a->GetSide(), msLeft);
        QCOMPARE(a->GetFirstChild()->GetSide(), msLeft);
        // Drawn on the left of their parent.
        QVERIFY(a->GetRectF().Right <= left->GetRectF().Left);
    }

    void aDamagedFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Begins like a zip archive but has no entries or directory behind the signature. The
        // blank after \x04 matters: a "b" directly after it would be read as one more hex digit of
        // the escape.
        QTest::newRow("not an archive") << QByteArray("PK\x03\x04 broken") << QStringLiteral("bad.docx");
        TDocxTestBuilder broken = Outline({ u"1:A"_qs });
        // The archive itself stays intact, but the paragraph is never closed, so the failure comes
        // from the XML and not from the zip.
        broken.Body += "<w:p><w:r><w:t>no end";
        QTest::newRow("broken XML") << broken.Bytes() << QStringLiteral("bad.docx");
    }
    void aDamagedFileChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = FDir.filePath(QStringLiteral("bad.docx"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Closed before the import so that the bytes are on disk when the command opens the file.
        f.close();
        TShell shell;
        TMindMap* map = shell.NewMap();
        // Remembered rather than assumed to be false: the test is that a failed import does not
        // change the flag.
        const bool modified = map->GetIsDirty();
        QString error;
        QVERIFY(!ImportAt(shell, map, map->GetRootTopic(), path, error));
        QVERIFY2(error.contains(QStringLiteral("is not a Word document (.docx) that can be read")),
            qPrintable(error));
        QVERIFY(error.contains(message));
        QVERIFY(!map->GetRootTopic()->GetFirstChild());
        QVERIFY(map->GetExecutedCommands()->IsEmpty());
        QCOMPARE(map->GetIsDirty(), modified);
    }

    // A document that would make more topics than a map holds, or is larger
    // than the reader reads, is refused before anything is made: the message
    // names the Word file, the map and its undo stay as they were.
    void tooLargeDocumentsChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        {
            TDocxTestBuilder d;
            d.Styles = TDocxTestBuilder::HeadingStyles();
            // Sub-topics are numbered from 0 to 10,000: one more does not fit.
            for (int i = 0; i < 10002; ++i)
                d.Body += TDocxTestBuilder::H(1, QStringLiteral("H"));
            // The numbers 0 to 10,000 make 10,001 places, so 10,002 headings are the smallest
            // count that is refused.
            QTest::newRow("10,002 headings side by side")
                << QStringLiteral("wide.docx") << d.Bytes()
                << QStringLiteral(
                       "The Word file \"wide.docx\" would put 10002 topics under one topic; a topic "
                       "holds at most 10001 sub-topics. Nothing was imported.");
        }
        {
            TDocxTestBuilder d;
            // Identical empty paragraphs pack down to a small archive, so what stops this file is
            // its number of paragraphs and not the size of the file on disk.
            d.Body = QByteArray("<w:p/>").repeated(2000000);
            // The limit is put into the message from the reader's own constant and in the system's
            // number format, so the row holds on machines with other digit grouping.
            QTest::newRow("two million paragraphs")
                << QStringLiteral("paras.docx") << d.Bytes()
                << QStringLiteral("The Word file \"paras.docx\" is too large to read: it has more than %1 "
                                  "paragraphs.")
                       .arg(QLocale::system().toString(TmmDocxLimits::MaxBlocks));
        }
        // No 2 GiB are ever written: the archive merely declares them, so the refusal has to rest
        // on the declared size. The constant needs the LL, as 2,147,483,648 is one more than a
        // 32-bit int can hold.
        QTest::newRow("a document part of 2 GiB")
            << QStringLiteral("huge.docx") << ZipDeclaring(QStringLiteral("word/document.xml"), 1LL << 31)
            << QStringLiteral(
                   "The Word file \"huge.docx\" is too large to read: its part \"word/document.xml\" "
                   "holds 2.0 GiB, and this program reads parts of up to 256 MiB.");
    }
    void tooLargeDocumentsChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = FDir.filePath(name);
        {
            // The block closes the file, and so flushes it, before the import reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        TShell shell;
        TMindMap* map = shell.NewMap();
        // Counting the glyphs as well as the children would also show topics that were made and
        // left lying outside the tree.
        const qsizetype glyphs = map->GetGlyphList()->Count();
        QString error;
        QVERIFY(!ImportAt(shell, map, map->GetRootTopic(), path, error));
        QCOMPARE(error, message);
        QVERIFY(!map->GetRootTopic()->GetFirstChild());
        QCOMPARE(map->GetGlyphList()->Count(), glyphs);
        QVERIFY(map->GetExecutedCommands()->IsEmpty());
    }

    // A Word file imported and exported again reads as the Word file did:
    // each heading once, at its level below the map's central topic (the
    // topic's caption and the heading that opens its document are one), in
    // the heading's own wording ("Q&A: results?", which the caption
    // shortens), with the footnote it carries. The text before the first
    // heading and the text under an empty heading, which name their topics,
    // are there once as well.
    void anImportExportedAgainListsEachHeadingOnce_data()
    {
        // Imported once, exported in every format; the formats LibreOffice
        // reads are read by one run of it.
        TmtApp::InstallModelHooks();
        // This map lasts only while the rows are being made. What the rows use afterwards are the
        // exported files in the test's folder.
        TShell shell;
        TMindMap* map = shell.NewMap();
        {
            TmtUpdateScope scope(map);
            // The caption of the central topic is the first line expected in each export.
            map->GetRootTopic()->SetShapeText(QStringLiteral("Report"));
        }
        const QString preface = QStringLiteral(
            "This report looks back on a year of work in three teams, and on what comes next.");
        TDocxTestBuilder d = Outline({ u"10:"_qs + preface });
        // Written out as XML because the heading needs a second run with the footnote reference,
        // whose id 1 must match the note in Footnotes below.
        d.Body += "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Chapter A</w:t></w:r>"
                  "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteReference w:id=\"1\"/>"
                  "</w:r></w:p>";
        // Only the Body of this second outline is taken; the heading styles are in d already. "1:"
        // followed by "Loose text" is the empty heading whose topic takes its name from the text
        // under it.
        d.Body += Outline({ u"10:Text of A"_qs, u"2:Section B"_qs, u"10:Text of B"_qs, u"1:"_qs,
                              u"10:Loose text"_qs, u"1:Q&A: results?"_qs, u"10:Answers"_qs })
                      .Body;
        d.Footnotes = "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p>"
                      "</w:footnote><w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t "
                      "xml:space=\"preserve\"> Written in May.</w:t></w:r></w:p></w:footnote>";
        QString error;
        QVERIFY2(ImportAt(shell, map, map->GetRootTopic(), Save(d), error), qPrintable(error));
        // The preface is cut at 60 characters, which falls right after "teams, and". The
        // footnote's mark is not part of the caption "Chapter A".
        QCOMPARE(Tree(map->GetRootTopic()),
            QStringLiteral(
                "This report looks back on a year of work in three teams, and Chapter A(Section B) "
                "Loose text Q&A results"));

        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        // The footnote's mark in superscript where the format shows it, else "[1]".
        const auto lines = [&](const QString& aMark, const QString& aNote) {
            // The lines in reading order. The preface appears once and in full, though its topic's
            // caption is the shortened form.
            QStringList out { QStringLiteral("Report"), preface, QStringLiteral("Chapter A") + aMark,
                QStringLiteral("Text of A") };
            // The note stands after the text of its own chapter and before Section B; an empty
            // aNote leaves the line out.
            if (!aNote.isEmpty())
                out << aNote;
            return out << QStringList { QStringLiteral("Section B"), QStringLiteral("Text of B"),
                QStringLiteral("Loose text"), QStringLiteral("Q&A: results?"), QStringLiteral("Answers") };
        };
        const QStringList plain = lines(QStringLiteral("[1]"), QStringLiteral("[1] Written in May."));
        const QStringList raised = lines(QStringLiteral("1"), QStringLiteral("1 Written in May."));
        // LibreOffice's text of a Word file shows the mark, not the note (it is among Word's notes).
        const QStringList word = lines(QStringLiteral("1"), QString());
        QStringList byLibreOffice;
        for (const auto& [type, file, row, expected] :
            std::initializer_list<std::tuple<TNewExportType, const char*, const char*, QStringList>> {
                { netDocx, "again-docx.docx", "docx", word },
                { netRtf, "again-rtf.rtf", "rtf/libreoffice", plain },
                { netHtml, "again-html.html", "html/libreoffice", raised },
                { netMarkdown, "again-md.md", "markdown/cmark", plain },
                { netText, "again-txt.txt", "text", plain },
                { netPdf, "again-pdf.pdf", "pdf/pdftotext", raised } }) {
            const QString path = FDir.filePath(QString::fromLatin1(file));
            auto exporter = TNewExportMgr::GetInst().CreateExporter(type, map);
            auto options = exporter->CreateExportOptionsObject();
            options->IncludeMapAtBeginning = false;
            exporter->PerformExport({ map->GetRootTopic() }, path, true, options.get());
            // Collected instead of converted at once, since each separate run of LibreOffice would
            // have to start the program anew.
            if (type == netDocx || type == netRtf || type == netHtml)
                byLibreOffice << path;
            QTest::newRow(row) << path << expected;
        }
        // Has to come after the loop, when the three files exist, and before the rows run, as
        // these look for the converted texts in the "lo" folder.
        ReaderLibreOfficeTexts(byLibreOffice, FDir.filePath(QStringLiteral("lo")));
    }
    void anImportExportedAgainListsEachHeadingOnce()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        const QStringList lines = ReaderShownLines(file, FDir.filePath(QStringLiteral("lo")));
        // No lines at all is taken as a missing reader program, so the row is skipped and does not
        // fail.
        if (lines.isEmpty())
            QSKIP("the reader of this format is not installed");
        QCOMPARE(lines, expected);
        // The checks below read parts of the Word file itself; for the other formats the
        // comparison of lines is the whole test.
        if (QFileInfo(file).suffix() != u"docx")
            return;
        // Word's outline: the headings nested as the imported file nested
        // them, the footnote among Word's notes.
        const QStringList headings = ReaderWordHeadings(file);
        // The central topic takes level 1, so each imported heading comes out one level deeper
        // than it was: Chapter A goes from 1 to 2, Section B from 2 to 3. The brackets around the
        // list keep the macro from taking its commas as separators of arguments.
        QCOMPARE(headings,
            (QStringList { QStringLiteral("Heading1:Report"), QStringLiteral("Heading2:Chapter A"),
                QStringLiteral("Heading3:Section B"), QStringLiteral("Heading2:Loose text"),
                QStringLiteral("Heading2:Q&A: results?") }));
        // The lines shown for the Word file hold the mark but not the note, so the note's text is
        // looked for in its own part of the archive.
        const QString notes = QString::fromUtf8(ReaderZipPart(file, QStringLiteral("word/footnotes.xml")));
        QVERIFY2(notes.contains(QStringLiteral("Written in May.")), qPrintable(notes));
    }

    // LibreOffice keeps "page break after" a heading as a break at the end of
    // its paragraph: the heading and its body are one topic, the body on a
    // new page, and the PDF export breaks the page there.
    void aHeadingEndingInAPageBreak()
    {
        TShell shell;
        TMindMap* map = shell.NewMap();
        QString error;
        const QString file = BrcTest::DataPath(QStringLiteral("import/lo_heading_page_break.docx"));
        QVERIFY2(ImportAt(shell, map, map->GetRootTopic(), file, error), qPrintable(error));
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Alpha chapter Beta chapter"));
        QTextDocument alpha;
        QVERIFY(DocOf(ChildNamed(map->GetRootTopic(), QStringLiteral("Alpha chapter")), alpha));
        QCOMPARE(alpha.toPlainText(), QStringLiteral("Alpha chapter\nAlpha body text."));
        QCOMPARE(alpha.begin().blockFormat().headingLevel(), 1);
        // The policy is a set of flags, hence the test with & and not with ==. The heading must
        // not carry the break, or it would start a new page itself; the block after it must.
        QVERIFY(!(alpha.begin().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore));
        QVERIFY(alpha.begin().next().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
        QTextDocument beta;
        QVERIFY(DocOf(ChildNamed(map->GetRootTopic(), QStringLiteral("Beta chapter")), beta));
        QCOMPARE(beta.toPlainText(), QStringLiteral("Beta chapter\nBeta body text."));

        // The topics and their documents are checked by now; a machine without the tool skips just
        // the look at the pages.
        if (!ReaderHas(QStringLiteral("pdftotext")))
            QSKIP("pdftotext is not installed");
        const QString pdf = FDir.filePath(QStringLiteral("page-break.pdf"));
        auto exporter = TNewExportMgr::GetInst().CreateExporter(netPdf, map);
        auto options = exporter->CreateExportOptionsObject();
        options->IncludeMapAtBeginning = false;
        exporter->PerformExport({ map->GetRootTopic() }, pdf, true, options.get());
        const QString first = ReaderPdfText(pdf, 1, 1);
        const QString second = ReaderPdfText(pdf, 2, 2);
        // Page 1 holds the heading without its body, which proves that the break lies between the
        // two.
        QVERIFY2(
            first.contains(QStringLiteral("Alpha chapter")) && !first.contains(QStringLiteral("Alpha body")),
            qPrintable(first));
        QVERIFY2(second.contains(QStringLiteral("Alpha body text.")), qPrintable(second));
    }

    // A page break before a heading, by the heading's own property or as a
    // break ending the paragraph before it (as LibreOffice writes it),
    // reaches every export of the imported topics, where the heading opens
    // its topic's document: in the PDF the second heading starts page 2,
    // the Word file, the RTF and the web page break the page before it.
    void aPageBreakBeforeAHeadingReachesTheExports_data()
    {
        QTest::addColumn<QString>("file"); // empty: the document made by hand here
        QTest::newRow("the heading's own break") << QString();
        QTest::newRow("a break ending the paragraph before (LibreOffice)")
            << u"import/lo_break_before_heading.docx"_qs;
    }
    void aPageBreakBeforeAHeadingReachesTheExports()
    {
        QFETCH(QString, file);
        // The parameter is reused: from here on file is a full path, either of the document just
        // made or of the stored one.
        if (file.isEmpty()) {
            TDocxTestBuilder d;
            d.Styles = TDocxTestBuilder::HeadingStyles();
            d.Body = TDocxTestBuilder::H(1, u"One heading"_qs)
                + TDocxTestBuilder::P(u"Body of the first heading."_qs)
                + "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:pageBreakBefore/></w:pPr>"
                  "<w:r><w:t>Two heading</w:t></w:r></w:p>"
                + TDocxTestBuilder::P(u"Body of the second heading."_qs);
            file = Save(d, u"break-before.docx"_qs);
        } else {
            file = BrcTest::DataPath(file);
        }
        TShell shell;
        TMindMap* map = shell.NewMap();
        QString error;
        QVERIFY2(ImportAt(shell, map, map->GetRootTopic(), file, error), qPrintable(error));
        QCOMPARE(Tree(map->GetRootTopic()), u"One heading Two heading"_qs);

        const QString docx = ExportTo(map, netDocx, u"breaks.docx"_qs);
        const QString xml = QString::fromUtf8(ReaderZipPart(docx, u"word/document.xml"_qs));
        // The paragraph of the second heading, and what stands before it.
        const qsizetype at = xml.indexOf(u"Two heading"_qs);
        QVERIFY2(at > 0, qPrintable(xml));
        // Cuts out two stretches: from the start of the heading's paragraph to its text, and the
        // whole paragraph before it. A break written anywhere else in the file is not seen.
        const qsizetype para = xml.lastIndexOf(u"<w:p>"_qs, at);
        const QString own = xml.mid(para, at - para);
        const qsizetype previous = xml.lastIndexOf(u"<w:p>"_qs, para - 1);
        const QString before = xml.mid(previous, para - previous);
        // Both ways of writing the break are accepted, as a property of the heading's paragraph or
        // as a page break in the paragraph before.
        QVERIFY2(own.contains(u"<w:pageBreakBefore/>"_qs) || before.contains(u"<w:br w:type=\"page\"/>"_qs),
            qPrintable(xml));

        // Latin-1 turns each byte into one character, so no byte of the file is lost in the
        // conversion.
        const QString rtf = QString::fromLatin1(WrittenBytes(ExportTo(map, netRtf, u"breaks.rtf"_qs)));
        const qsizetype rtfAt = rtf.indexOf(u"Two heading"_qs);
        QVERIFY2(rtfAt > 0, qPrintable(rtf));
        // From the end of the paragraph before (its \par, not \pard) to the heading's text.
        static const QRegularExpression parEnd(QStringLiteral("\\\\par(?![a-z])"));
        // Stays 0, the start of the file, when no paragraph ends before the heading.
        qsizetype from = 0;
        // Each match overwrites the one before, so the loop ends with the last \par in front of
        // the heading.
        for (auto it = parEnd.globalMatch(rtf.left(rtfAt)); it.hasNext();)
            from = it.next().capturedStart();
        const QString rtfPara = rtf.mid(from, rtfAt - from);
        // Takes \page as well as \pagebb, the paragraph's own break property, but not longer
        // control words that merely begin with these letters.
        static const QRegularExpression pageWord(QStringLiteral("\\\\page(bb)?(?![a-z])"));
        QVERIFY2(pageWord.match(rtfPara).hasMatch(), qPrintable(rtfPara));

        const QString html = QString::fromUtf8(WrittenBytes(ExportTo(map, netHtml, u"breaks.html"_qs)));
        const qsizetype htmlAt = html.indexOf(u"Two heading"_qs);
        // The blank or bracket after the name keeps other tags that start with p, such as pre,
        // from matching.
        static const QRegularExpression paraStart(QStringLiteral("<(h[1-9]|p)[ >]"));
        // Searches backwards from the heading's text, so the tag found is the nearest one that
        // opens a heading or paragraph before it.
        const qsizetype tag = html.lastIndexOf(paraStart, htmlAt);
        QVERIFY2(tag >= 0 && html.mid(tag, htmlAt - tag).contains(u"page-break-before:always"_qs),
            qPrintable(html.mid(tag, htmlAt - tag)));

        if (!ReaderHas(u"pdftotext"_qs))
            QSKIP("pdftotext is not installed");
        const QString pdf = ExportTo(map, netPdf, u"breaks.pdf"_qs);
        const QStringList first = ReaderLines(ReaderPdfText(pdf, 1, 1));
        const QStringList second = ReaderLines(ReaderPdfText(pdf, 2, 2));
        QVERIFY2(!first.contains(u"Two heading"_qs), qPrintable(first.join(u'|')));
        // It must be the first line of page 2: a heading that only happened to flow over to that
        // page would not be enough.
        QVERIFY2(!second.isEmpty() && second.first() == u"Two heading"_qs, qPrintable(second.join(u'|')));
    }

    // A page break inside a heading's text keeps one heading, one topic: the
    // text after the break goes on a line of its own, and the break moves to
    // the body under the heading, which starts the next page.
    void aPageBreakInsideAHeadingKeepsOneTopic()
    {
        TDocxTestBuilder d;
        d.Styles = TDocxTestBuilder::HeadingStyles();
        // The break stands between two texts of the same run, so the paragraph has to be taken
        // apart inside the run to move it.
        d.Body = TDocxTestBuilder::H(1, u"Before"_qs) + TDocxTestBuilder::P(u"Body before."_qs)
            + "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Heading "
              "break in middle</w:t><w:br w:type=\"page\"/><w:t>tail</w:t></w:r></w:p>"
            + TDocxTestBuilder::P(u"Body under it."_qs);
        TShell shell;
        TMindMap* map = shell.NewMap();
        QString error;
        QVERIFY2(ImportAt(shell, map, map->GetRootTopic(), Save(d, u"break-inside.docx"_qs), error),
            qPrintable(error));
        // Counts the topics, because a separate topic "tail" would give the same string from Tree
        // as a caption ending in "tail".
        QCOMPARE(map->GetRootTopic()->GetChildCount(false), 2);
        // The caption has the same line break as the heading; WordCaption turns it into a blank.
        const TmmTopic* topic = ChildNamed(map->GetRootTopic(), u"Heading break in middle tail"_qs);
        QVERIFY2(topic, qPrintable(Tree(map->GetRootTopic())));
        QTextDocument doc;
        QVERIFY(DocOf(topic, doc));
        QCOMPARE(doc.toPlainText(), u"Heading break in middle\ntail\nBody under it."_qs);
        // Three lines of plain text but two blocks: the break inside the heading is a line break
        // within one paragraph, which toPlainText shows as a newline as well.
        QCOMPARE(doc.blockCount(), 2);
        QCOMPARE(doc.begin().blockFormat().headingLevel(), 1);
        QVERIFY(!(doc.begin().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore));
        QVERIFY(doc.begin().next().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    }

    // A table nested in a table cell of a Word file keeps its text in the
    // exports that have no nested tables: flattened into its cell.
    void aNestedTableOfWordKeepsItsTextInTheExports()
    {
        TShell shell;
        TMindMap* map = shell.NewMap();
        QString error;
        QVERIFY2(ImportAt(shell, map, map->GetRootTopic(),
                     BrcTest::DataPath(u"import/lo_nested_table.docx"_qs), error),
            qPrintable(error));
        QCOMPARE(Tree(map->GetRootTopic()), u"Tables"_qs);
        const QString md = QString::fromUtf8(WrittenBytes(ExportTo(map, netMarkdown, u"nested.md"_qs)));
        // The outer cell's text and the two nested cells share one table row, with the nested ones
        // joined by a line break in the second column.
        QVERIFY2(md.contains(u"| Hc1 | Hn1<br>Hn2 |"_qs), qPrintable(md));
        const QString docx = ExportTo(map, netDocx, u"nested.docx"_qs);
        const QString xml = QString::fromUtf8(ReaderZipPart(docx, u"word/document.xml"_qs));
        // The angle brackets make the search match a whole text element, not a longer text that
        // contains these letters.
        const qsizetype hc1 = xml.indexOf(u">Hc1<"_qs);
        const qsizetype hn1 = xml.indexOf(u">Hn1<"_qs);
        const qsizetype hn2 = xml.indexOf(u">Hn2<"_qs);
        // Besides being present, the texts must keep their reading order.
        QVERIFY2(hc1 > 0 && hn1 > hc1 && hn2 > hn1, qPrintable(xml));
        // As Word's readers show it: the nested cells after the outer one.
        const QStringList shown = ReaderShownLines(docx, FDir.path());
        if (shown.isEmpty())
            QSKIP("LibreOffice is not installed");
        const qsizetype shownHn1 = shown.indexOf(u"Hn1"_qs);
        // indexOf gives -1 for a missing line. With Hc1 at 0 or later and each text after the one
        // before, a missing one fails the check.
        QVERIFY2(shown.indexOf(u"Hc1"_qs) >= 0 && shownHn1 > shown.indexOf(u"Hc1"_qs)
                && shown.indexOf(u"Hn2"_qs) > shownHn1,
            qPrintable(shown.join(u'|')));
    }

    // A Word file whose notes cannot be read goes in without them, and the
    // person is told, the file and its part named; so is a mark of a note
    // the file does not hold.
    void notesThatCannotBeReadAreTold_data() { MmDocxNoticeRows(); }
    // The rows and the expected body text come from a header in the storage tests' folder, so a
    // change to the cases there changes this test too.
    void notesThatCannotBeReadAreTold()
    {
        QFETCH(QString, file);
        QFETCH(QString, notice);
        TShell shell;
        TMindMap* map = shell.NewMap();
        QString error;
        QStringList toasts;
        // The import succeeds, so the loss of the notes shows up in the notices and not in error.
        QVERIFY2(ImportAt(shell, map, map->GetRootTopic(), BrcTest::DataPath(u"import/"_qs + file), error,
                     ipInsideAsChild, &toasts),
            qPrintable(error));
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Notes chapter"));
        QTextDocument doc;
        QVERIFY(DocOf(map->GetRootTopic()->GetFirstChild(), doc));
        QCOMPARE(doc.toPlainText(), MmDocxNoticeBodyText());
        // Exactly one notice for each file, however many notes or marks it concerns.
        QCOMPARE(toasts.size(), 1);
        QVERIFY2(toasts.first().startsWith(notice), qPrintable(toasts.first()));
    }

    void cancellingTheFileDialogDoesNothing()
    {
        TShell shell;
        TMindMap* map = shell.NewMap();
        QString error;
        // Cancelling returns false like a failure but leaves the error empty; a caller has to look
        // at the text to know whether there is anything to report.
        QVERIFY(!ImportAt(shell, map, map->GetRootTopic(), QString(), error));
        QCOMPARE(error, QString());
    }
};

// The .moc file has to be included at the end because the class with Q_OBJECT is declared in this
// source file and not in a header; without it the class's meta-object code would be missing when
// linking.
BRC_TEST_MAIN(TestSplitMsWordImporter)
#include "tst_SplitMsWordImporter.moc"
