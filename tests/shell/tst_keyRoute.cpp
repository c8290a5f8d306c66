// Where a key goes on the real main window: the window's commands run by a
// key only while the focus lies in the tab area (the map view, the outline)
// outside the document editor and the find bar; the caption editor keeps
// every key; the document editor, the find bar, the docked panels and the
// pop-ups keep their keys or drop them, and no window command runs from
// there. Ctrl+Tab and Ctrl+Shift+Tab show the next and the previous map from
// every place, and do nothing else (an open caption editor ends, keeping its
// text). A key two menus share runs both, in menu order, and never makes
// Qt's shortcuts give up on it (Ctrl+Y from the map: Redo, then Document).
// Closing a map gives the keys to the view of the map that becomes active,
// the outline too.

#include "BrcModalWatch.h"
#include "BrcShellHost.h"

#include "common/mtAppPathsU.h"
#include "kz/widgets/KzProgressWindowU.h"
#include "kz/widgets/mtDockablePanel.h"
#include "model/commands/mtCommandU.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocSpellDialogU.h"
#include "panels/icongroups/IconGroupsSidebarForm.h"
#include "panels/links/HyperlinkSidebar.h"
#include "panels/links/mtLinkGridU.h"
#include "panels/notes/NotesSidebar.h"
#include "panels/notes/mtNotesEditorU.h"
#include "shell/chrome/mtDockAreasU.h"
#include "view/base/mtSpellCheckerU.h"
#include "view/outline/OutlineViewFormU.h"

#include <QComboBox>
#include <QDockWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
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
    // floating, the hyperlinks grid, the find bar's box, the zoom box...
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
        } else if (aPlace == QLatin1String("map view")) {
            control = aHost.Canvas();
        } else if (aPlace == QLatin1String("caption editor")) {
            aHost.Canvas()->setFocus();
            aHost.Key(Qt::Key_F2);
            if (!aHost.View()->GetIsEditingText())
                return nullptr;
            return QApplication::focusWidget();
        } else if (aPlace == QLatin1String("outline")) {
            if (!aHost.Cntr()->SwitchToOutlineView())
                return nullptr;
            TShellHost::Idle();
            control = aHost.Cntr()->GetOutlineView()->findChild<QTreeView*>();
        } else if (aPlace.endsWith(QLatin1String("document"))) {
            // The selected topic's document, read-only when a paragraph of it
            // is longer than the editor takes.
            TMindMap* map = aHost.Map();
            const QByteArray text = aPlace.startsWith(QLatin1String("read-only"))
                ? QByteArray("Recieve ") + QByteArray("abcdefghij").repeated(4000)
                : QByteArray("Recieve the plan");
            {
                TmtUpdateScope scope(map);
                TmmTopic* t = map->LastSelectedTopic();
                t->Document().EnsureDocContentObjectIsCreated();
                *t->Document().GetDocContent() = "<rvxml version=\"1\"><p><t>" + text + "</t></p></rvxml>";
            }
            aHost.Cntr()->ShowDocEditor(true);
            auto* editor = aHost.Cntr()->findChild<TfrmDocEditor*>();
            if (!editor || !QTest::qWaitFor([editor] { return !editor->IsLoading(); }, 10000))
                return nullptr;
            control = editor->Editor();
        } else if (aPlace == QLatin1String("zoom box")) {
            control = aHost.Main->findChild<QComboBox*>(QStringLiteral("cmbZoom"));
        } else if (aPlace == QLatin1String("icons")) {
            QDockWidget* icons = aHost.Main->Docks()->Sidebar(QLatin1String(IconGroupsSidebarId));
            if (!icons)
                return nullptr;
            aHost.Main->Docks()->ShowSidebar(QLatin1String(IconGroupsSidebarId), false);
            TShellHost::Idle();
            auto* frame = icons->findChild<TfraIconGroup*>();
            control = frame ? frame->edtIcon() : nullptr;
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

    // The map's keys by the place that has the focus: which of the window's
    // commands a key runs there, or none. The map: Plan(Apple, Recieve)
    // saved, then Cherry added and its insertion undone (so Ctrl+Y has
    // something to redo and Ctrl+S something to save), Apple selected; a
    // document shown holds the misspelled "Recieve" too. The map's spelling
    // check needs the map view (it stops at "Recieve"); F7 in the document
    // editor is the editor's own check, which ends with its message. Plan's
    // tab lies between the tabs of the maps Before and After.
    void keyTable_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("ran"); // what the map shows afterwards, "" when no command ran
        struct TKey {
            const char* Name;
            Qt::Key Key;
            Qt::KeyboardModifiers Mods;
        };
        const TKey keys[] = { { "Q", Qt::Key_Q, Qt::NoModifier },
            { "Ctrl+S", Qt::Key_S, Qt::ControlModifier }, { "Ctrl+Y", Qt::Key_Y, Qt::ControlModifier },
            { "Ctrl+Z", Qt::Key_Z, Qt::ControlModifier }, { "Delete", Qt::Key_Delete, Qt::NoModifier },
            { "F7", Qt::Key_F7, Qt::NoModifier }, { "Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier },
            { "Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier } };
        // For each place, what each key of keys[] does, in that order.
        const struct {
            const char* Place;
            const char* Ran[8];
        } rows[] = {
            { "map view",
                { "caption", "saved", "redone, document shown", "undone", "Apple deleted", "map spelling",
                    "map After", "map Before" } },
            { "caption editor",
                { "", "", "", "", "", "", "caption closed, map After", "caption closed, map Before" } },
            { "outline",
                { "", "saved", "redone, document shown", "undone", "Apple deleted", "", "map After",
                    "map Before" } },
            { "document",
                { "", "", "document hidden", "", "", "Spell check finished!", "map After", "map Before" } },
            { "read-only document",
                { "", "", "document hidden", "", "", "Spell check finished!", "map After", "map Before" } },
            { "find bar", { "", "", "", "", "", "", "map After", "map Before" } },
            { "notes docked", { "", "", "", "", "", "", "map After", "map Before" } },
            { "notes floating", { "", "", "", "", "", "", "map After", "map Before" } },
            { "hyperlinks floating", { "", "", "", "", "", "", "map After", "map Before" } },
            { "icons", { "", "", "", "", "", "", "map After", "map Before" } },
            { "zoom box", { "", "", "", "", "", "", "map After", "map Before" } },
        };
        for (const auto& r : rows)
            for (int i = 0; i < 8; ++i)
                QTest::addRow("%s, %s", r.Place, keys[i].Name)
                    << QString::fromLatin1(r.Place) << int(keys[i].Key) << int(keys[i].Mods)
                    << QString::fromLatin1(r.Ran[i]);
    }
    void keyTable()
    {
        QFETCH(QString, place);
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(QString, ran);
        TShellHost h;
        QVERIFY(h.NewMapWith(QStringLiteral("Before"), {}));
        TMindMap* map
            = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Apple"), QStringLiteral("Recieve") });
        h.Canvas()->setFocus();
        h.Ui.FileAnswers << FDir.filePath(QStringLiteral("table.vbrk"));
        h.Key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!map->GetIsDirty());
        for (const QString& caption : { QStringLiteral("Date"), QStringLiteral("Cherry") }) {
            {
                TmtUpdateScope scope(map);
                map->SelectSingleGlyph(map->GetRootTopic());
            }
            AppEdits().InsertSubTopicBaseOnSelected(false, msUnspecified, false);
            TmtUpdateScope scope(map);
            TmtApp::Instance().GetLastSelectedTopic()->SetShapeText(caption);
        }
        h.Canvas()->setFocus();
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Plan(Apple,Date,Recieve)"));
        QVERIFY(map->GetIsDirty());
        QVERIFY(h.NewMapWith(QStringLiteral("After"), {}));
        h.Main->SetActiveTabIndex(1);
        TShellHost::Idle();
        QCOMPARE(h.Map(), map);
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(TopicNamed(map->GetRootTopic(), QStringLiteral("Apple")));
        }
        QWidget* control = FocusPlace(h, place);
        QVERIFY2(control, qPrintable(RouteFocusName()));
        h.Ui.Messages.clear();
        TfrmMMViewCntr* cntr = h.Cntr();
        TfrmMMView* view = h.View();
        const bool editing = view->GetIsEditingText();
        const bool docShown = cntr->IsDocEditorVisible();

        // A spelling dialog is told apart by where it checks: the map's check
        // opens the caption editor for it. The progress window of work that
        // runs long (on a busy machine) goes by itself; any other window is
        // closed.
        QStringList seen;
        QTimer poll;
        BrcTest::Watch(
            poll, BrcTest::TWatchMode::Every, []() -> QWidget* { return QApplication::activeModalWidget(); },
            [&](QWidget* aWindow) {
                if (auto* spell = qobject_cast<TmtSpellDialog*>(aWindow)) {
                    seen << (view->GetIsEditingText() ? QStringLiteral("map spelling")
                                                      : QStringLiteral("document spelling"));
                    spell->CancelCheck();
                } else if (qobject_cast<TfrmDocSpellDialog*>(aWindow)) {
                    seen << QStringLiteral("document spelling");
                    aWindow->close();
                } else if (!qobject_cast<TKzProgressWindow*>(aWindow)) {
                    seen << QString::fromLatin1(aWindow->metaObject()->className());
                    aWindow->close();
                }
            });
        KeyOnFocus(Qt::Key(key), Qt::KeyboardModifiers(mods));
        poll.stop();

        QStringList what;
        if (!editing && view->GetIsEditingText())
            what << QStringLiteral("caption");
        if (editing && !view->GetIsEditingText())
            what << QStringLiteral("caption closed");
        if (!map->GetIsDirty())
            what << QStringLiteral("saved");
        const QString tree = Tree(map->GetRootTopic());
        if (tree.contains(QLatin1String("Cherry")))
            what << QStringLiteral("redone");
        else if (tree == QLatin1String("Plan(Apple,Recieve)"))
            what << QStringLiteral("undone");
        else if (tree == QLatin1String("Plan(Date,Recieve)"))
            what << QStringLiteral("Apple deleted");
        else
            QCOMPARE(tree, QStringLiteral("Plan(Apple,Date,Recieve)"));
        if (!docShown && cntr->IsDocEditorVisible())
            what << QStringLiteral("document shown");
        if (docShown && !cntr->IsDocEditorVisible())
            what << QStringLiteral("document hidden");
        what << seen;
        for (const TmtScriptedUiService::TMessage& m : std::as_const(h.Ui.Messages))
            what << m.Text;
        if (h.Map() != map)
            what << QStringLiteral("map ") + Caption(h.Map()->GetRootTopic());
        QCOMPARE(what.join(QStringLiteral(", ")), ran);
        QCOMPARE(h.Ui.FileDialogTitles.size(), 1); // the first save's only
        QVERIFY2(gWarnings.isEmpty(), qPrintable(gWarnings.join(QLatin1Char('\n'))));
    }

    // With one map open Ctrl+Tab and Ctrl+Shift+Tab do nothing at all: a
    // caption being typed stays in its open editor as typed, a text editor
    // gets no tab, the keys stay where they were.
    void tabKeysWithOneMapDoNothing_data()
    {
        QTest::addColumn<QString>("place");
        for (const char* place : { "caption editor", "document", "notes docked", "map view" })
            QTest::newRow(place) << QString::fromLatin1(place);
    }
    void tabKeysWithOneMapDoNothing()
    {
        QFETCH(QString, place);
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(TopicNamed(map->GetRootTopic(), QStringLiteral("A")));
        }
        QWidget* control = FocusPlace(h, place);
        QVERIFY2(control, qPrintable(RouteFocusName()));
        const auto text = [control] {
            if (auto* edit = qobject_cast<QTextEdit*>(control))
                return edit->toPlainText();
            if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
                return plain->toPlainText();
            return QString();
        };
        if (place == QLatin1String("caption editor"))
            QTest::keyClicks(control, QStringLiteral("Ab"));
        const QString typed = text();
        KeyOnFocus(Qt::Key_Tab, Qt::ControlModifier);
        KeyOnFocus(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(text(), typed);
        QCOMPARE(h.View()->GetIsEditingText(), place == QLatin1String("caption editor"));
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(A)"));
        QVERIFY2(control->hasFocus(), qPrintable(RouteFocusName()));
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

    // From a panel without a text editor Ctrl+Y runs nothing; in the notes
    // it is the editor's own Redo: it redoes the notes' text, and the map
    // stays as it is.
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
            QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(A)"));
            QVERIFY(!h.Cntr()->IsDocEditorVisible());
            QVERIFY2(control->hasFocus(), qPrintable(RouteFocusName()));
        }
        QVERIFY2(gWarnings.isEmpty(), qPrintable(gWarnings.join(QLatin1Char('\n'))));
    }

    // Ctrl+M shows the image library (Topic > Image) from the map view; from
    // a panel it shows nothing.
    void ctrlMShowsTheImageLibraryFromTheMapOnly_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("shown");
        QTest::newRow("map view") << QStringLiteral("map view") << true;
        QTest::newRow("notes docked") << QStringLiteral("notes docked") << false;
        QTest::newRow("notes floating") << QStringLiteral("notes floating") << false;
        QTest::newRow("hyperlinks") << QStringLiteral("hyperlinks") << false;
    }
    void ctrlMShowsTheImageLibraryFromTheMapOnly()
    {
        QFETCH(QString, place);
        QFETCH(bool, shown);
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
        if (shown)
            QTRY_VERIFY(images->isVisible());
        else
            QVERIFY(!images->isVisible());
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
