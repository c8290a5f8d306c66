/*
 * Checks how the settings object loads, saves and merges its ini file, and the values it starts
 * with when there is none. Most tests go the same way: write or prepare a file, construct
 * TmmAppSetting on it, which loads at once, then look at the fields, at the messages caught by the
 * scripted UI service, and at the file read back through TmtIniFile or a second TmmAppSetting. The
 * service guard has to stand before the object under test, because loading can already report
 * something. An empty file name gives an object that lives in memory.
 */
#include "BrcTest.h"

#include "common/mtAppServicesU.h"
#include "kz/mtUiServices.h"
#include "model/settings/AppSettingU.h"
#include "platform/mtIniFileU.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// Every key of settings.ini in the order it is written.
const QStringList BaseKeys = { QStringLiteral("CreateNewDocOnStartup"),
    QStringLiteral("OpenLastDocOnStartup"), QStringLiteral("PreferredLangId"),
    QStringLiteral("ShapeAntialised"), QStringLiteral("TextAntialised"),
    QStringLiteral("TextAntialisingLevel"), QStringLiteral("AutoCheckUpdates"),
    QStringLiteral("LastCheckedUpdatesOn"), QStringLiteral("UpdateServerUrl"),
    QStringLiteral("SpellCheckerLang"), QStringLiteral("HunSpellCheckDict"), QStringLiteral("MainFormPos.cx"),
    QStringLiteral("MainFormPos.cy"), QStringLiteral("MainFormSize.cx"), QStringLiteral("MainFormSize.cy"),
    QStringLiteral("MainFormMaximized"), QStringLiteral("AskedUserUiLanguage"), QStringLiteral("AppRoot") };
// Compared as whole lists, order included: a key that is added, renamed or moved in the settings
// has to change at the same place here.
const QStringList AppKeys
    = { QStringLiteral("MaxTopicImgDisplayWidth"), QStringLiteral("MaxTopicImgDisplayHeight"),
          QStringLiteral("MinLinesToPromptPasteAsNotes"), QStringLiteral("MinColsToPromptPasteAsNotes"),
          QStringLiteral("ShowSmallFloatingButtons"), QStringLiteral("EnableDocLiveSpelling"),
          QStringLiteral("ShowPanButton"), QStringLiteral("SmallFloatingButtonsSize"),
          QStringLiteral("AutoWordWrapCharCount"), QStringLiteral("TrayIconHotKey"),
          QStringLiteral("InboxNoteCaptureHotKey"), QStringLiteral("OpenHomemapOnStartup"),
          QStringLiteral("HomemapFileName"), QStringLiteral("ExclusiveSelectIcon"),
          QStringLiteral("ShowSubscribeForm"), QStringLiteral("SubscribedNewsletter"),
          QStringLiteral("HorzRelationCaption"), QStringLiteral("WorkTimeOnly"),
          QStringLiteral("WorkDayOnly"), QStringLiteral("NewTopicHintForNewUserShownCount"),
          QStringLiteral("FullScreenHotKeyHintShowCount"), QStringLiteral("DefaultTopicFontName"),
          QStringLiteral("LastSpTbxSkinName"), QStringLiteral("UpperCaseFirstLetter"),
          QStringLiteral("SavedUILayoutVersion"), QStringLiteral("TabDisplayType"),
          QStringLiteral("DefaultNoteFontName"), QStringLiteral("DefaultNoteFontSize") };

// Opening for writing empties an existing file first, so the bytes given are the whole content
// afterwards. The file is closed on return and can be loaded at once. A failed QVERIFY leaves this
// function but not the calling test, which goes on and is marked as failed.
void WriteFile(const QString& aPath, const QByteArray& aBytes)
{
    QFile f(aPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(aBytes);
}
}

// The temporary folder is shared by all tests of the run and goes away with this object. Tests
// therefore use file names of their own; a new test that borrows a name would find the file an
// earlier one left.
class TestAppSetting : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const char* aName) { return FDir.filePath(QString::fromLatin1(aName)); }

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also after a failed one. It
    // undoes the DPI set by dpiScaledDefaults and the global object, which globalObject expects to
    // be null when it begins.
    void cleanup()
    {
        BrcTest::SetDpi(96);
        FreeAppSetting();
    }

    void firstStartWritesEveryKeyInOrder()
    {
        const QString file = Path("first.ini");
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TmmAppSetting s(file);
        QVERIFY(QFile::exists(file));
        QVERIFY(ui.Messages.isEmpty()); // a first start is not an error
        // Nothing has called SaveToFile: the constructor itself writes a missing file, and this
        // separate reader sees what reached the disk.
        const TmtIniFile ini(file);
        QCOMPARE(ini.ReadSections(),
            QStringList({ QStringLiteral("TmtSettingBase"), QStringLiteral("TmmAppSetting") }));
        QCOMPARE(ini.ReadSection(QStringLiteral("TmtSettingBase")), BaseKeys);
        QCOMPARE(ini.ReadSection(QStringLiteral("TmmAppSetting")), AppKeys);
        QCOMPARE(ini.ReadString(
                     QStringLiteral("TmmAppSetting"), QStringLiteral("SavedUILayoutVersion"), QString()),
            QStringLiteral("25"));
        QCOMPARE(ini.ReadString(QStringLiteral("TmtSettingBase"), QStringLiteral("AppRoot"), QString()),
            QCoreApplication::applicationDirPath());
        QCOMPARE(
            ini.ReadString(QStringLiteral("TmtSettingBase"), QStringLiteral("ShapeAntialised"), QString()),
            QStringLiteral("1"));
    }

    void missingKeysReadDefaults()
    {
        const QString file = Path("partial.ini");
        WriteFile(file, "[TmmAppSetting]\nSavedUILayoutVersion=3\nShowPanButton=1\n");
        TmmAppSetting s(file);
        QCOMPARE(s.AutoWordWrapCharCount, 28);
        QCOMPARE(s.TrayIconHotKey, 65659u);
        QCOMPARE(s.InboxNoteCaptureHotKey, 57417u);
        QCOMPARE(s.DefaultNoteFontName, QStringLiteral("Arial"));
        QCOMPARE(s.DefaultTopicImgDisplaySize.cx, 80);
        QCOMPARE(int(s.AutoCheckUpdates), int(acEveryWeek));
        QVERIFY(s.UpdateServerUrl.isEmpty()); // no update server unless the person sets one
        QVERIFY(s.ShowPanButton);
        // The field keeps the number found in the file, 3, so an older layout can still be
        // recognised after loading. The save then puts 25 in its place.
        QCOMPARE(s.SavedUILayoutVersion, 3);
        QVERIFY(s.SaveToFile());
        QCOMPARE(TmtIniFile(file).ReadInteger(
                     QStringLiteral("TmmAppSetting"), QStringLiteral("SavedUILayoutVersion"), 0),
            25);
    }

    void valuesSurviveSaveAndLoad()
    {
        const QString file = Path("roundtrip.ini");
        {
            TmmAppSetting s(file);
            s.AutoWordWrapCharCount = 40;
            s.HomemapFileName = QStringLiteral("/home/u/Maps/Home map.vbrk");
            s.MainFormPos = { 12, 34 };
            s.MainFormMaximized = false;
            s.TabDisplayType = tdtCentralTopic;
            s.DefaultNoteFontName = QStringLiteral("DejaVu Sans");
            s.UpdateServerUrl = QStringLiteral("https://updates.example.org/api");
            QVERIFY(s.SaveToFile());
        }
        TmmAppSetting r(file);
        QCOMPARE(r.AutoWordWrapCharCount, 40);
        QCOMPARE(r.HomemapFileName, QStringLiteral("/home/u/Maps/Home map.vbrk"));
        QCOMPARE(r.MainFormPos.cy, 34);
        QVERIFY(!r.MainFormMaximized);
        QCOMPARE(int(r.TabDisplayType), int(tdtCentralTopic));
        QCOMPARE(r.DefaultNoteFontName, QStringLiteral("DejaVu Sans"));
        QCOMPARE(r.UpdateServerUrl, QStringLiteral("https://updates.example.org/api"));
    }

    void corruptFileStartsWithDefaults()
    {
        const QString file = Path("corrupt.ini");
        QByteArray garbage;
        // 37 is odd, so 256 steps meet every byte value once and the 512 bytes hold each twice,
        // starting with NUL: 0, 37, 74, 111 and so on.
        for (int i = 0; i < 512; ++i)
            garbage.append(char((i * 37) & 0xFF));
        WriteFile(file, garbage);
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TmmAppSetting s(file);
        QCOMPARE(ui.Messages.size(), 1);
        QVERIFY(ui.Messages[0].Text.contains(file));
        QVERIFY(ui.Messages[0].Text.contains(QStringLiteral("default settings")));
        QCOMPARE(s.AutoWordWrapCharCount, 28);
        QVERIFY(s.MainFormMaximized);
        // Unlike a missing file, which is written at once, an unreadable one has to keep its bytes
        // through loading, so that its owner can still rescue something.
        QFile f(file); // left alone until the next save
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), garbage);
        f.close();
        QVERIFY(s.SaveToFile());
        QCOMPARE(TmtIniFile(file).ReadSection(QStringLiteral("TmmAppSetting")), AppKeys);
    }

    // A settings file is read whatever line ends it has (as an editor of
    // any system writes them), as UTF-8 and as a file of an older single-byte
    // version, and saved again with the same ends.
    void anyLineEndsRead_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("LF") << QByteArray("\n") << QByteArray("Caf\xc3\xa9");
        QTest::newRow("CR LF") << QByteArray("\r\n") << QByteArray("Caf\xc3\xa9");
        QTest::newRow("CR only") << QByteArray("\r") << QByteArray("Caf\xc3\xa9");
        // The byte E9 alone is é in the Latin-1 code page but not valid UTF-8, where é is C3 A9.
        // Both spellings have to load as the same font name.
        QTest::newRow("CR only, single-byte text") << QByteArray("\r") << QByteArray("Caf\xe9");
        // An empty mark leaves out the font line, so the text stops right after
        // AutoWordWrapCharCount=40 and the last value has to be read without a line end.
        QTest::newRow("CR only, no end after the last line") << QByteArray("\r") << QByteArray();
    }
    void anyLineEndsRead()
    {
        QFETCH(QByteArray, lineEnd);
        QFETCH(QByteArray, mark);
        const QString file = Path("lineends.ini");
        QByteArray text = "[TmtSettingBase]" + lineEnd + "MainFormSize.cx=1234" + lineEnd
            + "MainFormMaximized=0" + lineEnd + "[TmmAppSetting]" + lineEnd + "AutoWordWrapCharCount=40";
        if (!mark.isEmpty())
            text += lineEnd + "DefaultNoteFontName=" + mark + lineEnd;
        WriteFile(file, text);
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        {
            TmmAppSetting s(file);
            QVERIFY(ui.Messages.isEmpty());
            QCOMPARE(s.MainFormSize.cx, 1234);
            QVERIFY(!s.MainFormMaximized);
            QCOMPARE(s.AutoWordWrapCharCount, 40);
            if (!mark.isEmpty())
                QCOMPARE(s.DefaultNoteFontName, QStringLiteral("Caf\u00e9"));
            s.AutoWordWrapCharCount = 41;
            QVERIFY(s.SaveToFile());
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        // Also asked of the row whose input had no end after this value: the saved line gets the
        // end used by the other lines.
        QVERIFY(saved.contains(QByteArray(QByteArray("AutoWordWrapCharCount=41") + lineEnd)));
        // True at once for the LF row. In the other rows it fails when the size line was saved
        // with a bare LF; "1234\r\n" passes, because the CR stands between the number and the LF.
        QVERIFY(lineEnd == "\n" || !saved.contains("1234\n") || saved.contains("1234\r\n"));
        TmmAppSetting again(file);
        QCOMPARE(again.AutoWordWrapCharCount, 41);
        QCOMPARE(again.MainFormSize.cx, 1234);
    }

    // One NUL byte in one line costs that setting only: the others load as
    // saved, nothing is said, and the next save writes the whole file again.
    void damagedLineCostsThatSettingOnly()
    {
        const QString file = Path("damaged.ini");
        {
            TmmAppSetting s(file);
            s.MainFormSize.cx = 1234;
            s.MainFormPos.cx = 77;
            s.AutoWordWrapCharCount = 40;
            QVERIFY(s.SaveToFile());
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        const qsizetype at = bytes.indexOf("MainFormPos.cx=77");
        // A missing text gives -1, and a section header stands before the keys, so a real hit is
        // above 0.
        QVERIFY(at > 0);
        // Four bytes in is inside the key, between "Main" and "FormPos.cx=77". The key is no
        // longer found, while the lines around it stay whole.
        bytes.insert(at + 4, '\0');
        WriteFile(file, bytes);

        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TmmAppSetting s(file);
        // Silence is the difference from corruptFileStartsWithDefaults, where the whole file is
        // unreadable and one message appears.
        QVERIFY(ui.Messages.isEmpty());
        QCOMPARE(s.MainFormSize.cx, 1234);
        QCOMPARE(s.AutoWordWrapCharCount, 40);
        QCOMPARE(s.MainFormPos.cx, 800); // the damaged one: its default
        QVERIFY(s.SaveToFile());
        const TmtIniFile back(file);
        QCOMPARE(back.LoadStatus(), ilsOk);
        // Still 18 keys: the damaged line was replaced by a good one and not kept as a nineteenth.
        QCOMPARE(back.ReadSection(QStringLiteral("TmtSettingBase")).size(), BaseKeys.size());
        QCOMPARE(
            back.ReadInteger(QStringLiteral("TmtSettingBase"), QStringLiteral("MainFormSize.cx"), 0), 1234);
    }

    // Two running instances (two sessions, two displays) change different
    // settings and save one after the other: each keeps the other's change.
    void twoInstancesKeepEachOthersChanges()
    {
        const QString file = Path("shared.ini");
        {
            TmmAppSetting s(file); // the file as a first start writes it
        }
        TmmAppSetting first(file);
        // Both load before either saves, so the second holds the values from before the first
        // one's changes. Had its save written every field, ShowPanButton would fall back to the
        // old value; a save must therefore write just what was changed in that instance.
        TmmAppSetting second(file);
        first.ShowPanButton = true;
        first.MainFormSize.cx = 1500;
        second.AutoWordWrapCharCount = 40;
        second.MainFormSize.cx = 1600; // both changed it: the last save's value
        QVERIFY(first.SaveToFile());
        QVERIFY(second.SaveToFile());
        const TmmAppSetting back(file);
        QCOMPARE(back.ShowPanButton, true);
        QCOMPARE(back.AutoWordWrapCharCount, 40);
        QCOMPARE(back.MainFormSize.cx, 1600);
        // A later save of the first, without changes of its own, takes nothing back.
        QVERIFY(first.SaveToFile());
        // The first instance had saved 1500 itself. If it still counted that as an unsaved change,
        // this save would put 1500 back over 1600, so a save also has to settle what counts as
        // changed.
        const TmmAppSetting again(file);
        QCOMPARE(again.AutoWordWrapCharCount, 40);
        QCOMPARE(again.MainFormSize.cx, 1600);
    }

    void unwritableFileReportsFailure()
    {
        const QString blocker = Path("blocker");
        WriteFile(blocker, "x");
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        // No folder can be made below a regular file, which holds for every user, while write
        // permissions would not stop an administrator account. The object must still come up
        // usable, with its defaults.
        TmmAppSetting s(blocker + QStringLiteral("/settings.ini")); // folder is a file
        QVERIFY(!s.SaveToFile());
        QVERIFY(!ui.Messages.isEmpty());
        QCOMPARE(s.AutoWordWrapCharCount, 28);
    }

    void canStartDrag_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("starts");
        // With a tolerance of 4 each axis is judged by itself and has to exceed it. (4,-4) is
        // about 5.7 pixels long, yet neither axis is above 4, so no drag starts; 5 on one axis is
        // enough, in either direction.
        QTest::newRow("(4,-4)") << 4 << -4 << false;
        QTest::newRow("(5,0)") << 5 << 0 << true;
        QTest::newRow("(0,-5)") << 0 << -5 << true;
    }
    void canStartDrag()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(bool, starts);
        // Braces are needed: with round brackets this line would declare a function named s.
        TmmAppSetting s { QString() };
        s.DragMoveTolerance = 4;
        QCOMPARE(s.CanStartDrag(TPoint { 100, 100 }, TPoint { 100 + dx, 100 + dy }), starts);
    }

    void dpiScaledDefaults_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("store");
        QTest::addColumn<int>("iconToStore");
        QTest::addColumn<int>("buttons");
        // The sizes are meant for 130 dpi and scaled by dpi / 130, then rounded: 200 x 96 / 130 =
        // 147.7 gives 148, 48 gives 35.4 and so 35, 22 gives 16.2 and so 16.
        QTest::newRow("96") << 96 << 148 << 35 << 16;
        QTest::newRow("130") << 130 << 200 << 48 << 22;
    }
    void dpiScaledDefaults()
    {
        QFETCH(int, dpi);
        QFETCH(int, store);
        QFETCH(int, iconToStore);
        QFETCH(int, buttons);
        // Comes before the construction, which fills the scaled fields; changing the DPI
        // afterwards would be too late for them.
        BrcTest::SetDpi(dpi);
        TmmAppSetting s { QString() };
        QCOMPARE(s.MaxTopicImgStoreSize.cx, store);
        QCOMPARE(s.MaxTopicImgStoreSize.cy, store);
        QCOMPARE(s.IconSizeToStore, iconToStore);
        QCOMPARE(s.SmallFloatingButtonsSize(), buttons);
        if (dpi == 130) {
            QCOMPARE(s.Defaults().MainTopicStdParentSpacing, 0.4f);
            QCOMPARE(s.Defaults().MainTopicMinParentSpacing, 0.1f);
        } else { // the minimum spacings are scaled twice
            // In numbers: 0.4 x 96 / 130 is about 0.295, a quarter of it 0.074, and scaled once
            // more 0.055. At 130 dpi the factor is 1, so the second scaling does not show and the
            // minimum is plainly 0.4 / 4 = 0.1.
            const float std = float(96.0 * double(0.4f) / 130.0);
            QCOMPARE(s.Defaults().MainTopicMinParentSpacing, float(96.0 * double(std / 4) / 130.0));
        }
        QCOMPARE(int(s.Defaults().Orientation), int(poLandscape));
        QCOMPARE(s.Defaults().MapSize, 9);
    }

    void globalObject()
    {
        QCOMPARE(AppSetting, nullptr);
        TmmAppSetting& fallback = GetAppSetting(); // in-memory, no file
        QVERIFY(fallback.FileName().isEmpty());
        QVERIFY(!fallback.SaveToFile());
        const QString file = Path("global.ini");
        // From here GetAppSetting returns this object and no longer the fallback. Its file is
        // written during the call, as on any first start.
        TmmAppSetting& s = CreateAppSetting(file);
        QCOMPARE(AppSetting, &s);
        QCOMPARE(&GetAppSetting(), &s);
        QVERIFY(QFile::exists(file));
        // Sets the global pointer back to null; the references taken above are not to be used
        // after this.
        FreeAppSetting();
        QCOMPARE(AppSetting, nullptr);
    }

    void defaultFontNameHooks()
    {
        struct TFontServices : ImmAppSettingServices {
            QString Font = QStringLiteral("Noto Sans");
            QString GetDefaultHomemapFileName() override
            {
                return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                    .filePath(QStringLiteral("Homemap.vbrk"));
            }
            QString GetDefaultFontName() override { return Font; }
            void SetDefaultFontName(const QString& aName) override { Font = aName; }
        } fonts;
        // Declared after fonts, so it ends first and the service pointer does not outlive the
        // object it points to. It has to be in place before the settings are built, since loading
        // hands the font name from the file to SetDefaultFontName.
        const TmtServiceScope<ImmAppSettingServices> scope(&TmtAppServices::AppSettings, &fonts);
        const QString file = Path("font.ini");
        WriteFile(file, "[TmmAppSetting]\nDefaultTopicFontName=Liberation Serif\n");
        TmmAppSetting s(file);
        QCOMPARE(fonts.Font, QStringLiteral("Liberation Serif"));
    }
};

// The test class stands in a .cpp file, so the moc output is included here, below the class it
// refers to.
BRC_TEST_MAIN(TestAppSetting)
#include "tst_AppSetting.moc"
