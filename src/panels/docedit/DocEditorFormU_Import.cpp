// Content put into the document editor from outside (files inserted,
// dropped or pasted; HTML, Markdown, RTF and the editor's own stored form
// from the clipboard), read by mtDocImportU and inserted at the caret as one
// step of the undo.

#include "kz/mtUiServices.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocEditorSupportU.h"
#include "panels/docedit/mtDocImportU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QUrl>

namespace {

// Takes the bookmark names in aTaken off aPart's text.
void DropBookmarks(QTextDocument& aPart, const QSet<QString>& aTaken)
{
    QList<QPair<int, int>> marked;
    for (QTextBlock b = aPart.begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (!it.fragment().charFormat().anchorNames().isEmpty())
                marked.append({ it.fragment().position(), it.fragment().length() });
    for (const auto& [position, length] : marked) {
        QTextCursor sel(&aPart);
        sel.setPosition(position);
        sel.setPosition(position + length, QTextCursor::KeepAnchor);
        QTextCharFormat f = sel.charFormat();
        QStringList names = f.anchorNames();
        names.removeIf([&](const QString& aName) { return aTaken.contains(aName); });
        if (names.isEmpty())
            f.clearProperty(QTextFormat::AnchorName);
        else
            f.setAnchorNames(names);
        sel.setCharFormat(f);
    }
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
    return InsertImported(TmtDocImportSource::Clipboard(TmmRichKind::DocXml, aXml));
}

bool TfrmDocEditor::ImportRtf(const QByteArray& aRtf)
{
    // Anything else on the clipboard is pasted in its other forms.
    if (!aRtf.trimmed().startsWith("{\\rtf"))
        return false;
    return InsertImported(TmtDocImportSource::Clipboard(TmmRichKind::Rtf, aRtf));
}

bool TfrmDocEditor::ImportFile(const QString& aFileName)
{
    return InsertImported(TmtDocImportSource::File(aFileName));
}

bool TfrmDocEditor::InsertImported(const TmtDocImportSource& aSource)
{
    if (Editor()->isReadOnly())
        return false;
    // A write-back in flight is stored first: none starts until the content
    // is in, and the import's slices are the only edits meanwhile (a Cancel
    // takes back exactly what went in).
    FinishWriteBack();
    if (Editor()->isReadOnly())
        return false;
    // A bookmark names one place: a name the document has already is not inserted again.
    QSet<QString> taken;
    for (const auto& [name, position] : FCommands->Bookmarks())
        taken.insert(name);
    TmtDocImportTarget target;
    target.Edit = Editor();
    target.Sheet = FSheetView.get();
    target.Limits = MtDocImportLimits();
    target.Prepare = [taken](QTextDocument& aPart) { DropBookmarks(aPart, taken); };
    // The document is written back once the content is in, not halfway.
    FSaveTimer->Stop();
    const bool wasProgramEdit = FProgramEdit;
    const bool wasSlicedEdit = FSlicedEdit;
    FProgramEdit = true;
    FSlicedEdit = true;
    // The work handles the window's events: the editor may be gone after it.
    const QPointer<TfrmDocEditor> self(this);
    const int stepsBefore = Editor()->document()->availableUndoSteps();
    MtImportIntoEditor(aSource, target);
    if (!self)
        return true;
    FProgramEdit = wasProgramEdit;
    FSlicedEdit = wasSlicedEdit;
    // What the stored form cannot hold goes out again as part of the
    // import's last step: one Undo takes back all that went in (a step of
    // its own, made at the next write-back, would be all one Undo took).
    if (Editor()->document()->availableUndoSteps() > stepsBefore)
        TakeOutUnstorable(true);
    else if (FTakeOutPending)
        TakeOutUnstorableLater();
    DoChange();
    DoSelectionChange();
    return true;
}
