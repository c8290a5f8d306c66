// The command table: the update pass; the File commands' save rules; the
// Insert commands' placement rules; keys that run commands. (Every action's
// enabled states and effect: tst_mtCommandModel.)

#include "BrcShellHost.h"

#include "common/mtAppPathsU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppFormatU.h"
#include "kz/KzShellLauncherU.h"
#include "kz/widgets/KzNotificationWindow.h"
#include "model/settings/AppSettingU.h"
#include "model/types/mtFont.h"
#include "shell/chrome/mtMainMenusU.h"
#include "shell/globals/GlobalDM.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

using namespace ShellTest;

class TestCommandTable : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

private Q_SLOTS:
    void initTestCase() { GetAppSetting().HomemapFileName = Path(QStringLiteral("Homemap.vbrk")); }

    void updatePassesCoalesce()
    {
        TShellHost h;
        const int before = h.Actions->UpdatePassCount();
        for (int i = 0; i < 20; ++i)
            h.Actions->RequestUpdate();
        TShellHost::Idle();
        QCOMPARE(h.Actions->UpdatePassCount(), before + 1);
        // A change of the map asks for one pass as well.
        h.NewMap();
        const int afterMap = h.Actions->UpdatePassCount();
        QVERIFY(h.Act("actFileSave")->isEnabled());
        h.Key(Qt::Key_Insert);
        QVERIFY(h.Actions->UpdatePassCount() > afterMap);
        QVERIFY(h.Act("actEditUndo")->isEnabled());
        // A menu of the table updates before it shows.
        QMenu* edit = h.Main->menuBar()->findChild<QMenu*>(QStringLiteral("menuEdit"));
        QVERIFY(edit);
        QVERIFY(edit->actions().contains(h.Act("actEditUndo")));
        QVERIFY(!edit->actions().contains(h.Act("actInsertTask")));
    }

    // A command's entry names the menus and toolbars it stands in; a place in
    // a menu the window does not build would lose the command, so it is named.
    void everyPlacedCommandIsShown()
    {
        TShellHost h;
        QCOMPARE(h.Main->Menus()->Unplaced(), QStringList());
        QMainWindow window;
        TmtMainMenus unbuilt(&window, h.Actions);
        QVERIFY(unbuilt.Unplaced().contains(QStringLiteral("actFileSave")));
    }

    void disabledShortcutDoesNothing()
    {
        TShellHost h;
        TMindMap* map = h.NewMap();
        QVERIFY(!h.Act("actEditUndo")->isEnabled());
        const int topics = map->GetGlyphList()->Count();
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(map->GetGlyphList()->Count(), topics);
        QVERIFY(!h.Actions->ExecuteAction(QStringLiteral("actEditRedo")));
    }

    void insertPlacement()
    {
        TShellHost h;
        TMindMap* map = h.NewMap();
        TmmTopic* root = map->GetRootTopic();
        {
            TmtUpdateScope scope(map);
            map->ClearSelection();
        }
        h.Key(Qt::Key_Insert); // nothing selected: a main topic
        QCOMPARE(root->GetChildCount(false), 1);
        QCOMPARE(h.Selected()->GetParentTopic(), root);
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(root);
        }
        h.Key(Qt::Key_Return); // Enter on the central topic: a sub-topic
        QCOMPARE(root->GetChildCount(false), 2);
        h.Key(Qt::Key_Return);
        h.Key(Qt::Key_Return);
        QCOMPARE(root->GetChildCount(msRight, false) + root->GetChildCount(msLeft, false), 4);
        // Four on the right and none on the left: Enter starts the left half.
        if (root->GetChildCount(msLeft, false) == 0) {
            h.Key(Qt::Key_Return);
            QCOMPARE(h.Selected()->GetSide(), msLeft);
        }
        // Shift+Enter inserts above the selected topic.
        TmmTopic* current = h.Selected();
        h.Key(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(h.Selected()->GetParentTopic(), current->GetParentTopic());
        QVERIFY(h.Selected() != current);
    }

    void backspaceDeletesLikeDel()
    {
        TShellHost h;
        TMindMap* map = h.NewMap();
        h.Key(Qt::Key_Insert);
        h.Key(Qt::Key_Return);
        QCOMPARE(map->GetRootTopic()->GetChildCount(false), 2);
        h.Key(Qt::Key_Backspace);
        QCOMPARE(map->GetRootTopic()->GetChildCount(false), 1);
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic()->GetFirstChild());
        }
        h.Key(Qt::Key_Delete);
        QCOMPARE(map->GetRootTopic()->GetChildCount(false), 0);
        // The central topic is not deleted.
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic());
        }
        TShellHost::Idle();
        QVERIFY(!h.Act("actEditDeleteSelected")->isEnabled());
    }

    void saveAsRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension") << "plan"
                                      << "plan.vbrk";
        QTest::newRow("other extension") << "plan.txt"
                                         << "plan.vbrk";
        QTest::newRow("capital extension") << "Plan.VBRK"
                                           << "Plan.vbrk";
    }
    void saveAsRules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan: a/b?"), { QStringLiteral("x") });
        QCOMPARE(TfrmActions::ProposedFileName(map), QStringLiteral("Plan  a b"));
        h.Ui.FileAnswers << Path(typed);
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actFileSaveAs")));
        QVERIFY(h.Actions->SaveAccepted());
        QCOMPARE(map->GetFileName(), Path(saved));
        QVERIFY(QFile::exists(Path(saved)));
        QCOMPARE(TfrmActions::ProposedFileName(map), saved);

        // Choosing the map's own file saves nothing.
        h.Key(Qt::Key_Insert);
        h.Ui.FileAnswers << Path(saved);
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actFileSaveAs")));
        QVERIFY(!h.Actions->SaveAccepted());
        QCOMPARE(h.Ui.Messages.size(), 1);
        QVERIFY(h.Ui.Messages.first().Text.contains(QStringLiteral("unerlaying file")));
        QVERIFY(map->GetIsDirty());
        // Cancelling the dialog saves nothing either.
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actFileSaveAs")));
        QVERIFY(!h.Actions->SaveAccepted());
        QVERIFY(map->GetIsDirty());
    }

    void readOnlyMapAsksForAnotherName()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("RO"), { QStringLiteral("x") });
        QVERIFY(AppDocs().SaveToFile(map, Path(QStringLiteral("ro.vbrk")), false));
        map->SetIsOriginalFileReadonly(true);
        h.Key(Qt::Key_Insert);
        h.Ui.MessageAnswers << mrNo;
        h.Key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(h.Ui.Messages.size(), 1);
        QVERIFY(h.Ui.Messages.first().Text.contains(QStringLiteral("readonly")));
        QVERIFY(!h.Actions->SaveAccepted());
        QVERIFY(map->GetIsDirty());
        // Closing it and answering "save" then "no other name" keeps it open.
        h.Ui.MessageAnswers << mrYes << mrNo;
        QVERIFY(!AppDocs().CloseActiveViewDocument());
        QCOMPARE(h.Main->GetTabCount(), 1);
        // Yes: saved under the new name.
        h.Ui.MessageAnswers << mrYes;
        h.Ui.FileAnswers << Path(QStringLiteral("ro-copy"));
        h.Key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(h.Actions->SaveAccepted());
        QCOMPARE(map->GetFileName(), Path(QStringLiteral("ro-copy.vbrk")));
    }

    void saveAllSavesModifiedMapsAndComesBack()
    {
        TShellHost h;
        TMindMap* named = h.NewMapWith(QStringLiteral("Named"), { QStringLiteral("x") });
        QVERIFY(AppDocs().SaveToFile(named, Path(QStringLiteral("named.vbrk")), false));
        TMindMap* clean = h.NewMapWith(QStringLiteral("Clean"), {});
        QVERIFY(AppDocs().SaveToFile(clean, Path(QStringLiteral("clean.vbrk")), false));
        TMindMap* fresh = h.NewMapWith(QStringLiteral("Fresh"), { QStringLiteral("y") });
        h.Main->SetActiveTabIndex(0);
        h.Key(Qt::Key_Insert); // modifies "Named"
        h.Main->SetActiveTabIndex(1);
        TShellHost::Idle();
        h.Ui.FileAnswers << Path(QStringLiteral("fresh"));
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actFileSaveAll")));
        QCOMPARE(h.Ui.FileDialogTitles.size(), 1); // only the map without a name asks
        QVERIFY(!named->GetIsDirty());
        QVERIFY(!fresh->GetIsDirty());
        QCOMPARE(fresh->GetFileName(), Path(QStringLiteral("fresh.vbrk")));
        QCOMPARE(h.Main->GetActiveTabIndex(), 1);
        QCOMPARE(h.Map(), clean);
    }

    void copyPathAndExit()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Copied"), {});
        QVERIFY(AppDocs().SaveToFile(map, Path(QStringLiteral("copied.vbrk")), false));
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actFileCopyPath")));
        QCOMPARE(QGuiApplication::clipboard()->text(), Path(QStringLiteral("copied.vbrk")));
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actFileExit")));
        TShellHost::Idle();
        QVERIFY(!h.Main->isVisible());
        QCOMPARE(h.Main->GetTabCount(), 0);
    }

    // F1 opens the manual in the browser. The build puts the manual beside the
    // program (build/src, like the picture libraries); this test program's data
    // folder is its own folder, so the built manual is placed there for the test.
    // When no program takes it (no browser), the person is told where it is.
    void manualOpensOnF1_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::newRow("a browser opens it") << true;
        QTest::newRow("no program opens it") << false;
    }
    void manualOpensOnF1()
    {
        QFETCH(bool, opens);
        const QString built = QDir::cleanPath(
            QCoreApplication::applicationDirPath() + QStringLiteral("/../src/BrindlecoveManual.html"));
        QVERIFY2(
            QFile::exists(built), qPrintable(built + QStringLiteral(" is not built (target brc_manual)")));
        QFile f(built);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("<title>Brindlecove Manual</title>"));
        const QString manual
            = QCoreApplication::applicationDirPath() + QStringLiteral("/BrindlecoveManual.html");
        QFile::remove(manual);
        QVERIFY(QFile::copy(built, manual));
        const auto cleanup = qScopeGuard([&] { QFile::remove(manual); });
        TKzRecordingShellLauncher launcher;
        launcher.OpenUrlResult = opens;
        TKzShellLauncherGuard guard(&launcher);
        TShellHost h;
        h.Key(Qt::Key_F1);
        QCOMPARE(launcher.OpenedUrls, QList<QUrl> { QUrl::fromLocalFile(manual) });
        if (opens) {
            QVERIFY(h.Ui.Messages.isEmpty());
        } else {
            QCOMPARE(h.Ui.Messages.size(), 1);
            QCOMPARE(h.Ui.Messages.first().Text,
                QStringLiteral("No program could open the manual. Open the file %1 with a web browser.")
                    .arg(manual));
        }
        QVERIFY(!h.Shell.GlobalData()->LastAlert()); // no word on an earlier product name
    }

    // The desktop's opener (xdg-open) starts, and only then finds no program
    // for the page (no browser installed): the person is told, naming the
    // manual's file or the page. A stand-in opener on the PATH answers as
    // xdg-open does (3: no program for it; 0: opened).
    void helpLinksSayWhenNoProgramOpensThem_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message"); // %1: the manual's file, %2: the website
        QTest::newRow("F1, no browser")
            << QStringLiteral("actHelpContents") << 3
            << QStringLiteral("No program could open the manual. Open the file %1 with a web "
                              "browser.");
        QTest::newRow("F1, opened") << QStringLiteral("actHelpContents") << 0 << QString();
        QTest::newRow("Visit Website, no browser")
            << QStringLiteral("actHelpWebsite") << 3
            << QStringLiteral("No program could open the web page %2. Open it with a web browser.");
    }
    void helpLinksSayWhenNoProgramOpensThem()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(QString, message);
        const QString built = QDir::cleanPath(
            QCoreApplication::applicationDirPath() + QStringLiteral("/../src/BrindlecoveManual.html"));
        const QString manual
            = QCoreApplication::applicationDirPath() + QStringLiteral("/BrindlecoveManual.html");
        QFile::remove(manual);
        QVERIFY(QFile::copy(built, manual));
        const auto cleanup = qScopeGuard([&] { QFile::remove(manual); });
        QTemporaryDir bin;
        const QString asked = bin.filePath(QStringLiteral("asked.txt"));
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // Written aside and moved into place: the test reads the file as soon
        // as it exists.
        opener.write(
            QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && mv '%1.part' '%1'\nexit %2\n")
                .arg(asked)
                .arg(answer)
                .toUtf8());
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

        TShellHost h;
        // The opener runs as a child the program watches (a QProcess of the
        // application, deleted once its end was seen).
        const auto watched
            = [] { return qApp->findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly).size(); };
        const qsizetype watchedBefore = watched();
        QVERIFY(h.Actions->ExecuteAction(command));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(asked), 60000);
        QFile f(asked);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()),
            command == QLatin1String("actHelpContents") ? manual : TmtAppPaths::GetWebsite());
        if (message.isEmpty()) {
            // The program has seen the opener end (and posted what its code
            // asks for) before "no message" is checked.
            QTRY_COMPARE_WITH_TIMEOUT(watched(), watchedBefore, 60000);
            TShellHost::Idle();
            QVERIFY(h.Ui.Messages.isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(h.Ui.Messages.size(), 1, 60000);
        QCOMPARE(h.Ui.Messages.first().Text,
            QString(message)
                .replace(QStringLiteral("%1"), manual)
                .replace(QStringLiteral("%2"), TmtAppPaths::GetWebsite()));
    }

    void manualMissingNamesTheProgram()
    {
        // No manual in the program's data folder (moved away for the test's duration).
        const QString manual
            = QCoreApplication::applicationDirPath() + QStringLiteral("/BrindlecoveManual.html");
        const QString away = manual + QStringLiteral(".away");
        QFile::remove(away);
        QVERIFY(!QFile::exists(manual) || QFile::rename(manual, away));
        const auto restore = qScopeGuard([&] {
            if (QFile::exists(away))
                QFile::rename(away, manual);
        });
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);
        TShellHost h;
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actHelpContents")));
        QCOMPARE(h.Ui.Messages.size(), 1);
        QCOMPARE(h.Ui.Messages.first().Text,
            QStringLiteral("Missing help document. You might need to reinstall %1.")
                .arg(TmtAppPaths::AppTitle()));
        QVERIFY(launcher.OpenedUrls.isEmpty());
    }

    void copyPasteAndBoldThroughKeys()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("a"), QStringLiteral("b") });
        TmmTopic* a = map->GetRootTopic()->GetFirstChild();
        TmmTopic* b = a->GetNextSibling();
        const auto select = [&](TmmTopic* t) {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(t);
        };
        select(a);
        TShellHost::Idle();
        h.Key(Qt::Key_C, Qt::ControlModifier);
        select(b);
        TShellHost::Idle();
        QVERIFY(h.Act("actEditPaste")->isEnabled());
        QVERIFY(h.Act("actEditPasteAsText")->isEnabled()); // the copy put text there too
        h.Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(a,b(a))"));

        select(a);
        TShellHost::Idle();
        QVERIFY(!h.Act("actFormatBold")->isChecked());
        h.Key(Qt::Key_B, Qt::ControlModifier);
        QVERIFY(AppFormat().AllSelectedShapesHaveFontStyle(fsBold));
        QVERIFY(h.Act("actFormatBold")->isChecked());
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!AppFormat().AllSelectedShapesHaveFontStyle(fsBold));
    }

    void handToolAndMouseToolArePaired()
    {
        TShellHost h;
        h.NewMap();
        QVERIFY(h.Act("actToolMouseTool")->isChecked());
        QVERIFY(!h.Act("actToolHandTool")->isChecked());
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actToolHandTool")));
        h.Actions->UpdateActions();
        QVERIFY(!h.Act("actToolMouseTool")->isChecked());
        QVERIFY(h.Act("actToolHandTool")->isChecked());
    }
};

BRC_TEST_MAIN_WIDGETS(TestCommandTable)
#include "tst_mtCommandTable.moc"
