// The filter sidebar docked in the real main window, on a map file with
// topics named Plan, PLAN and plan, a topic with a quote in its text, two
// tags and a blue flag. Typed with real keys; the list and the clear button
// used with the mouse; the map read back topic by topic.
//
// The map (tests/data/filter/filter_tags.vbrk):
//   Projects
//     Plan            tag "urgent"
//     Travel
//       Hotel         blue flag, tag "later"
//     Misc
//       plan
//     Budget
//       PLAN
//     Don't forget

#include "BrcShellHost.h"

#include "common/mtAppPathsU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppIconsU.h"
#include "kz/KzLanguageManagerU.h"
#include "kz/widgets/KzNotificationWindow.h"
#include "kz/widgets/kzStringTree.h"
#include "model/filter/mmMapFilterU.h"
#include "panels/filter/FilterSidebar.h"
#include "view/base/AppSkinsU.h"

#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>

using ShellTest::TShellHost;

namespace {

QString FilterArtifact(const QString& aName)
{
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(shots);
    return shots + QLatin1Char('/') + aName;
}

// The topics the map shows, as "caption(child,child(...))" from the root.
QString FilterShownTree(const TmmTopic* aTopic)
{
    if (!aTopic || !aTopic->GetVisibleInFilter())
        return QString();
    QString s = ShellTest::Caption(aTopic);
    QStringList kids;
    for (const TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling())
        if (c->GetVisibleInFilter())
            kids << FilterShownTree(c);
    if (!kids.isEmpty())
        s += QLatin1Char('(') + kids.join(QLatin1Char(',')) + QLatin1Char(')');
    return s;
}

const char* const kFilterWholeMap = "Projects(Plan,Travel(Hotel),Misc(plan),Budget(PLAN),Don't forget)";

// The rows of the list as the person reads them: text and count.
QStringList FilterRows(TfrmFilterSidebar* aBar)
{
    QStringList rows;
    for (int i = 0; i < aBar->List()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = aBar->List()->topLevelItem(i);
        rows << row->text(0) + QLatin1Char(' ') + row->data(0, Qt::UserRole + 1).toString();
    }
    return rows;
}

class TFilterSidebarFixture {
public:
    TShellHost H;
    QTemporaryDir Dir;
    TfrmFilterSidebar* Bar = nullptr;

    // Opens a copy of the map file and shows the sidebar with Ctrl+K on the map.
    TFilterSidebarFixture()
    {
        const QString copy = Dir.filePath(QStringLiteral("filter_tags.vbrk"));
        QFile::copy(QStringLiteral(BRC_TEST_DATA_DIR "/filter/filter_tags.vbrk"), copy);
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        TmtShell::OpenCommandLineMap(copy);
        TShellHost::Idle();
        if (H.Canvas())
            H.Canvas()->setFocus();
        TShellHost::Idle();
        H.Key(Qt::Key_K, Qt::ControlModifier);
        Bar = TfrmFilterSidebar::AccessInstance(0);
    }

    QDockWidget* Dock() const { return H.Main->Docks()->Sidebar(QStringLiteral("pnlFilter")); }
    QString Shown() const { return H.Map() ? FilterShownTree(H.Map()->GetRootTopic()) : QString(); }

    // Types aText into the text box with real keys and waits for the run.
    void Type(const QString& aText)
    {
        QTest::keyClicks(Bar->TextBox(), aText);
        QTRY_VERIFY_WITH_TIMEOUT(!Bar->IsApplyPending(), 2000);
        TShellHost::Idle();
    }

    void ClickRow(const QString& aText)
    {
        const QList<QTreeWidgetItem*> found = Bar->List()->findItems(aText, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(aText));
        const QRect r = Bar->List()->visualItemRect(found.first());
        QTest::mouseClick(Bar->List()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        TShellHost::Idle();
    }
};

} // namespace

class TestFilterSidebar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quickFilterKeyDocksAndFocusesTheSidebar()
    {
        TFilterSidebarFixture f;
        QVERIFY(f.H.Map());
        QVERIFY(f.Bar);
        QVERIFY(f.Dock());
        QVERIFY(f.Dock()->isVisible());
        QCOMPARE(f.Dock()->widget(), static_cast<QWidget*>(f.Bar));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.Bar->TextBox()));
        QCOMPARE(f.Bar->TextBox()->placeholderText(), QStringLiteral("by text..."));
        QCOMPARE(f.Shown(), QString::fromUtf8(kFilterWholeMap));
    }

    void textFiltersTheMap_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("any letter case, with ancestors") << "plan"
                                                         << "Projects(Plan,Misc(plan),Budget(PLAN))";
        QTest::newRow("upper case typed") << "PLAN"
                                          << "Projects(Plan,Misc(plan),Budget(PLAN))";
        QTest::newRow("a quote is data") << "don't"
                                         << "Projects(Don't forget)";
        QTest::newRow("quote and bracket") << "t') or ('1'='1"
                                           << "Projects";
        QTest::newRow("typed wildcard keeps its meaning") << "h_tel"
                                                          << "Projects(Travel(Hotel))";
        QTest::newRow("nothing matches") << "zebra"
                                         << "Projects";
    }
    void textFiltersTheMap()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TFilterSidebarFixture f;
        f.Type(typed);
        QCOMPARE(f.Shown(), shown);
        QVERIFY(f.H.Map()->IsFiltered());
        QVERIFY(f.Bar->ClearAction()->isEnabled());
    }

    // Filtering shows part of the map; it changes nothing of it. A saved map
    // stays unmodified through a filter that also unfolds branches, clearing
    // it, and closing it without a question; an edit still counts.
    void filteringLeavesASavedMapUnmodified()
    {
        TFilterSidebarFixture f;
        TMindMap* map = f.H.Map();
        TmmTopic* travel = map->GetRootTopic()->GetFirstChild()->GetNextSibling();
        QCOMPARE(ShellTest::Caption(travel), QStringLiteral("Travel"));
        {
            TmtUpdateScope scope(map);
            travel->SetIsExpanded(false);
        }
        // Saved with the branch folded.
        f.H.Canvas()->setFocus();
        f.H.Key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!map->GetIsDirty());
        const QString title = f.H.Main->windowTitle();
        QVERIFY2(!title.contains(QLatin1Char('*')), qPrintable(title));

        f.Type(QStringLiteral("hotel"));
        QCOMPARE(f.Shown(), QStringLiteral("Projects(Travel(Hotel))"));
        QVERIFY(travel->GetIsExpanded());
        QVERIFY(!map->GetIsDirty());
        QCOMPARE(f.H.Main->windowTitle(), title);

        QTest::keyClick(f.Bar->TextBox(), Qt::Key_Escape); // clears the filter
        TShellHost::Idle();
        QCOMPARE(f.Shown(), QString::fromUtf8(kFilterWholeMap));
        QVERIFY(!map->GetIsDirty());
        QCOMPARE(f.H.Main->windowTitle(), title);

        // An edit made while the map is filtered is an edit.
        f.Type(QStringLiteral("plan"));
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic()->GetFirstChild());
        }
        f.H.Canvas()->setFocus();
        f.H.Key(Qt::Key_Insert);
        QVERIFY(map->GetIsDirty());
    }

    void closingAFilteredSavedMapAsksNothing()
    {
        TFilterSidebarFixture f;
        f.Type(QStringLiteral("plan"));
        QVERIFY(f.H.Map()->IsFiltered());
        QVERIFY(!f.H.Map()->GetIsDirty());
        f.H.Canvas()->setFocus();
        QVERIFY(AppDocs().CloseActiveViewDocument());
        TShellHost::Idle();
        QCOMPARE(f.H.Main->GetTabCount(), 0);
        QVERIFY2(f.H.Ui.Messages.isEmpty(), qPrintable(f.H.Ui.Messages.value(0).Text));
    }

    void typingRunsTheFilterOnceAfterTheLastKey()
    {
        TFilterSidebarFixture f;
        const int before = f.Bar->AppliedCount();
        QTest::keyClicks(f.Bar->TextBox(), QStringLiteral("plan"));
        // Four keys inside the delay: nothing ran yet.
        QCOMPARE(f.Bar->AppliedCount(), before);
        QVERIFY(f.Bar->IsApplyPending());
        QTRY_VERIFY_WITH_TIMEOUT(!f.Bar->IsApplyPending(), 2000);
        QCOMPARE(f.Bar->AppliedCount(), before + 1);
        QCOMPARE(f.Shown(), QStringLiteral("Projects(Plan,Misc(plan),Budget(PLAN))"));
    }

    // A key that comes while a run is under way drops it: the map shows
    // only the result for the whole text, once.
    void aKeyDuringARunDropsTheRun()
    {
        TFilterSidebarFixture f;
        const int applied = f.Bar->AppliedCount();
        const int dropped = f.Bar->DroppedRunCount();
        int started = 0;
        // The next key comes as soon as the first run has begun, before
        // any of its slices.
        const QMetaObject::Connection c = QObject::connect(f.Bar, &TfrmFilterSidebar::RunStarted, f.Bar, [&] {
            if (++started == 1)
                QTest::keyClicks(f.Bar->TextBox(), QStringLiteral("n"));
        });
        QTest::keyClicks(f.Bar->TextBox(), QStringLiteral("pla"));
        QTRY_VERIFY_WITH_TIMEOUT(started == 2 && !f.Bar->IsApplyPending(), 3000);
        QObject::disconnect(c);
        TShellHost::Idle();
        QCOMPARE(f.Bar->TextBox()->text(), QStringLiteral("plan"));
        QCOMPARE(f.Bar->DroppedRunCount(), dropped + 1);
        QCOMPARE(f.Bar->AppliedCount(), applied + 1);
        QCOMPARE(f.Shown(), QStringLiteral("Projects(Plan,Misc(plan),Budget(PLAN))"));
    }

    // On a large map the result shows in steps: the map's observers hear of
    // each step (the map is drawn between them) and the filter's notice
    // comes with the last. A key typed while the result shows is handled at
    // once, and the result for the whole text replaces what was shown.
    void aLargeResultShowsInStepsAndAKeyReplacesIt()
    {
        TShellHost h;
        // "Root", its main topic "Group" and 2,000 sub-topics "T1".."T2000",
        // added as Insert Multiple Subtopics adds them.
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), {});
        QStringList lines { QStringLiteral("Group") };
        for (int i = 1; i <= 2000; ++i)
            lines << QStringLiteral("\tT%1").arg(i);
        h.Ui.MessageAnswers << mrNo; // not the first line as the central topic
        QVERIFY(AppEdits().InsertMultiSubtopicsFromString(lines));
        h.Canvas()->setFocus();
        TShellHost::Idle();
        h.Key(Qt::Key_K, Qt::ControlModifier);
        TfrmFilterSidebar* bar = TfrmFilterSidebar::AccessInstance(0);
        QVERIFY(bar && bar->TextBox()->hasFocus());
        // A run tests, and a result shows, 100 topics at a time however fast
        // the machine is: 20 steps and more for this map.
        bar->SetSliceTopics(100);
        const auto wholeSlices = qScopeGuard([bar] { bar->SetSliceTopics(0); });

        // Counts the steps the map's observers hear of; at the first step of
        // "T1" the key "2" is typed as soon as the event loop goes on.
        struct TSteps : IMindMapViewObserver {
            TfrmFilterSidebar* Bar = nullptr;
            int Steps = 0;
            int Notices = 0;
            bool Typed = false;
            void OnMindMapViewStateChanged(
                TUpdateStatusTypes& aStatus, TmtGlyphList*, TmtDrawingDoc*) override
            {
                if (aStatus.Contains(ustAfterFilter))
                    ++Notices;
                else if (aStatus.Contains(ustGlyphVisualPropModified))
                    ++Steps;
                if (Steps == 1 && !Typed) {
                    Typed = true;
                    QMetaObject::invokeMethod(
                        Bar, [this] { QTest::keyClick(Bar->TextBox(), Qt::Key_2); }, Qt::QueuedConnection);
                }
            }
        } steps;
        steps.Bar = bar;
        map->RegisterObserver(&steps);
        const int applied = bar->AppliedCount();
        const int dropped = bar->DroppedRunCount();
        QTest::keyClicks(bar->TextBox(), QStringLiteral("T1"));
        QTRY_VERIFY2_WITH_TIMEOUT(steps.Typed && !bar->IsApplyPending(),
            qPrintable(QStringLiteral("steps %1, notices %2, text \"%3\", pending %4")
                           .arg(steps.Steps)
                           .arg(steps.Notices)
                           .arg(bar->TextBox()->text())
                           .arg(bar->IsApplyPending())),
            20000);
        map->UnregisterObserver(&steps);
        QCOMPARE(bar->TextBox()->text(), QStringLiteral("T12"));
        // T12, T120..T129 and T1200..T1299, with Group and Root above them.
        int shown = 0;
        for (TmtGlyph* g : *map->GetGlyphList())
            if (auto* t = dynamic_cast<TmmTopic*>(g); t && t->GetIsVisible())
                ++shown;
        QCOMPARE(shown, 1 + 10 + 100 + 2);
        QVERIFY(ShellTest::TopicNamed(map->GetRootTopic(), QStringLiteral("T1299"))->GetIsVisible());
        QVERIFY(!ShellTest::TopicNamed(map->GetRootTopic(), QStringLiteral("T1300"))->GetIsVisible());
        // "T1" showed in part (a step was heard, then the key dropped it);
        // only the result of "T12" was reported whole.
        QCOMPARE(steps.Notices, 1);
        QCOMPARE(bar->AppliedCount(), applied + 1);
        QCOMPARE(bar->DroppedRunCount(), dropped + 1);
        QVERIFY(map->IsFiltered());
    }

    void escClearsTheTextThenGoesBackToTheMap()
    {
        TFilterSidebarFixture f;
        f.Type(QStringLiteral("plan"));
        QTest::keyClick(f.Bar->TextBox(), Qt::Key_Escape);
        TShellHost::Idle();
        QCOMPARE(f.Bar->TextBox()->text(), QString());
        QCOMPARE(f.Shown(), QString::fromUtf8(kFilterWholeMap));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.Bar->TextBox()));
        QTest::keyClick(f.Bar->TextBox(), Qt::Key_Escape);
        TShellHost::Idle();
        QCOMPARE(QApplication::focusWidget(), f.H.Canvas());
    }

    void listShowsTagsThenIconsWithTheirCounts()
    {
        TFilterSidebarFixture f;
        QCOMPARE(FilterRows(f.Bar),
            QStringList({ QStringLiteral("later (1)"), QStringLiteral("urgent (1)"),
                QStringLiteral("Blue Flag (1)") }));
        QVERIFY(f.Bar->List()->topLevelItem(2)->icon(0).isNull() == false);
        QVERIFY(f.Bar->List()->topLevelItem(0)->icon(0).isNull());
        QVERIFY(!f.Bar->EmptyListLabel()->isVisible());
    }

    // The counts read well beside the names, in the light skin and the dark
    // one: a contrast of at least 4.5 to 1 with the list's background.
    void countsAreReadable_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::newRow("light") << LightSkinName();
        QTest::newRow("dark") << DarkSkinName();
    }
    void countsAreReadable()
    {
        QFETCH(QString, skin);
        TFilterSidebarFixture f;
        TAppSkinManager::Inst().SetSkin(skin);
        const auto restore = qScopeGuard([] { TAppSkinManager::Inst().SetSkin(LightSkinName()); });
        TShellHost::Idle();
        QTreeWidget* list = f.Bar->List();
        QStyleOptionViewItem opt;
        opt.initFrom(list->viewport());
        opt.palette = list->palette();
        opt.state = QStyle::State_Enabled | QStyle::State_Active;
        const auto luminance = [](const QColor& c) {
            const auto lin
                = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
        };
        const double a = luminance(FilterCountColor(opt));
        const double b = luminance(list->palette().color(QPalette::Active, QPalette::Base));
        const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
    }

    void textAndChosenItemCombine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tag alone") << ""
                                   << "urgent"
                                   << "Projects(Plan)";
        QTest::newRow("icon alone") << ""
                                    << "Blue Flag"
                                    << "Projects(Travel(Hotel))";
        QTest::newRow("text or tag") << "forget"
                                     << "urgent"
                                     << "Projects(Plan,Don't forget)";
        QTest::newRow("text or icon") << "PLAN"
                                      << "Blue Flag"
                                      << "Projects(Plan,Travel(Hotel),Misc(plan),Budget(PLAN))";
    }
    void textAndChosenItemCombine()
    {
        QFETCH(QString, typed);
        QFETCH(QString, row);
        QFETCH(QString, shown);
        TFilterSidebarFixture f;
        if (!typed.isEmpty())
            f.Type(typed);
        f.ClickRow(row);
        QCOMPARE(f.Shown(), shown);
    }

    void clearButtonEmptiesTheBoxAndTheSelection()
    {
        TFilterSidebarFixture f;
        f.Type(QStringLiteral("forget"));
        f.ClickRow(QStringLiteral("urgent"));
        QVERIFY(f.Bar->ClearButton()->isEnabled());
        QTest::mouseClick(f.Bar->ClearButton(), Qt::LeftButton);
        TShellHost::Idle();
        QCOMPARE(f.Bar->TextBox()->text(), QString());
        QVERIFY(f.Bar->List()->selectedItems().isEmpty());
        QCOMPARE(f.Shown(), QString::fromUtf8(kFilterWholeMap));
        QVERIFY(!f.Bar->ClearButton()->isEnabled());
        QVERIFY(!f.H.Map()->IsFiltered());
    }

    void mapViewClearFilterButtonClearsTheSidebar()
    {
        TFilterSidebarFixture f;
        f.Type(QStringLiteral("plan"));
        f.ClickRow(QStringLiteral("later"));
        QPushButton* btn = f.H.View()->btnClearFilter();
        TShellHost::Idle();
        QCOMPARE(f.Shown(), QStringLiteral("Projects(Plan,Travel(Hotel),Misc(plan),Budget(PLAN))"));
        // Shown at the top of the map, centred.
        QVERIFY(btn->isVisible());
        QVERIFY(btn->geometry().top() < 20);
        QVERIFY(qAbs(btn->geometry().center().x() - f.H.View()->width() / 2) <= 2);
        QVERIFY(f.H.View()->grab().save(FilterArtifact(QStringLiteral("map_view_clear_filter_button.png"))));
        QTest::mouseClick(btn, Qt::LeftButton);
        TShellHost::Idle();
        QVERIFY(btn->isHidden());
        QVERIFY(!f.H.Map()->IsFiltered());
        QCOMPARE(f.Bar->TextBox()->text(), QString());
        QVERIFY(f.Bar->List()->selectedItems().isEmpty());
        QCOMPARE(f.Shown(), QString::fromUtf8(kFilterWholeMap));
        QVERIFY(!f.Bar->ClearAction()->isEnabled());
    }

    // After a click on the map's Clear Filter button the keys go to the map,
    // where the person looks: Insert adds a topic there.
    void keysGoToTheMapAfterClearFilter()
    {
        TFilterSidebarFixture f;
        f.Type(QStringLiteral("plan"));
        QVERIFY(f.H.Map()->IsFiltered());
        QPushButton* btn = f.H.View()->btnClearFilter();
        TShellHost::Idle();
        QVERIFY(btn->isVisible());
        const std::function<int(const TmmTopic*)> count = [&count](const TmmTopic* aTopic) {
            int n = 1;
            for (const TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling())
                n += count(c);
            return n;
        };
        const int topics = count(f.H.Map()->GetRootTopic());
        QTest::mouseClick(btn, Qt::LeftButton);
        TShellHost::Idle();
        QVERIFY(!f.H.Map()->IsFiltered());
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus == f.H.Canvas(),
            qPrintable(QStringLiteral("the keys go to ")
                + (focus ? focus->objectName() + QLatin1Char(' ')
                            + QString::fromLatin1(focus->metaObject()->className())
                         : QStringLiteral("nothing"))));
        f.H.Key(Qt::Key_Insert);
        QCOMPARE(count(f.H.Map()->GetRootTopic()), topics + 1);
    }

    // A filter set and cleared while the outline is the active view: the map
    // view's button follows when the map view comes back. Another interface
    // language (the Simplified Chinese that ships) renames it.
    void mapViewClearFilterFollowsTheOutlineAndTheLanguage()
    {
        const auto english = qScopeGuard([] {
            TKzLanguageManager::Instance().ClearTranslation();
            TmtAppPaths::SetUILanguageId(TShellHost::EnglishLangId);
        });
        TFilterSidebarFixture f;
        QPushButton* btn = f.H.View()->btnClearFilter();
        QVERIFY(f.H.Actions->ExecuteAction(QStringLiteral("actOutlineView")));
        f.Type(QStringLiteral("plan"));
        QVERIFY(f.H.Map()->IsFiltered());
        QVERIFY(f.H.Actions->ExecuteAction(QStringLiteral("actMindMapView")));
        TShellHost::Idle();
        QVERIFY(btn->isVisible());
        QCOMPARE(btn->text(), QStringLiteral("Clear Filter"));

        const QString shipped = QStringLiteral(BRC_TEST_DATA_DIR "/../../dist/lang");
        f.H.ChooseLanguage(shipped, TShellHost::ChineseLangId);
        TShellHost::Idle();
        QCOMPARE(btn->text(), QStringLiteral("清除筛选"));
        QVERIFY(qAbs(btn->geometry().center().x() - f.H.View()->width() / 2) <= 2);
        f.H.ChooseLanguage(shipped, TShellHost::EnglishLangId);
        TShellHost::Idle();
        QCOMPARE(btn->text(), QStringLiteral("Clear Filter"));

        QVERIFY(f.H.Actions->ExecuteAction(QStringLiteral("actOutlineView")));
        QTest::mouseClick(f.Bar->ClearButton(), Qt::LeftButton);
        TShellHost::Idle();
        QVERIFY(!f.H.Map()->IsFiltered());
        QVERIFY(f.H.Actions->ExecuteAction(QStringLiteral("actMindMapView")));
        TShellHost::Idle();
        QVERIFY(btn->isHidden());
    }

    void listFollowsIconChangesAndTheActiveMap()
    {
        TFilterSidebarFixture f;
        TMindMap* fixture = f.H.Map();
        // A second, blank map: nothing to list.
        f.H.Canvas()->setFocus();
        f.H.NewMap();
        QCOMPARE(f.H.Map() != fixture, true);
        QCOMPARE(f.Bar->List()->topLevelItemCount(), 0);
        QVERIFY(f.Bar->EmptyListLabel()->isVisible());
        QCOMPARE(f.Bar->EmptyListLabel()->text(), QStringLiteral("No icon in current map..."));
        // An icon put on a topic shows up at once.
        AppIcons().SetIconForTopic(f.H.Map()->GetRootTopic(), igtFlag, QStringLiteral("Blue Flag"));
        TShellHost::Idle();
        QCOMPARE(FilterRows(f.Bar), QStringList { QStringLiteral("Blue Flag (1)") });
        QVERIFY(!f.Bar->EmptyListLabel()->isVisible());
    }

    void listChangedWhileClosedIsRefilledWhenShown()
    {
        TFilterSidebarFixture f;
        f.Dock()->close();
        TShellHost::Idle();
        QVERIFY(!f.Bar->isVisible());
        AppIcons().SetIconForTopic(f.H.Map()->GetRootTopic(), igtFlag, QStringLiteral("Blue Flag"));
        TShellHost::Idle();
        // Nothing counted while the sidebar is closed...
        QVERIFY(f.Bar->IsListStale());
        QCOMPARE(f.Bar->List()->topLevelItemCount(), 0);
        // ...and the new count listed once it shows again.
        f.H.Canvas()->setFocus();
        f.H.Key(Qt::Key_K, Qt::ControlModifier);
        TShellHost::Idle();
        QVERIFY(f.Bar->isVisible());
        QVERIFY(!f.Bar->IsListStale());
        QCOMPARE(FilterRows(f.Bar),
            QStringList({ QStringLiteral("later (1)"), QStringLiteral("urgent (1)"),
                QStringLiteral("Blue Flag (2)") }));
    }

    void screenshot()
    {
        TFilterSidebarFixture f;
        f.Type(QStringLiteral("plan"));
        f.ClickRow(QStringLiteral("urgent"));
        f.H.Main->resize(1000, 650);
        TShellHost::Idle();
        QVERIFY(f.H.Main->grab().save(FilterArtifact(QStringLiteral("filter_sidebar_window.png"))));
        QVERIFY(f.Dock()->grab().save(FilterArtifact(QStringLiteral("filter_sidebar.png"))));
    }
};

BRC_TEST_MAIN_WIDGETS(TestFilterSidebar)
#include "tst_FilterSidebar.moc"
