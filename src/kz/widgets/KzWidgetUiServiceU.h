#pragma once

// The widget implementation of the user-interface service that the lower
// layers call (kz/mtUiServices.h): modal message and input boxes, file
// dialogs and toasts. Every operation may be called from any thread: boxes and
// dialogs run on the GUI thread while the caller waits (KzRunOnMainThreadAndWait;
// when the GUI thread is blocked on other threads they answer "cancelled"),
// toasts are queued and never wait. An open or folder dialog whose start
// folder does not exist starts in the nearest folder above it that does,
// never with the missing folder's name as the file name.
//
// Only the interface is used from common/ (a header of pure virtual functions),
// so this layer does not link the common layer; InstallKzWidgetUiService is
// inline and compiled where the program calls it.

#include "kz/mtUiServices.h"

class TKzWidgetUiService : public ImtUiService {
public:
    int MessageBox(const QString& aText, const QString& aCaption, unsigned aFlags) override;
    bool InputQuery(const QString& aCaption, const QString& aPrompt, QString& aValue) override;
    QString GetOpenFileName(const QString& aTitle, const QString& aDir, const QString& aFilter) override;
    QStringList GetOpenFileNames(const QString& aTitle, const QString& aDir, const QString& aFilter) override;
    QString GetSaveFileName(const QString& aTitle, const QString& aDir, const QString& aFilter) override;
    QString GetSaveFileNameNoOverwritePrompt(
        const QString& aTitle, const QString& aDir, const QString& aFilter) override;
    QString GetExistingDirectory(const QString& aTitle, const QString& aDir) override;
    void ShowNotification(const QString& aMsg, TNotificationType aType, int aCloseTimeoutMs) override;

    // The one instance of the program.
    static TKzWidgetUiService& Instance();
};

// Registers the widget service as the program's user-interface service (at
// start-up, on the GUI thread). Returns the service that was registered before.
inline ImtUiService* InstallKzWidgetUiService() { return SetUiService(&TKzWidgetUiService::Instance()); }
