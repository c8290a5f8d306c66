// The interface languages: the language files of a folder, the choice at
// start-up and from the Language menu, and the command table's captions in
// the chosen language; the shell's start-up (saved skin, languages, export
// dialogs, start-up timer).

#include "BrcShellHost.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "kz/KzLanguageManagerU.h"
#include "model/settings/mtSettingU.h"
#include "shell/chrome/mtMainMenusU.h"
#include "shell/export/frmExportDialogsU.h"
#include "shell/mtLanguageU.h"
#include "shell/mtShellU.h"
#include "view/base/AppSkinsU.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

using namespace ShellTest;

namespace {

// Writes the bytes as they are, with no text conversion, so tests can also store broken UTF-8. A
// failed QVERIFY in here marks the test as failed but returns only from this helper. The file is
// closed when f goes out of scope.
void WriteFile(const QString& aFile, const QByteArray& aText)
{
    QFile f(aFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(aText);
}

// The built-in English again, whatever a test switched to.
struct TEnglishAfter {
    // Both the translation and the interface language id are process-wide, so they would leak into
    // the next test. Doing this in a destructor also covers a QVERIFY or QCOMPARE that returns
    // early.
    ~TEnglishAfter()
    {
        TKzLanguageManager::Instance().ClearTranslation();
        TmtAppPaths::SetUILanguageId(TmtLanguages::DefaultLangId);
    }
};

} // namespace

// The scan, start-up and menu tests share the folder filled once in initTestCase and only read it.
// Tests that need damaged or overlong files make their own temporary folder, so the expected id
// lists here stay valid.
class TestActionsLanguage : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    // A subfolder, so the home map path set in initTestCase lies outside the folder being scanned.
    QString Folder() const { return FDir.filePath(QStringLiteral("lang")); }

private Q_SLOTS:
    // Qt Test runs this once before the other slots. Of the five files only two languages are to
    // be listed; the other three each have a reason to be left out.
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(Folder()));
        WriteFile(Folder() + QStringLiteral("/Chinese.lng"),
            "; Simplified Chinese\nLANGID=2052\nLANGNAME=简体中文\nactFileSave.Caption=保存(&S)\n"
            "s_SaveMapFirst=请先保存导图。\n");
        // The id may be written in hexadecimal with a leading $: 0407 is 4 * 256 + 7 = 1031, the
        // number the tests compare with.
        WriteFile(Folder() + QStringLiteral("/German.lng"), "LANGID=$0407\nLANGNAME=Deutsch\n");
        // The same 1031 in 0x notation, which makes this file a duplicate. The menu test expects
        // "Deutsch" for this id, not "Zweimal".
        WriteFile(Folder() + QStringLiteral("/Again.lng"), "LANGID=0x0407\nLANGNAME=Zweimal\n");
        WriteFile(Folder() + QStringLiteral("/notes.lng"), "s_SaveMapFirst=no language id\n");
        // A proper heading under another extension: 1036 must not turn up in the scan.
        WriteFile(Folder() + QStringLiteral("/French.txt"), "LANGID=1036\n");
        GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk"));
    }

    void scanListsTheLanguageFiles()
    {
        TmtLanguages langs;
        langs.ScanLanguageFiles(Folder());
        QStringList names;
        QList<int> ids;
        for (const TmtLanguageInfo& l : langs.Languages()) {
            names << l.Name;
            ids << l.LangId;
        }
        // English first; a second file of one language and files without an id are left out.
        QCOMPARE(ids, (QList<int> { 1033, 1031, 2052 }));
        QCOMPARE(names.first(), QStringLiteral("English"));
        QVERIFY(names.contains(QStringLiteral("简体中文")));
        // A scan replaces the list instead of adding to it: the three entries shrink to the
        // built-in English, which needs no file.
        langs.ScanLanguageFiles(FDir.filePath(QStringLiteral("missing")));
        QCOMPARE(langs.Languages().size(), 1);
    }

    void startupChoice_data()
    {
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("chineseSystem");
        QTest::addColumn<int>("preferred");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("askedAfter");
        // The one row where the system language overrides the stored preference: nobody was asked
        // yet, so 2052 wins over 1033 and the asked flag is set. With the flag already set, the
        // next row keeps 1033.
        QTest::newRow("first start on a Chinese system") << false << true << 1033 << 2052 << true;
        QTest::newRow("Chinese system, asked before") << true << true << 1033 << 1033 << true;
        QTest::newRow("preferred German") << true << false << 1031 << 1031 << true;
        // 1049 has no file in the folder, so the choice falls back to 1033. The system is not
        // Chinese either, so the asked flag stays false.
        QTest::newRow("preferred language not installed") << false << false << 1049 << 1033 << false;
    }
    // Runs once for each row above, with fresh settings and a fresh language list each time.
    void startupChoice()
    {
        QFETCH(bool, asked);
        QFETCH(bool, chineseSystem);
        QFETCH(int, preferred);
        QFETCH(int, expected);
        QFETCH(bool, askedAfter);
        TEnglishAfter restore;
        TmtSettingBase settings { QString() };
        settings.AskedUserUiLanguage = asked;
        settings.PreferredLangId = static_cast<uint16_t>(preferred);
        TmtLanguages langs;
        // The scan has to come first, because the start-up choice can only pick a language that is
        // in the list.
        langs.ScanLanguageFiles(Folder());
        langs.ChooseStartupLanguage(settings, chineseSystem);
        QCOMPARE(langs.CurrentLangId(), expected);
        // The choice is also published process-wide, which is why restore is needed in this test.
        QCOMPARE(TmtAppPaths::GetUILanguageId(), expected);
        QCOMPARE(settings.AskedUserUiLanguage, askedAfter);
    }

    // The Language menu of the View menu lists the language files and switches the texts.
    void languageMenuSwitchesTheInterface()
    {
        // Declared first and so destroyed last, after the table, the languages and the host are
        // gone.
        TEnglishAfter restore;
        TShellHost h;
        TmtLanguages langs;
        langs.ScanLanguageFiles(Folder());
        TmtSettingBase settings { QString() };
        int changes = 0;
        // This refreshes the host's own table only. The local table below is not connected, so the
        // test calls its ApplyLanguage itself.
        connect(&langs, &TmtLanguages::LanguageChanged, this, [&] {
            ++changes;
            h.Actions->ApplyLanguage();
        });
        // The shell's table with this folder's languages, and the window's menus built again.
        TfrmActions table(TmtActionsHost {});
        // The callback holds langs and settings by reference; both are declared before the table
        // and so outlive it. ChooseLanguage is expected to switch the texts and also to store the
        // id in PreferredLangId.
        table.AddLanguageActions(&langs, [&](int aId) { langs.ChooseLanguage(settings, aId); });
        h.Main->SetActions(&table);
        QMenu* view = h.Main->menuBar()->findChild<QMenu*>(QStringLiteral("menuView"));
        QMenu* menu = h.Main->menuBar()->findChild<QMenu*>(QStringLiteral("submiLangs"));
        QVERIFY(view && menu);
        QVERIFY(view->actions().contains(menu->menuAction()));
        // In Chinese letters where a font draws them, else in Latin letters.
        const bool chineseFont = !QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty();
        // The title is copied because remove() changes the string in place. The accelerator mark
        // is dropped here and checked in the two captions below.
        QCOMPARE(QString(menu->title()).remove(QLatin1Char('&')),
            chineseFont ? QString::fromUtf8("Language (语言)") : QString::fromUtf8("Language (Yǔyán)"));
        QCOMPARE(TmtMainMenus::LanguageMenuCaption(true), QString::fromUtf8("&Language (语言)"));
        QCOMPARE(TmtMainMenus::LanguageMenuCaption(false), QString::fromUtf8("&Language (Yǔyán)"));
        QStringList items;
        for (QAction* a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("|") : a->text());
        // The languages follow the scan order 1033, 1031, 2052, each under the LANGNAME of its
        // file.
        QCOMPARE(items,
            (QStringList { QStringLiteral("Help to translate..."), QStringLiteral("|"),
                QStringLiteral("English"), QStringLiteral("Deutsch"), QString::fromUtf8("简体中文") }));
        QVERIFY(table.Action(QStringLiteral("actLanguage_1033"))->isChecked());

        // The action's name ends in the decimal language id, so this does what a click on the
        // Chinese entry does.
        QVERIFY(table.ExecuteAction(QStringLiteral("actLanguage_2052")));
        TShellHost::Idle();
        table.ApplyLanguage();
        QCOMPARE(changes, 1);
        QCOMPARE(int(settings.PreferredLangId), 2052);
        QVERIFY(table.Action(QStringLiteral("actLanguage_2052"))->isChecked());
        QVERIFY(!table.Action(QStringLiteral("actLanguage_1033"))->isChecked());
        QCOMPARE(table.Action(QStringLiteral("actFileSave"))->text(), QString::fromUtf8("保存(&S)"));
        QCOMPARE(GetLangStr(QStringLiteral("s_SaveMapFirst")), QString::fromUtf8("请先保存导图。"));
        // A text the translation does not name keeps its English.
        QCOMPARE(table.Action(QStringLiteral("actFileSaveAs"))->text(), QStringLiteral("Save &As..."));

        // Switching back must bring the English captions back, not leave the Chinese ones
        // standing.
        QVERIFY(table.ExecuteAction(QStringLiteral("actLanguage_1033")));
        TShellHost::Idle();
        table.ApplyLanguage();
        QVERIFY(table.Action(QStringLiteral("actLanguage_1033"))->isChecked());
        QCOMPARE(changes, 2);
        QCOMPARE(int(settings.PreferredLangId), 1033);
        QCOMPARE(table.Action(QStringLiteral("actFileSave"))->text(), QStringLiteral("&Save"));
        QCOMPARE(GetLangStr(QStringLiteral("s_SaveMapFirst")), QStringLiteral("Please save the map first"));
        // The local table is destroyed before the host, so the window gets the host's table back
        // while both still exist.
        h.Main->SetActions(h.Actions);
    }

    // Files that are no language file to list are reported, each with what
    // is wrong; listing reads only a file's heading (the damage below it
    // shows when the language is chosen).
    void damagedLanguageFilesReported()
    {
        TEnglishAfter restore;
        QTemporaryDir dir;
        const auto file = [&dir](const char* aName) { return dir.filePath(QString::fromLatin1(aName)); };
        QByteArray huge = "LANGID=1031\nLANGNAME=Deutsch\n";
        // The filler alone has the maximum size, so the 29 bytes of heading push the file over the
        // limit.
        huge += QByteArray(TKzLanguageManager::MaxFileBytes, 'x');
        WriteFile(file("huge.lng"), huge);
        // 0xe7 opens a three-byte UTF-8 sequence, but a plain letter follows, so the text is
        // invalid. The literal is split because the compiler would otherwise read the "a" as
        // another hex digit of the escape.
        WriteFile(file("latin1.lng"),
            "LANGID=1036\nLANGNAME=Fran\xe7"
            "ais\n");
        WriteFile(file("noid.lng"), "s_SaveMapFirst=no language id\n");
        // Sound heading, damage far below it.
        WriteFile(file("tail.lng"),
            "LANGID=1040\nLANGNAME=Italiano\n" + QByteArray(2 * TmtLanguages::HeadBytes, ';')
                + "\nbad=\xff\n");
        TmtLanguages langs;
        QStringList reported;
        // Connected before the scan, since the scan itself reports. Lines are appended, so reports
        // from several signals would all show up.
        connect(&langs, &TmtLanguages::LanguageFilesProblem, this,
            [&](const QStringList& aLines) { reported += aLines; });
        langs.ScanLanguageFiles(dir.path());
        QList<int> ids;
        for (const TmtLanguageInfo& l : langs.Languages())
            ids << l.LangId;
        QCOMPARE(ids, (QList<int> { 1033, 1040 }));
        QCOMPARE(reported,
            (QStringList { file("huge.lng") + QStringLiteral(": it is larger than 2 MiB"),
                file("latin1.lng") + QStringLiteral(": it is not UTF-8 text"),
                file("noid.lng")
                    + QStringLiteral(": it names no language (a line \"LANGID=\" with the language's number "
                                     "near its top)") }));

        reported.clear();
        // Switching reads the whole file and meets the bad byte. A failed switch returns false and
        // leaves the current language as it was.
        QVERIFY(!langs.SwitchTo(1040));
        QCOMPARE(langs.CurrentLangId(), TmtLanguages::DefaultLangId);
        QCOMPARE(reported, QStringList { file("tail.lng") + QStringLiteral(": it is not UTF-8 text") });
    }

    // A text far longer than any caption is left out (its English shows)
    // and the person hears of it; the other texts of the file apply.
    void overlongTextLeftOut()
    {
        TEnglishAfter restore;
        QTemporaryDir dir;
        // The caption has 1,048,576 characters: far over the 4096 allowed for one text, yet the
        // file stays below 2 MiB and is not refused as a whole.
        WriteFile(dir.filePath(QStringLiteral("de.lng")),
            "LANGID=1031\nLANGNAME=Deutsch\nactFileSave.Caption=" + QByteArray(1024 * 1024, 'S')
                + "\ns_SaveMapFirst=Bitte zuerst speichern\n");
        TmtLanguages langs;
        QStringList reported;
        connect(&langs, &TmtLanguages::LanguageFilesProblem, this,
            [&](const QStringList& aLines) { reported += aLines; });
        langs.ScanLanguageFiles(dir.path());
        QVERIFY(langs.SwitchTo(1031));
        QCOMPARE(GetLangStr(QStringLiteral("s_SaveMapFirst")), QStringLiteral("Bitte zuerst speichern"));
        QString caption;
        // The key must be missing altogether; a shortened text stored under it would hide the
        // English caption.
        QVERIFY(!TKzLanguageManager::Instance().TryGetConstantValue(
            QStringLiteral("actFileSave.Caption"), caption));
        QCOMPARE(reported,
            QStringList { dir.filePath(QStringLiteral("de.lng"))
                + QStringLiteral(": 1 text(s) longer than 4096 characters were left out") });
    }

    // The shell tells the person in one notice, naming the files.
    void shellReportsLanguageFiles()
    {
        TEnglishAfter restore;
        TShellHost h;
        QTemporaryDir dir;
        // Makes n00.lng to n11.lng; the number is padded to two digits so that the names sort in
        // numeric order.
        for (int i = 0; i < 12; ++i)
            WriteFile(dir.filePath(QStringLiteral("n%1.lng").arg(i, 2, 10, QLatin1Char('0'))), "no id\n");
        // Drops whatever the host's start may have shown, so that the count below covers this scan
        // alone.
        h.Ui.Toasts.clear();
        h.Shell.Languages()->ScanLanguageFiles(dir.path());
        QCOMPARE(h.Ui.Toasts.size(), 1);
        const QString text = h.Ui.Toasts[0].Msg;
        QVERIFY2(
            text.startsWith(QStringLiteral("These language files could not be used:\n")), qPrintable(text));
        QVERIFY2(
            text.contains(dir.filePath(QStringLiteral("n00.lng")) + QStringLiteral(": it names no language")),
            qPrintable(text));
        // Ten of the twelve files are named, n00 to n09; n10 and n11 appear only in the closing "2
        // more".
        QVERIFY2(!text.contains(QStringLiteral("n10.lng")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("... and 2 more")), qPrintable(text));
        h.Shell.Languages()->ScanLanguageFiles(QStringLiteral(BRC_TEST_DATA_DIR "/../../dist/lang"));
    }

    void shellStartAppliesSkinLanguageAndExportDialogs()
    {
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TmtApp::InstallModelHooks();
        TAppSkinManager::Inst().RegisterSkins();
        // Set before CreateShell, which is expected to apply the saved skin. The skins have to be
        // registered by then.
        GetAppSetting().LastSpTbxSkinName = DarkSkinName();
        {
            TmtShell shell;
            QVERIFY(shell.CreateShell(QString()));
            QCOMPARE(TAppSkinManager::Inst().CurrentSkinName(), DarkSkinName());
            QVERIFY(shell.Languages());
            QCOMPARE(shell.Languages()->CurrentLangId(), TmtLanguages::DefaultLangId);
            QVERIFY(shell.Actions()->Action(QStringLiteral("actLanguage_1033")));
            // The cast looks at the concrete type behind the global export interface: the shell's
            // own while it runs, and no longer that one after DestroyShell.
            QVERIFY(dynamic_cast<TmtShellExportUi*>(&ExportUi()));
            // The start-up work runs from a timer, so this keeps the event loop going until the
            // count reaches 1 or the wait times out.
            QTRY_COMPARE(shell.StartupRuns(), 1);
            shell.DestroyShell();
            QVERIFY(!dynamic_cast<TmtShellExportUi*>(&ExportUi()));
        }
        // The skin manager outlives the shell, so the dark skin would otherwise stay in force.
        TAppSkinManager::Inst().SetSkin(LightSkinName());
    }
};

BRC_TEST_MAIN_WIDGETS(TestActionsLanguage)
#include "tst_actionsLanguage.moc"
