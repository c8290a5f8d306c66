// Word documents dropped into the topic document editor in the real shell:
// a .docx is read by the program's own Word reader, a .doc first turned into
// a .docx by LibreOffice with the network kept out; the content lands at the
// drop place as one step of the undo. A .doc that is none is refused.

#include "DocEditorShellSupport.h"

#include "../storage/mmDocxTestBuilder.h"
#include "BrcLoopbackHttp.h"
#include "export/mtDocxWriterU.h"
#include "export/office/KzMsOfficeUtilsU.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QUrl>

using namespace DocShell;

namespace {

const QByteArray kBeforeAfter
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"><p><t>Before and after</t></p></rvxml>";

// A Word document with a heading, a paragraph and a 2 x 2 table.
void WriteWordFile(const QString& aFile)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat heading;
    heading.setHeadingLevel(1);
    c.setBlockFormat(heading);
    c.insertText(QStringLiteral("Word heading"));
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("Word paragraph"));
    c.insertBlock(QTextBlockFormat());
    QTextTable* t = c.insertTable(2, 2);
    t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Cell one"));
    t->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("Cell four"));
    MmWriteDocx(doc, aFile);
}

// LibreOffice, when it is installed.
QString Soffice() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

// Converts aSource with LibreOffice (its own profile in aDir) into aFormat
// in aDir/out, handling this thread's events meanwhile (a test server on it
// answers); the converted file's path.
QString ConvertByHand(const QString& aSource, const QString& aFormat, const QTemporaryDir& aDir)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Soffice(),
        { QStringLiteral("-env:UserInstallation=file://") + aDir.path() + QStringLiteral("/lo-profile"),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), aFormat, QStringLiteral("--outdir"),
            aDir.filePath(QStringLiteral("out")), aSource });
    QElapsedTimer clock;
    clock.start();
    while (!p.waitForFinished(50) && clock.elapsed() < 240000)
        QCoreApplication::processEvents();
    const QString out
        = aDir.filePath(QStringLiteral("out/") + QFileInfo(aSource).completeBaseName() + u'.' + aFormat);
    if (!QFile::exists(out))
        qWarning().noquote() << "LibreOffice:" << p.readAll();
    return out;
}

} // namespace

class TestDocEditorWordOnShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void droppedWordFile_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("docx") << QStringLiteral("docx");
        QTest::newRow("doc through LibreOffice") << QStringLiteral("doc");
    }
    void droppedWordFile()
    {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString docx = dir.filePath(QStringLiteral("dropped.docx"));
        WriteWordFile(docx);
        QString file = docx;
        if (suffix == QLatin1String("doc")) {
            if (Soffice().isEmpty())
                QSKIP("LibreOffice (soffice) is not installed");
            file = ConvertByHand(docx, QStringLiteral("doc"), dir);
            QVERIFY(QFile::exists(file));
        }
        TEditorHost h;
        h.Load(kBeforeAfter);
        const QByteArray before = h.Saved();
        h.Caret(7);
        DropFiles(h.Edit(), { file });
        // The conversion through LibreOffice costs seconds of CPU: minutes on a
        // busy machine.
        QTRY_VERIFY2_WITH_TIMEOUT(h.Doc()->toPlainText().contains(QStringLiteral("Word paragraph")),
            qPrintable(h.Doc()->toPlainText() + h.H.Ui.Messages.value(0).Text), 240000);
        const QString text = h.Doc()->toPlainText();
        // The Word document's paragraphs start a paragraph of their own; the
        // heading stays a heading.
        QVERIFY2(
            text.startsWith(QStringLiteral("Before \nWord heading\nWord paragraph\n")), qPrintable(text));
        QCOMPARE(h.Doc()->findBlockByNumber(1).blockFormat().headingLevel(), 1);
        QVERIFY(h.Table());
        QCOMPARE(h.Table()->rows(), 2);
        QVERIFY(text.contains(QStringLiteral("Cell four")));
        QVERIFY(text.endsWith(QStringLiteral("and after")));
        QVERIFY(h.H.Ui.Messages.isEmpty());
        // The whole import is one step of the undo.
        h.Focus();
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(h.Saved(), before);
    }

    // A .doc names a picture on a web server: LibreOffice converts it with
    // the network kept out, by its own network namespace or, where none can
    // be made, by its profile's settings alone. The server listens on
    // loopback; no request reaches it.
    void docFetchesNothing_data()
    {
        QTest::addColumn<bool>("ownNamespace");
        QTest::newRow("network namespace") << true;
        QTest::newRow("profile settings alone") << false;
    }
    void docFetchesNothing()
    {
        QFETCH(bool, ownNamespace);
        if (Soffice().isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        BrcTest::TLoopbackHttpServer server;
        server.Handler
            = [](const BrcTest::THttpRequest&) { return BrcTest::THttpAnswer(404, "", "text/plain"); };
        QVERIFY(server.Listen());
        QTemporaryDir dir;
        TDocxTestBuilder d;
        d.ExtraRels
            = "<Relationship Id=\"rIdWeb\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships/image\" Target=\""
            + server.BaseUrl().toUtf8() + "/linked.png\" TargetMode=\"External\"/>";
        QByteArray picture = TDocxTestBuilder::Picture(1);
        picture.replace("r:embed=\"rIdImg1\"", "r:link=\"rIdWeb\"");
        d.Body = TDocxTestBuilder::P(QStringLiteral("Before picture")) + picture
            + TDocxTestBuilder::P(QStringLiteral("After picture"));
        const QString docx = dir.filePath(QStringLiteral("linked.docx"));
        d.Save(docx);
        // Made by hand, with the network: LibreOffice fetches the picture then,
        // which shows that the .doc names it.
        const QString doc = ConvertByHand(docx, QStringLiteral("doc"), dir);
        QVERIFY(QFile::exists(doc));
        QVERIFY2(!server.Requests.isEmpty(), "the .doc made for the test names no picture on the server");
        server.Requests.clear();

        TKzMsOfficeUtils::SetNetworkNamespace(ownNamespace);
        const auto restore = qScopeGuard([] { TKzMsOfficeUtils::SetNetworkNamespace(true); });
        TEditorHost h;
        h.Load(kBeforeAfter);
        h.Caret(7);
        DropFiles(h.Edit(), { doc });
        QTRY_VERIFY2_WITH_TIMEOUT(h.Doc()->toPlainText().contains(QStringLiteral("After picture")),
            qPrintable(h.H.Ui.Messages.value(0).Text), 240000);
        QVERIFY(h.H.Ui.Messages.isEmpty());
        QCOMPARE(server.Requests.size(), 0);
    }

    // A ".doc" that is no Word document is refused with a message naming it;
    // nothing is inserted (LibreOffice would have read it as text).
    void junkDocRefused()
    {
        QTemporaryDir dir;
        const QString junk = dir.filePath(QStringLiteral("junk.doc"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x01\x02 not a document at all \xff\xfe").repeated(100));
        f.close();
        TEditorHost h;
        h.Load(kBeforeAfter);
        const QByteArray before = h.Saved();
        DropFiles(h.Edit(), { junk });
        QTRY_COMPARE_WITH_TIMEOUT(h.H.Ui.Messages.size(), 1, 240000);
        const QString msg = h.H.Ui.Messages.first().Text;
        QVERIFY2(msg.contains(QStringLiteral("\"junk.doc\"")) && msg.contains(QStringLiteral("(.doc)")),
            qPrintable(msg));
        QCOMPARE(h.Saved(), before);
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocEditorWordOnShell)
#include "tst_DocEditorWordOnShell.moc"
