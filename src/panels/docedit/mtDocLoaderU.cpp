#include "panels/docedit/mtDocLoaderU.h"
#include "kz/KzWaitU.h"

#include "common/mtOutOfMemoryU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzWaitCursorU.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/import/mmRichImportU.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <limits>

TmtDocLoader::TmtDocLoader(QTextEdit* aEdit, const ImmDocStyleSheet* aSheet, QObject* aParent)
    : QObject(aParent)
    , FEdit(aEdit)
    , FSheet(aSheet)
{
    FTimer.setSingleShot(true);
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, [this] { Slice(); });
}

TmtDocLoader::~TmtDocLoader() = default;

TmtDocLoadTuning& TmtDocLoader::Tuning()
{
    static TmtDocLoadTuning tuning;
    return tuning;
}

std::pair<qint64, int> TmtDocLoader::ParagraphLimits()
{
    const TmmRichImportLimits editor;
    const TmtDocLoadTuning& tuning = Tuning();
    return { tuning.ParagraphCharacters > 0 ? tuning.ParagraphCharacters : editor.MaxParagraphCharacters,
        tuning.ParagraphRuns > 0 ? tuning.ParagraphRuns : editor.MaxParagraphRuns };
}

void TmtDocLoader::Start(const QByteArray& aXml, int aSelectStart, int aSelectLen)
{
    Stop();
    FSelectStart = aSelectStart;
    FSelectLen = aSelectLen;
    FCaretPlaced = false;
    QTextDocument* doc = FEdit->document();
    // A load is no edit: the undo history starts afresh with the document.
    doc->setUndoRedoEnabled(false);
    FEdit->setReadOnly(true);
    try {
        FReader = std::make_unique<TmmDocXmlReader>(aXml, doc, FSheet);
        // A paragraph longer than the editor takes (a map of an older
        // version, another program's document) is shown in pieces.
        const auto [chars, runs] = ParagraphLimits();
        FReader->SetDisplayPieces(int(std::min<qint64>(chars, std::numeric_limits<int>::max())), runs);
        if (aXml.size() <= Tuning().WholeBytes) {
            RestoreScrollBar();
            FReader->ReadOn(0);
            TmtDocLoadEnd end;
            end.Cut = FReader->CutParagraphs();
            end.Error = FReader->Result().Ok ? QString() : FReader->Result().Error;
            End(end);
            return;
        }
    } catch (...) {
        TmtDocLoadEnd end;
        end.Error = MtExceptionText(std::current_exception());
        End(end);
        return;
    }
    // Its scroll bar shows from the start: were it to appear halfway, the
    // text would narrow and Qt would lay out again at once all that came in.
    if (!FScrollBarForced && FEdit->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded
        && FEdit->lineWrapMode() != QTextEdit::NoWrap) {
        FEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        FScrollBarForced = true;
    }
    FTimer.start();
}

void TmtDocLoader::Stop()
{
    if (!FReader)
        return;
    FReader.reset();
    FTimer.stop();
    if (FEdit) {
        FEdit->document()->setUndoRedoEnabled(true);
        FEdit->setReadOnly(false);
    }
}

void TmtDocLoader::RestoreScrollBar()
{
    if (!FScrollBarForced)
        return;
    FScrollBarForced = false;
    if (FEdit)
        FEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TmtDocLoader::Slice()
{
    if (!FReader || !FEdit)
        return;
    try {
        if (Tuning().BeforeSlice)
            Tuning().BeforeSlice();
        QElapsedTimer clock;
        clock.start();
        QTextDocument* doc = FEdit->document();
        bool done = false;
        do {
            done = FReader->ReadOn(std::max(1, Tuning().PieceCharacters));
            // Laid out now, within the slice: Qt would otherwise lay out the
            // rest later in steps of up to 200,000 characters, or all of it
            // at once when the caret is shown at its end.
            doc->documentLayout()->blockBoundingRect(doc->lastBlock());
        } while (!done && clock.elapsed() < Tuning().SliceMs);
        if (!done) {
            FTimer.start();
            return;
        }
        TmtDocLoadEnd end;
        end.Cut = FReader->CutParagraphs();
        end.Error = FReader->Result().Ok ? QString() : FReader->Result().Error;
        End(end);
    } catch (...) {
        // What came in stays, shown read-only: it is not the document stored.
        TmtDocLoadEnd end;
        end.Error = MtExceptionText(std::current_exception());
        End(end);
    }
}

void TmtDocLoader::End(const TmtDocLoadEnd& aEnd)
{
    FReader.reset();
    FTimer.stop();
    if (!FEdit)
        return;
    QTextDocument* doc = FEdit->document();
    // The person's caret, else the topic's: text added at the end since the
    // person put theirs moved no position before it.
    const int last = doc->characterCount() - 1;
    QTextCursor c(doc);
    if (FCaretPlaced) {
        c.setPosition(std::clamp(FPlacedAnchor, 0, last));
        c.setPosition(std::clamp(FPlacedPosition, 0, last), QTextCursor::KeepAnchor);
        FEdit->setTextCursor(c);
    } else if (FSelectStart >= 0 && FSelectLen >= 0 && FSelectStart <= last) {
        c.setPosition(FSelectStart);
        c.setPosition(std::min(FSelectStart + FSelectLen, last), QTextCursor::KeepAnchor);
        FEdit->setTextCursor(c);
    }
    // What the owner does to the document that came in is no step of the
    // undo either: the history starts once it is done.
    if (OnEnded)
        OnEnded(aEnd);
    if (FEdit)
        FEdit->document()->setUndoRedoEnabled(true);
}

void TmtDocLoader::CaretPlaced()
{
    if (!FReader || !FEdit)
        return;
    const QTextCursor c = FEdit->textCursor();
    FCaretPlaced = true;
    FPlacedAnchor = c.anchor();
    FPlacedPosition = c.position();
}

void TmtDocLoader::FinishAnswering()
{
    if (!FReader)
        return;
    // The window goes on answering while the slices come by their timer;
    // what the person does waits until the document is in.
    TKzWait().Guard(this).ShowBusy().Until([this] { return !FReader; });
}
