/*
 * Turns RTF bytes into the content of a QTextDocument. Run pulls tokens from the lexer and passes
 * them to handlers by kind, and these act on the destination at the top of the group stack.
 * Document text passes through two buffers: raw bytes collect in FBytes, FlushBytes decodes them
 * into FRun, and FlushRun inserts that run through Out(), the open note's builder or else the main
 * one. Both flushes use the state on top of the stack, so they have to run before that state
 * changes. Closing a group brings back the parent's state first and then finishes the destination
 * the group began.
 */
#include "platform/rtf/mtRtfParser.h"

#include "platform/rtf/mtRtfUtils.h"

#include <QTextDocument>
#include <QTextDocumentFragment>
#include <cctype>

namespace {

// Entries past these two bounds are dropped, but a font number already in the table can still be
// redefined.
constexpr int kMaxFonts = 4096;
constexpr int kMaxColors = 4096;
// This limit and the next are tested before a piece is appended, so they stop further growth and
// do not cut the text to an exact length.
constexpr int kMaxFieldText = 8192;
constexpr int kMaxMarkerText = 64;

// Characters that must not reach the document as text: controls (a line feed
// would split the block), Qt's frame markers and the object character that
// only pictures may carry.
bool IsDroppedChar(char16_t u)
{
    // Of the characters below 0x20 the tab alone is kept.
    return (u < 0x20 && u != u'\t') || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC;
}

bool StartsWithIgnoreCase(QByteArrayView data, QByteArrayView prefix)
{
    // The size test comes first because a view has no terminating zero to stop the comparison at
    // its end.
    return data.size() >= prefix.size() && qstrnicmp(data.data(), prefix.data(), prefix.size()) == 0;
}

// The \\row control words of the input (a "\\row" not followed by a letter);
// escaped backslashes make it an upper bound.
qsizetype CountRowWords(QByteArrayView data)
{
    qsizetype n = 0;
    const QByteArrayView word("\\row");
    for (qsizetype i = data.indexOf(word); i >= 0; i = data.indexOf(word, i + word.size())) {
        const qsizetype end = i + word.size();
        // The letter test keeps longer words out: "\rowd\row" counts 1, not 2. A "\row" that ends
        // the input counts too.
        if (end >= data.size() || !std::isalpha(static_cast<unsigned char>(data[end])))
            ++n;
    }
    return n;
}

} // namespace

// The callback reads FOverrides and FListDefs, which are declared after FBuilder and so do not
// exist yet while it is constructed. The builder may only keep the callback at that point, not
// call it.
TRtfParser::TRtfParser(QTextDocument* doc, bool decodePictures, bool utf8Literal)
    : FDoc(doc)
    , FDecodePictures(decodePictures)
    , FUtf8(utf8Literal)
    , FBuilder(doc, [this](const TRtfParaState& p) { return ResolveList(p); })
{
    FStack.reserve(64);
    // The root state. Pop refuses to remove it, so State() has an element to return at any time.
    FStack.emplace_back();
}

// Input that is not RTF leaves the document untouched and returns only an error. Damaged RTF still
// returns Ok with what could be read, and Error then describes the damage.
TmtRtfReadResult TRtfParser::Run(QByteArrayView data)
{
    TmtRtfReadResult result;
    if (!IsRtfText(data)) {
        result.Error = QStringLiteral("The text is not in RTF format.");
        return result;
    }
    result.Ok = true;
    TmtRtfLexer lex(data);
    FLex = &lex;
    FBuilder.SetRowWords(CountRowWords(data));
    if (StartsWithIgnoreCase(data, "{urtf")) {
        // "{urtf" header: the text is UTF-8; skip the header word and its version.
        Push();
        // The Push above stands for the opening brace, which the new lexer position jumps over.
        // For "{urtf1 abc" the digit at 5 and the space at 6 are skipped, so the lexer starts at
        // 7, on "abc".
        FUtf8 = true;
        qsizetype pos = 5;
        while (pos < data.size() && data[pos] >= '0' && data[pos] <= '9')
            ++pos;
        if (pos < data.size() && data[pos] == ' ')
            ++pos;
        lex.SetPosition(pos);
    }
    bool ended = false;
    unsigned tokens = 0;
    while (!ended) {
        const TmtRtfToken tok = lex.Next();
        if (tok.Kind == TmtRtfToken::tkEnd)
            break;
        // The mask is zero once in 4096 tokens, which keeps the cost of polling low.
        if (FPoll && (++tokens & 4095) == 0)
            FPoll();
        // Past the pictures' budget nothing more is read: the content is refused.
        if (FPicturesOverLimit && !FGoOnPastBudget) {
            // Marks this as a deliberate stop, so the code after the loop does not report the
            // input as cut off.
            ended = true;
            break;
        }
        // A false result means the token ended the fallback without being part of it, such as a
        // brace, and it still needs its normal handling below.
        if (FFallback > 0 && ConsumeFallback(tok))
            continue;
        switch (tok.Kind) {
        case TmtRtfToken::tkGroupOpen:
            FlushRun();
            FIgnorable = false;
            Push();
            break;
        case TmtRtfToken::tkGroupClose:
            // Has to come before Pop: pending bytes belong to the closing group's destination,
            // font and format, and after Pop they would be decoded and inserted with the parent's.
            FlushRun();
            FIgnorable = false;
            // Pop returns false once only the root state is left, so the brace that closes the
            // outermost group ends the reading and whatever follows it is ignored.
            ended = !Pop();
            break;
        case TmtRtfToken::tkControlWord:
            HandleWord(tok);
            break;
        case TmtRtfToken::tkControlSymbol:
            HandleSymbol(tok.Symbol);
            break;
        case TmtRtfToken::tkHex:
            HandleHex(tok.Byte);
            break;
        case TmtRtfToken::tkText:
            HandleText(tok.Word);
            break;
        default:
            break;
        }
    }
    FlushRun();
    if (!ended) {
        FDamaged = true;
        // An earlier message, such as the one about nesting, is kept.
        if (FDamage.isEmpty())
            FDamage = QStringLiteral("it ends early, cut off before its end (its groups are not all "
                                     "closed); what comes before that was read.");
        // Closes the open groups one by one, so that destinations cut off halfway are still
        // finished as if their braces had come.
        while (FStack.size() > 1) {
            // With a count left here, Pop would only lower it and leave the real group open.
            if (FOverflow > 0)
                FOverflow = 0;
            Pop();
            FlushRun();
        }
    }
    // A stop at the pictures' budget skips the unwinding above, so a note can still be open here.
    if (FNote)
        EndNote();
    FBuilder.Finish();
    FLex = nullptr;

    QTextOption opt = FDoc->defaultTextOption();
    // FDefTab is in twips, 1440 to the inch. Dividing by 15 gives pixels at 96 to the inch: the
    // default 720 becomes 48.
    opt.setTabStopDistance(FDefTab / 15.0);
    FDoc->setDefaultTextOption(opt);

    result.Damaged = FDamaged;
    result.PicturesOverLimit = FPicturesOverLimit;
    if (FDamaged)
        result.Error = FDamage;
    return result;
}

// ---- groups ----

void TRtfParser::SetDest(TRtfDest dest)
{
    // Ownership marks the group whose closing brace finishes the destination. Groups nested in it
    // inherit Dest, but Push clears their DestOwner, so the destination is finished once.
    State().Dest = dest;
    State().DestOwner = true;
}

// The new group starts as a copy of its parent, which is how RTF formatting is inherited. Past the
// depth limit only a counter grows, and Pop lowers it again before touching the stack, so braces
// stay paired.
void TRtfParser::Push()
{
    FFallback = 0;
    if (FStack.size() >= size_t(TmtRtfReader::kMaxGroupDepth)) {
        ++FOverflow;
        if (!FDamaged) {
            FDamaged = true;
            FDamage = QStringLiteral("it nests its groups too deeply; the deepest ones were ignored.");
        }
        return;
    }
    FStack.push_back(FStack.back());
    FStack.back().DestOwner = false;
}

// Closes the innermost group. The result tells whether a group is still open, and a group that was
// only counted in FOverflow gives true.
bool TRtfParser::Pop()
{
    FFallback = 0;
    if (FOverflow > 0) {
        --FOverflow;
        return true;
    }
    if (FStack.size() <= 1)
        return false;
    const qsizetype depth = qsizetype(FStack.size());
    // A field ends with the group that held it. For a field of depth 3, closing a nested group at
    // size 4 keeps it and closing the group at size 3 removes it.
    while (!FFields.isEmpty() && FFields.back().Depth >= depth)
        FFields.removeLast();
    // The state is moved out before the stack shrinks, so while EndDestination runs, State() is
    // already the parent.
    const TRtfGroupState closing = std::move(FStack.back());
    FStack.pop_back();
    // The size is compared after the removal: a note of depth 3 stays open while the stack falls
    // from 4 to 3 and ends when it falls to 2.
    if (FNote && qsizetype(FStack.size()) < FNote->Depth)
        EndNote();
    if (closing.DestOwner)
        EndDestination(closing);
    else if (closing.Dest == TRtfDest::FontTable)
        CommitFont(); // a font entry group
    return FStack.size() > 1;
}

void TRtfParser::EndDestination(const TRtfGroupState& closing)
{
    switch (closing.Dest) {
    case TRtfDest::FontTable:
        CommitFont();
        break;
    case TRtfDest::Pict:
        // State() is the parent here, so a picture inside a skipped or table destination is not
        // placed. Its data is dropped either way.
        if (State().Dest == TRtfDest::Normal)
            FinishPicture();
        FPict = TPict();
        break;
    case TRtfDest::ListLevel:
        FinishListLevel(closing);
        break;
    case TRtfDest::List:
        // The list is stored at its closing brace because \listid may come after the levels it
        // names.
        if (FListDefs.size() < 1024)
            FListDefs.insert(FCurListId, FCurLevels);
        FCurLevels.clear();
        break;
    case TRtfDest::ListOverride:
        // A number of 0 means that no \ls was given, and ResolveList looks up only numbers above
        // 0.
        if (FOverrides.size() < 1024 && FCurOverrideLs != 0)
            FOverrides.insert(FCurOverrideLs, FCurOverrideList);
        break;
    case TRtfDest::Pn:
        // The numbering goes to the paragraph state of the enclosing group, since the \pn group's
        // own state is already gone.
        State().Para.Pn = FPnBuild;
        break;
    default:
        break;
    }
}

// ---- notes ----

void TRtfParser::StartNote()
{
    // A note inside a note, or past the count a document keeps, is left out.
    if (!FReadNotes || FNote || FNotes >= 4096 || State().Dest != TRtfDest::Normal) {
        SetDest(TRtfDest::Skip);
        return;
    }
    ++FNotes;
    FNote = std::make_unique<TNote>();
    // The mark's format and paragraph state are saved now, because the note's own text may change
    // both before EndNote needs them.
    FNote->Depth = qsizetype(FStack.size());
    FNote->Mark = CharFormat();
    FNote->Para = State().Para;
    FNote->Doc = std::make_unique<QTextDocument>();
    FNote->Doc->setUndoRedoEnabled(false);
    FNote->Builder = std::make_unique<TRtfDocBuilder>(
        FNote->Doc.get(), [this](const TRtfParaState& p) { return ResolveList(p); });
    // The note's paragraphs are its own: none of the paragraph it stands in.
    State().Para = TRtfParaState();
}

void TRtfParser::EndNote()
{
    // Taking the note out of FNote first makes Out() return the main builder again. The fragment
    // built below copies the note's content, so the temporary document can go when this method
    // returns.
    std::unique_ptr<TNote> note = std::move(FNote);
    note->Builder->Finish();
    QTextCharFormat mark = note->Mark;
    mark.setObjectType(TmtRtfReader::kNoteObject);
    mark.setProperty(TmtRtfReader::kNoteKindProperty, note->Endnote ? 1 : 0);
    mark.setProperty(
        TmtRtfReader::kNoteTextProperty, QVariant::fromValue(QTextDocumentFragment(note->Doc.get())));
    FBuilder.InsertObject(mark, note->Para);
}

// ---- tokens ----

bool TRtfParser::ConsumeFallback(const TmtRtfToken& tok)
{
    switch (tok.Kind) {
    case TmtRtfToken::tkText: {
        const qsizetype n = qMin(qsizetype(FFallback), tok.Word.size());
        FFallback -= int(n);
        if (n < tok.Word.size())
            HandleText(tok.Word.sliced(n));
        return true;
    }
    case TmtRtfToken::tkHex:
    case TmtRtfToken::tkControlSymbol:
        --FFallback;
        return true;
    case TmtRtfToken::tkControlWord:
        --FFallback;
        // A control word counts as one character together with its binary data, which has to be
        // read here or the lexer would split it into tokens.
        if (tok.Word == "bin" && tok.HasParam && tok.Param > 0)
            FLex->ReadBinary(tok.Param);
        return true;
    default:
        // A brace cancels what is left to skip, so a substitute that is too short cannot swallow
        // the group structure.
        FFallback = 0;
        return false;
    }
}

void TRtfParser::HandleSymbol(char c)
{
    if (c == '*') {
        FIgnorable = true;
        return;
    }
    FIgnorable = false;
    switch (c) {
    case '\\':
    case '{':
    case '}': {
        const char b = c;
        HandleText(QByteArrayView(&b, 1));
        break;
    }
    case '~':
        AppendChar(0x00A0);
        break;
    case '-':
        AppendChar(0x00AD);
        break;
    case '_':
        AppendChar(0x2011);
        break;
    case '\n':
        // A backslash before a line end acts as a paragraph end, so the pending text has to go in
        // first.
        FlushRun();
        if (State().Dest == TRtfDest::Normal)
            Out().EndParagraph(State().Para, CharFormat());
        break;
    default:
        break;
    }
}

void TRtfParser::HandleHex(unsigned char byte)
{
    FIgnorable = false;
    switch (State().Dest) {
    case TRtfDest::Normal:
    case TRtfDest::FontTable:
    case TRtfDest::FieldInst:
    case TRtfDest::ListLevelText:
    case TRtfDest::PnTextBefore:
    case TRtfDest::PnTextAfter: {
        const char b = char(byte);
        // Escaped bytes are in the code page even when literal text is UTF-8. They are collected
        // rather than decoded singly, so the two halves of a double-byte character written as two
        // escapes are decoded together.
        AppendBytes(QByteArrayView(&b, 1), false);
        break;
    }
    default:
        break;
    }
}

void TRtfParser::HandleText(QByteArrayView bytes)
{
    FIgnorable = false;
    switch (State().Dest) {
    case TRtfDest::Normal:
    case TRtfDest::FieldInst:
    case TRtfDest::PnTextBefore:
    case TRtfDest::PnTextAfter:
        AppendBytes(bytes, true);
        break;
    case TRtfDest::FontTable:
        // One run of text can end several entries, so each semicolon commits the name before it
        // and the rest starts the next piece.
        for (qsizetype start = 0; start < bytes.size();) {
            const qsizetype semi = bytes.indexOf(';', start);
            if (semi < 0) {
                AppendBytes(bytes.sliced(start), true);
                break;
            }
            AppendBytes(bytes.sliced(start, semi - start), true);
            FlushBytes();
            CommitFont();
            start = semi + 1;
        }
        break;
    case TRtfDest::ColorTable:
        for (char c : bytes)
            if (c == ';')
                CommitColor();
        break;
    case TRtfDest::ListLevelText: {
        if (FLevelTextDone)
            break;
        const qsizetype semi = bytes.indexOf(';');
        AppendBytes(semi < 0 ? bytes : bytes.first(semi), true);
        if (semi >= 0) {
            // The flush has to come before the flag is set, because AppendDecoded drops level text
            // once the flag is on.
            FlushBytes();
            FLevelTextDone = true;
        }
        break;
    }
    case TRtfDest::Pict:
        AppendPictHex(bytes);
        break;
    default:
        break;
    }
}

// ---- text ----

void TRtfParser::AppendBytes(QByteArrayView bytes, bool literal)
{
    if (bytes.isEmpty())
        return;
    const bool utf8 = literal && FUtf8;
    // The buffer holds one encoding at a time, so a change between UTF-8 and code page bytes
    // decodes what is there first.
    if (!FBytes.isEmpty() && FBytesUtf8 != utf8)
        FlushBytes();
    FBytesUtf8 = utf8;
    FBytes.append(bytes.data(), bytes.size());
}

void TRtfParser::AppendChar(char16_t ch)
{
    // Bytes read earlier must be decoded first, or this character would end up in front of them.
    FlushBytes();
    AppendDecoded(QString(QChar(ch)));
}

// A font's own code page wins over the document's. Inside the font table the entry being read
// decides, its explicit code page before its charset, so that its name is decoded properly.
int TRtfParser::CurrentCodePage() const
{
    const TRtfGroupState& s = FStack.back();
    if (s.Dest == TRtfDest::ListLevelText)
        return -1; // raw values: the level text holds placeholder bytes
    if (s.Dest == TRtfDest::FontTable) {
        if (FCurFont.Cpg > 0)
            return FCurFont.Cpg;
        const int cp = MtRtfCodePageForCharset(FCurFont.Charset);
        return cp > 0 ? cp : FDocCodePage;
    }
    const int font = s.Chr.Font >= 0 ? s.Chr.Font : FDefFont;
    auto it = FFonts.constFind(font);
    if (it != FFonts.constEnd() && it->CodePage > 0)
        return it->CodePage;
    return FDocCodePage;
}

void TRtfParser::FlushBytes()
{
    if (FBytes.isEmpty())
        return;
    QString s;
    if (FBytesUtf8)
        s = QString::fromUtf8(FBytes);
    else if (const int cp = CurrentCodePage(); cp < 0)
        s = QString::fromLatin1(FBytes);
    else
        s = FDecoder.Decode(cp, FBytes);
    FBytes.clear();
    AppendDecoded(s);
}

void TRtfParser::AppendDecoded(const QString& s)
{
    TRtfGroupState& st = State();
    switch (st.Dest) {
    case TRtfDest::Normal:
        if (st.Chr.Hidden)
            return;
        for (QChar c : s) {
            const char16_t u = c.unicode();
            if (IsDroppedChar(u))
                continue;
            // U+2029 is Qt's block separator and would split the paragraph, so it becomes a line
            // separator.
            FRun.append(u == 0x2029 ? QChar(QChar::LineSeparator) : c);
        }
        break;
    case TRtfDest::FontTable:
        if (FCurFont.Name.size() < 256)
            FCurFont.Name += s;
        break;
    case TRtfDest::FieldInst:
        if (!FFields.isEmpty() && FFields.back().Inst.size() < kMaxFieldText)
            FFields.back().Inst += s;
        break;
    case TRtfDest::ListLevelText:
        if (!FLevelTextDone && FCurLevel.Text.size() < kMaxMarkerText)
            FCurLevel.Text += s;
        break;
    case TRtfDest::PnTextBefore:
        if (FPnBuild.Before.size() < kMaxMarkerText)
            FPnBuild.Before += s;
        break;
    case TRtfDest::PnTextAfter:
        if (FPnBuild.After.size() < kMaxMarkerText)
            FPnBuild.After += s;
        break;
    default:
        break;
    }
}

void TRtfParser::FlushRun()
{
    FlushBytes();
    if (FRun.isEmpty())
        return;
    Out().InsertText(FRun, CharFormat(), State().Para);
    FRun.clear();
}

// ---- tables of the header ----

void TRtfParser::StartFontEntry(int index)
{
    // Saves a previous entry that had a name but no closing semicolon.
    if (!FCurFont.Committed && !FCurFont.Name.trimmed().isEmpty())
        CommitFont();
    FCurFont = TFontEntry();
    FCurFont.Index = index;
    FCurFont.Committed = false;
}

void TRtfParser::CommitFont()
{
    FlushBytes();
    // An entry can be ended by its semicolon and again by its group's brace. Without this test the
    // second call would replace the stored name with the emptied one.
    if (FCurFont.Committed || FCurFont.Index < 0)
        return;
    FCurFont.Committed = true;
    // The cached format may hold the old name of this font.
    FFmtValid = false;
    if (FFonts.size() >= kMaxFonts && !FFonts.contains(FCurFont.Index))
        return;
    TFont f;
    f.Name = FCurFont.Name.trimmed();
    f.CodePage = FCurFont.Cpg > 0 ? FCurFont.Cpg : MtRtfCodePageForCharset(FCurFont.Charset);
    FFonts.insert(FCurFont.Index, f);
    FCurFont.Name.clear();
}

void TRtfParser::CommitColor()
{
    // An entry without components is stored as an invalid colour so that later indexes stay right:
    // in "{\colortbl;\red255;}" the empty entry is 0 and red is 1.
    if (FColors.size() < kMaxColors)
        FColors.append(FColorSet ? QColor(FRed, FGreen, FBlue) : QColor());
    FRed = FGreen = FBlue = 0;
    FColorSet = false;
    FFmtValid = false;
}

// ---- formats ----

QTextCharFormat TRtfParser::CharFormat()
{
    const TRtfCharState& s = State().Chr;
    // Neighbouring runs often share a state, so the last format is reused until the state differs
    // or a table changes.
    if (FFmtValid && s == FFmtState)
        return FFmt;
    QTextCharFormat f;
    const int font = s.Font >= 0 ? s.Font : FDefFont;
    auto it = FFonts.constFind(font);
    if (it != FFonts.constEnd() && !it->Name.isEmpty())
        f.setFontFamilies({ it->Name });
    // Sizes are in half points: 24 gives 12 points.
    f.setFontPointSize(s.HalfPoints / 2.0);
    if (s.Bold)
        f.setFontWeight(QFont::Bold);
    if (s.Italic)
        f.setFontItalic(true);
    if (s.Underline != QTextCharFormat::NoUnderline)
        f.setUnderlineStyle(s.Underline);
    if (s.Strike)
        f.setFontStrikeOut(true);
    // Index 0, an index past the table and an entry without a colour all leave the document's
    // default in place.
    if (s.Fg > 0 && s.Fg < FColors.size() && FColors[s.Fg].isValid())
        f.setForeground(FColors[s.Fg]);
    if (s.Bg > 0 && s.Bg < FColors.size() && FColors[s.Bg].isValid())
        f.setBackground(FColors[s.Bg]);
    if (s.VAlign == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (s.VAlign == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (!s.Href.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(s.Href);
    }
    FFmtState = s;
    FFmt = f;
    FFmtValid = true;
    return f;
}
