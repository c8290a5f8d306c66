// Where a key goes while a control outside the map has the keys, on the real
// main window: the control keeps its own keys (typing, Return, Insert, its
// editing keys); a key it leaves unused reaches the window's commands, from
// a docked or a floating panel alike (Ctrl+S saves, Ctrl+M shows the image
// library); a key two menus share runs both, in menu order, and never makes
// Qt's shortcuts give up on it (Ctrl+Y: Redo, then Document; in a text
// editor it is the editor's own Redo). Closing a map
// gives the keys to the view of the map that becomes active, the outline too.

#include "BrcShellHost.h"

#include "common/mtAppPathsU.h"
#include "kz/widgets/mtDockablePanel.h"
#include "model/commands/mtCommandU.h"
#include "panels/links/HyperlinkSidebar.h"
#include "panels/links/mtLinkGridU.h"
#include "panels/notes/NotesSidebar.h"
#include "panels/notes/mtNotesEditorU.h"
#include "shell/chrome/mtDockAreasU.h"
#include "view/outline/OutlineViewFormU.h"

#include <QDockWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeView>

using namespace ShellTest;

namespace {

// What Qt logs meanwhile of shortcuts ("QAction::event: Ambiguous shortcut overload").
QStringList gWarnings;
QtMessageHandler gPrevious = nullptr;
void KeepWarning(QtMsgType aType, const QMessageLogContext& aContext, const QString& aText)
{
    if (aText.contains(QLatin1String("shortcut"), Qt::CaseInsensitive))
        gWarnings << aText;
    if (gPrevious)
        gPrevious(aType, aContext, aText);
}

QString RouteFocusName()
{
    const QWidget* f = QApplication::focusWidget();
    return f ? QString::fromLatin1(f->metaObject()->className()) + QLatin1Char(' ') + f->objectName()
             : QStringLiteral("<none>");
}

// A key press and release on the control that has the keys, in whatever
// window it is (a floating panel is a window of its own).
void KeyOnFocus(Qt::Key aKey, Qt::KeyboardModifiers aMods = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    QVERIFY2(target, "no control has the keys");
    QTest::keyClick(target, aKey, aMods);
    TShellHost::Idle();
}

TmtDockablePanel* RouteDock(TShellHost& aHost, const char* aId)
{
    return qobject_cast<TmtDockablePanel*>(aHost.Main->Docks()->Sidebar(QString::fromLatin1(aId)));
}

} // namespace

class TestKeyRoute : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    // "Root(A)" saved as aName.vbrk, then "B" added under Root and A selected:
    // the title shows the map modified.
    TMindMap* SavedThenChanged(TShellHost& aHost, const QString& aName)
    {
        TMindMap* map = aHost.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        aHost.Canvas()->setFocus();
        aHost.Ui.FileAnswers << FDir.filePath(aName + QStringLiteral(".vbrk"));
        aHost.Key(Qt::Key_S, Qt::ControlModifier);
        if (map->GetIsDirty())
            return nullptr;
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic());
        }
        AppEdits().InsertSubTopicBaseOnSelected(false, msUnspecified, false);
        {
            TmtUpdateScope scope(map);
            TmtApp::Instance().GetLastSelectedTopic()->SetShapeText(QStringLiteral("B"));
            map->SelectSingleGlyph(TopicNamed(map->GetRootTopic(), QStringLiteral("A")));
        }
        TShellHost::Idle();
        return map;
    }

    // The control of aPlace has the keys: the notes editor docked or
    // floating, the hyperlinks grid, the find bar's box.
    QWidget* FocusPlace(TShellHost& aHost, const QString& aPlace)
    {
        QWidget* control = nullptr;
        if (aPlace.startsWith(QLatin1String("notes"))) {
            TmtDockablePanel* notes = RouteDock(aHost, NotesSidebarId);
            const bool floating = aPlace == QLatin1String("notes floating");
            if (floating && !notes->isFloating())
                notes->Undock();
            if (!floating && notes->isFloating())
                notes->DockAsSidebar();
            aHost.Main->ShowNotesPanel(true, true);
            control = TfrmNotesSidebar::Instance()->Editor();
        } else if (aPlace.startsWith(QLatin1String("hyperlinks"))) {
            TmtDockablePanel* links = RouteDock(aHost, HyperlinksSidebarId);
            const bool floating = aPlace == QLatin1String("hyperlinks floating");
            if (floating && !links->isFloating())
                links->Undock();
            if (!floating && links->isFloating())
                links->DockAsSidebar();
            aHost.Main->ShowHyperlinksPanel();
            control = TfrmHyperlinkSidebar::Instance()->Grid();
        } else if (aPlace == QLatin1String("find bar")) {
            aHost.Key(Qt::Key_F, Qt::ControlModifier);
            control = QApplication::focusWidget();
            if (!control || !qobject_cast<QLineEdit*>(control))
                return nullptr;
        }
        TShellHost::Idle();
        if (!control)
            return nullptr;
        control->activateWindow();
        control->setFocus(Qt::OtherFocusReason);
        if (!QTest::qWaitFor([control] { return control->hasFocus(); }, 5000))
            return nullptr;
        return control;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk"));
    }

    void init() { gWarnings.clear(), gPrevious = qInstallMessageHandler(KeepWarning); }
    void cleanup() { qInstallMessageHandler(gPrevious); }

    void places_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("notes docked") << QStringLiteral("notes docked");
        QTest::newRow("notes floating") << QStringLiteral("notes floating");
        QTest::newRow("hyperlinks") << QStringLiteral("hyperlinks");
        QTest::newRow("find bar") << QStringLiteral("find bar");
    }

    // Ctrl+S from a control outside the map saves the map: the title loses
    // its "*"; the control keeps the keys.
    void ctrlSSavesFromEveryPlace_data() { places_data(); }
    void ctrlSSavesFromEveryPlace()
    {
        QFETCH(QString, place);
        TShellHost h;
        TMindMap* map = SavedThenChanged(h, QStringLiteral("keys"));
        QVERIFY(map);
        QCOMPARE(h.Main->windowTitle(), QStringLiteral("[keys*] - %1").arg(TmtAppPaths::AppTitle()));
        QWidget* control = FocusPlace(h, place);
        QVERIFY2(control, qPrintable(RouteFocusName()));
        KeyOnFocus(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!map->GetIsDirty());
        QCOMPARE(h.Main->windowTitle(), QStringLiteral("[keys] - %1").arg(TmtAppPaths::AppTitle()));
        QCOMPARE(h.Ui.FileDialogTitles.size(), 1); // the first save's only
        QVERIFY2(control->hasFocus(), qPrintable(RouteFocusName()));
        QVERIFY2(gWarnings.isEmpty(), qPrintable(gWarnings.join(QLatin1Char('\n'))));
    }

    // Keys without Ctrl or Alt stay with the control: Insert and Return add
    // no topic, Delete deletes none.
    void plainKeysStayWithTheControl_data() { places_data(); }
    void plainKeysStayWithTheControl()
    {
        QFETCH(QString, place);
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A"), QStringLiteral("B") });
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(TopicNamed(map->GetRootTopic(), QStringLiteral("A")));
        }
        const int undo = int(map->GetExecutedCommands()->Count());
        QWidget* control = FocusPlace(h, place);
        QVERIFY2(control, qPrintable(RouteFocusName()));
        for (const Qt::Key k : { Qt::Key_Insert, Qt::Key_Return, Qt::Key_Delete }) {
            KeyOnFocus(k);
            QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(A,B)"));
            QCOMPARE(int(map->GetExecutedCommands()->Count()), undo);
        }
        QVERIFY(!h.View()->GetIsEditingText());
        QVERIFY2(control->hasFocus(), qPrintable(RouteFocusName()));
    }

    // Ctrl+Y from a panel without a text editor: Redo (Edit menu) and
    // Document (Topic menu) both run, in that order, as from the map; no
    // warning of an ambiguous key. In the notes, Ctrl+Y is the editor's own
    // Redo: it redoes the notes' text, and the map stays as it is.
    void ctrlYInAPanel_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("floating");
        QTest::newRow("hyperlinks docked") << QStringLiteral("hyperlinks") << false;
        QTest::newRow("hyperlinks floating") << QStringLiteral("hyperlinks floating") << true;
        QTest::newRow("notes docked") << QStringLiteral("notes docked") << false;
        QTest::newRow("notes floating") << QStringLiteral("notes floating") << true;
    }
    void ctrlYInAPanel()
    {
        QFETCH(QString, place);
        QFETCH(bool, floating);
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A"), QStringLiteral("B") });
        h.Canvas()->setFocus();
        h.Key(Qt::Key_Z, Qt::ControlModifier); // B goes
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(A)"));
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(TopicNamed(map->GetRootTopic(), QStringLiteral("A")));
        }
        QVERIFY(!h.Cntr()->IsDocEditorVisible());
        QWidget* control = FocusPlace(h, place);
        QVERIFY2(control, qPrintable(RouteFocusName()));
        QCOMPARE(control->window() != h.Main, floating);
        auto* notes = qobject_cast<QTextEdit*>(control);
        if (notes) {
            QTest::keyClicks(notes, QStringLiteral("word"));
            KeyOnFocus(Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(notes->toPlainText(), QString());
        }
        KeyOnFocus(Qt::Key_Y, Qt::ControlModifier);
        if (notes) {
            QCOMPARE(notes->toPlainText(), QStringLiteral("word"));
            QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(A)"));
            QVERIFY(!h.Cntr()->IsDocEditorVisible());
            QVERIFY2(notes->hasFocus(), qPrintable(RouteFocusName()));
        } else {
            QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(A,B)"));
            QTRY_VERIFY(h.Cntr()->IsDocEditorVisible());
            QTRY_VERIFY2(h.Cntr()->IsDocEditorFocused(), qPrintable(RouteFocusName()));
        }
        QVERIFY2(gWarnings.isEmpty(), qPrintable(gWarnings.join(QLatin1Char('\n'))));
    }

    // Ctrl+M from a panel shows the image library (Topic > Image), once.
    void ctrlMShowsTheImageLibraryFromAPanel_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("notes docked") << QStringLiteral("notes docked");
        QTest::newRow("notes floating") << QStringLiteral("notes floating");
        QTest::newRow("hyperlinks") << QStringLiteral("hyperlinks");
    }
    void ctrlMShowsTheImageLibraryFromAPanel()
    {
        QFETCH(QString, place);
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(TopicNamed(map->GetRootTopic(), QStringLiteral("A")));
        }
        QDockWidget* images = h.Main->Docks()->Sidebar(QLatin1String(ImagesSidebarId));
        QVERIFY(images);
        images->hide();
        QVERIFY2(FocusPlace(h, place), qPrintable(RouteFocusName()));
        KeyOnFocus(Qt::Key_M, Qt::ControlModifier);
        QTRY_VERIFY(images->isVisible());
        QVERIFY2(gWarnings.isEmpty(), qPrintable(gWarnings.join(QLatin1Char('\n'))));
    }

    // Ctrl+W closes the map; the map that becomes active shows its outline,
    // which takes the keys: Ctrl+S saves it at once.
    void closingAMapGivesTheKeysToTheOutline()
    {
        TShellHost h;
        TMindMap* first = SavedThenChanged(h, QStringLiteral("outline"));
        QVERIFY(first);
        QVERIFY(h.Cntr()->SwitchToOutlineView());
        TShellHost::Idle();
        QVERIFY(h.NewMap());
        QCOMPARE(h.Main->GetTabCount(), 2);
        // Through the window, as the window system sends it (the canvas that
        // has the keys goes with its map): the new, untouched map closes unasked.
        QTest::keyClick(h.Main->windowHandle(), Qt::Key_W, Qt::ControlModifier);
        TShellHost::Idle();
        QCOMPARE(h.Main->GetTabCount(), 1);
        QCOMPARE(h.Map(), first);
        QVERIFY(h.Cntr()->IsOutlineViewActive());
        QTRY_VERIFY2(h.Cntr()->GetOutlineView()->isAncestorOf(QApplication::focusWidget()),
            qPrintable(RouteFocusName()));
        h.Key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!first->GetIsDirty());
        QCOMPARE(h.Main->windowTitle(), QStringLiteral("[outline] - %1").arg(TmtAppPaths::AppTitle()));
    }
};

BRC_TEST_MAIN_WIDGETS(TestKeyRoute)

#include "tst_keyRoute.moc"
