/*
 * Keeps the shared UI scale and icon caches behind global pointers and answers program-wide
 * questions about names, colours, icons and the icon font. Init has to run before the icon lookups
 * can give pictures; without a cache they return an empty result. An icon request first finds the
 * icon's code and colour by group type and name, then asks the matching cache for the picture.
 * Known exceptions travel as a posted event to whatever object KnownExceptionReceiver holds at
 * that moment.
 */
#include "controller/AppGlobals.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "common/mtAppServicesU.h"
#include "common/mtChipersU.h"
#include "kz/KzGr32AndIconFontsImageListUtilsU.h"
#include "kz/KzIconFontsImageListUtilsU.h"
#include "kz/KzSysUtils.h"
#include "kz/KzUIScaleHelperU.h"
#include "kz/KzUtils.h"
#include "platform/mtIconFont.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

TKzUIScaleHelper* AppUIScale = nullptr;
TIconBitmap32Cache* AppIconBitmap32Cache = nullptr;
TIconPngImageCache* AppIconPngCache = nullptr;
// A QPointer turns null by itself when the receiver is destroyed, so a closed window is not posted
// to.
QPointer<QObject> KnownExceptionReceiver;

namespace {

// 0x00BBGGRR of a palette colour.
TColor ToTColor(const QColor& c) { return TColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }

// The icon item of that kind and name among aGroups; nullptr when none.
const TmmIconItem* FindIcon(const TmmIconGroupList* aGroups, TmmUserIconGroupType aType, const QString& aName)
{
    return aGroups ? aGroups->FindIconInGroups(aType, aName) : nullptr;
}

} // namespace

// ------------------------------------------------------------------ life cycle

void TAppGlobals::Init()
{
    // Each object is made only when its pointer is null, so a second Init without Finalize keeps
    // the existing ones; the receiver is forgotten each time.
    if (!AppUIScale)
        AppUIScale = new TKzUIScaleHelper(9, 13);
    KnownExceptionReceiver = nullptr;
    if (!AppIconBitmap32Cache)
        AppIconBitmap32Cache = new TIconBitmap32Cache(QStringLiteral("TLinearResampler"));
    if (!AppIconPngCache)
        AppIconPngCache = new TIconPngImageCache();
}

void TAppGlobals::Finalize()
{
    // The global is emptied before the delete, so code reached from the destructor finds nullptr
    // and not a half-destroyed object. Deleting nullptr does nothing, so Finalize may run twice or
    // without Init.
    TKzUIScaleHelper* scale = AppUIScale;
    AppUIScale = nullptr;
    delete scale;
    TIconBitmap32Cache* bmp = AppIconBitmap32Cache;
    AppIconBitmap32Cache = nullptr;
    delete bmp;
    TIconPngImageCache* png = AppIconPngCache;
    AppIconPngCache = nullptr;
    delete png;
}

// ------------------------------------------------------------------ names and colours

QString TAppGlobals::AppName() { return TmtAppPaths::AppTitle(); }

QString TAppGlobals::ReplaceAppNamePlaceholder(const QString& aText)
{
    // QString::replace changes the string it is called on, hence the copy.
    return QString(aText).replace(QStringLiteral("{{appName}}"), AppName(), Qt::CaseInsensitive);
}

QString TAppGlobals::GetUILanguageDisplayName(int aLangId, const QString& aDefault)
{
    switch (aLangId) {
    case 4:
    case 2052:
    case 4100:
        return QStringLiteral("Simplified Chinese (简体中文)");
    case 1028:
    case 3076:
        return QStringLiteral("Traditional Chinese (繁體中文)");
    case 1033:
        return QStringLiteral("English (英文)");
    default:
        return aDefault;
    }
}

TColor TAppGlobals::GetSkinHotTrackTextColor()
{
    constexpr TColor clGrayText = TColor(0xFF000011);
    TColor hot = 0;
    TColor normal = 0;
    if (IAppGlobalsServices* skin = AppServices().AppGlobals) {
        hot = skin->SkinHotTrackTextColor();
        normal = skin->SkinMenuItemTextColor();
    } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QPalette pal = QGuiApplication::palette();
        hot = ToTColor(pal.color(QPalette::HighlightedText));
        normal = ToTColor(pal.color(QPalette::WindowText));
    }
    // With neither a skin nor a GUI application both colours stay 0, so they are equal and the
    // result is 0xFF000011.
    return hot == normal ? clGrayText : hot;
}

// The issue server and the product id (stored enciphered).
QString TAppGlobals::GetGorvashSvrUrl()
{
    // Deciphered at each call with the process-wide UI-string key, so a different key set through
    // SetUIStringDecryptPW changes what comes back.
    return TmtChiper::DecryptUIString(
        QStringLiteral("JXg9plxPSiq1JSkP+d+KmK9a9bYpZtMcPkW4ePpAZD2GDBKT7ZrLxMqf"));
}

QString TAppGlobals::GetGorvashSvrProdUid()
{
    return TmtChiper::DecryptUIString(QStringLiteral("L01RiYWHVDtByNzjFvz2DE2amw=="));
}

// ------------------------------------------------------------------ known exceptions

TmtKnownExceptionEvent::TmtKnownExceptionEvent(TKnownExceptionInfo* aInfo)
    : QEvent(EventType)
    , FInfo(aInfo)
{
}

// Qt deletes a posted event after delivery, or undelivered when the receiver goes away, and the
// info goes with it. A receiver must copy what it wants to keep from Info().
TmtKnownExceptionEvent::~TmtKnownExceptionEvent() { delete FInfo; }

void TAppGlobals::PostKnownExceptionInfoMessage(
    const QString& AExceptionClass, const QString& AExceptionMsg, const QString& AContext)
{
    QObject* receiver = KnownExceptionReceiver.data();
    if (!receiver)
        return;
    QCoreApplication::postEvent(receiver,
        new TmtKnownExceptionEvent(new TKnownExceptionInfo(AExceptionClass, AExceptionMsg, AContext)));
}

// ------------------------------------------------------------------ icons

QImage* TAppGlobals::GetIconBitmap32ByIconGroupAndName(const TmmIconGroupList* aIconGroupList,
    TmmUserIconGroupType aIconGroupType, const QString& aIconName, int aSize)
{
    const TmmIconItem* item = FindIcon(aIconGroupList, aIconGroupType, aIconName);
    // The cache is checked as well as the item because it is nullptr outside the time between Init
    // and Finalize.
    if (!item || !AppIconBitmap32Cache)
        return nullptr;
    return AppIconBitmap32Cache->GetBitmap32(item->IconCode(), item->Color(), aSize, QString(), true);
}

QImage TAppGlobals::GetIconPngImageByIconGroupAndName(const TmmIconGroupList* aIconGroupList,
    TmmUserIconGroupType aIconGroupType, const QString& aIconName, int aSize)
{
    const TmmIconItem* item = FindIcon(aIconGroupList, aIconGroupType, aIconName);
    if (!item || !AppIconPngCache)
        return QImage();
    const QImage* img = AppIconPngCache->GetPngImage(item->IconCode(), item->Color(), aSize, QString(), true);
    // The copy shares its pixels by reference count, so it stays valid after the cache drops its
    // own image.
    return img ? *img : QImage();
}

QByteArray TAppGlobals::GetIconPngImageAsBytesByIconGroupAndName(const TmmIconGroupList* aIconGroupList,
    TmmUserIconGroupType aIconGroupType, const QString& aIconName, int aSize)
{
    const TmmIconItem* item = FindIcon(aIconGroupList, aIconGroupType, aIconName);
    if (!item || !AppIconPngCache)
        return QByteArray();
    return AppIconPngCache->GetPngImageAsBytes(item->IconCode(), item->Color(), aSize, QString(), true);
}

// ------------------------------------------------------------------ icon font

bool TAppGlobals::CheckIconFontInstalled(const QString& aFontName)
{
    // Registration has to come before the family query, or a font that only the program supplies
    // would be reported as absent.
    TmtIconFont::Register();
    if (QFontDatabase::hasFamily(aFontName))
        return true;
    // The parts are joined without a separator, so the folder text has to end in one.
    const QString fontFile = TmtAppPaths::GetProgramDataFolder() + aFontName + QStringLiteral(".ttf");
    const bool haveFile = QFileInfo(fontFile).isFile();
    const QString key = haveFile ? QStringLiteral("lngManualInstallIconFontInstructions")
                                 : QStringLiteral("lngReinstallFontInstructions");
    // The placeholder is replaced after formatting, since it stands in the language text itself.
    mtHelper->MsgBoxErr(ReplaceAppNamePlaceholder(GetLangStrFmt(key, { aFontName })));
    if (haveFile)
        ShowFileInExplorer(fontFile, false);
    return false;
}
