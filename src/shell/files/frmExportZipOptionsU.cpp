/*
 * Packs a clone of a map and the files it links to into one archive. Prepare has to come before
 * Pack: it makes the clone and fills FFiles and the visible list in the same order. Pack checks
 * the password, asks for the archive name, copies the ticks into FFiles by row number and writes
 * the archive. On success it closes the dialog and passes the path to the handler shared by all
 * instances, or to the export finish dialog if none is set.
 */
#include "shell/files/frmExportZipOptionsU.h"
#include "kz/KzWaitCursorU.h"

#include "common/MyUtilsLang.h"
#include "export/mtNewExportMgrU.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/mtTextEditsU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "storage/mmXmlStorerU.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Compared with QString::size(), so it counts UTF-16 code units, not bytes.
constexpr int MaxCommentLength = 65536;

// A static inside a function is created on first use, so a handler can be set before any dialog
// exists.
std::function<void(const QString&)>& FinishedHandler()
{
    static std::function<void(const QString&)> h;
    return h;
}

}

// FMap starts as an empty map, so ClonedMap() is not null even before Prepare.
TfrmExportZipOptions::TfrmExportZipOptions(QWidget* aParent)
    : QDialog(aParent)
    , FMap(std::make_unique<TMindMap>(true, true))
{
    setWindowTitle(tr("Pack and/or Email"));
    auto* lay = new QVBoxLayout(this);
    auto* intro = new QLabel(
        tr("Pack the map with all linked files into a single zip archive for easy distribution."), this);
    intro->setWordWrap(true);
    lay->addWidget(intro);
    lay->addWidget(new QLabel(tr("Select linked files to pack"), this));
    lbFiles = new QListWidget(this);
    lay->addWidget(lbFiles, 2);
    lay->addWidget(new QLabel(tr("Comments for the zip archive (optional)"), this));
    Editor = new TmtPlainTextEdit(this);
    Editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // setPlainText() emits textChanged again, and the second pass ends the recursion: 65540 units
    // are cut to 65536, and 65536 is no longer greater than the limit.
    connect(Editor, &QPlainTextEdit::textChanged, this, [this]() {
        const QString t = Editor->toPlainText();
        if (t.size() > MaxCommentLength)
            Editor->setPlainText(t.left(MaxCommentLength));
    });
    lay->addWidget(Editor, 1);
    auto* form = new QFormLayout;
    edtPassword = new QLineEdit(this);
    edtPassword2 = new QLineEdit(this);
    // Passwords are not shown on screen.
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword2->setEchoMode(QLineEdit::Password);
    form->addRow(tr("Password (optional)"), edtPassword);
    form->addRow(tr("Confirm password"), edtPassword2);
    lay->addLayout(form);
    chkTraditional = new QCheckBox(GetLangStr(QStringLiteral("s_PackTraditional")), this);
    lay->addWidget(chkTraditional);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The doubled && shows one ampersand; the single & marks the shortcut letter.
    btnPackEmail = new QPushButton(tr("Pack && &Email"), this);
    btnPackEmail->setVisible(false);
    btnPack = new QPushButton(tr("&Pack"), this);
    btnPack->setDefault(true);
    btnClose = new QPushButton(tr("&Close"), this);
    buttons->addWidget(btnPackEmail);
    buttons->addWidget(btnPack);
    buttons->addWidget(btnClose);
    lay->addLayout(buttons);
    connect(btnPack, &QPushButton::clicked, this, &TfrmExportZipOptions::Pack);
    connect(btnPackEmail, &QPushButton::clicked, this, &TfrmExportZipOptions::Pack);
    connect(btnClose, &QPushButton::clicked, this, &TfrmExportZipOptions::reject);
    resize(560, 480);
}

// Defined here, where TMindMap.h is included, because unique_ptr needs the complete type to delete
// the clone.
TfrmExportZipOptions::~TfrmExportZipOptions() = default;

void TfrmExportZipOptions::SetFinishedHandler(std::function<void(const QString&)> aHandler)
{
    // Setting an empty function brings the finish dialog back.
    FinishedHandler() = std::move(aHandler);
}

bool TfrmExportZipOptions::Prepare(TMindMap* aMindMap)
{
    try {
        // A fresh map for each call, so nothing of an earlier clone is left in it.
        FMap = std::make_unique<TMindMap>(true, true);
        if (!TmmXmlStorer().CloneMindMap(aMindMap, FMap.get()))
            return false;
    } catch (const std::exception& e) {
        UiService().MessageBox(QString::fromUtf8(e.what()), QString(), MB_OK | MB_ICONERROR);
        return false;
    }
    // Must precede the collecting of files, which is given this name; Pack later takes the
    // starting folder from it too.
    FMap->SetFileName(aMindMap->GetFileName());
    FFiles = MmCollectPackFiles(FMap.get(), FMap->GetFileName());
    lbFiles->clear();
    // Row i stands for FFiles[i], and Pack relies on it: sorting or filtering the list would tick
    // the wrong files. Each item is owned by the list, and only its caption uses native
    // separators.
    for (const TmmPackFile& f : std::as_const(FFiles)) {
        auto* item = new QListWidgetItem(QDir::toNativeSeparators(f.Path), lbFiles);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    return true;
}

// True means that the dialog was shown, not that an archive was written; closing it without
// packing also returns true.
bool TfrmExportZipOptions::ShowForm(TMindMap* aMindMap)
{
    if (!Prepare(aMindMap))
        return false;
    exec();
    return true;
}

void TfrmExportZipOptions::Pack()
{
    // An empty password means none, and the confirmation is not compared then.
    if (!edtPassword->text().isEmpty() && edtPassword->text() != edtPassword2->text()) {
        UiService().MessageBox(
            GetLangStr(QStringLiteral("s_PasswordDoseNotMatch")), QString(), MB_OK | MB_ICONERROR);
        edtPassword2->setFocus();
        return;
    }
    const QString root
        = FMap->GetRootTopic() ? FMap->GetRootTopic()->GetText().join(QLatin1String("\r\n")) : QString();
    const QString dir = QFileInfo(FMap->GetFileName()).absolutePath();
    const QString target = UiService().GetSaveFileName(
        windowTitle(), QDir(dir).filePath(MmProposedPackName(root)), tr("Zip Archive (*.zip)"));
    if (target.isEmpty())
        return;
    for (int i = 0; i < lbFiles->count() && i < FFiles.size(); ++i)
        FFiles[i].Checked = lbFiles->item(i)->checkState() == Qt::Checked;
    TmmPackOptions o;
    o.TargetFile = target;
    o.Comment = Editor->toPlainText();
    o.Password = edtPassword->text();
    o.TraditionalEncryption = chkTraditional->isChecked();
    try {
        // The wait cursor lives only inside the try block, so it is gone before the error message
        // appears.
        TKzWaitCursor busy;
        MmPackMindMap(FMap.get(), FMap->GetFileName(), FFiles, o);
    } catch (const std::exception& e) {
        UiService().MessageBox(QString::fromUtf8(e.what()), QString(), MB_OK | MB_ICONERROR);
        // The dialog stays open with all its entries, so the person can try again with another
        // name or selection.
        return;
    }
    FPackedFile = target;
    // The dialog leaves the screen before the finish step runs. That step still runs inside this
    // slot, so ShowForm does not return until it is done.
    hide();
    accept();
    if (FinishedHandler())
        FinishedHandler()(target);
    else
        ExportUi().ShowFinishExportDlg(target, {});
}
