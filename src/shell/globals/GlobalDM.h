#pragma once

// TdmGlobal: the one global data module of the program, created at start-up
// before every window. It owns what many parts share: the two desktop alerts
// through which the program reports results and errors (ShowInfo, ShowErr),
// balloon hints, the system-wide hot keys, the recent lists of attachment files
// and hyperlinks, the spell checker and its dialog, the custom cursors, and the
// interface icons' colours. It is the controller's IAppGlobalData.
//
// The pieces the views and panels use directly live in the view layer
// (balloon hints, cursors, icon colours, the spell checker); this module owns
// one of each and wraps them.
//
// GUI thread only.

#include "controller/mtShellIntfU.h"
#include "kz/widgets/KzNotificationWindow.h"
#include "shell/globals/mtMruListU.h"
#include "view/base/mtBalloonHintU.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <memory>

class TKzNotificationWindow;
class TmtHotKeyManager;
class TmtSpellChecker;

class TdmGlobal : public QObject, public IAppGlobalData {
    Q_OBJECT
public:
    // In this order: the application title, the cursors, the spell checker,
    // the attachment and hyperlink recent lists (read from their files while
    // still empty), the hint colours.
    explicit TdmGlobal(QObject* aParent = nullptr);
    ~TdmGlobal() override;

    // The module of the program (nullptr before start-up made it).
    static TdmGlobal* Instance();

    // ---- Alerts ------------------------------------------------------------
    // An information / error alert for aSeconds; an empty header gives
    // "Information" / "Error". The information alert closes at once when the
    // mouse enters it or its message is clicked.
    void ShowInfo(const QString& aMsg, const QString& aHeader, int aSeconds) override;
    void ShowErr(const QString& aMsg, const QString& aHeader, int aSeconds) override;
    // The alert shown last (nullptr once it closed).
    TKzNotificationWindow* LastAlert() const { return FLastAlert; }

    // ---- Balloon hints -------------------------------------------------------
    // aText at aControl for aVisibleMs at aPosition; the default position is
    // restored afterwards, also when showing fails.
    void ShowHint(QWidget* aControl, const QString& aText, TmtBalloonPosition aPosition, int aVisibleMs);

    // ---- Recent lists ------------------------------------------------------------
    void AddAttachMruItem(const QString& aFileName, bool aSaveNow);
    void AddHperlinkMruItem(const QString& aAddress, bool aSaveNow);
    void SaveAttachMru();
    void SaveHyperlinkMru();
    TmtMruList& MruAttach() { return FMruAttach; }
    TmtMruList& MruHyperlink() { return FMruHyperlink; }

    // ---- System-wide hot keys ---------------------------------------------------
    // TrayIconHotKey, then InboxNoteCaptureHotKey of the settings.
    void RegisterHotKeys();
    // 0 registers nothing and gives False without an alert; a refused hot key
    // gives the error alert for 4 seconds and False.
    bool RegisterTrayIconHotKey(uint32_t aHotKey);
    bool RegisterInboxNoteCaptureHotKey(uint32_t aHotKey);
    // The tray icon's hint after the tray hot key was registered ("" before).
    const QString& TrayIconHint() const { return FTrayIconHint; }
    TmtHotKeyManager& HotKeyMgr() { return *FHotKeyMgr; }

    // ---- Spelling ------------------------------------------------------------------
    // With the selected dictionary available: runs the spelling dialog over
    // aEditor (modal) and returns the number of words changed; otherwise says
    // "Selected dictionary (%s) does not exist!" and returns 0.
    int CheckSpellCount(ImtEditControl* aEditor, bool aModal);
    bool CheckSpell(ImtEditControl* aEditor, bool aShowDialog) override;
    bool GetSpellCheckStopped() const override { return FSpellCheckCancelled; }
    void ResetSpellCheckStopped() override { FSpellCheckCancelled = false; }
    bool HasMisspelling(const QString& aText) override;
    bool SpellCheckCancelled() const { return FSpellCheckCancelled; }
    // The dictionary of the settings is loaded at the first use (loading one
    // takes a noticeable part of a second, which the program's start does not wait for).
    TmtSpellChecker& SpellChecker();

    // ---- Application --------------------------------------------------------------
    void UpdateApplicationTitle();
    // With a traditional-Chinese locale (language id 1028 or 3076) the short day
    // names of the program's date formatting become single characters, Sunday
    // first; other locales keep the names their locale gives.
    static void ApplyLocaleDayNames(int aLangId);
    // Interface icon colours (see TmtUiIcons).
    void UpdateIconColorMode(bool aDark);
    static void GetIconColors(bool aDark, TColor& aNormal, TColor& aGrey);
    void UpdateIconSizeScale(int aDpi);
    // Draws the program logo stretched over the whole picture.
    void PaintAppLogo(QImage& aTarget);

Q_SIGNALS:
    // A hot key was pressed anywhere: the main window goes to or comes back
    // from the tray; the inbox opens its quick-capture window.
    void TrayIconHotKeyPressed();
    void InboxNoteCaptureHotKeyPressed();
    // The tray icon's hint changed.
    void TrayIconHintChanged(const QString& aHint);

private:
    void ShowAlert(const QString& aMsg, const QString& aHeader, int aSeconds, bool aError);
    void PrepareSpellChecker();
    // Opens the dictionary of the settings unless it (or what its choice
    // gave) is open already.
    void EnsureSpellDictionary();
    void HotKeyPressed(uint32_t aHotKey);

    QPointer<TKzNotificationWindow> FLastAlert;
    TmtMruList FMruAttach;
    TmtMruList FMruHyperlink;
    std::unique_ptr<TmtHotKeyManager> FHotKeyMgr;
    std::unique_ptr<TmtSpellChecker> FSpellChecker;
    QString FTrayIconHint;
    bool FSpellCheckCancelled = false;
    bool FSpellCheckerPrepared = false;
    QString FSpellDictAsked; // the dictionary last asked for
    QImage FLogo;
};
