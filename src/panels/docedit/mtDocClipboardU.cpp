#include "panels/docedit/mtDocClipboardU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "kz/KzClipboardReadU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzWaitU.h"
#include "panels/docedit/mtDocEditorSupportU.h"
#include "panels/docedit/mtDocWriteBackU.h"
#include "panels/richtext/mtDocStyleSheetU.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/import/mmRichImportU.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QTextEdit>
#include <QThreadPool>
#include <algorithm>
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

// HTML of a plain text (UTF-8), a paragraph for each line, made in one pass
// over its bytes (for a program that asks before the copy's own HTML is made).
QByteArray HtmlOfPlainText(const QByteArray& aUtf8)
{
    static constexpr char kHead[] = "<html><head><meta charset=\"utf-8\"></head><body><p>";
    static constexpr char kTail[] = "</p></body></html>";
    QByteArray html;
    html.reserve(aUtf8.size() + aUtf8.size() / 8 + qsizetype(sizeof kHead + sizeof kTail));
    html.append(kHead);
    const char* p = aUtf8.constData();
    const char* const end = p + aUtf8.size();
    const char* run = p;
    for (; p != end; ++p) {
        const char* with = nullptr;
        switch (*p) {
        case '\n':
            with = "</p>\n<p>";
            break;
        case '<':
            with = "&lt;";
            break;
        case '>':
            with = "&gt;";
            break;
        case '&':
            with = "&amp;";
            break;
        default:
            continue;
        }
        html.append(run, p - run);
        html.append(with);
        run = p + 1;
    }
    html.append(run, end - run);
    html.append(kTail);
    return html;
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
    QHash<QString, QByteArray> Forms;
    // The plain text as text too (made on the worker: it is asked for often).
    QString PlainText;
    // HTML of the plain text, made once a program asks for HTML too soon.
    QByteArray PlainHtml;
    bool Done = false;
    // The clipboard let go of the forms: the worker stops between two,
    // unless a paste holds them.
    bool Dropped = false;
    int Pastes = 0;

    bool Has(const QString& aType)
    {
        const std::lock_guard lock(Lock);
        return Done || Forms.contains(aType);
    }

    // A paste's hold on the forms: they are made on, whatever becomes of
    // the clipboard's data object meanwhile.
    class TPasteHold {
    public:
        explicit TPasteHold(std::shared_ptr<TForms> aForms)
            : FForms(std::move(aForms))
        {
            const std::lock_guard lock(FForms->Lock);
            ++FForms->Pastes;
        }
        ~TPasteHold()
        {
            const std::lock_guard lock(FForms->Lock);
            --FForms->Pastes;
        }
        TPasteHold(const TPasteHold&) = delete;
        TPasteHold& operator=(const TPasteHold&) = delete;

    private:
        std::shared_ptr<TForms> FForms;
    };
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

std::function<void()>& TmtDocClipData::OnPlainTextMade()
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
    QThreadPool::globalInstance()->start([forms = FForms, hook = OnMaking(), plainMade = OnPlainTextMade()] {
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
            }
            TKzWait::Wake();
            if (plainMade)
                plainMade();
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
                    if (forms->Dropped && forms->Pastes == 0)
                        break;
                }
                const QByteArray form = MakeForm(type, *doc, &sheet);
                {
                    const std::lock_guard lock(forms->Lock);
                    forms->Forms.insert(type, form);
                }
                TKzWait::Wake();
            }
        } catch (...) {
            // What is not made is handed out empty.
            KzReportCurrentException(QStringLiteral("TmtDocClipData"));
        }
        {
            const std::lock_guard lock(forms->Lock);
            forms->Done = true;
            // Let go of by the clipboard meanwhile: the copy goes now.
            if (forms->Dropped)
                forms->Copy.reset();
        }
        TKzWait::Wake();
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

bool TmtDocClipData::HasPlainText() const { return FForms->Has(kPlainType); }

std::optional<QByteArray> TmtDocClipData::DocXmlForPaste(const QMimeData* aSource)
{
    const auto* own = qobject_cast<const TmtDocClipData*>(aSource);
    if (!own)
        return std::nullopt;
    // Nothing of aSource from here on.
    const std::shared_ptr<TForms> forms = own->FForms;
    const TForms::TPasteHold hold(forms);
    TKzWait().ShowBusy().Until([&forms] { return forms->Has(DocXmlMimeType()); });
    const std::lock_guard lock(forms->Lock);
    return forms->Forms.value(DocXmlMimeType());
}

bool TmtDocClipData::WaitForForms(const QMimeData* aSource, const QObject* aGuard)
{
    const auto* own = qobject_cast<const TmtDocClipData*>(aSource);
    if (!own)
        return true;
    const std::shared_ptr<TForms> forms = own->FForms;
    return TKzWait().ShowBusy().Guard(aGuard).Until([&forms] {
        const std::lock_guard lock(forms->Lock);
        // (Let go of by the clipboard: the worker stops, nothing to wait for.)
        return forms->Done || forms->Dropped;
    }) != TKzWaitEnd::Gone;
}

QStringList MtClipboardFormats()
{
    const QMimeData* data = KzClipboardOwnData();
    return data ? data->formats() : QStringList();
}

bool MtDocCanPaste(const QStringList& aFormats)
{
    static const QStringList pasted { TmtDocClipData::DocXmlMimeType(), kHtmlType, kPlainType,
        QStringLiteral("text/uri-list"), QStringLiteral("text/rtf"),
        QStringLiteral("application/x-qrichtext"), QStringLiteral("application/x-qt-richtext"),
        QStringLiteral("application/x-qt-image") };
    for (const QString& f : aFormats)
        if (pasted.contains(f))
            return true;
    return false;
}

bool MtClipboardHasPicture(const QMimeData& aData)
{
    if (aData.hasImage())
        return true;
    const QStringList formats = aData.formats();
    return std::any_of(formats.cbegin(), formats.cend(),
        [](const QString& f) { return f.startsWith(QLatin1String("image/")); });
}

void MtDocClipboardDidNotAnswer() { mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("sClipboardNoAnswer"))); }

bool MtDocPasteClipboard(QTextEdit* aEdit, const std::function<void(const QMimeData*)>& aInsert)
{
    if (!aEdit || aEdit->isReadOnly())
        return false;
    const QPointer<QTextEdit> edit(aEdit);
    const TKzClipboardSnapshot clip = KzClipboardForPaste(kcwPaste);
    if (!clip.Answered) {
        MtDocClipboardDidNotAnswer();
        return false;
    }
    // (The read ran events: the editor may have gone or turned read-only.)
    if (!clip.Data || !edit || edit->isReadOnly())
        return false;
    aInsert(clip.Data);
    if (edit)
        edit->ensureCursorVisible();
    return true;
}

QVariant TmtDocClipData::retrieveData(const QString& aMimeType, QMetaType aType) const
{
    if (!hasFormat(aMimeType))
        return QVariant();
    // Answered at once from what is made: another program asks on the
    // window's thread, which must not wait for the worker.
    QByteArray form;
    {
        const std::lock_guard lock(FForms->Lock);
        if (aMimeType == kPlainType && aType.id() == QMetaType::QString && FForms->Forms.contains(kPlainType))
            return FForms->PlainText;
        if (FForms->Forms.contains(aMimeType)) {
            form = FForms->Forms.value(aMimeType);
        } else if (aMimeType == kHtmlType && FForms->Forms.contains(kPlainType)) {
            if (FForms->PlainHtml.isEmpty())
                FForms->PlainHtml = HtmlOfPlainText(FForms->Forms.value(kPlainType));
            form = FForms->PlainHtml;
        }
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
