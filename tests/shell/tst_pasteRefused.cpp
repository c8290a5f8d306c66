// A paste the map cannot take, in the real shell: 25,000 lines of text pasted
// onto the central topic by Ctrl+V, No to pasting them as notes, Yes to the
// first line as the central topic, would give the central topic 24,999
// subtopics. The person is told why in a plain message, nothing reaches the
// error report, and the map is as it was: same topics, same caption, no undo
// step, not modified.

#include "BrcShellHost.h"

#include "kz/KzExceptionReportU.h"

#include <QClipboard>

using namespace ShellTest;

class TestPasteRefused : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tooManySubtopicsChangesNothing()
    {
        TShellHost h;
        TMindMap* map
            = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Alpha"), QStringLiteral("Beta") });
        QVERIFY(map);
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic());
        }
        map->SetStatus(dsUnmodified); // as after a save
        const qsizetype undo = map->GetExecutedCommands()->Count();
        QStringList lines;
        for (int i = 1; i <= 25000; ++i)
            lines << QStringLiteral("line %1").arg(i);
        QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
        TShellHost::Idle();

        QStringList reports;
        const TKzExceptionHandlerProc previous = SetKzExceptionHandler(
            [&reports](const TKzExceptionReport& aReport) { reports << aReport.Message; });
        h.Ui.MessageAnswers << mrNo << mrYes; // not as notes; the first line as the central topic
        h.Canvas()->setFocus();
        h.Key(Qt::Key_V, Qt::ControlModifier);
        SetKzExceptionHandler(previous);

        QStringList said;
        for (const TmtScriptedUiService::TMessage& m : std::as_const(h.Ui.Messages))
            said << m.Text;
        QCOMPARE(said,
            QStringList({ QStringLiteral("Too many content in the clipboard, do you want to paste as notes?"),
                QStringLiteral("Do you want to use the first line [line 1] as the center topic?"),
                QStringLiteral("Nothing was pasted: the selected topic would have 25001 subtopics, and a "
                               "topic can have at most 10001.") }));
        QCOMPARE(reports, QStringList());
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(Alpha,Beta)"));
        QCOMPARE(map->GetExecutedCommands()->Count(), undo);
        QCOMPARE(map->GetStatus(), dsUnmodified);
    }
};

BRC_TEST_MAIN_WIDGETS(TestPasteRefused)
#include "tst_pasteRefused.moc"
