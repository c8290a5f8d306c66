// Reader of Word documents: the body, its paragraphs, runs, pictures, tables,
// notes, fields and bookmarks (grammar notes in mmDocxReaderU.h).

#include "storage/docx/mmDocxReaderPriv.h"

#include "common/MyUtilsLang.h"
#include "kz/KzProgressU.h"
#include "platform/mtMemoryRoomU.h"
#include "platform/mtPictureReaderU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <algorithm>

namespace MmDocxRead {

QString TDocxReader::RunElementText(TReader& x, bool aKeep, qsizetype aMax)
{
    if (aMax < 0)
        aMax = CharactersLeft();
    QString text;
    const int d = x.Depth();
    while (x.Inside(d)) {
        if (x.Token() == TmmXmlReader::tkText || x.Token() == TmmXmlReader::tkCData) {
            if (!aKeep)
                continue;
            text += x.Text();
            // A text longer than a limit is refused here: what follows is never read.
            if (aMax >= 0 && text.size() > aMax) {
                const qsizetype left = CharactersLeft();
                if (left >= 0 && text.size() > left)
                    CountCharacters(text.size()); // raises
                text.truncate(aMax);
                aKeep = false;
            }
        } else if (x.Token() == TmmXmlReader::tkStartElement) {
            x.Skip();
        }
    }
    return text;
}

qsizetype TDocxReader::CharactersLeft() const
{
    qint64 left = -1;
    if (FLimits.MaxCharacters > 0)
        left = std::max<qint64>(0, FLimits.MaxCharacters - FCharCount);
    if (FLimits.MaxParagraphCharacters > 0) {
        const qint64 inParagraph = std::max<qint64>(0, FLimits.MaxParagraphCharacters - FParagraphChars);
        left = left < 0 ? inParagraph : std::min(left, inParagraph);
    }
    return qsizetype(left);
}

void TDocxReader::CountCharacters(qint64 aCount)
{
    FCharCount += aCount;
    FParagraphChars += aCount;
    if (FLimits.MaxCharacters > 0 && FCharCount > FLimits.MaxCharacters)
        throw EmmDocxError(GetLangStrFmt(
            QStringLiteral("lngDocxTooManyCharacters"), { FName, CountText(FLimits.MaxCharacters) }));
    if (FLimits.MaxParagraphCharacters > 0 && FParagraphChars > FLimits.MaxParagraphCharacters)
        throw EmmDocxError(GetLangStrFmt(
            QStringLiteral("lngDocxParagraphTooLong"), { FName, CountText(FLimits.MaxParagraphCharacters) }));
}

void TDocxReader::PageBreakMark(TmmDocxBlock& aBlock)
{
    // U+000C cannot stand in XML text: it marks the break until the paragraph
    // is split. It stands for the end of a paragraph: the next one starts after it.
    AppendText(aBlock, FParaChar, QString(QChar(0x000C)));
    FParagraphChars = 0;
}

void TDocxReader::AddParagraph(QList<TmmDocxBlock>& aOut, TmmDocxBlock&& aBlock)
{
    if (FPageBreakNext) {
        aBlock.Format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        FPageBreakNext = false;
    }
    const auto hasBreak = [](const TmmDocxRun& r) { return r.IsText() && r.Text.contains(QChar(0x000C)); };
    if (std::none_of(aBlock.Runs.cbegin(), aBlock.Runs.cend(), hasBreak)) {
        AddBlock(aOut, std::move(aBlock));
        return;
    }
    if (aBlock.OutlineLevel < 10) {
        AddHeadingWithBreaks(aOut, std::move(aBlock));
        return;
    }
    QList<TmmDocxRun> runs = std::move(aBlock.Runs);
    aBlock.Runs.clear();
    TmmDocxBlock piece = aBlock;
    bool added = false;
    for (TmmDocxRun& r : runs) {
        if (!hasBreak(r)) {
            piece.Runs.append(std::move(r));
            continue;
        }
        const QStringList parts = r.Text.split(QChar(0x000C));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                // The text after the break starts the next page.
                if (!piece.Runs.isEmpty()) {
                    AddBlock(aOut, std::move(piece));
                    added = true;
                    piece = aBlock;
                    piece.Format.clearProperty(QTextFormat::BlockTopMargin);
                }
                piece.Format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            }
            if (!parts[i].isEmpty()) {
                TmmDocxRun part = r;
                part.Text = parts[i];
                if (i > 0)
                    part.Format.clearProperty(QTextFormat::AnchorName);
                piece.Runs.append(std::move(part));
            }
        }
    }
    // A break after the paragraph's text starts the page of the next
    // paragraph read (LibreOffice keeps a page break after a paragraph so):
    // no paragraph is made of the paragraph's mark, which would keep its
    // style, a heading's too, and stand as an empty heading of its own. A
    // paragraph that holds nothing but its break stays a paragraph.
    if (added && piece.Runs.isEmpty()) {
        FPageBreakNext = true;
        return;
    }
    AddBlock(aOut, std::move(piece));
}

void TDocxReader::AddHeadingWithBreaks(QList<TmmDocxBlock>& aOut, TmmDocxBlock&& aBlock)
{
    QList<TmmDocxRun> runs;
    runs.reserve(aBlock.Runs.size());
    bool content = false; // text, a picture, a note or a field read so far
    bool pending = false; // a break after content, content may follow
    bool moved = false; // a break goes to the next paragraph
    QTextCharFormat lastText;
    const auto lineBreakIfPending = [&](QString& aOutText) {
        if (pending)
            aOutText += QChar(QChar::LineSeparator);
        pending = false;
    };
    for (TmmDocxRun& r : aBlock.Runs) {
        if (!r.IsText()) {
            if (pending) {
                TmmDocxRun br;
                br.Format = lastText;
                lineBreakIfPending(br.Text);
                runs.append(std::move(br));
            }
            content = true;
            runs.append(std::move(r));
            continue;
        }
        QString text;
        text.reserve(r.Text.size());
        for (const QChar c : std::as_const(r.Text)) {
            if (c.unicode() == 0x000C) {
                if (content) {
                    pending = true;
                    moved = true;
                } else {
                    aBlock.Format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                }
                continue;
            }
            lineBreakIfPending(text);
            text += c;
            content = true;
        }
        if (text.isEmpty())
            continue;
        r.Text = std::move(text);
        lastText = r.Format;
        runs.append(std::move(r));
    }
    aBlock.Runs = std::move(runs);
    AddBlock(aOut, std::move(aBlock));
    if (moved)
        FPageBreakNext = true;
}

void TDocxReader::AddPendingPageBreak(QList<TmmDocxBlock>& aOut)
{
    if (!FPageBreakNext)
        return;
    FPageBreakNext = false;
    TmmDocxBlock empty;
    empty.Format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    AddBlock(aOut, std::move(empty));
}

void TDocxReader::ReadDocument(const QString& aPart)
{
    const QByteArray xml = Part(aPart, true);
    // A document of more paragraphs than are read is refused before it is
    // parsed: a few hundred kilobytes can hold millions of empty ones.
    if (MmDocxCountParagraphTags(xml) > FLimits.MaxBlocks)
        throw EmmDocxError(TooManyParagraphsText());
    Parse(xml, [&](TReader& x) {
        // The body stops cleanly (std::bad_alloc) while there is room to say
        // that memory ran out.
        MtEnsureMemoryRoom(kMtDocumentStepRoom);
        if (!x.Is(nsW, "document"))
            Fail(LangText("lngDocxNoDocumentPart"));
        x.ForEachChild([&] {
            if (!x.Is(nsW, "body"))
                return false;
            ReadBlocks(x, FOut.Blocks, 0);
            return true;
        });
    });
    // The document's last paragraph ended in a page break: its last page stays.
    AddPendingPageBreak(FOut.Blocks);
    for (int kind : { int(dnkFootnote), int(dnkEndnote) })
        if (FDanglingMarks[kind] > 0)
            FOut.Notices.append(GetLangStrFmt(kind == dnkFootnote ? QStringLiteral("lngDocxDanglingFootnotes")
                                                                  : QStringLiteral("lngDocxDanglingEndnotes"),
                { FName, CountText(FDanglingMarks[kind]) }));
}

QString TDocxReader::TooManyParagraphsText() const
{
    return GetLangStrFmt(QStringLiteral("lngDocxTooManyParagraphs"), { FName, CountText(FLimits.MaxBlocks) });
}

void TDocxReader::NotesLeftOut(const QString& aPart, int aKind, const QString& aWhy)
{
    FNoteTexts[aKind].clear();
    FNotesLeftOut[aKind] = true;
    FOut.Notices.append(GetLangStrFmt(aKind == dnkFootnote ? QStringLiteral("lngDocxFootnotesLeftOut")
                                                           : QStringLiteral("lngDocxEndnotesLeftOut"),
        { FName, aPart, aWhy }));
}

void TDocxReader::ReadNotes(const QString& aPart, int aKind)
{
    // The notes are a part of their own: when it is missing or damaged the
    // body is still read, without them, and the person is told.
    const int64_t index = FZip.IndexOf(aPart);
    if (index < 0) {
        NotesLeftOut(aPart, aKind, LangText("lngDocxPartMissing"));
        return;
    }
    if (FZip.EntrySize(index) > FLimits.MaxXmlPartSize)
        throw EmmDocxError(PartTooLargeText(FName, aPart, FZip.EntrySize(index), FLimits.MaxXmlPartSize));
    QByteArray xml;
    try {
        xml = FZip.Extract(index);
    } catch (const std::bad_alloc&) {
        throw; // memory ran out: not a fault of the file
    } catch (const std::exception& e) {
        NotesLeftOut(aPart, aKind, QString::fromUtf8(e.what()));
        return;
    }
    if (MmDocxCountParagraphTags(xml) > FLimits.MaxBlocks)
        throw EmmDocxError(TooManyParagraphsText());
    FInNote = true;
    // A limit passed while the notes are read refuses the document as the
    // body's would; a fault of the part's XML leaves the notes out.
    const auto read = [&](TReader& x) {
        x.ForEachChild([&] {
            if (!x.Is(nsW, aKind == dnkFootnote ? "footnote" : "endnote"))
                return false;
            const QString type = x.AttrOr(nsW, "type", QStringLiteral("normal"));
            const QString id = x.AttrOr(nsW, "id");
            if (type != u"normal" || id.isEmpty() || FNoteTexts[aKind].size() >= TmmDocXml::kMaxNotes)
                return false;
            QList<TmmDocxBlock> blocks;
            ReadBlocks(x, blocks, 0);
            // Word puts a blank between the note's number and its text.
            for (TmmDocxBlock& b : blocks) {
                if (b.Table || b.Runs.isEmpty())
                    continue;
                if (b.Runs.first().IsText()) {
                    QString& t = b.Runs.first().Text;
                    while (!t.isEmpty() && t[0] == u' ')
                        t.remove(0, 1);
                }
                break;
            }
            FNoteTexts[aKind].insert(id, blocks);
            return true;
        });
    };
    try {
        TReader x(xml);
        if (x.Next() != TmmXmlReader::tkStartElement)
            throw EmmXmlError(LangText("lngDocxPartEmpty"));
        read(x);
    } catch (const EmmDocxError&) {
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw; // memory ran out: not a fault of the file
    } catch (const std::exception& e) {
        NotesLeftOut(aPart, aKind, QString::fromUtf8(e.what()));
    }
    FInNote = false;
    // A field a note leaves open ends with it.
    FFields.clear();
    FFieldsNotFollowed = 0;
}

void TDocxReader::NoteMark(
    TmmDocxBlock& aBlock, int aKind, const QString& aId, const QTextCharFormat& aFormat)
{
    if (FInNote)
        return;
    const auto text = FNoteTexts[aKind].constFind(aId);
    if (text == FNoteTexts[aKind].constEnd()) {
        // A mark whose note the file does not hold is left out, and told of
        // (once for all notes of a part that could not be read).
        if (!FNotesLeftOut[aKind])
            ++FDanglingMarks[aKind];
        return;
    }
    int& index = FNoteIndex[aKind][aId];
    if (index == 0) {
        if (FOut.Notes.size() >= TmmDocXml::kMaxNotes)
            return;
        FOut.Notes.append({ aKind, *text });
        index = int(FOut.Notes.size());
    }
    if (++FRunCount > TmmDocxLimits::MaxRuns)
        Fail(LangText("lngDocxTooLarge"));
    CountCharacters(1);
    TmmDocxRun r;
    r.Note = index - 1;
    r.Format = aFormat;
    // The editor draws a note's number raised itself.
    r.Format.clearProperty(QTextFormat::TextVerticalAlignment);
    TakeBookmarks(r.Format);
    aBlock.Runs.append(std::move(r));
}

bool TDocxReader::InFieldCode() const
{
    for (const TOpenField& f : FFields)
        if (!f.InResult || f.Object)
            return true;
    return false;
}

bool TDocxReader::FieldObject(TmmDocxBlock& aBlock, const QString& aCode, const QTextCharFormat& aFormat)
{
    TmmDocxRun r;
    if (!ParseObjectField(aCode, r.Field, r.FieldName, r.FieldFormat))
        return false;
    if (++FRunCount > TmmDocxLimits::MaxRuns)
        Fail(LangText("lngDocxTooLarge"));
    CountCharacters(1);
    r.Format = aFormat;
    TakeBookmarks(r.Format);
    aBlock.Runs.append(std::move(r));
    return true;
}

void TDocxReader::FieldChar(TmmDocxBlock& aBlock, const QString& aType, const QTextCharFormat& aFormat)
{
    if (aType == u"begin") {
        // Fields nest; a document nesting them past any real one is not followed further.
        if (FFields.size() < 64)
            FFields.push_back({});
        else
            ++FFieldsNotFollowed;
        return;
    }
    if (FFieldsNotFollowed > 0) {
        if (aType == u"end")
            --FFieldsNotFollowed;
        return;
    }
    if (FFields.empty())
        return;
    TOpenField& f = FFields.back();
    const bool outerCode = std::any_of(
        FFields.begin(), FFields.end() - 1, [](const TOpenField& o) { return !o.InResult || o.Object; });
    if (aType == u"separate" && !f.InResult) {
        f.InResult = true;
        f.Object = !outerCode && FieldObject(aBlock, f.Code, aFormat);
    } else if (aType == u"end") {
        if (!f.InResult && !outerCode)
            FieldObject(aBlock, f.Code, aFormat);
        FFields.pop_back();
    }
}

void TDocxReader::BookmarkStart(const QString& aName)
{
    if (FInNote || !IsPersonsBookmarkName(aName) || FBookmarkNames.contains(aName)
        || FBookmarkNames.size() >= 65536)
        return;
    FBookmarkNames.insert(aName);
    FPendingBookmarks.append(aName);
}

void TDocxReader::TakeBookmarks(QTextCharFormat& aFormat)
{
    if (FPendingBookmarks.isEmpty())
        return;
    aFormat.setAnchorNames(FPendingBookmarks);
    FPendingBookmarks.clear();
}

void TDocxReader::AddBlock(QList<TmmDocxBlock>& aOut, TmmDocxBlock&& aBlock)
{
    if (++FBlockCount > FLimits.MaxBlocks)
        throw EmmDocxError(TooManyParagraphsText());
    // A long document can be stopped while it is read.
    if ((FBlockCount & 4095) == 0)
        if (const TKzProgress* progress = KzCurrentProgress())
            progress->CheckCancelled();
    // A table cell or a note has no pages: a page break there is a line break.
    for (TmmDocxRun& r : aBlock.Runs)
        if (r.IsText())
            r.Text.replace(QChar(0x000C), QChar(QChar::LineSeparator));
    aOut.append(std::move(aBlock));
}

void TDocxReader::ReadBlocks(TReader& x, QList<TmmDocxBlock>& aOut, int aTableDepth)
{
    x.ForEachChild([&] { return ReadBlock(x, aOut, aTableDepth); });
}

bool TDocxReader::ReadBlock(TReader& x, QList<TmmDocxBlock>& aOut, int aTableDepth)
{
    if (x.Is(nsMC, "AlternateContent")) {
        ReadFirstChoice(x, [&] { ReadBlocks(x, aOut, aTableDepth); });
        return true;
    }
    if (x.Ns() != nsW)
        return false;
    const std::string_view n = x.Local();
    if (n == "p") {
        TmmDocxBlock b;
        ReadParagraph(x, b);
        if (aTableDepth == 0 && !FInNote)
            AddParagraph(aOut, std::move(b));
        else
            AddBlock(aOut, std::move(b));
    } else if (n == "tbl") {
        // A page break before a table stays before it.
        if (aTableDepth == 0 && !FInNote)
            AddPendingPageBreak(aOut);
        ReadTable(x, aOut, aTableDepth + 1);
    } else if (n == "sdt" || n == "sdtContent" || n == "customXml" || n == "ins" || n == "moveTo") {
        ReadBlocks(x, aOut, aTableDepth);
    } else if (n == "bookmarkStart") {
        // Between paragraphs: it marks the start of the next one.
        BookmarkStart(x.AttrOr(nsW, "name"));
        return false;
    } else {
        return false;
    }
    return true;
}

void TDocxReader::ReadParagraph(TReader& x, TmmDocxBlock& aBlock)
{
    // The end of the paragraph before is a character of the document (a
    // note's paragraphs are no paragraphs of it: the note is one character).
    if (!FInNote) {
        if (FParagraphRead)
            CountCharacters(1);
        FParagraphRead = true;
    }
    FParagraphChars = 0;
    TParaProps own;
    QString styleId;
    TParaProps props = FDefaultPara;
    QTextCharFormat base = FDefaultChar;
    bool propsDone = false;
    const auto settle = [&] {
        if (propsDone)
            return;
        propsDone = true;
        const TResolved& st = Resolved(styleId.isEmpty() ? FDefaultParaStyle : styleId);
        props.MergeFrom(st.Para);
        props.MergeFrom(own);
        base.merge(st.Char);
        ApplyParaProps(props, aBlock);
        FParaChar = base;
    };
    x.ForEachChild([&] {
        if (x.Is(nsW, "pPr")) {
            ReadParaProps(x, own, &styleId);
            return true;
        }
        settle();
        return ReadInline(x, aBlock, QString());
    });
    settle();
    // A bookmark with no text after it in its paragraph: a zero-width
    // character carries it, as the editor marks an empty paragraph.
    if (!FPendingBookmarks.isEmpty() && !FInNote) {
        QTextCharFormat f = FParaChar;
        TakeBookmarks(f);
        AppendText(aBlock, f, QString(QChar(0x200B)));
    }
}

void TDocxReader::ApplyParaProps(const TParaProps& p, TmmDocxBlock& aBlock)
{
    QTextBlockFormat& f = aBlock.Format;
    aBlock.OutlineLevel = p.OutlineLevel.value_or(10);
    if (aBlock.OutlineLevel < 10)
        f.setHeadingLevel(std::min(aBlock.OutlineLevel, 6));
    if (p.PageBreakBefore.value_or(false))
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (p.Align)
        f.setAlignment(*p.Align);
    if (p.Left && *p.Left > 0)
        f.setLeftMargin(*p.Left);
    if (p.Right && *p.Right > 0)
        f.setRightMargin(*p.Right);
    if (p.FirstLine && *p.FirstLine != 0)
        f.setTextIndent(*p.FirstLine);
    // Headings stay out of lists: they start the pieces of the document.
    if (p.NumId && *p.NumId > 0 && aBlock.OutlineLevel == 10) {
        const int abs = FNums.value(*p.NumId, -1);
        const auto levels = FAbstract.constFind(abs);
        const int lvl = p.Ilvl.value_or(0);
        bool isList = levels != FAbstract.constEnd();
        const QTextListFormat::Style style
            = isList ? ListStyleOf(levels->value(lvl), isList) : QTextListFormat::ListDisc;
        if (isList) {
            aBlock.ListId = *p.NumId;
            aBlock.ListLevel = lvl;
            aBlock.ListStyle = style;
            // The list's own indent takes the place of the paragraph's.
            f.clearProperty(QTextFormat::BlockLeftMargin);
            f.clearProperty(QTextFormat::TextIndent);
        }
    }
}

bool TDocxReader::ReadInline(TReader& x, TmmDocxBlock& aBlock, const QString& aHref)
{
    if (x.Ns() == nsW) {
        const std::string_view n = x.Local();
        if (n == "r") {
            ReadRun(x, aBlock, aHref);
            return true;
        }
        if (n == "hyperlink") {
            QString href;
            QString v;
            if (x.Attr(nsR, "id", v)) {
                const TRel rel = FDocRels.value(v);
                if (rel.External)
                    href = rel.Target;
            } else if (x.Attr(nsW, "anchor", v)) {
                href = u'#' + v;
            }
            ReadInlineChildren(x, aBlock, href.left(4096));
            return true;
        }
        if (n == "fldSimple") {
            // A field in one element: an object of its own, or its result as text.
            if (!InFieldCode() && FieldObject(aBlock, x.AttrOr(nsW, "instr"), FParaChar))
                return false;
            ReadInlineChildren(x, aBlock, aHref);
            return true;
        }
        if (n == "bookmarkStart") {
            BookmarkStart(x.AttrOr(nsW, "name"));
            return false;
        }
        if (n == "smartTag" || n == "customXml" || n == "ins" || n == "moveTo" || n == "sdt"
            || n == "sdtContent" || n == "dir" || n == "bdo") {
            ReadInlineChildren(x, aBlock, aHref);
            return true;
        }
    } else if (x.Is(nsMC, "AlternateContent")) {
        ReadFirstChoice(x, [&] { ReadInlineChildren(x, aBlock, aHref); });
        return true;
    }
    return false;
}

void TDocxReader::ReadInlineChildren(TReader& x, TmmDocxBlock& aBlock, const QString& aHref)
{
    x.ForEachChild([&] { return ReadInline(x, aBlock, aHref); });
}

void TDocxReader::AppendText(TmmDocxBlock& aBlock, const QTextCharFormat& aFormat, const QString& aText)
{
    if (aText.isEmpty())
        return;
    CountCharacters(aText.size());
    QTextCharFormat format = aFormat;
    TakeBookmarks(format);
    if (!aBlock.Runs.isEmpty() && aBlock.Runs.last().IsText() && aBlock.Runs.last().Format == format) {
        aBlock.Runs.last().Text += aText;
        return;
    }
    if (++FRunCount > TmmDocxLimits::MaxRuns)
        Fail(LangText("lngDocxTooLarge"));
    TmmDocxRun r;
    r.Text = aText;
    r.Format = format;
    aBlock.Runs.append(std::move(r));
}

void TDocxReader::ReadRun(TReader& x, TmmDocxBlock& aBlock, const QString& aHref)
{
    QTextCharFormat direct;
    QString charStyle;
    QTextCharFormat format;
    bool formatDone = false;
    bool hidden = false;
    const auto settle = [&] {
        if (formatDone)
            return;
        formatDone = true;
        format = FParaChar;
        if (!charStyle.isEmpty())
            format.merge(Resolved(charStyle).Char);
        format.merge(direct);
        hidden = format.boolProperty(kHiddenProperty);
        format.clearProperty(kHiddenProperty);
        if (!aHref.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(aHref);
        }
    };
    x.ForEachChild([&] {
        if (x.Is(nsW, "rPr")) {
            ReadRunProps(x, direct, &charStyle);
            return true;
        }
        settle();
        return ReadRunContent(x, aBlock, format, hidden);
    });
}

bool TDocxReader::ReadRunContent(
    TReader& x, TmmDocxBlock& aBlock, const QTextCharFormat& aFormat, bool aHidden)
{
    if (x.Ns() == nsW) {
        const std::string_view n = x.Local();
        if (n == "fldChar") {
            FieldChar(aBlock, x.AttrOr(nsW, "fldCharType"), aFormat);
            return false;
        }
        if (n == "instrText") {
            const QString code = RunElementText(x, true, 1024);
            if (!FFields.empty() && !FFields.back().InResult && FFields.back().Code.size() < 1024)
                FFields.back().Code += code.left(1024);
            return true;
        }
        if (n == "footnoteReference" || n == "endnoteReference") {
            if (!aHidden && !InFieldCode())
                NoteMark(aBlock, n == "footnoteReference" ? dnkFootnote : dnkEndnote, x.AttrOr(nsW, "id"),
                    aFormat);
            return false;
        }
        // A field's code and the result of a field that stands as an object are left out.
        if (InFieldCode())
            return false;
        if (n == "t") {
            QString text = RunElementText(x, !aHidden);
            if (!aHidden) {
                // Line ends inside a text element are blanks to Word.
                text.replace(u'\r', u' ').replace(u'\n', u' ');
                AppendText(aBlock, aFormat, text);
            }
            return true;
        }
        if (!aHidden) {
            if (n == "tab" || n == "ptab")
                AppendText(aBlock, aFormat, QStringLiteral("\t"));
            else if (n == "br" && x.AttrOr(nsW, "type") == u"page")
                PageBreakMark(aBlock);
            else if (n == "br" || n == "cr")
                AppendText(aBlock, aFormat, QString(QChar::LineSeparator));
            else if (n == "noBreakHyphen")
                AppendText(aBlock, aFormat, QString(QChar(0x2011)));
            else if (n == "drawing" || n == "pict") {
                ReadPicture(x, aBlock, aFormat);
                return true;
            }
        }
    } else if (x.Is(nsMC, "AlternateContent")) {
        ReadFirstChoice(
            x, [&] { x.ForEachChild([&] { return ReadRunContent(x, aBlock, aFormat, aHidden); }); });
        return true;
    }
    return false;
}

void TDocxReader::ReadPicture(TReader& x, TmmDocxBlock& aBlock, const QTextCharFormat& aFormat)
{
    QString relId;
    QString linkId; // a picture kept outside the file ("r:link")
    double w = 0, h = 0;
    const int d = x.Depth();
    while (x.Inside(d)) {
        if (x.Token() != TmmXmlReader::tkStartElement)
            continue;
        QString v;
        if (x.Is(nsWP, "extent") && w == 0) {
            w = ToInt(x.AttrOr(MmDocxXml::nsNone, "cx"), 0) / 9525.0;
            h = ToInt(x.AttrOr(MmDocxXml::nsNone, "cy"), 0) / 9525.0;
        } else if (x.Is(nsA, "blip") && relId.isEmpty() && x.Attr(nsR, "embed", v)) {
            relId = v;
        } else if (x.Is(nsA, "blip") && linkId.isEmpty() && x.Attr(nsR, "link", v)) {
            linkId = v;
        } else if (x.Is(nsV, "shape") && w == 0) {
            VmlSize(x.AttrOr(MmDocxXml::nsNone, "style"), w, h);
        } else if (x.Is(nsV, "imagedata") && relId.isEmpty() && x.Attr(nsR, "id", v)) {
            relId = v;
        } else if (x.Is(nsW, "txbxContent")) {
            x.Skip();
        }
        // Other elements are looked into for the reference.
    }
    const int index = Picture(relId);
    if (index < 0) {
        LinkedPicture(relId.isEmpty() ? linkId : relId, aBlock, aFormat);
        return;
    }
    if (++FRunCount > TmmDocxLimits::MaxRuns)
        Fail(LangText("lngDocxTooLarge"));
    CountCharacters(1);
    TmmDocxRun r;
    r.Picture = index;
    r.Format = aFormat;
    TakeBookmarks(r.Format);
    const double side = TmmDocXml::kMaxPictureSide;
    if (w > 0 && h > 0 && w <= side && h <= side) {
        r.PictureWidth = w;
        r.PictureHeight = h;
    }
    aBlock.Runs.append(std::move(r));
}

void TDocxReader::LinkedPicture(const QString& aRelId, TmmDocxBlock& aBlock, const QTextCharFormat& aFormat)
{
    const TRel rel = FDocRels.value(aRelId);
    if (!rel.External || rel.Target.trimmed().isEmpty())
        return;
    const QString target = rel.Target.trimmed().left(4096);
    QString name = target.section(u'/', -1).section(u'\\', -1);
    if (name.isEmpty())
        name = target;
    QTextCharFormat f = aFormat;
    f.setAnchor(true);
    f.setAnchorHref(target);
    // It looks like a link: blue and underlined, as the editors' "Hyperlink" style.
    f.setForeground(QColor(0x00, 0x00, 0xFF));
    f.setFontUnderline(true);
    AppendText(aBlock, f, name);
}

void TDocxReader::VmlSize(const QString& aStyle, double& aW, double& aH)
{
    for (const QString& item : aStyle.split(u';')) {
        const qsizetype colon = item.indexOf(u':');
        if (colon < 0)
            continue;
        const QString key = item.left(colon).trimmed();
        QString value = item.mid(colon + 1).trimmed();
        double factor = 1;
        if (value.endsWith(QStringLiteral("pt")))
            factor = 96.0 / 72.0;
        else if (value.endsWith(QStringLiteral("in")))
            factor = 96.0;
        else if (value.endsWith(QStringLiteral("cm")))
            factor = 96.0 / 2.54;
        else if (value.endsWith(QStringLiteral("mm")))
            factor = 96.0 / 25.4;
        if (value.size() > 2 && value.back().isLetter())
            value.chop(2);
        bool ok = false;
        const double v = value.toDouble(&ok) * factor;
        if (!ok)
            continue;
        if (key == u"width")
            aW = v;
        else if (key == u"height")
            aH = v;
    }
}

int TDocxReader::Picture(const QString& aRelId)
{
    if (aRelId.isEmpty())
        return -1;
    const TRel rel = FDocRels.value(aRelId);
    if (rel.External || rel.Target.isEmpty())
        return -1;
    if (auto it = FPictureIndex.constFind(rel.Target); it != FPictureIndex.constEnd())
        return *it;
    int index = -1;
    const int64_t entry = FZip.IndexOf(rel.Target);
    if (entry >= 0 && FOut.Pictures.size() < TmmDocXml::kMaxPictures
        && FPictureBytes + FZip.EntrySize(entry) <= FLimits.MaxPictureBytes) {
        TmmDocxPicture p;
        try {
            p.Data = FZip.Extract(entry);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            p.Data.clear(); // a damaged picture is left out, the text is still read
        }
        // The size from the header, checked before any decoder allocates.
        const TmtPictureHeader header = TmtPictureReader::Header(p.Data);
        p.Size = header.Size;
        if (header.IsValid() && p.Size.width() <= TmmDocXml::kMaxPictureSide
            && p.Size.height() <= TmmDocXml::kMaxPictureSide
            && qint64(p.Size.width()) * p.Size.height() <= TmmDocXml::kMaxPicturePixels) {
            FPicturePixels += qint64(p.Size.width()) * p.Size.height();
            if (FLimits.MaxPicturePixels > 0 && FPicturePixels > FLimits.MaxPicturePixels)
                throw EmmDocxError(GetLangStrFmt(QStringLiteral("lngDocxTooManyPixels"),
                    { FName, CountText(FLimits.MaxPicturePixels / 1000000) }));
            FPictureBytes += p.Data.size();
            index = int(FOut.Pictures.size());
            FOut.Pictures.append(std::move(p));
        }
    }
    FPictureIndex.insert(rel.Target, index);
    return index;
}

void TDocxReader::ReadTable(TReader& x, QList<TmmDocxBlock>& aOut, int aDepth)
{
    // Past the depth the stored form keeps, the cells' paragraphs flatten into the text.
    if (aDepth > TmmDocXml::kMaxTableDepth) {
        ReadTableFlat(x, aOut, aDepth);
        return;
    }
    auto table = std::make_shared<TmmDocxTable>();
    // Cells that a vertical merge may continue, by their first column.
    QHash<int, TOpenCell> above;
    const auto flush = [&] {
        if (table->Rows == 0)
            return;
        TmmDocxBlock b;
        b.Table = table;
        AddBlock(aOut, std::move(b));
        table = std::make_shared<TmmDocxTable>();
        above.clear();
    };
    x.ForEachChild([&] {
        if (!x.Is(nsW, "tr"))
            return false;
        // A table longer than the stored form keeps goes on as another table.
        if (table->Rows >= TmmDocXml::kMaxTableRows
            || table->Cells.size() + TmmDocXml::kMaxTableColumns > TmmDocXml::kMaxTableCells)
            flush();
        ReadRow(x, *table, above, aDepth);
        return true;
    });
    flush();
}

void TDocxReader::ReadRow(TReader& x, TmmDocxTable& aTable, QHash<int, TOpenCell>& aAbove, int aDepth)
{
    const int row = aTable.Rows++;
    int column = 0;
    x.ForEachChild([&] {
        if (x.Is(nsW, "trPr")) {
            x.ForEachChild([&] {
                if (x.Is(nsW, "gridBefore"))
                    column += std::clamp(ToInt(x.AttrOr(nsW, "val"), 0), 0, TmmDocXml::kMaxTableColumns);
                return false;
            });
            return true;
        }
        if (!x.Is(nsW, "tc"))
            return false;
        ReadCell(x, aTable, aAbove, row, column, aDepth);
        return true;
    });
}

void TDocxReader::ReadCell(
    TReader& x, TmmDocxTable& aTable, QHash<int, TOpenCell>& aAbove, int aRow, int& aColumn, int aDepth)
{
    TmmDocxCell cell;
    cell.Row = aRow;
    cell.Column = aColumn;
    bool continues = false;
    x.ForEachChild([&] {
        if (x.Is(nsW, "tcPr")) {
            x.ForEachChild([&] {
                if (x.Is(nsW, "gridSpan"))
                    cell.ColumnSpan = std::clamp(ToInt(x.AttrOr(nsW, "val"), 1), 1, 64);
                else if (x.Is(nsW, "vMerge"))
                    continues = x.AttrOr(nsW, "val", QStringLiteral("continue")) == u"continue";
                return false;
            });
            return true;
        }
        // A cell's content: paragraphs, nested tables, containers.
        return ReadBlock(x, cell.Blocks, aDepth);
    });
    aColumn += cell.ColumnSpan;
    // Cells past the columns the stored form keeps are left out.
    if (cell.Column >= TmmDocXml::kMaxTableColumns)
        return;
    cell.ColumnSpan = std::min(cell.ColumnSpan, TmmDocXml::kMaxTableColumns - cell.Column);
    const auto open = aAbove.constFind(cell.Column);
    if (continues && open != aAbove.constEnd() && open->Span == cell.ColumnSpan
        && aTable.Cells[open->Index].Row + aTable.Cells[open->Index].RowSpan == aRow) {
        TmmDocxCell& top = aTable.Cells[open->Index];
        ++top.RowSpan;
        top.Blocks.append(cell.Blocks);
        return;
    }
    aTable.Columns = std::max(aTable.Columns, cell.Column + cell.ColumnSpan);
    aAbove.insert(cell.Column, { aTable.Cells.size(), cell.Column, cell.ColumnSpan });
    aTable.Cells.append(std::move(cell));
}

void TDocxReader::ReadTableFlat(TReader& x, QList<TmmDocxBlock>& aOut, int aDepth)
{
    x.ForEachChild([&] {
        if (x.Is(nsW, "p")) {
            TmmDocxBlock b;
            ReadParagraph(x, b);
            AddBlock(aOut, std::move(b));
        } else if (x.Is(nsW, "tbl")) {
            ReadTableFlat(x, aOut, aDepth + 1);
        } else if (x.Is(nsW, "tr") || x.Is(nsW, "tc") || x.Is(nsW, "sdt") || x.Is(nsW, "sdtContent")) {
            ReadTableFlat(x, aOut, aDepth);
        } else {
            return false;
        }
        return true;
    });
}

} // namespace MmDocxRead
