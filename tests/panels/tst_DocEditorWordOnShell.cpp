// Word documents dropped into the topic document editor in the real shell:
// a .docx is read by the program's own Word reader, a .doc first turned into
// a .docx by LibreOffice; the content lands at the drop place as one step of
// the undo.

#include "DocEditorShellSupport.h"

#include "export/mtDocxWriterU.h"

#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QUrl>

using namespace DocShell;

namespace {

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

void DropWordFile(QTextEdit* aEdit, const QString& aFile)
{
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(aFile) });
    const QPoint at = aEdit->cursorRect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aEdit->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aEdit->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aEdit->viewport(), &drop);
    ShellTest::TShellHost::Idle();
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
            const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
            if (soffice.isEmpty())
                QSKIP("LibreOffice (soffice) is not installed");
            QProcess p;
            p.start(soffice,
                { QStringLiteral("-env:UserInstallation=file://") + dir.path()
                        + QStringLiteral("/lo-profile"),
                    QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("doc"),
                    QStringLiteral("--outdir"), dir.filePath(QStringLiteral("doc")), docx });
            QVERIFY(p.waitForFinished(240000));
            file = dir.filePath(QStringLiteral("doc/dropped.doc"));
            QVERIFY(QFile::exists(file));
        }
        TEditorHost h;
        h.Load(
            QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"><p><t>Before "
                              "and after</t></p></rvxml>"));
        const QByteArray before = h.Saved();
        h.Caret(7);
        DropWordFile(h.Edit(), file);
        QTRY_VERIFY2(h.Doc()->toPlainText().contains(QStringLiteral("Word paragraph")),
            qPrintable(h.Doc()->toPlainText() + h.H.Ui.Messages.value(0).Text));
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
};

BRC_TEST_MAIN_WIDGETS(TestDocEditorWordOnShell)
#include "tst_DocEditorWordOnShell.moc"
