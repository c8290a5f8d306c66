/*
 * Collects the target archive and a comment for a backup of one map and passes them to
 * AppDocs().BackupMindMap when the person confirms. The constructor fills the target and the entry
 * name from the map, so the dialog can be confirmed at once. Select and Locate both work on the
 * text of the target field, which accept() reads again at the end.
 */
#include "shell/files/frmBackupU.h"

#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "controller/mtAppDocsU.h"
#include "kz/KzDateTimeUtilsU.h"
#include "kz/KzSysUtils.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "storage/backup/mmBackupU.h"
#include "view/base/mtLineBoundTextEditU.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBackup::TfrmBackup(QWidget* aParent, TMindMap* aMindMap)
    : QDialog(aParent)
    , FMindMap(aMindMap)
{
    setWindowTitle(tr("Save a copy of the map into the zip file"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(tr("Backup To Zip File:"), this));
    auto* row = new QHBoxLayout;
    edtTargetZip = new QLineEdit(this);
    btnSelect = new QPushButton(tr("&Select"), this);
    btnSelect->setToolTip(tr("Select target .zip file to backup the mind map into"));
    row->addWidget(edtTargetZip, 1);
    row->addWidget(btnSelect);
    lay->addLayout(row);
    btnLocate = new QPushButton(tr("&Locate..."), this);
    btnLocate->setToolTip(tr("Locate the backup target .zip file in the file manager"));
    auto* locRow = new QHBoxLayout;
    locRow->addWidget(btnLocate);
    locRow->addStretch(1);
    lay->addLayout(locRow);
    lay->addWidget(
        new QLabel(tr("Backup As File Name Inside The Zip  (Use timestamp, cannot change):"), this));
    edtFileName = new QLineEdit(this);
    edtFileName->setReadOnly(true);
    lay->addWidget(edtFileName);
    lay->addWidget(
        new QLabel(tr("Comments (Optional. Will be saved as file comment in the zip file):"), this));
    // (Every key lays its line out whole: a line holds what a caption does.)
    memComments = new TmtLineBoundTextEdit(this);
    // Tab writes a tab into the comment and does not move to the next control.
    memComments->setTabChangesFocus(false);
    lay->addWidget(memComments, 1);
    auto* buttons = new QDialogButtonBox(this);
    btnBackup = buttons->addButton(tr("&Backup"), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnBackup->setDefault(true);
    lay->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmBackup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmBackup::reject);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmBackup::SelectTarget);
    connect(btnLocate, &QPushButton::clicked, this, &TfrmBackup::LocateTarget);

    const QString mapFile = FMindMap->GetFileName();
    // The target stored in the map wins; the default derived from the map's file name is used only
    // when none is stored.
    edtTargetZip->setText(FMindMap->GetBackupTargetFile().isEmpty() ? TZipBackupMgr::DefaultTargetFor(mapFile)
                                                                    : FMindMap->GetBackupTargetFile());
    const QString suffix = QFileInfo(mapFile).suffix();
    // The time is taken when the dialog opens, not when Backup is pressed. suffix() is the part
    // after the last dot: a map "plan.v2.abc" gives the time stamp plus ".abc", and a name without
    // a suffix gets no trailing dot.
    edtFileName->setText(TZipBackupMgr::GenerateTimeStampedFileName(Now())
        + (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix));
    resize(560, 360);
    memComments->setFocus();
}

// Starts from the path now in the field, made absolute against the working directory if it is
// relative. Cancelling returns an empty name and leaves the field as it was.
void TfrmBackup::SelectTarget()
{
    const QFileInfo cur(edtTargetZip->text());
    const QString desc = GetLangStr(QStringLiteral("lngZipFileDesc"));
    const QString file = UiService().GetOpenFileName(
        windowTitle(), cur.absoluteFilePath(), desc + QStringLiteral(" (*.zip);;") + tr("All files (*)"));
    if (!file.isEmpty())
        edtTargetZip->setText(file);
}

// isFile() is false for a folder as well as for a missing path, so both lead to the notification,
// with the path put in place of "%s".
void TfrmBackup::LocateTarget()
{
    const QString target = edtTargetZip->text();
    if (QFileInfo(target).isFile())
        TmtHelperFiles::SelectFileInExplorer(target);
    else
        UiService().ShowNotification(
            GetLangStr(QStringLiteral("lngBackupFileXNotExit")).replace(QLatin1String("%s"), target), ntError,
            4000);
}

void TfrmBackup::accept()
{
    const QString target = edtTargetZip->text().trimmed();
    // Blanks alone count as empty after trimming. Returning without QDialog::accept() keeps the
    // dialog open with the cursor in the field to fill.
    if (target.isEmpty()) {
        edtTargetZip->setFocus();
        return;
    }
    AppDocs().BackupMindMap(FMindMap, target, edtFileName->text(), memComments->toPlainText());
    QDialog::accept();
}

void ShowBackupForm(TMindMap* aMindMap)
{
    // The constructor dereferences the map, so a null one has to stop here.
    if (!aMindMap)
        return;
    TfrmBackup dlg(nullptr, aMindMap);
    dlg.exec();
}
