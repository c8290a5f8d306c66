#include "panels/docedit/mtDocImportU.h"

#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "common/mtOutOfMemoryU.h"
#include "common/mtTextFitU.h"
#include "export/office/KzMsOfficeUtilsU.h"
#include "kz/KzMainThreadCallU.h"
#include "kz/KzProgressU.h"
#include "kz/mtUiServices.h"
#include "model/map/mmMemoryReleaseU.h"
#include "panels/docedit/mtDocSlicedUndoU.h"
#include "storage/docx/mmDocxReaderU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QThread>
#include <QThreadPool>
#include <QUrl>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

QString ImportLangOr(const char* aKey, const char* aDefault)
{
    const QString s = GetLangStr(QLatin1String(aKey));
    return s.isEmpty() ? QString::fromUtf8(aDefault) : s;
}

// The phases of an insertion on stderr, with BRC_IMPORT_TRACE=1 (for
// measuring; the program says nothing otherwise).
bool ImportTracing()
{
    static const bool on = qEnvironmentVariableIntValue("BRC_IMPORT_TRACE") == 1;
    return on;
}

// Tells why aName (a file's name; empty: the clipboard) was not inserted.
// Sentences that name the file already stand alone.
void TellNotInserted(const QString& aName, const QString& aWhy)
{
    QString text = aWhy;
    if (!aName.isEmpty() && !aWhy.contains(aName)) {
        text = GetLangStrFmt(QStringLiteral("sDocEditorImportFailed"), { aName, aWhy });
        if (text.isEmpty())
            text = aName + QStringLiteral(": ") + aWhy;
    }
    UiService().MessageBox(text, QString(), MB_OK | MB_ICONERROR);
}

TmmDocxReadLimits WordLimits(const TmmRichImportLimits& aLimits)
{
    TmmDocxReadLimits w;
    w.MaxFileSize = aLimits.MaxFileBytes;
    w.MaxXmlPartSize = aLimits.MaxFileBytes;
    w.MaxBlocks = aLimits.MaxParagraphs;
    w.MaxCharacters = aLimits.MaxCharacters;
    w.MaxParagraphCharacters = aLimits.MaxParagraphCharacters;
    w.MaxPictureBytes = aLimits.MaxFileBytes;
    w.MaxPicturePixels = aLimits.MaxPicturePixels;
    return w;
}

bool IsWord(const QString& aFileName)
{
    const QString ext = QFileInfo(aFileName).suffix().toLower();
    return ext == u"docx" || ext == u"docm" || ext == u"doc";
}

// A Word document: a .doc made a .docx by LibreOffice first.
std::unique_ptr<QTextDocument> ReadWord(
    const QString& aFileName, const TmmRichImportLimits& aLimits, TKzProgress& aProgress)
{
    const QString name = QFileInfo(aFileName).fileName();
    TmmDocxDocument doc;
    if (QFileInfo(aFileName).suffix().toLower() == u"doc") {
        aProgress.SetText(GetLangStrFmt(QStringLiteral("sDocEditorImportConverting"), { name }));
        QTemporaryDir work(TmtHelperFiles::GetTempDir() + QStringLiteral("brcdocimport-XXXXXX"));
        const QString docx = work.filePath(QStringLiteral("converted.docx"));
        TKzMsOfficeUtils::ConvertWithOffice(aFileName, docx, QStringLiteral("docx:MS Word 2007 XML"),
            QStringLiteral("libreoffice-writer-nogui"));
        aProgress.SetText(GetLangStrFmt(QStringLiteral("sDocEditorImportReading"), { name }));
        doc = TmmDocxReader::ReadFile(docx, name, WordLimits(aLimits));
    } else {
        doc = TmmDocxReader::ReadFile(aFileName, name, WordLimits(aLimits));
    }
    aProgress.CheckCancelled();
    // What the reader had to leave out of a document it read (notes it could not read).
    for (const QString& notice : std::as_const(doc.Notices))
        UiService().ShowNotification(notice, ntWarning, 10000);
    auto part = std::make_unique<TmmSealedTextDocument>();
    if (!doc.Blocks.isEmpty()) {
        QTextCursor into(part.get());
        // In pieces, so that a Cancel is heard while the paragraphs are made.
        const int last = int(doc.Blocks.size()) - 1;
        for (int from = 0; from <= last; from += 512) {
            aProgress.CheckCancelled();
            MmDocxInsertBlocks(doc, from, std::min(last, from + 511), into);
        }
    }
    return part;
}

// A reading by Qt's own HTML or Markdown reader, which cannot be stopped
// halfway: it runs on a thread of the program's pool, and a Cancel leaves
// it behind to end on its own (what it read is then dropped there).
struct TPoolRead {
    std::mutex Lock;
    std::condition_variable Ended;
    bool Done = false;
    bool Abandoned = false;
    std::unique_ptr<QTextDocument> Doc;
    std::exception_ptr Error;
};

// The pool of those readings. A reading left behind may still run when the
// application ends: the application waits for it first.
QThreadPool& ReadPool()
{
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        qAddPostRoutine([] { ReadPool().waitForDone(); });
        return p;
    }();
    return *pool;
}

std::unique_ptr<QTextDocument> ReadInPool(
    std::function<std::unique_ptr<QTextDocument>()> aRead, TKzProgress& aProgress)
{
    auto job = std::make_shared<TPoolRead>();
    QThread* const worker = QThread::currentThread();
    ReadPool().start([job, worker, read = std::move(aRead)] {
        std::unique_ptr<QTextDocument> doc;
        std::exception_ptr error;
        try {
            doc = read();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(job->Lock);
        if (!job->Abandoned) {
            if (doc)
                doc->moveToThread(worker); // the worker goes on with it
            job->Doc = std::move(doc);
            job->Error = error;
        }
        job->Done = true;
        job->Ended.notify_all();
    });
    std::unique_lock lock(job->Lock);
    while (!job->Done) {
        job->Ended.wait_for(lock, std::chrono::milliseconds(20));
        if (aProgress.Cancelled() && !job->Done) {
            job->Abandoned = true;
            throw EKzCancelled();
        }
    }
    if (job->Error)
        std::rethrow_exception(job->Error);
    return std::move(job->Doc);
}

// Asks the person (on the GUI thread) whether the pictures in aFiles are read.
// mrYes, mrNo or mrCancel.
int AskForLocalPictures(const QString& aName, const QStringList& aFiles)
{
    int answer = mrCancel;
    KzRunOnMainThreadAndWait([&] {
        const QString count = QString::number(aFiles.size());
        const QString first = aFiles.first();
        // One picture is named in the singular.
        const QString one = aFiles.size() == 1 ? QStringLiteral("Picture") : QStringLiteral("Pictures");
        const QString text = aName.isEmpty()
            ? GetLangStrFmt(QStringLiteral("sDocEditorPasteLocal") + one, { count, first })
            : GetLangStrFmt(QStringLiteral("sDocEditorImportLocal") + one, { aName, count, first });
        answer = UiService().MessageBox(text, QString(), MB_YESNOCANCEL | MB_ICONQUESTION);
    });
    return answer;
}

// What was read, and how it goes into the editor.
struct TImportRead {
    std::unique_ptr<QTextDocument> Doc;
    // A whole document (a Word file, a topic document in stored form): it
    // takes the selection's place as paragraphs of its own.
    bool OwnParagraphs = false;
    // Plain text: it goes in with the caret's format.
    bool PlainText = false;
    // What the window's thread goes by, found on the worker (each a pass
    // over the whole content): plain text as text; the ranges [first,
    // second) of Doc that go in one piece each; Doc's pictures.
    QString Plain;
    QList<QPair<int, int>> Slices;
    QList<TmmRichImport::TPicturePlace> Pictures;
    qint64 Characters = 0;
    // The paragraph the content goes into at the caret (see
    // MmLinesThatFit); whether the content was cut to fit it.
    std::optional<TMmLineAt> Join;
    bool Cut = false;
};

// Plain text with its line ends made "\n" (as the editor takes them all).
QString WithLineFeeds(const QString& aText)
{
    QString s = MmTextThatFits(aText, aText.size());
    for (QChar& ch : s)
        if (ch == u'\r' || ch == QChar::ParagraphSeparator)
            ch = u'\n';
    return s;
}

// Leaves out of aPart what would make a paragraph longer than aJoin allows
// (see MmLinesThatFit) once aPart goes in at the caret: its first paragraph
// goes on from aJoin.Before characters, its last is followed by
// aJoin.After. Everything from the first character a paragraph cannot hold
// goes; the last paragraph is then shortened to leave room for what
// follows. True when something went.
bool CutToJoin(QTextDocument& aPart, const TMmLineAt& aJoin)
{
    const qsizetype whole = aPart.characterCount() - 1;
    qsizetype end = whole;
    qsizetype before = aJoin.Before;
    const QTextBlock lastBlock = aPart.lastBlock();
    for (QTextBlock b = aPart.begin(); b.isValid(); b = b.next()) {
        const qsizetype most = b.blockNumber() == 0 || b == lastBlock ? aJoin.Most : aJoin.Limit;
        if (before + b.length() - 1 > most) {
            end = b.position() + std::max<qsizetype>(0, most - before);
            break;
        }
        before = 0;
    }
    const QTextBlock last = aPart.findBlock(int(end));
    const bool first = last.blockNumber() == 0;
    const qsizetype line = end - last.position() + (first ? aJoin.Before : 0);
    if (line + aJoin.After > aJoin.Most) {
        end -= std::min(line + aJoin.After - aJoin.Most, end - last.position());
        if (first && aJoin.Before + (end - last.position()) + aJoin.After > aJoin.Most)
            end = 0;
    }
    if (end > 0 && aPart.characterAt(int(end - 1)).isHighSurrogate())
        --end;
    if (end >= whole)
        return false;
    QTextCursor c(&aPart);
    c.setPosition(int(end));
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    return true;
}

// Reads aSource into aRead.Doc (on the worker).
void ReadSource(const TmtDocImportSource& aSource, const TmtDocImportTarget& aTarget, TKzProgress& aProgress,
    TImportRead& aRead)
{
    const bool file = !aSource.FileName.isEmpty();
    const QString name = file ? QFileInfo(aSource.FileName).fileName() : QString();
    const TmmRichImportLimits& limits = aTarget.Limits;
    TmmRichKind kind = aSource.Kind;
    // HTML and Markdown: checked here, read by Qt in the pool, checked again.
    const auto markup = [&](const QString& aText, TmmRichKind aKind) {
        TmmRichImport::CheckMarkup(aText, aKind, name, limits);
        std::unique_ptr<QTextDocument> doc
            = ReadInPool([aText, aKind] { return TmmRichImport::ParseMarkup(aText, aKind); }, aProgress);
        TmmRichImport::CheckLimits(*doc, name, limits);
        return doc;
    };
    const auto read = [&](const QByteArray& aBytes, TmmRichKind aKind) -> std::unique_ptr<QTextDocument> {
        const bool isMarkup = aKind == TmmRichKind::Html || aKind == TmmRichKind::Markdown;
        // Too large a file is refused by the reader, with the limit named.
        if (isMarkup && aBytes.size() <= limits.MaxMarkupBytes) {
            const QString text = TmmRichImport::DecodeFile(aBytes, aKind, name);
            std::unique_ptr<QTextDocument> doc = markup(text, aKind);
            // A page cut short goes in as far as it goes, and the person is told.
            if (const QString cut
                = file && aKind == TmmRichKind::Html ? TmmRichImport::HtmlCutShort(text) : QString();
                !cut.isEmpty())
                TmmRichImport::TellDamaged(name, cut);
            return doc;
        }
        return TmmRichImport::Read(aBytes, aKind, name, limits, aTarget.Sheet);
    };
    if (file && IsWord(aSource.FileName)) {
        aRead.Doc = ReadWord(aSource.FileName, limits, aProgress);
        aRead.OwnParagraphs = true;
    } else if (file) {
        const QByteArray bytes = TmmRichImport::ReadFile(aSource.FileName, limits.MaxFileBytes);
        kind = TmmRichImport::KindOf(aSource.FileName, bytes);
        aRead.Doc = read(bytes, kind);
        aRead.OwnParagraphs = kind == TmmRichKind::DocXml;
    } else if (kind == TmmRichKind::Html && aSource.Bytes.isEmpty()) {
        aRead.Doc = markup(aSource.Text, TmmRichKind::Html);
    } else if (kind == TmmRichKind::Text && aSource.Bytes.isEmpty()) {
        // Of a line longer than a paragraph takes, the part that fits.
        QString text = aSource.Text;
        if (aRead.Join) {
            text = WithLineFeeds(text);
            const qsizetype all = text.size();
            text = MmLinesThatFit(text, *aRead.Join);
            aRead.Cut = text.size() < all;
        }
        aRead.Doc = TmmRichImport::ReadText(text, QString(), limits);
    } else {
        aRead.Doc = read(aSource.Bytes, kind);
    }
    aRead.PlainText = kind == TmmRichKind::Text && !(file && IsWord(aSource.FileName));
}

// The same for plain text: ranges that end after a line end.
QList<QPair<int, int>> TextPieces(const QString& aText, int aChars)
{
    QList<QPair<int, int>> out;
    int from = 0;
    while (from < aText.size()) {
        qsizetype to = from + aChars < aText.size() ? aText.indexOf(u'\n', from + aChars) : -1;
        to = to < 0 ? aText.size() : to + 1;
        out.append({ from, int(to) });
        from = int(to);
    }
    return out;
}

// Finds on the worker what InsertInSlices goes by.
void PlanInsertion(TImportRead& aRead)
{
    const QTextDocument& part = *aRead.Doc;
    const int sliceChars = std::max(1, MtDocImportTuning().SliceCharacters);
    if (aRead.PlainText) {
        aRead.Plain = part.toPlainText();
        aRead.Slices = TextPieces(aRead.Plain, sliceChars);
    } else {
        aRead.Slices = MtDocPieces(part, sliceChars);
        aRead.Pictures = TmmRichImport::PicturePlaces(part);
    }
    if (aRead.Slices.isEmpty())
        aRead.Slices.append({ 0, 0 });
}

// Gives the pictures of aRead's document names of aTarget's own and aTarget
// their pixels (a fragment carries the names only).
void CarryPictures(TImportRead& aRead, QTextDocument& aTarget)
{
    QTextDocument& part = *aRead.Doc;
    QHash<QString, QString> renamed;
    int n = 0;
    for (TmmRichImport::TPicturePlace& p : aRead.Pictures) {
        QString& name = renamed[p.Format.name()];
        if (name.isEmpty()) {
            do
                name = QStringLiteral("import:%1").arg(++n);
            while (aTarget.resource(QTextDocument::ImageResource, QUrl(name)).isValid());
            aTarget.addResource(QTextDocument::ImageResource, QUrl(name),
                part.resource(QTextDocument::ImageResource, QUrl(p.Format.name())));
        }
        p.Format.setName(name);
        QTextCursor sel(&part);
        sel.setPosition(p.Position);
        sel.setPosition(p.Position + 1, QTextCursor::KeepAnchor);
        sel.setCharFormat(p.Format);
    }
}

// The styles of one kind of a sheet, by number: what each gives a blank
// format (the readers ask with one), and its name.
template <class TFormat> class TStyleCopies {
public:
    // Asks aStyle(number, format, name) from 0 on until it has no style.
    template <class TStyle> void Fill(const TStyle& aStyle)
    {
        TFormat format;
        QString name;
        while (FStyles.size() < MaxStyles && aStyle(int(FStyles.size()), format, name)) {
            FStyles.append({ format, name });
            format = TFormat();
        }
    }
    bool Get(int aNo, TFormat& aFormat, QString& aName) const
    {
        if (aNo < 0 || aNo >= FStyles.size())
            return false;
        aFormat.merge(FStyles.at(aNo).first);
        aName = FStyles.at(aNo).second;
        return true;
    }

private:
    // The highest number the stored form can name, and one more.
    static constexpr qsizetype MaxStyles = (1 << 20) + 1;
    QList<QPair<TFormat, QString>> FStyles;
};

// A copy of a style sheet, taken on the window's thread for the worker: the
// sheet belongs to the window's thread, which goes on handling its events
// while the worker reads (a map closed meanwhile takes its sheet along). The
// sheets number their styles from 0 on without gaps.
class TSheetCopy final : public ImmDocStyleSheet {
public:
    explicit TSheetCopy(const ImmDocStyleSheet* aSheet)
    {
        if (!aSheet)
            return;
        FText.Fill([aSheet](int aNo, QTextCharFormat& aFormat, QString& aName) {
            return aSheet->TextStyle(aNo, aFormat, aName);
        });
        FPara.Fill([aSheet](int aNo, QTextBlockFormat& aFormat, QString& aName) {
            return aSheet->ParaStyle(aNo, aFormat, aName);
        });
    }
    bool TextStyle(int aNo, QTextCharFormat& aFormat, QString& aName) const override
    {
        return FText.Get(aNo, aFormat, aName);
    }
    bool ParaStyle(int aNo, QTextBlockFormat& aFormat, QString& aName) const override
    {
        return FPara.Get(aNo, aFormat, aName);
    }

private:
    TStyleCopies<QTextCharFormat> FText;
    TStyleCopies<QTextBlockFormat> FPara;
};

// One piece's edit block, open while it lives (see mtDocSlicedUndoU.h: the
// pieces make the insertion's steps of the undo). It is closed however the
// piece ends, so a failure leaves no edit open (the editor would take no
// typing).
class TPieceEdit {
public:
    TPieceEdit(QTextCursor& aCursor, TmtDocSlicedUndo::TEdit& aEdit)
        : FCursor(aCursor)
        , FEdit(aEdit)
    {
        FEdit.Open(FCursor);
    }
    ~TPieceEdit()
    {
        try {
            FEdit.Close(FCursor);
        } catch (...) {
            // Out of memory for the step's marker: the block still closes.
            FCursor.endEditBlock();
        }
    }
    TPieceEdit(const TPieceEdit&) = delete;
    TPieceEdit& operator=(const TPieceEdit&) = delete;

private:
    QTextCursor& FCursor;
    TmtDocSlicedUndo::TEdit& FEdit;
};

// Shows aEdit's vertical scroll bar while content longer than a piece goes
// in, and gives it back its policy after. Were it to appear halfway, the
// text would narrow and Qt would lay out again all that went in so far at
// once (a long paragraph twice over); content that long needs the bar.
class TScrollBarWhileInserting {
public:
    TScrollBarWhileInserting(QTextEdit* aEdit, bool aLong)
        : FEdit(aEdit)
        , FPolicy(aEdit->verticalScrollBarPolicy())
        , FOn(aLong && FPolicy == Qt::ScrollBarAsNeeded && aEdit->lineWrapMode() != QTextEdit::NoWrap)
    {
        if (FOn)
            aEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    ~TScrollBarWhileInserting()
    {
        if (FOn && FEdit)
            FEdit->setVerticalScrollBarPolicy(FPolicy);
    }
    TScrollBarWhileInserting(const TScrollBarWhileInserting&) = delete;
    TScrollBarWhileInserting& operator=(const TScrollBarWhileInserting&) = delete;

private:
    QPointer<QTextEdit> FEdit;
    Qt::ScrollBarPolicy FPolicy;
    bool FOn;
};

// Puts aRead into aEdit in slices on this thread (under aRun's window),
// as one step of the undo; a Cancel or a failure takes back what went in.
void InsertInSlices(TImportRead& aRead, const QPointer<QTextEdit>& aEdit, TKzProgressRun& aRun)
{
    QTextDocument* const target = aEdit->document();
    QTextDocument& part = *aRead.Doc;
    const QString& plain = aRead.Plain;
    const TScrollBarWhileInserting scrollBar(aEdit, aRead.Characters > MtDocImportTuning().SliceCharacters);
    CarryPictures(aRead, *target);
    QTextCursor c = aEdit->textCursor();
    // The steps of the undo before the insertion: more once it began.
    const int undoBefore = target->availableUndoSteps();
    TmtDocSlicedUndo::TEdit edit(target, MtDocImportTuning().SliceMs);
    // Content put into the document's first paragraph, when empty, gives
    // it the look of its own first paragraph, and Qt keeps the first
    // paragraph's look outside the undo: an undo would leave it behind, and
    // the text typed next would take it. The paragraph keeps its own.
    const QTextCharFormat firstLook = target->begin().charFormat();
    const auto keepFirstLook = [&] {
        if (target->begin().charFormat() != firstLook)
            QTextCursor(target->begin()).setBlockCharFormat(firstLook);
    };
    // Plain text takes the caret's look, not its link or object.
    QTextCharFormat look = c.charFormat();
    for (const int p : { int(QTextFormat::IsAnchor), int(QTextFormat::AnchorHref),
             int(QTextFormat::AnchorName), int(QTextFormat::ObjectType), int(QTextFormat::ObjectIndex) })
        look.clearProperty(p);
    qsizetype next = 0;
    int slices = 0;
    // The block of a whole document's first paragraph, or of a heading that
    // begins the content and lands on an empty line.
    int head = -1;
    if (!aRead.OwnParagraphs && !aRead.PlainText && part.begin().blockFormat().headingLevel() > 0) {
        const QTextBlock first = target->findBlock(c.selectionStart());
        const QTextBlock last = target->findBlock(c.selectionEnd());
        if (c.selectionStart() == first.position() && c.selectionEnd() == last.position() + last.length() - 1)
            head = first.blockNumber();
    }
    qint64 done = 0;
    QElapsedTimer clock;
    double longest = 0;
    double longestPiece = 0;
    try {
        aRun.Progress().SetRange(aRead.Characters);
        aRun.InSlices([&](TKzProgress& aProgress) {
            // The editor went away with its window: nothing more to do.
            if (!aEdit)
                throw EKzCancelled();
            clock.start();
            // Pieces one after the other, each laid out as it goes in (the
            // layout is most of the cost), until the slice's time is up.
            do {
                const qint64 pieceStart = clock.nsecsElapsed();
                const auto [from, to] = aRead.Slices[next];
                {
                    const TPieceEdit step(c, edit);
                    if (next == 0 && aRead.OwnParagraphs) {
                        c.removeSelectedText();
                        if (c.positionInBlock() > 0)
                            c.insertBlock();
                        head = c.blockNumber();
                    }
                    if (aRead.PlainText) {
                        c.insertText(plain.mid(from, to - from), look);
                    } else {
                        QTextCursor sel(&part);
                        sel.setPosition(from);
                        sel.setPosition(to, QTextCursor::KeepAnchor);
                        c.insertFragment(sel.selection());
                    }
                }
                // Laid out now, within the slice: Qt would otherwise lay out
                // the rest in steps of up to 200,000 characters later, or all
                // of it at once when the caret is shown at its end.
                target->documentLayout()->blockBoundingRect(c.block());
                done += to - from;
                longestPiece = std::max(longestPiece, double(clock.nsecsElapsed() - pieceStart) / 1e6);
            } while (++next < aRead.Slices.size() && clock.elapsed() < MtDocImportTuning().SliceMs);
            ++slices;
            aProgress.SetPosition(done);
            longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
            if (MtDocImportTuning().AfterSlice)
                MtDocImportTuning().AfterSlice(aProgress);
            return next >= aRead.Slices.size();
        });
    } catch (...) {
        // Cancelled or failed: what went in goes out again, and no Redo
        // brings it back. The person is told (or not) by the caller.
        if (aEdit && target->availableUndoSteps() > undoBefore) {
            while (target->availableUndoSteps() > undoBefore)
                target->undo();
            if (TmtDocSlicedUndo* steps = TmtDocSlicedUndo::Of(target))
                steps->TakeLeft();
            target->clearUndoRedoStacks(QTextDocument::RedoStack);
            keepFirstLook();
        }
        throw;
    }
    if (!aEdit)
        return;
    keepFirstLook();
    if (head >= 0) {
        // A fragment's first paragraph joins the paragraph it goes into and
        // takes its format: given back its own (a heading, say), where that
        // paragraph held nothing else.
        QTextCursor h(target->findBlockByNumber(head));
        if (!h.currentTable() && !h.currentList() && !part.begin().textList()) {
            h.joinPreviousEditBlock();
            h.setBlockFormat(part.begin().blockFormat());
            h.endEditBlock();
        }
    }
    aEdit->setTextCursor(c);
    if (ImportTracing())
        std::fprintf(stderr,
            "import: %lld characters in %d slices (%lld pieces), longest %.1f ms (longest piece %.1f "
            "ms)\n",
            static_cast<long long>(done), slices, static_cast<long long>(aRead.Slices.size()), longest,
            longestPiece);
}

} // namespace

TmtDocImportSource TmtDocImportSource::File(const QString& aFileName)
{
    TmtDocImportSource s;
    s.FileName = aFileName;
    return s;
}

TmtDocImportSource TmtDocImportSource::Clipboard(TmmRichKind aKind, const QByteArray& aBytes)
{
    TmtDocImportSource s;
    s.Kind = aKind;
    s.Bytes = aBytes;
    return s;
}

TmtDocImportSource TmtDocImportSource::ClipboardHtml(const QString& aHtml)
{
    TmtDocImportSource s;
    s.Kind = TmmRichKind::Html;
    s.Text = aHtml;
    return s;
}

TmtDocImportSource TmtDocImportSource::ClipboardText(const QString& aText)
{
    TmtDocImportSource s;
    s.Kind = TmmRichKind::Text;
    s.Text = aText;
    return s;
}

QList<QPair<int, int>> MtDocPieces(const QTextDocument& aDoc, int aChars)
{
    QList<QPair<int, int>> out;
    const int end = aDoc.characterCount() - 1;
    int from = 0;
    int listsEnd = -1; // where the last item of the lists met so far stands
    bool afterBlock = false; // the previous child of the root is a paragraph
    QTextFrame* const root = aDoc.rootFrame();
    for (QTextFrame::iterator it = root->begin(); !it.atEnd(); ++it) {
        const QTextBlock b = it.currentBlock();
        if (!b.isValid()) {
            afterBlock = false;
            continue;
        }
        if (afterBlock && b.position() - from >= aChars && b.position() > listsEnd && !b.textList()) {
            out.append({ from, b.position() });
            from = b.position();
        }
        if (const QTextList* list = b.textList())
            listsEnd = std::max(listsEnd, list->item(list->count() - 1).position());
        afterBlock = true;
    }
    if (end > from || out.isEmpty())
        out.append({ from, end });
    return out;
}

TmtDocImportTuning& MtDocImportTuning()
{
    static TmtDocImportTuning tuning;
    return tuning;
}

TmmRichImportLimits MtDocImportLimits() { return MtDocImportTuning().Limits; }

bool MtImportIntoEditor(const TmtDocImportSource& aSource, const TmtDocImportTarget& aTarget)
{
    const bool file = !aSource.FileName.isEmpty();
    const QString name = file ? QFileInfo(aSource.FileName).fileName() : QString();
    const QString base = file ? QFileInfo(aSource.FileName).absolutePath() : QString();
    const QString shown = file ? name : ImportLangOr("sDocEditorImportClipboard", "the clipboard's content");
    // The window's thread handles its events while the work runs: the editor
    // may go away meanwhile.
    const QPointer<QTextEdit> edit(aTarget.Edit);
    // What the worker reads is its own, copied here: the editor and its
    // style sheet belong to this thread.
    const TSheetCopy sheet(aTarget.Sheet);
    TmtDocImportTarget work;
    work.Sheet = aTarget.Sheet ? &sheet : nullptr;
    work.Limits = aTarget.Limits;
    work.Prepare = aTarget.Prepare;
    TImportRead read;
    if (aTarget.Limits.MaxParagraphCharacters > 0 && edit)
        read.Join = MmLineAt(edit->textCursor(), aTarget.Limits.MaxParagraphCharacters);
    QElapsedTimer clock;
    clock.start();
    try {
        TKzProgressRun run(GetLangStrFmt(QStringLiteral("sDocEditorImportTitle"), { shown }),
            GetLangStrFmt(QStringLiteral("sDocEditorImportReading"), { shown }),
            MtDocImportTuning().ShowProgressAfterMs);
        QThread* const gui = QThread::currentThread();
        run.OnWorker([&](TKzProgress& aProgress) {
            // A document that fails halfway goes on the worker, where it was made.
            struct TDropOnFailure {
                std::unique_ptr<QTextDocument>& Part;
                bool Done = false;
                ~TDropOnFailure()
                {
                    if (!Done)
                        Part.reset();
                }
            } drop { read.Doc };
            if (MtDocImportTuning().BeforeReading)
                MtDocImportTuning().BeforeReading(aProgress);
            ReadSource(aSource, work, aProgress, read);
            aProgress.CheckCancelled();
            QTextDocument& part = *read.Doc;
            const QStringList local = TmmRichImport::LocalPictures(part, base);
            bool readLocal = false;
            if (!local.isEmpty()) {
                const int answer = AskForLocalPictures(name, local);
                if (answer != mrYes && answer != mrNo)
                    throw EKzCancelled();
                readLocal = answer == mrYes;
            }
            TmmRichImport::ResolvePictures(part, base, readLocal, name, work.Limits);
            if (work.Prepare)
                work.Prepare(part);
            if (read.Join) {
                // A whole document begins a paragraph of its own.
                TMmLineAt join = *read.Join;
                if (read.OwnParagraphs)
                    join.Before = 0;
                read.Cut = CutToJoin(part, join) || read.Cut;
            }
            read.Characters = part.characterCount() - 1;
            PlanInsertion(read);
            if (MtDocImportTuning().AfterReading)
                MtDocImportTuning().AfterReading(aProgress);
            aProgress.CheckCancelled();
            // Handed to the GUI thread, which inserts it.
            part.moveToThread(gui);
            drop.Done = true;
        });
        if (ImportTracing())
            std::fprintf(stderr, "import: read in %lld ms\n", static_cast<long long>(clock.restart()));
        if (!edit || edit->isReadOnly())
            return false;
        run.Progress().SetText(GetLangStrFmt(QStringLiteral("lngRichImportInserting"), { shown }));
        InsertInSlices(read, edit, run);
        if (ImportTracing())
            std::fprintf(stderr, "import: inserted in %lld ms\n", static_cast<long long>(clock.restart()));
        if (read.Cut)
            MtDocTellParagraphLimit();
    } catch (const EKzCancelled&) {
        // What was read goes back to the system.
        MmReleaseFreedMemorySoon();
        return false;
    } catch (const std::exception& e) {
        const std::exception_ptr error = std::current_exception();
        // A refused file, or memory that ran out, frees what was read first.
        read.Doc.reset();
        MmReleaseFreedMemorySoon();
        TellNotInserted(name, MtIsOutOfMemory(error) ? MtExceptionText(error) : QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void MtDocTellParagraphLimit()
{
    UiService().ShowNotification(GetLangStrFmt(QStringLiteral("sDocEditorParagraphLimit"),
                                     { QLocale().toString(MtDocImportLimits().MaxParagraphCharacters) }),
        ntWarning, 6000);
}

namespace {

// Of aText typed into aEdit, the part its paragraph takes; none when all of it.
std::optional<QString> ParagraphCut(const QTextEdit* aEdit, const QString& aText)
{
    const qint64 most = MtDocImportLimits().MaxParagraphCharacters;
    return most > 0 ? MmCutToLine(aText, aEdit->textCursor(), most) : std::nullopt;
}

} // namespace

namespace {

// Whether aKey, a Delete or a Backspace, would join two paragraphs into one
// longer than aMost characters (or than the longer of the two, when one is
// longer already). Not in a table, whose cells keep their paragraphs, nor
// where Backspace takes a paragraph out of its list or its indent first.
bool JoinsBeyond(const QTextEdit* aEdit, const QKeyEvent* aKey, qint64 aMost)
{
    const bool forward = aKey->key() == Qt::Key_Delete;
    if (!forward && aKey->key() != Qt::Key_Backspace)
        return false;
    const QTextCursor c = aEdit->textCursor();
    if (c.currentTable())
        return false;
    const QTextDocument* doc = aEdit->document();
    if (c.hasSelection()) {
        if (doc->findBlock(c.selectionStart()) == doc->findBlock(c.selectionEnd()))
            return false;
        const TMmLineAt at = MmLineAt(c, aMost);
        return at.Before + at.After > at.Most;
    }
    const QTextBlock block = c.block();
    QTextBlock other;
    if (forward && c.atBlockEnd())
        other = block.next();
    else if (!forward && c.atBlockStart() && !block.textList() && block.blockFormat().indent() == 0)
        other = block.previous();
    if (!other.isValid())
        return false;
    const qint64 own = block.length() - 1;
    const qint64 next = other.length() - 1;
    return own + next > std::max({ aMost, own, next });
}

} // namespace

bool MtDocTypedKeyFits(const QTextEdit* aEdit, const QKeyEvent* aKey, bool& aTold)
{
    if (aEdit->isReadOnly())
        return true;
    const qint64 most = MtDocImportLimits().MaxParagraphCharacters;
    if (most > 0 && JoinsBeyond(aEdit, aKey, most)) {
        if (!aTold)
            MtDocTellParagraphLimit();
        aTold = true;
        return false;
    }
    // A paste's text is measured where it comes in; a line break starts a
    // paragraph of its own.
    const QString typed = aKey->matches(QKeySequence::Paste) ? QString() : aKey->text();
    if (typed.isEmpty() || !(typed.at(0).isPrint() || typed.at(0).isSurrogate()))
        return true;
    if (!ParagraphCut(aEdit, typed)) {
        aTold = false;
        return true;
    }
    if (!aTold)
        MtDocTellParagraphLimit();
    aTold = true;
    return false;
}

void MtDocInputMethod(const QTextEdit* aEdit, QInputMethodEvent* aEvent, bool& aTold,
    const std::function<void(QInputMethodEvent*)>& aPass)
{
    const bool cut = MmPassFittingInput(
        aEvent, [aEdit](const QString& aText) { return ParagraphCut(aEdit, aText); }, aPass);
    if (cut && !aTold)
        MtDocTellParagraphLimit();
    aTold = aTold || cut;
}
