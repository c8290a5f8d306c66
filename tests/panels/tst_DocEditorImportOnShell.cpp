// Files and clipboard content put into the topic document editor in the real
// shell, as a person drops, inserts and pastes them: Word's notes, bookmarks
// and page fields become the editor's own; pictures are never read from a
// device or from a file the person did not agree to; content beyond the
// editor's limits is refused with a message naming the file and the limit;
// a long reading shows its progress, leaves the window's thread free and can
// be cancelled. The notes editor reads pasted HTML the same way.

#include "DocEditorShellSupport.h"

#include "../storage/mmDocxTestBuilder.h"
#include "kz/widgets/KzProgressWindowU.h"
#include "model/topic/TmmTopic.h"
#include "panels/notes/mtNotesEditorU.h"

#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QUrl>
#include <zlib.h>

using namespace DocShell;

namespace DocImportTest {

QString Write(const QString& aFile, const QByteArray& aBytes)
{
    QFile f(aFile);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(aBytes);
    return aFile;
}

QByteArray Png(int aWidth, int aHeight, const QColor& aColor)
{
    return TDocxTestBuilder::Png(aColor, aWidth, aHeight);
}

// A PNG whose header declares aWidth x aHeight pixels (its picture data is
// not there): what the header promises is what a reader must budget.
QByteArray PngHeaderOnly(quint32 aWidth, quint32 aHeight)
{
    const auto chunk = [](const QByteArray& aType, const QByteArray& aData) {
        QByteArray c;
        const auto be32 = [&c](quint32 v) {
            for (int s = 24; s >= 0; s -= 8)
                c.append(char((v >> s) & 0xFF));
        };
        be32(quint32(aData.size()));
        const QByteArray body = aType + aData;
        c += body;
        be32(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
        return c;
    };
    QByteArray ihdr;
    for (quint32 v : { aWidth, aHeight })
        for (int s = 24; s >= 0; s -= 8)
            ihdr.append(char((v >> s) & 0xFF));
    ihdr += QByteArray::fromHex("0802000000"); // 8-bit RGB
    return QByteArray::fromHex("89504E470D0A1A0A") + chunk("IHDR", ihdr) + chunk("IDAT", "\x78\x9c\x03\x00")
        + chunk("IEND", {});
}

// The first error message shown, empty when none.
QString Shown(const TEditorHost& h)
{
    return h.H.Ui.Messages.isEmpty() ? QString() : h.H.Ui.Messages.first().Text;
}

// Pastes aMime into the editor with Ctrl+V.
void Paste(TEditorHost& h, QMimeData* aMime)
{
    QApplication::clipboard()->setMimeData(aMime);
    h.Focus();
    h.Key(QKeySequence(Qt::CTRL | Qt::Key_V));
}

const QByteArray kImportBase
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"><p><t>Before and after</t></p></rvxml>";

} // namespace DocImportTest

using namespace DocImportTest;

class TestDocEditorImportOnShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wordNotesBookmarksAndFields()
    {
        QTemporaryDir dir;
        TDocxTestBuilder d;
        const QByteArray fld = "<w:r><w:fldChar w:fldCharType=\"";
        d.Body
            = "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"Intro\"/><w:r><w:t>Intro</w:t></w:r>"
              "<w:bookmarkStart w:id=\"1\" w:name=\"Taken\"/><w:r><w:t xml:space=\"preserve\"> "
              "text</w:t></w:r>"
              "<w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:endnoteReference w:id=\"1\"/></w:r></w:p>"
              "<w:p><w:r><w:t xml:space=\"preserve\">Page </w:t></w:r>"
            + fld + "begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>" + fld
            + "separate\"/></w:r><w:r><w:t>4</w:t></w:r>" + fld
            + "end\"/></w:r><w:r><w:t xml:space=\"preserve\"> of </w:t></w:r><w:fldSimple "
              "w:instr=\"NUMPAGES\">"
              "<w:r><w:t>9</w:t></w:r></w:fldSimple></w:p>";
        d.Footnotes
            = "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> "
              "Said elsewhere.</w:t></w:r></w:p></w:footnote>";
        d.Endnotes = "<w:endnote w:id=\"1\"><w:p><w:r><w:t>At the end.</w:t></w:r></w:p></w:endnote>";
        const QString file = dir.filePath(QStringLiteral("notes.docx"));
        d.Save(file);

        TEditorHost h;
        // The document has a bookmark "Taken" already: the Word one of that name is not inserted.
        h.Load(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"><p><t bm=\"Taken\">Mine</t></p>"
            "</rvxml>");
        h.Caret(4);
        DropFiles(h.Edit(), { file });
        QTRY_VERIFY2(h.Find(QStringLiteral("of")) > 0, qPrintable(Shown(h)));
        h.Editor()->grab().save(ArtifactPath(QStringLiteral("docedit_import_word_notes.png")));
        const QString xml = QString::fromUtf8(h.Saved());
        const auto has = [&](const QString& aPart) { QVERIFY2(xml.contains(aPart), qPrintable(xml)); };
        has(QStringLiteral("<t bm=\"Intro\">Intro</t><t> text</t>"));
        QCOMPARE(xml.count(QStringLiteral("Taken")), 1);
        has(QStringLiteral("<note kind=\"f\"><p><t>Said elsewhere.</t></p></note>"));
        has(QStringLiteral("<note kind=\"e\"><p><t>At the end.</t></p></note>"));
        has(QStringLiteral("<t>Page </t><field kind=\"page\"/><t> of </t><field kind=\"pages\"/>"));
        QVERIFY2(
            !xml.contains(QStringLiteral(">4<")) && !xml.contains(QStringLiteral(">9<")), qPrintable(xml));
        // The editor knows them as its own.
        QStringList names;
        for (const auto& [name, position] : h.Editor()->Commands()->Bookmarks())
            names << name;
        QCOMPARE(names, (QStringList { QStringLiteral("Taken"), QStringLiteral("Intro") }));
        QVERIFY(h.H.Ui.Messages.isEmpty());
    }

    // A picture naming a device is never read: the content goes in at once,
    // the picture as a link to its address.
    void devicePictures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        const QByteArray html = "<p>before<img src=\"/dev/zero\">after</p>";
        QTest::newRow("HTML file") << QStringLiteral("drop") << QStringLiteral("page.html") << html;
        QTest::newRow("HTML file, file address")
            << QStringLiteral("drop") << QStringLiteral("page.htm")
            << QByteArray("<p>before<img src=\"file:///dev/zero\" width=\"40\" height=\"40\">after</p>");
        QTest::newRow("Markdown file") << QStringLiteral("drop") << QStringLiteral("notes.md")
                                       << QByteArray("before ![pic](/dev/zero) after\n");
        QTest::newRow("pasted HTML") << QStringLiteral("paste") << QString() << html;
    }
    void devicePictures()
    {
        QFETCH(QString, how);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        TEditorHost h;
        h.Load(kImportBase);
        h.Caret(h.Doc()->characterCount() - 1);
        if (how == u"drop") {
            DropFiles(h.Edit(), { Write(dir.filePath(file), content) });
        } else {
            auto* mime = new QMimeData;
            mime->setHtml(QString::fromUtf8(content));
            Paste(h, mime);
        }
        QTRY_VERIFY2(
            h.Doc()->toPlainText().contains(QStringLiteral("after")) && h.Find(QStringLiteral("zero")) > 0,
            qPrintable(h.Doc()->toPlainText() + Shown(h)));
        const QString xml = QString::fromUtf8(h.Saved());
        QVERIFY2(!xml.contains(QStringLiteral("<img")), qPrintable(xml));
        QVERIFY2(xml.contains(QStringLiteral("href=\"file:///dev/zero\">zero</t>")), qPrintable(xml));
        // Nothing to ask, nothing to tell.
        QVERIFY2(h.H.Ui.Messages.isEmpty(), qPrintable(Shown(h)));
    }

    // A picture in a file on this computer is read only when the person agrees.
    void localPicturesAsked_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("source"); // the picture's name in the page, %1: its folder
        QTest::addColumn<int>("answer");
        for (const int answer : { int(mrYes), int(mrNo) }) {
            const QString a = answer == mrYes ? QStringLiteral("yes") : QStringLiteral("no");
            QTest::newRow(qPrintable(QStringLiteral("HTML file, file address, %1").arg(a)))
                << QStringLiteral("drop") << QStringLiteral("file://%1/green.png") << answer;
            QTest::newRow(qPrintable(QStringLiteral("HTML file, name beside it, %1").arg(a)))
                << QStringLiteral("drop") << QStringLiteral("green.png") << answer;
            QTest::newRow(qPrintable(QStringLiteral("pasted HTML, file address, %1").arg(a)))
                << QStringLiteral("paste") << QStringLiteral("file://%1/green.png") << answer;
        }
    }
    void localPicturesAsked()
    {
        QFETCH(QString, how);
        QFETCH(QString, source);
        QFETCH(int, answer);
        QTemporaryDir dir;
        Write(dir.filePath(QStringLiteral("green.png")), Png(24, 16, QColor(0x30, 0x90, 0x40)));
        const QByteArray html = "<p>see<img src=\"" + source.arg(dir.path()).toUtf8() + "\">here</p>";
        TEditorHost h;
        h.Load(kImportBase);
        h.Caret(h.Doc()->characterCount() - 1);
        h.H.Ui.MessageAnswers = { answer };
        if (how == u"drop") {
            DropFiles(h.Edit(), { Write(dir.filePath(QStringLiteral("page.html")), html) });
        } else {
            auto* mime = new QMimeData;
            mime->setHtml(QString::fromUtf8(html));
            Paste(h, mime);
        }
        QTRY_VERIFY(h.Doc()->toPlainText().contains(QStringLiteral("here")));
        QCOMPARE(h.H.Ui.Messages.size(), 1);
        const QString asked = h.H.Ui.Messages.first().Text;
        QVERIFY2(asked.contains(dir.filePath(QStringLiteral("green.png"))), qPrintable(asked));
        QCOMPARE(h.H.Ui.Messages.first().Flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
        const QString xml = QString::fromUtf8(h.Saved());
        if (answer == mrYes) {
            QVERIFY2(xml.contains(QStringLiteral("<img")), qPrintable(xml));
            QTextDocument back;
            QVERIFY(TmmDocXml::Read(h.Saved(), &back).Ok);
            QVERIFY(back.toPlainText().contains(QChar::ObjectReplacementCharacter));
        } else {
            QVERIFY2(!xml.contains(QStringLiteral("<img")), qPrintable(xml));
            QVERIFY2(xml.contains(
                         QStringLiteral("href=\"%1\">green.png</t>")
                             .arg(QUrl::fromLocalFile(dir.filePath(QStringLiteral("green.png"))).toString())),
                qPrintable(xml));
        }
    }

    // Files beyond the editor's limits are refused whole, with a message that
    // names the file and the limit.
    void oversizedFilesRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("limit"); // in the message
        const QString paragraphs = QLocale::system().toString(20000);
        {
            TDocxTestBuilder d;
            d.Body = QByteArray("<w:p/>").repeated(999999);
            QTest::newRow("999,999 empty paragraphs")
                << QStringLiteral("empty.docx") << d.Bytes() << paragraphs;
        }
        {
            TDocxTestBuilder d;
            for (int i = 1; i <= 16; ++i) {
                d.Media.append({ QStringLiteral("big%1.png").arg(i), PngHeaderOnly(8000, 8000) });
                d.Body += TDocxTestBuilder::Picture(i);
            }
            QTest::newRow("16 pictures of 64 million pixels")
                << QStringLiteral("pictures.docx") << d.Bytes() << QStringLiteral("32 million pixels");
        }
        QTest::newRow("HTML of half a million tags")
            << QStringLiteral("tags.html") << QByteArray("<p>").repeated(500000)
            << QLocale::system().toString(200000) + QStringLiteral(" HTML tags");
        QTest::newRow("text of 30,000 lines")
            << QStringLiteral("lines.txt") << QByteArray("line\n").repeated(30000) << paragraphs;
        QTest::newRow("RTF of 30,000 paragraphs")
            << QStringLiteral("paras.rtf") << "{\\rtf1 " + QByteArray("a\\par ").repeated(30000) + "}"
            << paragraphs;
        QTest::newRow("RTF with a picture of 64 million pixels")
            << QStringLiteral("picture.rtf")
            << "{\\rtf1 a{\\pict\\pngblip " + PngHeaderOnly(8000, 8000).toHex() + "}b}"
            << QStringLiteral("32 million pixels");
        QTest::newRow("stored form with a picture of 64 million pixels")
            << QStringLiteral("document.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"><p><img name=\"a\">"
                + PngHeaderOnly(8000, 8000).toBase64() + "</img></p></rvxml>"
            << QStringLiteral("32 million pixels");
        QTest::newRow("Markdown of 30,000 lines")
            << QStringLiteral("lines.md") << QByteArray("a\n\n").repeated(30000) << paragraphs;
    }
    void oversizedFilesRefused()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, limit);
        QTemporaryDir dir;
        TEditorHost h;
        h.Load(kImportBase);
        const QByteArray before = h.Saved();
        h.Caret(7);
        DropFiles(h.Edit(), { Write(dir.filePath(file), content) });
        QTRY_COMPARE(h.H.Ui.Messages.size(), 1);
        const QString msg = Shown(h);
        QVERIFY2(msg.contains(QStringLiteral("\"%1\"").arg(file)) && msg.contains(limit), qPrintable(msg));
        QCOMPARE(h.H.Ui.Messages.first().Flags, unsigned(MB_OK | MB_ICONERROR));
        QCOMPARE(h.Saved(), before);
    }

    // Clipboard content beyond the limits or not readable is not pasted; the
    // message says it is the clipboard's (it has no file name to give).
    void pastedContentRefused_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message"); // how it begins
        QTest::newRow("damaged stored form")
            << TfrmDocEditor::DocXmlMimeType()
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"><p><t>cut of")
            << QStringLiteral("What is on the clipboard cannot be read: The document is damaged and cannot "
                              "be read completely.");
        QTest::newRow("RTF of 30,000 paragraphs")
            << QStringLiteral("text/rtf") << "{\\rtf1 " + QByteArray("a\\par ").repeated(30000) + "}"
            << QStringLiteral(
                   "What is on the clipboard is too large to paste: it has more than %1 paragraphs, "
                   "the most the editor takes at once.")
                   .arg(QLocale::system().toString(20000));
    }
    void pastedContentRefused()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        TEditorHost h;
        h.Load(kImportBase);
        const QByteArray before = h.Saved();
        h.Caret(7);
        auto* mime = new QMimeData;
        mime->setData(format, content);
        Paste(h, mime);
        QTRY_COMPARE(h.H.Ui.Messages.size(), 1);
        QVERIFY2(Shown(h).startsWith(message), qPrintable(Shown(h)));
        QCOMPARE(h.H.Ui.Messages.first().Flags, unsigned(MB_OK | MB_ICONERROR));
        QCOMPARE(h.Saved(), before);
    }

    // A reading that takes long shows its progress with Cancel while the
    // window's thread goes on; Cancel leaves the document as it was.
    void longReadingShowsProgressAndCancels()
    {
        QTemporaryDir dir;
        TDocxTestBuilder d;
        for (int i = 0; i < 19000; ++i)
            d.Body += TDocxTestBuilder::P(
                QStringLiteral("Paragraph %1 of a long document read into the editor.").arg(i));
        const QString file = dir.filePath(QStringLiteral("long.docx"));
        d.Save(file);
        TEditorHost h;
        h.Load(kImportBase);
        const QByteArray before = h.Saved();
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(10);
        QString seen;
        QTimer watch;
        BrcTest::Watch(
            watch, BrcTest::TWatchMode::Once, [] { return BrcTest::ActiveModal<TKzProgressWindow>(); },
            [&](QWidget* w) {
                auto* window = static_cast<TKzProgressWindow*>(w);
                seen = window->windowTitle();
                window->grab().save(ArtifactPath(QStringLiteral("docedit_import_progress.png")));
                QTest::mouseClick(window->btnCancel, Qt::LeftButton);
            });
        const int ticksBefore = ticks;
        DropFiles(h.Edit(), { file });
        QCOMPARE(seen, QStringLiteral("Inserting long.docx"));
        QVERIFY2(ticks > ticksBefore, "the window's thread stood still while the file was read");
        QVERIFY2(h.H.Ui.Messages.isEmpty(), qPrintable(Shown(h)));
        QCOMPARE(h.Saved(), before);
    }

    // The notes editor reads pasted HTML the same way: no device, no file
    // without asking.
    void notesPasteReadsNoFile()
    {
        QTemporaryDir dir;
        Write(dir.filePath(QStringLiteral("green.png")), Png(24, 16, Qt::green));
        TEditorHost h;
        h.Select(h.A);
        ShellTest::TShellHost::Idle();
        auto* mime = new QMimeData;
        mime->setHtml(QStringLiteral("<p>noted<img src=\"/dev/zero\"><img src=\"%1\">end</p>")
                          .arg(QUrl::fromLocalFile(dir.filePath(QStringLiteral("green.png"))).toString()));
        mime->setText(QStringLiteral("noted end"));
        QApplication::clipboard()->setMimeData(mime);
        h.H.Ui.MessageAnswers = { mrNo };
        h.H.Act("actTopicNotes")->trigger(); // the notes panel, bound to the topic
        ShellTest::TShellHost::Idle();
        h.H.Act("actEditPasteAsNotes")->trigger();
        ShellTest::TShellHost::Idle();
        auto* notes = h.H.Main->findChild<TmtNotesEditor*>();
        QVERIFY(notes);
        QTRY_VERIFY2(notes->toPlainText().contains(QStringLiteral("end")),
            qPrintable(notes->toPlainText() + Shown(h)
                + QString::number(h.H.Act("actEditPasteAsNotes")->isEnabled())));
        QCOMPARE(h.H.Ui.Messages.size(), 1); // asked for the file, not for the device
        QVERIFY(!notes->toPlainText().contains(QChar::ObjectReplacementCharacter));
        QVERIFY2(notes->toPlainText().contains(QStringLiteral("zero")), qPrintable(notes->toPlainText()));
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocEditorImportOnShell)
#include "tst_DocEditorImportOnShell.moc"
