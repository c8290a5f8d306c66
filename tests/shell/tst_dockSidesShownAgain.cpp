// The right side of the real window shown again: Images shown from Topic >
// Image > Toggle Image Library, then Icons from Topic > Icons (Icons
// maximised, the others their title bars), and View > Toggle Right Sidebars
// pressed twice: every panel comes back as it was, whole; and the layout the
// window saves when it closes comes back as saved, minimised and maximised
// panels included.

#include "BrcShellHost.h"

#include "common/mtAppPathsU.h"
#include "kz/widgets/mtDockablePanel.h"
#include "model/settings/AppSettingU.h"
#include "shell/chrome/mtDockAreasU.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QToolButton>

using namespace ShellTest;

namespace {

const char* const RightColumn[] = { "pnlImages", "pnlIconGroups", "pnlDocProperties", "pnlFilter" };

TmtDockablePanel* SidePanel(TShellHost& aHost, const char* aId)
{
    return qobject_cast<TmtDockablePanel*>(aHost.Main->Docks()->Sidebar(QString::fromLatin1(aId)));
}

// How the right column looks, one line per panel: its state, its place in
// the window and whether its content shows (and how tall).
QStringList RightSide(TShellHost& aHost)
{
    static const char* const StateNames[] = { "restored", "minimised", "maximised" };
    QStringList lines;
    for (const char* id : RightColumn) {
        TmtDockablePanel* p = SidePanel(aHost, id);
        const QWidget* content = p ? p->widget() : nullptr;
        lines << (p ? QStringLiteral("%1 %2 at %3,%4 %5x%6, content %7")
                          .arg(QLatin1String(id), QLatin1String(StateNames[p->PanelState()]))
                          .arg(p->x())
                          .arg(p->y())
                          .arg(p->width())
                          .arg(p->height())
                          .arg(content && content->isVisible() ? QString::number(content->height())
                                                               : QStringLiteral("hidden"))
                    : QLatin1String(id) + QStringLiteral(" missing"));
    }
    return lines;
}

QString SidesShot(const QString& aName)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + aName;
}

// Images, then Icons, shown from the Topic menu on a map of one topic, as a
// person does: Icons maximised above the others' title bars.
void ImagesThenIcons(TShellHost& aHost)
{
    aHost.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Child") });
    aHost.Canvas()->setFocus();
    aHost.Key(Qt::Key_M, Qt::ControlModifier); // Topic > Image > Toggle Image Library
    aHost.Canvas()->setFocus();
    aHost.Key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier); // Topic > Icons
    TShellHost::Idle();
}

} // namespace

class TestDockSidesShownAgain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QFile::remove(TmtAppPaths::GetDesktopIniFile()); }
    void cleanup()
    {
        QFile::remove(TmtAppPaths::GetDesktopIniFile());
        GetAppSetting().SavedUILayoutVersion = 0;
    }

    void sideShownAgainShowsItsPanelsWhole()
    {
        TShellHost h;
        ImagesThenIcons(h);
        QCOMPARE(SidePanel(h, "pnlIconGroups")->PanelState(), TmtDockablePanel::dpsMaximized);
        QCOMPARE(SidePanel(h, "pnlImages")->PanelState(), TmtDockablePanel::dpsMinimized);
        const QStringList before = RightSide(h);
        // Icons takes the column but for the three title bars.
        QVERIFY2(SidePanel(h, "pnlIconGroups")->widget()->height() > 350, qPrintable(before.join(u'\n')));
        for (int press = 0; press < 2; ++press) {
            h.Canvas()->setFocus();
            h.Key(Qt::Key_F12, Qt::ShiftModifier); // View > Toggle Right Sidebars
            TShellHost::Idle();
        }
        QVERIFY(!h.Main->Docks()->SideCollapsed(false));
        QVERIFY(h.Main->grab().save(SidesShot(QStringLiteral("right_side_toggled_twice.png"))));
        QCOMPARE(RightSide(h), before);
    }

    // What the window saved when it closed comes back at the next start:
    // the panels' states, places and sizes.
    void layoutSavedAtExitComesBackAsSaved_data()
    {
        QTest::addColumn<bool>("allOpen");
        QTest::newRow("Icons maximised, the others minimised") << false;
        QTest::newRow("then Filter and Icons restored: every panel open") << true;
    }
    void layoutSavedAtExitComesBackAsSaved()
    {
        QFETCH(bool, allOpen);
        QStringList saved;
        {
            TShellHost h;
            ImagesThenIcons(h);
            if (allOpen) {
                // Filter's restore button opens it beside Icons; Icons'
                // restore button opens the others too.
                QTest::mouseClick(SidePanel(h, "pnlFilter")->TitleButton(QStringLiteral("btnPanelMaximize")),
                    Qt::LeftButton);
                TShellHost::Idle();
                QTest::mouseClick(
                    SidePanel(h, "pnlIconGroups")->TitleButton(QStringLiteral("btnPanelMaximize")),
                    Qt::LeftButton);
                TShellHost::Idle();
            }
            saved = RightSide(h);
            h.Ui.MessageAnswers << mrNo; // the map is not saved
            QVERIFY(h.Main->close());
        }
        GetAppSetting().SavedUILayoutVersion = TmmAppSetting::CurrentUILayoutVersion;
        TShellHost h; // the same size as the window before
        TShellHost::Idle();
        QTRY_COMPARE(RightSide(h), saved);
    }
};

BRC_TEST_MAIN_WIDGETS(TestDockSidesShownAgain)
#include "tst_dockSidesShownAgain.moc"
