// The filter panel's list in either interface theme, chosen from View > User
// Interface Theme while the panel shows: its rows are readable, light text on
// a dark ground in the dark theme and dark text on a light ground in the
// light one.

#include "BrcShellHost.h"

#include "panels/filter/FilterSidebar.h"
#include "view/base/AppSkinsU.h"

#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace ShellTest;

namespace {

// Chooses a theme from View > User Interface Theme, as a person does.
bool ChooseTheme(TShellHost& aHost, const QString& aName)
{
    auto* themes = aHost.Main->findChild<QMenu*>(QStringLiteral("submiThemes"));
    if (!themes)
        return false;
    Q_EMIT themes->aboutToShow(); // the list is filled as the submenu opens
    for (QAction* a : themes->actions())
        if (a->text() == QString(aName).replace(QLatin1Char('&'), QStringLiteral("&&"))) {
            a->trigger();
            TShellHost::Idle();
            return true;
        }
    return false;
}

int Lightness(QRgb aPixel) { return QColor(aPixel).lightness(); }

} // namespace

class TestFilterSidebarDark : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { TAppSkinManager::Inst().SetSkin(LightSkinName()); }

    void listIsReadableInEitherTheme_data()
    {
        QTest::addColumn<QStringList>("themes"); // chosen in turn; the last one is looked at
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << QStringList { DarkSkinName() } << true;
        QTest::newRow("dark, then light again") << QStringList { DarkSkinName(), LightSkinName() } << false;
    }
    void listIsReadableInEitherTheme()
    {
        QFETCH(QStringList, themes);
        QFETCH(bool, dark);
        TShellHost h;
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("filter_tags.vbrk"));
        QVERIFY(QFile::copy(QStringLiteral(BRC_TEST_DATA_DIR "/filter/filter_tags.vbrk"), copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        TmtShell::OpenCommandLineMap(copy);
        TShellHost::Idle();
        h.Canvas()->setFocus();
        h.Key(Qt::Key_K, Qt::ControlModifier); // Edit > Filter shows the panel
        TfrmFilterSidebar* bar = TfrmFilterSidebar::AccessInstance(0);
        QVERIFY(bar && bar->isVisible());
        QTreeWidget* list = bar->List();
        QVERIFY(list->topLevelItemCount() >= 2);
        for (const QString& theme : themes)
            QVERIFY2(ChooseTheme(h, theme), qPrintable(theme));
        TShellHost::Idle();
        const QString dirPath = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QDir().mkpath(dirPath);
        QVERIFY(bar->grab().save(dirPath
            + (dark ? QStringLiteral("/filter_panel_dark.png") : QStringLiteral("/filter_panel_light.png"))));
        // The first row ("later (1)"): its ground right of the text, and its
        // text, the pixels farthest from that ground.
        const QRect row = list->visualItemRect(list->topLevelItem(0));
        const QImage shot = list->viewport()->grab().toImage();
        const int ground = Lightness(shot.pixel(row.right() - 4, row.center().y()));
        int text = ground;
        for (int x = row.left(); x < row.left() + row.width() / 2; ++x)
            for (int y = row.top(); y <= row.bottom(); ++y) {
                const int l = Lightness(shot.pixel(x, y));
                if (std::abs(l - ground) > std::abs(text - ground))
                    text = l;
            }
        const int below
            = list->visualItemRect(list->topLevelItem(list->topLevelItemCount() - 1)).bottom() + 8;
        const int empty = Lightness(shot.pixel(shot.width() / 2, std::min(below, shot.height() - 2)));
        const QString seen
            = QStringLiteral("ground %1, text %2, empty list %3").arg(ground).arg(text).arg(empty);
        if (dark) {
            QVERIFY2(ground < 80 && empty < 80, qPrintable(seen));
            QVERIFY2(text > 170, qPrintable(seen));
        } else {
            QVERIFY2(ground > 200 && empty > 200, qPrintable(seen));
            QVERIFY2(text < 90, qPrintable(seen));
        }
    }
};

BRC_TEST_MAIN_WIDGETS(TestFilterSidebarDark)
#include "tst_FilterSidebarDark.moc"
