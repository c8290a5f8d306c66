// Keys and focus on the real main window: redo's platform key, the zoom keys
// and the zoom box, the notes panel's key and the spell check, Enter in the
// outline, and the document editor's own keys (character styles, Tab in a
// table). Every key is a key event sent the way the window system sends it.

#include "BrcShellHost.h"

#include "kz/widgets/mtDockablePanel.h"

#include "kz/widgets/KzHintModuleU.h"
#include "model/commands/mtCommandU.h"
#include "model/settings/AppSettingU.h"
#include "model/types/mtFont.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocEditorCommandsU.h"
#include "panels/inbox/InboxNotesViewU.h"
#include "shell/about/AboutForm.h"
#include "shell/chrome/mtDockAreasU.h"
#include "shell/chrome/mtMainMenusU.h"
#include "storage/mmXmlStorerU.h"
#include "view/outline/OutlineViewFormU.h"
#include "view/outline/mtOutlineDelegate.h"
#include "view/outline/mtOutlineModel.h"

#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextTable>
#include <QWheelEvent>

using namespace ShellTest;

namespace {

TmmTopic* KeysChildNamed(TMindMap* aMap, const QString& aText)
{
    for (TmmTopic* t = aMap->GetRootTopic()->GetFirstChild(); t; t = t->GetNextSibling())
        if (Caption(t) == aText)
            return t;
    return nullptr;
}

int ChildCount(TMindMap* aMap)
{
    int n = 0;
    for (TmmTopic* t = aMap->GetRootTopic()->GetFirstChild(); t; t = t->GetNextSibling())
        ++n;
    return n;
}

void SelectOnly(TMindMap* aMap, TmmTopic* aTopic)
{
    TmtUpdateScope scope(aMap);
    aMap->SelectSingleGlyph(aTopic);
}

QDockWidget* NotesDock(TShellHost& h) { return h.Main->Docks()->Sidebar(QLatin1String(NotesSidebarId)); }

// The notes panel docked on the right (it pops up floating at first).
QDockWidget* NotesDockedForKeys(TShellHost& h)
{
    auto* notes = qobject_cast<TmtDockablePanel*>(NotesDock(h));
    if (notes && notes->isFloating())
        notes->DockItem()->trigger();
    notes->hide();
    TShellHost::Idle();
    return notes;
}

bool FocusInside(const QWidget* aWidget)
{
    QWidget* f = QApplication::focusWidget();
    return f && (f == aWidget || aWidget->isAncestorOf(f));
}

} // namespace

class TestShellKeysFocus : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private Q_SLOTS:
    void initTestCase() { GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk")); }
    void cleanupTestCase() { TKzHintModule::FreeInst(); }

    // Insert pressed while the map named at start is loading, with the splash
    // still on the screen and holding the focus (as the offscreen platform,
    // and a window manager that ignores the splash's refusal, give it): the
    // key reaches the map once it is there.
    void aKeyTypedDuringTheStartReachesTheMap()
    {
        const QString file = FDir.filePath(QStringLiteral("start.vbrk"));
        {
            TMindMap map(true, true);
            map.AddRootTopic()->SetShapeText(QStringLiteral("Start"));
            QVERIFY(TmmXmlStorer().SaveToFile(&map, file, 5));
        }
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TmtShell shell;
        shell.ShowSplash = true;
        QVERIFY(shell.CreateShell(QString()));
        QObject::disconnect(shell.MainForm(), &TfrmMain::Closed, qApp, nullptr);
        TfrmAbout* splash = TfrmAbout::Splash();
        QVERIFY(splash && splash->isVisible());
        splash->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/shell_splash.png"));
        // The key goes to the window that has the keyboard when it is typed,
        // and waits there until the load is over.
        QWindow* typedInto = QGuiApplication::focusWindow();
        QVERIFY(typedInto);
        QCoreApplication::postEvent(
            typedInto, new QKeyEvent(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier));
        QCoreApplication::postEvent(
            typedInto, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Insert, Qt::NoModifier));
        TmtShell::OpenCommandLineMap(file);
        TMindMap* map = TmtApp::Instance().ActiveMindMap();
        QVERIFY(map);
        QTRY_COMPARE(ChildCount(map), 1);
        QTRY_VERIFY(!TfrmAbout::Splash());
        shell.DestroyShell();
    }

    // Ctrl+Y and the platform's Ctrl+Shift+Z both redo what Ctrl+Z undid.
    void redoAnswersCtrlYAndCtrlShiftZ_data()
    {
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl+Y") << int(Qt::ControlModifier) << int(Qt::Key_Y);
        QTest::newRow("Ctrl+Shift+Z") << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_Z);
    }
    void redoAnswersCtrlYAndCtrlShiftZ()
    {
        QFETCH(int, mods);
        QFETCH(int, key);
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A"), QStringLiteral("B") });
        h.Canvas()->setFocus();
        SelectOnly(map, KeysChildNamed(map, QStringLiteral("A")));
        TShellHost::Idle();
        // A typed caption: the first key opens the caption editor, Enter keeps it.
        QTest::keyClick(h.Main->windowHandle(), 'x');
        TShellHost::Idle();
        QVERIFY(h.View()->GetIsEditingText());
        h.Key(Qt::Key_Return);
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(X,B)"));
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(A,B)"));
        h.Key(Qt::Key(key), Qt::KeyboardModifiers(mods));
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(X,B)"));
    }

    // Ctrl+= and Ctrl+Shift+= (the "+" of a US keyboard) zoom in by one step;
    // the zoom box shows the zoom after keys and after Ctrl+wheel alike.
    void zoomKeysAndWheelMoveTheZoomBox()
    {
        TShellHost h;
        h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        QComboBox* box = h.Main->Menus()->ZoomBox();
        QVERIFY(box);
        h.Canvas()->setFocus();
        h.View()->SetZoomRate(1.0f);
        h.Key(Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(qRound(h.View()->GetZoomRate() * 100), 110);
        h.Key(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(qRound(h.View()->GetZoomRate() * 100), 120);
        QCOMPARE(box->currentText(), QStringLiteral("120%"));

        QWidget* vp = h.View()->sbClient()->viewport();
        const QPoint at(vp->width() / 2, vp->height() / 2);
        QWheelEvent wheel(QPointF(at), QPointF(vp->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &wheel);
        TShellHost::Idle();
        QCOMPARE(qRound(h.View()->GetZoomRate() * 100), 110);
        QCOMPARE(box->currentText(), QStringLiteral("110%"));
    }

    // Ctrl+T with the map focused puts the keys into the notes editor, whether
    // the docked panel was showing or not; typing then writes notes, not the
    // caption. Hiding the panel hands the keys back to the map.
    void ctrlTPutsTheKeysIntoTheNotes()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        TmmTopic* a = KeysChildNamed(map, QStringLiteral("A"));
        SelectOnly(map, a);
        QDockWidget* dock = NotesDockedForKeys(h);
        QVERIFY(dock);
        for (int round = 0; round < 2; ++round) {
            h.Canvas()->setFocus();
            TShellHost::Idle();
            h.Key(Qt::Key_T, Qt::ControlModifier);
            QVERIFY(dock->isVisible());
            QVERIFY2(FocusInside(dock),
                qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                       : QStringLiteral("<none>")));
            QVERIFY(qobject_cast<QTextEdit*>(QApplication::focusWidget()));
        }
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xyz"));
        TShellHost::Idle();
        QCOMPARE(Caption(a), QStringLiteral("A"));
        QVERIFY(qobject_cast<QTextEdit*>(QApplication::focusWidget())
                    ->toPlainText()
                    .contains(QStringLiteral("xyz")));

        // The command again (from the menu, the notes editor focused) hides
        // the panel; the map has the keys and no caption is being edited.
        h.Act("actTopicNotes")->trigger();
        TShellHost::Idle();
        QVERIFY(!dock->isVisible());
        QVERIFY(h.Canvas()->hasFocus());
        QVERIFY(!h.View()->GetIsEditingText());
        QCOMPARE(Caption(a), QStringLiteral("A"));
    }

    // F7 checks the map; the notes panel that was showing is still there.
    void spellCheckKeepsTheNotesPanel()
    {
        TShellHost h;
        TModalAnswerer answerer;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        KeysChildNamed(map, QStringLiteral("A"))->SetExtraNotesText(QStringLiteral("Some notes"));
        SelectOnly(map, map->GetRootTopic());
        QDockWidget* dock = NotesDockedForKeys(h);
        h.Main->ShowNotesPanel(true, false);
        TShellHost::Idle();
        QVERIFY(dock->isVisible());
        h.Canvas()->setFocus();
        h.Key(Qt::Key_F7);
        QTest::qWait(100);
        TShellHost::Idle();
        QVERIFY(dock->isVisible());
    }

    // Enter while a row of the outline is edited stores the caption and adds no topic.
    void outlineEnterCommitsTheEdit()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A"), QStringLiteral("B") });
        QVERIFY(h.Cntr()->SwitchToOutlineView());
        TShellHost::Idle();
        TfrmOutlineView* outline = h.Cntr()->GetOutlineView();
        QVERIFY(outline);
        TmmTopic* a = KeysChildNamed(map, QStringLiteral("A"));
        SelectOnly(map, a);
        TShellHost::Idle();
        QTreeView* tree = outline->treeList();
        tree->setFocus();
        tree->setCurrentIndex(outline->Model()->IndexOf(a));
        tree->edit(outline->Model()->IndexOf(a));
        TShellHost::Idle();
        auto* editor = qobject_cast<TOutlineEditLink*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Alpha"));
        QTest::keyClick(editor, Qt::Key_Return);
        TShellHost::Idle();
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(Alpha,B)"));
        QVERIFY(!qobject_cast<TOutlineEditLink*>(QApplication::focusWidget()));
        QCOMPARE(ChildCount(map), 2);
    }

    // Ctrl+B, Ctrl+I and Ctrl+U in the document editor style the selected text.
    void docEditorCharacterStyleKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl+B") << int(Qt::Key_B);
        QTest::newRow("Ctrl+I") << int(Qt::Key_I);
        QTest::newRow("Ctrl+U") << int(Qt::Key_U);
    }
    void docEditorCharacterStyleKeys()
    {
        QFETCH(int, key);
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        SelectOnly(map, KeysChildNamed(map, QStringLiteral("A")));
        h.Cntr()->ShowDocEditor(true);
        TShellHost::Idle();
        auto* edit = h.Cntr()->findChild<QTextEdit*>(QStringLiteral("edtDoc"));
        QVERIFY(edit);
        edit->setFocus();
        TShellHost::Idle();
        QTest::keyClicks(edit, QStringLiteral("word"));
        QTextCursor c = edit->textCursor();
        c.select(QTextCursor::WordUnderCursor);
        edit->setTextCursor(c);
        QTest::keyClick(edit, Qt::Key(key), Qt::ControlModifier);
        TShellHost::Idle();
        const QTextCharFormat f = edit->textCursor().charFormat();
        if (key == Qt::Key_B)
            QCOMPARE(f.fontWeight(), int(QFont::Bold));
        else if (key == Qt::Key_I)
            QVERIFY(f.fontItalic());
        else
            QVERIFY(f.fontUnderline());
        QCOMPARE(edit->toPlainText(), QStringLiteral("word"));
    }

    // Ctrl+B, Ctrl+I and Ctrl+U typed in the notes panel style the selected
    // notes text; the map's topic keeps its font, the map is not touched.
    void notesCharacterStyleKeys_data() { docEditorCharacterStyleKeys_data(); }
    void notesCharacterStyleKeys()
    {
        QFETCH(int, key);
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        TmmTopic* a = KeysChildNamed(map, QStringLiteral("A"));
        SelectOnly(map, a);
        h.Canvas()->setFocus();
        TShellHost::Idle();
        h.Key(Qt::Key_T, Qt::ControlModifier); // the notes panel takes the keys
        auto* notes = qobject_cast<QTextEdit*>(QApplication::focusWidget());
        QVERIFY(notes);
        QTest::keyClicks(notes, QStringLiteral("word"));
        QTextCursor c = notes->textCursor();
        c.select(QTextCursor::WordUnderCursor);
        notes->setTextCursor(c);
        const bool dirty = map->GetIsDirty();
        const int steps = int(map->GetExecutedCommands()->Count());
        const TFontStyles topicStyle = a->GetFont()->GetStyle();
        // The key goes to the window the notes are in (they pop up floating).
        QTest::keyClick(notes->window()->windowHandle(), Qt::Key(key), Qt::ControlModifier);
        TShellHost::Idle();
        const QTextCharFormat f = notes->textCursor().charFormat();
        if (key == Qt::Key_B)
            QCOMPARE(f.fontWeight(), int(QFont::Bold));
        else if (key == Qt::Key_I)
            QVERIFY(f.fontItalic());
        else
            QVERIFY(f.fontUnderline());
        QCOMPARE(notes->toPlainText(), QStringLiteral("word"));
        QCOMPARE(int(map->GetExecutedCommands()->Count()), steps);
        QCOMPARE(map->GetIsDirty(), dirty);
        QCOMPARE(a->GetFont()->GetStyle(), topicStyle);
    }

    // Ctrl+Y on the map runs Redo (Edit menu) and Document (Topic menu), in
    // that order: it redoes, when there is something to redo, and opens the
    // document editor. In the editor Ctrl+Y is the editor's own: it redoes
    // the editor's text while it can and hides the editor otherwise, never
    // redoing the map behind it.
    void ctrlYRunsRedoThenDocument()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A"), QStringLiteral("B") });
        h.Canvas()->setFocus();
        SelectOnly(map, KeysChildNamed(map, QStringLiteral("A")));
        TShellHost::Idle();
        QTest::keyClick(h.Main->windowHandle(), 'x');
        TShellHost::Idle();
        h.Key(Qt::Key_Return);
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(A,B)"));
        h.Key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(X,B)"));
        QTRY_VERIFY(h.Cntr()->IsDocEditorVisible());
        QTRY_VERIFY(h.Cntr()->IsDocEditorFocused());

        // In the editor, with nothing to redo there: it hides, the map keeps its state.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
        TShellHost::Idle();
        QTRY_VERIFY(!h.Cntr()->IsDocEditorVisible());
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(X,B)"));

        // Nothing left to redo on the map: the key opens the editor only.
        h.Canvas()->setFocus();
        h.Key(Qt::Key_Y, Qt::ControlModifier);
        QTRY_VERIFY(h.Cntr()->IsDocEditorVisible());
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(X,B)"));

        // Back on the map with something to redo, then into the editor.
        h.Cntr()->HideDocEditor(true);
        TShellHost::Idle();
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(A,B)"));
        h.Cntr()->ShowDocEditor(true);
        TShellHost::Idle();
        auto* edit = h.Cntr()->findChild<QTextEdit*>(QStringLiteral("edtDoc"));
        QVERIFY(edit);
        edit->setFocus();
        TShellHost::Idle();
        QTest::keyClicks(edit, QStringLiteral("abc"));
        QTest::keyClick(h.Main->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        TShellHost::Idle();
        QCOMPARE(edit->toPlainText(), QString());
        QTest::keyClick(h.Main->windowHandle(), Qt::Key_Y, Qt::ControlModifier);
        TShellHost::Idle();
        QCOMPARE(edit->toPlainText(), QStringLiteral("abc"));
        QVERIFY(h.Cntr()->IsDocEditorVisible());
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(A,B)"));
        QTest::keyClick(h.Main->windowHandle(), Qt::Key_Y, Qt::ControlModifier);
        TShellHost::Idle();
        QVERIFY(!h.Cntr()->IsDocEditorVisible());
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(A,B)"));
    }

    // Ctrl+W closes the map of the active tab (the command is not in the
    // File menu, its key still works); an untouched map closes unasked.
    void ctrlWClosesTheActiveMap()
    {
        TShellHost h;
        QVERIFY(h.NewMap());
        QVERIFY(h.NewMap());
        QCOMPARE(h.Main->GetTabCount(), 2);
        h.Canvas()->setFocus();
        TShellHost::Idle();
        // Through the window, as the window system sends it: the key's release
        // goes to whatever has the focus once the map's canvas is gone.
        QTest::keyClick(h.Main->windowHandle(), Qt::Key_W, Qt::ControlModifier);
        QTRY_COMPARE(h.Main->GetTabCount(), 1);
        QVERIFY(h.Ui.Messages.isEmpty());
    }

    // Escape closes a menu of the menu bar and the keys go back to the map:
    // the next key (Insert) adds a sub-topic instead of being lost.
    void escapeFromAMenuGivesTheKeysBack()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        SelectOnly(map, map->GetRootTopic());
        h.Canvas()->setFocus();
        TShellHost::Idle();
        QTest::keyClick(h.Main->windowHandle(), Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        TShellHost::Idle();
        QTest::keyClick(h.Main->windowHandle(), Qt::Key_Insert);
        TShellHost::Idle();
        if (h.View()->GetIsEditingText())
            QTest::keyClick(h.Main->windowHandle(), Qt::Key_Return);
        TShellHost::Idle();
        QCOMPARE(ChildCount(map), 2);
        QVERIFY(h.Canvas()->hasFocus());
    }

    // An inbox card dropped on the map leaves the keys with the map: Down
    // moves the map's selection, not the inbox's.
    void inboxCardDroppedOnTheMapTakesTheKeys()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        QDockWidget* dock = h.Main->Docks()->Sidebar(QLatin1String(InboxSidebarId));
        QVERIFY(dock);
        dock->show();
        TShellHost::Idle();
        auto* tree = dock->findChild<TInboxNotesTree*>();
        QTRY_VERIFY(tree && tree->model() && tree->model()->rowCount() >= 2);
        tree->setFocus();
        tree->setCurrentIndex(tree->model()->index(0, 0));
        TShellHost::Idle();
        const int inboxRows = tree->model()->rowCount();
        std::unique_ptr<QMimeData> data(tree->model()->mimeData({ tree->model()->index(0, 0) }));
        QVERIFY(data);

        QWidget* vp = h.View()->sbClient()->viewport();
        const QPointF at(vp->width() - 40, vp->height() - 40); // empty canvas
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(vp, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(vp, &move);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(vp, &drop);
        TShellHost::Idle();
        QTRY_COMPARE(tree->model()->rowCount(), inboxRows - 1); // the card moved into the map
        QVERIFY(h.Canvas()->hasFocus());
        TmmTopic* selected = h.Selected();
        QVERIFY(selected);
        const QModelIndex inboxCurrent = tree->currentIndex();
        QTest::keyClick(h.Main->windowHandle(), Qt::Key_Down);
        TShellHost::Idle();
        QCOMPARE(tree->currentIndex(), inboxCurrent);
        QVERIFY(h.Canvas()->hasFocus());
        Q_UNUSED(map);
    }

    // A new table has equal columns; Tab walks its cells and adds a row after the last one.
    void docEditorTableTabAndEqualColumns()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        SelectOnly(map, KeysChildNamed(map, QStringLiteral("A")));
        h.Cntr()->ShowDocEditor(true);
        TShellHost::Idle();
        auto* form = h.Cntr()->findChild<TfrmDocEditor*>();
        auto* edit = h.Cntr()->findChild<QTextEdit*>(QStringLiteral("edtDoc"));
        QVERIFY(form && edit);
        edit->setFocus();
        form->Commands()->InsertTable(2, 3);
        TShellHost::Idle();
        QTextTable* table = edit->textCursor().currentTable();
        QVERIFY(table);
        // The cells' left edges as laid out: three equal steps.
        const int x0 = edit->cursorRect(table->cellAt(0, 0).firstCursorPosition()).left();
        const int x1 = edit->cursorRect(table->cellAt(0, 1).firstCursorPosition()).left();
        const int x2 = edit->cursorRect(table->cellAt(0, 2).firstCursorPosition()).left();
        QVERIFY2(
            qAbs((x1 - x0) - (x2 - x1)) <= 2, qPrintable(QStringLiteral("%1 %2 %3").arg(x0).arg(x1).arg(x2)));
        QVERIFY(x1 - x0 > edit->viewport()->width() / 4);

        QTest::keyClicks(edit, QStringLiteral("a"));
        QTest::keyClick(edit, Qt::Key_Tab);
        TShellHost::Idle();
        QCOMPARE(table->cellAt(edit->textCursor()).column(), 1);
        QVERIFY(!table->cellAt(0, 0).firstCursorPosition().block().text().contains(QLatin1Char('\t')));
        edit->setTextCursor(table->cellAt(1, 2).firstCursorPosition());
        QTest::keyClick(edit, Qt::Key_Tab);
        TShellHost::Idle();
        QCOMPARE(table->rows(), 3);
        QCOMPARE(table->cellAt(edit->textCursor()).row(), 2);
        QCOMPARE(table->cellAt(edit->textCursor()).column(), 0);
        QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier);
        TShellHost::Idle();
        QCOMPARE(table->cellAt(edit->textCursor()).row(), 1);
        QCOMPARE(table->cellAt(edit->textCursor()).column(), 2);
    }
};

BRC_TEST_MAIN_WIDGETS(TestShellKeysFocus)
#include "tst_shellKeysFocus.moc"
