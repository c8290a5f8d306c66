#include "storage/import/mmRichImportU.h"

#include "common/MyUtilsLang.h"
#include "kz/KzProgressU.h"
#include "kz/mtUiServices.h"
#include "platform/mtPictureReaderU.h"
#include "platform/rtf/mtRtfReader.h"
#include "platform/rtf/mtRtfUtils.h"
#include "storage/docx/mmDocxReaderU.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/import/mmTextDecodeU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Lang(const char* aKey) { return GetLangStr(QLatin1String(aKey)); }

QString Count(qint64 aCount) { return QLocale::system().toString(aCount); }

QString SizeText(qint64 aBytes)
{
    return QString::number((aBytes + (1LL << 20) - 1) >> 20) + QStringLiteral(" MB");
}

[[noreturn]] void Refuse(const QString& aName, const char* aReasonKey, const QString& aLimit)
{
    throw EmmRichImportError(
        TmmRichImport::RefusalText(aName, GetLangStrFmt(QLatin1String(aReasonKey), { aLimit })));
}

// The sentence for content aName (empty: the clipboard's) that cannot be read.
QString CannotReadText(const QString& aName, const QString& aWhy)
{
    return aName.isEmpty() ? GetLangStrFmt(QStringLiteral("lngRichImportPasteCannotRead"), { aWhy })
                           : GetLangStrFmt(QStringLiteral("lngRichImportCannotRead"), { aName, aWhy });
}

// Upper bounds of what a text makes before it is read.
qsizetype Lines(QStringView aText) { return aText.count(u'\n') + 1; }

// The characters of the longest paragraph plain text makes (a line ends at
// a line feed, a carriage return or a paragraph separator, as the editor
// takes it).
qsizetype LongestLine(QStringView aText)
{
    qsizetype longest = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= aText.size(); ++i) {
        if (i < aText.size() && aText[i] != u'\n' && aText[i] != u'\r'
            && aText[i] != QChar::ParagraphSeparator)
            continue;
        longest = std::max(longest, i - from);
        from = i + 1;
    }
    return longest;
}

qsizetype NonBlankLines(QStringView aText)
{
    qsizetype n = 0;
    bool blank = true;
    for (QChar c : aText) {
        if (c == u'\n') {
            n += blank ? 0 : 1;
            blank = true;
        } else if (!c.isSpace()) {
            blank = false;
        }
    }
    return n + (blank ? 0 : 1);
}

// An upper bound of what Qt's Markdown reader spends on aText, in units of
// a fraction of a microsecond: it matches the marks of emphasis and code
// (each run of "*", "_", "~" or "`") within one paragraph, list item,
// heading or table row at a cost that grows with the square of their
// number there (links' brackets cost it little). Code blocks are not counted.
qint64 MarkdownMarkCost(QStringView aText)
{
    qint64 cost = 0;
    qint64 marks = 0;
    const auto flush = [&] {
        cost += marks * marks;
        marks = 0;
    };
    bool fence = false;
    QChar fenceChar;
    bool afterBlank = true;
    bool inCode = false;
    for (qsizetype at = 0; at <= aText.size();) {
        qsizetype eol = aText.indexOf(u'\n', at);
        if (eol < 0)
            eol = aText.size();
        QStringView line = aText.sliced(at, eol - at);
        at = eol + 1;
        int indent = 0;
        while (!line.isEmpty() && (line.front() == u' ' || line.front() == u'\t')) {
            indent += line.front() == u'\t' ? 4 : 1;
            line = line.sliced(1);
        }
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (fence) {
            if (line.startsWith(QString(3, fenceChar)))
                fence = false;
            continue;
        }
        if (indent < 4 && (line.startsWith(u"```") || line.startsWith(u"~~~"))) {
            flush();
            fence = true;
            fenceChar = line.front();
            continue;
        }
        if (line.isEmpty()) {
            flush();
            afterBlank = true;
            inCode = false;
            continue;
        }
        if (indent >= 4 && (afterBlank || inCode)) {
            inCode = true;
            continue;
        }
        afterBlank = false;
        inCode = false;
        qsizetype digits = 0;
        while (digits < line.size() && line[digits].isDigit())
            ++digits;
        const bool row = line.contains(u'|');
        if (row || line.front() == u'#' || line.front() == u'>'
            || (line.size() > 1 && (line[0] == u'-' || line[0] == u'*' || line[0] == u'+') && line[1] == u' ')
            || (digits > 0 && digits + 1 < line.size() && (line[digits] == u'.' || line[digits] == u')')
                && line[digits + 1] == u' '))
            flush();
        QChar run;
        for (const QChar c : line) {
            const bool delimiter = c == u'*' || c == u'_' || c == u'~' || c == u'`';
            if (delimiter && c != run)
                ++marks;
            run = delimiter ? c : QChar();
        }
        if (row)
            flush();
    }
    flush();
    return cost;
}

// What Qt's Markdown reader may spend on one text (about two seconds of a
// slow machine's time).
constexpr qint64 kMaxMarkdownMarkCost = 8LL * 1000 * 1000;

// The paragraphs RTF makes at most: its \par, \cell, \nestcell, \row and
// \sect control words.
qint64 RtfParagraphWords(const QByteArray& aRtf)
{
    qint64 n = 0;
    const char* p = aRtf.constData();
    const char* const end = p + aRtf.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\\', size_t(end - p)))) != nullptr) {
        const char* word = ++p;
        while (p < end && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) && p - word < 16)
            ++p;
        const std::string_view w(word, size_t(p - word));
        if (w == "par" || w == "cell" || w == "nestcell" || w == "row" || w == "sect")
            ++n;
        if (w.empty() && p < end)
            ++p; // an escaped character ("\\", "\{")
    }
    return n;
}

// The pixels of the pictures a document in stored form carries, as their
// headers give them (each picture's bytes follow its first use only).
qint64 DocXmlPicturePixels(const QByteArray& aXml)
{
    qint64 pixels = 0;
    qsizetype from = 0;
    while ((from = aXml.indexOf("<img", from)) >= 0) {
        const qsizetype open = aXml.indexOf('>', from);
        if (open < 0)
            break;
        from = open + 1;
        if (aXml[open - 1] == '/')
            continue;
        const qsizetype close = aXml.indexOf("</img>", from);
        if (close < 0)
            break;
        pixels += TmtPictureReader::Header(QByteArray::fromBase64(aXml.mid(from, close - from))).Pixels();
        from = close;
    }
    return pixels;
}

// A picture the editor shows, decoded when it fits in what is left of the
// pixel budget; a null image for one that does not decode. Raises when the
// budget is spent.
QImage DecodePicture(
    const QByteArray& aData, qint64& aPixelsLeft, const QString& aName, const TmmRichImportLimits& aLimits)
{
    // The size from the header, checked before any decoder allocates.
    const TmtPictureHeader header = TmtPictureReader::Header(aData);
    if (!header.IsValid() || header.Size.width() > TmmDocXml::kMaxPictureSide
        || header.Size.height() > TmmDocXml::kMaxPictureSide)
        return {};
    if (header.Pixels() > aPixelsLeft)
        Refuse(aName, "lngRichImportLimitPixels", Count(aLimits.MaxPicturePixels / 1000000));
    aPixelsLeft -= header.Pixels();
    return TmtPictureReader::Read(aData, TmmDocXml::kMaxPictureSide, TmmDocXml::kMaxPicturePixels);
}

// The bytes a data: address carries; empty for another address.
QByteArray DataUrlBytes(const QString& aName)
{
    if (!aName.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return {};
    const qsizetype comma = aName.indexOf(u',');
    if (comma < 0)
        return {};
    const QByteArray payload = aName.mid(comma + 1).toLatin1();
    if (aName.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return QByteArray::fromBase64(QByteArray::fromPercentEncoding(payload));
    return QByteArray::fromPercentEncoding(payload);
}

// The file on this computer that picture name aName gives; empty for an
// address elsewhere (or a relative name without a folder to count from).
QString LocalPath(const QString& aName, const QString& aBaseFolder)
{
    const QUrl url(aName);
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        return url.isLocalFile() && url.host().isEmpty() ? QDir::cleanPath(url.toLocalFile()) : QString();
    if (!url.scheme().isEmpty() || aName.isEmpty())
        return {};
    const QString path = QUrl::fromPercentEncoding(url.path(QUrl::FullyEncoded).toUtf8());
    if (path.startsWith(u'/'))
        return QDir::cleanPath(path);
    if (aBaseFolder.isEmpty() || path.isEmpty())
        return {};
    return QDir::cleanPath(QDir(aBaseFolder).filePath(path));
}

using TPicturePlace = TmmRichImport::TPicturePlace;

// True when aDoc holds the pixels of picture aName itself.
bool Holds(const QTextDocument& aDoc, const QString& aName)
{
    return !aDoc.resource(QTextDocument::ImageResource, QUrl(aName)).value<QImage>().isNull();
}

// The text of a link standing for picture aAddress: its file's name.
QString LinkText(const QString& aAddress)
{
    QString name = aAddress.section(u'?', 0, 0).section(u'#', 0, 0);
    name = name.section(u'/', -1).section(u'\\', -1);
    return (name.isEmpty() ? aAddress : name).left(256);
}

// The notes the RTF reader marked become the stored form's notes, their
// text (with its pictures) in stored form.
void RtfNotesAsDocumentNotes(QTextDocument& aDoc)
{
    QList<QPair<int, QTextCharFormat>> marks;
    for (QTextBlock b = aDoc.begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().objectType() == TmtRtfReader::kNoteObject)
                for (int i = 0; i < it.fragment().length(); ++i)
                    marks.append({ it.fragment().position() + i, it.fragment().charFormat() });
    for (const auto& [position, format] : std::as_const(marks)) {
        QTextDocument body;
        QTextCursor(&body).insertFragment(
            format.property(TmtRtfReader::kNoteTextProperty).value<QTextDocumentFragment>());
        MtRtfCopyImageResources(body, aDoc, body);
        // Word puts a blank between the note's number and its text.
        QTextCursor lead(&body);
        while (body.characterAt(0) == u' ')
            lead.deleteChar();
        QTextCharFormat base = format;
        base.setObjectType(QTextFormat::NoObject);
        base.clearProperty(TmtRtfReader::kNoteKindProperty);
        base.clearProperty(TmtRtfReader::kNoteTextProperty);
        // The editor draws a note's number raised itself.
        base.clearProperty(QTextFormat::TextVerticalAlignment);
        const bool endnote = format.intProperty(TmtRtfReader::kNoteKindProperty) == 1;
        QTextCursor c(&aDoc);
        c.setPosition(position);
        c.setPosition(position + 1, QTextCursor::KeepAnchor);
        c.setCharFormat(
            TmmDocXml::NoteFormat(endnote ? dnkEndnote : dnkFootnote, TmmDocXml::Write(&body), base));
    }
}

// After a block of code or a quote, Qt's Markdown reader opens an empty
// paragraph in the first cell of a table that follows and puts the cell's
// text into a second paragraph of the plain format (a header cell's text is
// then not bold). Markdown's cells hold one paragraph each: the text goes
// back into the cell's own paragraph, in its format.
//
// Only that shape is mended: an empty first paragraph followed, in the same
// cell and with nothing between them, by another paragraph of the cell. A
// cell may hold anything else (raw HTML in the Markdown makes tables within
// cells, lists, rules); a join that reached into a table within the cell
// would take that table apart. The joins are all found first and made
// after, from the last to the first: a join changes the document, and
// neither the frames met while looking nor the places found before it may
// depend on what a join took away.
void JoinStrayCellParagraphs(QTextDocument& aDoc)
{
    struct TJoin {
        int Own; // the empty paragraph
        int Next; // the cell's paragraph after it
        QTextBlockFormat Format;
        QTextCharFormat Look;
    };
    QList<TJoin> joins;
    QList<QTextFrame*> frames { aDoc.rootFrame() };
    while (!frames.isEmpty()) {
        QTextFrame* const frame = frames.takeLast();
        frames += frame->childFrames();
        auto* const table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (!cell.isValid() || cell.row() != r || cell.column() != c)
                    continue;
                const QTextCursor first = cell.firstCursorPosition();
                const QTextBlock own = first.block();
                const QTextBlock next = own.next();
                if (!own.isValid() || !next.isValid() || !own.text().isEmpty()
                    || own == cell.lastCursorPosition().block())
                    continue;
                // Both paragraphs lie in this cell itself, not in a table within it.
                const QTextCursor at(next);
                if (first.currentFrame() != table || at.currentFrame() != table
                    || table->cellAt(next.position()) != cell)
                    continue;
                joins.append({ own.position(), next.position(), own.blockFormat(), own.charFormat() });
            }
    }
    std::sort(joins.begin(), joins.end(), [](const TJoin& a, const TJoin& b) { return a.Own > b.Own; });
    for (const TJoin& j : joins) {
        QTextCursor join(&aDoc);
        join.setPosition(j.Own);
        join.setPosition(j.Next, QTextCursor::KeepAnchor);
        join.removeSelectedText();
        join.setBlockFormat(j.Format);
        join.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        join.mergeCharFormat(j.Look);
    }
}

} // namespace

QVariant TmmSealedTextDocument::loadResource(int, const QUrl&) { return {}; }

QList<TmmRichImport::TPicturePlace> TmmRichImport::PicturePlaces(const QTextDocument& aDoc)
{
    QList<TPicturePlace> out;
    for (QTextBlock b = aDoc.begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                for (int i = 0; i < it.fragment().length(); ++i)
                    out.append({ it.fragment().position() + i, it.fragment().charFormat().toImageFormat() });
    return out;
}

QString TmmRichImport::RefusalText(const QString& aName, const QString& aReason)
{
    return aName.isEmpty() ? GetLangStrFmt(QStringLiteral("lngRichImportPasteTooLarge"), { aReason })
                           : GetLangStrFmt(QStringLiteral("lngRichImportTooLarge"), { aName, aReason });
}

TmmRichKind TmmRichImport::KindOf(const QString& aFileName, const QByteArray& aBytes)
{
    const QString ext = QFileInfo(aFileName).suffix().toLower();
    if (ext == u"rtf")
        return TmmRichKind::Rtf;
    if (ext == u"htm" || ext == u"html")
        return TmmRichKind::Html;
    if (ext == u"md" || ext == u"markdown")
        return TmmRichKind::Markdown;
    if (TmmDocXml::LooksLikeDocXml(aBytes))
        return TmmRichKind::DocXml;
    return TmmRichKind::Text;
}

QByteArray TmmRichImport::ReadFile(const QString& aFileName, qint64 aMaxBytes)
{
    const QString name = QFileInfo(aFileName).fileName();
    const auto cannot = [&](const QString& aWhy) { return EmmRichImportError(CannotReadText(name, aWhy)); };
    // Only a regular file is opened: a device or pipe is refused before
    // (opening one may have effects of its own). Opened without waiting, so
    // that one put in the file's place since never blocks; no more is read
    // than the file held when opened.
    struct stat named { };
    if (::stat(QFile::encodeName(aFileName).constData(), &named) == 0 && !S_ISREG(named.st_mode))
        throw cannot(Lang("lngRichImportNotAFile"));
    const int fd = ::open(QFile::encodeName(aFileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw cannot(QString::fromLocal8Bit(std::strerror(errno)));
    struct TCloser {
        int Fd;
        ~TCloser() { ::close(Fd); }
    } closer { fd };
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        throw cannot(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        throw cannot(Lang("lngRichImportNotAFile"));
    if (st.st_size > aMaxBytes)
        Refuse(name, "lngRichImportLimitBytes", SizeText(aMaxBytes));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < st.st_size) {
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(st.st_size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw cannot(QString::fromLocal8Bit(std::strerror(errno)));
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(qsizetype(done));
    return bytes;
}

std::unique_ptr<QTextDocument> TmmRichImport::Read(const QByteArray& aBytes, TmmRichKind aKind,
    const QString& aName, const TmmRichImportLimits& aLimits, const ImmDocStyleSheet* aSheet)
{
    const bool markup
        = aKind == TmmRichKind::Text || aKind == TmmRichKind::Html || aKind == TmmRichKind::Markdown;
    const qint64 maxBytes = markup ? aLimits.MaxMarkupBytes : aLimits.MaxFileBytes;
    if (aBytes.size() > maxBytes)
        Refuse(aName, "lngRichImportLimitBytes", SizeText(maxBytes));
    std::unique_ptr<QTextDocument> doc = std::make_unique<TmmSealedTextDocument>();
    QString damage; // what was read of damaged content, told once it is taken
    switch (aKind) {
    case TmmRichKind::Html:
    case TmmRichKind::Markdown: {
        const QString text = DecodeFile(aBytes, aKind, aName);
        CheckMarkup(text, aKind, aName, aLimits);
        doc = ParseMarkup(text, aKind);
        if (aKind == TmmRichKind::Html && !aName.isEmpty())
            damage = HtmlCutShort(text);
        break;
    }
    case TmmRichKind::Rtf: {
        if (RtfParagraphWords(aBytes) > aLimits.MaxParagraphs)
            Refuse(aName, "lngRichImportLimitParagraphs", Count(aLimits.MaxParagraphs));
        const TmtRtfReadResult r
            = TmtRtfReader::Read(aBytes, doc.get(), aLimits.MaxPicturePixels, aLimits.KeepNotes, [] {
                  // A reading on the worker of a progress window stops when the person cancels.
                  if (const TKzProgress* progress = KzCurrentProgress())
                      progress->CheckCancelled();
              });
        if (r.PicturesOverLimit)
            Refuse(aName, "lngRichImportLimitPixels", Count(aLimits.MaxPicturePixels / 1000000));
        if (!r.Ok)
            throw EmmRichImportError(CannotReadText(aName, r.Error));
        if (r.Damaged)
            damage = r.Error;
        if (aLimits.KeepNotes)
            RtfNotesAsDocumentNotes(*doc);
        break;
    }
    case TmmRichKind::DocXml: {
        if (MmDocxCountParagraphTags(aBytes) > aLimits.MaxParagraphs)
            Refuse(aName, "lngRichImportLimitParagraphs", Count(aLimits.MaxParagraphs));
        if (DocXmlPicturePixels(aBytes) > aLimits.MaxPicturePixels)
            Refuse(aName, "lngRichImportLimitPixels", Count(aLimits.MaxPicturePixels / 1000000));
        const TmmDocXmlReadResult r = TmmDocXml::Read(aBytes, doc.get(), aSheet);
        if (!r.Ok)
            throw EmmRichImportError(CannotReadText(aName, r.Error));
        break;
    }
    case TmmRichKind::Text:
        return ReadText(DecodeFile(aBytes, aKind, aName), aName, aLimits);
    }
    CheckLimits(*doc, aName, aLimits);
    if (!damage.isEmpty())
        TellDamaged(aName, damage);
    return doc;
}

void TmmRichImport::TellDamaged(const QString& aName, const QString& aWhat)
{
    UiService().ShowNotification(aName.isEmpty()
            ? GetLangStrFmt(QStringLiteral("lngRichImportPasteDamaged"), { aWhat })
            : GetLangStrFmt(QStringLiteral("lngRichImportDamaged"), { aName, aWhat }),
        ntWarning, 10000);
}

QString TmmRichImport::HtmlCutShort(QStringView aHtml)
{
    const QStringView text = aHtml.trimmed();
    const qsizetype tag = text.lastIndexOf(u'<');
    const bool inTag = tag >= 0 && tag > text.lastIndexOf(u'>') && tag + 1 < text.size()
        && (text[tag + 1].isLetter() || text[tag + 1] == u'/' || text[tag + 1] == u'!');
    const qsizetype comment = text.lastIndexOf(u"<!--");
    const bool inComment = comment >= 0 && text.indexOf(u"-->", comment + 4) < 0;
    const bool pageOpen
        = text.contains(u"<html", Qt::CaseInsensitive) && !text.contains(u"</html", Qt::CaseInsensitive);
    return inTag || inComment || pageOpen ? Lang("lngRichImportHtmlCut") : QString();
}

std::unique_ptr<QTextDocument> TmmRichImport::ReadText(
    const QString& aText, const QString& aName, const TmmRichImportLimits& aLimits)
{
    if (Lines(aText) > aLimits.MaxParagraphs)
        Refuse(aName, "lngRichImportLimitParagraphs", Count(aLimits.MaxParagraphs));
    if (aText.size() > aLimits.MaxCharacters)
        Refuse(aName, "lngRichImportLimitCharacters", Count(aLimits.MaxCharacters));
    if (LongestLine(aText) > aLimits.MaxParagraphCharacters)
        Refuse(aName, "lngRichImportLimitParagraphLength", Count(aLimits.MaxParagraphCharacters));
    std::unique_ptr<QTextDocument> doc = std::make_unique<TmmSealedTextDocument>();
    QTextCursor(doc.get()).insertText(aText);
    CheckLimits(*doc, aName, aLimits);
    return doc;
}

std::unique_ptr<QTextDocument> TmmRichImport::ReadHtml(
    const QString& aHtml, const QString& aName, const TmmRichImportLimits& aLimits)
{
    CheckMarkup(aHtml, TmmRichKind::Html, aName, aLimits);
    auto doc = ParseMarkup(aHtml, TmmRichKind::Html);
    CheckLimits(*doc, aName, aLimits);
    return doc;
}

void TmmRichImport::CheckIsText(QStringView aText, const QString& aName)
{
    const auto refuse
        = [&] { return EmmRichImportError(CannotReadText(aName, Lang("lngRichImportNotText"))); };
    qsizetype foreign = 0;
    for (const QChar c : aText) {
        const char16_t u = c.unicode();
        if (u == 0)
            throw refuse();
        const bool control = (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f' && u != u'\v')
            || (u >= 0x7F && u <= 0x9F);
        if (control || u == QChar::ReplacementCharacter)
            ++foreign;
    }
    if (foreign * 10 > aText.size())
        throw refuse();
}

QString TmmRichImport::DecodeFile(const QByteArray& aBytes, TmmRichKind aKind, const QString& aName)
{
    const TmmDecodedText d = MmDecodeTextFile(aBytes, aKind == TmmRichKind::Html);
    if (!d.Refusal.isEmpty())
        throw EmmRichImportError(CannotReadText(aName, d.Refusal));
    CheckIsText(d.Text, aName);
    if (!d.Guessed.isEmpty())
        UiService().ShowNotification(aName.isEmpty()
                ? GetLangStrFmt(QStringLiteral("lngRichImportPasteReadAs"), { d.Guessed })
                : GetLangStrFmt(QStringLiteral("lngRichImportReadAs"), { aName, d.Guessed }),
            ntInfo, 10000);
    return d.Text;
}

void TmmRichImport::CheckMarkup(
    const QString& aText, TmmRichKind aKind, const QString& aName, const TmmRichImportLimits& aLimits)
{
    if (aText.size() > aLimits.MaxMarkupBytes)
        Refuse(aName, "lngRichImportLimitBytes", SizeText(aLimits.MaxMarkupBytes));
    if (aKind == TmmRichKind::Html) {
        // The parser's cost follows the tags: a few bytes each can make millions.
        const qint64 maxTags = qint64(aLimits.MaxParagraphs) * 10;
        if (aText.count(u'<') > maxTags)
            Refuse(aName, "lngRichImportLimitTags", Count(maxTags));
        return;
    }
    // A paragraph or a table cell takes a line or a "|" at least.
    if (NonBlankLines(aText) + aText.count(u'|') > aLimits.MaxParagraphs)
        Refuse(aName, "lngRichImportLimitLines", Count(aLimits.MaxParagraphs));
    if (MarkdownMarkCost(aText) > kMaxMarkdownMarkCost)
        Refuse(aName, "lngRichImportLimitMarks", QString());
}

std::unique_ptr<QTextDocument> TmmRichImport::ParseMarkup(const QString& aText, TmmRichKind aKind)
{
    auto doc = std::make_unique<TmmSealedTextDocument>();
    // The document is its own resource provider: a style sheet the page
    // names is not loaded.
    if (aKind == TmmRichKind::Html) {
        QTextCursor(doc.get()).insertFragment(QTextDocumentFragment::fromHtml(aText, doc.get()));
    } else {
        QTextCursor(doc.get()).insertFragment(QTextDocumentFragment::fromMarkdown(aText));
        JoinStrayCellParagraphs(*doc);
    }
    return doc;
}

QStringList TmmRichImport::LocalPictures(const QTextDocument& aDoc, const QString& aBaseFolder)
{
    QStringList out;
    QSet<QString> seen;
    for (const TPicturePlace& p : PicturePlaces(aDoc)) {
        const QString name = p.Format.name();
        if (seen.contains(name) || Holds(aDoc, name))
            continue;
        seen.insert(name);
        // Only a picture that could be read is asked for: a device, a pipe or
        // a missing file becomes a link without a question.
        const QString path = LocalPath(name, aBaseFolder);
        if (!path.isEmpty() && QFileInfo(path).isFile() && !out.contains(path))
            out.append(path);
    }
    return out;
}

void TmmRichImport::ResolvePictures(QTextDocument& aDoc, const QString& aBaseFolder, bool aReadLocal,
    const QString& aName, const TmmRichImportLimits& aLimits)
{
    qint64 pixelsLeft = aLimits.MaxPicturePixels;
    // The pictures the document holds already count against the budget.
    QSet<QString> counted;
    const QList<TPicturePlace> pictures = PicturePlaces(aDoc);
    // Per name: the name the pixels were added under, or empty for a link.
    QHash<QString, QString> resolved;
    int n = 0;
    for (const TPicturePlace& p : pictures) {
        const QString name = p.Format.name();
        if (resolved.contains(name) || counted.contains(name))
            continue;
        if (Holds(aDoc, name)) {
            counted.insert(name);
            continue;
        }
        QImage image;
        QByteArray data = DataUrlBytes(name);
        if (data.isEmpty() && aReadLocal) {
            const QString path = LocalPath(name, aBaseFolder);
            if (!path.isEmpty()) {
                try {
                    data = ReadFile(path, aLimits.MaxFileBytes);
                } catch (const EmmRichImportError&) {
                    data.clear(); // a picture that cannot be read becomes a link
                }
            }
        }
        if (!data.isEmpty())
            image = DecodePicture(data, pixelsLeft, aName, aLimits);
        // Pixels carried in the content that do not decode (a kind the
        // editor does not read, damaged data) show as the placeholder
        // picture, so the person sees that a picture was there.
        if (image.isNull() && name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
            image = MtRtfPlaceholderPicture();
        QString own;
        if (!image.isNull()) {
            do
                own = QStringLiteral("richimport:%1").arg(++n);
            while (Holds(aDoc, own));
            aDoc.addResource(QTextDocument::ImageResource, QUrl(own), image);
        }
        resolved.insert(name, own);
    }
    // Renamed or made links from the end, so the positions before stay.
    QTextCursor edit(&aDoc);
    edit.beginEditBlock();
    for (qsizetype i = pictures.size() - 1; i >= 0; --i) {
        const TPicturePlace& p = pictures[i];
        const auto it = resolved.constFind(p.Format.name());
        if (it == resolved.constEnd())
            continue;
        QTextCursor c(&aDoc);
        c.setPosition(p.Position);
        c.setPosition(p.Position + 1, QTextCursor::KeepAnchor);
        if (!it->isEmpty()) {
            QTextImageFormat f = p.Format;
            f.setName(*it);
            c.setCharFormat(f);
            continue;
        }
        const QString address = p.Format.name();
        QTextCharFormat link = p.Format;
        link.setObjectType(QTextFormat::NoObject);
        link.clearProperty(QTextFormat::ImageName);
        link.clearProperty(QTextFormat::ImageWidth);
        link.clearProperty(QTextFormat::ImageHeight);
        const QString path = LocalPath(address, aBaseFolder);
        link.setAnchor(true);
        link.setAnchorHref((path.isEmpty() ? address : QUrl::fromLocalFile(path).toString()).left(4096));
        // It looks like a link: blue and underlined, as the editors' "Hyperlink" style.
        link.setForeground(QColor(0x00, 0x00, 0xFF));
        link.setFontUnderline(true);
        c.insertText(LinkText(address), link);
    }
    edit.endEditBlock();
    CheckLimits(aDoc, aName, aLimits);
}

void TmmRichImport::CheckLimits(
    const QTextDocument& aDoc, const QString& aName, const TmmRichImportLimits& aLimits)
{
    if (aDoc.blockCount() > aLimits.MaxParagraphs)
        Refuse(aName, "lngRichImportLimitParagraphs", Count(aLimits.MaxParagraphs));
    // The document's own end is no character of the content.
    if (aDoc.characterCount() - 1 > aLimits.MaxCharacters)
        Refuse(aName, "lngRichImportLimitCharacters", Count(aLimits.MaxCharacters));
    for (QTextBlock b = aDoc.begin(); b.isValid(); b = b.next()) {
        if (b.length() - 1 > aLimits.MaxParagraphCharacters)
            Refuse(aName, "lngRichImportLimitParagraphLength", Count(aLimits.MaxParagraphCharacters));
        int runs = 0;
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (++runs > aLimits.MaxParagraphRuns)
                Refuse(aName, "lngRichImportLimitParagraphRuns", Count(aLimits.MaxParagraphRuns));
    }
    qint64 pixels = 0;
    QSet<QString> seen;
    for (const TPicturePlace& p : PicturePlaces(aDoc)) {
        if (seen.contains(p.Format.name()))
            continue;
        seen.insert(p.Format.name());
        const QSize size
            = aDoc.resource(QTextDocument::ImageResource, QUrl(p.Format.name())).value<QImage>().size();
        pixels += qint64(size.width()) * size.height();
    }
    if (pixels > aLimits.MaxPicturePixels)
        Refuse(aName, "lngRichImportLimitPixels", Count(aLimits.MaxPicturePixels / 1000000));
}
