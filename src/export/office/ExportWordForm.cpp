/*
 * Exports a mind map as a numbered Word document. ExportToWord gets the file name, then the choice
 * about notes, and passes both to WriteWordDocument, which lets BuildNumberedOutline fill a text
 * document before anything is written. A .docx is written directly, while a .doc starts as a
 * temporary .docx that LibreOffice converts. A cancelled conversion ends as false; other errors
 * reach the caller as exceptions.
 */
#include "export/office/ExportWordForm.h"

#include "common/MyUtilsLang.h"
#include "export/mtBaseExporterU.h"
#include "export/mtDocxWriterU.h"
#include "export/mtNewExportMgrU.h"
#include "export/mtOutlinedRtfExporterU.h"
#include "export/office/KzMsOfficeUtilsU.h"
#include "kz/KzProgressU.h"
#include "kz/mtUiServices.h"
#include "storage/mmZipArchiveU.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <map>

void TfrmExportWord::BuildNumberedOutline(TMindMap* aMindMap, bool aWithNotes, QTextDocument& aDoc)
{
    TmmOutlinedRtfExporter::BuildOutline(aMindMap, aWithNotes, true, aDoc);
    // The topics' paragraphs: their indenting tabs give way to the list level.
    std::map<int, QTextList*> lists;
    for (QTextBlock b = aDoc.begin(); b.isValid(); b = b.next()) {
        // Paragraphs without the depth property are not topics of the outline and stay unnumbered.
        const QVariant depth = b.blockFormat().property(TmmOutlinedRtfExporter::kOutlineDepthProperty);
        if (!depth.isValid())
            continue;
        // Nine levels, 0 to 8: a topic at depth 11 is listed at level 8.
        const int level = std::clamp(depth.toInt(), 0, 8);
        QTextCursor c(b);
        int tabs = 0;
        // Removes at most as many tabs as the level: at level 2, three leading tabs lose two and
        // the third stays as text.
        while (tabs < level && b.text().size() > tabs && b.text().at(tabs) == u'\t')
            ++tabs;
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, tabs);
        c.removeSelectedText();
        // The reference points into the map, where a new level starts as null, so the assignment
        // below stores the list for later paragraphs of that level.
        if (QTextList*& list = lists[level])
            list->add(b);
        else {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDecimal);
            lf.setIndent(level + 1);
            // createList also makes the cursor's paragraph the first item, so it needs no add.
            list = c.createList(lf);
        }
    }
}

void TfrmExportWord::WriteWordDocument(TMindMap* aMindMap, bool aWithNotes, const QString& aFileName)
{
    QTextDocument doc;
    BuildNumberedOutline(aMindMap, aWithNotes, doc);
    if (QFileInfo(aFileName).suffix().compare(QStringLiteral("doc"), Qt::CaseInsensitive) == 0) {
        // The folder is deleted when this block is left, so the conversion must be over by then.
        QTemporaryDir work;
        const QString docx = work.filePath(QStringLiteral("document.docx"));
        // A file of this program's own: its failure names the file chosen.
        try {
            MmWriteDocx(doc, docx);
        } catch (const EmmZipError& e) {
            throw MmExportWriteError(aFileName, MmWriteFailureReason(e));
        }
        TKzMsOfficeUtils::ConvertWithOfficeInBackground(
            docx, aFileName, QStringLiteral("doc"), QStringLiteral("libreoffice-writer-nogui"));
        return;
    }
    MmWriteFileAtomically(aFileName, [&](const QString& aTmp) {
        MmWriteDocx(doc, aTmp);
        return true;
    });
}

bool TfrmExportWord::ExportToWord(TMindMap* aMindMap, const TmtBusySwitch& aBusy)
{
    const TmtOfficeExportTypes types { QStringLiteral(".docx"), GetLangStr(QStringLiteral("lngDocxFileDesc")),
        QStringLiteral(".doc"), GetLangStr(QStringLiteral("lngDocFileDesc")) };
    const QString fileName = MmAskOfficeExportFile(aMindMap, types);
    if (fileName.isEmpty())
        return false;
    // Any answer but OK leaves out the notes; the export still goes on.
    const bool notes = UiService().MessageBox(GetLangStr(QStringLiteral("sIfExportNotes")), QString(),
                           MB_OKCANCEL | MB_ICONWARNING)
        == mrOk;
    try {
        // Ends with the try block, before the finish dialog opens.
        TmtBusySwitchScope busy(aBusy);
        WriteWordDocument(aMindMap, notes, fileName);
    } catch (const EKzCancelled&) {
        return false; // the person stopped LibreOffice: no file
    }
    ExportUi().ShowFinishExportDlg(fileName, {});
    return true;
}
