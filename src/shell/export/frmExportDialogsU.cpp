/*
 * Builds the export dialogs on Qt widgets and the object through which the export framework shows
 * them. A query for options creates the dialog that suits the export type, fills it from the
 * caller's options object and writes the controls back only after "Export Now". The finish dialog
 * merely records which button closed it; the free function ShowFinishExportDlg reads that
 * afterwards and runs the matching action. TmtShellExportUi owns the last options dialog and keeps
 * it until the next query or its own destruction.
 */
#include "shell/export/frmExportDialogsU.h"

#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "controller/mtControllerU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzSysUtils.h"
#include "kz/KzWaitU.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/KzUiUtils.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// ---- TfrmSelectExportScope ---------------------------------------------------------

TfrmSelectExportScope::TfrmSelectExportScope(QWidget* aParent)
    : QDialog(aParent)
{
    setWindowTitle(tr("Export Scope"));
    auto* lay = new QVBoxLayout(this);
    auto* group = new QGroupBox(tr("Select export scope"), this);
    auto* glay = new QVBoxLayout(group);
    radEntireMap = new QRadioButton(tr("&Export entire mind map"), group);
    radSelectedBranch = new QRadioButton(tr("Export &selected branch"), group);
    chkIncludeSubtopics = new QCheckBox(tr("Include all subtopics of this branch"), group);
    chkIncludeSubtopics->setToolTip(tr("Untick this if you want to export the selected document only"));
    glay->addWidget(radEntireMap);
    glay->addWidget(radSelectedBranch);
    auto* sub = new QHBoxLayout;
    sub->addSpacing(20);
    sub->addWidget(chkIncludeSubtopics);
    glay->addLayout(sub);
    lay->addWidget(group);
    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnOK->setDefault(true);
    lay->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(radEntireMap, &QRadioButton::toggled, this, &TfrmSelectExportScope::UpdateState);
    connect(radSelectedBranch, &QRadioButton::toggled, this, &TfrmSelectExportScope::UpdateState);
    // Already connected, so this runs UpdateState. The subtopics box is then ticked but disabled:
    // an untouched dialog answers ScopeIndex() 0 and IncludeSubtopics() true, and the second value
    // counts only with index 1.
    radEntireMap->setChecked(true);
    chkIncludeSubtopics->setChecked(true);
    UpdateState();
}

int TfrmSelectExportScope::ScopeIndex() const { return radSelectedBranch->isChecked() ? 1 : 0; }

bool TfrmSelectExportScope::IncludeSubtopics() const { return chkIncludeSubtopics->isChecked(); }

// One switch between the radio buttons toggles both and so calls this twice, which does no harm.
// Only the enabled state changes; the tick survives a change to the entire map and back.
void TfrmSelectExportScope::UpdateState() { chkIncludeSubtopics->setEnabled(radSelectedBranch->isChecked()); }

// ---- TfrmBaseExportOptions -------------------------------------------------------------

TfrmBaseExportOptions::TfrmBaseExportOptions(QWidget* aParent)
    : QDialog(aParent)
{
    setWindowTitle(tr("Export Options"));
    KzFitWindowToTitleWhenShown(this); // the window manager shows the whole title
    auto* lay = new QVBoxLayout(this);
    // Placed before the stretch and the button row, so controls that a derived constructor adds
    // later still land above the buttons.
    FContent = new QVBoxLayout;
    lay->addLayout(FContent);
    lay->addStretch(1);
    auto* buttons = new QDialogButtonBox(this);
    btnExport = buttons->addButton(tr("&Export Now"), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    btnExport->setDefault(true);
    lay->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The base has no controls, so loading and saving do nothing: an export type without its own
// dialog gets just the two buttons, and its options pass through unchanged.
void TfrmBaseExportOptions::LoadOptions(const TBaseExportOptions&) { }

void TfrmBaseExportOptions::SaveOptions(TBaseExportOptions&) const { }

// Both accept() and reject() end here, so the keyboard hold is taken for "Export Now" and left out
// for Cancel and Esc.
void TfrmBaseExportOptions::done(int aResult)
{
    // Named while the dialog still shows: the keyboard goes to the window
    // behind before the dialog closes.
    if (aResult == QDialog::Accepted)
        TKzWait::HoldInputTillEvents(windowHandle());
    QDialog::done(aResult);
}

// LoadOptions and SaveOptions are virtual and reach the derived dialog's controls because this
// runs after construction; called from the base constructor they would be the empty versions.
// aOptions must stay alive while exec() runs its nested event loop.
bool TfrmBaseExportOptions::QueryUserOptionsInput(TBaseExportOptions& aOptions)
{
    LoadOptions(aOptions);
    if (exec() != QDialog::Accepted)
        return false;
    SaveOptions(aOptions);
    return true;
}

TfrmDocExportOptions::TfrmDocExportOptions(QWidget* aParent)
    : TfrmBaseExportOptions(aParent)
{
    chkIncludeMap = new QCheckBox(tr("Include mindmap image at beginning"), this);
    chkIncludeDocument = new QCheckBox(tr("Include Document"), this);
    chkIncludeNotes = new QCheckBox(tr("Include Notes"), this);
    FContent->addWidget(chkIncludeMap);
    FContent->addWidget(chkIncludeDocument);
    FContent->addWidget(chkIncludeNotes);
    btnExport->setFocus();
}

void TfrmDocExportOptions::LoadOptions(const TBaseExportOptions& aOptions)
{
    chkIncludeMap->setChecked(aOptions.IncludeMapAtBeginning);
    chkIncludeDocument->setChecked(aOptions.IncludeDocument);
    chkIncludeNotes->setChecked(aOptions.IncludeNotes);
}

// The counterpart of LoadOptions, field by field. A box saved here but not loaded there would
// overwrite the caller's value with its own initial state, unticked.
void TfrmDocExportOptions::SaveOptions(TBaseExportOptions& aOptions) const
{
    aOptions.IncludeMapAtBeginning = chkIncludeMap->isChecked();
    aOptions.IncludeDocument = chkIncludeDocument->isChecked();
    aOptions.IncludeNotes = chkIncludeNotes->isChecked();
}

// ---- TfrmFinishExportDlg --------------------------------------------------------------------

TfrmFinishExportDlg::TfrmFinishExportDlg(
    QWidget* aParent, const QString& aFileName, const QStringList& aRemarks)
    : QDialog(aParent)
{
    setWindowTitle(tr("Export/Save Finished"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(tr("File Name:"), this));
    lblFileName = new QLabel(QDir::toNativeSeparators(aFileName), this);
    // Lets the person mark the path with the mouse and copy it.
    lblFileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblFileName->setWordWrap(true);
    QFont bold = lblFileName->font();
    bold.setBold(true);
    lblFileName->setFont(bold);
    lay->addWidget(lblFileName);
    // What the exporter left out (for instance topic documents it cannot write).
    lblRemarks = new QLabel(aRemarks.join(u'\n'), this);
    lblRemarks->setWordWrap(true);
    // A hidden label takes no room in the layout, so an export without remarks shows no gap here.
    lblRemarks->setVisible(!aRemarks.isEmpty());
    lay->addWidget(lblRemarks);
    lay->addStretch(1);
    auto* row = new QHBoxLayout;
    btnOpenFolder = new QPushButton(tr("Open &Folder"), this);
    btnOpenFile = new QPushButton(tr("&Open File"), this);
    btnEmailFile = new QPushButton(tr("&Email File"), this);
    btnClose = new QPushButton(tr("&Close"), this);
    // Object names let findChild and style sheets address the buttons whatever the translated
    // captions are.
    btnOpenFolder->setObjectName(QStringLiteral("btnOpenFolder"));
    btnOpenFile->setObjectName(QStringLiteral("btnOpenFile"));
    btnEmailFile->setObjectName(QStringLiteral("btnEmailFile"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    row->addWidget(btnOpenFolder);
    row->addWidget(btnOpenFile);
    row->addWidget(btnEmailFile);
    row->addStretch(1);
    row->addWidget(btnClose);
    lay->addLayout(row);
    btnOpenFile->setDefault(true);
    connect(btnOpenFolder, &QPushButton::clicked, this, [this] { CloseWith(cbOpenFolder); });
    connect(btnOpenFile, &QPushButton::clicked, this, [this] { CloseWith(cbOpenFile); });
    connect(btnEmailFile, &QPushButton::clicked, this, [this] { CloseWith(cbEmailFile); });
    connect(btnClose, &QPushButton::clicked, this, [this] { CloseWith(cbClose); });
    setMinimumWidth(460);
}

// Only the four buttons come through here. Esc and the window's close button go straight to
// reject(), so ClosedBy() then stays cbNone and not cbClose.
void TfrmFinishExportDlg::CloseWith(TCloseButton aButton)
{
    FClosedBy = aButton;
    if (aButton == cbClose)
        reject();
    else
        accept();
}

TmtFinishExportActions TmtFinishExportActions::Defaults()
{
    TmtFinishExportActions a;
    a.OpenFile = [](const QString& aFile) { ShellOpen(aFile, true, true); };
    a.OpenFolder = [](const QString& aFile) { TmtHelperFiles::SelectFileInExplorer(aFile); };
    a.EmailFile = [](const QString& aFile) {
        TmtApp::Instance().SetBusy(true);
        // The destructor ends the busy state on every way out, also when the mail call throws; the
        // exception then travels on to the catch in ShowFinishExportDlg.
        struct TOff {
            ~TOff() { TmtApp::Instance().SetBusy(false); }
        } off;
        TmtHelperFiles::EmailFileWithMAPI(aFile);
    };
    return a;
}

TfrmFinishExportDlg::TCloseButton ShowFinishExportDlg(QWidget* aParent, const QString& aFileName,
    const QStringList& aRemarks, const TmtFinishExportActions& aActions)
{
    if (TmtApp* app = TmtApp::AccessInstance(0))
        app->SetBusy(false);
    TfrmFinishExportDlg dlg(aParent, aFileName, aRemarks);
    dlg.exec();
    // The action runs only now, after exec() has returned and the dialog is hidden, so whatever it
    // opens does not compete with a modal window.
    const auto button = dlg.ClosedBy();
    // Checked after the dialog closes, because the file can be moved or deleted while it is open.
    // The button is still reported, but no action runs.
    if (!QFileInfo::exists(aFileName))
        return button;
    // An action left empty is skipped, since calling an empty std::function throws. An error
    // thrown by an action is shown here and does not reach the caller, who still gets the button.
    try {
        switch (button) {
        case TfrmFinishExportDlg::cbOpenFile:
            if (aActions.OpenFile)
                aActions.OpenFile(aFileName);
            break;
        case TfrmFinishExportDlg::cbOpenFolder:
            if (aActions.OpenFolder)
                aActions.OpenFolder(aFileName);
            break;
        case TfrmFinishExportDlg::cbEmailFile:
            if (aActions.EmailFile)
                aActions.EmailFile(aFileName);
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        UiService().MessageBox(QString::fromUtf8(e.what()), QString(), MB_OK | MB_ICONERROR);
    }
    return button;
}

// ---- TmtShellExportUi ------------------------------------------------------------------------

QString TmtShellExportUi::AskSaveFileName(const QString& aDefaultName, const QString& aFilter)
{
    // The export asks about replacing the file it writes: the dialog does not ask too.
    return UiService().GetSaveFileNameNoOverwritePrompt(QString(), aDefaultName, aFilter);
}

// Only OK counts as consent; any other answer keeps the existing file.
bool TmtShellExportUi::ConfirmOverwrite(const QString& aText)
{
    return UiService().MessageBox(aText, QString(), MB_OKCANCEL | MB_ICONWARNING) == mrOk;
}

// FOptions is a QPointer: if the parent widget was destroyed first and took the dialog with it,
// the pointer is null and the delete does nothing.
TmtShellExportUi::~TmtShellExportUi() { delete FOptions.data(); }

bool TmtShellExportUi::QueryUserOptionsInput(TNewExportType aType, TBaseExportOptions& aOptions)
{
    // The dialog of the previous export goes only now. Deleting it clears the QPointer, so at most
    // one options dialog exists per object.
    delete FOptions.data();
    // The three document formats share the dialog with the check boxes; other types get the plain
    // one. Options that a new type wants to offer need a case here, or its dialog stays empty.
    switch (aType) {
    case netDocx:
    case netRtf:
    case netHtml:
        FOptions = new TfrmDocExportOptions(FParent);
        break;
    default:
        FOptions = new TfrmBaseExportOptions(FParent);
        break;
    }
    // Keys typed at once after "Export Now" come after the export, as those
    // typed during it (the dialog's done). The dialog outlives its answer,
    // hidden, through the export: such keys may still come from the window
    // system naming the dialog, and go on from it to the window behind (the
    // map); the window system's keys for a window already destroyed would
    // be lost.
    return FOptions->QueryUserOptionsInput(aOptions);
}

// The leading :: is needed: inside the class the bare name finds this method, which does not take
// four arguments. The button that closed the dialog is not passed on.
void TmtShellExportUi::ShowFinishExportDlg(const QString& aFileName, const QStringList& aRemarks)
{
    ::ShowFinishExportDlg(FParent, aFileName, aRemarks, FinishActions);
}
