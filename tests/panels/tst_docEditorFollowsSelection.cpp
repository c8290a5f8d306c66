// The document editor beside the map shows the topic the map shows selected,
// whichever way the selection moves (a click on a topic, the arrow keys,
// Ctrl+Home, a new topic), and the keys stay where they were: typing after a
// click on a topic reaches the map, not the document of the topic shown
// before. Run under a window manager too (e2e_focus_wm.sh).

#include "DocEditorShellSupport.h"

#include "common/MyUtilsGeo.h"
#include "panels/docedit/DocEditorTabsFormU.h"
#include "view/canvas/MMViewForm.h"
#include "view/canvas/mtMapCanvas.h"

#include <QTemporaryDir>

using namespace ShellTest;

namespace {

QPoint TopicPoint(TShellHost& aHost, const TmmTopic* aTopic)
{
    const TFloatPoint c = aTopic->GetCenterPoint();
    const float z = aHost.View()->ZoomRate();
    return aHost.View()->sbClient()->PageToViewport(
        QPoint(TmtHelperGeo::CanvasXToScreen(c.X, z), TmtHelperGeo::CanvasYToScreen(c.Y, z)));
}

// The topics the map frames as selected.
QStringList Framed(TmmTopic* aTopic)
{
    QStringList framed;
    if (aTopic->GetIsSelected())
        framed << Caption(aTopic);
    for (TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling())
        framed << Framed(c);
    return framed;
}

} // namespace

class TestDocEditorFollowsSelection : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private Q_SLOTS:
    void initTestCase() { GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk")); }

    // Root with A and B, B selected and its document in the editor; the map
    // has the keys. Then the selection moves; the editor follows.
    void editorShowsTheSelectedTopic_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a click on A") << QStringLiteral("click A") << QStringLiteral("A");
        QTest::newRow("a click on the central topic")
            << QStringLiteral("click Root") << QStringLiteral("Root");
        QTest::newRow("Ctrl+Home") << QStringLiteral("ctrl+home") << QStringLiteral("Root");
        QTest::newRow("Insert (a new sub-topic of B)")
            << QStringLiteral("insert") << QStringLiteral("Subtopic");
    }
    void editorShowsTheSelectedTopic()
    {
        QFETCH(QString, how);
        QFETCH(QString, shown);
        DocShell::TEditorHost e;
        TShellHost& h = e.H;
        h.Main->resize(1100, 700);
        h.Cntr()->ShowDocEditor(false);
        TShellHost::Idle();
        QVERIFY(e.Editor());
        QCOMPARE(Caption(e.Editor()->Topic()), QStringLiteral("B"));
        h.Canvas()->setFocus();
        QWidget* viewport = h.View()->sbClient()->viewport();
        if (how == QLatin1String("click A"))
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, TopicPoint(h, e.A));
        else if (how == QLatin1String("click Root"))
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, TopicPoint(h, e.Map->GetRootTopic()));
        else if (how == QLatin1String("ctrl+home"))
            h.Key(Qt::Key_Home, Qt::ControlModifier);
        else {
            h.Key(Qt::Key_Insert);
            h.Key(Qt::Key_Escape); // the new topic's caption as it is
        }
        TShellHost::Idle();
        QCOMPARE(Framed(e.Map->GetRootTopic()), QStringList { shown });
        QCOMPARE(Caption(e.Editor()->Topic()), shown);
        // The keys stayed with the map: F2 opens the selected topic's caption.
        QVERIFY2(h.Canvas()->hasFocus(),
            QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        h.Key(Qt::Key_F2);
        QVERIFY(h.View()->GetIsEditingText());
        h.Key(Qt::Key_Escape);
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocEditorFollowsSelection)

#include "tst_docEditorFollowsSelection.moc"
