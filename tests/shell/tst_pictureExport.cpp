// Picture exports from the Export menu of the real main window: a folder that
// is missing or cannot be written is reported in a message box and nothing
// is left behind; a picture that would have to shrink until its text cannot
// be read asks first.

#include "tst_mtMainWindowFixture.h"

#include "model/AppSettingU.h"
#include "shell/chrome/mtMainMenusU.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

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
        h.Ui.FileAnswers << file;
        h.Main->Menus()->OwnAction(item)->trigger();
        TShellHost::Idle();
        QCOMPARE(h.Ui.Messages.size(), 1);
        QVERIFY2(h.Ui.Messages[0].Text.contains(says), qPrintable(h.Ui.Messages[0].Text));
        const QFileInfo info(file);
        QVERIFY(!info.absoluteDir().exists()
            || info.absoluteDir()
                   .entryList({ QStringLiteral("brc-plan*"), QStringLiteral(".brc-plan*") },
                       QDir::Files | QDir::Hidden)
                   .isEmpty());
        QVERIFY(!QFileInfo::exists(FDir.filePath(QStringLiteral("missing"))));
    }

    // A topic of 1,200 lines at 500 %: far beyond the largest picture. The
    // person is asked first; cancelled, no file dialog opens and nothing is written.
    void unreadablePictureAsksFirst()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), {});
        QVERIFY(map);
        QStringList lines;
        for (int i = 1; i <= 1200; ++i)
            lines << QStringLiteral("line %1").arg(i);
        {
            TmtUpdateScope scope(map);
            map->GetRootTopic()->SetShapeText(lines.join(QStringLiteral("\r\n")));
        }
        TShellHost::Idle();
        QVERIFY(h.Main->Menus()->ApplyZoomText(QStringLiteral("500")));
        h.Ui.MessageAnswers << mrCancel;
        h.Ui.FileAnswers << FDir.filePath(QStringLiteral("huge"));
        h.Main->Menus()->OwnAction(QStringLiteral("miExportPng"))->trigger();
        TShellHost::Idle();
        QCOMPARE(h.Ui.Messages.size(), 1);
        QVERIFY2(h.Ui.Messages[0].Text.startsWith(QStringLiteral("The map is too large for one picture")),
            qPrintable(h.Ui.Messages[0].Text));
        QVERIFY(h.Ui.FileDialogTitles.isEmpty());
        QVERIFY(!QFileInfo::exists(FDir.filePath(QStringLiteral("huge.png"))));
    }
};

BRC_TEST_MAIN(TestPictureExport)
#include "tst_pictureExport.moc"
