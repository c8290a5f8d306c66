// A paste the map cannot take, in the real shell, by Ctrl+V on the canvas:
// the person is told why in a plain message, nothing reaches the error
// report, and the map is as it was: same topics, same caption, no undo step,
// not modified.
//  - 25,000 lines onto the central topic, No to pasting them as notes, Yes to
//    the first line as the central topic: 24,999 topics in one paste;
//  - 6,000 lines onto Alpha twice (No to the notes each time): the first
//    paste gives Alpha 6,000 subtopics, the second would give it 12,000.

#include "BrcShellHost.h"

#include "kz/KzExceptionReportU.h"

#include <QClipboard>

using namespace ShellTest;

namespace {

QString PastedLines(int aCount)
{
    QStringList lines;
    for (int i = 1; i <= aCount; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines.join(QLatin1Char('\n'));
}

const QString NotesQuestion
    = QStringLiteral("Too many content in the clipboard, do you want to paste as notes?");

} // namespace

class TestPasteRefused : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusedPasteChangesNothing_data()
    {
        QTest::addColumn<bool>("onCentral");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("pastedBefore"); // pastes of the same text that went in first
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("25,000 lines onto the central topic, the first line as its caption")
            << true << 25000 << 0 << QList<int> { mrNo, mrYes }
            << QStringList { NotesQuestion,
                   QStringLiteral("Do you want to use the first line [line 1] as the center topic?"),
                   QStringLiteral(
                       "Nothing was pasted: the text has 24999 lines, and one paste can make at most 10001 "
                       "topics.") };
        QTest::newRow("6,000 lines onto Alpha, which has 6,000 subtopics")
            << false << 6000 << 1 << QList<int> { mrNo }
            << QStringList { NotesQuestion,
                   QStringLiteral("Nothing was pasted: the selected topic would have 12000 subtopics, and a "
                                  "topic can have at most 10001.") };
    }
    void refusedPasteChangesNothing()
    {
        QFETCH(bool, onCentral);
        QFETCH(int, lines);
        QFETCH(int, pastedBefore);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, said);
        TShellHost h;
        TMindMap* map
            = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Alpha"), QStringLiteral("Beta") });
        QVERIFY(map);
        TmmTopic* target = onCentral ? map->GetRootTopic() : TopicNamed(map->GetRootTopic(), u"Alpha"_qs);
        QVERIFY(target);
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(target);
        }
        QGuiApplication::clipboard()->setText(PastedLines(lines));
        TShellHost::Idle();
        h.Canvas()->setFocus();
        for (int i = 0; i < pastedBefore; ++i) {
            h.Ui.MessageAnswers << mrNo;
            h.Key(Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(target->GetChildCount(false), onCentral ? 2 : pastedBefore * lines);
        {
            TmtUpdateScope scope(map); // a paste selects what it made
            map->SelectSingleGlyph(target);
        }
        h.Ui.Messages.clear();
        TShellHost::Idle();
        map->SetStatus(dsUnmodified); // as after a save
        TShellHost::Idle();
        QCOMPARE(map->GetStatus(), dsUnmodified);
        const QString tree = Tree(map->GetRootTopic());
        const qsizetype undo = map->GetExecutedCommands()->Count();

        QStringList reports;
        const TKzExceptionHandlerProc previous = SetKzExceptionHandler(
            [&reports](const TKzExceptionReport& aReport) { reports << aReport.Message; });
        h.Ui.MessageAnswers << answers;
        h.Key(Qt::Key_V, Qt::ControlModifier);
        SetKzExceptionHandler(previous);

        QStringList told;
        for (const TmtScriptedUiService::TMessage& m : std::as_const(h.Ui.Messages))
            told << m.Text;
        QCOMPARE(told, said);
        QCOMPARE(reports, QStringList());
        QCOMPARE(Tree(map->GetRootTopic()), tree);
        QCOMPARE(Caption(map->GetRootTopic()), QStringLiteral("Root"));
        QCOMPARE(map->GetExecutedCommands()->Count(), undo);
        QCOMPARE(map->GetStatus(), dsUnmodified);
    }
};

BRC_TEST_MAIN_WIDGETS(TestPasteRefused)
#include "tst_pasteRefused.moc"
