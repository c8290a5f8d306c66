// The floating pop-ups of the real window take the keys and give them back:
// Notes (Ctrl+T), Hyperlinks and Attachments shown for the selected topic
// become the active window with their editor or list focused; what is typed
// there stays there (the topic's caption is untouched); Esc hides the pop-up
// and the map has the keys again. Keys that reach the main window before the
// window system hands the pop-up the keyboard go on to the pop-up.
//
// These tests also run under a window manager (e2e_focus_wm.sh), where a
// window is active only when the manager made it so.

#include "BrcShellHost.h"

#include "kz/widgets/KzKeysBackU.h"
#include "kz/widgets/mtDockablePanel.h"
#include "model/topic/TmmTopicAttachments.h"
#include "panels/attachments/AttachSidebar.h"
#include "panels/links/HyperlinkSidebar.h"
#include "panels/links/mtLinkGridU.h"
#include "panels/notes/NotesSidebar.h"
#include "panels/notes/mtNotesEditorU.h"
#include "shell/chrome/mtKeyHandoverU.h"

#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <xcb/xcb.h>

using namespace ShellTest;

namespace {

TmtDockablePanel* PopUp(TShellHost& aHost, const char* aId)
{
    return qobject_cast<TmtDockablePanel*>(aHost.Main->Docks()->Sidebar(QString::fromLatin1(aId)));
}

bool KeysIn(const QWidget* aWidget)
{
    const QWidget* f = QApplication::focusWidget();
    return f && (f == aWidget || aWidget->isAncestorOf(f));
}

QString FocusName()
{
    const QWidget* f = QApplication::focusWidget();
    return f ? QString::fromLatin1(f->metaObject()->className()) + QLatin1Char(' ') + f->objectName()
             : QStringLiteral("<none>");
}

// The main window active with the map's canvas focused. Qt counts the main
// window active while one of its floating panels is, so the wait is for the
// window system's keyboard to be on the main window itself. A window manager
// may turn down an activation asked for with the time of the one before
// (openbox does: the test types nothing in between), so when it has not come
// after a while the keyboard is handed to the main window directly, as a
// click would.
void KeysToTheMap(TShellHost& aHost)
{
    QWindow* main = aHost.Main->windowHandle();
    QVERIFY(main);
    aHost.Main->activateWindow();
    if (!QTest::qWaitFor([main] { return QGuiApplication::focusWindow() == main; }, 1000)) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        QVERIFY2(x11, "the main window did not become active");
        xcb_set_input_focus(
            x11->connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(main->winId()), XCB_CURRENT_TIME);
        xcb_flush(x11->connection());
        QTRY_COMPARE(QGuiApplication::focusWindow(), main);
    }
    aHost.Canvas()->setFocus();
    TShellHost::Idle();
    QVERIFY2(aHost.Canvas()->hasFocus(), qPrintable(FocusName()));
}

} // namespace

// The Notes pop-up shown while the map keeps the keys (as when the window
// system has not yet handed the pop-up the keyboard); null when it is not so.
TmtDockablePanel* NotesShownWithTheKeysOnTheMap(TShellHost& aHost)
{
    TmtDockablePanel* notes = PopUp(aHost, NotesSidebarId);
    aHost.Main->ShowNotesPanel(true, false);
    TShellHost::Idle();
    if (!notes || !notes->isVisible())
        return nullptr;
    KeysToTheMap(aHost);
    return notes->isActiveWindow() ? nullptr : notes;
}

class TestPopUpKeys : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    // "Trip" with "Tickets" (two links, one attachment) selected; the
    // pop-ups floating and hidden.
    TmmTopic* Tickets(TShellHost& aHost)
    {
        aHost.Main->move(0, 0);
        aHost.Main->resize(900, 620);
        TMindMap* map = aHost.NewMapWith(QStringLiteral("Trip"), { QStringLiteral("Tickets") });
        TmmTopic* tickets = map->GetRootTopic()->GetFirstChild();
        const QString file = FDir.filePath(QStringLiteral("booking.txt"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write("seat 12A\n") <= 0)
            return nullptr;
        f.close();
        {
            TmtUpdateScope scope(map);
            tickets->AddHyperlink(
                QStringLiteral("https://example.org/train"), QStringLiteral("Train"), false);
            tickets->AddHyperlink(QStringLiteral("https://example.org/bus"), QStringLiteral("Bus"), false);
            tickets->Attachments().AddAttachment(QString(), file);
            map->SelectSingleGlyph(tickets);
        }
        for (const char* id : { NotesSidebarId, HyperlinksSidebarId, AttachSidebarId }) {
            TmtDockablePanel* p = PopUp(aHost, id);
            if (!p->isFloating())
                p->UndockItem()->trigger();
            p->hide();
        }
        TShellHost::Idle();
        return tickets;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk"));
    }

    void popUpTakesTheKeysAndGivesThemBack_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::newRow("notes") << QString::fromLatin1(NotesSidebarId);
        QTest::newRow("hyperlinks") << QString::fromLatin1(HyperlinksSidebarId);
        QTest::newRow("attachments") << QString::fromLatin1(AttachSidebarId);
    }
    void popUpTakesTheKeysAndGivesThemBack()
    {
        QFETCH(QString, panel);
        TShellHost h;
        TmmTopic* tickets = Tickets(h);
        QVERIFY(tickets);
        KeysToTheMap(h);
        QWidget* control = nullptr;
        if (panel == QLatin1String(NotesSidebarId)) {
            h.Key(Qt::Key_T, Qt::ControlModifier);
            control = TfrmNotesSidebar::Instance()->Editor();
        } else if (panel == QLatin1String(HyperlinksSidebarId)) {
            QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actTopicShowHyperlinks")));
            control = TfrmHyperlinkSidebar::Instance()->Grid();
        } else {
            QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actTopicShowAttachments")));
            control = TfrmAttachSidebar::Instance()->Grid();
        }
        QDockWidget* dock = h.Main->Docks()->Sidebar(panel);
        QVERIFY(dock->isVisible() && dock->isFloating());
        // The pop-up is the active window, its control has the keys.
        QTRY_VERIFY(dock->isActiveWindow());
        QTRY_VERIFY2(KeysIn(control), qPrintable(FocusName()));
        QVERIFY(dock->grab().save(FDir.filePath(panel + QStringLiteral(".png"))));

        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Book early"));
        TShellHost::Idle();
        QVERIFY(!h.View()->GetIsEditingText());
        QCOMPARE(tickets->GetText(), QStringList { QStringLiteral("Tickets") });

        // Esc hides it; the map has the keys again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        TShellHost::Idle();
        QVERIFY(dock->isHidden());
        QTRY_VERIFY(h.Main->isActiveWindow());
        QTRY_VERIFY2(h.Canvas()->hasFocus(), qPrintable(FocusName()));
        if (panel == QLatin1String(NotesSidebarId))
            QCOMPARE(tickets->GetExtraNotesText().trimmed(), QStringLiteral("Book early"));
        QCOMPARE(tickets->GetText(), QStringList { QStringLiteral("Tickets") });
    }

    // Keys that reach the main window while the pop-up waits for the
    // keyboard go on to it, in order; shortcuts of the map do not fire; once
    // the pop-up is active nothing more is handed on.
    void keysBeforeThePopUpIsActiveGoOnToIt()
    {
        TShellHost h;
        TmmTopic* tickets = Tickets(h);
        QVERIFY(tickets);
        TmtDockablePanel* notes = NotesShownWithTheKeysOnTheMap(h);
        QVERIFY(notes);
        TmtNotesEditor* editor = TfrmNotesSidebar::Instance()->Editor();
        TmtKeyHandover* handover = h.Main->Docks()->KeyHandover();
        handover->Start(notes, editor);
        QVERIFY(handover->Active());
        TmmTopic* root = tickets->GetParentTopic();
        const int mainTopics = root->GetChildCount(false);
        // Printable keys would open the caption editor, Return would add a topic.
        QTest::keyClicks(h.Canvas(), QStringLiteral("Window"));
        QTest::keyClick(h.Canvas(), Qt::Key_Return);
        QTest::keyClicks(h.Canvas(), QStringLiteral(" seat"));
        TShellHost::Idle();
        QVERIFY(!h.View()->GetIsEditingText());
        QCOMPARE(tickets->GetText(), QStringList { QStringLiteral("Tickets") });
        QCOMPARE(root->GetChildCount(false), mainTopics);
        QCOMPARE(editor->toPlainText(), QStringLiteral("Window\n seat"));
        QVERIFY(handover->Forwarded() > 0);

        // Active at last: the hand-over ends.
        notes->activateWindow();
        QTRY_VERIFY(notes->isActiveWindow());
        QVERIFY(!handover->Active());
        // A mouse press ends a hand-over too (the person chose where to go on).
        KeysToTheMap(h);
        handover->Start(notes, editor);
        QVERIFY(handover->Active());
        QTest::mouseClick(h.Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(!handover->Active());
    }

    // A key handed on goes where it was handed, once: with the pop-up's
    // hand-over and a give-back of the keys to the map both under way, a key
    // typed on the map reaches the notes (it once went back and forth
    // between the two windows until the program crashed).
    void keyHandedOnIsHandedOnOnce()
    {
        TShellHost h;
        TmmTopic* tickets = Tickets(h);
        QVERIFY(tickets);
        TmtDockablePanel* notes = NotesShownWithTheKeysOnTheMap(h);
        QVERIFY(notes);
        TmtNotesEditor* editor = TfrmNotesSidebar::Instance()->Editor();
        QVERIFY(KzGiveKeysBackTo(h.Canvas(), nullptr));
        TmtKeyHandover* handover = h.Main->Docks()->KeyHandover();
        handover->Start(notes, editor);
        QVERIFY(handover->Active());
        QTest::keyClicks(h.Canvas(), QStringLiteral("ab"));
        TShellHost::Idle();
        QCOMPARE(editor->toPlainText(), QStringLiteral("ab"));
        QCOMPARE(tickets->GetText(), QStringList { QStringLiteral("Tickets") });
        QVERIFY(!h.View()->GetIsEditingText());
    }
};

BRC_TEST_MAIN_WIDGETS(TestPopUpKeys)

#include "tst_popUpKeys.moc"
