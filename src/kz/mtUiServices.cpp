#include "kz/mtUiServices.h"

#include <atomic>
#include <cstdio>

namespace {

class THeadlessUiService : public ImtUiService {
public:
    int MessageBox(const QString& aText, const QString& aCaption, unsigned) override
    {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(aCaption), qUtf8Printable(aText));
        return mrCancel;
    }
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    QString GetOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList GetOpenFileNames(const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString GetExistingDirectory(const QString&, const QString&) override { return {}; }
    void ShowNotification(const QString& aMsg, TNotificationType, int) override
    {
        std::fprintf(stderr, "%s\n", qUtf8Printable(aMsg));
    }
};

THeadlessUiService gHeadless;
// Only the pointer is atomic: a registered service must outlive references that UiService has
// already handed out.
std::atomic<ImtUiService*> gService { nullptr };

} // namespace

ImtUiService& UiService()
{
    ImtUiService* s = gService.load();
    return s ? *s : gHeadless;
}

ImtUiService* SetUiService(ImtUiService* aService) { return gService.exchange(aService); }

int TmtScriptedUiService::MessageBox(const QString& aText, const QString& aCaption, unsigned aFlags)
{
    Messages.append({ aText, aCaption, aFlags });
    return MessageAnswers.isEmpty() ? mrCancel : MessageAnswers.takeFirst();
}

bool TmtScriptedUiService::InputQuery(const QString&, const QString& aPrompt, QString& aValue)
{
    InputPrompts.append(aPrompt);
    if (InputAnswers.isEmpty())
        return false;
    const QString a = InputAnswers.takeFirst();
    // A null entry is used up and cancels, leaving aValue alone; an empty but non-null one is
    // accepted and clears aValue.
    if (a.isNull())
        return false;
    aValue = a;
    return true;
}

// Open, save and folder dialogs share this one queue, so answers must be queued in the order the
// dialogs appear.
QString TmtScriptedUiService::NextFile(const QString& aTitle, const QString& aDir)
{
    FileDialogTitles.append(aTitle);
    FileDialogDirs.append(aDir);
    return FileAnswers.isEmpty() ? QString() : FileAnswers.takeFirst();
}

QString TmtScriptedUiService::GetOpenFileName(const QString& aTitle, const QString& aDir, const QString&)
{
    return NextFile(aTitle, aDir);
}

QStringList TmtScriptedUiService::GetOpenFileNames(const QString& aTitle, const QString& aDir, const QString&)
{
    const QString f = NextFile(aTitle, aDir);
    // One queued answer holds several files separated by newlines: "a\nb" gives two names. The
    // empty check is needed because splitting an empty string would give a list with one empty
    // name, not a cancelled dialog.
    return f.isEmpty() ? QStringList() : f.split(QLatin1Char('\n'));
}

QString TmtScriptedUiService::GetSaveFileName(const QString& aTitle, const QString& aDir, const QString&)
{
    return NextFile(aTitle, aDir);
}

QString TmtScriptedUiService::GetExistingDirectory(const QString& aTitle, const QString& aDir)
{
    return NextFile(aTitle, aDir);
}

void TmtScriptedUiService::ShowNotification(const QString& aMsg, TNotificationType aType, int aCloseTimeoutMs)
{
    Toasts.append({ aMsg, aType, aCloseTimeoutMs });
}
