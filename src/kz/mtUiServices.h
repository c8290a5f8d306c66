#pragma once

// What the layers below the widgets need of the user interface: message boxes, input boxes,
// file dialogs and toasts. The widget layer registers the real implementation at
// start-up; tests register TmtScriptedUiService. Without a registered service the
// headless default answers as if the user cancelled, and prints the text.

#include "kz/KzTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Modal results, with the values of the original system.
enum : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7
};

// Message box style flags (buttons in the low nibble, icon in the next one).
enum : unsigned {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};

class ImtUiService {
public:
    virtual ~ImtUiService() = default;
    // Modal box; returns the pressed button's mr* value; a closed box gives mrCancel.
    virtual int MessageBox(const QString& aText, const QString& aCaption, unsigned aFlags) = 0;
    // Single-line input; false when cancelled (aValue unchanged then).
    virtual bool InputQuery(const QString& aCaption, const QString& aPrompt, QString& aValue) = 0;
    // File dialogs; empty result when cancelled. aFilter uses Qt's "Text (*.txt);;All (*)" form.
    virtual QString GetOpenFileName(const QString& aTitle, const QString& aDir, const QString& aFilter) = 0;
    virtual QStringList GetOpenFileNames(const QString& aTitle, const QString& aDir, const QString& aFilter)
        = 0;
    virtual QString GetSaveFileName(const QString& aTitle, const QString& aDir, const QString& aFilter) = 0;
    // A save dialog that does not ask before a file is replaced, for a
    // caller that asks itself, about the name it writes (the chosen one with
    // its extension replaced, say), so the person is asked once. The plain
    // save dialog unless a service shows its own.
    virtual QString GetSaveFileNameNoOverwritePrompt(
        const QString& aTitle, const QString& aDir, const QString& aFilter)
    {
        return GetSaveFileName(aTitle, aDir, aFilter);
    }
    virtual QString GetExistingDirectory(const QString& aTitle, const QString& aDir) = 0;
    // Non-modal toast; callable from any thread; returns at once.
    virtual void ShowNotification(const QString& aMsg, TNotificationType aType, int aCloseTimeoutMs) = 0;
};

// The registered service (never null: the headless default when none is set).
ImtUiService& UiService();
// Registers aService (not owned; nullptr restores the default). Returns the previous one.
ImtUiService* SetUiService(ImtUiService* aService);

// A service for tests: records every request and answers from queues that the
// test fills; an empty queue answers "cancelled".
class TmtScriptedUiService : public ImtUiService {
public:
    struct TMessage {
        QString Text;
        QString Caption;
        unsigned Flags = 0;
    };
    struct TToast {
        QString Msg;
        TNotificationType Type = ntInfo;
        int CloseTimeoutMs = 0;
    };

    QList<int> MessageAnswers; // popped from the front
    QList<QString> InputAnswers; // popped; an empty QString() with isNull() means "cancel"
    QList<QString> FileAnswers; // for every file or folder dialog
    QList<TMessage> Messages;
    QList<QString> InputPrompts;
    QList<QString> FileDialogTitles;
    QList<QString> FileDialogDirs; // the folder or proposed name each file dialog started from
    QList<TToast> Toasts;

    int MessageBox(const QString& aText, const QString& aCaption, unsigned aFlags) override;
    bool InputQuery(const QString& aCaption, const QString& aPrompt, QString& aValue) override;
    QString GetOpenFileName(const QString& aTitle, const QString& aDir, const QString& aFilter) override;
    QStringList GetOpenFileNames(const QString& aTitle, const QString& aDir, const QString& aFilter) override;
    QString GetSaveFileName(const QString& aTitle, const QString& aDir, const QString& aFilter) override;
    QString GetExistingDirectory(const QString& aTitle, const QString& aDir) override;
    void ShowNotification(const QString& aMsg, TNotificationType aType, int aCloseTimeoutMs) override;

private:
    QString NextFile(const QString& aTitle, const QString& aDir);
};

// Registers a service for the lifetime of the guard and restores the previous one.
class TmtUiServiceGuard {
public:
    explicit TmtUiServiceGuard(ImtUiService* aService)
        : FPrev(SetUiService(aService))
    {
    }
    ~TmtUiServiceGuard() { SetUiService(FPrev); }
    TmtUiServiceGuard(const TmtUiServiceGuard&) = delete;
    TmtUiServiceGuard& operator=(const TmtUiServiceGuard&) = delete;

private:
    ImtUiService* FPrev;
};
