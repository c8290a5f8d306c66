#pragma once

// Program-wide values and shared objects of the application: its name and the
// placeholder that stands for it in language texts, display names of the
// interface languages, the skin's link colour, the issue server's address and
// product id for the version check, the shared icon caches, the UI scale, the
// routing of known exceptions to a window, and the icon-font check of the
// start-up.
//
// The shared objects exist between TAppGlobals::Init and TAppGlobals::Finalize
// (the start-up runs both); before and after they are nullptr. GUI thread,
// except PostKnownExceptionInfoMessage.

#include "model/types/mtColorU.h"
#include "model/types/mtCommonTypesU_Icons.h"

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>

class TIconBitmap32Cache;
class TIconPngImageCache;
class TKzUIScaleHelper;
class QImage;

// Created with design font size 9 points and design HTML font size 13.
extern TKzUIScaleHelper* AppUIScale;
// Icon-font glyph pictures by code, colour and size (the caches own them).
extern TIconBitmap32Cache* AppIconBitmap32Cache;
extern TIconPngImageCache* AppIconPngCache;
// The window that is told of known exceptions; nullptr (nobody sets one).
extern QPointer<QObject> KnownExceptionReceiver;

// What the values need from the skin, which lives in the shell
// (TmtAppServices::AppGlobals); without it the menu colours are the palette's.
class IAppGlobalsServices {
public:
    virtual ~IAppGlobalsServices() = default;
    // Text colour of hot-tracked / normal menu items (0x00BBGGRR).
    virtual TColor SkinHotTrackTextColor() = 0;
    virtual TColor SkinMenuItemTextColor() = 0;
};

class TAppGlobals {
public:
    TAppGlobals() = delete;

    // Creates the UI scale and the icon caches; Finalize frees them (the
    // globals are cleared first).
    static void Init();
    static void Finalize();

    // The application name (stored enciphered, deciphered here).
    static QString AppName();
    // Every "{{appName}}", compared case-insensitively, replaced by AppName.
    static QString ReplaceAppNamePlaceholder(const QString& aText);
    // 4, 2052, 4100: "Simplified Chinese (简体中文)"; 1028, 3076: "Traditional
    // Chinese (繁體中文)"; 1033: "English (英文)"; else aDefault.
    static QString GetUILanguageDisplayName(int aLangId, const QString& aDefault);
    // The skin's hot-tracked menu text colour, or clGrayText (0xFF000011) when
    // it equals the normal menu text colour.
    static TColor GetSkinHotTrackTextColor();
    // Always False: the version check runs at every start.
    static bool IsStartupVersionCheckDisabled() { return false; }
    // The issue server's address and the product id the version check sends.
    static QString GetGorvashSvrUrl();
    static QString GetGorvashSvrProdUid();
    // When KnownExceptionReceiver is set, posts it a TKnownExceptionInfo
    // (a TmtKnownExceptionEvent that owns it); otherwise nothing. Any thread.
    static void PostKnownExceptionInfoMessage(
        const QString& AExceptionClass, const QString& AExceptionMsg, const QString& AContext);
    static void FreeAppCtx() { }
    // The icon of that group kind and name among aIconGroupList's groups as
    // an icon-font picture of aSize pixels from the shared caches (the
    // cache owns the picture behind a pointer); nullptr / a null image / empty
    // bytes when there is no such icon or no cache.
    static QImage* GetIconBitmap32ByIconGroupAndName(const TmmIconGroupList* aIconGroupList,
        TmmUserIconGroupType aIconGroupType, const QString& aIconName, int aSize);
    static QImage GetIconPngImageByIconGroupAndName(const TmmIconGroupList* aIconGroupList,
        TmmUserIconGroupType aIconGroupType, const QString& aIconName, int aSize);
    static QByteArray GetIconPngImageAsBytesByIconGroupAndName(const TmmIconGroupList* aIconGroupList,
        TmmUserIconGroupType aIconGroupType, const QString& aIconName, int aSize);

    // True when the icon font aFontName is available (the program registers
    // its font file first). Otherwise tells the user how to get it, through
    // the error box: when <program data folder>/<aFontName>.ttf exists, how to
    // install that file (and shows it in the file manager), else that the
    // font is missing and the program must be installed again.
    static bool CheckIconFontInstalled(const QString& aFontName);
};

class TKnownExceptionInfo;

// The event PostKnownExceptionInfoMessage posts to the receiver; it owns the info.
class TmtKnownExceptionEvent : public QEvent {
public:
    static constexpr QEvent::Type EventType = QEvent::Type(QEvent::User + 1);
    explicit TmtKnownExceptionEvent(TKnownExceptionInfo* aInfo);
    ~TmtKnownExceptionEvent() override;
    const TKnownExceptionInfo* Info() const { return FInfo; }

private:
    TKnownExceptionInfo* FInfo; // owned
};
