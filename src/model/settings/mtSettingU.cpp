/*
 * Reads general program settings from an ini file and writes them back in a way that lets several
 * running instances share the file. Start sets defaults with Init, then LoadFromFile reads the
 * stored values over them, lets a derived class read its own through LoadFromIni, and records a
 * snapshot in FSaved. SaveToFile collects the current values with WriteValues, compares them with
 * FSaved and writes those that changed or are missing on disk. An empty file name turns loading
 * and saving off. The remaining functions ask the system for the drag threshold and the language
 * id.
 */
#include "model/settings/mtSettingU.h"

#include "kz/mtUiServices.h"
#include "platform/mtIniFileU.h"

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QStyleHints>
#include <cstdlib>

namespace {

QString BaseSec() { return QString::fromLatin1(SettingBaseSection); }

// Whole days since 30 December 1899, the zero of TDateTime, so 1 January 1900 is 2; there is no
// time of day in it.
TDateTime Today() { return TDateTime(QDate(1899, 12, 30).daysTo(QDate::currentDate())); }

} // namespace

TmtSettingBase::TmtSettingBase(const QString& aFileName, bool aLoad)
    : FFileName(aFileName)
{
    // Called from here, Start reaches only this class's own Init and LoadFromIni, since the
    // derived part does not exist yet. A derived class that overrides them passes false and calls
    // Start from its own constructor.
    if (aLoad)
        Start();
}

TmtSettingBase::~TmtSettingBase() = default;

void TmtSettingBase::Start()
{
    // Has to come first: LoadFromFile does not touch fields such as MaxFontSize, and after a
    // damaged file it leaves every field as Init set it.
    Init();
    if (!FFileName.isEmpty())
        LoadFromFile();
}

void TmtSettingBase::Init()
{
    DragMoveTolerance = SystemDragWidth();
    MaxPageWidth = 100;
    MaxPageHeight = 100;
    SelectionFrameWidth = 0.032f;
    MaxFontSize = 100;
    RoundedRectRadius = 20;
    SelectionRectFillColor = 0x46000078;
    SelectionRectFrameColor = 0x7F000000;
    SelectedImageBlendColor = 0x280000FF;
    SelectedImageFrameColor = 0x280000FF;
    MouseOverImageBlendColor = 0x140000FF;
    MouseOverImageFrameColor = 0x140000FF;
    SelectedGlyphFrameColor = 0xFF7DBEFF;
    LastSelectedGlyphFrameColor = 0xFF3E9EFF;
    MainFormMaximized = true;
    HunSpellCheckDict = QStringLiteral("en_US");
}

// Returns whether a file was there: true even for a damaged one, false when there was none or no
// name is set.
bool TmtSettingBase::LoadFromFile()
{
    if (FFileName.isEmpty())
        return false;
    const TmtIniFile ini(FFileName);
    const TIniLoadStatus status = ini.LoadStatus();
    if (status == ilsUnreadable || status == ilsNotText) {
        // Keep the defaults; the damaged file is replaced by the next save.
        UiService().MessageBox(QStringLiteral("The settings file \"%1\" could not be read (%2).\n"
                                              "The program starts with its default settings.")
                                   .arg(FFileName, ini.LoadError()),
            QStringLiteral("Settings"), MB_OK | MB_ICONWARNING);
        // Leaves without taking a snapshot. The next save clears the damaged file, finds every key
        // missing and so writes them all.
        return true;
    }
    const bool existed = status != ilsNoFile;

    const QString s = BaseSec();
    CreateNewDocOnStartup = ini.ReadBool(s, QStringLiteral("CreateNewDocOnStartup"), false);
    OpenLastDocOnStartup = ini.ReadBool(s, QStringLiteral("OpenLastDocOnStartup"), false);
    PreferredLangId = uint16_t(ini.ReadInteger(s, QStringLiteral("PreferredLangId"), LocaleLangId()));
    ShapeAntialised = ini.ReadBool(s, QStringLiteral("ShapeAntialised"), true);
    TextAntialised = ini.ReadBool(s, QStringLiteral("TextAntialised"), false);
    TextAntialisingLevel = ini.ReadInteger(s, QStringLiteral("TextAntialisingLevel"), 2);
    // Checked before the cast, so a number outside acNone to acEveryYear becomes weekly.
    const int period = ini.ReadInteger(s, QStringLiteral("AutoCheckUpdates"), acEveryWeek);
    AutoCheckUpdates
        = (period >= acNone && period <= acEveryYear) ? TAutoCheckUpdatePeriod(period) : acEveryWeek;
    LastCheckedUpdatesOn = ini.ReadDateTime(s, QStringLiteral("LastCheckedUpdatesOn"), Today());
    UpdateServerUrl = ini.ReadString(s, QStringLiteral("UpdateServerUrl"), QString()).trimmed();
    HunSpellCheckDict = ini.ReadString(s, QStringLiteral("HunSpellCheckDict"), QStringLiteral("en_US"));
    MainFormMaximized = ini.ReadBool(s, QStringLiteral("MainFormMaximized"), true);
    AskedUserUiLanguage = ini.ReadBool(s, QStringLiteral("AskedUserUiLanguage"), false);
    MainFormPos.cx = ini.ReadInteger(s, QStringLiteral("MainFormPos.cx"), 800);
    MainFormPos.cy = ini.ReadInteger(s, QStringLiteral("MainFormPos.cy"), 800);
    MainFormSize.cx = ini.ReadInteger(s, QStringLiteral("MainFormSize.cx"), 800);
    MainFormSize.cy = ini.ReadInteger(s, QStringLiteral("MainFormSize.cy"), 800);

    // Has to precede the snapshot, which calls SaveToIni and so takes in the derived class's
    // values as just read.
    LoadFromIni(ini);
    // The values as read are what this instance leaves alone at its saves:
    // only what it changes afterwards goes over what another instance wrote.
    // A key the file holds counts with the text it has there (a value the
    // program writes anew, such as the layout version, is then a change).
    FSaved = std::make_unique<TmtIniFile>();
    WriteValues(*FSaved);
    // Example: the file has layout version 20 and WriteValues has just put 25 into FSaved. This
    // loop puts 20 back, so the next save sees 25 against 20 and writes 25. Keys the file lacks
    // need no such care, because a save adds whatever is missing on disk.
    for (const QString& section : FSaved->ReadSections())
        for (const QString& key : FSaved->ReadSection(section))
            if (ini.ValueExists(section, key))
                FSaved->WriteString(section, key, ini.ReadString(section, key, QString()));
    if (!existed)
        SaveToFile();
    return existed;
}

// Serves both the snapshot and the save, so the two hold the same keys in the same text form and
// can be compared as strings.
void TmtSettingBase::WriteValues(TmtIniFile& aIni)
{
    const QString s = BaseSec();
    aIni.WriteBool(s, QStringLiteral("CreateNewDocOnStartup"), CreateNewDocOnStartup);
    aIni.WriteBool(s, QStringLiteral("OpenLastDocOnStartup"), OpenLastDocOnStartup);
    aIni.WriteInteger(s, QStringLiteral("PreferredLangId"), PreferredLangId);
    aIni.WriteBool(s, QStringLiteral("ShapeAntialised"), ShapeAntialised);
    aIni.WriteBool(s, QStringLiteral("TextAntialised"), TextAntialised);
    aIni.WriteInteger(s, QStringLiteral("TextAntialisingLevel"), TextAntialisingLevel);
    aIni.WriteInteger(s, QStringLiteral("AutoCheckUpdates"), AutoCheckUpdates);
    aIni.WriteDateTime(s, QStringLiteral("LastCheckedUpdatesOn"), LastCheckedUpdatesOn);
    aIni.WriteString(s, QStringLiteral("UpdateServerUrl"), UpdateServerUrl);
    aIni.WriteInteger(s, QStringLiteral("SpellCheckerLang"), int(SpellCheckerLang));
    aIni.WriteString(s, QStringLiteral("HunSpellCheckDict"), HunSpellCheckDict);
    aIni.WriteInteger(s, QStringLiteral("MainFormPos.cx"), MainFormPos.cx);
    aIni.WriteInteger(s, QStringLiteral("MainFormPos.cy"), MainFormPos.cy);
    aIni.WriteInteger(s, QStringLiteral("MainFormSize.cx"), MainFormSize.cx);
    aIni.WriteInteger(s, QStringLiteral("MainFormSize.cy"), MainFormSize.cy);
    aIni.WriteBool(s, QStringLiteral("MainFormMaximized"), MainFormMaximized);
    aIni.WriteBool(s, QStringLiteral("AskedUserUiLanguage"), AskedUserUiLanguage);
    // LoadFromFile does not read this one back. Starting from another folder makes it differ from
    // the snapshot, so the next save updates it.
    aIni.WriteString(s, QStringLiteral("AppRoot"), QCoreApplication::applicationDirPath());
    SaveToIni(aIni);
}

bool TmtSettingBase::SaveToFile()
{
    if (FFileName.isEmpty())
        return false;
    try {
        auto now = std::make_unique<TmtIniFile>();
        WriteValues(*now);
        // Under the file's lock, into the file as it is now: the values this
        // instance changed since it read or last saved the file, and those the
        // file lacks; every other key keeps what another instance wrote.
        TmtIniFile::Edit(FFileName, [&](TmtIniFile& aDisk) {
            if (aDisk.LoadStatus() == ilsUnreadable || aDisk.LoadStatus() == ilsNotText)
                aDisk.Clear(); // a damaged file is replaced whole
            // One NUL character, which is not equal to an empty string: a key missing from FSaved
            // counts as changed, while one stored empty and still empty does not.
            const QString absent(QChar(0));
            for (const QString& section : now->ReadSections())
                for (const QString& key : now->ReadSection(section)) {
                    const QString value = now->ReadString(section, key, QString());
                    // Suppose AutoWordWrapCharCount was 28 at load and another instance has since
                    // written 40. If it is still 28 here, it matches FSaved and the 40 stays; if
                    // it was changed to 30 here, it differs and 30 replaces the 40.
                    if (!aDisk.ValueExists(section, key)
                        || (FSaved && FSaved->ReadString(section, key, absent) != value))
                        aDisk.WriteString(section, key, value);
                }
            return true;
        });
        // Reached only when Edit did not throw. After a failure the old snapshot remains, so the
        // unsaved changes still count as changes at the next attempt.
        FSaved = std::move(now);
        return true;
    } catch (const Exception& e) {
        UiService().MessageBox(QStringLiteral("The settings could not be saved:\n%1").arg(e.Message()),
            QStringLiteral("Settings"), MB_OK | MB_ICONERROR);
        return false;
    }
}

void TmtSettingBase::SaveToIni(TmtIniFile&) { }

void TmtSettingBase::LoadFromIni(const TmtIniFile&) { }

bool TmtSettingBase::CanStartDrag(const TPoint& pt1, const TPoint& pt2) const
{
    // Either axis is enough, and the distance must exceed the tolerance: with 4, a move from 10 to
    // 14 does not start a drag and one to 15 does. Widening to 64 bits first keeps the subtraction
    // of far-apart 32-bit coordinates from overflowing.
    return std::abs(qint64(pt1.X) - pt2.X) > DragMoveTolerance
        || std::abs(qint64(pt1.Y) - pt2.Y) > DragMoveTolerance;
}

int TmtSettingBase::SystemDragWidth()
{
    // A console program, or a call before the application object exists, gets the fixed 4 below.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QStyleHints* hints = QGuiApplication::styleHints())
            return hints->startDragDistance();
    return 4;
}

uint16_t TmtSettingBase::LocaleLangId()
{
    // Windows language ids of the locales the translation files are chosen by;
    // other locales count as US English.
    struct TEntry {
        QLocale::Language Lang;
        QLocale::Territory Territory; // AnyTerritory: the language's usual id
        uint16_t Id;
    };
    // The first match wins, so rows with a territory must stand before the AnyTerritory row of
    // their language. Chinese in Taiwan gives 1028; Chinese in Singapore passes the first three
    // rows and gives 2052.
    static const TEntry table[] = {
        { QLocale::Chinese, QLocale::Taiwan, 1028 },
        { QLocale::Chinese, QLocale::HongKong, 1028 },
        { QLocale::Chinese, QLocale::Macao, 1028 },
        { QLocale::Chinese, QLocale::AnyTerritory, 2052 },
        { QLocale::English, QLocale::UnitedKingdom, 2057 },
        { QLocale::English, QLocale::AnyTerritory, 1033 },
        { QLocale::German, QLocale::AnyTerritory, 1031 },
        { QLocale::French, QLocale::AnyTerritory, 1036 },
        { QLocale::Spanish, QLocale::AnyTerritory, 3082 },
        { QLocale::Italian, QLocale::AnyTerritory, 1040 },
        { QLocale::Japanese, QLocale::AnyTerritory, 1041 },
        { QLocale::Korean, QLocale::AnyTerritory, 1042 },
        { QLocale::Dutch, QLocale::AnyTerritory, 1043 },
        { QLocale::Polish, QLocale::AnyTerritory, 1045 },
        { QLocale::Portuguese, QLocale::Brazil, 1046 },
        { QLocale::Portuguese, QLocale::AnyTerritory, 2070 },
        { QLocale::Russian, QLocale::AnyTerritory, 1049 },
        { QLocale::Swedish, QLocale::AnyTerritory, 1053 },
        { QLocale::Turkish, QLocale::AnyTerritory, 1055 },
        { QLocale::Arabic, QLocale::AnyTerritory, 1025 },
    };
    const QLocale loc = QLocale::system();
    for (const TEntry& e : table)
        if (e.Lang == loc.language()
            && (e.Territory == QLocale::AnyTerritory || e.Territory == loc.territory()))
            return e.Id;
    // Reached when no row has the system's language, for example Finnish.
    return 1033;
}
