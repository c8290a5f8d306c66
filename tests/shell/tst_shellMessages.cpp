// What the program says to a person, on the real main window: the notes
// panel's hint when only a relationship line is selected, the questions of
// the indented-text import and what each answer does, and the Options page
// that a refused hot key's message sends the person to, and File > Locate
// File in File Manager when no file manager can show the file.

#include "BrcShellHost.h"

#include "controller/mtAppDocsU.h"
#include "kz/KzShellLauncherU.h"
#include "model/commands/mmExtraLinkCommandsU.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/settings/AppSettingU.h"
#include "panels/notes/mtNotesEditorU.h"
#include "shell/chrome/mtDockAreasU.h"
#include "shell/globals/mtHotKeyManagerU.h"
#include "shell/options/OptionsForm.h"

#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QTemporaryDir>

using namespace ShellTest;

namespace {

TmmTopic* MsgChild(TMindMap* aMap, const QString& aText)
{
    for (TmmTopic* t = aMap->GetRootTopic()->GetFirstChild(); t; t = t->GetNextSibling())
        if (Caption(t) == aText)
            return t;
    return nullptr;
}

} // namespace

class TestShellMessages : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private Q_SLOTS:
    void initTestCase() { GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk")); }

    // A relationship line alone in the selection: the notes panel asks for a
    // topic, it does not speak of several topics.
    void notesWithOnlyARelationshipLineSelected()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A"), QStringLiteral("B") });
        TmmTopic* a = MsgChild(map, QStringLiteral("A"));
        TmmTopic* b = MsgChild(map, QStringLiteral("B"));
        {
            TmtUpdateScope scope(map);
            QVERIFY(map->ExecuteCommand(
                std::make_unique<TmmAddExtraLinkCmd>(a, b, QStringLiteral("why"), tdtNone, eltBezier)));
        }
        h.Main->ShowNotesPanel(true, false);
        TShellHost::Idle();
        QDockWidget* dock = h.Main->Docks()->Sidebar(QLatin1String(NotesSidebarId));
        QVERIFY(dock && dock->isVisible());
        auto* editor = dock->findChild<TmtNotesEditor*>();
        QVERIFY(editor);
        TmmExtraLink* line = nullptr;
        for (qsizetype i = 0; i < map->GetGlyphList()->Count() && !line; ++i)
            line = dynamic_cast<TmmExtraLink*>(map->GetGlyphList()->Items(i));
        QVERIFY(line);
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(line);
        }
        TShellHost::Idle();
        QCOMPARE(map->GetSelectedGlyphs()->Count(), 1);
        QVERIFY(!editor->isEnabled());
        QCOMPARE(editor->toPlainText().trimmed(), QStringLiteral("Select a topic first"));
    }

    // Import Indented Text File under the central topic asks whether the
    // first line is the central topic: Yes takes it as the caption, No puts
    // every line below, Cancel imports nothing.
    void importIndentedTextAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("tree");
        QTest::newRow("Yes") << int(mrYes) << QStringLiteral("Plan(A(B),C)");
        QTest::newRow("No") << int(mrNo) << QStringLiteral("Root(Plan,A(B),C)");
        QTest::newRow("Cancel") << int(mrCancel) << QStringLiteral("Root");
    }
    void importIndentedTextAnswers()
    {
        QFETCH(int, answer);
        QFETCH(QString, tree);
        const QString file = FDir.filePath(QStringLiteral("outline.txt"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Plan\nA\n\tB\nC\n");
        }
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), {});
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic());
        }
        h.Ui.FileAnswers << file;
        h.Ui.MessageAnswers << answer;
        h.Act("actFileImportText")->trigger();
        TShellHost::Idle();
        QCOMPARE(h.Ui.Messages.size(), 1);
        QCOMPARE(h.Ui.Messages.first().Text,
            QStringLiteral("Do you want to use the first line [Plan] as the center topic?"));
        QCOMPARE(h.Ui.Messages.first().Flags & 0x0F, unsigned(MB_YESNOCANCEL));
        QCOMPARE(Tree(map->GetRootTopic()), tree);
    }

    // File > Locate File in File Manager on a saved map: a file manager on
    // the session bus shows the file; without one the folder is handed to
    // the desktop's opener; when that finds no program, or there is no
    // opener at all, the person is told where the file is.
    void locateFileSaysWhereWhenNothingShowsIt_data()
    {
        QTest::addColumn<bool>("fileManager");
        QTest::addColumn<bool>("opener");
        QTest::addColumn<bool>("openerFindsProgram");
        QTest::addColumn<bool>("told");
        QTest::newRow("a file manager shows it") << true << true << true << false;
        QTest::newRow("the folder opens") << false << true << true << false;
        QTest::newRow("the opener finds no program") << false << true << false << true;
        QTest::newRow("no opener") << false << false << false << true;
    }
    void locateFileSaysWhereWhenNothingShowsIt()
    {
        QFETCH(bool, fileManager);
        QFETCH(bool, opener);
        QFETCH(bool, openerFindsProgram);
        QFETCH(bool, told);
        TKzRecordingShellLauncher launcher;
        launcher.DBusResult = fileManager;
        launcher.OpenUrlResult = opener;
        launcher.HelperFindsNoProgram = !openerFindsProgram;
        TKzShellLauncherGuard guard(&launcher);
        TShellHost h;
        h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Step") });
        const QString file = FDir.filePath(QStringLiteral("plan.vbrk"));
        QVERIFY(AppDocs().SaveToFile(h.Map(), file, false));
        h.Act("actFileLocateInExplorer")->trigger();
        TShellHost::Idle();
        QCOMPARE(launcher.DBusCalls.size(), 1);
        QCOMPARE(launcher.DBusCalls[0].arguments().value(0).toStringList(),
            QStringList { QUrl::fromLocalFile(file).toString() });
        QCOMPARE(launcher.OpenedUrls,
            fileManager ? QList<QUrl>() : QList<QUrl> { QUrl::fromLocalFile(FDir.path()) });
        if (!told) {
            QVERIFY(h.Ui.Messages.isEmpty());
            return;
        }
        QCOMPARE(h.Ui.Messages.size(), 1);
        QCOMPARE(h.Ui.Messages[0].Text,
            QStringLiteral("No file manager could show %1. It is in the folder %2.").arg(file, FDir.path()));
        QCOMPARE(h.Ui.Messages[0].Flags, unsigned(MB_OK | MB_ICONERROR));
    }

    // A refused hot key sends the person to Tools > Options > Hot Keys; both
    // of the program's hot keys are on that page.
    void hotKeyPageListsBothKeys()
    {
        TShellHost h;
        TfrmOptions options(h.Main);
        options.show();
        TShellHost::Idle();
        QVERIFY(options.edtTrayIconHK());
        QVERIFY(options.edtInboxCaptureHK());
        QCOMPARE(options.edtInboxCaptureHK()->text(),
            TmtHotKeyManager::HotKeyToText(GetAppSetting().InboxNoteCaptureHotKey));
        QVERIFY(!options.edtInboxCaptureHK()->text().isEmpty());
        QWidget* page = options.edtInboxCaptureHK()->parentWidget()->parentWidget();
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("tsHotKeys"));
    }
};

BRC_TEST_MAIN_WIDGETS(TestShellMessages)
#include "tst_shellMessages.moc"
