// The main window with its tabs, view containers and command table, driven
// through real key events: a whole editing session (new map, insert, undo,
// redo, save, close, open again), the title, switching tabs, opening a map
// that is open, the hand-over of another start, and closing with unsaved maps.

#include "BrcShellHost.h"

#include "common/mtAppPathsU.h"
#include "controller/mtAppDocsU.h"
#include "kz/widgets/KzHintModuleU.h"
#include "model/settings/AppSettingU.h"
#include "storage/mmXmlStorerU.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace ShellTest;

class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

    // Types aText as key events of the window system (delivered to whichever
    // widget has the focus when each arrives): the first character, pressed
    // on the canvas, opens the caption editor with it; the others go to the
    // editor; Enter closes it and applies the caption.
    static void TypeCaption(TShellHost& h, const QString& aText)
    {
        for (const QChar c : aText) {
            QTest::keyClick(h.Main->windowHandle(), c.toLatin1());
            TShellHost::Idle();
            QVERIFY(h.View()->GetIsEditingText());
        }
        h.Key(Qt::Key_Return);
        QVERIFY(!h.View()->GetIsEditingText());
        QVERIFY(h.Canvas()->hasFocus());
    }

private Q_SLOTS:
    void initTestCase() { GetAppSetting().HomemapFileName = Path(QStringLiteral("Homemap.vbrk")); }
    // The program frees the hint balloons when it quits its event loop, which
    // a test never enters; they must go while the application object lives.
    void cleanupTestCase() { TKzHintModule::FreeInst(); }

    void editingSessionThroughKeys()
    {
        TShellHost h;
        QCOMPARE(h.Main->windowTitle(), TmtAppPaths::AppTitle());
        QVERIFY(h.NewMap());
        QCOMPARE(h.Main->GetTabCount(), 1);
        QVERIFY(h.Canvas()->hasFocus());

        h.Key(Qt::Key_Insert); // a sub-topic of the central topic
        TmmTopic* root = h.Map()->GetRootTopic();
        QCOMPARE(root->GetChildCount(false), 1);
        QCOMPARE(h.Selected(), root->GetFirstChild());
        TypeCaption(h, QStringLiteral("Alpha"));
        QCOMPARE(Caption(h.Selected()), QStringLiteral("Alpha"));
        h.Key(Qt::Key_Return); // a sibling
        QCOMPARE(root->GetChildCount(false), 2);
        TypeCaption(h, QStringLiteral("Beta"));
        const QString rootCaption = Caption(root);
        const QString full = rootCaption + QStringLiteral("(Alpha,Beta)");
        QCOMPARE(Tree(root), full);
        QCOMPARE(
            h.Main->windowTitle(), QStringLiteral("[%1*] - %2").arg(rootCaption, TmtAppPaths::AppTitle()));

        h.Key(Qt::Key_Z, Qt::ControlModifier); // Beta's caption
        QCOMPARE(root->GetChildCount(false), 2);
        QVERIFY(Caption(root->GetFirstChild()->GetNextSibling()) != QStringLiteral("Beta"));
        h.Key(Qt::Key_Z, Qt::ControlModifier); // Beta itself
        QCOMPARE(Tree(root), rootCaption + QStringLiteral("(Alpha)"));
        // Ctrl+Y is Redo (Edit menu) and Document (Topic menu): one press runs
        // both, in that order. It redoes Beta and opens the document editor
        // with the focus, where Ctrl+Y with nothing to redo hides it and
        // gives the focus back to the map; there it redoes Beta's caption and
        // opens the editor again.
        auto* page = h.Main->ActiveViewCntr();
        QVERIFY(page);
        h.Key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(root->GetChildCount(false), 2);
        QVERIFY(Tree(root) != full);
        QVERIFY(page->IsDocEditorVisible());
        QTRY_VERIFY(page->IsDocEditorFocused());
        h.Key(Qt::Key_Y, Qt::ControlModifier);
        QTRY_VERIFY(!page->IsDocEditorVisible());
        QVERIFY(Tree(root) != full);
        h.Key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Tree(root), full);
        QVERIFY(page->IsDocEditorVisible());
        QTRY_VERIFY(page->IsDocEditorFocused());
        h.Key(Qt::Key_Y, Qt::ControlModifier);
        QTRY_VERIFY(!page->IsDocEditorVisible());
        QCOMPARE(Tree(root), full);

        const QString file = Path(QStringLiteral("session.vbrk"));
        h.Ui.FileAnswers << Path(QStringLiteral("session")); // Save As adds the extension
        h.Key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(h.Ui.FileDialogTitles.size(), 1);
        QVERIFY(h.Actions->SaveAccepted());
        QCOMPARE(h.Map()->GetFileName(), file);
        QVERIFY(!h.Map()->GetIsDirty());
        QCOMPARE(h.Main->windowTitle(), QStringLiteral("[session] - %1").arg(TmtAppPaths::AppTitle()));

        // The tab's close button closes the saved map without a question.
        qobject_cast<QAbstractButton*>(h.Main->pcTabs()->tabBar()->tabButton(0, QTabBar::RightSide))->click();
        TShellHost::Idle();
        QCOMPARE(h.Main->GetTabCount(), 0);
        QVERIFY(h.Ui.Messages.isEmpty());
        QCOMPARE(h.Main->windowTitle(), TmtAppPaths::AppTitle());
        QVERIFY(h.Main->WelcomePageVisible());

        h.Ui.FileAnswers << Path(QStringLiteral("session")); // Open adds the extension too
        h.Key(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(h.Main->GetTabCount(), 1);
        QCOMPARE(Tree(h.Map()->GetRootTopic()), full);
        QVERIFY(!h.Main->WelcomePageVisible());

        // What the file holds, read on its own.
        TmmXmlStorer storer;
        const std::unique_ptr<TMindMap> stored = storer.LoadFromFile(file, QString());
        QCOMPARE(Tree(stored->GetRootTopic()), full);

        // A screenshot of the window after the session (an artifact, not compared).
        const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QDir().mkpath(shots);
        QVERIFY(h.Main->grab().save(shots + QStringLiteral("/main_window_session.png")));
    }

    void titleFollowsActiveTabAndCtrlTabSwitches()
    {
        TShellHost h;
        h.NewMapWith(QStringLiteral("First"), { QStringLiteral("a") });
        QVERIFY(AppDocs().SaveToFile(h.Map(), Path(QStringLiteral("first.vbrk")), false));
        h.NewMapWith(QStringLiteral("Second"), {});
        QCOMPARE(h.Main->GetTabCount(), 2);
        QCOMPARE(h.Main->GetActiveTabIndex(), 1);
        const QString second = QStringLiteral("[Second*] - ") + TmtAppPaths::AppTitle();
        const QString first = QStringLiteral("[first] - ") + TmtAppPaths::AppTitle();
        QCOMPARE(h.Main->windowTitle(), second);

        h.Key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(h.Main->GetActiveTabIndex(), 0);
        QCOMPARE(h.Main->windowTitle(), first);
        QCOMPARE(TmtApp::Instance().ActiveMindMap(), h.Map());
        h.Key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(h.Main->GetActiveTabIndex(), 1);
        QCOMPARE(h.Main->windowTitle(), second);

        // Opening the map that is open activates its tab.
        QVERIFY(AppDocs().LoadDocFromFile(Path(QStringLiteral("first.vbrk")), true, true));
        QCOMPARE(h.Main->GetTabCount(), 2);
        QCOMPARE(h.Main->GetActiveTabIndex(), 0);
        QCOMPARE(h.Main->windowTitle(), first);

        // The opened-maps menu lists both tabs and activates one.
        QList<QAction*> items;
        for (QAction* a : h.Main->OpenedMapsMenu()->actions())
            if (a->property("brcMapTab").isValid())
                items << a;
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(1)->text(), QStringLiteral("Second*"));
        items.at(1)->trigger();
        QCOMPARE(h.Main->GetActiveTabIndex(), 1);
    }

    void handOverFromAnotherStartOpensATab()
    {
        TShellHost h;
        h.NewMapWith(QStringLiteral("Handed"), { QStringLiteral("x") });
        const QString file = Path(QStringLiteral("handed.vbrk"));
        QVERIFY(AppDocs().SaveToFile(h.Map(), file, false));
        QVERIFY(AppDocs().CloseActiveViewDocument());
        h.NewMapWith(QStringLiteral("Other"), {});

        AppDocs().HandOverFromOtherInstance(file);
        TShellHost::Idle();
        QCOMPARE(h.Main->GetTabCount(), 2);
        QCOMPARE(h.Map()->GetFileName(), file);
        QCOMPARE(Tree(h.Map()->GetRootTopic()), QStringLiteral("Handed(x)"));
        // Handed over again: the tab is activated, not opened twice.
        h.Main->SetActiveTabIndex(0);
        AppDocs().HandOverFromOtherInstance(file);
        QCOMPARE(h.Main->GetTabCount(), 2);
        QCOMPARE(h.Main->GetActiveTabIndex(), 1);
    }

    void closingAsksPerMapAndCancelKeepsTheWindow_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("tabsLeft");
        // Maps close from the last tab to the first.
        QTest::newRow("cancel at once") << QList<int> { mrCancel } << false << 3;
        QTest::newRow("cancel at the second") << QList<int> { mrNo, mrCancel } << false << 2;
        QTest::newRow("no to all") << QList<int> { mrNo, mrNo, mrNo } << true << 0;
    }
    void closingAsksPerMapAndCancelKeepsTheWindow()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, closed);
        QFETCH(int, tabsLeft);
        TShellHost h;
        for (const char* name : { "One", "Two", "Three" })
            h.NewMapWith(QString::fromLatin1(name), { QStringLiteral("child") });
        h.Ui.MessageAnswers = answers;
        QSignalSpy spy(h.Main, &TfrmMain::Closed);
        QCOMPARE(h.Main->close(), closed);
        QCOMPARE(h.Ui.Messages.size(), answers.size());
        QVERIFY(h.Ui.Messages.first().Text.contains(QStringLiteral("Three")));
        QCOMPARE(h.Main->GetTabCount(), tabsLeft);
        QCOMPARE(spy.size(), closed ? 1 : 0);
        // No start page while maps remain, nor when the last map closes on the
        // way out.
        QVERIFY(!h.Main->WelcomePageVisible());
    }

    void saveAnswerYesWritesTheMapBeforeClosing()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Kept"), { QStringLiteral("c") });
        const QString file = Path(QStringLiteral("kept.vbrk"));
        QVERIFY(AppDocs().SaveToFile(map, file, false));
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic());
        }
        h.Key(Qt::Key_Insert);
        QVERIFY(map->GetIsDirty());
        h.Ui.MessageAnswers << mrYes;
        QVERIFY(h.Main->close());
        TmmXmlStorer storer;
        QCOMPARE(Tree(storer.LoadFromFile(file, QString())->GetRootTopic()).count(QLatin1Char(',')), 1);
    }
};

BRC_TEST_MAIN_WIDGETS(TestMainWindow)
#include "tst_mtMainWindow.moc"
