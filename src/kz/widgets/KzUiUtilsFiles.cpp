// File dialogs of KzUiUtils.

#include "kz/widgets/KzUiUtils.h"

#include "kz/KzLangUtilsU.h"

#include <QFileDialog>

namespace {

QString AllFilesText() { return KzLangStr(QStringLiteral("lngAllFiles"), QStringLiteral("All Files")); }

} // namespace

// Walks the parts two at a time, description then mask: "Text|*.txt;*.md|All|*.*" gives "Text
// (*.txt *.md)" and "All (*)". An empty filter gives an empty list.
QStringList KzFilterToNameFilters(const QString& aFilter)
{
    QStringList result;
    if (aFilter.isEmpty())
        return result;
    const QStringList parts = aFilter.split(QLatin1Char('|'));
    for (int i = 0; i < parts.size(); i += 2) {
        const QString desc = parts[i];
        // A last mask without its description's pair runs to the end of the text.
        const QString mask = i + 1 < parts.size() ? parts[i + 1] : QString();
        QStringList patterns = mask.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*"); // every file, also those without an extension
        }
        // An empty or absent mask matches everything, so "Text" alone becomes "Text (*)".
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        result << desc + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

// aList is written only after a choice is accepted; on false it keeps what the caller passed.
// Folder picking overrides aMultiSelect, and both override aAllowNonExisting.
bool SelectFilesDialog(QStringList& aList, QWidget* aOwner, const QString& aInitialDir,
    const QString& aFilter, bool aAllowNonExisting, bool aMultiSelect, bool aPickFolders,
    bool aAddAllFilesType)
{
    QFileDialog dlg(aOwner);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    if (aPickFolders) {
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
    } else if (aMultiSelect) {
        dlg.setFileMode(QFileDialog::ExistingFiles);
    } else {
        dlg.setFileMode(aAllowNonExisting ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    }
    if (!aInitialDir.isEmpty())
        dlg.setDirectory(aInitialDir);
    if (!aList.isEmpty() && !aList.first().isEmpty())
        dlg.selectFile(aList.first());
    QStringList filters = KzFilterToNameFilters(aFilter);
    // Added after the conversion because it already has Qt's form; it comes last, so the caller's
    // first filter stays the preselected one.
    if (aAddAllFilesType)
        filters << AllFilesText() + QStringLiteral(" (*)");
    if (!filters.isEmpty() && !aPickFolders)
        dlg.setNameFilters(filters);
    dlg.setLabelText(QFileDialog::Accept, KzLangStr(QStringLiteral("lngSelect"), QStringLiteral("Select")));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dlg.selectedFiles();
    if (chosen.isEmpty())
        return false;
    aList = chosen;
    return true;
}

bool SelectFileDialog(QString& aFileName, QWidget* aOwner, const QString& aInitialDir, const QString& aFilter,
    bool aAllowNonExisting, bool aPickFolders)
{
    QStringList list;
    if (!aFileName.isEmpty())
        list << aFileName;
    if (!SelectFilesDialog(list, aOwner, aInitialDir, aFilter, aAllowNonExisting, false, aPickFolders, true))
        return false;
    // SelectFilesDialog returns true only with at least one name in the list, so first() has an
    // element to return.
    aFileName = list.first();
    return true;
}

bool SaveFileDialog(QString& aFileName, QWidget* aOwner, const QString& aInitialDir, const QString& aFilter)
{
    const QString allFiles = QStringLiteral("All Files (*.*)|*.*");
    // The addition is made before the conversion, so "Text|*.txt" becomes two pairs and then two
    // name filters. aFilter must hold whole pairs: after a lone description, the appended "All
    // Files (*.*)" would be read as its mask.
    const QString filter = aFilter.isEmpty() ? allFiles : aFilter + QLatin1Char('|') + allFiles;
    QFileDialog dlg(aOwner);
    // In save mode QFileDialog itself asks before an existing file is chosen, unless
    // DontConfirmOverwrite is set, which is not done here.
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    if (!aInitialDir.isEmpty())
        dlg.setDirectory(aInitialDir);
    if (!aFileName.isEmpty())
        dlg.selectFile(aFileName);
    dlg.setNameFilters(KzFilterToNameFilters(filter));
    // Cancelling or an empty selection leaves aFileName as it came in.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    aFileName = dlg.selectedFiles().first();
    return true;
}
