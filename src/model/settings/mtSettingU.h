#pragma once

// TmtSettingBase: the drawing core's user preferences, kept in section
// [TmtSettingBase] of settings.ini, plus look-and-feel constants that are set by
// Init and never stored. TmmAppSetting (AppSettingU) derives from it.
//
// The file is written through TmtIniFile (keys in table order, Booleans 0/1,
// atomic replace). Reading never fails: a missing file gives the defaults and a
// new complete file; an unreadable or corrupt one gives the defaults, a message
// through the user-interface service, and is replaced at the next save. Two
// running instances share the file: a save writes only the values this one
// changed since it read them, over whatever the other one saved meanwhile.

#include "common/MyUtilsTypes.h"
#include "kz/KzTypes.h"

#include <QString>
#include <cstdint>
#include <memory>

class TmtIniFile;

enum TAutoCheckUpdatePeriod : int { acNone, acEveryDay, acEveryWeek, acEveryMonth, acEveryYear };

using TSettingColor32 = uint32_t; // ARGB, alpha in the top byte

class TmtSettingBase {
public:
    // aFileName empty: an in-memory object with the defaults that never touches
    // a file (tests, and code running before start-up loaded the settings).
    // Otherwise Init, then LoadFromFile (which writes the file when it did not
    // exist). Derived classes pass aLoad = false and call Start() at the end of
    // their own constructor, so that their Init and LoadFromIni take part.
    explicit TmtSettingBase(const QString& aFileName, bool aLoad = true);
    virtual ~TmtSettingBase();
    TmtSettingBase(const TmtSettingBase&) = delete;
    TmtSettingBase& operator=(const TmtSettingBase&) = delete;

    const QString& FileName() const { return FFileName; }

    // Reads the file; true when it existed. A file that did not exist is written
    // at once. An unreadable file leaves the defaults and shows a message.
    bool LoadFromFile();
    // Writes the changed keys (every key into a new file) and replaces the file atomically. False
    // (with a message through the user-interface service) when the file could
    // not be written; the values stay in memory. An in-memory object writes nothing.
    bool SaveToFile();

    // True when |pt1.X - pt2.X| or |pt1.Y - pt2.Y| exceeds DragMoveTolerance.
    bool CanStartDrag(const TPoint& pt1, const TPoint& pt2) const;

    // The preferences. Plain fields: changing one reports nothing and nothing is
    // written until SaveToFile. Colours are ARGB.
    TAutoCheckUpdatePeriod AutoCheckUpdates = acEveryWeek;
    // The update server ("https://host/root"); empty: none, and the program
    // never asks for a newer version.
    QString UpdateServerUrl;
    bool CreateNewDocOnStartup = false;
    TDateTime LastCheckedUpdatesOn = 0;
    bool MainFormMaximized = true;
    bool OpenLastDocOnStartup = false;
    uint16_t PreferredLangId = 1033;
    float MaxPageHeight = 100; // inches
    float MaxPageWidth = 100; // inches
    TSize MainFormPos { 800, 800 };
    TSize MainFormSize { 800, 800 };
    TSettingColor32 MouseOverImageBlendColor = 0x140000FF;
    TSettingColor32 MouseOverImageFrameColor = 0x140000FF;
    uint32_t SpellCheckerLang = 0; // written, never read back
    QString HunSpellCheckDict = QStringLiteral("en_US");
    bool AskedUserUiLanguage = false;
    int MaxFontSize = 100;
    float RoundedRectRadius = 20;
    bool ShapeAntialised = true;
    int TextAntialisingLevel = 2;
    float SelectionFrameWidth = 0.032f; // inches
    TSettingColor32 SelectionRectFillColor = 0x46000078;
    TSettingColor32 SelectionRectFrameColor = 0x7F000000;
    bool TextAntialised = false;
    int DragMoveTolerance = 4; // pixels
    TSettingColor32 SelectedImageBlendColor = 0x280000FF;
    TSettingColor32 SelectedImageFrameColor = 0x280000FF;
    TSettingColor32 SelectedGlyphFrameColor = 0xFF7DBEFF;
    TSettingColor32 LastSelectedGlyphFrameColor = 0xFF3E9EFF;

    // Windows language id of the user's locale, mapped for the translation files
    // (Chinese simplified ids give 2052, traditional ones 1028).
    static uint16_t LocaleLangId();
    // The system's drag distance in pixels (4 without a GUI application).
    static int SystemDragWidth();

protected:
    // Runs Init, then LoadFromFile when the object has a file name.
    void Start();
    virtual void SaveToIni(TmtIniFile& aIni);
    virtual void LoadFromIni(const TmtIniFile& aIni);
    virtual void Init();

private:
    // Every stored value into aIni (SaveToIni included).
    void WriteValues(TmtIniFile& aIni);

    QString FFileName;
    // The values as they were read or last saved (in memory): a save writes
    // the keys whose values differ from them.
    std::unique_ptr<TmtIniFile> FSaved;
};

// Section names of settings.ini.
inline constexpr const char* SettingBaseSection = "TmtSettingBase";
