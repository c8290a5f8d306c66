/*
 * Runs work under the modal wait window and checks what the window shows meanwhile and what is
 * left afterwards. The work runs on a worker thread while Execute or Start holds the test until it
 * is done. Values are gathered in local variables, by the worker or by a lambda it sends to the
 * GUI thread, and compared only after that call has returned. An exception thrown by the work is
 * expected as a message box, which a callback registered beforehand reads and closes.
 */
#include <QApplication>

#include "BrcModalWatch.h"
#include "BrcTest.h"
#include "kz/widgets/KzWaitFormU.h"
#include "platform/mtExceptions.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QThread>

class TestKzWaitForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void progressBarReachesMax()
    {
        // Start values that the bar cannot give with these calls, so a lambda that never ran is
        // not taken for a pass.
        int seenValue = -1, seenMax = -1;
        bool seenVisible = false, ranOffGui = false;
        QString seenText;
        TWait::Execute(nullptr, QStringLiteral("Importing"), QStringLiteral("Starting"), [&](TWait& w) {
            ranOffGui = QThread::currentThread() != QApplication::instance()->thread();
            w.SetProgressBarMaxValue(10);
            for (int i = 0; i < 10; ++i)
                w.StepProgressBar(1);
            w.SetProgressText(QStringLiteral("Almost done"));
            seenText = w.Content();
            // Read on the GUI thread while the window is still up.
            QMetaObject::invokeMethod(
                QApplication::instance(),
                [&] {
                    // The blocking queued call holds the worker until this has run, so the window
                    // cannot close in between. From the GUI thread itself the same call would
                    // deadlock.
                    seenValue = w.ProgressBar()->value();
                    seenMax = w.ProgressBar()->maximum();
                    seenVisible = w.ProgressBar()->isVisible();
                },
                Qt::BlockingQueuedConnection);
        });
        QVERIFY(ranOffGui);
        QCOMPARE(seenValue, 10);
        QCOMPARE(seenMax, 10);
        QVERIFY(seenVisible);
        QCOMPARE(seenText, QStringLiteral("Almost done"));
        QVERIFY(!QApplication::activeModalWidget()); // the window is gone
    }

    void barHiddenWithoutBarCalls()
    {
        // Created with new and never deleted here, because the wait deletes itself. The QPointers
        // turn null when that happens, which makes it testable.
        QPointer<TWait> wait = new TWait(nullptr, QStringLiteral("Caption"), QStringLiteral("Text"));
        QPointer<TfrmWait> form = wait->Form();
        // Starts as true so that only a real reading can make it false.
        bool barVisible = true;
        QString caption, text;
        wait->Start([&] {
            QMetaObject::invokeMethod(
                QApplication::instance(),
                [&] {
                    barVisible = form->ProgressBar->isVisible();
                    caption = form->windowTitle();
                    text = form->lblProgressText->text();
                },
                Qt::BlockingQueuedConnection);
        });
        QVERIFY(!barVisible);
        QCOMPARE(caption, QStringLiteral("Caption"));
        QCOMPARE(text, QStringLiteral("Text"));
        // The wait deleted itself and its window.
        QVERIFY(wait.isNull());
        QVERIFY(form.isNull());
    }

    void exceptionIsShownAndStartReturns()
    {
        QString shown;
        auto driver = BrcTest::OnModal<QMessageBox>([&](QMessageBox* box) {
            shown = box->text();
            // The box is modal as well: until it is closed, Execute does not return.
            box->close();
        });
        TWait::Execute(nullptr, QStringLiteral("C"), QStringLiteral("T"),
            [](TWait&) { throw Exception(QStringLiteral("Import failed: bad file")); });
        QCOMPARE(shown, QStringLiteral("Import failed: bad file"));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Nothing is compared: the case passes if the call returns for a null wait.
    void updateProgressTextOnNil() { UpdateProgressText(nullptr, QStringLiteral("ignored")); }
};

BRC_TEST_MAIN_WIDGETS(TestKzWaitForm)
#include "tst_KzWaitForm.moc"
