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

// Holds the work under the progress window after the first of its slices
// whose progress aHoldHere accepts, however fast the machine: the window
// turns its event loop meanwhile, and Cancel is pressed in it once it reads
// what the work is doing. The hold ends with Cancel or after 20 s. A box
// other than the expected ones that shows meanwhile is closed and noted, so
// that a finish box nobody expected cannot hold the test up.
struct TCancelInProgress {
    QTimer Poll, Cancel, Boxes;
    TGuiWatch Watch;
    QString Title, Text, HeldAt;
    QStringList BoxesSeen;
    bool Held = false;
    bool Cancelled = false;
    TKzSliceHook PrevHook;

    TCancelInProgress(const QString& aShot, std::function<bool(const TKzProgress::TState&)> aHoldHere)
    {
        BrcTest::WhenShown<TKzProgressWindow>(
            Poll, [] { return ProgressWindow(); },
            [this](TKzProgressWindow* w) {
                Title = w->windowTitle();
                Watch.Start();
            });
        PrevHook = SetKzSliceHook([this, aHoldHere](TKzProgress& aProgress) {
            if (Held || !ProgressWindow() || !aHoldHere(aProgress.State()))
                return;
            Held = true;
            HeldAt = aProgress.State().Text;
            QElapsedTimer clock;
            clock.start();
            while (!aProgress.Cancelled() && clock.elapsed() < 20000)
                QTest::qWait(10);
        });
        Cancel.setInterval(20);
        QObject::connect(&Cancel, &QTimer::timeout, &Cancel, [this, aShot] {
            TKzProgressWindow* w = ProgressWindow();
            // The window reads the work's progress on its own timer.
            if (!Held || !w || w->lblText->text() != HeldAt)
                return;
            Cancel.stop();
            // What the person sees at that moment.
            Text = w->lblText->text();
            w->grab().save(BrcTest::ShotPath(aShot));
            QTest::mouseClick(w->btnCancel, Qt::LeftButton);
            Cancelled = true;
        });
        Cancel.start();
        BrcTest::Watch(
            Boxes, BrcTest::TWatchMode::Every,
            []() -> QWidget* {
                QWidget* w = QApplication::activeModalWidget();
                return w && w->isVisible() && !qobject_cast<TKzProgressWindow*>(w)
                        && !qobject_cast<TfrmPrintMMOptions*>(w)
                    ? w
                    : nullptr;
            },
            [this](QWidget* w) {
                BoxesSeen << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':')
                        + w->windowTitle();
                w->close();
            });
    }
    ~TCancelInProgress() { SetKzSliceHook(std::move(PrevHook)); }
    TCancelInProgress(const TCancelInProgress&) = delete;
    TCancelInProgress& operator=(const TCancelInProgress&) = delete;

    // What was seen, for a failure's message.
    QString Seen() const
    {
        return QStringLiteral("window \"%1\", held %2, Cancel pressed %3 at \"%4\", boxes [%5]")
            .arg(Title)
            .arg(QLatin1String(Held ? "yes" : "no"), QLatin1String(Cancelled ? "yes" : "no"))
            .arg(Text, BoxesSeen.join(QStringLiteral(", ")));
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
    // The files in the test's folder, hidden ones too.
    QStringList Files() const { return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden); }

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
        const QStringList files = Files();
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
        // Held once the first sheet is being printed.
        TCancelInProgress watch(QStringLiteral("shot_print_progress.png"),
            [](const TKzProgress::TState& aState) { return aState.Text.startsWith(u"Printing sheet "); });
        h.Act("actFilePrint")->trigger();
        watch.Watch.Stop();
        TShellHost::Idle();
        QVERIFY2(watch.Cancelled && watch.BoxesSeen.isEmpty(), qPrintable(watch.Seen()));
        QCOMPARE(watch.Title, QStringLiteral("Printing Plan"));
        QVERIFY2(watch.Text.startsWith(QStringLiteral("Printing sheet ")), qPrintable(watch.Text));
        QVERIFY(!ProgressWindow());
        QCOMPARE(h.Ui.Messages.size(), 1); // the PDF question only
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(Files(), files);
        // The window answered all along: Cancel came through its event loop
        // while the work ran. Its longest wait is logged only; the target
        // is measured by the benchmarks in Release, not by a test.
        watch.Watch.WorstMs();
    }

    // File > Export > PDF of the whole map: the same progress window; Cancel
    // while the file is written leaves no file, no message and no finish
    // dialog.
    void exportCancelledInTheProgressWindow()
    {
        TShellHost h;
        LargeMap(h);
        TShellHost::Idle();
        const QString pdf = Path(QStringLiteral("Export.pdf"));
        const QStringList files = Files();
        h.Ui.FileAnswers << pdf;
        TCancelInProgress watch(QStringLiteral("shot_export_progress.png"),
            [](const TKzProgress::TState& aState) { return aState.Text == u"Writing Export.pdf"; });
        h.Act("actExportToPdf")->trigger();
        watch.Watch.Stop();
        TShellHost::Idle();
        QVERIFY2(watch.Cancelled && watch.BoxesSeen.isEmpty(), qPrintable(watch.Seen()));
        QCOMPARE(watch.Title, QStringLiteral("Exporting Export.pdf"));
        QCOMPARE(watch.Text, QStringLiteral("Writing Export.pdf"));
        QVERIFY(!ProgressWindow());
        QVERIFY2(h.Ui.Messages.isEmpty(), qPrintable(h.Ui.Messages.value(0).Text));
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(Files(), files);
        QVERIFY(!BrcTest::ActiveModal<QDialog>());
        // The window answered all along: Cancel came through its event loop
        // while the work ran. Its longest wait is logged only; the target
        // is measured by the benchmarks in Release, not by a test.
        watch.Watch.WorstMs();
    }
};

BRC_TEST_MAIN_WIDGETS(TestPrintProgress)
#include "tst_printProgress.moc"
