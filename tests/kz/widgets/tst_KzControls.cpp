/*
 * Exercises small widget helpers: menu and tab lookups, dock panels, a rich-text edit, focus and
 * wheel routing, balloon hints and synthesized typing. Each test builds its own widgets, drives
 * the helper directly or through real Qt events, and compares the state left behind. Two recorder
 * classes stand in for application forms and lists, turning callbacks into values that can be
 * compared. The focus intercepter, hint module and wheel interceptor are reached through single
 * shared instances, so the tests that use them free or deactivate them as their last step.
 */
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "BrcTest.h"
#include "kz/widgets/KzFocusedFormChangeIntercepterU.h"
#include "kz/widgets/KzHintModuleU.h"
#include "kz/widgets/KzInputUtils.h"
#include "kz/widgets/KzScrollAnywhereU.h"
#include "kz/widgets/mtDockablePanel.h"
#include "kz/widgets/mtHelperCtrlU.h"
#include "kz/widgets/mtRichEdit.h"
#include "platform/mtExceptions.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QWheelEvent>

namespace {

// Implements both callback interfaces in one widget, so the same class serves as a dock panel's
// content and as a form that is told about focus changes. Focus entries carry the object name,
// which therefore has to be set before focus moves.
class TObserverForm : public QWidget, public IDockablePanelObserver, public IFocusedFormChangeEventReceiver {
public:
    using QWidget::QWidget;
    // Messages are kept in arrival order, duplicates included, so a test can check the exact
    // sequence.
    QList<int> Msgs;
    QStringList Focus;
    void NotifyDockablePanelMsg(TDockablePanelNotifyMsg aMsg) override { Msgs << aMsg; }
    void FocusLeftForm() override { Focus << QStringLiteral("left ") + objectName(); }
    void FocusEnteredForm() override { Focus << QStringLiteral("entered ") + objectName(); }
};

// Counts wheel events instead of scrolling: the base handler is not called, and accepting the
// event keeps it from passing on to the parent widget.
class TWheelList : public QListWidget {
public:
    int Wheels = 0;

protected:
    void wheelEvent(QWheelEvent* e) override
    {
        ++Wheels;
        e->accept();
    }
};

} // namespace

// Qt Test runs the private slots in declaration order; a slot ending in _data only supplies rows
// for the slot it is named after.
class TestKzControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findToolbarItem()
    {
        QAction root(QStringLiteral("root"));
        QMenu m1, m2;
        root.setMenu(&m1);
        QAction* a1 = m1.addAction(QStringLiteral("a1"));
        a1->setMenu(&m2);
        QAction* deep = m2.addAction(QStringLiteral("deep"));
        // The first lookup uses the second sequence in this list, so a search that looked at the
        // primary shortcut alone would fail. The action also sits two menus below root, which
        // requires the search to descend through submenus.
        deep->setShortcuts(
            { QKeySequence(QStringLiteral("Ctrl+D")), QKeySequence(QStringLiteral("Ctrl+Shift+X")) });
        QCOMPARE(
            TmtHelperWidgets::FindToolbarItem(&root, QKeySequence(QStringLiteral("Ctrl+Shift+X"))), deep);
        QCOMPARE(TmtHelperWidgets::FindToolbarItem(&root, QKeySequence(QStringLiteral("Ctrl+D"))), deep);
        QCOMPARE(TmtHelperWidgets::FindToolbarItem(&root, QKeySequence(QStringLiteral("Ctrl+Q"))), nullptr);
        QVERIFY(TmtHelperWidgets::HasMenuItemVisible(&m1));
        // a1 is the only entry of m1, so hiding it leaves nothing visible there, even though the
        // action in its submenu has not been hidden.
        a1->setVisible(false);
        QVERIFY(!TmtHelperWidgets::HasMenuItemVisible(&m1));
    }

    void selectNextTabWraps()
    {
        QTabWidget tabs;
        for (int i = 0; i < 3; ++i)
            tabs.addTab(new QWidget, QString::number(i));
        // The first page added becomes current, so stepping back from index 0 of three tabs must
        // give 2, and stepping forward from 2 must give 0.
        TmtHelperWidgets::SelectNextTab(&tabs, -1);
        QCOMPARE(tabs.currentIndex(), 2);
        TmtHelperWidgets::SelectNextTab(&tabs, 1);
        QCOMPARE(tabs.currentIndex(), 0);
    }

    void windowChains()
    {
        QWidget top;
        auto* mid = new QWidget(&top);
        auto* leaf = new QWidget(mid);
        QVERIFY(TmtHelperWidgets::IsParentOfControl(leaf, &top));
        // The ancestor test is strict: a widget does not count as its own parent, and a null child
        // gives false, whereas LockWindowUpdate throws on null.
        QVERIFY(!TmtHelperWidgets::IsParentOfControl(leaf, leaf));
        QVERIFY(!TmtHelperWidgets::IsParentOfControl(nullptr, &top));
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, TmtHelperWidgets::LockWindowUpdate(nullptr, true));
        TmtHelperWidgets::LockWindowUpdate(mid, true);
        QVERIFY(!mid->updatesEnabled());
        TmtHelperWidgets::LockWindowUpdate(mid, false);
        QVERIFY(mid->updatesEnabled());
    }

    void dockablePanel()
    {
        QMainWindow main;
        auto* panel = new TmtDockablePanel(QStringLiteral("Notes"), &main);
        auto* form = new TObserverForm;
        panel->setWidget(form);
        main.addDockWidget(Qt::LeftDockWidgetArea, panel);
        panel->Loaded();
        // The exact comparison also shows that setting the widget and adding the dock sent the
        // form no message before Loaded().
        QCOMPARE(form->Msgs, QList<int>({ dpmLoaded }));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Showing the window may already have resized the panel; clearing here makes sure the
        // message found below comes from the explicit resize.
        form->Msgs.clear();
        panel->resize(panel->width() + 20, panel->height());
        QVERIFY(form->Msgs.contains(dpmResized));
        QVERIFY(panel->IsVisible());
        // A panel tabbed away by its dock is not visible.
        auto* other = new TmtDockablePanel(QStringLiteral("Other"), &main);
        other->setWidget(new QWidget);
        main.addDockWidget(Qt::LeftDockWidgetArea, other);
        main.tabifyDockWidget(panel, other);
        QTest::qWait(20);
        other->raise();
        QTest::qWait(20);
        // Tab changes settle through the event loop, hence the retry. IsVisible() has to report
        // false here while isHidden() also stays false, so the two cannot be swapped for each
        // other.
        QTRY_VERIFY(!panel->IsVisible());
        QVERIFY(!panel->isHidden()); // its own visibility is unchanged
        QVERIFY(TmtHelperWidgets::IsDockablePanelRestored(panel));
        TmtHelperWidgets::MaximizeDockablePanel(panel);
        QVERIFY(!TmtHelperWidgets::IsDockablePanelRestored(panel));
    }

    void richEdit()
    {
        TmtRichEdit edit;
        QSignalSpy spy(&edit, &QTextEdit::textChanged);
        edit.SetWideText(QStringLiteral("Hello"));
        QCOMPARE(spy.count(), 1);
        edit.SetWideText(QStringLiteral("Hello")); // the same text: nothing happens
        QCOMPARE(spy.count(), 1);
        QTextCursor c = edit.textCursor();
        // Positions 1 to 4 of "Hello" select "ell"; replacing that with "ipp" gives "H" + "ipp" +
        // "o".
        c.setPosition(1);
        c.setPosition(4, QTextCursor::KeepAnchor);
        edit.setTextCursor(c);
        QCOMPARE(edit.WideSelText(), QStringLiteral("ell"));
        edit.SetWideSelText(QStringLiteral("ipp"));
        QCOMPARE(edit.WideText(), QStringLiteral("Hippo"));
        // RTF at the selection goes in formatted; spaces before the header make it plain text.
        c = edit.textCursor();
        c.movePosition(QTextCursor::End);
        edit.setTextCursor(c);
        edit.SetWideSelText(QStringLiteral("{\\rtf1\\ansi {\\b Bold}}"));
        QCOMPARE(edit.WideText(), QStringLiteral("HippoBold"));
        c = edit.textCursor();
        // A cursor reports the format of the character before it. "Hippo" fills indexes 0 to 4, so
        // position 6 reads the "B" at index 5. Only the copy c moves; the edit's own cursor stays
        // put for the next insertion.
        c.setPosition(6);
        QVERIFY(c.charFormat().fontWeight() >= QFont::Bold);
        edit.SetWideSelText(QStringLiteral(" {\\rtf1 x}"));
        QCOMPARE(edit.WideText(), QStringLiteral("HippoBold {\\rtf1 x}"));
        edit.SetWideText(QStringLiteral("{\\rtf1\\ansi Whole}"));
        QCOMPARE(edit.WideText(), QStringLiteral("Whole"));
    }

    void focusIntercepter()
    {
        QWidget main;
        main.setObjectName(QStringLiteral("main"));
        auto* mainForm = new TObserverForm(&main);
        mainForm->setObjectName(QStringLiteral("map"));
        auto* mapEdit = new QLineEdit(mainForm);
        auto* side = new TObserverForm(&main);
        side->setObjectName(QStringLiteral("sidebar"));
        auto* e1 = new QLineEdit(side);
        auto* e2 = new QLineEdit(side);
        auto* lay = new QVBoxLayout(&main);
        lay->addWidget(mainForm);
        lay->addWidget(side);
        (new QVBoxLayout(mainForm))->addWidget(mapEdit);
        auto* sl = new QVBoxLayout(side);
        sl->addWidget(e1);
        sl->addWidget(e2);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto& inter = TKzFocusedFormChangeIntercepter::GetInst();
        inter.InstallIntercepter();
        e2->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), e2);
        mapEdit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), mapEdit);
        // Only the map form's list is checked, then both are cleared, so the next move is compared
        // against empty lists.
        QCOMPARE(mainForm->Focus, QStringList({ QStringLiteral("entered map") }));
        mainForm->Focus.clear();
        side->Focus.clear();
        e1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), e1);
        QCOMPARE(mainForm->Focus, QStringList({ QStringLiteral("left map") }));
        QCOMPARE(side->Focus, QStringList({ QStringLiteral("entered sidebar") }));
        e2->setFocus(); // inside the same form: nothing
        QTRY_COMPARE(QApplication::focusWidget(), e2);
        QCOMPARE(side->Focus.size(), 1);
        inter.UninstallIntercepter();
        mapEdit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), mapEdit);
        // With the intercepter still installed, this move out of the sidebar would have added a
        // "left sidebar" entry.
        QCOMPARE(side->Focus.size(), 1); // uninstalled: no longer called
        TKzFocusedFormChangeIntercepter::FreeInst();
    }

    void tooltipsAreSeparateAndFreed()
    {
        QWidget w;
        w.resize(100, 40);
        w.show();
        auto& hints = TKzHintModule::GetInst();
        // QPointer turns null when its object is deleted, so the end of the hints can be observed
        // without touching freed memory.
        QPointer<TKzBalloonHint> a = hints.ShowTooltip(&w, QStringLiteral("one"), 0, true, 0, false, 0, 200);
        QPointer<TKzBalloonHint> b = hints.ShowTooltip(&w, QStringLiteral("two"), 1, true, 0, false, 0, 200);
        QVERIFY(a && b && a != b);
        QCOMPARE(a->Text(), QStringLiteral("one"));
        // The widget is 100 by 40: the expected anchor is half its width across and 28 down, and
        // the final argument, 200, is then added vertically.
        QCOMPARE(a->pos(), w.mapToGlobal(QPoint(50, 28)) + QPoint(0, 200));
        QVERIFY(!hints.ShowTooltip(&w, QStringLiteral("x"), 0, false, 3, false, 0, 0));
        QTRY_VERIFY(a.isNull() && b.isNull()); // freed 100 ms after hiding
        TKzHintModule::FreeInst();
    }

    // A balloon whose point lies near an edge of the screen stays whole on it.
    void balloonStaysOnTheScreen_data()
    {
        QTest::addColumn<int>("corner");
        QTest::newRow("bottom right") << 0;
        QTest::newRow("top left, outside") << 1;
    }
    // Runs once per row. Corner 0 puts the point 5 pixels inside the bottom right, where a balloon
    // extending right and down would not fit; corner 1 puts it 40 pixels outside the top left on
    // both axes.
    void balloonStaysOnTheScreen()
    {
        QFETCH(int, corner);
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        TKzBalloonHint hint;
        hint.SetContent(QStringLiteral("Title"),
            QStringLiteral("A hint long enough to need a fair part of the screen's width to be read whole"),
            0);
        hint.ShowAt(corner == 0 ? free.bottomRight() - QPoint(5, 5) : free.topLeft() - QPoint(40, 40), 0);
        QVERIFY(hint.isVisible());
        QVERIFY2(free.contains(hint.frameGeometry()),
            qPrintable(QStringLiteral("%1,%2 %3x%4")
                           .arg(hint.x())
                           .arg(hint.y())
                           .arg(hint.width())
                           .arg(hint.height())));
    }

    void wheelGoesToWidgetUnderCursor()
    {
        QWidget main;
        main.resize(400, 200);
        auto* focused = new TWheelList;
        auto* other = new TWheelList;
        auto* lay = new QHBoxLayout(&main);
        lay->addWidget(focused);
        lay->addWidget(other);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        ActivateWheelInterceptor();
        // The event's global position lies over the second list while its receiver is the first
        // list's viewport, so only routing by global position gives the expected counts.
        const QPointF global = other->mapToGlobal(QPointF(10, 10));
        // A wheel event delivered to the focused list while the cursor is over the other one.
        QWheelEvent ev(focused->viewport()->mapFromGlobal(global), global, QPoint(), QPoint(0, 120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers synchronously and passes through application event filters, so the
        // counts can be read right away.
        QApplication::sendEvent(focused->viewport(), &ev);
        QCOMPARE(focused->Wheels, 0);
        QCOMPARE(other->Wheels, 1);
        // The interceptor outlives this test's widgets, so it is switched off before later tests
        // run.
        TWheelInterceptor::Inst().Deactivate();
    }

    void sendTextInput()
    {
        QLineEdit edit;
        edit.show();
        edit.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        // SendTextInput is given no target widget, so the edit must be focused in an active window
        // first. The text and the single returnPressed are checked without waiting, which requires
        // delivery to finish before the call returns.
        edit.setFocus();
        QSignalSpy returned(&edit, &QLineEdit::returnPressed);
        SendTextInput(QStringLiteral("Ab1"), true);
        QCOMPARE(edit.text(), QStringLiteral("Ab1"));
        QCOMPARE(returned.count(), 1);
    }

    void inputUtils()
    {
        QVERIFY(TKzInputUtils::IsEnterKey(VK_RETURN, 0));
        QVERIFY(!TKzInputUtils::IsEnterKey(VK_RETURN, ssShift));
        // When several buttons are held, left wins over right and right over middle; no button at
        // all also gives left.
        QCOMPARE(TKzInputUtils::KeysToMouseButton(MK_LBUTTON | MK_RBUTTON), mbLeft);
        QCOMPARE(TKzInputUtils::KeysToMouseButton(MK_RBUTTON | MK_MBUTTON), mbRight);
        QCOMPARE(TKzInputUtils::KeysToMouseButton(0), mbLeft);
        QVERIFY(TKzInputUtils::KeyStrokeEqualsShortcut(QKeySequence(QStringLiteral("Ctrl+S")), 'S', ssCtrl));
        // The key alone is not enough: S with Shift must not match Ctrl+S.
        QVERIFY(
            !TKzInputUtils::KeyStrokeEqualsShortcut(QKeySequence(QStringLiteral("Ctrl+S")), 'S', ssShift));
    }
};

BRC_TEST_MAIN_WIDGETS(TestKzControls)
#include "tst_KzControls.moc"
