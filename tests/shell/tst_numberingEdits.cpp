// Numbers follow the order of the topics through every edit of a numbered
// branch: inserting before, after and below, deleting, moving, cutting and
// pasting, inserting from the outline, importing a Word outline, and undoing.
// Each case starts from the map
//   Plan               numbered "1;1;;." (1., 2.) and "2;2;;." (A., B.)
//     1. Goals
//       1.A. Budget
//       1.B. Team
//     2. Ideas
// runs its steps with the real keys in the real window, saves the map with
// Ctrl+S and reads the numbers back from the saved file.

#include "../storage/mmDocxTestBuilder.h"
#include "BrcShellHost.h"

#include "controller/mtAppEditsU.h"
#include "controller/mtAppTasksU.h"
#include "storage/mmXmlStorerU.h"

#include <QKeySequence>
#include <QTemporaryDir>

using ShellTest::TShellHost;

namespace {

// The tree below aTopic as the person reads it: "number caption", children in
// brackets.
QString NumberedTree(const TmmTopic* aTopic)
{
    QString s = aTopic->Numbering().GetNumberingString() + ShellTest::Caption(aTopic);
    QStringList kids;
    for (const TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling())
        kids << NumberedTree(c);
    if (!kids.isEmpty())
        s += QLatin1Char('(') + kids.join(QLatin1Char(',')) + QLatin1Char(')');
    return s;
}

const char* const kNumberedStart = "Plan(1. Goals(1.A. Budget,1.B. Team),2. Ideas)";

} // namespace

class TestNumberingEdits : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString FWordFile;

private Q_SLOTS:
    void initTestCase()
    {
        TDocxTestBuilder d;
        d.Styles = TDocxTestBuilder::HeadingStyles();
        d.Body = TDocxTestBuilder::H(1, QStringLiteral("Chapter One"))
            + TDocxTestBuilder::P(QStringLiteral("Text of the chapter"))
            + TDocxTestBuilder::H(2, QStringLiteral("Section"));
        FWordFile = FDir.filePath(QStringLiteral("chapters.docx"));
        d.Save(FWordFile);
    }

    void numbersFollowTheEdit_data()
    {
        // Steps separated by ";": "Caption:keys" selects the topic of that
        // caption on the map and presses the keys; ":keys" presses them on
        // what is selected; "outline" switches to the outline view with its
        // key; "import" runs File > Split and Import Word Outline on
        // chapters.docx with nothing selected.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("saved");
        QTest::newRow("insert before the first")
            << u"Goals:Shift+Return"_qs << u"Plan(1. Main Topic,2. Goals(2.A. Budget,2.B. Team),3. Ideas)"_qs;
        QTest::newRow("insert after the first")
            << u"Goals:Return"_qs << u"Plan(1. Goals(1.A. Budget,1.B. Team),2. Main Topic,3. Ideas)"_qs;
        QTest::newRow("insert before a sub-topic")
            << u"Budget:Shift+Return"_qs
            << u"Plan(1. Goals(1.A. Subtopic,1.B. Budget,1.C. Team),2. Ideas)"_qs;
        QTest::newRow("append a sub-topic")
            << u"Goals:Ins"_qs << u"Plan(1. Goals(1.A. Budget,1.B. Team,1.C. Subtopic),2. Ideas)"_qs;
        QTest::newRow("delete the first sub-topic")
            << u"Budget:Del"_qs << u"Plan(1. Goals(1.A. Team),2. Ideas)"_qs;
        QTest::newRow("move a sub-topic up")
            << u"Team:Alt+Up"_qs << u"Plan(1. Goals(1.A. Team,1.B. Budget),2. Ideas)"_qs;
        QTest::newRow("cut and paste elsewhere")
            << u"Budget:Ctrl+X;Ideas:Ctrl+V"_qs << u"Plan(1. Goals(1.A. Team),2. Ideas(2.A. Budget))"_qs;
        QTest::newRow("undo an insert before")
            << u"Goals:Shift+Return;:Esc;:Ctrl+Z"_qs << QString::fromLatin1(kNumberedStart);
        QTest::newRow("undo a delete") << u"Budget:Del;:Ctrl+Z"_qs << QString::fromLatin1(kNumberedStart);
        QTest::newRow("redo an insert before")
            << u"Goals:Shift+Return;:Esc;:Ctrl+Z;:Ctrl+Shift+Z"_qs
            << u"Plan(1. Main Topic,2. Goals(2.A. Budget,2.B. Team),3. Ideas)"_qs;
        QTest::newRow("insert after in the outline")
            << u"Budget:;outline;:Return;:Esc"_qs
            << u"Plan(1. Goals(1.A. Budget,1.B. Subtopic,1.C. Team),2. Ideas)"_qs;
        QTest::newRow("import a Word outline")
            << u"import"_qs
            << u"Plan(1. Chapter One(1.A. Section),2. Goals(2.A. Budget,2.B. Team),3. Ideas)"_qs;
        QTest::newRow("undo a Word import")
            << u"import;Plan:Ctrl+Z"_qs << QString::fromLatin1(kNumberedStart);
    }

    void numbersFollowTheEdit()
    {
        QFETCH(QString, steps);
        QFETCH(QString, saved);
        TShellHost h;
        TMindMap* map
            = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Goals"), QStringLiteral("Ideas") });
        QVERIFY(map);
        TmmTopic* root = map->GetRootTopic();
        for (const char* sub : { "Budget", "Team" }) {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(root->GetFirstChild());
            AppEdits().InsertSubTopicBaseOnSelected(false, msUnspecified, false);
            TmtApp::Instance().GetLastSelectedTopic()->SetShapeText(QString::fromLatin1(sub));
        }
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(root);
            QVERIFY(AppTasks().SetChildNumberingFormat(u"1;1;;.\r\n2;2;;.\r\n"_qs));
        }
        h.Idle();
        QCOMPARE(NumberedTree(root), QString::fromLatin1(kNumberedStart));
        QVERIFY(QTest::qWaitForWindowActive(h.Main));

        for (const QString& step : steps.split(QLatin1Char(';'))) {
            if (step == QLatin1String("outline")) {
                h.Key(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
                QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != h.Canvas());
                continue;
            }
            if (step == QLatin1String("import")) {
                // Nothing selected: the chapters go first into the central topic.
                {
                    TmtUpdateScope scope(map);
                    map->ClearSelection();
                }
                h.Ui.FileAnswers << FWordFile;
                h.Act("actSplitAndImportWordDocOutline")->trigger();
                h.Idle();
                continue;
            }
            const qsizetype colon = step.indexOf(QLatin1Char(':'));
            QVERIFY2(colon >= 0, qPrintable(step));
            const QString caption = step.left(colon);
            const QString keys = step.mid(colon + 1);
            if (!caption.isEmpty()) {
                TmmTopic* t = ShellTest::TopicNamed(root, caption);
                QVERIFY2(t, qPrintable(caption));
                {
                    TmtUpdateScope scope(map);
                    map->SelectSingleGlyph(t);
                }
                if (h.Canvas() && h.Canvas()->isVisible())
                    h.Canvas()->setFocus();
                h.Idle();
            }
            if (keys.isEmpty())
                continue;
            const QKeyCombination key = QKeySequence::fromString(keys)[0];
            h.Key(key.key(), key.keyboardModifiers());
        }

        const QString file = FDir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        h.Ui.FileAnswers << file; // Save As adds the extension
        h.Key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(h.Ui.Messages.isEmpty(), qPrintable(h.Ui.Messages.value(0).Text));
        QTRY_VERIFY(QFile::exists(file + QStringLiteral(".vbrk")));
        const std::unique_ptr<TMindMap> stored
            = TmmXmlStorer().LoadFromFile(file + QStringLiteral(".vbrk"), QString());
        QVERIFY(stored);
        QCOMPARE(NumberedTree(stored->GetRootTopic()), saved);
    }
};

BRC_TEST_MAIN_WIDGETS(TestNumberingEdits)
#include "tst_numberingEdits.moc"
