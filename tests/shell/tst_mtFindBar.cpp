// The find bar in a real main window: incremental search from the second
// character, wrapping with its alerts, the error colour of a failed search,
// the keys that belong to the box, closing.

#include "BrcShellHost.h"

#include "kz/widgets/KzNotificationWindow.h"
#include "shell/globals/GlobalDM.h"

#include "common/MyUtilsLang.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtPanelIntfU.h"
#include "model/types/mtColorU.h"
#include "shell/SearchMapForm.h"
#include "view/base/AppSkinsU.h"

#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QLocale>

using namespace ShellTest;

namespace {

// The notes sidebar as the find bar sees it: an editor loaded with the
// selected topic's plain notes.
class TFakeNotes : public INotesSidebar, public IAppSidebars, public ImtEditControl {
public:
    QString Text;
    // -1 is no valid text position, so a test can tell "nothing was selected" from a match at
    // position 0.
    int SelStart = -1, SelLength = 0;
    void SetTopic(TmmTopic*) override { }
    void ReadNotesFromSelectedTopic(bool) override
    {
        // The text is fetched anew from the last selected topic; with no topic selected it becomes
        // empty, so no earlier topic's notes linger.
        const TmmTopic* t = TmtApp::Instance().GetLastSelectedTopic();
        Text = t ? t->GetExtraNotesText() : QString();
    }
    void AppendStringToNotes(const QString&) override { }
    bool PasteFromClipboard() override { return false; }
    // One object plays the sidebars, the notes sidebar and its editor. NotesSidebar() and this
    // method both return the object itself, so whichever interface the program goes through, it
    // ends at the same Text and selection fields.
    ImtEditControl* NotesEditor() override { return this; }
    IMindMapViewObserver* GetSidebarObserver(TmtSidebarKind) override { return nullptr; }
    INotesSidebar* NotesSidebar() override { return this; }
    QString GetText() const override { return Text; }
    int GetSelStart() const override { return SelStart; }
    int GetSelLength() const override { return SelLength; }
    // Only records the range, with no clamping to Text, so a test sees exactly what the program
    // asked for.
    void SetSelection(int aStart, int aLength) override
    {
        SelStart = aStart;
        SelLength = aLength;
    }
    void SelectAll() override { }
    void ReplaceSelection(const QString&) override { }
};

} // namespace

// Each test builds its own TShellHost and map, opens the bar with OpenBar, feeds it through Type
// or real keys, and then reads the result from the map's selection and the bar's state. No map or
// bar is carried from one test to the next.
class TestFindBar : public QObject {
    Q_OBJECT

    // Ten main topics; the 2nd and the 4th hold "needle".
    static QStringList TenTopics()
    {
        QStringList c;
        // The number keeps captions distinct: i = 2 gives "needle 2" and i = 3 gives "topic 3", so
        // a caption alone tells which match was reached.
        for (int i = 1; i <= 10; ++i)
            c << (i == 2 || i == 4 ? QStringLiteral("needle %1").arg(i) : QStringLiteral("topic %1").arg(i));
        return c;
    }

    // The returned pointer is good only until the bar closes, because closing destroys the form.
    // Call this again after a close instead of keeping the old pointer.
    static TfrmSearchMap* OpenBar(TShellHost& h)
    {
        h.Cntr()->ToggleInplaceSearchMode(true);
        TShellHost::Idle();
        return h.Cntr()->SearchMapForm();
    }

    static void Type(TShellHost& h, const QString& aText)
    {
        // Sends one key per character to the box itself, so the incremental search sees every
        // intermediate text. The characters add to what the box already holds, and a bar must be
        // open.
        QTest::keyClicks(h.Cntr()->SearchMapForm()->edtFind(), aText);
        TShellHost::Idle();
    }

private Q_SLOTS:
    void nextWrapsWithAlertAndPreviousMirrors()
    {
        TShellHost h;
        h.NewMapWith(QStringLiteral("Center"), TenTopics());
        TfrmSearchMap* bar = OpenBar(h);
        QVERIFY(bar && bar->isVisible());
        QVERIFY(bar->edtFind()->hasFocus());
        QCOMPARE(bar->TopicCount(), 11); // the central topic and its ten

        Type(h, QStringLiteral("n"));
        QCOMPARE(bar->CurrentIndex(), -1); // one character does not search
        QCOMPARE(Caption(h.Selected()), QStringLiteral("topic 10"));
        Type(h, QStringLiteral("eedle"));
        QCOMPARE(Caption(h.Selected()), QStringLiteral("needle 2"));

        h.Key(Qt::Key_F3);
        QCOMPARE(Caption(h.Selected()), QStringLiteral("needle 4"));
        // The wrap is told by the global data module's alert.
        TdmGlobal* global = h.Shell.GlobalData();
        // Has to come before the click: it shows that neither typing nor the step from "needle 2"
        // to "needle 4" raised an alert, so the one found below comes from the wrap.
        QVERIFY(!global->LastAlert());
        bar->btnNext()->click();
        TShellHost::Idle();
        QCOMPARE(Caption(h.Selected()), QStringLiteral("needle 2"));
        QVERIFY(global->LastAlert());
        QCOMPARE(global->LastAlert()->MsgLabel()->text(),
            QStringLiteral("Information\nSearch reached end of map, start from map beginning"));
        QVERIFY(bar->edtFind()->hasFocus());

        // Nothing before "needle 2" matches, so going back wraps to the last match, "needle 4",
        // and the newest alert is now the one for the other direction.
        bar->btnPrev()->click();
        TShellHost::Idle();
        QCOMPARE(Caption(h.Selected()), QStringLiteral("needle 4"));
        QCOMPARE(global->LastAlert()->MsgLabel()->text(),
            QStringLiteral("Information\nSearch reached beginning of map, start from map ending"));
        QVERIFY(!bar->ShowsError());
    }

    void noMatchShowsErrorColourAndKeepsSelection()
    {
        TShellHost h;
        h.NewMapWith(QStringLiteral("Center"), TenTopics());
        TfrmSearchMap* bar = OpenBar(h);
        Type(h, QStringLiteral("needle"));
        TmmTopic* selected = h.Selected();
        QCOMPARE(Caption(selected), QStringLiteral("needle 2"));
        // The box now reads "needlexyz", which no caption contains.
        Type(h, QStringLiteral("xyz"));
        QVERIFY(bar->ShowsError());
        QCOMPARE(h.Selected(), selected);
        // Together with the pointer comparison this shows that a failed search neither moves,
        // clears nor extends the selection.
        QCOMPARE(h.Map()->GetSelectedGlyphs()->Count(), 1);
        // What is drawn: the box's background is the skin's error colour.
        const QColor error = WinColorToQColor(TAppSkin::Inst().GetBackColorForErrorStateEditBox());
        const QImage shot = bar->edtFind()->grab().toImage();
        // Samples near the right end at mid height, where the short text leaves the background
        // bare.
        const QColor drawn = shot.pixelColor(shot.width() - 40, shot.height() / 2);
        // Allows a difference of up to 23 per channel; for an error red of 255, a drawn 232 passes
        // and 231 fails.
        QVERIFY2(qAbs(drawn.red() - error.red()) < 24 && qAbs(drawn.green() - error.green()) < 24
                && qAbs(drawn.blue() - error.blue()) < 24,
            qPrintable(drawn.name() + QStringLiteral(" vs ") + error.name()));
        // Clearing the box gives the normal colour back.
        bar->edtFind()->clear();
        TShellHost::Idle();
        QVERIFY(!bar->ShowsError());
    }

    void caseAndFoldedOptions()
    {
        TShellHost h;
        h.NewMapWith(QStringLiteral("Center"), { QStringLiteral("Apple"), QStringLiteral("pineapple") });
        TfrmSearchMap* bar = OpenBar(h);
        bar->chkCaseSensitive()->click();
        QVERIFY(bar->edtFind()->hasFocus());
        Type(h, QStringLiteral("apple"));
        // "Apple" comes first in the map, so landing on "pineapple" shows that the capital A was
        // told apart.
        QCOMPARE(Caption(h.Selected()), QStringLiteral("pineapple"));
        bar->chkCaseSensitive()->click();
        h.Key(Qt::Key_F3);
        QCOMPARE(Caption(h.Selected()), QStringLiteral("Apple")); // wrapped, any case
    }

    void boxKeysStayInTheBoxAndEscCloses()
    {
        TShellHost h;
        h.NewMapWith(QStringLiteral("Center"), { QStringLiteral("one"), QStringLiteral("two") });
        TfrmSearchMap* bar = OpenBar(h);
        Type(h, QStringLiteral("tw"));
        const int topics = h.Map()->GetRootTopic()->GetChildCount(false);
        h.Key(Qt::Key_Return); // searches; does not insert a sibling
        h.Key(Qt::Key_Insert);
        h.Key(Qt::Key_Delete);
        QCOMPARE(h.Map()->GetRootTopic()->GetChildCount(false), topics);
        QCOMPARE(Caption(h.Selected()), QStringLiteral("two"));

        // QPointer turns null when the form is destroyed, so the test can wait for that without
        // touching a dead object.
        QPointer<TfrmSearchMap> gone = bar;
        h.Key(Qt::Key_Escape);
        QTRY_VERIFY(gone.isNull());
        QVERIFY(!h.Cntr()->IsSearchingMap());
        QVERIFY(h.Canvas()->hasFocus());
    }

    void findCommandsOpenTheBar()
    {
        TShellHost h;
        h.NewMapWith(QStringLiteral("Center"), TenTopics());
        h.Key(Qt::Key_F, Qt::ControlModifier); // Find
        QVERIFY(h.Cntr()->IsSearchingMap());
        QVERIFY(h.Cntr()->SearchMapForm()->edtFind()->hasFocus());
        Type(h, QStringLiteral("needle"));
        h.Key(Qt::Key_Escape);
        QTRY_VERIFY(!h.Cntr()->SearchMapForm());
        QVERIFY(h.Canvas()->hasFocus());
        h.Key(Qt::Key_F3); // Find Next without a bar opens a new one
        QVERIFY(h.Cntr()->IsSearchingMap());
        // The new bar starts empty; "needle" from the closed one is not carried over.
        QCOMPARE(h.Cntr()->SearchMapForm()->edtFind()->text(), QString());
    }

    void notesMatchSelectsTheTextInTheNotes()
    {
        TShellHost h;
        TFakeNotes notes;
        TMindMap* map
            = h.NewMapWith(QStringLiteral("Center"), { QStringLiteral("one"), QStringLiteral("two") });
        map->GetRootTopic()->GetFirstChild()->GetNextSibling()->SetExtraNotesText(
            QStringLiteral("call the Needle maker"));
        TmtApp::Instance().Services().Sidebars = &notes;
        TfrmSearchMap* bar = OpenBar(h);
        Type(h, QStringLiteral("needle"));
        QVERIFY(bar->ShowsError()); // notes are searched only with the option
        bar->chkSearchNotes()->click();
        h.Key(Qt::Key_F3);
        // The local notes object is declared after h and is destroyed first, so the services must
        // not point to it while h is torn down.
        TmtApp::Instance().Services().Sidebars = nullptr;
        QVERIFY(!bar->ShowsError());
        QCOMPARE(Caption(h.Selected()), QStringLiteral("two"));
        // Counted from zero: "call " takes 0 to 4 and "the " 5 to 8, so "Needle" starts at 9 and
        // is 6 long. Its capital N matches because case is ignored here.
        QCOMPARE(notes.SelStart, 9);
        QCOMPARE(notes.SelLength, 6);
    }

    void reopenedBarSeesNewTopics()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Center"), { QStringLiteral("one") });
        TfrmSearchMap* bar = OpenBar(h);
        {
            // The scope closes before any typing, so the search runs after the map's update has
            // ended.
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic());
            AppEdits().InsertSubTopicBaseOnSelected(false, msUnspecified, false);
            // Relies on the insertion having selected the new topic, so the last selected topic is
            // the one to name.
            TmtApp::Instance().GetLastSelectedTopic()->SetShapeText(QStringLiteral("late"));
            map->SelectSingleGlyph(map->GetRootTopic());
        }
        Type(h, QStringLiteral("late"));
        // The open bar does not find a topic added after it was opened.
        QVERIFY(bar->ShowsError());
        QCOMPARE(h.Selected(), map->GetRootTopic());
        bar->CloseBar();
        TShellHost::Idle();
        bar = OpenBar(h);
        Type(h, QStringLiteral("late"));
        QCOMPARE(Caption(h.Selected()), QStringLiteral("late"));
    }

    // The box holds at most its limit: of a paste or an input method's text
    // what fits goes in, with a notice, and is searched for; a key beyond is
    // refused.
    void longTextIsCutToTheBox()
    {
        TShellHost h;
        const int most = TfrmSearchMap::MaxFindLength;
        // One character longer than the box can hold. The uncut paste of most + 500 would not
        // occur in this caption, so finding it shows that the search used the cut text.
        const QString caption = QString(most, u'x') + u"y"_qs;
        h.NewMapWith(QStringLiteral("Center"), { QStringLiteral("one"), caption });
        TfrmSearchMap* bar = OpenBar(h);
        QApplication::clipboard()->setText(QString(most + 500, u'x'));
        QTest::keyClick(bar->edtFind(), Qt::Key_V, Qt::ControlModifier);
        TShellHost::Idle();
        QCOMPARE(bar->edtFind()->text(), QString(most, u'x'));
        const QString notice = u"The search box holds at most "_qs + QLocale().toString(most)
            + u" characters: what would go beyond was not taken."_qs;
        QCOMPARE(h.Ui.Toasts.size(), 1);
        QCOMPARE(h.Ui.Toasts.first().Msg, notice);
        QCOMPARE(Caption(h.Selected()), caption);
        QVERIFY(!bar->ShowsError());

        // An accepted "y" would complete the caption and still match, so the box's text is
        // checked, not the selection.
        QTest::keyClick(bar->edtFind(), Qt::Key_Y);
        TShellHost::Idle();
        QCOMPARE(bar->edtFind()->text(), QString(most, u'x'));

        // The box is full; selecting everything lets the committed text replace the old, and only
        // one "z" of most + 1 is left out.
        bar->edtFind()->selectAll();
        QInputMethodEvent im;
        im.setCommitString(QString(most + 1, u'z'));
        QApplication::sendEvent(bar->edtFind(), &im);
        TShellHost::Idle();
        QCOMPARE(bar->edtFind()->text(), QString(most, u'z'));
        QCOMPARE(h.Ui.Toasts.last().Msg, notice);
    }
};

BRC_TEST_MAIN_WIDGETS(TestFindBar)
#include "tst_mtFindBar.moc"
