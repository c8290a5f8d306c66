#pragma once

// TmmAppSetting: the mind-map preferences in section [TmmAppSetting] of
// settings.ini, on top of TmtSettingBase, with TmmDefaults, the defaults that a
// new map takes (never stored). Sizes that depend on the screen are scaled from
// a design basis of 130 pixels per inch when the object is created.
//
// The global object: start-up code calls CreateAppSetting(file) once (never a
// static initializer); GetAppSetting() gives it, or, before start-up created it,
// an in-memory object with the defaults that touches no file.

#include "model/settings/mtSettingU.h"
#include "model/types/mtCommonTypesU.h"

#include <QString>
#include <memory>

enum TTabDisplayType : int { tdtFileName, tdtCentralTopic };

// Style manager kinds of a map (stored ordinals).
enum TmmStyleMgrType : int { smGradientColor, GradientColorShape, MgrGradientShape };

class TmmDefaults {
public:
    float MainTopicStdParentSpacing = 0; // inches
    float SubTopicStdParentSpacing = 0;
    bool GlyphShowShadow = false;
    float MainTopicStdSiblingSpacing = 0;
    float SubTopicStdSiblingSpacing = 0;
    int MapSize = 9; // Windows paper code (9 = A4)
    int IconSize = 20; // pixels
    float MainTopicMinParentSpacing = 0;
    float MainTopicMinSiblingSpacing = 0;
    TPrinterOrientation Orientation = poLandscape;
    TmmStyleMgrType StyleMgrType = smGradientColor;
    float SubTopicMinParentSpacing = 0;
    float SubTopicMinSiblingSpacing = 0;
    float TextHeightShrinkFactor = 1;
    float TopicIconSpacing = 0;
};

// What the settings need from the controller, which is built above the model
// (TmtAppServices::AppSettings). Without it the home map is
// <documents>/Homemap.vbrk and the default font name is empty and ignored.
class ImmAppSettingServices {
public:
    virtual ~ImmAppSettingServices() = default;
    // Default of HomemapFileName.
    virtual QString GetDefaultHomemapFileName() = 0;
    // The program-wide default topic font name, read as the default of
    // DefaultTopicFontName and set from it after loading.
    virtual QString GetDefaultFontName() = 0;
    virtual void SetDefaultFontName(const QString& aName) = 0;
};

class TmmAppSetting : public TmtSettingBase {
public:
    // As TmtSettingBase: empty aFileName gives an in-memory object.
    explicit TmmAppSetting(const QString& aFileName);
    ~TmmAppSetting() override;

    TmmDefaults& Defaults() { return *FDefaults; }
    const TmmDefaults& Defaults() const { return *FDefaults; }

    // DPI-scaled 22 pixels, computed on first use and kept.
    int SmallFloatingButtonsSize();

    int AutoWordWrapCharCount = 28;
    QString HomemapFileName;
    int IconSizeToStore = 48; // pixels of legacy icons stored in a map
    TSize DefaultTopicImgDisplaySize { 80, 80 }; // pixels
    bool ExclusiveSelectIcon = true;
    TSize MaxTopicImgStoreSize { 200, 200 }; // pixels
    int MinColsToPromptPasteAsNotes = 60;
    int MinLinesToPromptPasteAsNotes = 100;
    bool NotesEditorAutoWordWrap = true;
    bool OpenHomemapOnStartup = true;
    bool ShowSmallFloatingButtons = true;
    bool ShowPanButton = false;
    float TopicFoldingRectSize = 0.1042f; // inches
    uint32_t TrayIconHotKey = 65659; // Windows key + F12
    bool HorzRelationCaption = false;
    int MinTopicImgSize = 16;
    QString DefaultTopicFontName;
    int NewTopicHintForNewUserShownCount = 0;
    bool UpperCaseFirstLetter = true;
    bool ShowSubscribeForm = true;
    bool SubscribedNewsletter = false;
    TFloatPoint VirtualTopicSize { 1.042f, 0.26f }; // inches
    bool WorkTimeOnly = false;
    bool WorkDayOnly = false;
    int SavedUILayoutVersion = 0;
    int FullScreenHotKeyHintShowCount = 0;
    QString LastSpTbxSkinName;
    TTabDisplayType TabDisplayType = tdtFileName;
    QString DefaultNoteFontName = QStringLiteral("Arial");
    int DefaultNoteFontSize = 9;
    uint32_t InboxNoteCaptureHotKey = 57417; // Ctrl + Alt + Shift + I
    bool EnableDocLiveSpelling = true;

    // The layout version the saved window layouts of this program have.
    static constexpr int CurrentUILayoutVersion = 25;

    // Hot-key values: virtual key code in the low 16 bits plus these modifiers.
    static constexpr uint32_t HotKeyAlt = 0x8000;
    static constexpr uint32_t HotKeyCtrl = 0x4000;
    static constexpr uint32_t HotKeyShift = 0x2000;
    static constexpr uint32_t HotKeyWin = 0x10000;

protected:
    void SaveToIni(TmtIniFile& aIni) override;
    void LoadFromIni(const TmtIniFile& aIni) override;
    void Init() override;

private:
    std::unique_ptr<TmmDefaults> FDefaults;
    int FSmallFloatingButtonsSize = 0; // 0 = not computed yet
};

// Section name of the mind-map preferences.
inline constexpr const char* AppSettingSection = "TmmAppSetting";

// The global settings (nullptr until CreateAppSetting or GetAppSetting).
extern TmmAppSetting* AppSetting;
// Start-up: creates the global object from aFileName (replacing one made before).
TmmAppSetting& CreateAppSetting(const QString& aFileName);
// The global object; an in-memory one with the defaults when start-up has not made one.
TmmAppSetting& GetAppSetting();
// Exit: frees the global object.
void FreeAppSetting();
// <per-user data folder>/settings.ini (the folder is created when missing).
QString DefaultSettingFileName();
