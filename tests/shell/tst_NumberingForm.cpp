// The numbering dialog: its grid follows "Level to Apply" and the predefined
// schemes, its format string has four fields per level (also for "No
// separator"), "Remove Numbering" closes with OK; and Format > Numbering on
// the real shell numbers the selected topic's sub-topics, or removes the
// numbering, each as one undo step.

#include "BrcShellHost.h"

#include "BrcModalWatch.h"

#include "shell/dialogs/NumberingForm.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <functional>

using namespace ShellTest;

namespace {

using TNumberingWhenModal = BrcTest::TWhenModal<TfrmNumbering>;

// Chooses the predefined scheme at aIndex with the Down key from the empty list.
void NumberingChooseScheme(TfrmNumbering& aDlg, int aIndex)
{
    // The list starts with nothing chosen, so the first Down lands on index 0 and aIndex + 1
    // presses are needed: ten for scheme 9. This works on a freshly opened dialog only, since a
    // second call would go on from the current entry.
    aDlg.cmbSchema()->setFocus();
    for (int i = 0; i <= aIndex; ++i)
        QTest::keyClick(aDlg.cmbSchema(), Qt::Key_Down);
}

// Types aLevels into "Level to Apply".
void NumberingTypeLevels(TfrmNumbering& aDlg, int aLevels)
{
    // The old number is selected first so that typing replaces it. The tests pass single digits,
    // so the grid changes just once per call; a number such as 10 would pass through 1.
    aDlg.spinLevel()->setFocus();
    QTest::keyClick(aDlg.spinLevel(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(aDlg.spinLevel(), QString::number(aLevels));
}

// A missing topic gives the same empty text as one without a number. An empty result is therefore
// no proof that the topic exists.
QString NumberOf(const TmmTopic* aTopic)
{
    return aTopic ? aTopic->Numbering().GetNumberingString() : QString();
}

} // namespace

// Most of these tests show the dialog without a modal loop and work it directly. The last one
// opens it through the menu action, where it is modal and a watcher created beforehand has to
// answer it.
class TestNumberingForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void okAtOnceGivesOneLevelOfArabicWithPeriod()
    {
        TfrmNumbering dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.grdSettings()->rowCount(), 1);
        QCOMPARE(dlg.TypeText(0), QStringLiteral("1, 2, 3"));
        QCOMPARE(dlg.SeparatorText(0), QStringLiteral(". Period"));
        dlg.grab().save(BrcTest::ShotPath(QStringLiteral("dialog_numbering_open.png")));
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
        // OK gives 1 and Escape gives 2, as escCancels shows. The second is not QDialog::Rejected,
        // which is 0, so the results are compared as plain numbers.
        QCOMPARE(dlg.result(), 1);
        QVERIFY(!dlg.IsRemoveNumbering());
        // A line holds the level, the number of the type, a field that is empty in these tests,
        // and the separator. Each line ends in CR LF, the last one included.
        QCOMPARE(dlg.GetNumberingFormatString(), QStringLiteral("1;1;;.\r\n"));
    }

    void schemeThenLevels_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<QString>("schemeText");
        QTest::addColumn<int>("levels");
        QTest::addColumn<QString>("format");
        QTest::newRow("roman lower with parenthesis, 3 levels")
            << 9 << "i)i)i)i)i)i)i)i)i)i)" << 3 << "1;5;;)\r\n2;5;;)\r\n3;5;;)\r\n";
        QTest::newRow("mixed cut to 2") << 11 << "1.A.a.1.1.1.1.1.1.1." << 2 << "1;1;;.\r\n2;2;;.\r\n";
        QTest::newRow("five kinds, 5 levels")
            << 10 << "1.A.a.I.i.1.A.a.I.i." << 5 << "1;1;;.\r\n2;2;;.\r\n3;3;;.\r\n4;4;;.\r\n5;5;;.\r\n";
        QTest::newRow("upper letters with parenthesis, 1 level")
            << 3 << "A)A)A)A)A)A)A)A)A)A)" << 1 << "1;2;;)\r\n";
    }
    void schemeThenLevels()
    {
        QFETCH(int, scheme);
        QFETCH(QString, schemeText);
        QFETCH(int, levels);
        QFETCH(QString, format);
        TfrmNumbering dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The scheme is chosen before the level is typed, because choosing one sets the level to
        // 10 and would overwrite a number typed earlier.
        NumberingChooseScheme(dlg, scheme);
        // Schemes are picked by position, so the text is checked as well; a list put in another
        // order fails here and not in the format below.
        QCOMPARE(dlg.cmbSchema()->currentText(), schemeText);
        QCOMPARE(dlg.spinLevel()->value(), 10);
        QCOMPARE(dlg.grdSettings()->rowCount(), 10);
        NumberingTypeLevels(dlg, levels);
        QCOMPARE(dlg.grdSettings()->rowCount(), levels);
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
        QCOMPARE(dlg.result(), 1);
        QCOMPARE(dlg.GetNumberingFormatString(), format);
    }

    void romanSchemeFillsTenRows()
    {
        TfrmNumbering dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        NumberingChooseScheme(dlg, 9);
        QCOMPARE(dlg.grdSettings()->rowCount(), 10);
        for (int row = 0; row < 10; ++row) {
            QCOMPARE(dlg.grdSettings()->item(row, 0)->text(), QString::number(row + 1));
            // The blank at the end is part of this type's text, and the comparison is exact.
            QCOMPARE(dlg.TypeText(row), QStringLiteral("i, ii, iii "));
            QCOMPARE(dlg.SeparatorText(row), QStringLiteral(") Right parenthesis"));
        }
        dlg.grab().save(BrcTest::ShotPath(QStringLiteral("dialog_numbering_scheme.png")));
        // More levels again: the new rows start as "1, 2, 3" with a period.
        NumberingTypeLevels(dlg, 3);
        QCOMPARE(dlg.grdSettings()->rowCount(), 3);
        QCOMPARE(dlg.TypeText(2), QStringLiteral("i, ii, iii "));
        // Rows cut off are forgotten: going from 10 to 3 and back to 4 gives a fourth row with the
        // default, not the scheme's roman one, while the three rows that stayed keep theirs.
        NumberingTypeLevels(dlg, 4);
        QCOMPARE(dlg.TypeText(2), QStringLiteral("i, ii, iii "));
        QCOMPARE(dlg.TypeText(3), QStringLiteral("1, 2, 3"));
        QCOMPARE(dlg.SeparatorText(3), QStringLiteral(". Period"));
    }

    void cellsAreChosenFromTheirLists()
    {
        TfrmNumbering dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        NumberingTypeLevels(dlg, 2);
        QTableWidget* grid = dlg.grdSettings();
        // Row 1: "No separator" (the first item) from the separator's list.
        grid->setFocus();
        // Columns are counted from 0: the level, the type and the separator. Rows are too, so the
        // "Row 1" of the comment is index 0.
        grid->setCurrentCell(0, 2);
        QTest::keyClick(grid, Qt::Key_F2);
        // F2 opens the cell's editor and gives it the focus, so the focused widget is the
        // drop-down list. If no editor opened, the cast gives null and the test stops at the next
        // line.
        auto* editor = qobject_cast<QComboBox*>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->count(), 12);
        QTest::keyClick(editor, Qt::Key_Home);
        // Return closes the editor and hands the choice to the cell, whose text is read right
        // after.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(dlg.SeparatorText(0), QStringLiteral("No separator"));
        // Row 2: "I, II, III" from the type's list.
        grid->setFocus();
        grid->setCurrentCell(1, 1);
        QTest::keyClick(grid, Qt::Key_F2);
        // The editor is fetched anew, as the earlier pointer belongs to an editor that has been
        // closed.
        editor = qobject_cast<QComboBox*>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->count(), 5);
        // A new row starts at "1, 2, 3", the first of the five types, so three steps down reach
        // the fourth, which is written as 4 in the format string.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(editor, Qt::Key_Down);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(dlg.TypeText(1), QStringLiteral("I, II, III"));
        dlg.grab().save(BrcTest::ShotPath(QStringLiteral("dialog_numbering_cells.png")));
        // Four fields on every line, the empty separator included.
        QCOMPARE(dlg.GetNumberingFormatString(), QStringLiteral("1;1;;\r\n2;4;;.\r\n"));
    }

    void removeNumberingClosesWithOk()
    {
        TfrmNumbering dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::mouseClick(dlg.btnRemoveNumbering(), Qt::LeftButton);
        // The result is the same as for OK, so a caller has to ask IsRemoveNumbering to tell the
        // two apart.
        QCOMPARE(dlg.result(), 1);
        QVERIFY(dlg.IsRemoveNumbering());
    }

    void escCancels()
    {
        TfrmNumbering dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // A scheme is chosen first, so that Escape is pressed in a list which has the focus and a
        // changed value, and must still close the dialog.
        NumberingChooseScheme(dlg, 0);
        QTest::keyClick(dlg.cmbSchema(), Qt::Key_Escape);
        QCOMPARE(dlg.result(), 2);
        QVERIFY(!dlg.IsRemoveNumbering());
    }

    // Format > Numbering on the real shell.
    void numberingCommandOnTheShell()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"),
            { QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma") });
        QVERIFY(map);
        TmmTopic* root = map->GetRootTopic();
        {
            // The selection is made in a block of its own, so the update scope has ended before
            // the shell is left to settle and the action's state is read.
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(root);
        }
        h.Idle();
        QAction* act = h.Act("actFormatNumbering");
        QVERIFY(act->isEnabled());
        QVERIFY(act->isVisible());

        // Cancel changes nothing.
        TNumberingWhenModal cancel([](TfrmNumbering* d) { d->btnCancel()->click(); });
        act->trigger();
        QTRY_VERIFY(cancel.Seen);
        h.Idle();
        QCOMPARE(NumberOf(root->GetFirstChild()), QString());

        // Lower roman numerals with a right parenthesis.
        TNumberingWhenModal roman([](TfrmNumbering* d) {
            // The scheme's ten levels are left as they are, although the map has just one level
            // below the root.
            NumberingChooseScheme(*d, 9);
            d->btnOK()->click();
        });
        act->trigger();
        QTRY_VERIFY(roman.Seen);
        h.Idle();
        const TmmTopic* alpha = root->GetFirstChild();
        // The topic's text includes the separator and a blank after it, which keeps the number
        // apart from the title.
        QCOMPARE(NumberOf(alpha), QStringLiteral("i) "));
        QCOMPARE(NumberOf(alpha->GetNextSibling()), QStringLiteral("ii) "));
        QCOMPARE(NumberOf(alpha->GetNextSibling()->GetNextSibling()), QStringLiteral("iii) "));
        h.Main->grab().save(BrcTest::ShotPath(QStringLiteral("shell_numbering_roman.png")));

        // Remove Numbering: the numbers go away; one Ctrl+Z brings them back.
        TNumberingWhenModal remove([](TfrmNumbering* d) { d->btnRemoveNumbering()->click(); });
        act->trigger();
        QTRY_VERIFY(remove.Seen);
        h.Idle();
        // The first child is fetched again from the root, so the check does not lean on the
        // pointer taken before the command.
        QCOMPARE(NumberOf(root->GetFirstChild()), QString());
        QCOMPARE(NumberOf(root->GetFirstChild()->GetNextSibling()), QString());
        h.Main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        h.Canvas()->setFocus();
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        // Two topics get their numbers back from a single key press, so the removal was recorded
        // as one step and not as one per topic.
        QCOMPARE(NumberOf(root->GetFirstChild()), QStringLiteral("i) "));
        QCOMPARE(NumberOf(root->GetFirstChild()->GetNextSibling()), QStringLiteral("ii) "));
    }
};

// As the test class is defined right here, its moc output is included after it.
BRC_TEST_MAIN_WIDGETS(TestNumberingForm)
#include "tst_NumberingForm.moc"
