// Importing dropped files and pasted RTF into the document editor.

#include "common/MyUtilsLang.h"
#include "export/office/KzMsWordUtils.h"
#include "kz/mtUiServices.h"
#include "panels/docedit/DocEditorFormU.h"
#include "platform/rtf/mtRtfReader.h"
#include "storage/docx/mmDocxReaderU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <optional>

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

// Inserts the whole of aPart at aCursor as paragraphs of their own (the
// first keeps its own paragraph format), its pictures carried over under
// names of aTarget's own.
void InsertWholeDocument(
    QTextCursor& aCursor, QTextDocument& aPart, QTextDocument* aTarget, bool aOwnParagraphs = true)
{
    struct TPicture {
        int Position;
        QTextImageFormat Format;
    };
    QList<TPicture> pictures;
    for (QTextBlock b = aPart.begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                for (int i = 0; i < it.fragment().length(); ++i)
                    pictures.append(
                        { it.fragment().position() + i, it.fragment().charFormat().toImageFormat() });
    QHash<QString, QString> renamed;
    int n = 0;
    for (TPicture& p : pictures) {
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

} // namespace

QByteArray TfrmDocEditor::SelectionAsDocXml() const
{
    QTextDocument part;
    QTextCursor into(&part);
    into.insertFragment(QTextDocumentFragment(edtDoc->textCursor()));
    // The pictures' pixels go along: a fragment carries their names only.
    for (QTextBlock b = part.begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QUrl name(it.fragment().charFormat().toImageFormat().name());
                part.addResource(QTextDocument::ImageResource, name,
                    edtDoc->document()->resource(QTextDocument::ImageResource, name));
            }
    return TmmDocXml::Write(&part, FSheetView.get());
}

bool TfrmDocEditor::PasteDocXml(const QByteArray& aXml)
{
    if (Editor()->isReadOnly())
        return false;
    QTextDocument part;
    if (!TmmDocXml::Read(aXml, &part, FSheetView.get()).Ok)
        return false;
    // A bookmark names one place: a name the document has already is not pasted again.
    QSet<QString> taken;
    for (const auto& [name, position] : FCommands->Bookmarks())
        taken.insert(name);
    QList<QPair<int, int>> marked;
    for (QTextBlock b = part.begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (!it.fragment().charFormat().anchorNames().isEmpty())
                marked.append({ it.fragment().position(), it.fragment().length() });
    for (const auto& [position, length] : marked) {
        QTextCursor sel(&part);
        sel.setPosition(position);
        sel.setPosition(position + length, QTextCursor::KeepAnchor);
        QTextCharFormat f = sel.charFormat();
        QStringList names = f.anchorNames();
        names.removeIf([&](const QString& aName) { return taken.contains(aName); });
        if (names.isEmpty())
            f.clearProperty(QTextFormat::AnchorName);
        else
            f.setAnchorNames(names);
        sel.setCharFormat(f);
    }
    QTextCursor c = Editor()->textCursor();
    c.beginEditBlock();
    InsertWholeDocument(c, part, Editor()->document(), false);
    c.endEditBlock();
    Editor()->setTextCursor(c);
    return true;
}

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

bool TfrmDocEditor::ImportWord(const QString& aFileName)
{
    // Read by the program's own Word reader; a .doc is first made a .docx by
    // LibreOffice. Nothing of the document runs.
    std::unique_ptr<TmmDocxDocument> doc;
    try {
        TKzMsWordUtils::OpenDocAsInterface(aFileName, doc, 0, 1);
    } catch (const std::exception& e) {
        TellImportFailed(aFileName, QString::fromUtf8(e.what()));
        return false;
    }
    if (!doc || doc->Blocks.isEmpty())
        return true;
    QTextDocument part;
    QTextCursor into(&part);
    MmDocxInsertBlocks(*doc, 0, int(doc->Blocks.size()) - 1, into);
    QTextCursor c = Editor()->textCursor();
    c.beginEditBlock();
    c.removeSelectedText();
    InsertWholeDocument(c, part, Editor()->document());
    c.endEditBlock();
    Editor()->setTextCursor(c);
    return true;
}

bool TfrmDocEditor::ImportFile(const QString& aFileName)
{
    if (Editor()->isReadOnly())
        return false;
    const QString ext = QFileInfo(aFileName).suffix().toLower();
    if (ext == QLatin1String("docx") || ext == QLatin1String("doc"))
        return ImportWord(aFileName);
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
    // The whole file is one step of the undo, also when reading it fails halfway.
    struct TEditBlock {
        QTextCursor& C;
        explicit TEditBlock(QTextCursor& aCursor)
            : C(aCursor)
        {
            C.beginEditBlock();
        }
        ~TEditBlock() { C.endEditBlock(); }
    } block(c);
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
    } else if (TmmDocXml::LooksLikeDocXml(bytes)) {
        // A topic document saved as XML: read through the stored form's reader.
        QTextDocument part;
        const TmmDocXmlReadResult r = TmmDocXml::Read(bytes, &part);
        if (!r.Ok) {
            TellImportFailed(aFileName, r.Error);
            return false;
        }
        InsertWholeDocument(c, part, Editor()->document());
    } else {
        // Text: UTF-8 or UTF-16 by its byte-order mark, UTF-8 when it decodes
        // as such, else the system's 8-bit encoding.
        const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
        QString text;
        if (bom) {
            QStringDecoder decode(*bom, QStringConverter::Flag::Stateless);
            text = decode(bytes);
        } else {
            QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            text = utf8(bytes);
            if (utf8.hasError())
                text = QString::fromLocal8Bit(bytes);
        }
        c.insertText(text);
    }
    Editor()->setTextCursor(c);
    return true;
}
