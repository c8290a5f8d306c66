// The insert-position and multiple-topic dialogs on the real shell: the
// position dialog proposes the caller's position, answers ipNone on Cancel
// and places a Word outline where the person chose; the multiple-topic
// dialog (Ctrl+Shift+B) takes the clipboard's text, shows the example
// outline, turns its lines into topics as one undo step, and Esc inserts
// nothing.

#include "../storage/mmDocxTestBuilder.h"
#include "BrcModalWatch.h"
#include "BrcShellHost.h"

#include "kz/widgets/KzNotificationWindow.h"
#include "shell/dialogs/InsertMultiTopicsForm.h"
#include "shell/dialogs/SelectNodeInsertPositionU.h"
#include "shell/globals/GlobalDM.h"
#include "shell/mtShellDialogsU.h"

#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <functional>

using namespace ShellTest;

namespace {

// Runs a callback on a modal dialog of type T once it is up, and Seen then tells that this
// happened. It has to be created before the call that opens the dialog, because that call does not
// return until the dialog is closed.
template <class T> using TInsertDlgWhenModal = BrcTest::TWhenModal<T>;

// Clicks the link of a link label.
void InsertDlgClickLink(QLabel* aLabel)
{
    // Six pixels from the left edge hits the start of the text; the middle of a wide label could
    // lie beyond the link.
    QTest::mouseClick(aLabel, Qt::LeftButton, Qt::NoModifier, QPoint(6, aLabel->height() / 2));
}

// The notation of Tree(): children in brackets after their parent, siblings split by commas. It is
// the example outline placed under Alpha.
const char* const kInsertDlgExampleTree
    = "Plan(Alpha(TopicA(SubtopicA_1,SubtopicA_2),TopicB(SubtopicB_1(SubtopicB_1_first,SubtopicB_1_second),"
      "SubtopicB_2),TopicC(SubtopicC_1,SubtopicC_2)))";

} // namespace

// Drives both dialogs through the real shell with mouse and keys, then compares the resulting map
// as text. Each test builds its own host and a small map, and where an action needs a target it
// selects Alpha first. A modal watcher is set up before the dialog opens; its callback reads the
// widgets, copies what it needs into locals and closes the dialog. The checks on those locals and
// on the map follow after the dialog has gone.
class TestInsertDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The clipboard outlives a single test, and the multiple-topic dialog fills its editor from
    // it, so text left by one test would show up in the next.
    void init() { QApplication::clipboard()->clear(); }

    // ipNone has no button of its own, so the dialog falls back to Above. The ampersands belong to
    // the button texts, where they mark the shortcut letter.
    void positionDialogProposes_data()
    {
        QTest::addColumn<int>("proposed");
        QTest::addColumn<QString>("checked");
        QTest::newRow("none") << int(ipNone) << "&Above";
        QTest::newRow("above") << int(ipAboveAsSibling) << "&Above";
        QTest::newRow("below") << int(ipUnderneathAsSibling) << "&Below";
        QTest::newRow("inside") << int(ipInsideAsChild) << "&Inside as child";
    }
    void positionDialogProposes()
    {
        QFETCH(int, proposed);
        QFETCH(QString, checked);
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha") });
        TmmTopic* alpha = map->GetRootTopic()->GetFirstChild();
        {
            // The inner block ends the update scope before the dialog opens.
            TmtUpdateScope scope(map);
            // Two lines on purpose: the dialog shows the target in a single line, with the break
            // turned into a space.
            alpha->SetShapeText(QStringLiteral("Two\nlines"));
        }
        QString seenChecked;
        QString seenLabel;
        // The dialog may no longer exist once the call returns, so its state is copied out here.
        TInsertDlgWhenModal<TfrmSelectNodeInsertPosition> answer([&](TfrmSelectNodeInsertPosition* d) {
            for (QRadioButton* b : { d->rbAbove(), d->rbBelow(), d->rbInside() })
                if (b->isChecked())
                    seenChecked = b->text();
            seenLabel = d->lblDestNode()->text();
            // One row is enough for the picture, so the file is written once.
            if (proposed == ipUnderneathAsSibling)
                d->grab().save(BrcTest::ShotPath(QStringLiteral("dialog_insert_position.png")));
            QTest::mouseClick(d->btnCancel(), Qt::LeftButton);
        });
        // Blocks until the callback has clicked Cancel, which must give ipNone whatever position
        // was proposed.
        const TInsertPosition result
            = h.Shell.Dialogs()->ShowSelectNodeInsertPositionDlg(alpha, TInsertPosition(proposed));
        QVERIFY(answer.Seen);
        QCOMPARE(seenChecked, checked);
        QCOMPARE(seenLabel, QStringLiteral("Target: Two lines"));
        QCOMPARE(int(result), int(ipNone));
    }

    void positionDialogAnswersTheCheckedButton()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha") });
        TmmTopic* alpha = map->GetRootTopic()->GetFirstChild();
        // The Down key moves from "Above" to "Below"; Enter is OK.
        TInsertDlgWhenModal<TfrmSelectNodeInsertPosition> below([](TfrmSelectNodeInsertPosition* d) {
            // Arrow keys move between the buttons of the active window only:
            // on a loaded machine the dialog may be shown before it is active.
            QVERIFY(QTest::qWaitForWindowActive(d));
            // The focus starts on Above, so that a single Down reaches Below.
            d->rbAbove()->setFocus();
            QTest::keyClick(d->rbAbove(), Qt::Key_Down);
            QTest::keyClick(d->rbBelow(), Qt::Key_Return);
        });
        // Above is proposed, so an answer of Below can only come from the key press.
        QCOMPARE(int(h.Shell.Dialogs()->ShowSelectNodeInsertPositionDlg(alpha, ipAboveAsSibling)),
            int(ipUnderneathAsSibling));
        QVERIFY(below.Seen);
        TInsertDlgWhenModal<TfrmSelectNodeInsertPosition> inside([](TfrmSelectNodeInsertPosition* d) {
            // Clicks near the left edge, where the mark is, since the middle of a wide radio
            // button may not react.
            QTest::mouseClick(
                d->rbInside(), Qt::LeftButton, Qt::NoModifier, QPoint(8, d->rbInside()->height() / 2));
            QTest::mouseClick(d->btnOK(), Qt::LeftButton);
        });
        QCOMPARE(int(h.Shell.Dialogs()->ShowSelectNodeInsertPositionDlg(alpha, ipAboveAsSibling)),
            int(ipInsideAsChild));
        QVERIFY(inside.Seen);
    }

    // Split and Import Word Outline into a main topic asks where the outline goes.
    void wordOutlineGoesWhereChosen_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("tree");
        QTest::newRow("above") << "above"
                               << "Plan(Chapter A(Section B),Alpha,Beta)";
        QTest::newRow("below") << "below"
                               << "Plan(Alpha,Chapter A(Section B),Beta)";
        QTest::newRow("inside") << "inside"
                                << "Plan(Alpha(Chapter A(Section B)),Beta)";
        QTest::newRow("cancel") << "cancel"
                                << "Plan(Alpha,Beta)";
    }
    void wordOutlineGoesWhereChosen()
    {
        QFETCH(QString, button);
        QFETCH(QString, tree);
        QTemporaryDir dir;
        TDocxTestBuilder d;
        d.Styles = TDocxTestBuilder::HeadingStyles();
        // A level 1 heading followed by a level 2 heading makes Section B a child of Chapter A.
        d.Body = TDocxTestBuilder::H(1, QStringLiteral("Chapter A"))
            + TDocxTestBuilder::H(2, QStringLiteral("Section B"));
        const QString file = dir.filePath(QStringLiteral("outline.docx"));
        d.Save(file);

        TShellHost h;
        TMindMap* map
            = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha"), QStringLiteral("Beta") });
        {
            TmtUpdateScope scope(map);
            // Alpha is a child of the root, so it has siblings to go above or below as well as an
            // inside.
            map->SelectSingleGlyph(map->GetRootTopic()->GetFirstChild());
        }
        h.Idle();
        // The answer to the file prompt is queued beforehand, because the action asks for the file
        // while it runs.
        h.Ui.FileAnswers << file;
        TInsertDlgWhenModal<TfrmSelectNodeInsertPosition> answer([&](TfrmSelectNodeInsertPosition* dlg) {
            if (button == QLatin1String("cancel")) {
                QTest::mouseClick(dlg->btnCancel(), Qt::LeftButton);
                return;
            }
            // Cancel has already returned, so the last branch is left for "inside" alone.
            QRadioButton* b = button == QLatin1String("above") ? dlg->rbAbove()
                : button == QLatin1String("below")             ? dlg->rbBelow()
                                                               : dlg->rbInside();
            // On the button's mark: the button is as wide as the dialog.
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(8, b->height() / 2));
            // Confirms that the click hit the mark; otherwise OK would answer with the proposed
            // position and hide the miss.
            QVERIFY(b->isChecked());
            QTest::mouseClick(dlg->btnOK(), Qt::LeftButton);
        });
        h.Act("actSplitAndImportWordDocOutline")->trigger();
        h.Idle();
        // Holds for the cancel row too: the dialog must have appeared, not merely left the map
        // unchanged.
        QVERIFY(answer.Seen);
        QCOMPARE(Tree(map->GetRootTopic()), tree);
    }

    void multiTopicsFromTheExample()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha") });
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic()->GetFirstChild());
        }
        h.Idle();
        // The selected topic is what the new ones go under, and the action has to be enabled for
        // it.
        QVERIFY(h.Act("actInsertMultiSubTopics")->isEnabled());
        QString editorText;
        QString selected;
        TInsertDlgWhenModal<TfrmInsertMultiTopics> answer([&](TfrmInsertMultiTopics* d) {
            QVERIFY(d->edtCaptions()->toPlainText().isEmpty()); // nothing on the clipboard
            InsertDlgClickLink(d->lblExample());
            // Text and selection are read before OK, while the editor still exists.
            editorText = d->edtCaptions()->toPlainText();
            selected = d->edtCaptions()->textCursor().selectedText();
            d->grab().save(BrcTest::ShotPath(QStringLiteral("dialog_insert_multi_topics.png")));
            QTest::mouseClick(d->btnOK(), Qt::LeftButton);
        });
        // The shortcut is sent as a real key press, so the canvas needs the focus first.
        h.Canvas()->setFocus();
        h.Key(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        // Keeps the event loop running until the dialog has been handled, in case it opens only
        // after the key press returns.
        QTRY_VERIFY(answer.Seen);
        h.Idle();
        // The number of leading tabs is the depth: none for TopicA, one for SubtopicB_1, two for
        // SubtopicB_1_first. The line break at the end makes no extra topic.
        QCOMPARE(editorText,
            QStringLiteral(
                "TopicA\n\tSubtopicA_1\n\tSubtopicA_2\nTopicB\n\tSubtopicB_1\n\t\tSubtopicB_1_first\n"
                "\t\tSubtopicB_1_second\n\tSubtopicB_2\nTopicC\n\tSubtopicC_1\n\tSubtopicC_2\n"));
        // Only the lengths are compared: a selection holds U+2029 where the text has a line break,
        // one character for one, so the contents differ but the sizes agree.
        QCOMPARE(selected.size(), editorText.size()); // all of it selected
        QCOMPARE(Tree(map->GetRootTopic()), QString::fromLatin1(kInsertDlgExampleTree));
        h.Main->grab().save(BrcTest::ShotPath(QStringLiteral("shell_multi_topics_inserted.png")));
        // The main window must be active again after the dialog, as the undo key below goes to it.
        QCOMPARE(QApplication::activeWindow(), h.Main);
        h.Canvas()->setFocus();
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        // A single Ctrl+Z removes all eleven topics, which shows that they were inserted as one
        // undo step.
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Plan(Alpha)"));
    }

    void multiTopicsTakeTheClipboardText()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha") });
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic()->GetFirstChild());
        }
        h.Idle();
        // Set before the action runs, since the dialog takes the text as it opens.
        QApplication::clipboard()->setText(QStringLiteral("One\n\tTwo\nThree"));
        h.Idle();
        QString selected;
        QString alert;
        TInsertDlgWhenModal<TfrmInsertMultiTopics> answer([&](TfrmInsertMultiTopics* d) {
            selected = d->edtCaptions()->textCursor().selectedText();
            // The alert is read while the dialog is up. Without a module or an alert the string
            // stays empty, and the check below fails.
            if (TdmGlobal* g = TdmGlobal::Instance(); g && g->LastAlert())
                alert = g->LastAlert()->MsgLabel()->text();
            QTest::mouseClick(d->btnOK(), Qt::LeftButton);
        });
        h.Act("actInsertMultiSubTopics")->trigger();
        QTRY_VERIFY(answer.Seen);
        h.Idle();
        // The selection shows line breaks as paragraph separators.
        QCOMPARE(selected, QStringLiteral("One\u2029\tTwo\u2029Three"));
        // Only the end is compared, because an alert's label starts with its header line.
        QVERIFY2(alert.endsWith(QStringLiteral("Text in the clipboard has been pasted into the editor.")),
            qPrintable(alert));
        // One and Three have no tab and become children of Alpha; Two, with one tab, goes under
        // One.
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Plan(Alpha(One(Two),Three))"));
    }

    // A line of the list holds what a caption's editor takes in a line
    // (40,000 characters): the clipboard's longer line is cut, a key that
    // would lengthen a full line is refused, a paste takes what fits, and
    // the topics made hold exactly what the editor showed.
    void multiTopicsHoldEachLineToACaptionsLength()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha") });
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic()->GetFirstChild());
        }
        h.Idle();
        // 10,000 characters over the limit, so the cut is plain to see.
        const QString longLine(50000, u'x');
        // The long line stands between two short ones, so the test also shows that its neighbours
        // survive the cut. It is block 1, counted from 0.
        QApplication::clipboard()->setText(QStringLiteral("Short\n") + longLine + QStringLiteral("\nLast"));
        h.Idle();
        QStringList shown;
        // Stays at -1 if the callback never runs, which the check for at least one toast then
        // catches.
        qsizetype toastsAtStart = -1;
        TInsertDlgWhenModal<TfrmInsertMultiTopics> answer([&](TfrmInsertMultiTopics* d) {
            QPlainTextEdit* edit = d->edtCaptions();
            // Counted before any key is sent, so the toasts of the opening cut are kept apart from
            // those that follow.
            toastsAtStart = h.Ui.Toasts.size();
            QTextCursor c = edit->textCursor();
            // The end of the full line: "y" does not go in.
            c.setPosition(edit->document()->findBlockByNumber(1).position() + 40000);
            // textCursor() hands out a copy, so moving it has no effect on the editor until it is
            // set back.
            edit->setTextCursor(c);
            QTest::keyClicks(edit, QStringLiteral("y"));
            // The last line takes keys.
            c.movePosition(QTextCursor::End);
            edit->setTextCursor(c);
            QTest::keyClicks(edit, QStringLiteral("z"));
            // A paste of a longer line on a new line: 40,000 characters of it.
            QTest::keyClick(edit, Qt::Key_Return);
            // Replaces the clipboard while the dialog is open, so that Ctrl+V pastes this line;
            // 5,000 of its characters do not fit.
            QApplication::clipboard()->setText(QString(45000, u'w'));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            shown = edit->toPlainText().split(u'\n');
            QTest::mouseClick(d->btnOK(), Qt::LeftButton);
        });
        h.Act("actInsertMultiSubTopics")->trigger();
        QTRY_VERIFY(answer.Seen);
        h.Idle();
        QCOMPARE(shown,
            QStringList({ QStringLiteral("Short"), QString(40000, u'x'), QStringLiteral("Lastz"),
                QString(40000, u'w') }));
        // The cut at the start, the refused key and the cut paste were told.
        QVERIFY(toastsAtStart >= 1);
        // Two more: one for the refused y and one for the shortened paste. The accepted z and the
        // Return raise none.
        QCOMPARE(h.Ui.Toasts.size(), toastsAtStart + 2);
        QVERIFY2(
            h.Ui.Toasts.last().Msg.contains(QStringLiteral("40000")), qPrintable(h.Ui.Toasts.last().Msg));
        const TmmTopic* alpha = map->GetRootTopic()->GetFirstChild();
        QStringList captions;
        // Walks Alpha's children in order. GetText() gives a caption in pieces, which are joined
        // without a separator to compare the bare characters.
        for (const TmmTopic* t = alpha->GetFirstChild(); t; t = t->GetNextSibling())
            captions << t->GetText().join(QString());
        QCOMPARE(captions, shown);
    }

    void importAFileFillsTheEditor()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("outline.txt"));
        {
            // The block closes the file, and so writes it out, before the dialog reads it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The bytes C3 A9 are the UTF-8 form of é, and there is no byte order mark, so the
            // import must read UTF-8 without that hint.
            f.write("Caf\xc3\xa9\n\tMenu\n");
        }
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha") });
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic()->GetFirstChild());
        }
        h.Idle();
        h.Ui.FileAnswers << file;
        QString editorText;
        TInsertDlgWhenModal<TfrmInsertMultiTopics> answer([&](TfrmInsertMultiTopics* d) {
            // The link asks for a file and receives the answer queued above.
            InsertDlgClickLink(d->lblImport());
            editorText = d->edtCaptions()->toPlainText();
            QTest::mouseClick(d->btnOK(), Qt::LeftButton);
        });
        h.Act("actInsertMultiSubTopics")->trigger();
        QTRY_VERIFY(answer.Seen);
        h.Idle();
        QCOMPARE(editorText, QStringLiteral("Caf\u00e9\n\tMenu\n"));
        // The accent has to survive into the caption, and the final line break must not add an
        // empty topic.
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Plan(Alpha(Caf\u00e9(Menu)))"));
    }

    void escInsertsNothing()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha") });
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic()->GetFirstChild());
        }
        h.Idle();
        TInsertDlgWhenModal<TfrmInsertMultiTopics> answer([&](TfrmInsertMultiTopics* d) {
            // Typed text gives the dialog something it could insert; with an empty editor an
            // unchanged map would prove nothing.
            QTest::keyClicks(d->edtCaptions(), QStringLiteral("Typed"));
            // Sent to the editor, which has to let Esc through to the dialog for it to close.
            QTest::keyClick(d->edtCaptions(), Qt::Key_Escape);
        });
        h.Act("actInsertMultiSubTopics")->trigger();
        QTRY_VERIFY(answer.Seen);
        h.Idle();
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Plan(Alpha)"));
    }
};

// Supplies the program's main for this class. The moc include below it is needed because a class
// with Q_OBJECT is defined in a source file instead of a header.
BRC_TEST_MAIN_WIDGETS(TestInsertDialogs)
#include "tst_InsertDialogs.moc"
