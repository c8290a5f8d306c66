/*
 * Lets the user pick a file on disk or create a new document from a menu of file types, and leaves
 * the resulting path in DiskFileName. One dialog object is shared and reused: each show clears the
 * previous result and the two text fields, and the first show also builds the type menu. The radio
 * pair decides which half is live, and the same choice steers validation and GetFileName. Closing
 * with result 1 runs the checks in done, which keeps the dialog open until a usable file exists;
 * callers read the result after that.
 */
#include "panels/attachments/AddAttachForm.h"

#include "common/MyUtils.h"
#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "kz/mtUiServices.h"
#include "model/topic/mmHyperlinkU.h"
#include "panels/links/mtLinkPanelHooksU.h"
#include "panels/newdoc/mmShellNewMenuU.h"
#include "panels/richtext/mtRichTextUiU.h"

#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

constexpr int icAttachHistory = 0xF02DA;
// Becomes null by itself when the dialog is destroyed, for instance along with its parent, so Get
// then builds a new one instead of returning a dangling pointer.
QPointer<TfrmAddAttach> gAddAttachInstance;

} // namespace

TfrmAddAttach::TfrmAddAttach(QWidget* aParent)
    : TfrmBaseDlg(aParent)
{
    setObjectName(QStringLiteral("frmAddAttach"));
    setWindowTitle(GetLangStr(QStringLiteral("s_AddAttach_Caption")));
    setAcceptDrops(true);
    QWidget* area = ContentArea();
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(ScaleControlSize(10), ScaleControlSize(8), ScaleControlSize(10), 0);

    rbExisting = new QRadioButton(GetLangStr(QStringLiteral("s_AddAttach_Existing")), area);
    rbExisting->setObjectName(QStringLiteral("rbExisting"));
    rbExisting->setChecked(true);
    grid->addWidget(rbExisting, 0, 0, 1, 4);
    edtExistingFile = new QLineEdit(area);
    edtExistingFile->setObjectName(QStringLiteral("edtExistingFile"));
    // With its own drop handling off, the field lets a drag pass up to the dialog, whose dropEvent
    // takes the file; otherwise the edit would insert the dropped text itself.
    edtExistingFile->setAcceptDrops(false);
    btnHistory = new QToolButton(area);
    btnHistory->setObjectName(QStringLiteral("btnHistory"));
    btnHistory->setIcon(RichTextUi::Icon(icAttachHistory));
    btnHistory->setToolTip(GetLangStr(QStringLiteral("s_HistoryButtonHint")));
    btnHistory->setPopupMode(QToolButton::InstantPopup);
    pmHistory = new QMenu(btnHistory);
    pmHistory->setObjectName(QStringLiteral("pmHistory"));
    btnHistory->setMenu(pmHistory);
    btnOpen = new QPushButton(GetLangStr(QStringLiteral("s_AddAttach_Open")), area);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    // Keeps Enter from pressing this button and opening the file chooser.
    btnOpen->setAutoDefault(false);
    grid->addWidget(edtExistingFile, 1, 1, 1, 1);
    grid->addWidget(btnHistory, 1, 2);
    grid->addWidget(btnOpen, 1, 3);

    rbNew = new QRadioButton(GetLangStr(QStringLiteral("s_AddAttach_New")), area);
    rbNew->setObjectName(QStringLiteral("rbNew"));
    grid->addWidget(rbNew, 2, 0, 1, 4);
    grid->addWidget(new QLabel(GetLangStr(QStringLiteral("s_AddAttach_FileName")), area), 3, 1, 1, 3);
    edtNewFileName = new QLineEdit(area);
    edtNewFileName->setObjectName(QStringLiteral("edtNewFileName"));
    grid->addWidget(edtNewFileName, 4, 1, 1, 3);
    grid->addWidget(new QLabel(GetLangStr(QStringLiteral("s_AddAttach_SelectType")), area), 5, 1, 1, 3);
    btnFileType = new QToolButton(area);
    btnFileType->setObjectName(QStringLiteral("btnFileType"));
    btnFileType->setPopupMode(QToolButton::InstantPopup);
    btnFileType->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnFileType->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // -1 means no type chosen. It must be set here, because an unset property would read as 0
    // through toInt and pass for the first type.
    btnFileType->setProperty("typeIndex", -1);
    pmFileType = new TmmShellNewMenu(btnFileType);
    pmFileType->WarnOnOverwrite = false;
    btnFileType->setMenu(pmFileType);
    grid->addWidget(btnFileType, 6, 1, 1, 3);
    chkEditNow = new QCheckBox(GetLangStr(QStringLiteral("s_AddAttach_EditNow")), area);
    chkEditNow->setObjectName(QStringLiteral("chkEditNow"));
    grid->addWidget(chkEditNow, 7, 0, 1, 4);
    grid->setColumnMinimumWidth(0, ScaleControlSize(18));
    grid->setColumnStretch(1, 1);

    connect(rbExisting, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    connect(rbNew, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    connect(btnOpen, &QPushButton::clicked, this, &TfrmAddAttach::ChooseExistingFile);
    connect(pmHistory, &QMenu::aboutToShow, this, &TfrmAddAttach::FillHistoryMenu);
    for (QLineEdit* e : { edtExistingFile, edtNewFileName })
        e->installEventFilter(this);
    setMinimumWidth(ScaleControlSize(520));
    resize(ScaleControlSize(520), sizeHint().height());
}

TfrmAddAttach::~TfrmAddAttach() = default;

// aParent counts only when the dialog is created; later calls return the existing object with the
// parent it already has.
TfrmAddAttach* TfrmAddAttach::Get(QWidget* aParent)
{
    if (!gAddAttachInstance)
        gAddAttachInstance = new TfrmAddAttach(aParent);
    return gAddAttachInstance;
}

// Null when no dialog has been created or it has been destroyed; never creates one.
TfrmAddAttach* TfrmAddAttach::Existing() { return gAddAttachInstance; }

// The name to show for the attachment, which for a new file differs from the name on disk: typing
// "Notes" with type ".txt" gives "Notes.txt" while DiskFileName points at a temporary name. The
// extension is known only after done has created the document.
QString TfrmAddAttach::GetFileName() const
{
    if (IsNewFile())
        return edtNewFileName->text().trimmed() + FCreatedExt;
    return QFileInfo(DiskFileName).fileName();
}

bool TfrmAddAttach::IsNewFile() const { return rbNew->isChecked(); }

bool TfrmAddAttach::EditNow() const { return chkEditNow->isChecked(); }

// An index into pmFileType->Items(), or -1.
int TfrmAddAttach::ChosenType() const { return btnFileType->property("typeIndex").toInt(); }

void TfrmAddAttach::UpdateEnabled()
{
    const bool existing = rbExisting->isChecked();
    edtExistingFile->setEnabled(existing);
    btnHistory->setEnabled(existing);
    btnOpen->setEnabled(existing);
    edtNewFileName->setEnabled(!existing);
    btnFileType->setEnabled(!existing && ChosenType() >= 0);
    // Focus moves only in a visible dialog, to the field of the half just enabled.
    if (isVisible())
        (existing ? edtExistingFile : edtNewFileName)->setFocus(Qt::OtherFocusReason);
}

// Clears what the last use left behind, since the object is shared; a stale FCreatedExt would
// otherwise end up in GetFileName. The radio choice, the check box and the chosen type are kept.
// The prompts are real text in the fields, so done has to reject them as input.
void TfrmAddAttach::showEvent(QShowEvent* aEvent)
{
    DiskFileName.clear();
    FCreatedExt.clear();
    edtExistingFile->setText(GetLangStr(QStringLiteral("s_EnterFileNameOrDrag")));
    edtNewFileName->setText(GetLangStr(QStringLiteral("s_EnterNewFileName")));
    edtExistingFile->setCursorPosition(0);
    edtNewFileName->setCursorPosition(0);
    PrepareFileTypes();
    TfrmBaseDlg::showEvent(aEvent);
    // Comes after PrepareFileTypes, because the type button's state depends on whether a type was
    // chosen.
    UpdateEnabled();
}

void TfrmAddAttach::PrepareFileTypes()
{
    // Building twice would connect the menu items again. An empty list counts as built too and is
    // not retried.
    if (FTypesBuilt)
        return;
    FTypesBuilt = true;
    pmFileType->RebuildMenu();
    const QList<TmmShellNewMenuItem*> items = pmFileType->Items();
    int def = -1;
    // The order is the preference: the first extension with a match ends the search. With items
    // .txt, .doc the .doc pass sets def to 1 and .txt is never tried; if several items share the
    // extension, the last wins. With no match the first item is used.
    for (const char* ext : { ".doc", ".txt", ".vbrk" }) {
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->ShellNewInfo()->Extension == QLatin1String(ext))
                def = i;
        if (def >= 0)
            break;
    }
    // The captured index is looked up again in Items() on each click, so the list must keep its
    // order after this point.
    for (int i = 0; i < items.size(); ++i)
        connect(items[i], &QAction::triggered, this, [this, i] { ChooseType(i); });
    rbNew->setEnabled(!items.isEmpty());
    if (def < 0 && !items.isEmpty())
        def = 0;
    if (def >= 0) {
        ChooseType(def);
    } else {
        // With no types to offer, the new-file half is switched off and the existing-file half
        // selected.
        btnFileType->setText(GetLangStr(QStringLiteral("s_AddAttach_NotAvailable")));
        rbNew->setChecked(false);
        rbExisting->setChecked(true);
        rbNew->setEnabled(false);
    }
    UpdateEnabled();
}

// Stores the index that ChosenType reads back. An index out of range leaves the previous choice as
// it was.
void TfrmAddAttach::ChooseType(int aIndex)
{
    const QList<TmmShellNewMenuItem*> items = pmFileType->Items();
    if (aIndex < 0 || aIndex >= items.size())
        return;
    btnFileType->setText(items[aIndex]->text());
    btnFileType->setIcon(items[aIndex]->icon());
    btnFileType->setProperty("typeIndex", aIndex);
    if (isVisible())
        edtNewFileName->setFocus(Qt::OtherFocusReason);
}

void TfrmAddAttach::TakeExistingFile(const QString& aPath)
{
    // A map may not be attached to itself. Canonical paths resolve links and ".." parts, so two
    // spellings of one file compare equal. An empty HostFileName skips the test.
    if (!HostFileName.isEmpty()
        && QFileInfo(aPath).canonicalFilePath() == QFileInfo(HostFileName).canonicalFilePath()) {
        mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("s_CantAttachSelfMap")));
        return;
    }
    edtExistingFile->setText(aPath);
    AddLinkHistory(ImtLinkPanelServices::hAttachments, aPath);
}

void TfrmAddAttach::ChooseExistingFile()
{
    const QString current = edtExistingFile->text().trimmed();
    // The field may still hold the prompt, so its text is passed on only when it names a real
    // file.
    const QString file = UiService().GetOpenFileName(GetLangStr(QStringLiteral("s_AddAttach_Caption")),
        QFileInfo(current).isFile() ? current : QString(), QStringLiteral("*"));
    if (!file.isEmpty() && QFileInfo(file).isFile())
        TakeExistingFile(file);
}

// An entry goes straight into the field without the checks of TakeExistingFile; done makes them on
// closing.
void TfrmAddAttach::FillHistoryMenu()
{
    ::FillHistoryMenu(pmHistory, ImtLinkPanelServices::hAttachments,
        [this](const QString& aEntry) { edtExistingFile->setText(aEntry); });
}

// Returning without calling the base method keeps the dialog open. Any result other than 1 closes
// it without checks, leaving DiskFileName as it is.
void TfrmAddAttach::done(int aResult)
{
    if (aResult != 1) {
        TfrmBaseDlg::done(aResult);
        return;
    }
    if (rbExisting->isChecked()) {
        const QString path = edtExistingFile->text().trimmed();
        // Also catches an empty field, the untouched prompt and folders. It precedes the
        // self-attach test because canonicalFilePath is empty for a missing file.
        if (!QFileInfo(path).isFile()) {
            mtHelper->MsgBox(GetLangStr(QStringLiteral("s_FileNotExist")));
            edtExistingFile->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (!HostFileName.isEmpty()
            && QFileInfo(path).canonicalFilePath() == QFileInfo(HostFileName).canonicalFilePath()) {
            mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("s_CantAttachSelfMap")));
            edtExistingFile->setFocus(Qt::OtherFocusReason);
            return;
        }
        DiskFileName = path;
    } else {
        const QString name = edtNewFileName->text().trimmed();
        if (name == GetLangStr(QStringLiteral("s_EnterNewFileName")) || name.isEmpty()) {
            mtHelper->MsgBox(GetLangStr(QStringLiteral("s_PlzInputFileName")));
            edtNewFileName->setFocus(Qt::OtherFocusReason);
            return;
        }
        // A name passes only if cleaning it changes nothing, so the user is told instead of
        // getting an altered name.
        if (TmtHelperFiles::GetValidFileName(name, QStringLiteral("_"), true) != name
            || name == QLatin1String(".") || name == QLatin1String("..")) {
            mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("s_InvalidFilename")));
            edtNewFileName->setFocus(Qt::OtherFocusReason);
            return;
        }
        const QList<TmmShellNewMenuItem*> items = pmFileType->Items();
        const int type = ChosenType();
        if (type < 0 || type >= items.size()) {
            mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("s_CannotCreateDoc")));
            return;
        }
        TmmShellNewItem* info = items[type]->ShellNewInfo();
        // A new name of its own in the temporary folder: the document never
        // meets another file.
        const QFileInfo temp(TmtHelperFiles::GetTempFileName(QString()));
        // The typed name is not used on disk; it serves only in GetFileName.
        const QString made = info->CreateNewDocument(pmFileType, temp.absolutePath(), temp.fileName());
        if (made.isEmpty() || !QFileInfo(made).isFile()) {
            mtHelper->MsgBoxErr(
                GetLangStrFmt(QStringLiteral("s_ErrCreateDocOfType"), { items[type]->text() }));
            return;
        }
        // Set only once the document exists, so a failed attempt leaves both members untouched.
        FCreatedExt = info->Extension;
        DiskFileName = made;
    }
    TfrmBaseDlg::done(aResult);
}

bool TfrmAddAttach::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aEvent->type() == QEvent::FocusIn || aEvent->type() == QEvent::MouseButtonDblClick)
        if (auto* e = qobject_cast<QLineEdit*>(aWatched)) {
            // Selecting waits until the current event has been handled, since the mouse press that
            // gave the focus would otherwise place the cursor and drop the selection. Passing e as
            // context cancels the call if the field is destroyed first.
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
        }
    return TfrmBaseDlg::eventFilter(aWatched, aEvent);
}

void TfrmAddAttach::dragEnterEvent(QDragEnterEvent* aEvent)
{
    // Accepts any URL here; whether one is a local file is decided on the drop.
    if (aEvent->mimeData()->hasUrls()) {
        aEvent->setDropAction(Qt::CopyAction);
        aEvent->accept();
    }
}

void TfrmAddAttach::dropEvent(QDropEvent* aEvent)
{
    // Only the first local file is taken, the others are ignored. Without a local file the event
    // is left unaccepted and the dialog unchanged.
    for (const QUrl& url : aEvent->mimeData()->urls())
        if (url.isLocalFile()) {
            aEvent->setDropAction(Qt::CopyAction);
            aEvent->accept();
            rbExisting->setChecked(true);
            TakeExistingFile(url.toLocalFile());
            return;
        }
}
