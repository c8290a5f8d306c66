#include "panels/docedit/mtDocImportU.h"

#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "export/office/KzMsOfficeUtilsU.h"
#include "kz/KzMainThreadCallU.h"
#include "kz/KzProgressU.h"
#include "kz/mtUiServices.h"
#include "storage/docx/mmDocxReaderU.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QThread>
#include <QUrl>

namespace {

// The progress window comes up when the reading takes longer than this.
constexpr int kShowProgressAfterMs = 400;

QString ImportLangOr(const char* aKey, const char* aDefault)
{
    const QString s = GetLangStr(QLatin1String(aKey));
    return s.isEmpty() ? QString::fromUtf8(aDefault) : s;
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
    auto part = std::make_unique<TmmSealedTextDocument>();
    if (!doc.Blocks.isEmpty()) {
        QTextCursor into(part.get());
        MmDocxInsertBlocks(doc, 0, int(doc.Blocks.size()) - 1, into);
    }
    return part;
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
    s.Html = aHtml;
    return s;
}

TmmRichImportLimits MtDocImportLimits() { return TmmRichImportLimits(); }

TmtDocImported MtReadDocImport(
    const TmtDocImportSource& aSource, const ImmDocStyleSheet* aSheet, const TmmRichImportLimits& aLimits)
{
    const bool file = !aSource.FileName.isEmpty();
    const QString name = file ? QFileInfo(aSource.FileName).fileName() : QString();
    const QString base = file ? QFileInfo(aSource.FileName).absolutePath() : QString();
    const QString shown = file ? name : ImportLangOr("sDocEditorImportClipboard", "the clipboard's content");
    TmtDocImported out;
    std::unique_ptr<QTextDocument> part;
    try {
        TKzProgressRun run(GetLangStrFmt(QStringLiteral("sDocEditorImportTitle"), { shown }),
            GetLangStrFmt(QStringLiteral("sDocEditorImportReading"), { shown }), kShowProgressAfterMs);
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
            } drop { part };
            TmmRichKind kind = aSource.Kind;
            if (file && IsWord(aSource.FileName)) {
                part = ReadWord(aSource.FileName, aLimits, aProgress);
                out.OwnParagraphs = true;
            } else if (file) {
                const QByteArray bytes = TmmRichImport::ReadFile(aSource.FileName, aLimits.MaxFileBytes);
                kind = TmmRichImport::KindOf(aSource.FileName, bytes);
                part = TmmRichImport::Read(bytes, kind, name, aLimits, aSheet);
                out.OwnParagraphs = kind == TmmRichKind::DocXml;
            } else if (aSource.Kind == TmmRichKind::Html && aSource.Bytes.isEmpty()) {
                part = TmmRichImport::ReadHtml(aSource.Html, name, aLimits);
            } else {
                part = TmmRichImport::Read(aSource.Bytes, aSource.Kind, name, aLimits, aSheet);
            }
            aProgress.CheckCancelled();
            const QStringList local = TmmRichImport::LocalPictures(*part, base);
            bool readLocal = false;
            if (!local.isEmpty()) {
                const int answer = AskForLocalPictures(name, local);
                if (answer != mrYes && answer != mrNo)
                    throw EKzCancelled();
                readLocal = answer == mrYes;
            }
            TmmRichImport::ResolvePictures(*part, base, readLocal, name, aLimits);
            out.PlainText = kind == TmmRichKind::Text && !(file && IsWord(aSource.FileName));
            // Handed to the GUI thread, which inserts it.
            part->moveToThread(gui);
            drop.Done = true;
        });
    } catch (const EKzCancelled&) {
        return {};
    } catch (const std::exception& e) {
        TellNotInserted(name, QString::fromUtf8(e.what()));
        return {};
    }
    out.Doc = std::move(part);
    return out;
}

// Inserts the whole of aPart at aCursor as paragraphs of their own (the
// first keeps its own paragraph format), its pictures carried over under
// names of aTarget's own.
void MtInsertImportedDocument(QTextCursor& aCursor, QTextDocument& aPart, bool aOwnParagraphs)
{
    QTextDocument* const aTarget = aCursor.document();
    QList<TmmRichImport::TPicturePlace> pictures = TmmRichImport::PicturePlaces(aPart);
    QHash<QString, QString> renamed;
    int n = 0;
    for (TmmRichImport::TPicturePlace& p : pictures) {
        QString& name = renamed[p.Format.name()];
        if (name.isEmpty()) {
            do
                name = QStringLiteral("import:%1").arg(++n);
            while (aTarget->resource(QTextDocument::ImageResource, QUrl(name)).isValid());
            aTarget->addResource(QTextDocument::ImageResource, QUrl(name),
                aPart.resource(QTextDocument::ImageResource, QUrl(p.Format.name())));
        }
        p.Format.setName(name);
        QTextCursor sel(&aPart);
        sel.setPosition(p.Position);
        sel.setPosition(p.Position + 1, QTextCursor::KeepAnchor);
        sel.setCharFormat(p.Format);
    }
    if (!aOwnParagraphs) {
        aCursor.insertFragment(QTextDocumentFragment(&aPart));
        return;
    }
    if (aCursor.positionInBlock() > 0)
        aCursor.insertBlock();
    const int first = aCursor.blockNumber();
    aCursor.insertFragment(QTextDocumentFragment(&aPart));
    // A fragment's first paragraph joins the paragraph it goes into and takes
    // its format: given back its own (a heading, say).
    QTextCursor head(aTarget->findBlockByNumber(first));
    if (!head.currentTable() && !head.currentList() && !aPart.begin().textList())
        head.setBlockFormat(aPart.begin().blockFormat());
}
