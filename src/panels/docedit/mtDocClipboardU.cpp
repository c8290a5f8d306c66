#include "panels/docedit/mtDocClipboardU.h"

#include "kz/KzExceptionReportU.h"
#include "kz/KzWaitCursorU.h"
#include "panels/docedit/mtDocEditorSupportU.h"
#include "panels/docedit/mtDocWriteBackU.h"
#include "panels/richtext/mtDocStyleSheetU.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/import/mmRichImportU.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QTextEdit>
#include <QThreadPool>
#include <condition_variable>
#include <mutex>

namespace {

const QString kPlainType = QStringLiteral("text/plain");
const QString kHtmlType = QStringLiteral("text/html");
const QString kMarkdownType = QStringLiteral("text/markdown");
const QString kOdfType = QStringLiteral("application/vnd.oasis.opendocument.text");

// A longer selection offers the X primary selection and a drag its plain
// text only: the other forms would be made on the window's thread when a
// program asks for them.
constexpr int kRichSelectionCharacters = 64 * 1024;

// The forms in the order they are made and offered: what a paste looks at
// first comes first.
QStringList ClipFormats()
{
    return { TmtDocClipData::DocXmlMimeType(), kHtmlType, kMarkdownType, kOdfType, kPlainType };
}

// The text of a selection (QTextCursor::selectedText) as Qt's plain text of
// a document has it: paragraph and line ends as line feeds, no-break spaces
// as spaces.
QString PlainTextOf(QString aSelected)
{
    for (QChar& ch : aSelected) {
        const char16_t u = ch.unicode();
        if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == 0xFDD0 || u == 0xFDD1)
            ch = u'\n';
        else if (u == QChar::Nbsp)
            ch = u' ';
    }
    return aSelected;
}

// Wakes the window's thread where it waits for a form (an empty event: the
// application outlives the program's pool, whose workers it waits for).
void WakeWindowThread()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QCoreApplication::postEvent(app, new QEvent(QEvent::User));
}

// One form of aDoc by its MIME type.
QByteArray MakeForm(const QString& aType, const QTextDocument& aDoc, const ImmDocStyleSheet* aSheet)
{
    if (aType == TmtDocClipData::DocXmlMimeType())
        return TmmDocXml::Write(&aDoc, aSheet);
    if (aType == kHtmlType)
        return aDoc.toHtml().toUtf8();
    if (aType == kMarkdownType)
        return aDoc.toMarkdown().toUtf8();
    if (aType == kOdfType) {
        QBuffer buffer;
        QTextDocumentWriter writer(&buffer, "ODF");
        writer.write(&aDoc);
        return buffer.data();
    }
    return aDoc.toPlainText().toUtf8();
}

} // namespace

// What the worker makes and the clipboard hands out. The copy is the
// window's thread's (made and destroyed there), read only by the worker.
struct TmtDocClipData::TForms {
    std::unique_ptr<TmmSealedTextDocument> Copy;
    int From = -1;
    int To = -1;
    TmtDocStyleSheet Sheet;
    bool HasSheet = false;
    std::mutex Lock;
    std::condition_variable Made;
    QHash<QString, QByteArray> Forms;
    // The plain text as text too (made on the worker: it is asked for often).
    QString PlainText;
    bool Done = false;
    // The clipboard let go of the forms: the worker stops between two.
    bool Dropped = false;
};

QString TmtDocClipData::DocXmlMimeType() { return QStringLiteral("application/x-brindlecove-docxml"); }

void TmtDocClipData::CopySelection(const QTextCursor& aSelection, QTextDocument& aPart)
{
    // A fragment carries only the pictures' names.
    const QTextDocument* source = aSelection.document();
    QTextCursor(&aPart).insertFragment(QTextDocumentFragment(aSelection));
    for (QTextBlock b = aPart.begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QUrl name(it.fragment().charFormat().toImageFormat().name());
                aPart.addResource(
                    QTextDocument::ImageResource, name, source->resource(QTextDocument::ImageResource, name));
            }
}

std::function<void()>& TmtDocClipData::OnMaking()
{
    static std::function<void()> hook;
    return hook;
}

TmtDocClipData::TmtDocClipData(
    std::unique_ptr<TmmSealedTextDocument> aCopy, int aFrom, int aTo, const TmtDocStyleSheet* aSheet)
    : FForms(std::make_shared<TForms>())
{
    FForms->Copy = std::move(aCopy);
    // Read by the worker and freed by whichever is done with it last: of no
    // thread from now on.
    if (FForms->Copy)
        FForms->Copy->moveToThread(nullptr);
    FForms->From = aFrom;
    FForms->To = aTo;
    if (aSheet) {
        FForms->Sheet = *aSheet;
        FForms->HasSheet = true;
    }
    QThreadPool::globalInstance()->start([forms = FForms, hook = OnMaking()] {
        try {
            if (hook)
                hook();
            // Plain text first, straight from the copy: Qt asks for it to
            // tell whether the clipboard can be pasted.
            QTextCursor range(forms->Copy.get());
            if (forms->From >= 0) {
                range.setPosition(forms->From);
                range.setPosition(forms->To, QTextCursor::KeepAnchor);
            }
            {
                const QString text
                    = forms->From >= 0 ? PlainTextOf(range.selectedText()) : forms->Copy->toPlainText();
                const QByteArray plain = text.toUtf8();
                const std::lock_guard lock(forms->Lock);
                forms->PlainText = text;
                forms->Forms.insert(kPlainType, plain);
                forms->Made.notify_all();
            }
            WakeWindowThread();
            // The selected part in a document of the worker's own.
            TmmSealedTextDocument part;
            const QTextDocument* doc = forms->Copy.get();
            if (forms->From >= 0) {
                CopySelection(range, part);
                doc = &part;
            }
            const TmtDocSheetView sheet(forms->HasSheet ? &forms->Sheet : nullptr);
            for (const QString& type : ClipFormats()) {
                if (type == kPlainType)
                    continue;
                {
                    const std::lock_guard lock(forms->Lock);
                    if (forms->Dropped)
                        break;
                }
                const QByteArray form = MakeForm(type, *doc, &sheet);
                const std::lock_guard lock(forms->Lock);
                forms->Forms.insert(type, form);
                forms->Made.notify_all();
            }
        } catch (...) {
            // What is not made is handed out empty.
            KzReportCurrentException(QStringLiteral("TmtDocClipData"));
        }
        {
            const std::lock_guard lock(forms->Lock);
            forms->Done = true;
            forms->Made.notify_all();
            // Let go of by the clipboard meanwhile: the copy goes now.
            if (forms->Dropped)
                forms->Copy.reset();
        }
        WakeWindowThread();
    });
}

TmtDocClipData::~TmtDocClipData()
{
    // Replaced on the clipboard while the worker still makes forms: it
    // stops after the one it makes and lets the copy go then.
    const std::lock_guard lock(FForms->Lock);
    FForms->Dropped = true;
    if (FForms->Done)
        MtFreeDocumentCopy(std::move(FForms->Copy));
}

QStringList TmtDocClipData::formats() const { return ClipFormats(); }

bool TmtDocClipData::hasFormat(const QString& aMimeType) const { return ClipFormats().contains(aMimeType); }

bool TmtDocClipData::IsReady() const
{
    const std::lock_guard lock(FForms->Lock);
    return FForms->Done;
}

void TmtDocClipData::WaitForPlainText() const
{
    const auto made = [this] {
        const std::lock_guard lock(FForms->Lock);
        return FForms->Done || FForms->Forms.contains(kPlainType);
    };
    if (made())
        return;
    const TKzWaitCursor busy(true, Qt::BusyCursor);
    while (!made())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void TmtDocClipData::WaitAnswering() const
{
    if (IsReady())
        return;
    const TKzWaitCursor busy(true, Qt::BusyCursor);
    while (!IsReady())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

QVariant TmtDocClipData::retrieveData(const QString& aMimeType, QMetaType aType) const
{
    if (!hasFormat(aMimeType))
        return QVariant();
    QByteArray form;
    {
        std::unique_lock lock(FForms->Lock);
        FForms->Made.wait(lock, [&] { return FForms->Done || FForms->Forms.contains(aMimeType); });
        if (aMimeType == kPlainType && aType.id() == QMetaType::QString)
            return FForms->PlainText;
        form = FForms->Forms.value(aMimeType);
    }
    if (aMimeType == kHtmlType && aType.id() == QMetaType::QString)
        return QString::fromUtf8(form);
    return form;
}

// ------------------------------------------------------------------ selection

TmtDocSelectionData::TmtDocSelectionData(QTextEdit* aEdit, const ImmDocStyleSheet* aSheet)
    : FEdit(aEdit)
    , FSheet(aSheet)
{
}

QStringList TmtDocSelectionData::formats() const
{
    if (FEdit) {
        const QTextCursor sel = FEdit->textCursor();
        if (sel.selectionEnd() - sel.selectionStart() > kRichSelectionCharacters)
            return { kPlainType };
    }
    return ClipFormats();
}

bool TmtDocSelectionData::hasFormat(const QString& aMimeType) const { return formats().contains(aMimeType); }

QVariant TmtDocSelectionData::retrieveData(const QString& aMimeType, QMetaType aType) const
{
    if (!FEdit || !hasFormat(aMimeType))
        return QVariant();
    const QTextCursor sel = FEdit->textCursor();
    if (!sel.hasSelection())
        return QVariant();
    if (aMimeType == kPlainType) {
        // Without copying the selection first.
        const QString text = PlainTextOf(sel.selectedText());
        if (aType.id() == QMetaType::QString)
            return text;
        return text.toUtf8();
    }
    TmmSealedTextDocument part;
    TmtDocClipData::CopySelection(sel, part);
    const QByteArray form = MakeForm(aMimeType, part, FSheet);
    if ((aMimeType == kPlainType || aMimeType == kHtmlType) && aType.id() == QMetaType::QString)
        return QString::fromUtf8(form);
    return form;
}
