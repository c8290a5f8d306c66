// The keys after a window over another closes: a progress window, a message
// box and a pop-up give the activation and the focused control back at once,
// and keys the window system still sent to the closed window reach that
// control.

#include <QApplication>

#include "BrcModalWatch.h"
#include "BrcTest.h"
#include "kz/KzProgressU.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/KzKeysBackU.h"
#include "kz/widgets/KzProgressWindowU.h"
#include "kz/widgets/KzUiUtils.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

namespace {

// A window of two line edits, the second one focused and the window active.
struct TFocusedWindow {
    QWidget Window;
    QLineEdit* First = new QLineEdit(&Window);
    QLineEdit* Second = new QLineEdit(&Window);

    TFocusedWindow()
    {
        Second->move(0, 40);
        Window.show();
        Window.activateWindow();
    }
    bool Ready()
    {
        if (!QTest::qWaitForWindowActive(&Window))
            return false;
        Second->setFocus();
        return QTest::qWaitFor([this] { return Second->hasFocus(); });
    }
};

// Counts the events of one type that reach a widget.
class TEventCount : public QObject {
public:
    TEventCount(QWidget* aWidget, QEvent::Type aType)
        : FType(aType)
    {
        aWidget->installEventFilter(this);
    }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* aEvent) override
    {
        if (aEvent->type() == FType)
            ++Count;
        return false;
    }

private:
    QEvent::Type FType;
};

} // namespace

class TestKzKeysBack : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The work's end: the window under the progress window is active and
    // its control focused at once, before any event is handled.
    void progressWindowGivesTheKeysBackAtOnce()
    {
        TFocusedWindow w;
        QVERIFY(w.Ready());
        TKzProgress progress;
        std::unique_ptr<IKzProgressView> view
            = TKzProgressWindow::Factory()(QStringLiteral("Work"), progress);
        QWidget* shown = QApplication::activeModalWidget();
        QVERIFY(shown);
        shown->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), shown);
        view.reset();
        QCOMPARE(QApplication::activeWindow(), &w.Window);
        QCOMPARE(QApplication::focusWidget(), w.Second);
        QTest::keyClicks(w.Second, QStringLiteral("ab"));
        QCOMPARE(w.Second->text(), QStringLiteral("ab"));
    }

    // A message box answered: the control that had the keys has them again at once.
    void messageBoxGivesTheKeysBackAtOnce()
    {
        TFocusedWindow w;
        QVERIFY(w.Ready());
        auto driver = BrcTest::OnModal<QMessageBox>([](QMessageBox* aBox) {
            if (QTest::qWaitForWindowActive(aBox))
                aBox->button(QMessageBox::Ok)->click();
        });
        AppMessageBox(QStringLiteral("Done"), QString(), MB_OK);
        QCOMPARE(QApplication::activeWindow(), &w.Window);
        QCOMPARE(QApplication::focusWidget(), w.Second);
    }

    // Keys the window system had queued for a pop-up that closed (typed
    // right after the key that closed it) reach the control given the keys
    // back, its shortcut override first; a mouse press ends that.
    void keysForTheClosedWindowGoToTheControl()
    {
        TFocusedWindow w;
        QVERIFY(w.Ready());
        TKzKeysBackMark mark;
        QCOMPARE(mark.Window(), &w.Window);
        QCOMPARE(mark.Control(), w.Second);
        QDialog popup;
        auto* popupEdit = new QLineEdit(&popup);
        popup.show();
        popup.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&popup));
        popupEdit->setFocus();
        QVERIFY(QTest::qWaitFor([popupEdit] { return popupEdit->hasFocus(); }));
        QVERIFY(KzHadKeys(&popup));
        popup.hide();
        QVERIFY(KzGiveKeysBack(mark, &popup));
        QCOMPARE(QApplication::focusWidget(), w.Second);

        TEventCount overrides(w.Second, QEvent::ShortcutOverride);
        QTest::keyClicks(popupEdit, QStringLiteral("xy"));
        QCOMPARE(w.Second->text(), QStringLiteral("xy"));
        QCOMPARE(popupEdit->text(), QString());
        QVERIFY(overrides.Count >= 2); // each key's override, before its press

        QTest::mouseClick(w.First, Qt::LeftButton);
        QTest::keyClicks(popupEdit, QStringLiteral("z"));
        QCOMPARE(w.Second->text(), QStringLiteral("xy"));
    }

    // Right after a dialog's keys went back, the program moves them itself
    // to a control of another window (as after a dialog opened from a
    // sidebar): the give-back takes nothing back from it, and the keys
    // typed there stay there.
    void programMovesTheKeysRightAfterAGiveBack()
    {
        TFocusedWindow w;
        QVERIFY(w.Ready());
        QDialog dialog(&w.Window);
        const TKzKeysBackMark mark;
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.reject();
        QVERIFY(KzGiveKeysBack(mark, &dialog));
        QCOMPARE(QApplication::focusWidget(), w.Second);
        QWidget other;
        auto* edit = new QLineEdit(&other);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        // The calls queued by the activation.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), &other);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ok"));
        QCOMPARE(edit->text(), QStringLiteral("ok"));
        QVERIFY(w.Second->text().isEmpty());
    }

    // A window the person was not in (another one is active) gives nothing back.
    void windowWithoutTheKeysGivesNothing()
    {
        TFocusedWindow w;
        QVERIFY(w.Ready());
        QWidget other;
        other.show();
        QVERIFY(!KzHadKeys(&other));
        other.hide();
        QCOMPARE(QApplication::activeWindow(), &w.Window);
    }
};

BRC_TEST_MAIN_WIDGETS(TestKzKeysBack)
#include "tst_KzKeysBack.moc"
