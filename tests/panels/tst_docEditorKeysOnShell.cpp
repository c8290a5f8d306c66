// The document editor's keys beside the map, on the real main window: its
// own keys stay its own, also those it refuses (a read-only document bolds,
// pastes and undoes nothing, here or on the map); a key it has no command
// for does not reach the window's commands (Ctrl+S there saves nothing; from
// the map it saves the editor's text with the map).

#include "DocEditorShellSupport.h"

#include "common/mtAppPathsU.h"
#include "model/commands/mtCommandU.h"
#include "model/types/mtFont.h"
#include "storage/mmXmlStorerU.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace DocShell;

namespace {

QString FocusName()
{
    const QWidget* f = QApplication::focusWidget();
    return f ? QString::fromLatin1(f->metaObject()->className()) + QLatin1Char(' ') + f->objectName()
             : QStringLiteral("<none>");
}

} // namespace

class TestDocEditorKeysOnShell : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk"));
    }

    // A document shown read-only (a paragraph over the editor's limit)
    // refuses the editing keys: neither it nor topic B (selected on the map)
    // changes, and the map has no new undo step.
    void readOnlyDocumentRefusesItsKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::newRow("Ctrl+B") << int(Qt::Key_B) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+I") << int(Qt::Key_I) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+U") << int(Qt::Key_U) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier);
        QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier);
    }
    void readOnlyDocumentRefusesItsKeys()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        const QByteArray tens = QByteArray("abcdefghij").repeated(4000);
        TEditorHost h;
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        h.Load("<rvxml version=\"1\"><p><t>Before</t></p><p><t>" + tens + "k</t></p></rvxml>");
        QTRY_VERIFY(!h.Editor()->IsLoading());
        QVERIFY(h.Edit()->isReadOnly());
        QVERIFY(h.Map->IsSingleTopicSelected());
        QCOMPARE(h.H.Selected(), h.B);
        const int styleBefore = h.B->GetFont()->GetStyle();
        const QString treeBefore = ShellTest::Tree(h.Map->GetRootTopic());
        const int undo = int(h.Map->GetExecutedCommands()->Count());
        h.SelectRange(0, 6); // "Before"
        h.Key(QKeySequence(QKeyCombination(Qt::KeyboardModifiers(mods), Qt::Key(key))));
        QCOMPARE(h.Doc()->begin().text(), QStringLiteral("Before"));
        QTextCursor inBefore(h.Doc());
        inBefore.setPosition(3);
        QCOMPARE(inBefore.charFormat().fontWeight(), int(QFont::Normal));
        QVERIFY(!inBefore.charFormat().fontItalic() && !inBefore.charFormat().fontUnderline());
        QVERIFY(!h.Editor()->IsModified());
        QCOMPARE(h.B->GetFont()->GetStyle(), styleBefore);
        QCOMPARE(ShellTest::Tree(h.Map->GetRootTopic()), treeBefore);
        QCOMPARE(int(h.Map->GetExecutedCommands()->Count()), undo);
        QVERIFY2(h.Edit()->hasFocus(), qPrintable(FocusName()));
    }

    // Ctrl+S with the caret in the editor does not save the map: the title
    // keeps its "*", no file is written and the editor keeps the keys; Ctrl+S
    // from the map then saves it with what was typed.
    void ctrlSInTheEditorSavesNothing()
    {
        TEditorHost h;
        const QString file = FDir.filePath(QStringLiteral("doc.vbrk"));
        h.H.Canvas()->setFocus();
        h.H.Ui.FileAnswers << file;
        h.H.Key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!h.Map->GetIsDirty());
        const QDateTime written = QFileInfo(file).lastModified();
        h.Load("<rvxml version=\"1\"><p><t>Stored</t></p></rvxml>");
        QTRY_VERIFY(!h.Editor()->IsLoading());
        h.Caret(h.Find(QStringLiteral("Stored")) + 6);
        QTest::keyClicks(h.Edit(), QStringLiteral(" typed"));
        ShellTest::TShellHost::Idle();
        QVERIFY(h.Editor()->IsModified() || h.Map->GetIsDirty());
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(QFileInfo(file).lastModified(), written);
        QCOMPARE(h.H.Ui.FileDialogTitles.size(), 1);
        QVERIFY2(h.Edit()->hasFocus(), qPrintable(FocusName()));
        h.Key(QKeySequence(Qt::Key_Exclam));
        QVERIFY(h.Doc()->toPlainText().contains(QStringLiteral("Stored typed!")));

        h.H.Canvas()->setFocus();
        h.H.Key(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!h.Map->GetIsDirty());
        QCOMPARE(h.H.Main->windowTitle(), QStringLiteral("[doc] - %1").arg(TmtAppPaths::AppTitle()));
        QVERIFY(h.B->Document().GetDocContent());
        QVERIFY(h.B->Document().GetDocContent()->contains("Stored typed!"));
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocEditorKeysOnShell)

#include "tst_docEditorKeysOnShell.moc"
