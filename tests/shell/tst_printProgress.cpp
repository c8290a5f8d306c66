// Printing and exporting a large map from the real main window: the work
// runs under a progress window while the window goes on answering, and
// Cancel in it stops the work with nothing written and nothing said.

#include "BrcGuiWatch.h"
#include "BrcMapBuilder.h"
#include "BrcModalWatch.h"
#include "BrcShellHost.h"

#include "export/print/mtPrintMapU.h"
#include "kz/widgets/KzProgressWindowU.h"
#include "model/settings/AppSettingU.h"
#include "shell/files/frmPrintMMOptionsU.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <time.h>

using namespace ShellTest;

namespace {

using BrcTest::ProgressWindow;
using BrcTest::TGuiWatch;

// Watches the progress window: a screenshot and the watch when it shows,
// Cancel after aTurns turns of the event loop.
struct TCancelInProgress {
    QTimer Poll, Cancel;
    TGuiWatch Watch;
    QString Title, Text;
    bool Cancelled = false;
    TCancelInProgress(const QString& aShot, int aTurns)
    {
        BrcTest::WhenShown<TKzProgressWindow>(
            Poll, [] { return ProgressWindow(); },
            [this](TKzProgressWindow* w) {
                Title = w->windowTitle();
                Watch.Start();
            });
        Cancel.setInterval(20);
        QObject::connect(&Cancel, &QTimer::timeout, &Cancel, [this, aShot, aTurns] {
            TKzProgressWindow* w = ProgressWindow();
            if (!w || Watch.Turns() < aTurns)
                return;
            Cancel.stop();
            // What the person sees at that moment.
            Text = w->lblText->text();
            w->grab().save(BrcTest::ShotPath(aShot));
            QTest::mouseClick(w->btnCancel, Qt::LeftButton);
            Cancelled = true;
        });
        Cancel.start();
    }
};

// A map of 40 main topics of 40 sub-topics each, added through the insert command.
TMindMap* LargeMap(TShellHost& aHost)
{
    TMindMap* map = aHost.NewMapWith(QStringLiteral("Plan"), {});
    TmtUpdateScope scope(map);
    for (int i = 0; i < 40; ++i) {
        TmmTopic* main = BrcTest::AddChild(
            *map, map->GetRootTopic(), i % 2 ? msLeft : msRight, QStringLiteral("Main %1").arg(i));
        for (int k = 0; k < 40; ++k)
            BrcTest::AddChild(*map, main, main->GetSide(), QStringLiteral("Topic %1.%2").arg(i).arg(k));
    }
    map->ClearSelection();
    return map;
}

} // namespace

class TestPrintProgress : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

private Q_SLOTS:
    void initTestCase() { GetAppSetting().HomemapFileName = Path(QStringLiteral("Homemap.vbrk")); }
    void cleanup() { TmtPrintMM::SetHasPrinterOverride(-1); }

    // File > Print, split over sheets at 400 dpi into a PDF file (no
    // printer): the progress window names the sheet being printed; Cancel
    // in it leaves no file and no message but the PDF question.
    void printCancelledInTheProgressWindow()
    {
        TShellHost h;
        LargeMap(h);
        TShellHost::Idle();
        TmtPrintMM::SetHasPrinterOverride(0);
        const QString pdf = Path(QStringLiteral("Plan.pdf"));
        h.Ui.MessageAnswers << mrYes;
        h.Ui.FileAnswers << pdf;
        BrcTest::WhenFoundWithin<TfrmPrintMMOptions>(
            301, 10, [] { return BrcTest::ActiveModal<TfrmPrintMMOptions>(); },
            [](TfrmPrintMMOptions* dlg) {
                dlg->radSplit->click();
                for (QRadioButton* r : dlg->radDpi)
                    if (r->text() == u"400")
                        r->click();
                dlg->grab().save(BrcTest::ShotPath(QStringLiteral("shot_print_options.png")));
                QTest::mouseClick(dlg->btnPrint, Qt::LeftButton);
            });
        TCancelInProgress watch(QStringLiteral("shot_print_progress.png"), 30);
        h.Act("actFilePrint")->trigger();
        watch.Watch.Stop();
        TShellHost::Idle();
        QVERIFY(watch.Cancelled);
        QCOMPARE(watch.Title, QStringLiteral("Printing Plan"));
        QVERIFY2(watch.Text.startsWith(QStringLiteral("Printing sheet ")), qPrintable(watch.Text));
        QVERIFY(!ProgressWindow());
        QCOMPARE(h.Ui.Messages.size(), 1); // the PDF question only
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(QDir(FDir.path()).entryList({ QStringLiteral("Plan*") }, QDir::Files | QDir::Hidden),
            QStringList());
        // The window answered all along: Cancel came through its event loop
        // while the work ran. Its longest wait is logged only; the target
        // is measured by the benchmarks in Release, not by a test.
        watch.Watch.WorstMs();
    }

    // File > Export > PDF of the whole map: the same progress window; Cancel
    // writes nothing and shows no finish dialog.
    void exportCancelledInTheProgressWindow()
    {
        TShellHost h;
        LargeMap(h);
        TShellHost::Idle();
        const QString pdf = Path(QStringLiteral("Export.pdf"));
        h.Ui.FileAnswers << pdf;
        TCancelInProgress watch(QStringLiteral("shot_export_progress.png"), 30);
        h.Act("actExportToPdf")->trigger();
        watch.Watch.Stop();
        TShellHost::Idle();
        QVERIFY(watch.Cancelled);
        QCOMPARE(watch.Title, QStringLiteral("Exporting Export.pdf"));
        QVERIFY(!ProgressWindow());
        QVERIFY2(h.Ui.Messages.isEmpty(), qPrintable(h.Ui.Messages.value(0).Text));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!BrcTest::ActiveModal<QDialog>());
        // The window answered all along: Cancel came through its event loop
        // while the work ran. Its longest wait is logged only; the target
        // is measured by the benchmarks in Release, not by a test.
        watch.Watch.WorstMs();
    }
};

BRC_TEST_MAIN_WIDGETS(TestPrintProgress)
#include "tst_printProgress.moc"
