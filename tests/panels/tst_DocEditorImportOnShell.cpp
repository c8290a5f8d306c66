// Files and clipboard content put into the topic document editor in the real
// shell, as a person drops, inserts and pastes them: Word's notes, bookmarks
// and page fields become the editor's own; pictures are never read from a
// device or from a file the person did not agree to; content beyond the
// editor's limits is refused with a message naming the file and the limit;
// a long reading shows its progress, leaves the window's thread free and can
// be cancelled. The notes editor reads pasted HTML the same way. Text files
// keep every character whatever their encoding.

#include "DocEditorShellSupport.h"

#include "../storage/mmDocxTestBuilder.h"
#include "export/mtMarkdownWriterU.h"
#include "kz/widgets/KzProgressWindowU.h"
#include "model/topic/TmmTopic.h"
#include "panels/docedit/mtDocImportU.h"
#include "panels/notes/mtNotesEditorU.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextTable>
#include <QThread>
#include <QUrl>
#include <sys/resource.h>
#include <unistd.h>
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

// While it lives, the process's address space may grow by aBytes more
// than it has mapped (a soft limit): work that asks for room first stops
// cleanly. The old limit again after.
class TAddressSpaceRoom {
public:
    explicit TAddressSpaceRoom(qint64 aBytes)
    {
        ::getrlimit(RLIMIT_AS, &FOld);
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (FOld.rlim_cur != RLIM_INFINITY || !statm.open(QIODevice::ReadOnly))
            return;
        const qint64 mapped = statm.readLine().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
        rlimit limit = FOld;
        limit.rlim_cur = rlim_t(mapped + aBytes);
        FSet = mapped > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~TAddressSpaceRoom()
    {
        if (FSet)
            ::setrlimit(RLIMIT_AS, &FOld);
    }
    bool IsSet() const { return FSet; }
    TAddressSpaceRoom(const TAddressSpaceRoom&) = delete;
    TAddressSpaceRoom& operator=(const TAddressSpaceRoom&) = delete;

private:
    rlimit FOld {};
    bool FSet = false;
};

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

// The pace of the insertions for one test; the program's own again after it.
class TTuning {
public:
    TTuning() = default;
    ~TTuning() { MtDocImportTuning() = TmtDocImportTuning(); }
    TTuning(const TTuning&) = delete;
    TTuning& operator=(const TTuning&) = delete;
    TmtDocImportTuning& operator*() { return MtDocImportTuning(); }
    TmtDocImportTuning* operator->() { return &MtDocImportTuning(); }
};

// The document's text with its paragraphs one to a line.
QString Text(const TEditorHost& h) { return h.Doc()->toPlainText(); }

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

    // A file that is no text, put in where text is expected (named as
    // Markdown, text or HTML), is refused with a message naming it, and the
    // document stays as it was; text in another encoding still goes in.
    void filesThatAreNoTextRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("inserted"); // empty: refused
        const QByteArray png = Png(40, 30, Qt::red);
        QTest::newRow("a picture named .md") << QStringLiteral("notes.md") << png << QString();
        QTest::newRow("a picture named .txt") << QStringLiteral("notes.txt") << png << QString();
        QTest::newRow("a picture named .html") << QStringLiteral("page.html") << png << QString();
        QByteArray noNul;
        for (int i = 0; i < 4000; ++i)
            noNul.append(char(0x80 + (i * 7) % 0x7F));
        QTest::newRow("bytes of no encoding, no NUL") << QStringLiteral("data.md") << noNul << QString();
        QTest::newRow("Markdown") << QStringLiteral("fine.md") << QByteArray("Some *text*\n")
                                  << QStringLiteral("Some text");
        QTest::newRow("Latin-1 text") << QStringLiteral("latin.txt") << QByteArray("Caf\xe9 au lait\n")
                                      << QStringLiteral("Caf\u00E9 au lait");
    }
    void filesThatAreNoTextRefused()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, inserted);
        QTemporaryDir dir;
        TEditorHost h;
        h.Load(kImportBase);
        const QByteArray before = h.Saved();
        h.Caret(0);
        DropFiles(h.Edit(), { Write(dir.filePath(file), content) });
        if (!inserted.isEmpty()) {
            QTRY_VERIFY2(Text(h).startsWith(inserted), qPrintable(Text(h)));
            QVERIFY(h.H.Ui.Messages.isEmpty());
            return;
        }
        QTRY_COMPARE(h.H.Ui.Messages.size(), 1);
        QCOMPARE(
            Shown(h), QStringLiteral("The file \"%1\" cannot be read: it is not a text file.").arg(file));
        QCOMPARE(h.H.Ui.Messages.first().Flags, unsigned(MB_OK | MB_ICONERROR));
        QCOMPARE(h.Saved(), before);
        QCOMPARE(Text(h), u"Before and after"_qs);
    }

    // After Ctrl+Z of a file put in, the text typed next takes the look of
    // the place it goes (the text before it, or the editor's default in an
    // empty document), not that of the file taken out again.
    void typingAfterUndoingAnInsertion_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("kind"); // the file's extension
        const QByteArray empty("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"></rvxml>");
        for (const QString& kind : { u"html"_qs, u"rtf"_qs, u"docx"_qs }) {
            QTest::addRow("%s into an empty document", qPrintable(kind)) << empty << 0 << kind;
            QTest::addRow("%s within a word", qPrintable(kind)) << kImportBase << 3 << kind;
            QTest::addRow("%s at the end", qPrintable(kind)) << kImportBase << 16 << kind;
        }
    }
    void typingAfterUndoingAnInsertion()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, caret);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        TEditorHost h;
        h.Load(stored);
        h.Caret(caret);
        h.Focus();
        // The font typing there is drawn in before anything is put in.
        const auto shown
            = [&](const QTextCharFormat& aFormat) { return aFormat.font().resolve(h.Doc()->defaultFont()); };
        const QFont before = shown(h.Edit()->currentCharFormat());
        QVERIFY(before.family() != u"DejaVu Serif");
        QByteArray content;
        if (kind == u"html")
            content = "<html><body><p><span style=\"font-family:'DejaVu Serif'; font-size:12pt\">Serif "
                      "words</span></p><p>more</p></body></html>";
        else if (kind == u"rtf")
            content = "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman DejaVu Serif;}}\\f0\\fs24 Serif words\\par "
                      "more\\par}";
        else {
            TDocxTestBuilder d;
            d.Body = "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"DejaVu Serif\" w:hAnsi=\"DejaVu Serif\"/><w:sz "
                     "w:val=\"24\"/></w:rPr><w:t xml:space=\"preserve\">Serif words</w:t></w:r></w:p>"
                + TDocxTestBuilder::P(u"more"_qs);
            content = d.Bytes();
        }
        const QString file = Write(dir.filePath(QStringLiteral("serif.") + kind), content);
        QVERIFY(h.Editor()->ImportFile(file));
        QVERIFY2(Text(h).contains(QStringLiteral("Serif words")), qPrintable(Text(h)));
        h.Focus();
        h.Key(QKeySequence::Undo);
        QVERIFY2(!Text(h).contains(QStringLiteral("Serif")), qPrintable(Text(h)));
        QTest::keyClicks(h.Edit(), QStringLiteral("x"));
        ShellTest::TShellHost::Idle();
        const int at = h.Find(QStringLiteral("x"));
        QVERIFY(at >= 0);
        QTextCursor c(h.Doc());
        c.setPosition(at + 1);
        QCOMPARE(shown(c.charFormat()).family(), before.family());
        QCOMPARE(shown(c.charFormat()).pointSizeF(), before.pointSizeF());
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
        for (int i = 0; i < 50; ++i)
            d.Body += TDocxTestBuilder::P(
                QStringLiteral("Paragraph %1 of a long document read into the editor.").arg(i));
        const QString file = dir.filePath(QStringLiteral("long.docx"));
        d.Save(file);
        // The reading takes as long as the person waits (at most 20 s), on a
        // fast machine too: the window comes up at once.
        TTuning tuning;
        tuning->ShowProgressAfterMs = 0;
        tuning->AfterReading = [](TKzProgress& aProgress) {
            QElapsedTimer waited;
            waited.start();
            while (!aProgress.Cancelled() && waited.elapsed() < 20000)
                QThread::msleep(5);
        };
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
        QVERIFY2(seen == QStringLiteral("Inserting long.docx"),
            qPrintable(QStringLiteral("window \"%1\", document \"%2\"").arg(seen, Text(h).left(80))));
        QVERIFY2(ticks > ticksBefore, "the window's thread stood still while the file was read");
        QVERIFY2(h.H.Ui.Messages.isEmpty(), qPrintable(Shown(h)));
        QCOMPARE(h.Saved(), before);
    }

    // Every way of pasting goes through the limits of Ctrl+V and a dropped
    // file: Paste Special, Paste as Text and Ctrl+V of plain text.
    void everyPasteWithinTheLimits_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("maxCharacters"); // 0: the editor's own limit
        QTest::addColumn<QString>("reason"); // after "...too large to paste: "
        const QString pixels
            = u"its pictures hold more than 32 million pixels together, the most the editor takes at once."_qs;
        const QByteArray png = PngHeaderOnly(8000, 8000);
        QTest::newRow("Paste Special, HTML with a picture of 64 million pixels")
            << u"special"_qs << u"text/html"_qs
            << "<p>a<img src=\"data:image/png;base64," + png.toBase64() + "\">b</p>" << 0 << pixels;
        QTest::newRow("Paste Special, RTF with a picture of 64 million pixels")
            << u"special"_qs << u"text/rtf"_qs << "{\\rtf1 a{\\pict\\pngblip " + png.toHex() + "}b}" << 0
            << pixels;
        QTest::newRow("Paste Special, HTML of 200,001 tags")
            << u"special"_qs << u"text/html"_qs << QByteArray("<b>x</b>").repeated(100000) + "<br>" << 0
            << u"it has more than 200,000 HTML tags, the most the editor reads."_qs;
        QTest::newRow("Ctrl+V, text of 21 characters")
            << u"ctrl+v"_qs << u"text/plain"_qs << QByteArray("abcdefghij\nklmnopqrst") << 20
            << u"it has more than 20 characters, the most the editor takes at once."_qs;
        QTest::newRow("Paste as Text, 21 characters")
            << u"ctrl+shift+v"_qs << u"text/plain"_qs << QByteArray("abcdefghijklmnopqrstu") << 20
            << u"it has more than 20 characters, the most the editor takes at once."_qs;
    }
    void everyPasteWithinTheLimits()
    {
        QFETCH(QString, how);
        QFETCH(QString, format);
        QFETCH(QByteArray, content);
        QFETCH(int, maxCharacters);
        QFETCH(QString, reason);
        TTuning tuning;
        if (maxCharacters > 0)
            tuning->Limits.MaxCharacters = maxCharacters;
        TEditorHost h;
        h.Load(kImportBase);
        const QByteArray before = h.Saved();
        h.Caret(7);
        auto* mime = new QMimeData;
        if (format == u"text/html")
            mime->setHtml(QString::fromUtf8(content));
        else if (format == u"text/plain")
            mime->setText(QString::fromUtf8(content));
        else
            mime->setData(format, content);
        QApplication::clipboard()->setMimeData(mime);
        if (how == u"special") {
            // The editor offers Paste Special once it has seen the clipboard.
            ShellTest::TShellHost::Idle();
            QVERIFY2(h.Act(QStringLiteral("actPasteSpecial"))->isEnabled(), "Paste Special is not offered");
            TDialogAnswer answer([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
            h.Act(QStringLiteral("actPasteSpecial"))->trigger();
            QTRY_COMPARE(answer.Seen, QStringLiteral("dlgDocPasteSpecial"));
        } else {
            h.Focus();
            h.Key(how == u"ctrl+v" ? QKeySequence(Qt::CTRL | Qt::Key_V)
                                   : QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
        }
        QTRY_VERIFY2(h.H.Ui.Messages.size() == 1, qPrintable(Text(h).left(200)));
        QCOMPARE(Shown(h), u"What is on the clipboard is too large to paste: "_qs + reason);
        QCOMPARE(h.Saved(), before);
    }

    // Picture bytes that do not decode in an inserted HTML file show as the
    // grey placeholder picture where they were, the text around them kept;
    // nothing is dropped without a sign.
    void undecodablePictureShowsAsPlaceholder()
    {
        const QByteArray garbage
            = QByteArray::fromHex("89504E470D0A1A0A") + QByteArray("not a picture at all");
        QTemporaryDir dir;
        TEditorHost h;
        h.Load(kImportBase);
        h.Caret(7);
        h.H.Ui.FileAnswers << Write(dir.filePath(QStringLiteral("page.html")),
            "<html><body>a<img src=\"data:image/png;base64," + garbage.toBase64() + "\">b</body></html>");
        h.Act(QStringLiteral("actInsertFile"))->trigger();
        QTRY_VERIFY2(Text(h) != u"Before and after"_qs || !h.H.Ui.Messages.isEmpty(), "nothing happened");
        QVERIFY2(h.H.Ui.Messages.isEmpty(), qPrintable(Shown(h)));
        QCOMPARE(Text(h), u"Before a\uFFFCband after"_qs);
        QImage shown;
        for (QTextBlock b = h.Doc()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    shown = h.Doc()
                                ->resource(QTextDocument::ImageResource,
                                    QUrl(it.fragment().charFormat().toImageFormat().name()))
                                .value<QImage>();
        QCOMPARE(shown.size(), QSize(32, 32));
        QCOMPARE(shown.pixelColor(16, 4), QColor(0xE0, 0xE0, 0xE0));
        QCOMPARE(QApplication::focusWidget(), h.Edit());
    }

    // A Word file inserted when memory runs out: the person hears that
    // memory ran out, not that the file is damaged; the document stays as
    // it was.
    void wordFileWhenMemoryRunsOut()
    {
        TDocxTestBuilder d;
        d.Body = TDocxTestBuilder::P(u"Some text"_qs);
        QTemporaryDir dir;
        TEditorHost h;
        h.Load(kImportBase);
        const QByteArray before = h.Saved();
        h.Caret(7);
        h.H.Ui.FileAnswers << Write(dir.filePath(QStringLiteral("report.docx")), d.Bytes());
        {
            // Less room than reading a document asks for.
            TAddressSpaceRoom room(40LL * 1024 * 1024);
            if (!room.IsSet())
                QSKIP("the address space is limited already");
            h.Act(QStringLiteral("actInsertFile"))->trigger();
            QTRY_COMPARE(h.H.Ui.Messages.size(), 1);
        }
        QCOMPARE(Shown(h), u"The file \"report.docx\" cannot be imported: Memory ran out."_qs);
        QCOMPARE(h.Saved(), before);
        QCOMPARE(QApplication::focusWidget(), h.Edit());
    }

    // A text file put into a document keeps every character whatever its
    // encoding: ñ, é and € come in as they are, and stay after the document
    // is stored and shown again. A file whose bytes break the encoding its
    // byte-order mark names is refused with its name, the document as it was.
    void textFilesKeepEveryCharacter_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text"); // what goes in; empty: refused
        const QString all = u"Año café 5 €"_qs;
        const auto utf16 = [&](QStringConverter::Encoding aEncoding, bool aBom) {
            QStringEncoder encode(
                aEncoding, aBom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
            return QByteArray(encode(all));
        };
        QTest::newRow("Latin-1") << QByteArray("A\xF1o caf\xE9") << u"Año café"_qs;
        QTest::newRow("Windows-1252") << QByteArray("A\xF1o caf\xE9 5 \x80") << all;
        QTest::newRow("UTF-8") << all.toUtf8() << all;
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + all.toUtf8() << all;
        QTest::newRow("UTF-16, little end first, with its mark")
            << utf16(QStringConverter::Utf16LE, true) << all;
        QTest::newRow("UTF-16, big end first, with its mark")
            << utf16(QStringConverter::Utf16BE, true) << all;
        QTest::newRow("UTF-16 without a mark") << utf16(QStringConverter::Utf16LE, false) << all;
        QTest::newRow("UTF-8 mark, Latin-1 bytes") << QByteArray("\xEF\xBB\xBF"
                                                                 "A\xF1o caf\xE9")
                                                   << QString();
    }
    void textFilesKeepEveryCharacter()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        QTemporaryDir dir;
        TEditorHost h;
        h.Load(kImportBase);
        const QByteArray before = h.Saved();
        h.Caret(7);
        h.H.Ui.FileAnswers << Write(dir.filePath(QStringLiteral("words.txt")), content);
        h.Act(QStringLiteral("actInsertFile"))->trigger();
        if (text.isEmpty()) {
            QTRY_COMPARE(h.H.Ui.Messages.size(), 1);
            QCOMPARE(Shown(h),
                u"The file \"words.txt\" cannot be read: its bytes are not valid in the encoding it is "
                u"written "
                "in (UTF-8, UTF-16 or UTF-32, as its start shows), so characters would be lost."_qs);
            QCOMPARE(h.Saved(), before);
            QCOMPARE(QApplication::focusWidget(), h.Edit());
            return;
        }
        const QString expected = u"Before "_qs + text + u"and after"_qs;
        QTRY_VERIFY2(Text(h) != u"Before and after"_qs || !h.H.Ui.Messages.isEmpty(), "nothing happened");
        QVERIFY2(h.H.Ui.Messages.isEmpty(), qPrintable(Shown(h)));
        QCOMPARE(Text(h), expected);
        QCOMPARE(QApplication::focusWidget(), h.Edit());
        // Stored in the topic and shown again from there.
        const QByteArray stored = h.Saved();
        h.Load(stored);
        QCOMPARE(Text(h), expected);
    }

    // A file whose first paragraph is a heading, put on an empty line,
    // keeps the heading's level there: in the editor, in the document the
    // topic stores, and in the Markdown written of it.
    void firstHeadingKeepsItsLevel_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("emptyDocument"); // else the empty line after a paragraph
        const QByteArray html = "<h2>Goals</h2><p>More words</p>";
        const QByteArray md = "## Goals\n\nMore words\n";
        const QByteArray rtf = "{\\rtf1\\pard\\outlinelevel1 Goals\\par\\pard More words\\par}";
        for (const bool empty : { true, false }) {
            const char* where = empty ? ", empty document" : ", empty line";
            QTest::newRow(qPrintable(u"HTML"_qs + QLatin1String(where))) << u"h.html"_qs << html << empty;
            QTest::newRow(qPrintable(u"Markdown"_qs + QLatin1String(where))) << u"h.md"_qs << md << empty;
            QTest::newRow(qPrintable(u"RTF"_qs + QLatin1String(where))) << u"h.rtf"_qs << rtf << empty;
        }
    }
    void firstHeadingKeepsItsLevel()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(bool, emptyDocument);
        QTemporaryDir dir;
        TEditorHost h;
        h.Load(emptyDocument ? QByteArray(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"><p><t></t></p></rvxml>")
                             : QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml "
                                          "version=\"1\"><p><t>Before</t></p><p><t></t></p></rvxml>"));
        h.Caret(h.Doc()->characterCount() - 1);
        h.H.Ui.FileAnswers << Write(dir.filePath(file), content);
        h.Act(QStringLiteral("actInsertFile"))->trigger();
        QTRY_VERIFY2(h.Find(u"More words"_qs) >= 0 || !h.H.Ui.Messages.isEmpty(), "nothing went in");
        QVERIFY2(h.H.Ui.Messages.isEmpty(), qPrintable(Shown(h)));
        const QTextBlock goals = h.Doc()->findBlock(h.Find(u"Goals"_qs));
        QCOMPARE(goals.text(), u"Goals"_qs);
        QCOMPARE(goals.blockFormat().headingLevel(), 2);
        QCOMPARE(h.Doc()->findBlock(h.Find(u"More words"_qs)).blockFormat().headingLevel(), 0);
        // Stored, read again and written as Markdown.
        QTextDocument stored;
        QVERIFY(TmmDocXml::Read(h.Saved(), &stored).Ok);
        const QString markdown = MmDocumentToMarkdown(stored, {});
        QVERIFY2(markdown.contains(u"## Goals\n"_qs), qPrintable(markdown));
        QVERIFY2(!markdown.contains(u"# More words"_qs), qPrintable(markdown));
    }

    // A paragraph longer than the editor lays out in one go (here 10
    // characters, or 4 pieces in different formats) is refused, whichever
    // way it comes, with a message naming the file (or the clipboard) and
    // the limit; the document stays as it was. Of text on the clipboard,
    // what fits goes in instead, with a notice: a line of the text within
    // the paragraph the caret is in (here one of 16 characters already,
    // which may stay as long).
    void overlongParagraphRefused_data()
    {
        QTest::addColumn<QString>("how"); // a file's name (Insert > File...), or "ctrl+v"
        QTest::addColumn<QByteArray>("content"); // one paragraph of 11 characters
        QTest::addColumn<QString>("message");
        const QString inFile = u"The file \"%1\" is too large to insert: it has a paragraph of more than 10 "
                               "characters, the most the editor takes in one paragraph."_qs;
        QTest::newRow("a text file") << u"line.txt"_qs << QByteArray("short\nabcdefghijk\nend")
                                     << inFile.arg(u"line.txt"_qs);
        QTest::newRow("a text file of carriage returns")
            << u"mac.txt"_qs << QByteArray("short\rabcdefghijk\rend") << inFile.arg(u"mac.txt"_qs);
        QTest::newRow("an HTML file")
            << u"page.html"_qs << QByteArray("<p>short</p><p>abc<b>defgh</b>ijk</p>")
            << inFile.arg(u"page.html"_qs);
        QTest::newRow("an RTF file") << u"doc.rtf"_qs
                                     << QByteArray("{\\rtf1 short\\par abcde{\\b fghijk}\\par}")
                                     << inFile.arg(u"doc.rtf"_qs);
        {
            TDocxTestBuilder d;
            d.Body = TDocxTestBuilder::P(u"short"_qs) + TDocxTestBuilder::P(u"abcdefghijk"_qs);
            QTest::newRow("a Word file") << u"report.docx"_qs << d.Bytes()
                                         << u"The Word file \"report.docx\" is too large to read: it has a "
                                            "paragraph of more than 10 characters."_qs;
        }
        QTest::newRow("an RTF file of a paragraph in 5 formats")
            << u"runs.rtf"_qs << QByteArray("{\\rtf1 short\\par a{\\b b}c{\\b d}e}")
            << u"The file \"runs.rtf\" is too large to insert: it has a paragraph of more than 4 pieces in "
               "different formats, the most the editor takes in one paragraph."_qs;
        QTest::newRow("Ctrl+V, text")
            << u"ctrl+v"_qs << QByteArray("short\nabcdefghijk")
            << u"A paragraph holds at most 10 characters: what would go beyond was not taken."_qs;
    }
    void overlongParagraphRefused()
    {
        QFETCH(QString, how);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        TTuning tuning;
        tuning->Limits.MaxParagraphCharacters = 10;
        tuning->Limits.MaxParagraphRuns = 4;
        QTemporaryDir dir;
        TEditorHost h;
        h.Load(kImportBase);
        const QByteArray before = h.Saved();
        h.Caret(7);
        if (how == u"ctrl+v") {
            auto* mime = new QMimeData;
            mime->setText(QString::fromUtf8(content));
            Paste(h, mime);
        } else {
            h.H.Ui.FileAnswers << Write(dir.filePath(how), content);
            h.Act(QStringLiteral("actInsertFile"))->trigger();
        }
        if (how == u"ctrl+v") {
            QTRY_COMPARE(Text(h), u"Before short\nabcdefgand after"_qs);
            QCOMPARE(h.H.Ui.Messages.size(), 0);
            QCOMPARE(h.H.Ui.Toasts.size(), 1);
            QCOMPARE(h.H.Ui.Toasts.first().Msg, message);
            return;
        }
        QTRY_VERIFY2(h.H.Ui.Messages.size() == 1, qPrintable(Text(h).left(200)));
        QCOMPARE(Shown(h), message);
        QCOMPARE(h.H.Ui.Messages.first().Flags, unsigned(MB_OK | MB_ICONERROR));
        QCOMPARE(h.Saved(), before);
    }

    // A text of exactly the most characters (and a paragraph of exactly the
    // most in one) goes in, whichever way it comes: the limit is "more than".
    // It goes into an emptied paragraph: joined to none, its paragraphs are
    // exactly as long as the limit allows.
    void exactlyTheLimitGoesIn_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("content"); // 20 characters
        QTest::newRow("Ctrl+V, text") << u"ctrl+v"_qs << QByteArray("abcdefghij\nklmnopqrs");
        QTest::newRow("a text file dropped") << u"text.txt"_qs << QByteArray("abcdefghij\nklmnopqrs");
        QTest::newRow("an HTML file dropped")
            << u"page.html"_qs << QByteArray("<p>abcdefghij</p><p>klmnopqrs</p>");
    }
    void exactlyTheLimitGoesIn()
    {
        QFETCH(QString, how);
        QFETCH(QByteArray, content);
        TTuning tuning;
        tuning->Limits.MaxCharacters = 20;
        tuning->Limits.MaxParagraphCharacters = 10;
        QTemporaryDir dir;
        TEditorHost h;
        h.Load(kImportBase);
        h.SelectRange(0, 16);
        h.Key(QKeySequence(Qt::Key_Delete));
        QCOMPARE(Text(h), QString());
        if (how == u"ctrl+v") {
            auto* mime = new QMimeData;
            mime->setText(QString::fromUtf8(content));
            Paste(h, mime);
        } else {
            DropFiles(h.Edit(), { Write(dir.filePath(how), content) });
        }
        QTRY_VERIFY2(!Text(h).isEmpty() || !h.H.Ui.Messages.isEmpty(), "nothing happened");
        QVERIFY2(h.H.Ui.Messages.isEmpty(), qPrintable(Shown(h)));
        QCOMPARE(Text(h), u"abcdefghij\nklmnopqrs"_qs);
        QCOMPARE(h.H.Ui.Toasts.size(), 0);
    }

    // Content goes in in slices of whole paragraphs (here a few characters
    // each), as it would at once: paragraphs, formats and a list whole; one
    // Undo takes it all back. A Cancel between two slices leaves the document
    // as it was, with nothing to redo.
    void insertedInSlices_data()
    {
        QTest::addColumn<int>("cancelAfter"); // slices; 0: none
        QTest::newRow("whole") << 0;
        QTest::newRow("cancelled after two slices") << 2;
    }
    void insertedInSlices()
    {
        QFETCH(int, cancelAfter);
        QTemporaryDir dir;
        const QString file = Write(dir.filePath(QStringLiteral("slices.html")),
            "<p>One <b>bold</b></p><p>Two</p><ol><li>first</li><li>second</li><li>third</li></ol>"
            "<p>Three</p><p>Four</p><p>Five</p>");
        TTuning tuning;
        tuning->SliceCharacters = 3;
        tuning->SliceMs = 0;
        int slices = 0;
        tuning->AfterSlice = [&](TKzProgress& aProgress) {
            if (++slices == cancelAfter)
                aProgress.Cancel();
        };
        TEditorHost h;
        h.Load(kImportBase);
        const QByteArray before = h.Saved();
        h.Caret(7);
        DropFiles(h.Edit(), { file });
        // The document fits the editor: no scroll bar stays from the work.
        QVERIFY(!h.Edit()->verticalScrollBar()->isVisible());
        if (cancelAfter > 0) {
            QCOMPARE(slices, 2);
            QCOMPARE(h.Saved(), before);
            QVERIFY(!h.Doc()->isRedoAvailable());
            return;
        }
        QVERIFY2(slices >= 5, qPrintable(QString::number(slices)));
        QCOMPARE(Text(h), u"Before One bold\nTwo\nfirst\nsecond\nthird\nThree\nFour\nFiveand after"_qs);
        const QString xml = QString::fromUtf8(h.Saved());
        QVERIFY2(xml.contains(u"<t w=\"700\">bold</t>"_qs), qPrintable(xml));
        // One list of three, numbered on.
        QCOMPARE(xml.count(u"<list "_qs), 1);
        QCOMPARE(xml.count(u" list=\""_qs), 3);
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(h.Saved(), before);
    }

    // An HTML file with characters a topic's document cannot hold (a
    // control character, U+FFFF), a list and a table, going in in slices:
    // once it is written into the topic (the characters taken out, and the
    // person told), one Undo by the editor's Edit > Undo or by Ctrl+Z takes
    // the whole file back, and the document is as it was. Redo brings it
    // back, without those characters.
    void oneUndoTakesBackAFileWithUnstorableCharacters_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Edit > Undo") << u"action"_qs;
        QTest::newRow("Ctrl+Z") << u"key"_qs;
    }
    void oneUndoTakesBackAFileWithUnstorableCharacters()
    {
        QFETCH(QString, way);
        QTemporaryDir dir;
        const QString file = Write(dir.filePath(QStringLiteral("odd.html")),
            "<p>One&#1; two&#xFFFF;</p><ul><li>first</li><li>second</li></ul>"
            "<table><tr><td>a</td><td>b</td></tr></table><p>Three</p><p>Four</p>");
        TTuning tuning;
        tuning->SliceCharacters = 3;
        tuning->SliceMs = 0;
        TEditorHost h;
        h.Load(kImportBase);
        const QByteArray before = h.Saved();
        h.Caret(7);
        DropFiles(h.Edit(), { file });
        QTRY_VERIFY2(h.Find(u"Four"_qs) > 0, qPrintable(Text(h) + Shown(h)));
        // Written into the topic, as the editor does after an edit.
        const QString xml = QString::fromUtf8(h.Saved());
        QVERIFY2(xml.contains(u"<t>Before One two</t>"_qs), qPrintable(xml));
        const QString in = Text(h);
        QCOMPARE(h.H.Ui.Toasts.size(), 1);
        QVERIFY2(h.H.Ui.Toasts.first().Msg.startsWith(u"2 character(s)"_qs),
            qPrintable(h.H.Ui.Toasts.first().Msg));
        h.Focus();
        if (way == u"action")
            h.Act(QStringLiteral("actUndo"))->trigger();
        else
            h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        ShellTest::TShellHost::Idle();
        QCOMPARE(Text(h), u"Before and after"_qs);
        QVERIFY(!h.Doc()->isUndoAvailable());
        QCOMPARE(h.Saved(), before);
        h.Act(QStringLiteral("actRedo"))->trigger();
        ShellTest::TShellHost::Idle();
        QCOMPARE(Text(h), in);
        QCOMPARE(QString::fromUtf8(h.Saved()), xml);
    }

    // Word's page breaks are the editor's page breaks (two pages: "Page 1
    // of 2"), and RTF's footnotes its notes.
    void pageBreaksAndNotesGoIn_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected"); // in the stored form
        QTest::addColumn<int>("pages");
        {
            TDocxTestBuilder d;
            d.Body = TDocxTestBuilder::P(QStringLiteral("First page"))
                + "<w:p><w:r><w:br w:type=\"page\"/><w:t>Second page</w:t></w:r></w:p>";
            QTest::newRow("Word page break") << u"pages.docx"_qs << d.Bytes() << u"pb=\"1\""_qs << 2;
        }
        {
            TDocxTestBuilder d;
            d.Body = TDocxTestBuilder::P(QStringLiteral("First page"))
                + "<w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:t>Second page</w:t></w:r></w:p>";
            QTest::newRow("Word page break before") << u"before.docx"_qs << d.Bytes() << u"pb=\"1\""_qs << 2;
        }
        QTest::newRow("RTF footnote")
            << u"note.rtf"_qs
            << QByteArray("{\\rtf1\\ansi Said{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} "
                          "Below.}.\\par}")
            << u"<note kind=\"f\""_qs << 1;
    }
    void pageBreaksAndNotesGoIn()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QFETCH(int, pages);
        QTemporaryDir dir;
        TEditorHost h;
        h.Load(kImportBase);
        h.Caret(h.Doc()->characterCount() - 1);
        DropFiles(h.Edit(), { Write(dir.filePath(file), content) });
        QTRY_VERIFY2(
            Text(h).contains(u"page"_qs) || Text(h).contains(u"Said"_qs), qPrintable(Text(h) + Shown(h)));
        const QString xml = QString::fromUtf8(h.Saved());
        QVERIFY2(xml.contains(expected), qPrintable(xml));
        QCOMPARE(TmmDocObjectNumbers(h.Doc()).PageCount(), pages);
        if (file.endsWith(u".rtf"_qs))
            QVERIFY2(xml.contains(u">Below.</t></p></note>"_qs), qPrintable(xml));
    }

    // A Markdown file's table goes in by Insert > File with its header cells
    // whole: bold, one paragraph each, also after a block of code or a quote
    // (where Qt's reader opens an empty paragraph in the first cell and puts
    // the text, plain, in a second one); the map keeps it so.
    void markdownTableHeader_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QByteArray>("markdown");
        QTest::addColumn<QString>("before"); // the document's text before the table
        const QByteArray table = "| Name | Size |\n|------|------|\n| a | 1 |\n";
        const QByteArray empty = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"></rvxml>";
        QTest::newRow("into a paragraph") << kImportBase << 7 << table << u"Before "_qs;
        QTest::newRow("into an empty document") << empty << 0 << table << QString();
        QTest::newRow("with text before and after")
            << kImportBase << 16 << "Intro.\n\n" + table + "\nAfter.\n"
            << u"Before and afterIntro."_qs;
        QTest::newRow("after a block of code")
            << empty << 0 << "Intro.\n\n```\nint x;\n```\n\n" + table + "\nAfter.\n"
            << u"Intro.\u2029int x;"_qs;
        QTest::newRow("after indented code") << empty << 0 << "    int x;\n\n" + table << u"int x;"_qs;
        QTest::newRow("after a quote")
            << kImportBase << 16 << "> Said.\n\n" + table << u"Before and afterSaid."_qs;
    }
    void markdownTableHeader()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, caret);
        QFETCH(QByteArray, markdown);
        QFETCH(QString, before);
        QTemporaryDir dir;
        TEditorHost h;
        h.Load(document);
        h.Caret(caret);
        h.H.Ui.FileAnswers << Write(dir.filePath(QStringLiteral("table.md")), markdown);
        h.Act(QStringLiteral("actInsertFile"))->trigger();
        QTRY_VERIFY2(h.Table(), qPrintable(Text(h) + Shown(h)));
        QTextTable* t = h.Table();
        QTextCursor upTo(h.Doc());
        upTo.setPosition(t->firstPosition() - 1, QTextCursor::KeepAnchor);
        QCOMPARE(upTo.selectedText(), before);
        for (int c = 0; c < 2; ++c) {
            const QTextTableCell cell = t->cellAt(0, c);
            QTextBlock b = cell.firstCursorPosition().block();
            const QString where = QStringLiteral("header cell %1").arg(c);
            QVERIFY2(
                cell.lastCursorPosition().block() == b, qPrintable(where + u": more than one paragraph"_qs));
            QCOMPARE(b.text(), c == 0 ? u"Name"_qs : u"Size"_qs);
            QVERIFY2(b.begin().fragment().charFormat().fontWeight() >= QFont::Bold, qPrintable(where));
        }
        QCOMPARE(t->cellAt(1, 0).firstCursorPosition().block().text(), u"a"_qs);
        const QString xml = QString::fromUtf8(h.Saved());
        QVERIFY2(
            xml.contains(u"<cell r=\"0\" c=\"0\"><p><t w=\"700\">Name</t></p></cell>"_qs), qPrintable(xml));
    }

    // An RTF paste into the notes editor keeps to the pictures' budget.
    void notesRtfPasteWithinTheBudget()
    {
        TEditorHost h;
        h.Select(h.A);
        ShellTest::TShellHost::Idle();
        h.H.Act("actTopicNotes")->trigger();
        ShellTest::TShellHost::Idle();
        auto* notes = h.H.Main->findChild<TmtNotesEditor*>();
        QVERIFY(notes);
        const QString before = notes->toPlainText();
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("text/rtf"),
            "{\\rtf1 a{\\pict\\pngblip " + PngHeaderOnly(8000, 8000).toHex() + "}b}");
        QApplication::clipboard()->setMimeData(mime);
        h.H.Main->activateWindow();
        (void)QTest::qWaitForWindowActive(h.H.Main);
        notes->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(notes, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(h.H.Ui.Messages.size(), 1);
        QCOMPARE(Shown(h),
            u"What is on the clipboard is too large to paste: its pictures hold more than 32 million pixels "
            "together, the most the editor takes at once."_qs);
        QCOMPARE(notes->toPlainText(), before);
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
