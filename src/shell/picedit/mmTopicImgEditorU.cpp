/*
 * Hands a topic's picture to an outside program as a temporary PNG and takes the result back.
 * EditImage runs the whole course: StartEditing writes the file, notes its bytes, time and size,
 * and starts the program; exec then waits while the timer calls CheckFile, which only updates the
 * status text. Closing goes through done, where an accepted close calls TakeDrawing, which uses
 * the file only if its bytes differ from those first written. FTaken carries the outcome back to
 * EditImage.
 */
#include "shell/picedit/mmTopicImgEditorU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "controller/mtAppIconsU.h"
#include "controller/mtControllerU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzShellLauncherU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mtBitmap32U.h"
#include "platform/mtIniFileU.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

TfrmTopicImgEditor::TfrmTopicImgEditor(QWidget* aParent, TmmTopic* aTopic)
    : TfrmBaseDlg(aParent)
    , FTopic(aTopic)
{
    setObjectName(QStringLiteral("frmTopicImgEditor"));
    setWindowTitle(aTopic ? aTopic->GetText().join(QLatin1Char(' ')).trimmed()
                          : GetLangStr(QStringLiteral("sTopicImgEditorCaption")));
    auto* lay = new QVBoxLayout(ContentArea());
    FLblHint = new QLabel(GetLangStr(QStringLiteral("sTopicImgEditorHint")), ContentArea());
    FLblHint->setObjectName(QStringLiteral("lblHint"));
    FLblHint->setWordWrap(true);
    FLblStatus = new QLabel(GetLangStr(QStringLiteral("sTopicImgEditorWaiting")), ContentArea());
    FLblStatus->setObjectName(QStringLiteral("lblStatus"));
    FLblStatus->setWordWrap(true);
    lay->addWidget(FLblHint);
    lay->addWidget(FLblStatus);
    btnOK()->setText(GetLangStr(QStringLiteral("sTopicImgEditorDone")));
    setMinimumWidth(ScaleControlSize(420));
    FTimer = new QTimer(this);
    FTimer->setInterval(500);
    connect(FTimer, &QTimer::timeout, this, &TfrmTopicImgEditor::CheckFile);
}

TfrmTopicImgEditor::~TfrmTopicImgEditor()
{
    if (FProcess && FProcess->state() != QProcess::NotRunning) {
        // The program keeps running on its own; only our watch ends.
        FProcess->disconnect(this);
        // Without a parent the QProcess is not deleted with this dialog, which would kill the
        // program; it deletes itself once the program has finished.
        FProcess->setParent(nullptr);
        QObject::connect(FProcess.data(), &QProcess::finished, FProcess.data(), &QObject::deleteLater);
    }
}

// An empty result, also given when the settings file does not exist, makes StartEditing use the
// desktop's program.
QString TfrmTopicImgEditor::EditorCommand()
{
    const QString file = GetAppSetting().FileName();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return QString();
    const TmtIniFile ini(file);
    return ini
        .ReadString(QString::fromLatin1(AppSettingSection), QStringLiteral("TopicImageEditor"), QString())
        .trimmed();
}

bool TfrmTopicImgEditor::StartEditing()
{
    FError.clear();
    if (!FTopic)
        return false;
    FTempDir = std::make_unique<QTemporaryDir>();
    if (!FTempDir->isValid()) {
        FError = FTempDir->errorString();
        return false;
    }
    FTempFile = FTempDir->filePath(QStringLiteral("topic-picture.png"));
    QImage img;
    if (FTopic->HasImage() && !FTopic->GetImage()->Bitmap()->Empty())
        img = FTopic->GetImage()->Bitmap()->Image();
    else {
        // A white page of the default display size to draw on.
        const TSize sz = GetAppSetting().DefaultTopicImgDisplaySize;
        // At least 1 by 1 pixel, because a QImage with a zero side is null and could not be saved.
        img = QImage(std::max(1, int(sz.cx)), std::max(1, int(sz.cy)), QImage::Format_ARGB32);
        img.fill(Qt::white);
    }
    {
        QFile f(FTempFile);
        if (!f.open(QIODevice::WriteOnly) || !img.save(&f, "PNG")) {
            FError = f.errorString();
            return false;
        }
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // The bytes are read back from disk rather than taken from the image, so FileChanged compares
    // one file content with another.
    QFile back(FTempFile);
    if (back.open(QIODevice::ReadOnly))
        FWritten = back.readAll();
    const QFileInfo fi(FTempFile);
    FLastSeen = fi.lastModified();
    FLastSize = fi.size();

    const QString command = EditorCommand();
    if (command.isEmpty()) {
        if (!KzShellLauncher().OpenUrl(QUrl::fromLocalFile(FTempFile))) {
            FError = FTempFile;
            return false;
        }
    } else {
        // A command such as paint --open %f gives the program paint with the arguments --open and
        // the file path; without %f the path is added last.
        QStringList args = QProcess::splitCommand(command);
        if (args.isEmpty()) {
            FError = command;
            return false;
        }
        const QString program = args.takeFirst();
        bool placed = false;
        for (QString& a : args)
            if (a.contains(QLatin1String("%f"))) {
                // The path goes in after the split, so spaces in it cannot break it into several
                // arguments.
                a.replace(QLatin1String("%f"), FTempFile);
                placed = true;
            }
        if (!placed)
            args << FTempFile;
        auto* p = new QProcess(this);
        p->setProgram(program);
        p->setArguments(args);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        connect(p, &QProcess::finished, this, [this] {
            // The program is done: what it saved goes in, and the window
            // closes (from its own event loop, which may not run yet).
            QTimer::singleShot(0, this, [this] {
                // done may already have closed the window when this queued call runs, so it must
                // not accept a second time.
                if (!FFinishing) {
                    CheckFile();
                    accept();
                }
            });
        });
        p->start();
        if (!p->waitForStarted(5000)) {
            FError = program + QStringLiteral(": ") + p->errorString();
            // Deleted before FProcess is set, so after a failed start neither EditorRunning nor
            // the destructor sees this process.
            delete p;
            return false;
        }
        FProcess = p;
    }
    FTimer->start();
    return true;
}

bool TfrmTopicImgEditor::EditorRunning() const
{
    return FProcess && FProcess->state() != QProcess::NotRunning;
}

// Compares contents, not time stamps: a program that saves the same bytes again counts as no
// change. A file that cannot be opened also gives False.
bool TfrmTopicImgEditor::FileChanged() const
{
    QFile f(FTempFile);
    if (FTempFile.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    return f.readAll() != FWritten;
}

void TfrmTopicImgEditor::CheckFile()
{
    const QFileInfo fi(FTempFile);
    if (!fi.exists())
        return;
    // Time and size are tested first, so the timer reads the whole file only after one of them has
    // changed.
    if (fi.lastModified() == FLastSeen && fi.size() == FLastSize)
        return;
    FLastSeen = fi.lastModified();
    FLastSize = fi.size();
    if (FileChanged())
        FLblStatus->setText(GetLangStrFmt(QStringLiteral("sTopicImgEditorSaved"),
            { QLocale().toString(FLastSeen.time(), QLocale::ShortFormat) }));
}

void TfrmTopicImgEditor::TakeDrawing()
{
    if (FTaken || !FTopic || !FileChanged())
        return;
    QString err;
    const QImage drawn = TmtBitmap32::ReadPictureFile(FTempFile, &err);
    if (drawn.isNull()) {
        // Half-written or not a picture: the topic keeps what it had.
        mtHelper->MsgBoxErr(GetLangStrFmt(QStringLiteral("sTopicImgEditorUnreadable"), { err }));
        return;
    }
    auto bmp = std::make_unique<TmtBitmap32>();
    bmp->SetImage(drawn);
    TmmTopicImage picture;
    picture.SetBitmap(std::move(bmp));
    // An old picture with a valid size passes its display size on, so a drawing with other pixel
    // dimensions still takes up the same space in the topic.
    if (const TmmTopicImage* old = FTopic->GetImage(); old && old->Width() > 0 && old->Height() > 0) {
        picture.SetWidth(old->Width());
        picture.SetHeight(old->Height());
    } else
        picture.ShrinkDisplaySizeToDefault();
    TmtApp& app = TmtApp::Instance();
    // The picture goes to the topic this window was opened for.
    if (app.GetLastSelectedTopic() != FTopic || !app.IsSingleTopicSelectedOnMindMapView())
        return;
    // AddImageToTopic is given only the picture and no topic, which is why the selection is
    // checked first. Its result decides what EditImage returns.
    FTaken = app.Icons().AddImageToTopic(&picture);
}

// Both accept and reject of the dialog end here. FFinishing makes the close final once the
// question is passed, so a later call cannot take the drawing again.
void TfrmTopicImgEditor::done(int aResult)
{
    if (FFinishing)
        return;
    if (aResult != QDialog::Accepted && EditorRunning()
        && !mtHelper->MsgBoxConfirm(GetLangStr(QStringLiteral("sCmfPaintIsClose"))))
        return;
    FFinishing = true;
    FTimer->stop();
    if (aResult == QDialog::Accepted) {
        // An exception is reported but goes no further, so the window still closes.
        try {
            TakeDrawing();
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TfrmTopicImgEditor.TakeDrawing"));
        }
    }
    TfrmBaseDlg::done(aResult);
}

bool TfrmTopicImgEditor::EditImage(QWidget* aParent, TmmTopic* aTopic)
{
    if (!aTopic)
        return false;
    TfrmTopicImgEditor dlg(aParent, aTopic);
    // StartEditing can block for up to five seconds in waitForStarted, hence the wait cursor; it
    // is restored before an error box appears.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool started = dlg.StartEditing();
    QGuiApplication::restoreOverrideCursor();
    if (!started) {
        mtHelper->MsgBoxErr(GetLangStrFmt(QStringLiteral("sTopicImgEditorCannotStart"), { dlg.ErrorText() }));
        return false;
    }
    dlg.exec();
    return dlg.Taken();
}
