/*
 * Checks the message, input and command link boxes and a set of small widget helpers, answering
 * the boxes from code. A modal call returns only when its box closes, so each such test prepares
 * its answer first. Mostly that is a BrcTest::OnModal callback, which runs while the box is up,
 * notes what it sees in local variables and presses a button. The comparisons follow once the call
 * is back. Some tests ask from a worker thread, where the GUI thread must keep handling events or
 * declare itself blocked. The override cursor belongs to the whole process, so tests that set it
 * also take it away.
 */
#include <QApplication>

#include "BrcModalWatch.h"
#include "BrcTest.h"
#include "kz/KzFastRttiUtilsU.h"
#include "kz/KzMainThreadCallU.h"
#include "kz/widgets/KzUiUtils.h"
#include "kz/widgets/KzWidgetUiServiceU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QCursor>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <atomic>
#include <thread>

class TestKzUiUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Closing a box without a button is tried only with flags that include Cancel, and it counts
    // as Cancel.
    void messageBoxAnswers_data()
    {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<int>("button"); // QMessageBox::StandardButton; 0 closes the box
        QTest::addColumn<int>("result");
        QTest::newRow("yes") << unsigned(MB_YESNOCANCEL | MB_ICONQUESTION) << int(QMessageBox::Yes)
                             << int(mrYes);
        QTest::newRow("no") << unsigned(MB_YESNOCANCEL | MB_ICONQUESTION) << int(QMessageBox::No)
                            << int(mrNo);
        QTest::newRow("yes-no-cancel closed") << unsigned(MB_YESNOCANCEL) << 0 << int(mrCancel);
        QTest::newRow("ok-cancel closed") << unsigned(MB_OKCANCEL | MB_ICONWARNING) << 0 << int(mrCancel);
        QTest::newRow("ok-cancel ok") << unsigned(MB_OKCANCEL) << int(QMessageBox::Ok) << int(mrOk);
        QTest::newRow("ok") << unsigned(MB_OK) << int(QMessageBox::Ok) << int(mrOk);
        QTest::newRow("retry") << unsigned(MB_RETRYCANCEL) << int(QMessageBox::Retry) << int(mrRetry);
    }
    void messageBoxAnswers()
    {
        QFETCH(unsigned, flags);
        QFETCH(int, button);
        QFETCH(int, result);
        QString seenCaption;
        // Set up before the call that opens the box, since that call blocks. The caption is copied
        // here because the box no longer exists when the call returns.
        auto driver = BrcTest::OnModal<QMessageBox>([&](QMessageBox* box) {
            seenCaption = box->windowTitle();
            // Zero is no button at all, so the box is closed as if from its title bar.
            if (button == 0)
                box->close();
            else
                box->button(QMessageBox::StandardButton(button))->click();
        });
        QCOMPARE(
            TKzWidgetUiService::Instance().MessageBox(QStringLiteral("Text"), QStringLiteral("Cap"), flags),
            result);
        QCOMPARE(seenCaption, QStringLiteral("Cap"));
    }

    void emptyCaptionIsAppTitle()
    {
        // The name is set for the whole process and stays set for the tests that follow.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Brindlecove"));
        QString seen;
        auto driver = BrcTest::OnModal<QMessageBox>([&](QMessageBox* box) {
            seen = box->windowTitle();
            box->close();
        });
        AppMessageBox(QStringLiteral("x"), QString(), MB_OK);
        QCOMPARE(seen, QStringLiteral("Brindlecove"));
        // With false as the third argument the call answers 0 at once, without opening a box or
        // waiting.
        QCOMPARE(MsgBox(QStringLiteral("x"), QString(), false, MB_OK), 0); // not shown
    }

    // A box quoting long content stays within the screen with its buttons
    // in reach: its text is cut and ends in an ellipsis. A short text shows
    // as it is.
    void messageBoxFitsTheScreen_data()
    {
        // Each row is too big in its own way: one is too wide unless wrapped, one has too many
        // lines, and one offers no blank to wrap at. The last row fits and must not be changed.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QTest::newRow("one line of 30,000 characters")
            << QStringLiteral("lorem ipsum ").repeated(2500) << true;
        QStringList lines;
        for (int i = 1; i <= 2000; ++i)
            lines << QStringLiteral("Line %1").arg(i);
        QTest::newRow("2,000 lines") << lines.join(QLatin1Char('\n')) << true;
        QTest::newRow("a path of 3,000 characters without a blank")
            << QStringLiteral("/home/ann/").append(QString(2990, QLatin1Char('x'))) << true;
        // The line break is a carriage return with a line feed, and the box has to keep the pair,
        // since the shown text is compared with the original as a whole.
        QTest::newRow("two short lines")
            << QStringLiteral("The file was saved.\r\nIt holds 3 maps.") << false;
    }
    void messageBoxFitsTheScreen()
    {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        // The available area leaves out space taken by task bars and the like, so it can be
        // smaller than the screen.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QSize frame;
        QRect box;
        QRect ok;
        QString shown;
        auto driver = BrcTest::OnModal<QMessageBox>([&](QMessageBox* aBox) {
            // The frame includes the title bar and borders, which have to fit on the screen as
            // well. The plain rect covers only the inside and serves for the button check.
            frame = aBox->frameGeometry().size();
            box = aBox->rect();
            QAbstractButton* button = aBox->button(QMessageBox::Ok);
            // The button may be nested in another widget of the box, so its corner is converted to
            // the box's own coordinates before the two are compared.
            ok = QRect(button->mapTo(aBox, QPoint(0, 0)), button->size());
            shown = aBox->text();
            // Row names contain blanks, which are replaced so that each row gets a plain file name
            // for its picture.
            const QString tag
                = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
            aBox->grab().save(BrcTest::ShotPath(QStringLiteral("kz_box_fits_%1.png").arg(tag)));
            button->click();
        });
        QCOMPARE(AppMessageBox(text, QStringLiteral("Cap"), MB_OK | MB_ICONWARNING), int(mrOk));
        QVERIFY2(frame.width() <= area.width() && frame.height() <= area.height(),
            qPrintable(QStringLiteral("%1 x %2").arg(frame.width()).arg(frame.height())));
        QVERIFY(box.contains(ok));
        if (cut) {
            QVERIFY(shown.size() < text.size());
            // U+2026 is the single ellipsis character, not three dots.
            QVERIFY(shown.endsWith(QChar(0x2026)));
            // What shows is the text's start (a path wraps where it has to).
            QString start = shown;
            // U+200B is a space of no width that gives a long path places to wrap. These are not
            // part of the original text, so they are taken out before comparing.
            start.remove(QChar(0x200B));
            // Drops the ellipsis, which is exactly one character.
            start.chop(1);
            QVERIFY(text.startsWith(start.section(QLatin1Char('\n'), 0, 0)));
        } else {
            QCOMPARE(shown, text);
        }
    }

    // A box that comes while the wait cursor shows (work about to end with a
    // failure) has the ordinary pointer; the wait cursor is back after it.
    void messageBoxOverWorkHasThePointer()
    {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // A failed check returns from the test at once. The guard then takes the wait cursor off,
        // which would otherwise stay for the tests after this one.
        auto work = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        // Remains -1 if no override cursor is set while the box is up, so that case fails the
        // comparison as well.
        int shape = -1;
        auto driver = BrcTest::OnModal<QMessageBox>([&](QMessageBox* aBox) {
            if (const QCursor* c = QGuiApplication::overrideCursor())
                shape = c->shape();
            aBox->button(QMessageBox::Ok)->click();
        });
        AppMessageBox(QStringLiteral("The file could not be written."), QString(), MB_OK | MB_ICONERROR);
        QCOMPARE(shape, int(Qt::ArrowCursor));
        QVERIFY(QGuiApplication::overrideCursor());
        // Override cursors form a stack. The box must remove just the one it added, which leaves
        // the wait cursor on top again.
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // From here the cursor is restored by hand, so that the check below can see the empty
        // stack. Without the dismissal the guard would restore a second time.
        work.dismiss();
        QGuiApplication::restoreOverrideCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The keys go back to the control that had them before the box, even
    // when a window that took them in between (a progress window) has gone.
    void messageBoxGivesTheKeysBack()
    {
        QWidget window;
        new QLineEdit(&window); // the first control, which would get the keys by default
        auto* second = new QLineEdit(&window);
        second->move(0, 40);
        window.show();
        window.activateWindow();
        // A control gets the keyboard only in an active window, so the focus is set after this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        second->setFocus();
        QTRY_VERIFY(second->hasFocus());
        {
            // The block ends the life of this window, so the control that took the keys last no
            // longer exists when the box opens.
            QWidget progress;
            auto* cancel = new QLineEdit(&progress);
            progress.show();
            progress.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&progress));
            cancel->setFocus();
            QTRY_VERIFY(cancel->hasFocus());
        }
        // No control has the keys when the box comes (the progress window took them).
        second->clearFocus();
        // Makes sure of the starting point: there is no focused control to read at the time of the
        // call, so the box has to go by one that had the focus earlier.
        QVERIFY(!QApplication::focusWidget());
        auto driver = BrcTest::OnModal<QMessageBox>(
            [](QMessageBox* aBox) { aBox->button(QMessageBox::Ok)->click(); });
        AppMessageBox(QStringLiteral("Too large"), QString(), MB_OK | MB_ICONERROR);
        // The focus may come back only when the window is active again, which takes events, so the
        // check is repeated for a while.
        QTRY_VERIFY(second->hasFocus());
        QCOMPARE(QApplication::focusWidget(), second);
    }

    void messageBoxFromWorker()
    {
        // The worker waits while the GUI thread shows the box and answers.
        auto driver
            = BrcTest::OnModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
        // Both values are written by the worker and read by the GUI thread, hence atomic. The
        // start value -1 means that no answer has come yet.
        std::atomic<int> result { -1 };
        std::atomic<bool> wasMain { true };
        std::thread worker([&] {
            result = MsgBox(QStringLiteral("From worker"), QStringLiteral("C"), true, MB_YESNO);
            wasMain = false;
        });
        // This wait keeps handling events, which lets the GUI thread open the box for the worker.
        // Calling join() at this point instead would stop it from doing so.
        QTRY_COMPARE_WITH_TIMEOUT(result.load(), int(mrNo), 10000);
        worker.join();
        // The flag turns false only after MsgBox has returned on the worker, so it shows that the
        // thread ran to its end.
        QVERIFY(!wasMain);
    }

    void messageBoxFromWorkerWhileGuiBlocked()
    {
        // The GUI thread waits for the worker: the box cannot be shown and the
        // worker gets "cancelled" instead of a deadlock.
        std::atomic<int> result { -1 };
        {
            // Tells the call that the GUI thread is not handling events. Without it the worker
            // would wait for the box while join() waits for the worker.
            TKzMainThreadBlockedScope blocked;
            std::thread worker(
                [&] { result = MsgBox(QStringLiteral("Blocked"), QStringLiteral("C"), true, MB_YESNO); });
            worker.join();
        }
        QCOMPARE(result.load(), int(mrCancel));
        // The withdrawn request never shows a box later.
        QTest::qWait(50);
        // The wait above runs the event loop, so a request still in the queue would have had its
        // chance to open a box by now.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void inputBox_data()
    {
        QTest::addColumn<bool>("password");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("fromWorker");
        QTest::newRow("plain accepted") << false << true << false;
        QTest::newRow("password accepted") << true << true << false;
        QTest::newRow("cancelled") << false << false << false;
        QTest::newRow("worker accepted") << true << true << true;
    }
    void inputBox()
    {
        QFETCH(bool, password);
        QFETCH(bool, accept);
        QFETCH(bool, fromWorker);
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        QString startText;
        auto driver = BrcTest::OnModal<QInputDialog>([&](QInputDialog* dlg) {
            echo = dlg->textEchoMode();
            startText = dlg->textValue();
            // The text is changed even when the box is then cancelled, to show that a cancelled
            // input does not reach the caller's variable.
            dlg->setTextValue(QStringLiteral("typed"));
            if (accept)
                dlg->accept();
            else
                dlg->reject();
        });
        QString value = QStringLiteral("start");
        // -1 means not finished. The answer is stored as an int so that this third state fits
        // beside false and true.
        std::atomic<int> ok { -1 };
        if (fromWorker) {
            // The worker writes to value through a reference. That is sound because the GUI thread
            // reads it only after join().
            std::thread worker(
                [&] { ok = InputBoxEx(QStringLiteral("Cap"), QStringLiteral("Prompt"), value, password); });
            QTRY_VERIFY_WITH_TIMEOUT(ok.load() != -1, 10000);
            worker.join();
        } else {
            ok = InputBoxEx(QStringLiteral("Cap"), QStringLiteral("Prompt"), value, password);
        }
        QCOMPARE(ok.load(), int(accept));
        QCOMPARE(startText, QStringLiteral("start"));
        QCOMPARE(echo, password ? QLineEdit::Password : QLineEdit::Normal);
        QCOMPARE(value, accept ? QStringLiteral("typed") : QStringLiteral("start"));
    }

    void commandLinks_data()
    {
        QTest::addColumn<int>("click"); // link index, -1 Cancel, -2 close
        QTest::addColumn<int>("result");
        // The link at index i answers -(i + 1), so 0 gives -1 and 2 gives -3. Cancel and closing
        // give mrCancel instead.
        QTest::newRow("first") << 0 << -1;
        QTest::newRow("second") << 1 << -2;
        QTest::newRow("third") << 2 << -3;
        QTest::newRow("cancel") << -1 << int(mrCancel);
        QTest::newRow("closed") << -2 << int(mrCancel);
    }
    void commandLinks()
    {
        QFETCH(int, click);
        QFETCH(int, result);
        QStringList notes;
        bool defaultOk = false;
        auto driver = BrcTest::OnModal<QDialog>([&](QDialog* dlg) {
            const auto links = dlg->findChildren<QCommandLinkButton*>();
            for (auto* l : links)
                notes << l->description();
            // The count is checked first, so the two index accesses cannot run past a shorter
            // list. The second link is the default because the call below passes index 1.
            defaultOk = links.size() == 3 && links[1]->isDefault() && !links[0]->isDefault();
            if (auto* box = dlg->findChild<QCheckBox*>())
                box->setChecked(!box->isChecked());
            if (click >= 0)
                links[click]->click();
            else if (click == -1)
                dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            else
                dlg->close();
        });
        bool verify = true;
        // Three links come with only two notes. The third link then has an empty description, and
        // a shorter list of notes is no error.
        const int r = ShowCommandLinksDialog(QStringLiteral("Title"), QStringLiteral("Text"), verify,
            { QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three") },
            { QStringLiteral("Note one"), QStringLiteral("Note two") }, 1, QString(),
            QStringLiteral("Do not ask again"));
        QCOMPARE(r, result);
        QCOMPARE(notes, QStringList({ QStringLiteral("Note one"), QStringLiteral("Note two"), QString() }));
        QVERIFY(defaultOk);
        QVERIFY(!verify); // the dialog toggled the box that came in checked
    }

    // A window that closes itself (and so its children) while a box it owns
    // is up: the box goes with it, the call answers as if it were cancelled,
    // and nothing of the box is left to free twice.
    void boxGoesWithItsWindow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("message") << 0;
        QTest::newRow("input") << 1;
        QTest::newRow("command links") << 2;
    }
    void boxGoesWithItsWindow()
    {
        QFETCH(int, kind);
        // Made with new because closing deletes it through WA_DeleteOnClose, which an object on
        // the stack would not survive.
        auto* owner = new QWidget;
        owner->setAttribute(Qt::WA_DeleteOnClose);
        owner->setWindowModality(Qt::ApplicationModal);
        owner->setWindowTitle(QStringLiteral("Owner"));
        owner->show();
        // A QPointer turns null when its object is destroyed, so these two can be tested safely
        // after the windows have gone.
        QPointer<QWidget> ownerAlive(owner);
        QPointer<QWidget> box;
        QTimer closer;
        // The calls below block, so a timer watches for the box from within its event loop.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            // Does nothing while no box is up yet, that is while the owner itself is the active
            // modal window, and nothing once a box has been caught. The owner is therefore closed
            // just once.
            if (!ownerAlive || !w || w == ownerAlive.data() || box)
                return;
            box = w;
            ownerAlive->close(); // deleted later, from within the box's own loop
        });
        closer.start(10);
        int answer = 0;
        if (kind == 0) {
            // A box with only Yes and No has no Cancel button, yet losing it this way still
            // answers mrCancel.
            answer = AppMessageBox(QStringLiteral("Text"), QStringLiteral("Cap"), MB_YESNO);
            QCOMPARE(answer, int(mrCancel));
        } else if (kind == 1) {
            QString value = QStringLiteral("start");
            QVERIFY(!InputBoxEx(QStringLiteral("Cap"), QStringLiteral("Prompt"), value, false));
            QCOMPARE(value, QStringLiteral("start"));
        } else {
            bool verify = true;
            answer = ShowCommandLinksDialog(QStringLiteral("Title"), QStringLiteral("Text"), verify,
                { QStringLiteral("One"), QStringLiteral("Two") }, {}, 0, QString(), QStringLiteral("Ask"));
            QCOMPARE(answer, int(mrCancel));
            // The check box value that came in is kept, as the user never gave an answer.
            QVERIFY(verify);
        }
        closer.stop();
        // Both pointers are null: the owner was deleted by its own closing, and the box did not
        // outlive it.
        QVERIFY(ownerAlive.isNull());
        QVERIFY(box.isNull());
    }

    void busyCursor()
    {
        // With false as the second argument nothing is changed and the answer is false. The next
        // call can still switch the cursor on, which shows that this one did not.
        QVERIFY(!SetBusyCursor(true, false));
        QVERIFY(SetBusyCursor(true, true));
        // True is returned only for a real change. Asking twice does not add a second cursor, so a
        // single call with false is enough to take it away.
        QVERIFY(!SetBusyCursor(true, true));
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QVERIFY(SetBusyCursor(false, true));
        QVERIFY(!SetBusyCursor(false, true));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void settersFireNoSignal()
    {
        QLineEdit edit;
        QSignalSpy spy(&edit, &QLineEdit::textChanged);
        // The property is named by a string and looked up while running, so the same call serves a
        // line edit and a text edit.
        QVERIFY(SetTextWithoutOnChange(&edit, QStringLiteral("abc"), QStringLiteral("text")));
        QCOMPARE(edit.text(), QStringLiteral("abc"));
        QTextEdit memo;
        QSignalSpy memoSpy(&memo, &QTextEdit::textChanged);
        QVERIFY(SetTextWithoutOnChange(&memo, QStringLiteral("line"), QStringLiteral("text")));
        QCOMPARE(memo.toPlainText(), QStringLiteral("line"));
        // A bare QObject has no property "text". The wrong name raises EPropertyError rather than
        // being passed over.
        QObject plain;
        QVERIFY_THROWS_EXCEPTION(
            EPropertyError, SetTextWithoutOnChange(&plain, QStringLiteral("x"), QStringLiteral("text")));
        QCheckBox box;
        QSignalSpy toggled(&box, &QCheckBox::toggled);
        SetBoolPropWithoutEvent(&box, true, QStringLiteral("checked"), QStringLiteral("toggled"));
        QVERIFY(box.isChecked());
        QComboBox combo;
        combo.addItems({ QStringLiteral("a"), QStringLiteral("b") });
        // The spy is set up after the items are added, because the first item put into an empty
        // combo box already moves its index from -1 to 0 and sends this signal.
        QSignalSpy comboSpy(&combo, &QComboBox::currentIndexChanged);
        SetItemIndexWithoutOnChange(&combo, 1);
        QCOMPARE(combo.currentIndex(), 1);
        // Counts cannot be negative, so a sum of 0 means that each of the four is 0.
        QCOMPARE(spy.count() + memoSpy.count() + toggled.count() + comboSpy.count(), 0);
        // Signals work again afterwards.
        edit.setText(QStringLiteral("x"));
        // "x" differs from the present "abc". Setting an equal text would send no signal and prove
        // nothing.
        QCOMPARE(spy.count(), 1);
    }

    void centerControls()
    {
        QWidget parent;
        parent.resize(300, 100);
        QPushButton a(&parent), b(&parent);
        a.setGeometry(0, 10, 50, 20);
        b.setGeometry(60, 10, 40, 20);
        // The controls move as one group, so the gap between them is kept. The group reaches from
        // 0 to 100, its new left edge is (300 - 100) / 2 = 100, and b keeps its distance of 60
        // from a, giving 160.
        CenterControlsHorizontally({ &a, &b });
        QCOMPARE(a.x(), 100); // span 100 centred in 300
        QCOMPARE(b.x(), 160);
    }

    void modalChildOffset()
    {
        QDialog parent;
        parent.setGeometry(100, 120, 400, 300);
        parent.setModal(true);
        parent.show();
        QDialog child;
        // The parent is a modal QDialog as well, so the driver is given this name to find the
        // right one.
        child.setObjectName(QStringLiteral("child"));
        child.resize(100, 80);
        QPoint childPos;
        auto driver = BrcTest::OnModal<QDialog>(
            [&](QDialog* dlg) {
                // The position is read while the child is up, and the dialog is then rejected so
                // that ShowModalEx can return.
                childPos = dlg->pos();
                dlg->reject();
            },
            QStringLiteral("child"));
        ShowModalEx(&child, &parent, false);
        QCOMPARE(childPos, parent.pos() + QPoint(40, 40));
    }

    void mruMenu()
    {
        QMenu menu;
        FillMruMenuItems(&menu, { QStringLiteral("a.bcm"), QStringLiteral("b.bcm") }, false);
        QCOMPARE(menu.actions().size(), 2);
        QCOMPARE(menu.actions()[1]->text(), QStringLiteral("b.bcm"));
        // With false a menu that already has entries is left alone; with true its entries are
        // replaced, so one entry remains after the last call.
        FillMruMenuItems(&menu, { QStringLiteral("c.bcm") }, false); // filled already
        QCOMPARE(menu.actions().size(), 2);
        FillMruMenuItems(&menu, { QStringLiteral("c.bcm") }, true);
        QCOMPARE(menu.actions().size(), 1);
        QMenu sub;
        sub.addAction(QStringLiteral("x"));
        QMenu outer;
        QAction* subItem = outer.addMenu(&sub);
        subItem->setVisible(false);
        // The answer depends on the entries inside the sub-menu and not on whether the sub-menu's
        // own item shows.
        QVERIFY(HasVisibleSubItem(&outer)); // the hidden sub-menu still holds a visible entry
        sub.actions().first()->setVisible(false);
        QVERIFY(!HasVisibleSubItem(&outer));
    }

    void filterText()
    {
        // The text comes in pairs of a label and its patterns, parted by bars. Each pair becomes
        // one Qt name filter, with the semicolons between patterns turned into blanks.
        QCOMPARE(KzFilterToNameFilters(QStringLiteral("Maps|*.bcm|Text|*.txt;*.md")),
            QStringList({ QStringLiteral("Maps (*.bcm)"), QStringLiteral("Text (*.txt *.md)") }));
        // The pattern *.* becomes *, since taken literally it would ask for a dot in the name. The
        // label keeps its own brackets, and only the pattern added after it is changed.
        QCOMPARE(KzFilterToNameFilters(QStringLiteral("All Files (*.*)|*.*")),
            QStringList({ QStringLiteral("All Files (*.*) (*)") }));
    }
};

BRC_TEST_MAIN_WIDGETS(TestKzUiUtils)
#include "tst_KzUiUtils.moc"
