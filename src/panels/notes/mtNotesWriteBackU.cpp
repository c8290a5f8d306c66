#include "panels/notes/mtNotesWriteBackU.h"

#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "panels/docedit/mtDocWriteBackU.h"
#include "panels/notes/mtNotesEditorU.h"
#include "panels/notes/mtNotesLoaderU.h"
#include "platform/rtf/mtRtfWriter.h"

#include <QPointer>
#include <QTextDocument>
#include <functional>
#include <memory>

namespace {

// Stores the notes in aTopic (none when aText is empty); aDone runs before
// the map reports the change.
void Store(TmmTopic* aTopic, const QByteArray& aRtf, const QString& aText, const std::function<void()>& aDone)
{
    TmtUpdateScope scope(aTopic->GetDoc());
    if (aText.isEmpty())
        aTopic->ClearExtraNotes();
    else
        aTopic->AddExtraNotes(aRtf, aText);
    if (aDone)
        aDone();
}

} // namespace

TmtNotesWriteBack::TmtNotesWriteBack(TmtNotesEditor* aEditor)
    : QObject(aEditor)
    , FEditor(aEditor)
    , FSliced(new TmtDocWriteBack(this))
{
}

TmtNotesWriteBack::~TmtNotesWriteBack() = default;

bool TmtNotesWriteBack::IsActive() const { return FSliced->IsActive(); }

void TmtNotesWriteBack::Finish() { FSliced->Finish(); }

bool TmtNotesWriteBack::Write(TmmTopic* aTopic, std::exception_ptr& aError)
{
    aError = nullptr;
    Finish();
    QTextDocument* doc = FEditor->document();
    const TmtNotesLoadTuning& tuning = TmtNotesLoader::Tuning();
    if (doc->characterCount() <= tuning.WriteAtOnceCharacters) {
        try {
            if (tuning.BeforeWriting)
                tuning.BeforeWriting();
            const QString text = FEditor->toPlainText();
            // Cleared before the map reports the change: the report reaches
            // the owner again and must find nothing left to write.
            Store(aTopic, text.isEmpty() ? QByteArray() : FEditor->SaveRtf(), text,
                [doc] { doc->setModified(false); });
            return true;
        } catch (...) {
            aError = std::current_exception();
            return false;
        }
    }

    // The outcome of this write-back alone (one started while this one is
    // stored is another's).
    struct TOutcome {
        bool Stored = false;
        std::exception_ptr Error;
    };
    const auto outcome = std::make_shared<TOutcome>();
    const QPointer<QTextDocument> source(doc);
    FSliced->OnCopied = [source] {
        if (source)
            source->setModified(false);
    };
    FSliced->OnWritten = [outcome](const TmtDocWritten& aWritten) {
        Store(aWritten.Topic, aWritten.Xml, aWritten.Text, nullptr);
        outcome->Stored = true;
    };
    FSliced->OnFailed = [outcome, source](TmmTopic*, const std::exception_ptr& aFailure) {
        // Not stored: the notes are still to be written.
        if (source)
            source->setModified(true);
        outcome->Error = aFailure;
    };
    FSliced->OnWriting = tuning.BeforeWriting;
    // The copy is written at 100 % as the editor's own RTF is.
    const double scale = 100.0 / FEditor->ZoomPercent();
    FSliced->Writer = [scale](QTextDocument* aCopy, const TmtDocStyleSheet*, TmtDocWritten& aWritten) {
        aCopy->setUndoRedoEnabled(false);
        TmtNotesEditor::ScaleFonts(aCopy, scale);
        aWritten.Xml = TmtRtfWriter::Write(aCopy);
        aWritten.Text = aCopy->toPlainText();
    };
    const QPointer<TmtNotesWriteBack> self(this);
    if (!FSliced->Start(doc, aTopic, nullptr, tuning.PieceCharacters, tuning.SliceMs))
        return false;
    FSliced->Finish();
    if (!self)
        return false;
    aError = outcome->Error;
    return outcome->Stored;
}
