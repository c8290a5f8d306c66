#include "kz/widgets/KzWidgetUiServiceU.h"

#include "kz/KzMainThreadCallU.h"
#include "kz/widgets/KzNotificationWindowHelper.h"
#include "kz/widgets/KzUiUtils.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

QWidget* DialogOwner()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

// Runs a dialog on the GUI thread; the default (cancelled) answer when it
// cannot be shown.
template <class T, class F> T OnGuiThread(F aDialog)
{
    T result {};
    if (!KzRunOnMainThreadAndWait([&] { result = aDialog(); }))
        return T {};
    return result;
}

// The nearest folder at or above aFolder that exists ("" when none does).
QString ExistingFolder(const QString& aFolder)
{
    QString f = QDir::cleanPath(aFolder);
    while (!f.isEmpty() && !QFileInfo(f).isDir()) {
        const QString up = QFileInfo(f).path();
        if (up == f || up == QStringLiteral("."))
            return QString();
        f = up;
    }
    return f;
}

// Where an open dialog starts for aDir, a folder or a file: a path that does
// not exist starts in its nearest existing parent, since the dialog would
// take its last part for a file name (a missing "Documents" folder would
// stand in the file-name box).
QString OpenStart(const QString& aDir)
{
    return aDir.isEmpty() || QFileInfo::exists(aDir) ? aDir : ExistingFolder(aDir);
}

} // namespace

TKzWidgetUiService& TKzWidgetUiService::Instance()
{
    static TKzWidgetUiService inst;
    return inst;
}

int TKzWidgetUiService::MessageBox(const QString& aText, const QString& aCaption, unsigned aFlags)
{
    return MsgBox(aText, aCaption, true, aFlags);
}

bool TKzWidgetUiService::InputQuery(const QString& aCaption, const QString& aPrompt, QString& aValue)
{
    return InputBoxEx(aCaption, aPrompt, aValue, false);
}

QString TKzWidgetUiService::GetOpenFileName(
    const QString& aTitle, const QString& aDir, const QString& aFilter)
{
    return OnGuiThread<QString>(
        [&] { return QFileDialog::getOpenFileName(DialogOwner(), aTitle, OpenStart(aDir), aFilter); });
}

QStringList TKzWidgetUiService::GetOpenFileNames(
    const QString& aTitle, const QString& aDir, const QString& aFilter)
{
    return OnGuiThread<QStringList>(
        [&] { return QFileDialog::getOpenFileNames(DialogOwner(), aTitle, OpenStart(aDir), aFilter); });
}

QString TKzWidgetUiService::GetSaveFileName(
    const QString& aTitle, const QString& aDir, const QString& aFilter)
{
    return OnGuiThread<QString>(
        [&] { return QFileDialog::getSaveFileName(DialogOwner(), aTitle, aDir, aFilter); });
}

QString TKzWidgetUiService::GetSaveFileNameNoOverwritePrompt(
    const QString& aTitle, const QString& aDir, const QString& aFilter)
{
    return OnGuiThread<QString>([&] {
        return QFileDialog::getSaveFileName(
            DialogOwner(), aTitle, aDir, aFilter, nullptr, QFileDialog::DontConfirmOverwrite);
    });
}

QString TKzWidgetUiService::GetExistingDirectory(const QString& aTitle, const QString& aDir)
{
    return OnGuiThread<QString>(
        [&] { return QFileDialog::getExistingDirectory(DialogOwner(), aTitle, OpenStart(aDir)); });
}

void TKzWidgetUiService::ShowNotification(const QString& aMsg, TNotificationType aType, int aCloseTimeoutMs)
{
    ::ShowNotification(aMsg, aType, aCloseTimeoutMs, true, true);
}
