// The about box from Help > About on the real shell: the version of the
// build, the links (opened only when clicked), the credits with the licences
// of the libraries, closing on any key and on a click outside the links; and
// the splash window of the start, which the start-up timer closes.

#include "BrcShellHost.h"

#include "BrcModalWatch.h"

#include "common/mtAppPathsU.h"
#include "kz/KzShellLauncherU.h"
#include "shell/about/AboutForm.h"

#include <QLabel>
#include <QPushButton>

using namespace ShellTest;

class TestAboutBox : public QObject {
    Q_OBJECT

    // Runs Help > About; aAct gets the box once it shows (and must close it).
    static bool RunAbout(TShellHost& h, std::function<void(TfrmAbout*)> aAct)
    {
        // The poll has to run before the action is triggered: the box runs its own event loop, so
        // code after trigger() can't reach it while it is open.
        QTimer poll;
        bool seen = false;
        BrcTest::WhenShown<TfrmAbout>(
            poll, [] { return qobject_cast<TfrmAbout*>(QApplication::activeModalWidget()); },
            [&](TfrmAbout* w) {
                seen = true;
                aAct(w);
            });
        h.Act("actHelpAbout")->trigger();
        h.Idle();
        // False when the box never showed, and also when aAct ran but left an about box open.
        return seen && !qobject_cast<TfrmAbout*>(QApplication::activeModalWidget());
    }

private Q_SLOTS:
    void showsTheBuildAndNothingGoesOut()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("2.7.1"));
        // Declared before the guard and the host, so it is destroyed last and the guard's pointer
        // stays valid while the shell closes.
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);
        TShellHost h;
        QVERIFY(h.Act("actHelpAbout")->isVisible() && h.Act("actHelpAbout")->isEnabled());
        QString version, credits;
        // Both start at the value that fails the test, so a callback that never ran can't pass.
        // The checks wait until the box is closed, because a failing QVERIFY inside the lambda
        // would return before the click that closes it.
        bool resellerShown = true, closeShown = false;
        QVERIFY(RunAbout(h, [&](TfrmAbout* w) {
            w->grab().save(BrcTest::ShotPath(QStringLiteral("about_box.png")));
            version = w->lblVersion()->text();
            resellerShown = w->lblResellerDesc()->isVisible();
            closeShown = w->btnClose()->isVisible();
            credits = w->lblCredits()->text();
            QTest::mouseClick(w->btnClose(), Qt::LeftButton);
        }));
        // The three-part 2.7.1 set above is shown with four parts, the last one filled with 0.
        QCOMPARE(version, TmtAppPaths::AppTitle() + QStringLiteral("  v2.7.1.0"));
        QVERIFY(!resellerShown);
        QVERIFY(closeShown);
        QCOMPARE(credits, QStringLiteral("Credits"));
        QVERIFY(launcher.OpenedUrls.isEmpty());
        QVERIFY(launcher.Started.isEmpty());
    }

    void closesOnAnyKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        // QDialog itself rejects on Escape; a plain letter has no such meaning, so this row tests
        // the "any key" rule.
        QTest::newRow("letter") << int(Qt::Key_A);
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void closesOnAnyKey()
    {
        QFETCH(int, key);
        TShellHost h;
        // Nothing else closes the box here, so the key has to do it.
        QVERIFY(RunAbout(h, [&](TfrmAbout* w) { QTest::keyClick(w, Qt::Key(key)); }));
    }

    void clickOnTheVersionClosesAndLinksOpen()
    {
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);
        TShellHost h;
        QVERIFY(RunAbout(h, [&](TfrmAbout* w) { QTest::mouseClick(w->lblVersion(), Qt::LeftButton); }));
        // Must still be empty here, as the same launcher counts the link clicks below.
        QVERIFY(launcher.OpenedUrls.isEmpty());

        bool stillOpen = false;
        QString email;
        QVERIFY(RunAbout(h, [&](TfrmAbout* w) {
            email = w->lblEmail()->text();
            QTest::mouseClick(w->lblWeb(), Qt::LeftButton);
            QTest::mouseClick(w->lblEmail(), Qt::LeftButton);
            // Read before reject(), which hides the box.
            stillOpen = w->isVisible();
            w->reject();
        }));
        QVERIFY(stillOpen);
        QCOMPARE(launcher.OpenedUrls.size(), 2);
        // The order of the clicks gives the index: web page first, mail second. fromUserInput adds
        // a scheme when the address has none.
        QCOMPARE(launcher.OpenedUrls.at(0), QUrl::fromUserInput(TmtAppPaths::GetWebsite()));
        QCOMPARE(launcher.OpenedUrls.at(1), QUrl(QStringLiteral("mailto:") + email));
    }

    // The desktop's opener starts for each link but then finds no program
    // (no browser, no mail program): the person is told which page did not
    // open and that no mail program is set up; the box stays open.
    void linksSayWhenNoProgramOpensThem()
    {
        TKzRecordingShellLauncher launcher;
        launcher.HelperFindsNoProgram = true;
        TKzShellLauncherGuard guard(&launcher);
        TShellHost h;
        QString web;
        QVERIFY(RunAbout(h, [&](TfrmAbout* w) {
            web = w->lblWeb()->text();
            QTest::mouseClick(w->lblWeb(), Qt::LeftButton);
            QTest::mouseClick(w->lblEmail(), Qt::LeftButton);
            // Events run once with the box open and again after it has closed, so that late
            // messages are in before they are counted.
            TShellHost::Idle();
            w->reject();
        }));
        TShellHost::Idle();
        // The attempts are recorded even though no program took them.
        QCOMPARE(launcher.OpenedUrls.size(), 2);
        QCOMPARE(h.Ui.Messages.size(), 2);
        QCOMPARE(h.Ui.Messages.at(0).Text,
            QStringLiteral("No program could open the web page %1. Open it with a web browser.")
                .arg(QUrl::fromUserInput(web).toString()));
        QCOMPARE(
            h.Ui.Messages.at(1).Text, QStringLiteral("Your email client program did not setup properly."));
    }

    void creditsNameTheLibrariesAndTheirLicences()
    {
        TShellHost h;
        QVERIFY(RunAbout(h, [&](TfrmAbout* w) {
            QTest::mouseClick(w->lblCredits(), Qt::LeftButton);
            w->reject();
        }));
        // The text arrives in the host's scripted Ui, so no real message box has to be answered.
        QCOMPARE(h.Ui.Messages.size(), 1);
        const QStringList lines = h.Ui.Messages.first().Text.split(QLatin1Char('\n'));
        // An empty line fails too: a text ending in a line break would split into a last, empty
        // entry.
        for (const QString& l : lines)
            QVERIFY2(l.startsWith(QStringLiteral("Credit goes to ")), qPrintable(l));
        const QString all = lines.join(QLatin1Char('\n'));
        // The space after "Qt" keeps a longer word that merely begins with Qt from matching.
        for (const char* lib : { "Qt ", "libzip", "OpenSSL", "Hunspell", "SQLite", "Material Design Icons" })
            QVERIFY2(all.contains(QLatin1String(lib)), lib);
        QVERIFY(all.contains(QStringLiteral("LGPL")));
        QVERIFY(all.contains(QStringLiteral("public domain")));
    }

    void splashClosesWithTheStartupTimer()
    {
        // Shown before the host exists, because the host's start-up timer is what closes it.
        TfrmAbout* splash = TfrmAbout::ShowSplash();
        QVERIFY(splash && splash->isVisible());
        QVERIFY(splash->fraProgress()->isVisible());
        // The same class serves as splash and as about box; the splash shows progress and offers
        // no close button.
        QVERIFY(!splash->btnClose()->isVisible());
        splash->grab().save(BrcTest::ShotPath(QStringLiteral("splash.png")));
        TShellHost h;
        // The timer fires only while events run, so both checks retry: first the start-up has run
        // exactly once, then the splash is gone.
        QTRY_COMPARE(h.Shell.StartupRuns(), 1);
        QTRY_VERIFY(!TfrmAbout::Splash());
    }
};

BRC_TEST_MAIN_WIDGETS(TestAboutBox)
#include "tst_AboutBox.moc"
