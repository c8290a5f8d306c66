// Long Office work from the real main window: the Word outline import and
// the LibreOffice conversions run under a progress window that can cancel
// them while the window goes on answering. LibreOffice is played by a small
// script of the test's own (a "soffice" on the PATH that takes its time), so
// the tests neither need nor wait for the real one.

#include "../export/OfficeTestSupport.h"
#include "../storage/mmDocxTestBuilder.h"
#include "BrcGuiWatch.h"
#include "BrcModalWatch.h"
#include "BrcShellHost.h"

#include "kz/widgets/KzProgressWindowU.h"
#include "model/commands/mtCommandU.h"
#include "model/settings/AppSettingU.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <time.h>

using namespace ShellTest;

namespace {

// PATH for the lifetime of the guard.
class TPathGuard {
public:
    explicit TPathGuard(const QString& aPath)
        : FOld(qgetenv("PATH"))
    {
        qputenv("PATH", aPath.toLocal8Bit() + ':' + FOld);
    }
    ~TPathGuard() { qputenv("PATH", FOld); }
    TPathGuard(const TPathGuard&) = delete;
    TPathGuard& operator=(const TPathGuard&) = delete;

private:
    QByteArray FOld;
};

using BrcTest::ProgressWindow;
using BrcTest::TGuiWatch;

} // namespace

class TestOfficeProgress : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

    // A folder holding a "soffice" that waits aSeconds and then, when
    // aResult is given, leaves it as the converted file ("in.<aExt>") in the
    // folder LibreOffice is told to write into.
    QString FakeOffice(const QString& aName, int aSeconds, const QString& aResult, const QString& aExt)
    {
        const QString dir = Path(aName);
        QDir().mkpath(dir);
        QFile f(dir + QStringLiteral("/soffice"));
        f.open(QIODevice::WriteOnly);
        QByteArray script = "#!/bin/sh\nout=\"\"\nwhile [ $# -gt 0 ]; do\n"
                            "  if [ \"$1\" = \"--outdir\" ]; then out=\"$2\"; fi\n  shift\ndone\n";
        if (aResult.isEmpty())
            script += "exec sleep " + QByteArray::number(aSeconds) + "\n";
        else
            script += "sleep " + QByteArray::number(aSeconds) + "\ncp '" + aResult.toLocal8Bit()
                + "' \"$out/in." + aExt.toLatin1() + "\"\n";
        f.write(script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return dir;
    }

    QString Touch(const QString& aName)
    {
        QFile f(Path(aName));
        f.open(QIODevice::WriteOnly);
        // A compound file's signature first, as Word 97-2003 files have:
        // a file of another kind is refused before LibreOffice starts.
        f.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + "an older Word file");
        return f.fileName();
    }

private Q_SLOTS:
    void initTestCase() { GetAppSetting().HomemapFileName = Path(QStringLiteral("Homemap.vbrk")); }

    // A document with more headings side by side than a topic holds: read
    // (through LibreOffice, for a .doc) under the progress window, refused
    // with a message that names the file; the window answered all along and
    // the map and its undo are as they were.
    void aLargeImportFailsWhileTheWindowAnswers()
    {
        TDocxTestBuilder d;
        d.Styles = TDocxTestBuilder::HeadingStyles();
        for (int i = 0; i < 12000; ++i)
            d.Body += TDocxTestBuilder::H(1, QStringLiteral("Heading %1").arg(i));
        const QString converted = Path(QStringLiteral("converted-big.docx"));
        d.Save(converted);
        TPathGuard path(FakeOffice(QStringLiteral("slow-office"), 1, converted, QStringLiteral("docx")));
        const QString source = Touch(QStringLiteral("big.doc"));

        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha") });
        {
            // Into the central topic, without the question where.
            TmtUpdateScope scope(map);
            map->ClearSelection();
        }
        const QString before = Tree(map->GetRootTopic());
        const qsizetype commands = map->GetExecutedCommands()->Count();
        h.Ui.FileAnswers << source;
        QString shown;
        QTimer poll;
        TGuiWatch watch;
        // From the moment the window is up to the end of the import.
        BrcTest::WhenShown<TKzProgressWindow>(
            poll, [] { return ProgressWindow(); },
            [&](TKzProgressWindow* w) {
                shown = w->windowTitle();
                w->grab().save(BrcTest::ShotPath(QStringLiteral("shot_import_progress.png")));
                watch.Start();
            });
        h.Act("actSplitAndImportWordDocOutline")->trigger();
        watch.Stop();
        TShellHost::Idle();
        QCOMPARE(shown, QStringLiteral("Importing big.doc"));
        QVERIFY(!ProgressWindow());
        QCOMPARE(h.Ui.Messages.size(), 1);
        QCOMPARE(h.Ui.Messages[0].Text,
            QStringLiteral("The Word file \"big.doc\" would put 12001 topics under one topic; a topic holds "
                           "at most 10001 sub-topics. Nothing was imported."));
        QCOMPARE(Tree(map->GetRootTopic()), before);
        QCOMPARE(map->GetExecutedCommands()->Count(), commands);
        // LibreOffice's second alone keeps the loop turning many times.
        QVERIFY2(watch.Turns() > 20, qPrintable(QString::number(watch.Turns())));
        QVERIFY2(watch.WorstMs() < 300, qPrintable(QString::number(watch.WorstMs())));
    }

    // Cancel in the progress window stops LibreOffice at once: the import of
    // an older Word file adds nothing, the older PowerPoint file is not
    // written; no message, the window answered all along.
    void cancelStopsLibreOffice_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("import of a .doc") << QStringLiteral("actSplitAndImportWordDocOutline");
        QTest::newRow("export as .ppt") << QStringLiteral("actExportPPT");
    }
    void cancelStopsLibreOffice()
    {
        QFETCH(QString, command);
        TPathGuard path(FakeOffice(QStringLiteral("stuck-office"), 600, QString(), QString()));
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha") });
        {
            TmtUpdateScope scope(map);
            map->ClearSelection();
        }
        const QString before = Tree(map->GetRootTopic());
        const QString target = Path(QStringLiteral("deck.ppt"));
        h.Ui.FileAnswers << (command == u"actExportPPT" ? target : Touch(QStringLiteral("old.doc")));
        bool cancelled = false;
        QTimer poll;
        TGuiWatch watch;
        // The window up: the loop watched while LibreOffice works, then Cancel.
        BrcTest::WhenShown<TKzProgressWindow>(
            poll, [] { return ProgressWindow(); },
            [&](TKzProgressWindow* w) {
                w->grab().save(BrcTest::ShotPath(QStringLiteral("shot_office_progress.png")));
                watch.Start();
            });
        QTimer cancel;
        cancel.setInterval(20);
        QObject::connect(&cancel, &QTimer::timeout, &cancel, [&] {
            if (TKzProgressWindow* w = ProgressWindow(); w && watch.Turns() >= 30) {
                cancel.stop();
                QTest::mouseClick(w->btnCancel, Qt::LeftButton);
                cancelled = true;
            }
        });
        cancel.start();
        QElapsedTimer clock;
        clock.start();
        h.Act(command.toLatin1().constData())->trigger();
        watch.Stop();
        TShellHost::Idle();
        QVERIFY(cancelled);
        // Long before the stuck converter would have ended.
        QVERIFY2(clock.elapsed() < 120000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!ProgressWindow());
        QVERIFY2(h.Ui.Messages.isEmpty(), qPrintable(h.Ui.Messages.value(0).Text));
        QVERIFY(!QFile::exists(target));
        QCOMPARE(Tree(map->GetRootTopic()), before);
        QVERIFY2(watch.WorstMs() < 300, qPrintable(QString::number(watch.WorstMs())));
    }
};

BRC_TEST_MAIN_WIDGETS(TestOfficeProgress)
#include "tst_officeProgress.moc"
