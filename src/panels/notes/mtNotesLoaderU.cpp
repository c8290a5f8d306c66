#include "panels/notes/mtNotesLoaderU.h"
#include "kz/KzWaitU.h"

#include "kz/KzProgressU.h"
#include "panels/docedit/mtDocImportU.h"
#include "panels/notes/mtNotesEditorU.h"
#include "platform/mtMemoryRoomU.h"
#include "platform/rtf/mtRtfReader.h"
#include "platform/rtf/mtRtfUtils.h"
#include "storage/import/mmRichImportU.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>
#include <QThreadPool>
#include <atomic>
#include <limits>

// A reading in flight. The worker fills in the results before it hands the
// reading back through the window's event queue; Owner is the window's.
struct TmtNotesLoader::TRead {
    QByteArray Notes;
    double FontScale = 1.0;
    qint64 MaxCharacters = 0;
    int MaxRuns = 0;
    qint64 Pixels = 0;
    int PieceCharacters = 2000;
    std::function<void()> BeforeReading;
    std::atomic<bool> Abandoned { false };
    // Made on the worker, handed to the window's thread with the reading.
    std::unique_ptr<QTextDocument> Doc;
    QList<QPair<int, int>> Pieces;
    bool Cut = false;
    bool PicturesLeftOut = false;
    std::exception_ptr Error;
    QPointer<TmtNotesLoader> Owner;
};

namespace {

// Splits every paragraph of aDoc (table cells' too) longer than aMaxCharacters
// characters or aMaxRuns runs into paragraphs of at most that many, the
// pieces after the first in its paragraph format without list or page
// break; true when one was cut. 0: no limit.
bool CutLongNotesParagraphs(QTextDocument& aDoc, qint64 aMaxCharacters, int aMaxRuns)
{
    const qint64 maxChars = aMaxCharacters > 0 ? aMaxCharacters : std::numeric_limits<qint64>::max();
    const int maxRuns = aMaxRuns > 0 ? aMaxRuns : std::numeric_limits<int>::max();
    bool cut = false;
    for (QTextBlock b = aDoc.begin(); b.isValid(); b = b.next()) {
        if (b.length() - 1 <= maxChars && maxRuns == std::numeric_limits<int>::max())
            continue;
        // Where the pieces of this paragraph start, in document positions.
        QList<int> starts;
        qint64 chars = 0;
        int runs = 0;
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QString text = f.text();
            if (runs >= maxRuns && chars > 0) {
                starts.append(f.position());
                chars = 0;
                runs = 0;
            }
            ++runs;
            qsizetype at = 0;
            while (chars + (text.size() - at) > maxChars) {
                qsizetype take = qsizetype(maxChars - chars);
                // A character of two code units stays whole.
                if (take > 0 && text.at(at + take - 1).isHighSurrogate())
                    --take;
                if (take <= 0 && chars == 0)
                    take = 1;
                at += take;
                starts.append(f.position() + int(at));
                chars = 0;
                runs = 1;
            }
            chars += text.size() - at;
        }
        if (starts.isEmpty())
            continue;
        cut = true;
        QTextBlockFormat piece = b.blockFormat();
        piece.clearProperty(QTextFormat::ObjectIndex);
        piece.clearProperty(QTextFormat::PageBreakPolicy);
        const QTextCharFormat mark = b.charFormat();
        QTextCursor c(&aDoc);
        // From the end, so that the positions before stay where they are.
        for (qsizetype i = starts.size() - 1; i >= 0; --i) {
            c.setPosition(starts.at(i));
            c.insertBlock(piece, mark);
        }
    }
    return cut;
}

} // namespace

void TmtNotesLoader::ReadPart(TRead& aRead)
{
    std::unique_ptr<QTextDocument> doc = std::make_unique<TmmSealedTextDocument>();
    doc->setUndoRedoEnabled(false);
    // Read while there is room (Qt makes the document without checking its
    // allocations), and stopped once the reading is abandoned.
    MtEnsureMemoryRoom(kMtDocumentStepRoom);
    const TmtRtfReadResult r = TmtRtfReader::ReadStored(aRead.Notes, doc.get(), aRead.Pixels, [&aRead] {
        if (aRead.Abandoned.load())
            throw EKzCancelled();
        MtEnsureMemoryRoom(kMtDocumentStepRoom);
    });
    // Not RTF: the notes of very old maps are plain text.
    if (!r.Ok)
        doc->setPlainText(QString::fromUtf8(aRead.Notes));
    aRead.PicturesLeftOut = r.PicturesOverLimit;
    aRead.Cut = CutLongNotesParagraphs(*doc, aRead.MaxCharacters, aRead.MaxRuns);
    TmtNotesEditor::ScaleFonts(doc.get(), aRead.FontScale);
    aRead.Pieces = MtDocPieces(*doc, std::max(1, aRead.PieceCharacters));
    aRead.Doc = std::move(doc);
}

TmtNotesLoadTuning& TmtNotesLoader::Tuning()
{
    static TmtNotesLoadTuning tuning;
    return tuning;
}

qint64 TmtNotesLoader::ParagraphCharacters()
{
    return Tuning().ParagraphCharacters > 0 ? Tuning().ParagraphCharacters
                                            : MtDocImportLimits().MaxParagraphCharacters;
}

int TmtNotesLoader::ParagraphRuns()
{
    return Tuning().ParagraphRuns > 0 ? Tuning().ParagraphRuns : MtDocImportLimits().MaxParagraphRuns;
}

qint64 TmtNotesLoader::PicturePixels()
{
    return Tuning().PicturePixels > 0 ? Tuning().PicturePixels : MtDocImportLimits().MaxPicturePixels;
}

TmtNotesLoader::TmtNotesLoader(QTextEdit* aEdit)
    : QObject(aEdit)
    , FEdit(aEdit)
{
    FTimer.setSingleShot(true);
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, &TmtNotesLoader::Slice);
}

TmtNotesLoader::~TmtNotesLoader() { Stop(); }

void TmtNotesLoader::Start(const QByteArray& aNotes, double aFontScale)
{
    Stop();
    FCut = false;
    FPicturesLeftOut = false;
    FFailure = nullptr;
    QTextDocument* doc = FEdit->document();
    // A load is no edit: no undo step, and the history starts afresh.
    doc->setUndoRedoEnabled(false);
    doc->clear();
    FEdit->setReadOnly(true);
    FLoading = true;
    auto read = std::make_shared<TRead>();
    read->Notes = aNotes;
    read->FontScale = aFontScale;
    read->MaxCharacters = ParagraphCharacters();
    read->MaxRuns = ParagraphRuns();
    read->Pixels = PicturePixels();
    read->PieceCharacters = Tuning().PieceCharacters;
    read->BeforeReading = Tuning().BeforeReading;
    read->Owner = this;
    FRead = read;
    if (aNotes.size() <= Tuning().WholeBytes) {
        try {
            ReadPart(*read);
        } catch (...) {
            read->Error = std::current_exception();
        }
        FAllAtOnce = true;
        Deliver(read);
        FAllAtOnce = false;
        return;
    }
    QThread* const gui = thread();
    QThreadPool::globalInstance()->start([read, gui] {
        try {
            if (read->BeforeReading)
                read->BeforeReading();
            ReadPart(*read);
        } catch (...) {
            read->Error = std::current_exception();
        }
        if (read->Abandoned.load())
            read->Doc.reset(); // on the thread that made it
        else if (read->Doc)
            read->Doc->moveToThread(gui);
        // Back through the application's queue: the loader may be gone by
        // then (Owner tells).
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [read] {
                if (read->Owner)
                    read->Owner->Deliver(read);
            },
            Qt::QueuedConnection);
    });
}

void TmtNotesLoader::Stop()
{
    if (!FRead)
        return;
    FRead->Abandoned.store(true);
    FRead.reset();
    FTimer.stop();
    FLoading = false;
    FEdit->document()->setUndoRedoEnabled(true);
}

void TmtNotesLoader::Reset()
{
    Stop();
    FCut = false;
    FPicturesLeftOut = false;
    FFailure = nullptr;
}

void TmtNotesLoader::Deliver(const std::shared_ptr<TRead>& aRead)
{
    if (aRead != FRead)
        return; // a reading of the past
    if (aRead->Error || !aRead->Doc) {
        End();
        return;
    }
    QTextDocument& part = *aRead->Doc;
    QTextDocument* doc = FEdit->document();
    // A fragment carries the pictures' names only.
    MtRtfCopyImageResources(part, part, *doc);
    QTextOption option = doc->defaultTextOption();
    option.setTabStopDistance(part.defaultTextOption().tabStopDistance());
    doc->setDefaultTextOption(option);
    FNext = 0;
    Slice();
}

void TmtNotesLoader::Slice()
{
    const std::shared_ptr<TRead> read = FRead;
    if (!read)
        return;
    try {
        QElapsedTimer clock;
        clock.start();
        QTextDocument& part = *read->Doc;
        QTextDocument* doc = FEdit->document();
        QTextCursor at(doc);
        at.movePosition(QTextCursor::End);
        // A slice stops cleanly while there is room to say so: Qt lays the
        // notes out without checking its allocations.
        MtEnsureMemoryRoom(kMtDocumentStepRoom);
        // The caret stays where it is (at the start, or where the person put
        // it): what goes in at the end would take it along.
        const QTextCursor caret = FEdit->textCursor();
        const int caretAnchor = caret.anchor();
        const int caretPosition = caret.position();
        do {
            const auto [from, to] = read->Pieces.at(FNext);
            QTextCursor piece(&part);
            piece.setPosition(from);
            piece.setPosition(to, QTextCursor::KeepAnchor);
            at.insertFragment(piece.selection());
            if (FNext == 0 && !part.begin().textList() && !doc->begin().textList()) {
                // The first paragraph went into the editor's empty one and
                // took its format: given back its own.
                QTextCursor(doc->begin()).setBlockFormat(part.begin().blockFormat());
            }
            // Laid out now, within the slice: Qt would otherwise lay out the
            // rest later in steps of up to 200,000 characters, or all of it
            // at once when the caret is shown at its end.
            doc->documentLayout()->blockBoundingRect(at.block());
        } while (++FNext < read->Pieces.size() && (FAllAtOnce || clock.elapsed() < Tuning().SliceMs));
        if (FEdit->textCursor().anchor() != caretAnchor || FEdit->textCursor().position() != caretPosition) {
            QTextCursor back(doc);
            back.setPosition(caretAnchor);
            back.setPosition(caretPosition, QTextCursor::KeepAnchor);
            FEdit->setTextCursor(back);
        }
        if (Tuning().AfterSlice)
            Tuning().AfterSlice();
        if (FNext >= read->Pieces.size())
            End();
        else
            FTimer.start();
    } catch (...) {
        read->Error = std::current_exception();
        End();
    }
}

void TmtNotesLoader::End()
{
    const std::shared_ptr<TRead> read = std::exchange(FRead, nullptr);
    FTimer.stop();
    FLoading = false;
    QTextDocument* doc = FEdit->document();
    FCut = read && read->Cut;
    FPicturesLeftOut = read && read->PicturesLeftOut;
    FFailure = read ? read->Error : nullptr;
    if (FFailure) {
        // What came in of notes that failed half-way is not shown.
        try {
            doc->clear();
        } catch (...) {
        }
    }
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    FEdit->setReadOnly(!ShownAsStored());
    Q_EMIT Loaded();
}

void TmtNotesLoader::Finish()
{
    if (!FLoading)
        return;
    // The window goes on painting; what the person does waits until the
    // notes are in. (The reading comes back through the event queue, the
    // slices by their timer.)
    TKzWait().Guard(this).Until([this] { return !FLoading; });
}
