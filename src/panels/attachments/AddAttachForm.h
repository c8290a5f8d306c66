#pragma once

// "Attach A File To The Topic": an existing file (typed, chosen, dropped or
// taken from the attachment history), or a new document made from one of the
// desktop's templates (the new-document type menu) under a name the person
// types. After OK, DiskFileName is the file to load and GetFileName the
// attachment's name.
//
// The dialog is created on first use and kept; its type menu is built once,
// when it is first shown.

#include "view/base/BaseDlgForm.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class TmmShellNewMenu;

class TfrmAddAttach : public TfrmBaseDlg {
    Q_OBJECT
public:
    explicit TfrmAddAttach(QWidget* aParent = nullptr);
    ~TfrmAddAttach() override;

    // The dialog kept between uses (created on the first call).
    static TfrmAddAttach* Get(QWidget* aParent);
    static TfrmAddAttach* Existing();

    QString HostFileName;
    QString DiskFileName;

    QString GetFileName() const;
    bool IsNewFile() const;
    bool EditNow() const;

    QRadioButton* rbExisting = nullptr;
    QRadioButton* rbNew = nullptr;
    QLineEdit* edtExistingFile = nullptr;
    QToolButton* btnHistory = nullptr;
    QMenu* pmHistory = nullptr;
    QPushButton* btnOpen = nullptr;
    QLineEdit* edtNewFileName = nullptr;
    QToolButton* btnFileType = nullptr;
    TmmShellNewMenu* pmFileType = nullptr;
    QCheckBox* chkEditNow = nullptr;

    // Builds the type menu (once) and picks the default type.
    void PrepareFileTypes();
    void ChooseType(int aIndex);
    int ChosenType() const;
    void FillHistoryMenu();
    void ChooseExistingFile();

protected:
    void showEvent(QShowEvent* aEvent) override;
    void done(int aResult) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void dragEnterEvent(QDragEnterEvent* aEvent) override;
    void dropEvent(QDropEvent* aEvent) override;

private:
    void UpdateEnabled();
    void TakeExistingFile(const QString& aPath);

    bool FTypesBuilt = false;
    QString FCreatedExt;
};
