// Getting more spelling dictionaries: the program names the distribution's
// package and offers the package manager or the dictionaries folder.

#include "BrcTest.h"
#include "common/mtAppPathsU.h"
#include "controller/mtSpellDictU.h"
#include "kz/KzShellLauncherU.h"
#include "kz/mtUiServices.h"
#include "model/settings/AppSettingU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Each test runs DownloadSpellDict against a world the test controls: PATH points at a temporary
// folder, the answer to the message is queued in a scripted service, and a recording launcher
// keeps what was opened or started. The checks then read the message text and the launcher's two
// lists, one for opened folders and one for started programs. PATH and the dictionary setting
// belong to the whole process, so they are saved before and put back after every test.
class TestSpellDictDownload : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, and cleanup after it,
    // also when the test failed, so a changed PATH does not leak into the next test.
    void init()
    {
        FOldPath = qgetenv("PATH");
        FOldDict = GetAppSetting().HunSpellCheckDict;
    }
    void cleanup()
    {
        qputenv("PATH", FOldPath);
        GetAppSetting().HunSpellCheckDict = FOldDict;
    }

    void packageNames_data()
    {
        // The package name is the dictionary name in lower case with a hyphen for the underscore:
        // en_US gives hunspell-en-us. French and Russian drop the region, a bare language has none
        // to drop, and an empty name gives an empty package name.
        QTest::addColumn<QString>("dict");
        QTest::addColumn<QString>("package");
        QTest::newRow("US English") << QStringLiteral("en_US") << QStringLiteral("hunspell-en-us");
        QTest::newRow("British English") << QStringLiteral("en_GB") << QStringLiteral("hunspell-en-gb");
        QTest::newRow("German") << QStringLiteral("de_DE") << QStringLiteral("hunspell-de-de");
        QTest::newRow("Brazilian") << QStringLiteral("pt_BR") << QStringLiteral("hunspell-pt-br");
        QTest::newRow("French, one package") << QStringLiteral("fr_FR") << QStringLiteral("hunspell-fr");
        QTest::newRow("Russian") << QStringLiteral("ru_RU") << QStringLiteral("hunspell-ru");
        QTest::newRow("language only") << QStringLiteral("it") << QStringLiteral("hunspell-it");
        QTest::newRow("empty") << QString() << QString();
    }
    void packageNames()
    {
        QFETCH(QString, dict);
        QFETCH(QString, package);
        QCOMPARE(SpellDictPackageName(dict), package);
    }

    // No package manager: the message names the package and the folder; OK
    // opens the folder, created when missing.
    void withoutPackageManagerOpensFolder()
    {
        QTemporaryDir emptyBin;
        // With an empty folder as the whole PATH no package manager can be found, whatever the
        // machine has installed.
        qputenv("PATH", emptyBin.path().toLocal8Bit());
        GetAppSetting().HunSpellCheckDict = QStringLiteral("de_DE");
        const QString folder = TmtAppPaths::GetHunspellDictionaryFileFolder();
        // Removed beforehand, so that the isDir check further down proves the call created the
        // folder.
        QDir(folder).removeRecursively();
        TmtScriptedUiService ui;
        // Declared after the service it points to, so it is destroyed first; the launcher and its
        // guard below keep the same order.
        TmtUiServiceGuard uiGuard(&ui);
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard launchGuard(&launcher);
        ui.MessageAnswers << mrOk;
        DownloadSpellDict();
        QCOMPARE(ui.Messages.size(), 1);
        const QString text = ui.Messages.first().Text;
        QVERIFY2(text.contains(QStringLiteral("\"hunspell-de-de\"")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("sudo apt install hunspell-de-de")), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(folder)), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("Open the dictionaries folder now?")), qPrintable(text));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(launcher.OpenedUrls.size(), 1);
        // Both sides go through QDir, so a trailing slash in the URL makes no difference.
        QCOMPARE(QDir(launcher.OpenedUrls.first().toLocalFile()).absolutePath(), QDir(folder).absolutePath());
        QVERIFY(launcher.Started.isEmpty());
    }

    // The question is still asked once; the answer alone decides that no folder is opened and no
    // program started.
    void cancelOpensNothing()
    {
        QTemporaryDir emptyBin;
        qputenv("PATH", emptyBin.path().toLocal8Bit());
        TmtScriptedUiService ui;
        TmtUiServiceGuard uiGuard(&ui);
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard launchGuard(&launcher);
        ui.MessageAnswers << mrCancel;
        DownloadSpellDict();
        QCOMPARE(ui.Messages.size(), 1);
        QVERIFY(launcher.OpenedUrls.isEmpty());
        QVERIFY(launcher.Started.isEmpty());
    }

    // A package manager on the PATH is offered instead, searching for the package.
    void packageManagerSearchesThePackage()
    {
        QTemporaryDir bin;
        const QString manager = bin.filePath(QStringLiteral("gnome-software"));
        {
            // The inner block closes the file, so the script is complete before its permissions
            // change and the search meets it.
            QFile f(manager);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nexit 0\n");
        }
        // Without the execute bit a search of the PATH for programs would pass the script over.
        QFile::setPermissions(manager, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", bin.path().toLocal8Bit());
        GetAppSetting().HunSpellCheckDict = QStringLiteral("fr_FR");
        TmtScriptedUiService ui;
        TmtUiServiceGuard uiGuard(&ui);
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard launchGuard(&launcher);
        ui.MessageAnswers << mrOk;
        DownloadSpellDict();
        QCOMPARE(ui.Messages.size(), 1);
        QVERIFY2(ui.Messages.first().Text.endsWith(QStringLiteral("Open gnome-software to install it now?")),
            qPrintable(ui.Messages.first().Text));
        QCOMPARE(launcher.Started.size(), 1);
        // The launcher gets the full path found on the PATH, not the bare name; fr_FR becomes the
        // package hunspell-fr in the search argument.
        QCOMPARE(launcher.Started.first().Program, manager);
        QCOMPARE(launcher.Started.first().Arguments, QStringList { QStringLiteral("--search=hunspell-fr") });
        QVERIFY(launcher.OpenedUrls.isEmpty());
    }

private:
    QByteArray FOldPath;
    QString FOldDict;
};

BRC_TEST_MAIN(TestSpellDictDownload)
#include "tst_mtSpellDictDownload.moc"
