#pragma once

// "Save a copy of the map into the zip file": asks for the backup archive and
// a comment and starts the backup (TmtAppDocs::BackupMindMap) when confirmed.

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TMindMap;

class TfrmBackup : public QDialog {
    Q_OBJECT
public:
    // aMindMap must have a file name and outlive the dialog.
    TfrmBackup(QWidget* aParent, TMindMap* aMindMap);

    QLineEdit* edtTargetZip = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnLocate = nullptr;
    QLineEdit* edtFileName = nullptr;
    QPlainTextEdit* memComments = nullptr;
    QPushButton* btnBackup = nullptr;
    QPushButton* btnCancel = nullptr;

    void accept() override;

private:
    void SelectTarget();
    void LocateTarget();
    TMindMap* FMindMap;
};

// Shows the dialog for aMindMap modally.
void ShowBackupForm(TMindMap* aMindMap);
