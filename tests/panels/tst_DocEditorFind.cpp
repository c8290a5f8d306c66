// Find and Replace of the topic document editor, as a person uses them:
// Ctrl+F and Ctrl+H on the editor, typing into the dialog and pressing Enter
// or its buttons.

#include "BrcTest.h"
#include "DocEditorFixture.h"

#include "kz/mtUiServices.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/notes/NotesFindDialog.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

namespace {

struct TFindFixture : TDocEditorFixture {
    TFindFixture()
        : TDocEditorFixture(QSize(900, 500))
    {
        Edit()->setFocus();
    }
    // Ctrl+F (or Ctrl+H) in the editor: the dialog, shown.
    TfrmNotesFindDialog* Open(bool aReplace)
    {
        QTest::keyClick(Edit(), aReplace ? Qt::Key_H : Qt::Key_F, Qt::ControlModifier);
        auto* dlg = Editor->findChild<TfrmNotesFindDialog*>();
        return dlg && dlg->isVisible() ? dlg : nullptr;
    }
    void Type(TfrmNotesFindDialog* aDlg, const char* aBox, const QString& aText)
    {
        auto* box = aDlg->findChild<QLineEdit*>(QLatin1String(aBox));
        box->selectAll();
        QTest::keyClicks(box, aText);
    }
    QString Selected() const { return Edit()->textCursor().selectedText(); }
};

} // namespace

class TestDocEditorFind : public QObject {
    Q_OBJECT
    TmtScriptedUiService FUi;
    std::unique_ptr<TmtUiServiceGuard> FGuard;

private Q_SLOTS:
    void initTestCase() { FGuard = std::make_unique<TmtUiServiceGuard>(&FUi); }
    void init()
    {
        FUi.Messages.clear();
        FUi.Toasts.clear();
    }

    // Enter in the search box finds the next match and keeps the dialog open.
    void enterFinds()
    {
        TFindFixture f;
        QTest::keyClicks(f.Edit(), QStringLiteral("one two one two"));
        f.Edit()->moveCursor(QTextCursor::Start);
        TfrmNotesFindDialog* dlg = f.Open(false);
        QVERIFY(dlg);
        f.Type(dlg, "edtFind", QStringLiteral("two"));
        auto* box = dlg->findChild<QLineEdit*>(QStringLiteral("edtFind"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(dlg->isVisible());
        QCOMPARE(f.Edit()->textCursor().selectionStart(), 4);
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(dlg->isVisible());
        QCOMPARE(f.Edit()->textCursor().selectionStart(), 12);
        // Also after the focus visited another button of the dialog.
        QPushButton* close = nullptr;
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Close"))
                close = b;
        QVERIFY(close);
        close->setFocus();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(dlg->isVisible());
        QCOMPARE(f.Edit()->textCursor().selectionStart(), 4);
        QVERIFY(FUi.Messages.isEmpty());
    }

    // Past the last match the search goes on from the start; only a text
    // that is nowhere in the document is reported, in plain English.
    void findWrapsAround()
    {
        TFindFixture f;
        QTest::keyClicks(f.Edit(), QStringLiteral("alpha beta gamma"));
        TfrmNotesFindDialog* dlg = f.Open(false);
        QVERIFY(dlg);
        f.Type(dlg, "edtFind", QStringLiteral("alpha"));
        QTest::mouseClick(dlg->FindButton(), Qt::LeftButton);
        QCOMPARE(f.Selected(), QStringLiteral("alpha"));
        QCOMPARE(f.Edit()->textCursor().selectionStart(), 0);
        QVERIFY(FUi.Messages.isEmpty());
        QCOMPARE(FUi.Toasts.size(), 1);
        QCOMPARE(FUi.Toasts[0].Msg,
            QStringLiteral("The search reached the end of the document and went on from the beginning."));
        // F3 in the editor: the same match again, from the start.
        f.Edit()->setFocus();
        QTest::keyClick(f.Edit(), Qt::Key_F3);
        QCOMPARE(f.Edit()->textCursor().selectionStart(), 0);

        f.Type(dlg, "edtFind", QStringLiteral("zebra"));
        QTest::mouseClick(dlg->FindButton(), Qt::LeftButton);
        QCOMPARE(FUi.Messages.size(), 1);
        QCOMPARE(FUi.Messages[0].Text, QStringLiteral("Cannot find \"zebra\"."));
        QCOMPARE(f.Selected(), QStringLiteral("alpha"));
    }

    // Replace All says how many it replaced, as one undo step.
    void replaceAllCounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("three") << QStringLiteral("cat and cat and cat")
                               << QStringLiteral("3 replacements were made.");
        QTest::newRow("one") << QStringLiteral("cat and dog") << QStringLiteral("1 replacement was made.");
    }
    void replaceAllCounts()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        TFindFixture f;
        QTest::keyClicks(f.Edit(), text);
        TfrmNotesFindDialog* dlg = f.Open(true);
        QVERIFY(dlg);
        f.Type(dlg, "edtFind", QStringLiteral("cat"));
        f.Type(dlg, "edtReplace", QStringLiteral("cow"));
        QTest::mouseClick(dlg->ReplaceAllButton(), Qt::LeftButton);
        QCOMPARE(
            f.Edit()->toPlainText(), QString(text).replace(QStringLiteral("cat"), QStringLiteral("cow")));
        QCOMPARE(FUi.Messages.size(), 1);
        QCOMPARE(FUi.Messages[0].Text, message);
        f.Edit()->setFocus();
        QTest::keyClick(f.Edit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.Edit()->toPlainText(), text);
    }

    // Find and Replace show the same dialog, as large each time it opens,
    // every button whole; wide enough for its title.
    void dialogKeepsItsSize()
    {
        TFindFixture f;
        QTest::keyClicks(f.Edit(), QStringLiteral("some text"));
        TfrmNotesFindDialog* dlg = f.Open(false);
        QVERIFY(dlg);
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        const QSize find = dlg->size();
        dlg->close();
        QVERIFY(f.Open(true));
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        QCOMPARE(dlg->size(), find);
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->isVisible())
                QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        dlg->grab().save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("docedit_replace.png")));
        dlg->close();
        QVERIFY(f.Open(false));
        QCOMPARE(dlg->size(), find);
        // Room for the title beside a window manager's three buttons.
        QVERIFY(dlg->width() >= dlg->fontMetrics().horizontalAdvance(QStringLiteral("Replace")) + 150);
        dlg->grab().save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("docedit_find.png")));
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocEditorFind)
#include "tst_DocEditorFind.moc"
