#pragma once

// The dialogs of a document export: the scope (whole map or the selected
// branch), the options of the exporters that have some, and the finish
// dialog every export and pack shows for the file it wrote. TmtShellExportUi
// is the export framework's UI (ImtExportUi) built from them; the shell
// registers it for the life of the main window.
//
// GUI thread only.

#include "export/mtNewExportMgrU.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Export Scope": the whole map (item 0, selected at first) or the selected
// branch (item 1), with or without its subtopics.
class TfrmSelectExportScope : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectExportScope(QWidget* aParent = nullptr);

    // 0: the entire map; 1: the selected branch.
    int ScopeIndex() const;
    // "Include all subtopics of this branch" (meaningful for item 1).
    bool IncludeSubtopics() const;

    QRadioButton* radEntireMap = nullptr;
    QRadioButton* radSelectedBranch = nullptr;
    QCheckBox* chkIncludeSubtopics = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void UpdateState();
};

// "Export Options": the base of the exporters' options dialogs. LoadOptions
// fills the controls from an options object, SaveOptions writes them back;
// QueryUserOptionsInput runs the dialog modally between the two.
class TfrmBaseExportOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBaseExportOptions(QWidget* aParent = nullptr);

    virtual void LoadOptions(const TBaseExportOptions& aOptions);
    virtual void SaveOptions(TBaseExportOptions& aOptions) const;
    // Load, show modally, and on "&Export Now" save; false when cancelled
    // (aOptions unchanged then).
    bool QueryUserOptionsInput(TBaseExportOptions& aOptions);

    QPushButton* btnExport = nullptr;
    QPushButton* btnCancel = nullptr;

    // "Export Now" starts the export: the keys typed from the answer on
    // come after it, to the window behind the dialog.
    void done(int aResult) override;

protected:
    // The layout the derived dialogs put their controls into (above the buttons).
    class QVBoxLayout* FContent = nullptr;
};

// The options of the Word, RTF and web-page exports: the map picture at the
// beginning, topic documents, notes. GenerateTOC has no control and is kept.
class TfrmDocExportOptions : public TfrmBaseExportOptions {
    Q_OBJECT
public:
    explicit TfrmDocExportOptions(QWidget* aParent = nullptr);
    void LoadOptions(const TBaseExportOptions& aOptions) override;
    void SaveOptions(TBaseExportOptions& aOptions) const override;

    QCheckBox* chkIncludeMap = nullptr;
    QCheckBox* chkIncludeDocument = nullptr;
    QCheckBox* chkIncludeNotes = nullptr;
};

// "Export/Save Finished": the written file with Open Folder, Open File,
// Email File and Close. Esc closes it; ClosedBy says which button did.
class TfrmFinishExportDlg : public QDialog {
    Q_OBJECT
public:
    enum TCloseButton { cbNone, cbOpenFolder, cbOpenFile, cbEmailFile, cbClose };

    TfrmFinishExportDlg(QWidget* aParent, const QString& aFileName, const QStringList& aRemarks);
    TCloseButton ClosedBy() const { return FClosedBy; }

    QLabel* lblFileName = nullptr;
    QLabel* lblRemarks = nullptr;
    QPushButton* btnOpenFolder = nullptr;
    QPushButton* btnOpenFile = nullptr;
    QPushButton* btnEmailFile = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void CloseWith(TCloseButton aButton);
    TCloseButton FClosedBy = cbNone;
};

// What the finish dialog's buttons do with the file (the file exists when
// called). Tests replace them; the defaults open the file in its program,
// show it in the file manager, and hand it to the mail program.
struct TmtFinishExportActions {
    std::function<void(const QString&)> OpenFile;
    std::function<void(const QString&)> OpenFolder;
    std::function<void(const QString&)> EmailFile;
    static TmtFinishExportActions Defaults();
};

// Shows the finish dialog for aFileName modally (busy state off) and runs
// the chosen button's action when the file exists. Errors are shown.
TfrmFinishExportDlg::TCloseButton ShowFinishExportDlg(QWidget* aParent, const QString& aFileName,
    const QStringList& aRemarks, const TmtFinishExportActions& aActions = TmtFinishExportActions::Defaults());

// The export framework's UI on widgets: the save dialog and the overwrite
// question through the program's UI service, the options dialog of the type,
// and the finish dialog.
class TmtShellExportUi final : public ImtExportUi {
public:
    explicit TmtShellExportUi(QWidget* aParent = nullptr)
        : FParent(aParent)
    {
    }
    ~TmtShellExportUi() override;
    TmtShellExportUi(const TmtShellExportUi&) = delete;
    TmtShellExportUi& operator=(const TmtShellExportUi&) = delete;
    QString AskSaveFileName(const QString& aDefaultName, const QString& aFilter) override;
    bool ConfirmOverwrite(const QString& aText) override;
    bool QueryUserOptionsInput(TNewExportType aType, TBaseExportOptions& aOptions) override;
    void ShowFinishExportDlg(const QString& aFileName, const QStringList& aRemarks) override;

    // Tests replace the finish buttons' actions.
    TmtFinishExportActions FinishActions = TmtFinishExportActions::Defaults();

private:
    QWidget* FParent;
    // The options dialog of the last export, hidden once answered; kept
    // until the next export (see QueryUserOptionsInput).
    QPointer<TfrmBaseExportOptions> FOptions;
};
