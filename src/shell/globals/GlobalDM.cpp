/*
 * Gathers services shared across the program in one object, which registers itself in a file-level
 * pointer while it lives. Both kinds of alert take one path that fills in a default header and
 * remembers the toast. A hot key goes from the settings to the key manager, and a press comes back
 * as a signal chosen by the settings of that moment. Spell checks first bring the open dictionary
 * in line with the settings, then use the one shared checker. The application object must exist
 * first, since the hot key manager installs its event filter there.
 */
#include "shell/globals/GlobalDM.h"
#include "kz/KzWaitU.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "controller/AppGlobals.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzShortDayNamesU.h"
#include "kz/KzSysUtils.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/KzNotificationWindow.h"
#include "kz/widgets/KzNotificationWindowHelper.h"
#include "model/settings/AppSettingU.h"
#include "shell/globals/mtHotKeyManagerU.h"
#include "view/base/mtCursorsU.h"
#include "view/base/mtSpellCheckerU.h"
#include "view/base/mtUiIconsU.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

namespace {

TdmGlobal* TheModule = nullptr;

// Closes an information alert when the mouse enters it.
class TCloseOnEnter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override
    {
        if (aEvent->type() == QEvent::Enter)
            if (auto* w = qobject_cast<TNotificationWindow*>(aWatched))
                w->Close();
        // The event is passed on, so the toast still handles it itself.
        return false;
    }
};

QString AttachMruFile() { return TmtAppPaths::GetUserAppDataFolder(true) + QStringLiteral("MruAttach.ini"); }

} // namespace

TdmGlobal::TdmGlobal(QObject* aParent)
    : QObject(aParent)
    , FHotKeyMgr(std::make_unique<TmtHotKeyManager>())
    , FSpellChecker(std::make_unique<TmtSpellChecker>())
{
    // From here on Instance() answers, even while the rest of the constructor runs.
    TheModule = this;
    UpdateApplicationTitle();
    TmtCursors::Load();
    if (FMruAttach.Items().isEmpty())
        FMruAttach.LoadFromFile(AttachMruFile());
    if (FMruHyperlink.Items().isEmpty())
        FMruHyperlink.LoadFromFile(TmtAppPaths::GetHyperLinksMruFilePath());
    ApplyLocaleDayNames(TmtSettingBase::LocaleLangId());
    // Every hint of the program shows on the same light background ($E5E6EE).
    QPalette tip = QToolTip::palette();
    tip.setColor(QPalette::ToolTipBase, WinColorToQColor(TColor(0xE5E6EE)));
    tip.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(tip);
    // An exception must not leave a slot and run into Qt's event loop, so it is reported here.
    connect(FHotKeyMgr.get(), &TmtHotKeyManager::HotKeyPressed, this, [this](uint32_t aHotKey) {
        try {
            HotKeyPressed(aHotKey);
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TdmGlobal.HotKeyPressed"));
        }
    });
}

TdmGlobal::~TdmGlobal()
{
    // If a later module has registered itself, destroying this one must not clear its pointer.
    if (TheModule == this)
        TheModule = nullptr;
}

TdmGlobal* TdmGlobal::Instance() { return TheModule; }

void TdmGlobal::ApplyLocaleDayNames(int aLangId)
{
    if (IsTraditionalChineseLangId(aLangId))
        KzSetShortDayNames({ QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"),
            QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六") });
    else
        KzSetShortDayNames({});
}

// ------------------------------------------------------------------ alerts

void TdmGlobal::ShowAlert(const QString& aMsg, const QString& aHeader, int aSeconds, bool aError)
{
    QString header = aHeader;
    if (header.isEmpty())
        header = GetLangStr(aError ? QStringLiteral("s_dmGlobal_ErrorAlertHeader")
                                   : QStringLiteral("s_dmGlobal_InfoAlertHeader"));
    // The toast takes a single text, so the header becomes its first line: "Error" and "Disk full"
    // give two lines. The duration is passed in milliseconds, 4 seconds as 4000.
    const QString text = header.isEmpty() ? aMsg : header + QLatin1Char('\n') + aMsg;
    TKzNotificationWindow* w = TNotificationWindowHelper::Inst().ShowNotification(
        text, aError ? ntError : ntInfo, aSeconds * 1000, true);
    // (A message shown again comes back as the toast that shows it already.)
    if (w && !aError && !w->findChild<QObject*>(QStringLiteral("closeOnEnter"), Qt::FindDirectChildrenOnly)) {
        // The closer is a child of the toast and is destroyed with it. Its object name marks the
        // toast as equipped, so a repeated message does not add a second filter. Error alerts get
        // none and stay when the mouse enters.
        auto* closer = new TCloseOnEnter(w);
        closer->setObjectName(QStringLiteral("closeOnEnter"));
        w->installEventFilter(closer);
    }
    FLastAlert = w;
}

void TdmGlobal::ShowInfo(const QString& aMsg, const QString& aHeader, int aSeconds)
{
    ShowAlert(aMsg, aHeader, aSeconds, false);
}

void TdmGlobal::ShowErr(const QString& aMsg, const QString& aHeader, int aSeconds)
{
    ShowAlert(aMsg, aHeader, aSeconds, true);
}

// ------------------------------------------------------------------ balloon hints

void TdmGlobal::ShowHint(
    QWidget* aControl, const QString& aText, TmtBalloonPosition aPosition, int aVisibleMs)
{
    // The wanted position travels through the shared default, as Show is called with bpAuto. The
    // old default must therefore come back on the normal and on the throwing path.
    const TmtBalloonPosition old = TmtBalloonHints::DefaultPosition();
    TmtBalloonHints::SetDefaultPosition(aPosition == bpAuto ? old : aPosition);
    try {
        TmtBalloonHints::Show(aControl, aText, bpAuto, aVisibleMs);
    } catch (...) {
        TmtBalloonHints::SetDefaultPosition(old);
        throw;
    }
    TmtBalloonHints::SetDefaultPosition(old);
}

// ------------------------------------------------------------------ recent lists

void TdmGlobal::AddAttachMruItem(const QString& aFileName, bool aSaveNow)
{
    // With aSaveNow false the entry stays in memory until a later save; the module's destructor
    // does not write the list.
    FMruAttach.Add(aFileName);
    if (aSaveNow)
        SaveAttachMru();
}

void TdmGlobal::AddHperlinkMruItem(const QString& aAddress, bool aSaveNow)
{
    FMruHyperlink.Add(aAddress);
    if (aSaveNow)
        SaveHyperlinkMru();
}

void TdmGlobal::SaveAttachMru() { FMruAttach.SaveToFile(AttachMruFile()); }

void TdmGlobal::SaveHyperlinkMru() { FMruHyperlink.SaveToFile(TmtAppPaths::GetHyperLinksMruFilePath()); }

// ------------------------------------------------------------------ hot keys

void TdmGlobal::RegisterHotKeys()
{
    RegisterTrayIconHotKey(GetAppSetting().TrayIconHotKey);
    RegisterInboxNoteCaptureHotKey(GetAppSetting().InboxNoteCaptureHotKey);
}

bool TdmGlobal::RegisterTrayIconHotKey(uint32_t aHotKey)
{
    if (aHotKey == 0)
        return false;
    const QString keyText = TmtHotKeyManager::HotKeyToText(aHotKey);
    const QString title = TAppGlobals::AppName();
    // AddHotKey also returns true for a key already held, so registering it again only renews the
    // hint. A different key registered earlier stays grabbed until it is removed through
    // HotKeyMgr().
    if (FHotKeyMgr->AddHotKey(aHotKey)) {
        FTrayIconHint = GetLangStrFmt(QStringLiteral("s_MainForm_TrayIconHint"), { keyText, title });
        Q_EMIT TrayIconHintChanged(FTrayIconHint);
        return true;
    }
    ShowErr(GetLangStrFmt(QStringLiteral("s_MainForm_TrayHotKeyNotRegistered"), { keyText, title }),
        QString(), 4);
    return false;
}

bool TdmGlobal::RegisterInboxNoteCaptureHotKey(uint32_t aHotKey)
{
    if (aHotKey == 0)
        return false;
    if (FHotKeyMgr->AddHotKey(aHotKey))
        return true;
    ShowErr(GetLangStrFmt(QStringLiteral("lngInboxNoteCaptureHotkeyNotRegistered"),
                { TmtHotKeyManager::HotKeyToText(aHotKey) }),
        QString(), 4);
    return false;
}

void TdmGlobal::HotKeyPressed(uint32_t aHotKey)
{
    // A grabbed key that matches neither current setting does nothing; if both settings hold the
    // same key, the tray icon wins.
    if (aHotKey == GetAppSetting().TrayIconHotKey)
        Q_EMIT TrayIconHotKeyPressed();
    else if (aHotKey == GetAppSetting().InboxNoteCaptureHotKey)
        Q_EMIT InboxNoteCaptureHotKeyPressed();
}

// ------------------------------------------------------------------ spelling

void TdmGlobal::PrepareSpellChecker()
{
    // Records the attempt, not its success, so SpellChecker() does not try a failing dictionary
    // again on each call.
    FSpellCheckerPrepared = true;
    FSpellChecker->Open(GetAppSetting().HunSpellCheckDict);
    FSpellCheckCancelled = false;
}

TmtSpellChecker& TdmGlobal::SpellChecker()
{
    if (!FSpellCheckerPrepared)
        PrepareSpellChecker();
    return *FSpellChecker;
}

int TdmGlobal::CheckSpellCount(ImtEditControl* aEditor, bool aModal)
{
    EnsureSpellDictionary();
    const QString wanted = GetAppSetting().HunSpellCheckDict;
    if (!FSpellChecker->IsOpen() || !aEditor) {
        const QString path = TmtAppPaths::GetHunspellDictionaryFileFolder() + QLatin1Char('/') + wanted
            + QStringLiteral(".dic");
        UiService().MessageBox(GetLangStrFmt(QStringLiteral("s_SelectedDictXNotAvail"), { path }), QString(),
            MB_OK | MB_ICONERROR);
        return 0;
    }
    // Cleared before the dialog starts, so an earlier cancel is not taken for this run's; it stays
    // cleared when Start() refuses.
    FSpellCheckCancelled = false;
    TmtSpellDialog dlg(FSpellChecker.get(), QApplication::activeWindow());
    if (!dlg.Start(aEditor))
        return 0;
    if (aModal)
        dlg.exec();
    else {
        // The person works in the dialog (and may reach the window beside it).
        dlg.show();
        // The dialog lives on the stack, so the non-modal case must also wait here until it is
        // hidden; its results are read afterwards.
        TKzWait().TakeInput().Until([&dlg] { return !dlg.isVisible(); });
    }
    FSpellCheckCancelled = dlg.Cancelled();
    return dlg.ChangeCount();
}

void TdmGlobal::EnsureSpellDictionary()
{
    // Opened again only for another choice: a dictionary that is not
    // installed gives "en_US" (or none), and loading it anew for every text
    // of a map would take long.
    const QString wanted = GetAppSetting().HunSpellCheckDict;
    // If "de_DE" was asked for and "en_US" opened, DictName() does not match, but FSpellDictAsked
    // does, and nothing is reloaded. With no dictionary open, each call tries again.
    if (FSpellChecker->IsOpen() && (FSpellChecker->DictName() == wanted || FSpellDictAsked == wanted))
        return;
    FSpellDictAsked = wanted;
    FSpellChecker->Open(wanted);
}

bool TdmGlobal::HasMisspelling(const QString& aText)
{
    EnsureSpellDictionary();
    // Without an open dictionary every text counts as misspelled, so a caller that filters on this
    // still reaches CheckSpell and its message.
    return !FSpellChecker->IsOpen() || FSpellChecker->FindMisspelled(aText, 0) >= 0;
}

bool TdmGlobal::CheckSpell(ImtEditControl* aEditor, bool aShowDialog)
{
    EnsureSpellDictionary();
    if (!FSpellChecker->IsOpen()) {
        CheckSpellCount(aEditor, aShowDialog); // says why
        return false;
    }
    CheckSpellCount(aEditor, aShowDialog);
    // True means a dictionary was open, not that words changed; a cancelled dialog shows in
    // GetSpellCheckStopped().
    return true;
}

// ------------------------------------------------------------------ application

void TdmGlobal::UpdateApplicationTitle() { QCoreApplication::setApplicationName(TAppGlobals::AppName()); }

void TdmGlobal::UpdateIconColorMode(bool aDark) { TmtUiIcons::UpdateIconColorMode(aDark); }

void TdmGlobal::GetIconColors(bool aDark, TColor& aNormal, TColor& aGrey)
{
    TmtUiIcons::GetIconColors(aDark, aNormal, aGrey);
}

void TdmGlobal::UpdateIconSizeScale(int aDpi) { TmtUiIcons::UpdateIconSizeScale(aDpi); }

void TdmGlobal::PaintAppLogo(QImage& aTarget)
{
    if (aTarget.isNull())
        return;
    // The logo is built once and kept, so a window icon changed later does not appear here.
    if (FLogo.isNull()) {
        const QIcon icon = QApplication::windowIcon();
        FLogo = icon.isNull() ? QImage() : icon.pixmap(256, 256).toImage();
        if (FLogo.isNull()) {
            // No program icon: a plain round mark in the link colour.
            FLogo = QImage(256, 256, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels, so it is cleared before the disc is drawn.
            FLogo.fill(Qt::transparent);
            QPainter p(&FLogo);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(0x30, 0x8C, 0xC6));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(8, 8, 240, 240));
        }
    }
    QPainter p(&aTarget);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(aTarget.rect(), FLogo);
}
