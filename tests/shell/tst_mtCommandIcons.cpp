// The commands' icons and the toolbars on the real shell: every command has a
// glyph the icon font draws, every toolbar button shows an icon and tells its
// caption and shortcut, the icons follow the skin and the screen's scale, and
// no toolbar overflows into its extension menu at 1280 pixels wide.

#include "BrcShellHost.h"

#include "common/mtAppPathsU.h"
#include "platform/mtIconFont.h"
#include "shell/chrome/mtCommandIconsU.h"
#include "shell/chrome/mtDockAreasU.h"
#include "shell/chrome/mtMainMenusU.h"
#include "view/base/AppSkinsU.h"

#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <functional>

using namespace ShellTest;

namespace {

// The average lightness (0..255) of the opaque pixels of a picture.
int IconInkLightness(const QImage& aImage)
{
    const QImage img = aImage.convertToFormat(QImage::Format_ARGB32);
    qint64 sum = 0;
    qint64 n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = QColor::fromRgba(img.pixel(x, y));
            if (c.alpha() > 200) {
                sum += c.lightness();
                ++n;
            }
        }
    return n ? int(sum / n) : -1;
}

QList<QToolButton*> IconToolbarButtons(TShellHost& h)
{
    QList<QToolButton*> buttons;
    for (QToolBar* bar : h.Main->Menus()->Toolbars())
        for (QAction* a : bar->actions())
            if (a->isVisible() && !a->isSeparator())
                if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
                    buttons << b;
    return buttons;
}

} // namespace

class TestCommandIcons : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { TAppSkinManager::Inst().SetSkin(LightSkinName()); }

    // No saved layout yet: the sides keep their first-start width (the Icons
    // panel on the right, the inbox on the left), also when the window is
    // sized right after showing.
    void firstStartKeepsTheSidesWidths()
    {
        QVERIFY(!QFileInfo::exists(TmtAppPaths::GetDesktopIniFile()));
        TShellHost h;
        h.Main->resize(1600, 1000);
        QDockWidget* icons = h.Main->Docks()->Sidebar(QLatin1String(IconGroupsSidebarId));
        QDockWidget* inbox = h.Main->Docks()->Sidebar(QLatin1String(InboxSidebarId));
        QVERIFY(icons && inbox);
        // Both sides open 250 pixels wide, whatever the window's size.
        QTRY_VERIFY2(icons->isVisible() && qAbs(icons->width() - 250) <= 4,
            qPrintable(QString::number(icons->width())));
        QTRY_VERIFY2(inbox->isVisible() && qAbs(inbox->width() - 250) <= 4,
            qPrintable(QString::number(inbox->width())));
        // ... and keep it once the window has settled.
        QTRY_COMPARE(h.Main->width(), 1600);
        TShellHost::Idle();
        QVERIFY2(qAbs(icons->width() - 250) <= 4, qPrintable(QString::number(icons->width())));
        QVERIFY2(qAbs(inbox->width() - 250) <= 4, qPrintable(QString::number(inbox->width())));
    }

    void everyCommandHasAGlyphOfTheIconFont()
    {
        TShellHost h;
        // A command added to the table needs its glyph (.Icon) in its entry.
        QCOMPARE(TmtCommandIcons::Missing(h.Actions), QStringList());
        QVERIFY(TmtIconFont::IsRegistered());
        const QFontMetrics fm { QFont(TmtIconFont::FamilyName()) };
        for (const TmtActionSpec& s : h.Actions->Specs()) {
            QVERIFY2(fm.inFontUcs4(uint(s.Glyph)), qPrintable(s.Name));
            QVERIFY2(!h.Actions->Action(s.Name)->icon().isNull(), qPrintable(s.Name));
        }
        QVERIFY(TmtCommandIcons::Icon(0).isNull());
    }

    void menusShowTheIcons()
    {
        TShellHost h;
        QVERIFY(!QCoreApplication::testAttribute(Qt::AA_DontShowIconsInMenus));
        QMenu* file = h.Main->Menus()->Menu(QStringLiteral("menuFile"));
        QVERIFY(file);
        file->popup(h.Main->mapToGlobal(QPoint(10, 20)));
        TShellHost::Idle();
        int withIcon = 0;
        for (QAction* a : file->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            QVERIFY2(!a->icon().isNull() && a->isIconVisibleInMenu(), qPrintable(a->text()));
            ++withIcon;
        }
        QVERIFY(withIcon >= 10);
        file->close();
    }

    void toolbarButtonsShowIconsAndTellCaptionAndShortcut()
    {
        TShellHost h;
        const QList<QToolButton*> buttons = IconToolbarButtons(h);
        QVERIFY(buttons.size() > 30);
        for (QToolButton* b : buttons) {
            QVERIFY2(!b->icon().isNull(), qPrintable(b->defaultAction()->text()));
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
        // Hovering Save tells "Save (Ctrl+S)".
        QToolBar* standard = h.Main->Menus()->ToolbarStandard();
        QWidget* save = standard->widgetForAction(h.Act("actFileSave"));
        QVERIFY(save);
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), save->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(save, &help);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Save (Ctrl+S)"));
        QToolTip::hideText();
        // A drop-down button tells its menu's caption and key.
        QCOMPARE(TmtCommandIcons::ToolTip(h.Main->findChild<QMenu*>(QStringLiteral("tiImage"))->menuAction()),
            QStringLiteral("Image (Ctrl+M)"));
        // "..." and access keys go; a hint of its own comes on a second line.
        QAction probe(QStringLiteral("&Options..."));
        QCOMPARE(TmtCommandIcons::ToolTip(&probe), QStringLiteral("Options"));
        probe.setToolTip(QStringLiteral("Change the program's settings"));
        probe.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
        QCOMPARE(TmtCommandIcons::ToolTip(&probe),
            QStringLiteral("Options (Ctrl+F12)\nChange the program's settings"));
    }

    void iconsFollowTheSkinAndTheScale()
    {
        TShellHost h;
        const QIcon icon = h.Act("actFileSave")->icon();
        TAppSkinManager::Inst().SetSkin(LightSkinName());
        const int light = IconInkLightness(icon.pixmap(QSize(24, 24)).toImage());
        TAppSkinManager::Inst().SetSkin(DarkSkinName());
        const int dark = IconInkLightness(icon.pixmap(QSize(24, 24)).toImage());
        QVERIFY2(light >= 0 && light < 80, qPrintable(QString::number(light)));
        QVERIFY2(dark > 180, qPrintable(QString::number(dark)));
        // Disabled is drawn apart from normal.
        const int disabled = IconInkLightness(icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage());
        QVERIFY(qAbs(disabled - dark) > 40);
        // A screen at twice the scale gets twice the pixels, drawn sharp.
        const QPixmap hi = icon.pixmap(QSize(24, 24), 2.0);
        QCOMPARE(hi.size(), QSize(48, 48));
        QCOMPARE(hi.devicePixelRatio(), 2.0);
        // The toolbars' icon size is 22 design pixels at the screen's dpi (96 here).
        QCOMPARE(TmtCommandIcons::ToolbarIconSize(), 16);
        QCOMPARE(h.Main->Menus()->ToolbarTools()->iconSize(), QSize(16, 16));
    }

    void noToolbarOverflows_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1600x1000") << QSize(1600, 1000);
    }
    void noToolbarOverflows()
    {
        QFETCH(QSize, size);
        TShellHost h;
        h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("A") });
        h.Main->resize(size);
        TShellHost::Idle();
        QTest::qWait(20);
        for (QToolBar* bar : h.Main->Menus()->Toolbars()) {
            QVERIFY2(bar->isVisible(), qPrintable(bar->objectName()));
            for (QToolButton* ext : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
                QVERIFY2(!ext->isVisible(), qPrintable(bar->objectName()));
            // Every item is on the bar itself, inside the window.
            for (QAction* a : bar->actions()) {
                if (!a->isVisible())
                    continue;
                QWidget* w = bar->widgetForAction(a);
                QVERIFY2(w && w->isVisible(), qPrintable(bar->objectName() + QLatin1Char('/') + a->text()));
                const QRect r(w->mapTo(h.Main, QPoint(0, 0)), w->size());
                QVERIFY2(h.Main->rect().contains(r), qPrintable(a->text()));
            }
        }
    }

    void boxesHaveTheirNaturalWidths()
    {
        TShellHost h;
        h.Main->resize(1280, 800);
        TShellHost::Idle();
        TmtMainMenus* menus = h.Main->Menus();
        // The zoom box shows "100%", the size box "72", the font box a font
        // name, none stretched to fill a row.
        QVERIFY(menus->ZoomBox()->width()
            >= menus->ZoomBox()->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
        QVERIFY(menus->ZoomBox()->width() < 120);
        QVERIFY(menus->FontSizeBox()->width()
            >= menus->FontSizeBox()->fontMetrics().horizontalAdvance(QStringLiteral("72")));
        QVERIFY(menus->FontSizeBox()->width() < 90);
        QVERIFY(menus->FontBox()->width() >= 120);
        QVERIFY(menus->FontBox()->width() <= 220);
    }
};

BRC_TEST_MAIN_WIDGETS(TestCommandIcons)
#include "tst_mtCommandIcons.moc"
