// Text, Markdown and HTML files put into a topic's document with Insert >
// File in the real shell, in the encodings such files come in: each comes in
// character for character, or is refused with a message that names it; a
// file whose encoding is only guessed goes in with a notice naming the
// encoding it was read in. What went in is the same after the map is saved
// and opened again.

#include "DocEditorShellSupport.h"

#include "controller/mtAppDocsU.h"

#include <QStringEncoder>
#include <QTemporaryDir>

using namespace DocShell;

namespace {

// One paragraph with an empty run, so the document starts with no text at all. The test relies on
// that: text that appears can only come from the file, and a refused file must leave the empty
// string.
const QByteArray kEncEmptyDoc
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"><p><t></t></p></rvxml>";

// The words of the files, by script.
const QString kEncLatin = u"Año café naïve"_qs;
const QString kEncCyrillic = u"Ёлка и ёжик"_qs;
const QString kEncCjk = u"中文文本，测试。"_qs;

enum class TEncoding { Utf8, Utf8Bom, Utf16LE, Utf16LEBom, Utf16BE, Utf16BEBom };

// Encodes the whole text, page included, so in UTF-16 the ASCII markup takes two bytes a character
// as well. "a" gives 61 in Utf8, FF FE 61 00 in Utf16LEBom and 00 61 in Utf16BE.
QByteArray EncodedAs(const QString& aText, TEncoding aEnc)
{
    switch (aEnc) {
    case TEncoding::Utf8:
        return aText.toUtf8();
    case TEncoding::Utf8Bom:
        return "\xEF\xBB\xBF" + aText.toUtf8();
    default:
        break;
    }
    const bool little = aEnc == TEncoding::Utf16LE || aEnc == TEncoding::Utf16LEBom;
    const bool bom = aEnc == TEncoding::Utf16LEBom || aEnc == TEncoding::Utf16BEBom;
    // The encoder writes a mark only when WriteBom is set. It is made anew for each call, so a
    // mark can stand only at the start of what one call returns.
    QStringEncoder encode(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
        bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encode(aText);
}

// What a file of kind aExt holds around its words: an HTML page around
// them, a line end after them.
QString PageBefore(const QString& aExt) { return aExt == u"html" ? u"<html><body><p>"_qs : QString(); }
QString PageAfter(const QString& aExt) { return aExt == u"html" ? u"</p></body></html>\n"_qs : u"\n"_qs; }

QString WrappedWords(const QString& aExt, const QString& aWords)
{
    return PageBefore(aExt) + aWords + PageAfter(aExt);
}

// Bytes of an 8-bit encoding, the page around them in ASCII.
QByteArray WrappedBytes(const QString& aExt, const QByteArray& aWords)
{
    // The page is ASCII, one byte a character, so a byte's place in the file is its place in the
    // words plus the length of PageBefore. In the stray-byte row E9 is byte 13 of the words: byte
    // 13 of a .txt or .md file and, after the 15 bytes of the HTML opening, byte 28 of an .html
    // file.
    return PageBefore(aExt).toLatin1() + aWords + PageAfter(aExt).toLatin1();
}

QString CannotReadMsg(const QString& aFile, const QString& aWhy)
{
    // Both values go in with one arg() call, so a percent sign and digit inside the file name or
    // the reason is not taken for a place to fill. Reasons with a byte number of their own have it
    // filled in before they get here.
    return u"The file \"%1\" cannot be read: %2"_qs.arg(aFile, aWhy);
}

QString ReadAsMsg(const QString& aFile, const QString& aEncoding)
{
    return u"The file \"%1\" does not say its encoding: it was read as %2. If its characters look wrong, "
           u"save it as UTF-8 and insert it again."_qs.arg(aFile, aEncoding);
}

// Expected where D800, the bytes 00 D8 in little-endian order, stands between "a" and "b". The
// part from "b" on is encoded without a mark, so the file has one at its start only.
const QString kNotValidAsMarked = u"its bytes are not valid in the encoding it is written in (UTF-8, UTF-16 "
                                  u"or UTF-32, as its start shows), so characters would be lost."_qs;
const QString kOddUtf16
    = u"it is UTF-16 text with an odd number of bytes (it was cut short), so its last character would be lost."_qs;

QString WriteEncFile(const QString& aFile, const QByteArray& aBytes)
{
    // Opened without the Text flag, so a line end stays the single byte 0A on every platform; a
    // translated one would shift bytes and break the UTF-16 files. The file is closed when f goes
    // out of scope, before the caller uses the returned path.
    QFile f(aFile);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(aBytes);
    return aFile;
}

} // namespace

class TestDocImportEncodings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Builds 26 rows for each of the three extensions and 3 more for pages that declare a charset,
    // 81 in all. Empty words mean that the file must be refused; an empty message beside words
    // means that it must go in without a notice.
    void filesComeInExactlyOrAreTold_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("words"); // what the document holds after; empty: refused
        QTest::addColumn<QString>("message"); // the error shown, or the notice given; empty: none
        const QString cp1252 = u"Windows-1252 (Western European)"_qs;
        for (const QString& ext : { u"txt"_qs, u"md"_qs, u"html"_qs }) {
            const QString file = u"words."_qs + ext;
            const auto row = [&](const QByteArray& aName) -> QTestData& {
                // The extension starts the row's name, because the same cases repeat for each kind
                // of file and would otherwise share their names.
                return QTest::newRow(QByteArray(ext.toLatin1() + ": " + aName).constData());
            };
            // F1, E9 and EF stand for the same characters in Latin-1 and Windows-1252, so the
            // words come out right although the notice names Windows-1252.
            row("Latin-1") << file << WrappedBytes(ext, "A\xF1o caf\xE9 na\xEFve") << kEncLatin
                           << ReadAsMsg(file, cp1252);
            // The literal is split after \x93 because a hex escape takes in all hex digits that
            // follow, and the c, a and f of "caf" are such digits.
            row("Windows-1252") << file
                                << WrappedBytes(ext,
                                       "\x93"
                                       "caf\xE9\x94 5 \x80 \x96 \x9C"
                                       "uvre")
                                << u"“café” 5 € – œuvre"_qs << ReadAsMsg(file, cp1252);
            // "Ёлка" in KOI8-R: no encoding tells it by its bytes alone.
            row("KOI8-R") << file << WrappedBytes(ext, "\xB3\xCC\xCB\xC1") << u"\u00B3\u00CC\u00CB\u00C1"_qs
                          << ReadAsMsg(file, cp1252);
            // The byte 81 comes after "caf", E9 and a space, so it is the sixth of the words: byte
            // 6 in .txt and .md, byte 21 in .html.
            row("byte Windows-1252 leaves undefined")
                << file << WrappedBytes(ext, "caf\xE9 \x81") << QString()
                << CannotReadMsg(file,
                       u"it does not say its encoding, and it is written in none this program knows by its "
                       u"bytes (UTF-8, UTF-16, Windows-1252: byte %1 is none of their characters), so "
                       u"characters would be lost."_qs.arg(PageBefore(ext).size() + 6));
            struct TEncScript {
                const char* Name;
                QString Words;
            };
            for (const TEncScript& s : { TEncScript { "Latin", kEncLatin },
                     TEncScript { "Cyrillic", kEncCyrillic }, TEncScript { "CJK", kEncCjk } }) {
                const QString text = WrappedWords(ext, s.Words);
                const auto named
                    = [&](const char* aEnc) -> QByteArray { return QByteArray(aEnc) + ", " + s.Name; };
                // UTF-8 gives no notice even without a mark, unlike UTF-16 without one, which
                // counts as a guess.
                row(named("UTF-8")) << file << EncodedAs(text, TEncoding::Utf8) << s.Words << QString();
                row(named("UTF-8 with its mark"))
                    << file << EncodedAs(text, TEncoding::Utf8Bom) << s.Words << QString();
                row(named("UTF-16 LE with its mark"))
                    << file << EncodedAs(text, TEncoding::Utf16LEBom) << s.Words << QString();
                row(named("UTF-16 BE with its mark"))
                    << file << EncodedAs(text, TEncoding::Utf16BEBom) << s.Words << QString();
                row(named("UTF-16 LE without a mark"))
                    << file << EncodedAs(text, TEncoding::Utf16LE) << s.Words
                    << ReadAsMsg(file, u"UTF-16, little end first"_qs);
                row(named("UTF-16 BE without a mark"))
                    << file << EncodedAs(text, TEncoding::Utf16BE) << s.Words
                    << ReadAsMsg(file, u"UTF-16, big end first"_qs);
            }
            // "Ёлка" in UTF-8, then "caf" and a byte of Windows-1252.
            row("UTF-8 with one stray byte")
                << file << WrappedBytes(ext, "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 caf\xE9") << QString()
                << CannotReadMsg(file,
                       u"it is UTF-8 text with bytes that are no UTF-8 characters (the first is byte %1), so "
                       u"characters would be lost."_qs.arg(PageBefore(ext).size() + 13));
            // The mark and the UTF-16 units make an even number of bytes, so dropping one leaves
            // it odd: for .txt, 2 + 12 * 2 = 26 becomes 25. Only the final line end is damaged and
            // the words are whole, yet the file must be refused.
            row("UTF-16 with its mark, an odd number of bytes")
                << file << EncodedAs(WrappedWords(ext, kEncCyrillic), TEncoding::Utf16LEBom).chopped(1)
                << QString() << CannotReadMsg(file, kOddUtf16);
            row("UTF-16 without a mark, an odd number of bytes")
                << file << EncodedAs(WrappedWords(ext, kEncCyrillic), TEncoding::Utf16BE).chopped(1)
                << QString() << CannotReadMsg(file, kOddUtf16);
            // A high surrogate with no low one after it.
            row("UTF-16 with its mark, a lone surrogate")
                << file
                << EncodedAs(PageBefore(ext) + u"a"_qs, TEncoding::Utf16LEBom) + QByteArray("\x00\xD8", 2)
                    + EncodedAs(u"b"_qs + PageAfter(ext), TEncoding::Utf16LE)
                << QString() << CannotReadMsg(file, kNotValidAsMarked);
        }
        // A page that declares its encoding is read in it.
        const auto page = [](const QByteArray& aCharset, const QByteArray& aWords) -> QByteArray {
            // The words go in as raw bytes, so only the declared charset tells how to read them.
            // The KOI8-R bytes here are those of the guessed row above, but now give "Ёлка" and no
            // notice.
            return "<html><head><meta charset=\"" + aCharset + "\"></head><body><p>" + aWords
                + "</p></body></html>\n";
        };
        QTest::newRow("html: KOI8-R declared")
            << u"page.html"_qs << page("koi8-r", "\xB3\xCC\xCB\xC1") << u"Ёлка"_qs << QString();
        QTest::newRow("html: Windows-1252 declared")
            << u"page.html"_qs << page("windows-1252", "caf\xE9 \x80") << u"café €"_qs << QString();
        // The page's opening takes 50 bytes with "utf-8" in it and "caf" three more, which makes
        // E9 byte 54. The "<" after it cannot continue a UTF-8 sequence.
        QTest::newRow("html: UTF-8 declared, a stray byte")
            << u"page.html"_qs << page("utf-8", "caf\xE9") << QString()
            << CannotReadMsg(u"page.html"_qs,
                   u"its bytes are not valid in utf-8, the encoding the page declares (the first that is not "
                   u"is byte 54), so characters would be lost."_qs);
    }
    void filesComeInExactlyOrAreTold()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, words);
        QFETCH(QString, message);
        // Declared before the host, so the directory is removed only after the host is destroyed.
        QTemporaryDir dir;
        TEditorHost h;
        h.Load(kEncEmptyDoc);
        // The file is written and its path queued before the action is triggered, so the answer is
        // there when the action asks for a file.
        h.H.Ui.FileAnswers << WriteEncFile(dir.filePath(file), content);
        h.Act(QStringLiteral("actInsertFile"))->trigger();
        // A refused file must leave the document empty and give no notice besides its message. The
        // row ends here, as there is nothing to save and reopen.
        if (words.isEmpty()) {
            QTRY_COMPARE(h.H.Ui.Messages.size(), 1);
            QCOMPARE(h.H.Ui.Messages.first().Text, message);
            QCOMPARE(h.Doc()->toPlainText(), QString());
            QVERIFY(h.H.Ui.Toasts.isEmpty());
            return;
        }
        // Waits for text or a message, whichever comes first, so a file refused by mistake fails
        // on the next line with the message's text instead of running into the timeout.
        QTRY_VERIFY2(!h.Doc()->toPlainText().isEmpty() || !h.H.Ui.Messages.isEmpty(), "nothing happened");
        QVERIFY2(h.H.Ui.Messages.isEmpty(), qPrintable(h.H.Ui.Messages.value(0).Text));
        // Trimmed because the files end with a line end that is not part of the words.
        QCOMPARE(h.Doc()->toPlainText().trimmed(), words);
        QStringList toasts;
        for (const auto& t : std::as_const(h.H.Ui.Toasts)) {
            // The shell's start-up version check may report its unreachable
            // test server meanwhile; only the import's notices count here.
            if (!t.Msg.startsWith(u"Error checking new version"_qs))
                toasts << t.Msg;
        }
        // The lists are compared whole, so a missing notice, a second one or one with other
        // wording fails the row.
        QVERIFY2(toasts == (message.isEmpty() ? QStringList() : QStringList { message }),
            qPrintable(toasts.join(u" | "_qs)));

        // Saved with the map, which is opened again: the same characters.
        const QString mapFile = dir.filePath(u"words.vbrk"_qs);
        // The order matters: the editor's content goes to its topic first, then the map is written
        // to the file, then the map is closed.
        h.Editor()->SaveToTopic(true);
        QVERIFY(AppDocs().SaveToFile(h.Map, mapFile, false));
        QVERIFY(AppDocs().CloseActiveViewDocument());
        ShellTest::TShellHost::Idle();
        QVERIFY(AppDocs().LoadDocFromFile(mapFile, false, false));
        ShellTest::TShellHost::Idle();
        TMindMap* const map = h.H.Map();
        QVERIFY(map);
        TmmTopic* const b = ShellTest::TopicNamed(map->GetRootTopic(), u"B"_qs);
        QVERIFY(b);
        // Until here h.Map refers to the map that was closed above, so it is set to the reopened
        // one before the helpers are used again.
        h.Map = map;
        h.H.Cntr()->ShowDocEditor(true);
        ShellTest::TShellHost::Idle();
        // The root is selected first, so that selecting the topic after it is a change and the
        // text compared is the one loaded for that topic.
        h.Select(map->GetRootTopic());
        ShellTest::TShellHost::Idle();
        h.Select(b);
        QTRY_COMPARE(h.Doc()->toPlainText().trimmed(), words);
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocImportEncodings)
#include "tst_DocImportEncodings.moc"
