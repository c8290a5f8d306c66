// File > Save As runs the window's events while its dialog is open, as a
// modal dialog does: a recent map chosen just before (its opening waits for
// the event loop) opens meanwhile in place of the untouched new map that
// Save As was for. The save then finds its map gone and writes nothing; the
// recent map is open and the program goes on.

#include "BrcShellHost.h"

#include "controller/mtAppDocsU.h"
#include "shell/chrome/mtRecentMapsU.h"

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

using namespace ShellTest;

namespace {

// A Save As dialog that handles the window's pending events before it
// answers aAnswer.
class TEventfulSaveDialog : public TmtScriptedUiService {
public:
    QString Answer;
    QString GetSaveFileName(const QString& aTitle, const QString& aDir, const QString& aFilter) override
    {
        TmtScriptedUiService::GetSaveFileName(aTitle, aDir, aFilter);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return Answer;
    }
};

// The item of a recent-maps menu that opens aFile.
QAction* RecentItem(TfrmMain* aMain, const QString& aFile)
{
    for (QMenu* m : aMain->findChildren<QMenu*>())
        for (QAction* a : m->actions())
            if (a->data().toString() == aFile)
                return a;
    return nullptr;
}

} // namespace

class TestSaveAsUnderQueuedWork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mapClosedWhileTheSaveAsDialogIsOpen()
    {
        QTemporaryDir dir;
        TShellHost h;
        const QString recent = dir.filePath(QStringLiteral("Recent.vbrk"));
        TMindMap* saved = h.NewMapWith(QStringLiteral("Recent"), { QStringLiteral("One") });
        QVERIFY(AppDocs().SaveToFile(saved, recent, true));
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actFileClose")));
        TShellHost::Idle();
        h.Main->RecentMaps()->Add(recent);
        QAction* item = RecentItem(h.Main, recent);
        QVERIFY(item);

        TMindMap* fresh = h.NewMap();
        QVERIFY(fresh && fresh->GetStatus() == dsNew);
        TEventfulSaveDialog ui;
        ui.Answer = dir.filePath(QStringLiteral("Fresh.vbrk"));
        TmtUiServiceGuard guard(&ui);
        // The recent map is chosen; its opening waits for the event loop,
        // which the Save As dialog runs.
        item->trigger();
        h.Actions->ExecuteAction(QStringLiteral("actFileSaveAs"));
        TShellHost::Idle();
        QCOMPARE(ui.FileDialogTitles.size(), 1);
        QVERIFY(!QFile::exists(ui.Answer));
        QVERIFY(h.Map());
        QCOMPARE(Tree(h.Map()->GetRootTopic()), QStringLiteral("Recent(One)"));
        QCOMPARE(h.Main->GetTabCount(), 1);
    }
};

BRC_TEST_MAIN_WIDGETS(TestSaveAsUnderQueuedWork)
#include "tst_saveAsUnderQueuedWork.moc"
