// Picture exports from the Export menu of the real main window: a folder that
// is missing or cannot be written is reported in a message box and nothing
// is left behind.

#include "BrcShellHost.h"

#include "model/settings/AppSettingU.h"
#include "shell/chrome/mtMainMenusU.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace ShellTest;

// Each data row runs one export item in a fresh shell host, with the file name queued as a
// scripted answer, then checks the message shown and the disk. The rows share one temporary
// folder.
class TestPictureExport : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private Q_SLOTS:
    void initTestCase() { GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk")); }

    void failedPictureIsReported_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("says");
        // The temporary folder exists but its "missing" subfolder is not made here, so the export
        // fails on the folder, not on the name "plan".
        const QString missing = FDir.filePath(QStringLiteral("missing/plan"));
        QTest::newRow("png, missing folder")
            << QStringLiteral("miExportPng") << missing << QStringLiteral("does not exist");
        QTest::newRow("gif, missing folder")
            << QStringLiteral("miExportGif") << missing << QStringLiteral("does not exist");
        // No one may create files in /proc, not even the superuser.
        QTest::newRow("jpeg, folder not writable")
            << QStringLiteral("miExportJpg") << QStringLiteral("/proc/brc-plan")
            << QStringLiteral("cannot be written to");
        QTest::newRow("bmp, folder not writable")
            << QStringLiteral("miExportBmp") << QStringLiteral("/proc/brc-plan")
            << QStringLiteral("cannot be written to");
    }
    void failedPictureIsReported()
    {
        QFETCH(QString, item);
        QFETCH(QString, file);
        QFETCH(QString, says);
        TShellHost h;
        QVERIFY(h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha") }));
        // Queued before the trigger, since the export asks for its file name while the action
        // runs.
        h.Ui.FileAnswers << file;
        h.Actions->Action(item)->trigger();
        TShellHost::Idle();
        // Ends the test on a mismatch, so Messages[0] below is read only when it exists.
        QCOMPARE(h.Ui.Messages.size(), 1);
        QVERIFY2(h.Ui.Messages[0].Text.contains(says), qPrintable(h.Ui.Messages[0].Text));
        const QFileInfo info(file);
        // "/proc/brc-plan" gives the folder /proc, which exists, so its listing decides; the
        // patterns also catch an added extension or a dot-named leftover.
        QVERIFY(!info.absoluteDir().exists()
            || info.absoluteDir()
                   .entryList({ QStringLiteral("brc-plan*"), QStringLiteral(".brc-plan*") },
                       QDir::Files | QDir::Hidden)
                   .isEmpty());
        // Needed besides the check above, which would pass if the export had made "missing": its
        // patterns do not match "plan".
        QVERIFY(!QFileInfo::exists(FDir.filePath(QStringLiteral("missing"))));
    }
};

BRC_TEST_MAIN_WIDGETS(TestPictureExport)
#include "tst_pictureExport.moc"
