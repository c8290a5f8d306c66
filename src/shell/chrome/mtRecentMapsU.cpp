/*
 * Keeps the list of recently opened maps and mirrors it in a set of menus. Loading, adding and
 * dropping an entry each end in RebuildMenus, which refills the menus from the list. A chosen item
 * comes back through SimulateUserOpenAFile, which either loads the map or drops the entry. Paths
 * go through Absolute before they enter the list, so one file does not appear under several
 * spellings.
 */
#include "shell/chrome/mtRecentMapsU.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtControllerU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

namespace {
const QString Section = QStringLiteral("MRUList");

QString Absolute(const QString& aFileName)
{
    // Also folds "." and "..": "/maps/old/../a" becomes "/maps/a".
    return aFileName.isEmpty() ? aFileName : QDir::cleanPath(QFileInfo(aFileName).absoluteFilePath());
}
} // namespace

TmtRecentMaps::TmtRecentMaps(const QString& aFileName, QObject* aParent)
    : QObject(aParent)
    , FFileName(aFileName.isEmpty() ? TmtAppPaths::GetMruListFileName() : aFileName)
{
}

void TmtRecentMaps::SetMenus(const QList<QMenu*>& aMenus)
{
    FMenus.clear();
    for (QMenu* m : aMenus)
        if (m)
            FMenus << m;
    RebuildMenus();
}

void TmtRecentMaps::LoadMruList(bool aReload)
{
    if (aReload || FList.Items().isEmpty()) {
        FList.Clear();
        // Read into a separate list first, so that stored paths pass through Absolute before they
        // reach FList.
        TmtMruList read(FList.MaxItems());
        read.LoadFromFile(FFileName, Section);
        // Added from the last to the first: the first entry ends on top.
        for (auto it = read.Items().crbegin(); it != read.Items().crend(); ++it)
            FList.Add(Absolute(*it));
        FList.ForgetChanges(); // as read: not this instance's changes
    }
    RebuildMenus();
}

bool TmtRecentMaps::SaveMruList() const { return FList.SaveToFile(FFileName, Section); }

void TmtRecentMaps::Add(const QString& aFileName)
{
    FList.Add(Absolute(aFileName));
    RebuildMenus();
}

bool TmtRecentMaps::SimulateUserOpenAFile(const QString& aFileName, bool aWarn)
{
    TmtApp& app = TmtApp::Instance();
    if (QFileInfo(aFileName).isFile()) {
        TMindMap* active = app.ActiveMindMap();
        if (active && active->GetStatus() == dsNew)
            app.Docs().CloseActiveViewDocument();
        app.Docs().LoadDocFromFile(aFileName, true, true);
        return true;
    }
    if (aWarn)
        UiService().MessageBox(GetLangStrFmt(QStringLiteral("s_XFileDoseNotExist"), { aFileName }),
            TmtAppPaths::AppTitle(), MB_OK | MB_ICONERROR);
    // Removed in both spellings, since the caller's text may differ from the absolute path.
    FList.Remove(Absolute(aFileName));
    FList.Remove(aFileName);
    RebuildMenus();
    return false;
}

void TmtRecentMaps::RebuildMenus()
{
    for (const QPointer<QMenu>& menu : FMenus) {
        // A menu destroyed by its owner leaves a null pointer here.
        if (!menu)
            continue;
        menu->clear();
        int n = 0;
        for (const QString& file : FList.Items()) {
            // Doubling "&" shows it literally instead of making the next letter an access key.
            ++n;
            // Access keys 1..9 and 0 for the first ten entries.
            QString caption = QString(file).replace(QLatin1Char('&'), QStringLiteral("&&"));
            // Entry 10 gives 10 % 10 = 0, so "&0 "; entry 11 gets no number.
            if (n <= 10)
                caption = QStringLiteral("&%1 ").arg(n % 10) + caption;
            QAction* a = menu->addAction(caption);
            a->setData(file);
            // Queued: opening rebuilds this menu, which frees the item.
            connect(a, &QAction::triggered, this, [this, file] {
                // The path is captured by value, so it outlives the menu item and any change to
                // the list.
                QTimer::singleShot(0, this, [this, file] {
                    try {
                        SimulateUserOpenAFile(file, true);
                    } catch (...) {
                        // Caught here because an exception must not escape into Qt's event loop.
                        KzReportCurrentException(QStringLiteral("TfrmMain.MruListClick"));
                    }
                });
            });
        }
        menu->setEnabled(!FList.Items().isEmpty());
    }
}
