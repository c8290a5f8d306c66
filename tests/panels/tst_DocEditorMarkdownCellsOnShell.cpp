// A Markdown file of 19 bytes ("|", "---|", "<r><td </li>": a table whose
// second cell holds a table of raw HTML) ended the program within a second
// wherever it went into the topic document editor: the clean-up of Qt's
// Markdown tables (storage/import) used a table within a cell after its join
// had taken that table apart. Here it goes in by Insert > File, dropped as a
// file, dropped as Markdown and pasted as Markdown with Ctrl+V, in the real
// shell: each time it is put in (or refused with a message), the editor
// goes on taking keys and the document is written and read back.

#include "DocEditorShellSupport.h"

#include "kz/mtUiServices.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextFrame>

using namespace DocShell;

namespace DocMarkdownCellsTest {

QByteArray Nineteen()
{
    QFile f(BrcTest::DataPath(QStringLiteral("fuzz_docimport/md-table-cell-html.md")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int Tables(const QTextDocument& aDoc)
{
    int n = 0;
    QList<QTextFrame*> frames { aDoc.rootFrame() };
    while (!frames.isEmpty()) {
        QTextFrame* f = frames.takeLast();
        frames += f->childFrames();
        n += qobject_cast<QTextTable*>(f) ? 1 : 0;
    }
    return n;
}

void DropMime(QTextEdit* aEdit, QMimeData* aMime)
{
    const QPoint at = aEdit->cursorRect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, aMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aEdit->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, aMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aEdit->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, aMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aEdit->viewport(), &drop);
    ShellTest::TShellHost::Idle();
}

const QByteArray kStart
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"><p><t>Before</t></p></rvxml>";

} // namespace DocMarkdownCellsTest

using namespace DocMarkdownCellsTest;

class TestDocEditorMarkdownCellsOnShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nineteenBytesEveryWay_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Insert > File") << u"file"_qs;
        QTest::newRow("dropped as a file") << u"drop file"_qs;
        QTest::newRow("dropped as Markdown") << u"drop markdown"_qs;
        QTest::newRow("Ctrl+V of Markdown") << u"paste"_qs;
    }
    void nineteenBytesEveryWay()
    {
        QFETCH(QString, how);
        const QByteArray md = Nineteen();
        QCOMPARE(md.size(), 19);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cells.md"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(md);
        }
        TEditorHost h;
        h.Load(kStart);
        h.Caret(6);
        if (how == u"file") {
            h.H.Ui.FileAnswers << file;
            h.Act(QStringLiteral("actInsertFile"))->trigger();
        } else if (how == u"drop file") {
            DropFiles(h.Edit(), { file });
        } else {
            auto* mime = new QMimeData;
            mime->setData(QStringLiteral("text/markdown"), md);
            if (how == u"drop markdown") {
                // As an editor of Markdown offers it: the Markdown and its text.
                mime->setText(QString::fromUtf8(md));
                DropMime(h.Edit(), mime);
                delete mime;
            } else {
                QApplication::clipboard()->setMimeData(mime);
                h.Focus();
                h.Key(QKeySequence(Qt::CTRL | Qt::Key_V));
            }
        }
        // Put in (both tables) or refused with a message; never half.
        QTRY_VERIFY2(Tables(*h.Doc()) == 2 || !h.H.Ui.Messages.isEmpty(),
            qPrintable(QString::number(Tables(*h.Doc())) + h.Doc()->toPlainText()));
        if (h.H.Ui.Messages.isEmpty())
            QVERIFY(h.Doc()->toPlainText().startsWith(u"Before"_qs));
        // The editor goes on: it takes keys, and what it writes reads back.
        h.Focus();
        QTest::keyClicks(h.Edit(), QStringLiteral("after"));
        ShellTest::TShellHost::Idle();
        QVERIFY(h.Doc()->toPlainText().contains(u"after"_qs));
        const QByteArray saved = h.Saved();
        QTextDocument back;
        QVERIFY(TmmDocXml::Read(saved, &back, nullptr).Ok);
        QVERIFY2(back.toPlainText().contains(u"after"_qs), saved.constData());
        QCOMPARE(Tables(back), Tables(*h.Doc()));
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocEditorMarkdownCellsOnShell)
#include "tst_DocEditorMarkdownCellsOnShell.moc"
