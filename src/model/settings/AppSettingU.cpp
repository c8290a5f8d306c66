/*
 * Holds the mind-map preferences and the start values of new maps, and owns the one global
 * settings object. Construction runs Start, which calls Init for the screen-scaled defaults and
 * then, given a file name, the base class's LoadFromFile, which calls back into LoadFromIni here.
 * SaveToIni is the counterpart, called through WriteValues for a save and for the snapshot taken
 * at load. The controller service in AppServices() is consulted during construction, so it must be
 * set beforehand to have an effect. CreateAppSetting and FreeAppSetting destroy the current
 * object, so references obtained earlier end with it.
 */
#include "model/settings/AppSettingU.h"

#include "common/mtAppServicesU.h"
#include "model/glyphs/mtGlyphU.h"
#include "model/types/mtCommonTypesU_Misc.h"
#include "platform/mtIniFileU.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

// Non-owning; GlobalHolder has the ownership, and the functions below change the two together.
TmmAppSetting* AppSetting = nullptr;

namespace {

QString Sec() { return QString::fromLatin1(AppSettingSection); }

QString DefaultHomemapFileName()
{
    if (ImmAppSettingServices* services = AppServices().AppSettings)
        return services->GetDefaultHomemapFileName();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("Homemap.vbrk"));
}

QString CurrentDefaultFontName()
{
    ImmAppSettingServices* services = AppServices().AppSettings;
    return services ? services->GetDefaultFontName() : QString();
}

// Without a GUI application there is no screen to ask, and the 0 returned then makes Init choose
// the smaller icon size.
int ScreenWidth()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* s = QGuiApplication::primaryScreen())
            return s->geometry().width();
    return 0;
}

std::unique_ptr<TmmAppSetting>& GlobalHolder()
{
    // A local static is created at its first use, so it does not depend on the order in which
    // static objects of other source files are initialized.
    static std::unique_ptr<TmmAppSetting> holder;
    return holder;
}

} // namespace

// Passes false to the base because a virtual call made in the base constructor would reach only
// the base versions of Init and LoadFromIni, and FDefaults would not exist yet. Start runs from
// this body, where the overrides are in effect.
TmmAppSetting::TmmAppSetting(const QString& aFileName)
    : TmtSettingBase(aFileName, false)
    , FDefaults(std::make_unique<TmmDefaults>())
{
    Start();
}

TmmAppSetting::~TmmAppSetting() = default;

void TmmAppSetting::Init()
{
    TmtSettingBase::Init();
    TmmDefaults& d = *FDefaults;
    MaxTopicImgStoreSize = { ScaleForScreenDpi(200), ScaleForScreenDpi(200) };
    TopicFoldingRectSize = ScaleForScreenDpi(0.0f, 0.1042f);
    MinTopicImgSize = ScaleForScreenDpi(16);
    NotesEditorAutoWordWrap = true;
    d.MapSize = 9;
    d.StyleMgrType = smGradientColor;
    d.Orientation = poLandscape;
    // A width of exactly 1280 still gives 20 before scaling; 1281 gives 24.
    d.IconSize = ScreenWidth() > 1280 ? ScaleForScreenDpi(24) : ScaleForScreenDpi(20);
    IconSizeToStore = ScaleForScreenDpi(48);
    d.TopicIconSpacing = ScaleForScreenDpi(0.0f, 0.02084f);
    // A ratio of two heights, the same at every screen resolution: scaled like
    // a length it moved topic texts off the middle wherever the screen is not
    // at the design resolution.
    d.TextHeightShrinkFactor = 1.0f;
    d.GlyphShowShadow = true;
    d.MainTopicStdParentSpacing = ScaleForScreenDpi(0.0f, 0.4f);
    d.MainTopicStdSiblingSpacing = ScaleForScreenDpi(0.0f, 0.25f);
    d.SubTopicStdParentSpacing = ScaleForScreenDpi(0.0f, 0.18f);
    d.SubTopicStdSiblingSpacing = ScaleForScreenDpi(0.0f, 0.05f);
    // The minimum spacings scale the already scaled standard spacings once more;
    // maps made with earlier versions were laid out with these values.
    d.MainTopicMinParentSpacing = ScaleForScreenDpi(0.0f, d.MainTopicStdParentSpacing / 4);
    // Reads the standard spacing back from d, so that has to be set first. At the design
    // resolution, where scaling changes nothing, 0.25 / 2 gives 0.125 inches, and the parent
    // spacing above gives 0.4 / 4 = 0.1.
    d.MainTopicMinSiblingSpacing = ScaleForScreenDpi(0.0f, d.MainTopicStdSiblingSpacing / 2);
    // No divisor for subtopics: at the design resolution the minimum equals the standard spacing.
    d.SubTopicMinParentSpacing = ScaleForScreenDpi(0.0f, d.SubTopicStdParentSpacing);
    d.SubTopicMinSiblingSpacing = ScaleForScreenDpi(0.0f, d.SubTopicStdSiblingSpacing);
    VirtualTopicSize = { ScaleForScreenDpi(0.0f, 1.042f), ScaleForScreenDpi(0.0f, 0.26f) };
    HorzRelationCaption = false;
    HomemapFileName = DefaultHomemapFileName();
    DefaultTopicFontName = CurrentDefaultFontName();
}

int TmmAppSetting::SmallFloatingButtonsSize()
{
    if (FSmallFloatingButtonsSize == 0)
        FSmallFloatingButtonsSize = ScaleForScreenDpi(22);
    return FSmallFloatingButtonsSize;
}

// The fixed fallbacks given here repeat the member initializers in the header. An in-memory object
// never gets this far and keeps the header's values, so a changed default belongs in both places.
void TmmAppSetting::LoadFromIni(const TmtIniFile& aIni)
{
    const QString s = Sec();
    auto rInt = [&](const char* k, int def) { return aIni.ReadInteger(s, QString::fromLatin1(k), def); };
    auto rBool = [&](const char* k, bool def) { return aIni.ReadBool(s, QString::fromLatin1(k), def); };
    auto rStr
        = [&](const char* k, const QString& def) { return aIni.ReadString(s, QString::fromLatin1(k), def); };

    DefaultTopicImgDisplaySize.cx = rInt("MaxTopicImgDisplayWidth", 80);
    DefaultTopicImgDisplaySize.cy = rInt("MaxTopicImgDisplayHeight", 80);
    MinLinesToPromptPasteAsNotes = rInt("MinLinesToPromptPasteAsNotes", 100);
    MinColsToPromptPasteAsNotes = rInt("MinColsToPromptPasteAsNotes", 60);
    ShowSmallFloatingButtons = rBool("ShowSmallFloatingButtons", true);
    EnableDocLiveSpelling = rBool("EnableDocLiveSpelling", true);
    ShowPanButton = rBool("ShowPanButton", false);
    AutoWordWrapCharCount = rInt("AutoWordWrapCharCount", 28);
    // 65659 is 0x10000 (HotKeyWin) + 0x7B; 57417 below is 0x8000 + 0x4000 + 0x2000 (Alt, Ctrl,
    // Shift) + 0x49.
    TrayIconHotKey = uint32_t(rInt("TrayIconHotKey", 65659));
    InboxNoteCaptureHotKey = uint32_t(rInt("InboxNoteCaptureHotKey", 57417));
    OpenHomemapOnStartup = rBool("OpenHomemapOnStartup", true);
    HomemapFileName = rStr("HomemapFileName", DefaultHomemapFileName());
    ExclusiveSelectIcon = rBool("ExclusiveSelectIcon", true);
    ShowSubscribeForm = rBool("ShowSubscribeForm", true);
    SubscribedNewsletter = rBool("SubscribedNewsletter", false);
    HorzRelationCaption = rBool("HorzRelationCaption", false);
    WorkTimeOnly = rBool("WorkTimeOnly", false);
    WorkDayOnly = rBool("WorkDayOnly", false);
    NewTopicHintForNewUserShownCount = rInt("NewTopicHintForNewUserShownCount", 0);
    FullScreenHotKeyHintShowCount = rInt("FullScreenHotKeyHintShowCount", 0);
    DefaultTopicFontName = rStr("DefaultTopicFontName", CurrentDefaultFontName());
    LastSpTbxSkinName = rStr("LastSpTbxSkinName", QString());
    UpperCaseFirstLetter = rBool("UpperCaseFirstLetter", true);
    // Keeps the version the file had when it was read, 0 for none; it is not the version that
    // SaveToIni writes.
    SavedUILayoutVersion = rInt("SavedUILayoutVersion", 0);
    // Any number other than tdtCentralTopic, say 7, falls back to tdtFileName, so the field holds
    // one of the two enumerators.
    const int tab = rInt("TabDisplayType", tdtFileName);
    TabDisplayType = tab == tdtCentralTopic ? tdtCentralTopic : tdtFileName;
    DefaultNoteFontName = rStr("DefaultNoteFontName", QStringLiteral("Arial"));
    DefaultNoteFontSize = rInt("DefaultNoteFontSize", 9);

    // Makes the name just read the program-wide default; with no stored name the service gets its
    // own value back.
    if (ImmAppSettingServices* services = AppServices().AppSettings)
        services->SetDefaultFontName(DefaultTopicFontName);
}

// Key names must match those in LoadFromIni, or a value is written but not found again. A new
// setting needs a line in both methods.
void TmmAppSetting::SaveToIni(TmtIniFile& aIni)
{
    const QString s = Sec();
    auto wInt = [&](const char* k, int v) { aIni.WriteInteger(s, QString::fromLatin1(k), v); };
    auto wBool = [&](const char* k, bool v) { aIni.WriteBool(s, QString::fromLatin1(k), v); };
    auto wStr = [&](const char* k, const QString& v) { aIni.WriteString(s, QString::fromLatin1(k), v); };

    wInt("MaxTopicImgDisplayWidth", DefaultTopicImgDisplaySize.cx);
    wInt("MaxTopicImgDisplayHeight", DefaultTopicImgDisplaySize.cy);
    wInt("MinLinesToPromptPasteAsNotes", MinLinesToPromptPasteAsNotes);
    wInt("MinColsToPromptPasteAsNotes", MinColsToPromptPasteAsNotes);
    wBool("ShowSmallFloatingButtons", ShowSmallFloatingButtons);
    wBool("EnableDocLiveSpelling", EnableDocLiveSpelling);
    wBool("ShowPanButton", ShowPanButton);
    // Goes through the method because the field may still hold the 0 that means not computed.
    wInt("SmallFloatingButtonsSize", SmallFloatingButtonsSize());
    wInt("AutoWordWrapCharCount", AutoWordWrapCharCount);
    wInt("TrayIconHotKey", int(TrayIconHotKey));
    wInt("InboxNoteCaptureHotKey", int(InboxNoteCaptureHotKey));
    wBool("OpenHomemapOnStartup", OpenHomemapOnStartup);
    wStr("HomemapFileName", HomemapFileName);
    wBool("ExclusiveSelectIcon", ExclusiveSelectIcon);
    wBool("ShowSubscribeForm", ShowSubscribeForm);
    wBool("SubscribedNewsletter", SubscribedNewsletter);
    wBool("HorzRelationCaption", HorzRelationCaption);
    wBool("WorkTimeOnly", WorkTimeOnly);
    wBool("WorkDayOnly", WorkDayOnly);
    wInt("NewTopicHintForNewUserShownCount", NewTopicHintForNewUserShownCount);
    wInt("FullScreenHotKeyHintShowCount", FullScreenHotKeyHintShowCount);
    wStr("DefaultTopicFontName", DefaultTopicFontName);
    wStr("LastSpTbxSkinName", LastSpTbxSkinName);
    wBool("UpperCaseFirstLetter", UpperCaseFirstLetter);
    // The window layouts saved by this program are of the current version,
    // whatever version was read.
    wInt("SavedUILayoutVersion", CurrentUILayoutVersion);
    wInt("TabDisplayType", TabDisplayType);
    wStr("DefaultNoteFontName", DefaultNoteFontName);
    wInt("DefaultNoteFontSize", DefaultNoteFontSize);
}

TmmAppSetting& CreateAppSetting(const QString& aFileName)
{
    auto& holder = GlobalHolder();
    holder.reset(); // the old object goes before the new one reads the file
    AppSetting = nullptr;
    // The constructor reads the file and, when there is none, tries to create it with the
    // defaults.
    holder = std::make_unique<TmmAppSetting>(aFileName);
    AppSetting = holder.get();
    // Needed for each newly installed object; GetAppSetting does the same for its own.
    SetSelectionFrameWidth(AppSetting->SelectionFrameWidth);
    return *AppSetting;
}

TmmAppSetting& GetAppSetting()
{
    if (!AppSetting) {
        // The empty file name makes Start skip loading and SaveToFile return false, so changes to
        // this object are not kept after exit.
        GlobalHolder() = std::make_unique<TmmAppSetting>(QString());
        AppSetting = GlobalHolder().get();
        SetSelectionFrameWidth(AppSetting->SelectionFrameWidth);
    }
    return *AppSetting;
}

void FreeAppSetting()
{
    // With the pointer cleared, a later GetAppSetting makes a new in-memory object and does not
    // return the freed one.
    AppSetting = nullptr;
    GlobalHolder().reset();
}

QString DefaultSettingFileName()
{
    // Qt builds this path from the organization and application names, so these must be set before
    // the call.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("settings.ini"));
}
