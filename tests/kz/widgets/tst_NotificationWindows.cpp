#include <QApplication>

#include "BrcTest.h"
#include "kz/widgets/KzNotificationWindow.h"
#include "kz/widgets/KzNotificationWindowHelper.h"
#include "kz/widgets/KzWidgetUiServiceU.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <thread>

namespace {
// Counts the timer events an object receives.
class TTimerEventCounter : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent* aEvent) override
    {
        if (aEvent->type() == QEvent::Timer)
            ++Count;
        return false;
    }
};
}

class TestNotificationWindows : public QObject {
    Q_OBJECT
private:
    static TNotificationStack& Stack() { return TNotificationWindowHelper::Inst().WindowStack(); }
    static QRect Work() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    static TKzNotificationWindow* Show(const QString& aMsg, int aTimeout = 0)
    {
        return TNotificationWindowHelper::Inst().ShowNotification(aMsg, ntInfo, aTimeout, true);
    }
    // Waits until every animation of the toasts shown has reached its end.
    static bool Settled()
    {
        for (TNotificationWindow* w : Stack().Windows())
            if (w->geometry() != Stack().TargetGeometry(w) || w->windowOpacity() < 1.0)
                return false;
        return true;
    }

    QWidget FMain; // the window the user works in

private Q_SLOTS:
    void initTestCase()
    {
        FMain.resize(200, 100);
        FMain.show();
        FMain.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&FMain));
    }
    void init()
    {
        auto& s = Stack();
        s.InPositionAnimationDuration = 2;
        s.InAlphaAnimationDuration = 1;
        s.OutPositionAnimationDuration = 1;
        s.OutAlphaAnimationDuration = 1;
    }
    void cleanup()
    {
        TNotificationWindowHelper::Inst().CloseAllWindows(false);
        QCOMPARE(Stack().Windows().size(), 0);
    }
    void cleanupTestCase() { TNotificationWindowHelper::FreeInst(); }

    void stacking()
    {
        auto* a = Show(QStringLiteral("first"));
        auto* b = Show(QStringLiteral("second"));
        auto* c = Show(QStringLiteral("third"));
        QTRY_VERIFY(Settled());
        const QRect work = Work();
        // Newest at the bottom right, the older ones edge to edge above it.
        QCOMPARE(c->geometry().right(), work.right());
        QCOMPARE(c->geometry().bottom(), work.bottom());
        QCOMPARE(b->geometry().bottom() + 1, c->geometry().top());
        QCOMPARE(a->geometry().bottom() + 1, b->geometry().top());
        QCOMPARE(a->geometry().right(), work.right());

        // Closing the middle one lets the top one move down into its place.
        const QRect bPlace = b->geometry();
        QPointer<TKzNotificationWindow> gone(b);
        b->Close();
        QCOMPARE(Stack().Windows(), (QList<TNotificationWindow*> { a, c }));
        QTRY_VERIFY(Settled());
        QCOMPARE(a->geometry(), bPlace);
        QTRY_VERIFY(gone.isNull()); // released after its fade-out
    }

    void longMessageIsShownWhole()
    {
        // Eleven lines, as a report of language files left out gives.
        QString msg = QStringLiteral("Language files left out:");
        for (int i = 1; i <= 10; ++i)
            msg += QStringLiteral("\n/home/someone/.local/share/brindlecove/lang/broken-%1.lng: not UTF-8")
                       .arg(i);
        auto* shortOne = Show(QStringLiteral("Saved."));
        auto* longOne = Show(msg);
        QTRY_VERIFY(Settled());
        const QLabel* label = longOne->MsgLabel();
        longOne->grab().save(QStringLiteral("toast_long_message.png"));
        // Every wrapped line of the text fits in the label.
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
            qPrintable(QStringLiteral("%1 px shown of %2 px of text")
                           .arg(label->height())
                           .arg(label->heightForWidth(label->width()))));
        QCOMPARE(longOne->width(), shortOne->width());
        QVERIFY(shortOne->height() < longOne->height());
        // The taller toast still sits in the corner with the older one above it.
        QCOMPARE(longOne->geometry().bottom(), Work().bottom());
        QCOMPARE(shortOne->geometry().bottom() + 1, longOne->geometry().top());
    }

    void timeoutClamp_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("used");
        QTest::newRow("60000") << 60000 << 9999;
        QTest::newRow("10000") << 10000 << 9999;
        QTest::newRow("9999") << 9999 << 9999;
        QTest::newRow("5000") << 5000 << 5000;
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("-1") << -1 << -1;
    }
    void timeoutClamp()
    {
        QFETCH(int, given);
        QFETCH(int, used);
        ShowNotification(QStringLiteral("t"), ntSuccess, given, true, true);
        QCOMPARE(Stack().Windows().size(), 1);
        QCOMPARE(Stack().Windows().first()->CloseTimeout(), used);
    }

    void notShownWhenFlagFalse()
    {
        ShowNotification(QStringLiteral("t"), ntInfo, 0, true, false);
        ShowNotification(QStringLiteral("t"), ntInfo, 0, false, true);
        QCOMPARE(Stack().Windows().size(), 0);
    }

    void zeroTimeoutStaysUntilClicked()
    {
        auto* t = Show(QStringLiteral("stay"), 0);
        QTest::qWait(100);
        QVERIFY(!t->Closed());
        QTest::mouseClick(t->MsgLabel(), Qt::LeftButton);
        QVERIFY(t->Closed());
        QCOMPARE(Stack().Windows().size(), 0);
    }

    void escapeAndWindowCloseGoThroughClose()
    {
        auto* a = Show(QStringLiteral("a"));
        auto* b = Show(QStringLiteral("b"));
        QTest::keyClick(a, Qt::Key_Escape);
        QVERIFY(a->Closed());
        b->close(); // a window-system close request
        QVERIFY(b->Closed());
        QCOMPARE(Stack().Windows().size(), 0);
    }

    void timeoutCloses()
    {
        QCursor::setPos(Work().topLeft()); // not over the toast
        QPointer<TKzNotificationWindow> t = Show(QStringLiteral("short"), 50);
        QTRY_VERIFY(t.isNull());
    }

    void sameTimeoutDoesNotRestart()
    {
        QCursor::setPos(Work().topLeft());
        auto* t = Show(QStringLiteral("x"), 0);
        QTest::qWait(50); // the window system's activation of the new toast has come and gone
        QTRY_COMPARE(QApplication::activeWindow(), &FMain);
        QVERIFY(t->CanAutoClose());
        QCOMPARE(t->CloseTimerRemaining(), -1); // 0: never closes by itself
        t->SetCloseTimeout(1000);
        QVERIFY(t->CloseTimerRemaining() > 0);
        QTest::qWait(400);
        t->SetCloseTimeout(1000); // unchanged: the running timer goes on
        QVERIFY(t->CloseTimerRemaining() <= 800); // 600 left, plus a coarse timer's slack
        t->SetCloseTimeout(5000); // a new value starts the full time again
        QVERIFY(t->CloseTimerRemaining() > 4000);
    }

    // A message shown again while it shows (every key typed into a box that
    // takes none says why) is one toast whose time starts anew, not a pile
    // of windows; another text or kind is a toast of its own.
    void theSameMessageAgainIsOneToast()
    {
        QCursor::setPos(Work().topLeft());
        TKzNotificationWindow* first = Show(QStringLiteral("Open a mind map first"), 1000);
        QTest::qWait(400);
        for (int i = 0; i < 300; ++i)
            QCOMPARE(Show(QStringLiteral("Open a mind map first"), 1000), first);
        QCOMPARE(Stack().Windows().size(), 1);
        QVERIFY(first->CloseTimerRemaining() > 800); // started again in full
        TKzNotificationWindow* other = Show(QStringLiteral("Please select one or more topics first"), 1000);
        TKzNotificationWindow* error = TNotificationWindowHelper::Inst().ShowNotification(
            QStringLiteral("Open a mind map first"), ntError, 1000, true);
        QVERIFY(other != first && error != first && error != other);
        QCOMPARE(Stack().Windows().size(), 3);
    }

    // A toast whose time-out ran out under the mouse or with the focus waits
    // without any timer firing, and closes once the mouse leaves it or the
    // focus goes back to the window the user works in.
    void hoverOrFocusKeepsOpenWithoutPolling_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::newRow("hovered") << false;
        QTest::newRow("focused by a click") << true;
    }
    void hoverOrFocusKeepsOpenWithoutPolling()
    {
        QFETCH(bool, focused);
        QPointer<TKzNotificationWindow> t = Show(QStringLiteral("hover"), 0);
        QTRY_VERIFY(Settled());
        QTest::qWait(50);
        QTRY_COMPARE(QApplication::activeWindow(), &FMain);
        if (focused) {
            QCursor::setPos(Work().topLeft());
            QTest::mouseClick(t, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            t->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), t.data());
        } else {
            QCursor::setPos(t->geometry().center());
        }
        t->SetCloseTimeout(30);
        QTRY_VERIFY(t->WaitsForRelease());
        TTimerEventCounter timers;
        t->installEventFilter(&timers);
        QTest::qWait(300);
        QVERIFY(!t->Closed());
        QCOMPARE(t->CloseTimerRemaining(), -1);
        QCOMPARE(timers.Count, 0); // nothing polls the toast while it waits
        if (focused) {
            FMain.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &FMain);
        } else {
            QCursor::setPos(Work().topLeft());
        }
        QTRY_VERIFY(t.isNull() || t->Closed()); // closed, and released after its fade-out
    }

    void focusStays()
    {
        auto* edit = new QLineEdit(&FMain);
        edit->show();
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        Show(QStringLiteral("no focus"));
        QTRY_VERIFY(Settled());
        QTest::qWait(20);
        QCOMPARE(QApplication::activeWindow(), &FMain);
        QCOMPARE(QApplication::focusWidget(), edit);
        delete edit;
    }

    // A toast shown while a dialog was active, and activated by the window
    // system after that dialog closed, gives the keys back to the main window.
    void activationGoesBackWhenItsOwnerClosed()
    {
        QDialog dlg(&FMain);
        dlg.show();
        dlg.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &dlg);
        QPointer<TKzNotificationWindow> t = Show(QStringLiteral("saved"));
        QTRY_VERIFY(Settled());
        dlg.hide();
        t->activateWindow(); // as a window system that activates the next window does
        QTRY_COMPARE(QApplication::activeWindow(), &FMain);
        QVERIFY(t && !t->Closed());
    }

    // A toast stands with the window the person works in (a window manager
    // keeps it above that window, also when it fills the screen): the active
    // window, or the main window when the program has none active.
    void toastBelongsToTheWindowInUse()
    {
        QDialog dlg(&FMain);
        dlg.show();
        dlg.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &dlg);
        TKzNotificationWindow* overDialog = Show(QStringLiteral("over the dialog"));
        QCOMPARE(overDialog->windowHandle()->transientParent(), dlg.windowHandle());
        dlg.hide();
        QApplication::setActiveWindow(nullptr);
        TKzNotificationWindow* overMain = Show(QStringLiteral("over the window"));
        QCOMPARE(overMain->windowHandle()->transientParent(), FMain.windowHandle());
        FMain.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &FMain);
    }

    void fromWorker()
    {
        bool returned = false;
        std::thread worker([&] {
            ShowNotification(QStringLiteral("from worker"), ntWarning, 5000, true, true);
            returned = true;
        });
        worker.join(); // returns without the GUI thread's help
        QVERIFY(returned);
        QCOMPARE(Stack().Windows().size(), 0); // not shown yet: queued to the GUI thread
        QTRY_COMPARE(Stack().Windows().size(), 1);
        auto* t = static_cast<TKzNotificationWindow*>(Stack().Windows().first());
        QCOMPARE(t->thread(), QApplication::instance()->thread());
        QCOMPARE(t->MsgLabel()->text(), QStringLiteral("from worker"));
        QCOMPARE(t->MsgLabel()->palette().color(QPalette::Window), QColor(0xEA, 0x93, 0x00));
    }

    void serviceShowsToast()
    {
        TKzWidgetUiService::Instance().ShowNotification(QStringLiteral("svc"), ntError, 60000);
        QCOMPARE(Stack().Windows().size(), 1);
        QCOMPARE(Stack().Windows().first()->CloseTimeout(), 9999);
    }
};

BRC_TEST_MAIN_WIDGETS(TestNotificationWindows)
#include "tst_NotificationWindows.moc"
