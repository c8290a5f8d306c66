// Importing dropped files and pasted RTF into the document editor.

#include "common/MyUtilsLang.h"
#include "kz/mtUiServices.h"
#include "panels/docedit/DocEditorFormU.h"
#include "platform/rtf/mtRtfReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace {

constexpr qint64 kMaxImportBytes = 64LL * 1024 * 1024;

void TellImportFailed(const QString& aFileName, const QString& aReason)
{
    QString text = GetLangStrFmt(
        QStringLiteral("sDocEditorImportFailed"), { QFileInfo(aFileName).fileName(), aReason });
    if (text.isEmpty())
        text = QFileInfo(aFileName).fileName() + QStringLiteral(": ") + aReason;
    UiService().MessageBox(text, QString(), MB_OK | MB_ICONERROR);
}

QString Lang(const char* aKey, const char* aDefault)
{
    const QString s = GetLangStr(QLatin1String(aKey));
    return s.isEmpty() ? QString::fromUtf8(aDefault) : s;
}

} // namespace

bool TfrmDocEditor::ImportRtf(const QByteArray& aRtf)
{
    if (Editor()->isReadOnly())
        return false;
    QTextCursor c = Editor()->textCursor();
    const TmtRtfReadResult r = TmtRtfReader::Insert(aRtf, c);
    if (!r.Ok)
        return false;
    Editor()->setTextCursor(c);
    return true;
}

bool TfrmDocEditor::ImportFile(const QString& aFileName)
{
    if (Editor()->isReadOnly())
        return false;
    const QString ext = QFileInfo(aFileName).suffix().toLower();
    if (ext == QLatin1String("docx") || ext == QLatin1String("doc")) {
        TellImportFailed(aFileName,
            Lang("sDocEditorImportWord",
                "Word documents cannot be imported here; save the document as RTF or HTML and drop that "
                "file."));
        return false;
    }
    QFile f(aFileName);
    if (f.size() > kMaxImportBytes) {
        TellImportFailed(aFileName, Lang("sDocEditorImportTooLarge", "the file is larger than 64 MB."));
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        TellImportFailed(aFileName, f.errorString());
        return false;
    }
    const QByteArray bytes = f.read(kMaxImportBytes);
    QTextCursor c = Editor()->textCursor();
    if (ext == QLatin1String("rtf")) {
        const TmtRtfReadResult r = TmtRtfReader::Insert(bytes, c);
        if (!r.Ok) {
            TellImportFailed(aFileName, r.Error);
            return false;
        }
    } else if (ext == QLatin1String("htm") || ext == QLatin1String("html")) {
        QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
        const QString html = decoder.isValid() ? QString(decoder.decode(bytes)) : QString::fromUtf8(bytes);
        c.insertFragment(QTextDocumentFragment::fromHtml(html, Editor()->document()));
    } else if (ext == QLatin1String("md") || ext == QLatin1String("markdown")) {
        c.insertFragment(QTextDocumentFragment::fromMarkdown(QString::fromUtf8(bytes)));
    } else {
        c.insertText(QString::fromUtf8(bytes));
    }
    Editor()->setTextCursor(c);
    return true;
}
