// Tools > Spellcheck (F7) of a whole map in the real window, with the real
// Hunspell dictionary and spelling dialog: every topic is checked in turn,
// and only a topic with a word to correct is selected, shown and opened in
// the caption editor for the dialog; the topics between are neither
// selected nor redrawn. Ignore goes on to the next such topic, Cancel (or
// Esc, or the window closed) stops.

#include "BrcModalWatch.h"
#include "BrcShellHost.h"

#include "model/map/mtDrawingDocU.h"
#include "view/base/mtSpellCheckerU.h"

#include <QTimer>

using namespace ShellTest;

namespace {

// Notes the caption of the topic selected at every change of the selection.
class TSelectionLog : public IMindMapViewObserver {
public:
    QStringList Selected;
    void OnMindMapViewStateChanged(TUpdateStatusTypes& aStatus, TmtGlyphList*, TmtDrawingDoc* aDoc) override
    {
        auto* map = dynamic_cast<TMindMap*>(aDoc);
        if (map && aStatus.Contains(ustTopicSelectionChanged) && map->LastSelectedTopic())
            Selected << Caption(map->LastSelectedTopic());
    }
};

} // namespace

class TestSpellCheckMap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checkStopsOnlyAtTopicsToCorrect_data()
    {
        QTest::addColumn<QStringList>("odd"); // captions with a misspelled word, in map order
        QTest::addColumn<QStringList>("answers"); // "ignore" or "cancel" for each dialog, in turn
        QTest::addColumn<QStringList>("stops"); // "<topic>: <word>" where the dialog showed
        QTest::newRow("ignore each word")
            << QStringList { QStringLiteral("Recieve the budget"), QStringLiteral("Beleive it") }
            << QStringList { QStringLiteral("ignore"), QStringLiteral("ignore") }
            << QStringList { QStringLiteral("Recieve the budget: Recieve"),
                   QStringLiteral("Beleive it: Beleive") };
        QTest::newRow("cancel at the first")
            << QStringList { QStringLiteral("Recieve the budget"), QStringLiteral("Beleive it") }
            << QStringList { QStringLiteral("cancel") }
            << QStringList { QStringLiteral("Recieve the budget: Recieve") };
        // Esc and the window's close button leave the check as Cancel does
        // (they went on with the next topic's word, through a whole map).
        QTest::newRow("esc at the first")
            << QStringList { QStringLiteral("Recieve the budget"), QStringLiteral("Beleive it") }
            << QStringList { QStringLiteral("esc") }
            << QStringList { QStringLiteral("Recieve the budget: Recieve") };
        QTest::newRow("closed at the first")
            << QStringList { QStringLiteral("Recieve the budget"), QStringLiteral("Beleive it") }
            << QStringList { QStringLiteral("close") }
            << QStringList { QStringLiteral("Recieve the budget: Recieve") };
        QTest::newRow("nothing to correct") << QStringList() << QStringList() << QStringList();
    }

    void checkStopsOnlyAtTopicsToCorrect()
    {
        QFETCH(QStringList, odd);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, stops);
        TShellHost h;
        // Forty main topics of correct words; the odd ones at the 13th and 31st place.
        QStringList captions;
        for (int i = 1; i <= 40; ++i)
            captions << QStringLiteral("Review task %1").arg(i);
        if (odd.size() == 2) {
            captions[12] = odd.at(0);
            captions[30] = odd.at(1);
        }
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), captions);
        TSelectionLog log;
        map->RegisterObserver(&log);

        QStringList seen;
        bool editing = true;
        QTimer poll;
        BrcTest::Watch(
            poll, BrcTest::TWatchMode::Every,
            []() -> QWidget* { return BrcTest::ActiveModal<TmtSpellDialog>(); },
            [&](QWidget* aWindow) {
                auto* d = static_cast<TmtSpellDialog*>(aWindow);
                seen << Caption(map->LastSelectedTopic()) + QStringLiteral(": ") + d->CurrentWord();
                editing = editing && h.View()->GetIsEditingText();
                const QString answer = answers.value(seen.size() - 1);
                if (answer == QLatin1String("cancel"))
                    d->CancelCheck();
                else if (answer == QLatin1String("esc"))
                    QTest::keyClick(d, Qt::Key_Escape);
                else if (answer == QLatin1String("close"))
                    d->close();
                else
                    d->Ignore();
            });
        const bool examined = h.Actions->ExecuteAction(QStringLiteral("actToolCheckSpell"));
        poll.stop();
        map->UnregisterObserver(&log);
        QVERIFY(examined);
        QCOMPARE(seen, stops);
        QVERIFY2(editing, "a dialog showed without the topic's caption editor open");
        // The check selected exactly the topics it stopped at, nothing between,
        // and at its end the last topic it looked at.
        QStringList stopTopics;
        for (const QString& s : std::as_const(stops))
            stopTopics << s.section(QStringLiteral(": "), 0, 0);
        log.Selected.removeDuplicates();
        QCOMPARE(log.Selected.mid(0, stopTopics.size()), stopTopics);
        QVERIFY2(log.Selected.size() <= stopTopics.size() + 1, qPrintable(log.Selected.join(u',')));
        QVERIFY(!h.View()->GetIsEditingText());
    }

    // The check ends on the last topic it looked at, selected alone, with
    // the map having the keys: a letter typed next starts that topic's
    // caption (a first letter typed is upper case), also when there was
    // nothing to correct. Cancel in the dialog
    // stops on the topic it was at.
    void checkEndsOnTheLastTopicWithTheKeys_data()
    {
        QTest::addColumn<QString>("second"); // the caption of the second main topic
        QTest::addColumn<QString>("last"); // the topic selected at the end
        QTest::newRow("nothing to correct") << QStringLiteral("Budget") << QStringLiteral("Budget");
        QTest::newRow("cancelled at a word") << QStringLiteral("Recieve it") << QStringLiteral("Recieve it");
    }
    void checkEndsOnTheLastTopicWithTheKeys()
    {
        QFETCH(QString, second);
        QFETCH(QString, last);
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Review"), second });
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(TopicNamed(map->GetRootTopic(), QStringLiteral("Review")));
        }
        h.Canvas()->setFocus();
        QTimer poll;
        BrcTest::Watch(
            poll, BrcTest::TWatchMode::Every,
            []() -> QWidget* { return BrcTest::ActiveModal<TmtSpellDialog>(); },
            [](QWidget* aWindow) { static_cast<TmtSpellDialog*>(aWindow)->CancelCheck(); });
        h.Key(Qt::Key_F7);
        poll.stop();
        QVERIFY(!h.View()->GetIsEditingText());
        QVERIFY(map->IsSingleTopicSelected());
        QCOMPARE(Caption(map->LastSelectedTopic()), last);
        QTRY_VERIFY2(h.View()->isAncestorOf(QApplication::focusWidget()),
            QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "<none>");
        h.Key(Qt::Key_X);
        QVERIFY(h.View()->GetIsEditingText());
        h.Key(Qt::Key_Return);
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Plan(Review,X)"));
    }
};

BRC_TEST_MAIN_WIDGETS(TestSpellCheckMap)
#include "tst_spellCheckMap.moc"
