// Where the caret stands after the document editor undoes or redoes a
// change of format: on the text the change covered, selected as it was when
// the format was given, so that what is typed next goes there (not to the
// start of the document).

#include "DocEditorShellSupport.h"

using namespace DocShell;

class TestDocEditorUndoCaret : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "Short" stored; the person types two lines below it, selects the last
    // with Shift+Home, formats it, undoes the format (by its key or by the
    // editor's Edit > Undo; redoes it too, by Ctrl+Y) and types "ZZ", which
    // takes the place of the selected "L2".
    void typingAfterUndoOfAFormat_data()
    {
        QTest::addColumn<QKeySequence>("format");
        QTest::addColumn<QString>("undo");
        QTest::newRow("Ctrl+U, Ctrl+Z") << QKeySequence(Qt::CTRL | Qt::Key_U) << QStringLiteral("Ctrl+Z");
        QTest::newRow("Ctrl+B, Ctrl+Z") << QKeySequence(Qt::CTRL | Qt::Key_B) << QStringLiteral("Ctrl+Z");
        QTest::newRow("Ctrl+U, Edit > Undo") << QKeySequence(Qt::CTRL | Qt::Key_U) << QStringLiteral("menu");
        QTest::newRow("Ctrl+B, Ctrl+Z, Ctrl+Y")
            << QKeySequence(Qt::CTRL | Qt::Key_B) << QStringLiteral("Ctrl+Z, Ctrl+Y");
    }
    void typingAfterUndoOfAFormat()
    {
        QFETCH(QKeySequence, format);
        QFETCH(QString, undo);
        TEditorHost h;
        h.Load("<rvxml version=\"1\"><p><t>Short</t></p></rvxml>");
        QTRY_VERIFY(!h.Editor()->IsLoading());
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_End));
        h.Key(QKeySequence(Qt::Key_Return));
        QTest::keyClicks(h.Edit(), QStringLiteral("L1"));
        h.Key(QKeySequence(Qt::Key_Return));
        QTest::keyClicks(h.Edit(), QStringLiteral("L2"));
        h.Key(QKeySequence(Qt::SHIFT | Qt::Key_Home));
        h.Key(format);
        if (undo == QLatin1String("menu")) {
            QAction* item = h.Act(QStringLiteral("actUndo"));
            QVERIFY(item && item->isEnabled());
            item->trigger();
            ShellTest::TShellHost::Idle();
        } else {
            h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
            if (undo.endsWith(QLatin1String("Ctrl+Y")))
                h.Key(QKeySequence(Qt::CTRL | Qt::Key_Y));
        }
        QTest::keyClicks(h.Edit(), QStringLiteral("ZZ"));
        ShellTest::TShellHost::Idle();
        QCOMPARE(h.Doc()->toPlainText(), QStringLiteral("Short\nL1\nZZ"));
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocEditorUndoCaret)

#include "tst_docEditorUndoCaret.moc"
