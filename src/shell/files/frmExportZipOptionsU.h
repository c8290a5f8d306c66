#pragma once

// "Pack and/or Email": packs a copy of the saved map with the files its topics
// link to into one zip archive (see mmPackU.h), optionally with a password
// and an archive comment. The dialog works on a clone of the map; the map in
// memory is never changed.

#include "storage/backup/mmPackU.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TfrmExportZipOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExportZipOptions(QWidget* aParent = nullptr);
    ~TfrmExportZipOptions() override;

    // Clones aMindMap, lists its linked files and shows the dialog modally.
    // False, nothing shown, when cloning fails (the error is shown).
    bool ShowForm(TMindMap* aMindMap);
    // The same without showing: the clone and the list (for ShowForm and tests).
    bool Prepare(TMindMap* aMindMap);

    // Called with the archive after a successful pack; when not set, the
    // export framework's finish dialog (open, show or e-mail it).
    static void SetFinishedHandler(std::function<void(const QString&)> aHandler);

    QListWidget* lbFiles = nullptr;
    QPlainTextEdit* Editor = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtPassword2 = nullptr;
    QCheckBox* chkTraditional = nullptr;
    QPushButton* btnPack = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnPackEmail = nullptr;

    TMindMap* ClonedMap() const { return FMap.get(); }
    // The archive written by the last successful pack.
    const QString& PackedFile() const { return FPackedFile; }

    // The "&Pack" button: checks the password, asks for the archive name,
    // packs; closes with OK on success.
    void Pack();

private:
    std::unique_ptr<TMindMap> FMap;
    QList<TmmPackFile> FFiles;
    QString FPackedFile;
};
