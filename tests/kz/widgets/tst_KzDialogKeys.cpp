// The keys when a dialog closes: the window and the control that had them
// before it showed have them again before the close returns, keys the window
// system still sent to the closed dialog reach the control that has the keys
// now, and nothing is taken back later from where the program puts them.

#include <QApplication>

#include "BrcModalWatch.h"
#include "BrcTest.h"
#include "kz/widgets/KzDialogKeysU.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace {

// A window of two line edits, the second one focused and the window active.
struct TDlgKeysWindow {
    QWidget Window;
    QLineEdit* First = new QLineEdit(&Window);
    QLineEdit* Second = new QLineEdit(&Window);

    TDlgKeysWindow()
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

// A dialog of one line edit.
struct TDlgKeysDialog {
    explicit TDlgKeysDialog(QWidget* aParent)
        : Dialog(aParent)
    {
    }
    QDialog Dialog;
    QLineEdit* Edit = new QLineEdit(&Dialog);
};

// Counts the shortcut overrides that reach a widget.
class TDlgKeysOverrides : public QObject {
public:
    explicit TDlgKeysOverrides(QWidget* aWidget) { aWidget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* aEvent) override
    {
        if (aEvent->type() == QEvent::ShortcutOverride)
            ++Count;
        return false;
    }
};

// Runs aInside from the dialog's own event loop once it is active with its
// edit focused, then runs the dialog.
int DlgKeysExec(TDlgKeysDialog& aDlg, const std::function<void()>& aInside)
{
    QTimer poll;
    BrcTest::Watch(
        poll, BrcTest::TWatchMode::Once,
        [&aDlg]() -> QWidget* {
            return aDlg.Dialog.isVisible() && QApplication::activeWindow() == &aDlg.Dialog ? &aDlg.Dialog
                                                                                           : nullptr;
        },
        [&aDlg, aInside](QWidget*) {
            aDlg.Edit->setFocus();
            aInside();
        });
    return aDlg.Dialog.exec();
}

// Types aText into the window aWindow as the window system delivers keys.
void DlgKeysType(QWindow* aWindow, const QString& aText)
{
    for (const QChar c : aText)
        QTest::keyClick(aWindow, Qt::Key(Qt::Key_A + (c.toLower().unicode() - 'a')), Qt::NoModifier);
}

} // namespace

class TestKzDialogKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Esc closes the dialog: before the close returns (the dialog's exec()
    // still runs) the window under it is active with its control focused;
    // keys then sent to the dialog's window reach that control, its
    // shortcut override first, and none reaches the closed dialog.
    void escGivesTheKeysBackAtOnce()
    {
        TDlgKeysWindow w;
        QVERIFY(w.Ready());
        TDlgKeysDialog dlg(&w.Window);
        QVERIFY(KzDialogGivesKeysBack(&dlg.Dialog));
        TDlgKeysOverrides overrides(w.Second);
        QWidget* activeAtClose = nullptr;
        QWidget* focusAtClose = nullptr;
        const int result = DlgKeysExec(dlg, [&] {
            QWindow* handle = dlg.Dialog.windowHandle();
            QTest::keyClick(handle, Qt::Key_Escape);
            activeAtClose = QApplication::activeWindow();
            focusAtClose = QApplication::focusWidget();
            DlgKeysType(handle, QStringLiteral("ab"));
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(activeAtClose, &w.Window);
        QCOMPARE(focusAtClose, w.Second);
        QCOMPARE(w.Second->text(), QStringLiteral("ab"));
        QVERIFY(overrides.Count >= 2);
        QVERIFY(dlg.Edit->text().isEmpty());
        QCOMPARE(QApplication::activeWindow(), &w.Window);
        QCOMPARE(QApplication::focusWidget(), w.Second);

        // Shown again, the dialog has its keys.
        QCOMPARE(DlgKeysExec(dlg,
                     [&] {
                         DlgKeysType(dlg.Dialog.windowHandle(), QStringLiteral("cd"));
                         dlg.Dialog.accept();
                     }),
            int(QDialog::Accepted));
        QCOMPARE(dlg.Edit->text(), QStringLiteral("cd"));
        QCOMPARE(w.Second->text(), QStringLiteral("ab"));
    }

    // The program moves the keys right after the dialog (its own focus, in
    // another window): the keys typed into the closed dialog follow it, and
    // nothing takes the focus back afterwards.
    void theProgramsFocusAfterTheDialogStays()
    {
        TDlgKeysWindow w;
        QVERIFY(w.Ready());
        TDlgKeysDialog dlg(&w.Window);
        DlgKeysExec(dlg, [&] { dlg.Dialog.reject(); });
        QCOMPARE(QApplication::focusWidget(), w.Second);
        QWidget other;
        auto* edit = new QLineEdit(&other);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        DlgKeysType(dlg.Dialog.windowHandle(), QStringLiteral("ok"));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), &other);
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->text(), QStringLiteral("ok"));
        QVERIFY(w.Second->text().isEmpty());
    }

    // A dialog opened from a dialog: Esc on the inner one gives the keys to
    // the outer one's control, Esc on that one to the window under both.
    void dialogOverADialog()
    {
        TDlgKeysWindow w;
        QVERIFY(w.Ready());
        TDlgKeysDialog outer(&w.Window);
        QWidget* focusAfterInner = nullptr;
        QString outerText;
        DlgKeysExec(outer, [&] {
            TDlgKeysDialog inner(&outer.Dialog);
            DlgKeysExec(inner, [&] {
                QTest::keyClick(inner.Dialog.windowHandle(), Qt::Key_Escape);
                DlgKeysType(inner.Dialog.windowHandle(), QStringLiteral("in"));
            });
            focusAfterInner = QApplication::focusWidget();
            outerText = outer.Edit->text();
            QTest::keyClick(outer.Dialog.windowHandle(), Qt::Key_Escape);
            DlgKeysType(outer.Dialog.windowHandle(), QStringLiteral("out"));
        });
        QCOMPARE(focusAfterInner, outer.Edit);
        QCOMPARE(outerText, QStringLiteral("in"));
        QCOMPARE(QApplication::focusWidget(), w.Second);
        QCOMPARE(w.Second->text(), QStringLiteral("out"));
    }

    // A dialog closed before the window system activated it (a quick Esc):
    // the activation that comes after the close leaves the keys where they
    // are, and a key then goes to the control that had them.
    void aLateActivationOfAClosedDialog()
    {
        TDlgKeysWindow w;
        QVERIFY(w.Ready());
        TDlgKeysDialog dlg(&w.Window);
        dlg.Dialog.show();
        dlg.Dialog.reject();
        QVERIFY(!dlg.Dialog.isVisible());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), &w.Window);
        QCOMPARE(QApplication::focusWidget(), w.Second);
        QCOMPARE(QGuiApplication::focusWindow(), w.Window.windowHandle());
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Z);
        QCOMPARE(w.Second->text(), QStringLiteral("z"));
    }

    // A dialog that hides while another window has the keys gives nothing
    // back; message boxes give the keys back on their own.
    void whatGivesNothing()
    {
        TDlgKeysWindow w;
        QVERIFY(w.Ready());
        TDlgKeysDialog dlg(nullptr);
        dlg.Dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg.Dialog));
        w.Window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.Window));
        w.First->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w.First);
        dlg.Dialog.hide();
        QCOMPARE(QApplication::focusWidget(), w.First);
        QMessageBox box;
        QVERIFY(!KzDialogGivesKeysBack(&box));
    }
};

BRC_TEST_MAIN_WIDGETS(TestKzDialogKeys)
#include "tst_KzDialogKeys.moc"
