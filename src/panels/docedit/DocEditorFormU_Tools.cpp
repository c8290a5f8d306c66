// The note editor, the spelling dialog and the tooltips of the document editor.

#include "common/MyUtilsLang.h"
#include "kz/mtUiServices.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocNoteEditorU.h"
#include "panels/docedit/mtDocObjectsU.h"
#include "panels/docedit/mtDocSpellDialogU.h"
#include "panels/richtext/EditorGlobalsModuleU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QTextCursor>
#include <QTextDocument>

bool TfrmDocEditor::EditNoteAtCaret()
{
    const int pos = FCommands->NoteAtCaret();
    if (pos < 0 || edtDoc->isReadOnly())
        return false;
    QTextCursor c(edtDoc->document());
    c.setPosition(pos);
    c.setPosition(pos + 1, QTextCursor::KeepAnchor);
    const QTextCharFormat f = c.charFormat();
    const bool endnote = f.intProperty(TmmDocXml::kNoteKindProperty) == dnkEndnote;
    const QString caption = GetLangStrFmt(
        endnote ? QStringLiteral("sDocEditorEndnoteCaption") : QStringLiteral("sDocEditorFootnoteCaption"),
        { FObjects->ObjectText(pos, f) });
    return FNoteEditor->Open(pos, caption);
}

void TfrmDocEditor::CheckSpelling()
{
    if (edtDoc->isReadOnly())
        return;
    // The dictionary of the settings (the notice that there is none comes from there).
    if (!EditorGlobals().EnsureDictionary())
        return;
    TfrmDocSpellDialog dlg(edtDoc, this);
    if (!dlg.Start()) {
        UiService().MessageBox(GetLangStr(QStringLiteral("s_mtControllerU_SpellCheckFinished")), QString(),
            MB_OK | MB_ICONINFORMATION);
        return;
    }
    dlg.exec();
    edtDoc->setFocus();
}

QString TfrmDocEditor::ObjectToolTip(const QPoint& aPos) const
{
    const QTextCursor at = edtDoc->cursorForPosition(aPos);
    QTextDocument* doc = edtDoc->document();
    for (const int pos : { at.position(), at.position() - 1 }) {
        if (pos < 0 || doc->characterAt(pos) != QChar::ObjectReplacementCharacter)
            continue;
        QTextCursor c(doc);
        c.setPosition(pos + 1);
        const QTextCharFormat f = c.charFormat();
        if (TmmDocXml::IsNote(f))
            return TmmDocXml::NotePlainText(f);
        if (TmmDocXml::IsField(f))
            return FObjects->ObjectText(pos, f);
    }
    // A link tells where it leads.
    const QString link = edtDoc->anchorAt(aPos);
    if (!link.isEmpty())
        return link;
    return QString();
}
