// Formatting through the controller: one command per object that really
// changes, one undo step per action, the relationship-line setters, the map
// properties and the read-back queries of the tool bars.

#include "BrcTest.h"
#include "controller/mtAppFormatU.h"
#include "controller/mtControllerU.h"
#include "model/commands/mmExtraLinkCommandsU.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/glyphs/mtShapeU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicImageU.h"
#include "mtControllerFakes.h"
#include "mtControllerOpsTest.h"

using namespace opstest;

namespace {

// Plain pointers into one map built by MakeThree; the struct frees nothing. A member stays null
// until MakeThree fills it.
struct TThree {
    TMindMap* Map = nullptr;
    TmmTopic* S = nullptr; // a main topic with the three below
    TmmTopic* A = nullptr;
    TmmTopic* B = nullptr;
    TmmTopic* C = nullptr;
};

// The three sizes are set straight on the fonts, not through the controller, so each test starts
// from a known size of 10 whatever the default is. Building the map may leave undo steps of its
// own, so tests read UndoCount first and compare with that.
TThree MakeThree(TFakeShell& aShell)
{
    TThree t;
    t.Map = aShell.NewMap();
    t.S = AddChild(t.Map, t.Map->GetRootTopic(), msRight, QStringLiteral("S"));
    t.A = AddChild(t.Map, t.S, msRight, QStringLiteral("a"));
    t.B = AddChild(t.Map, t.S, msRight, QStringLiteral("b"));
    t.C = AddChild(t.Map, t.S, msRight, QStringLiteral("c"));
    // S is left out of the loop and keeps the size it was created with.
    for (TmmTopic* x : { t.A, t.B, t.C })
        x->GetFont()->SetSize(10);
    return t;
}

// The number of commands of the newest undo step (1 for a single command).
qsizetype CommandsOfLastStep(TMindMap* aMap)
{
    // Pop hands the newest command over to this function, so it has to be pushed back below;
    // otherwise a later Undo in the test would reach the step before it.
    std::unique_ptr<TmtCommand> top = aMap->GetExecutedCommands()->Pop();
    // The cast gives null for a command that is not a group, and such a step counts as 1.
    const auto* group = dynamic_cast<const TmtCommandGroup*>(top.get());
    const qsizetype n = group ? group->Count() : 1;
    // The count is read before this line because group points into the object that is moved away
    // here.
    aMap->GetExecutedCommands()->Push(std::move(top));
    return n;
}

// A relationship line from aFrom to aTo, selected alone.
TmmExtraLink* AddLine(TMindMap* aMap, TmmTopic* aFrom, TmmTopic* aTo)
{
    // The line is made by a command on the map, so it adds an undo step; callers that count steps
    // read UndoCount after this call.
    auto cmd = std::make_unique<TmmAddExtraLinkCmd>(aFrom, aTo, QStringLiteral("rel"), tdtNone, eltCurved);
    aMap->ExecuteCommand(std::move(cmd));
    // The new line is found through the selection, not through the command, so this relies on the
    // command leaving the line selected.
    return aMap->GetSelectedExtraLink();
}

} // namespace

// Each test builds its own fake shell and map, selects topics or a line, calls a setter of
// AppFormat() and then checks the model and the undo list. The setters return true when something
// changed and false when nothing did or the request was refused; most tests check that result
// together with the undo count.
class TestControllerFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before every test function and before each data row, so the hooks are in
    // place whenever a map is made.
    void init() { TmtApp::InstallModelHooks(); }

    // ---- fonts ----

    void fontSizeOnlyWhereItDiffers()
    {
        TFakeShell shell;
        TThree t = MakeThree(shell);
        // b gets the target size beforehand, so only a and c differ from it.
        t.B->GetFont()->SetSize(12);
        Select(t.Map, { t.A, t.B, t.C });
        const qsizetype undo = UndoCount(t.Map);
        QVERIFY(AppFormat().SetShapeFontSize(12));
        QCOMPARE(UndoCount(t.Map), undo + 1);
        // a and c go from 10 to 12 and b is skipped: two commands inside a single undo step.
        QCOMPARE(CommandsOfLastStep(t.Map), 2);
        for (TmmTopic* x : { t.A, t.B, t.C })
            QCOMPARE(x->GetFont()->GetSize(), 12);
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(t.A->GetFont()->GetSize(), 10);
        // b stays at 12 after the undo because its size was set before the action and was no part
        // of the step.
        QCOMPARE(t.B->GetFont()->GetSize(), 12);
        QCOMPARE(t.C->GetFont()->GetSize(), 10);
    }

    void fontNameAlreadySetChangesNothing()
    {
        TFakeShell shell;
        TThree t = MakeThree(shell);
        for (TmmTopic* x : { t.A, t.B })
            x->GetFont()->SetName(QStringLiteral("DejaVu Sans"));
        Select(t.Map, { t.A, t.B });
        const qsizetype undo = UndoCount(t.Map);
        // Both topics have this name already, so the setter returns false and leaves no empty step
        // in the undo list.
        QVERIFY(!AppFormat().SetShapeFontName(QStringLiteral("DejaVu Sans")));
        QCOMPARE(UndoCount(t.Map), undo);
        QCOMPARE(AppFormat().GetFontNameOfSelectedShapes(), QStringLiteral("DejaVu Sans"));
        // SetFontName is the general entry point; with topics selected it must reach them just as
        // SetShapeFontName does.
        QVERIFY(AppFormat().SetFontName(QStringLiteral("DejaVu Serif")));
        QCOMPARE(t.B->GetFont()->GetName(), QStringLiteral("DejaVu Serif"));
        t.C->GetFont()->SetName(QStringLiteral("Other"));
        Select(t.Map, { t.A, t.C });
        // a is now "DejaVu Serif" and c is "Other"; with no common name the query gives an empty
        // string.
        QCOMPARE(AppFormat().GetFontNameOfSelectedShapes(), QString());
    }

    void fontStyleIncludeExclude()
    {
        TFakeShell shell;
        TThree t = MakeThree(shell);
        t.A->GetFont()->SetStyle(fsItalic);
        t.B->GetFont()->SetStyle(fsBold);
        Select(t.Map, { t.A, t.B });
        // Only b is bold, and one topic without the style is enough for the answer to be no.
        QVERIFY(!AppFormat().AllSelectedShapesHaveFontStyle(fsBold));
        QVERIFY(AppFormat().IncludeFontStyle(fsBold, true));
        QVERIFY(AppFormat().AllSelectedShapesHaveFontStyle(fsBold));
        // The style is added to the ones a topic has: a was italic and becomes bold and italic,
        // not just bold.
        QCOMPARE(t.A->GetFont()->GetStyle(), TFontStyles(fsBold | fsItalic));
        QCOMPARE(CommandsOfLastStep(t.Map), 1); // b was bold already
        QVERIFY(AppFormat().SetShapeIncludeFontStyle(fsBold, false));
        // Excluding bold removes that one style and leaves the italic of a alone.
        QCOMPARE(t.A->GetFont()->GetStyle(), TFontStyles(fsItalic));
        // A style value of 16 is refused by the setter and answered with false by the query,
        // though topics are selected.
        QVERIFY(!AppFormat().SetShapeIncludeFontStyle(TFontStyle(16), true));
        QVERIFY(!AppFormat().AllSelectedShapesHaveFontStyle(TFontStyle(16)));
        Select(t.Map, {});
        // With nothing selected no shape lacks the style, so the query answers true. A caller that
        // needs at least one shape must check the selection itself.
        QVERIFY(AppFormat().AllSelectedShapesHaveFontStyle(fsUnderline));
    }

    void fontSizeReadBack_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("same");
        QTest::addColumn<int>("size");
        // A row gives the size of a, the size shared by b and c, the expected return value and the
        // expected output. -9999 is the output when the sizes differ.
        QTest::newRow("10 and 12") << 10 << 12 << false << -9999;
        QTest::newRow("12 and 12") << 12 << 12 << true << 12;
    }
    void fontSizeReadBack()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, same);
        QFETCH(int, size);
        TFakeShell shell;
        TThree t = MakeThree(shell);
        t.A->GetFont()->SetSize(first);
        t.B->GetFont()->SetSize(second);
        t.C->GetFont()->SetSize(second);
        Select(t.Map, { t.A, t.B, t.C });
        // Starting from 0, which no row expects, shows that the query writes its output even when
        // it returns false.
        int got = 0;
        QCOMPARE(AppFormat().GetFontSizeOfSelectedShapes(got), same);
        QCOMPARE(got, size);
    }

    void fontSizeReadBackWithoutShapes()
    {
        int got = 0;
        // This call has to come before the shell is created, as it tests the state without a map.
        QVERIFY(!AppFormat().GetFontSizeOfSelectedShapes(got)); // no map
        QCOMPARE(got, -9999);
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        Select(map, {});
        // An empty selection returns true and still gives -9999, while a missing map returns
        // false. The return value alone therefore does not say that a size was found.
        QVERIFY(AppFormat().GetFontSizeOfSelectedShapes(got));
        QCOMPARE(got, -9999);
    }

    // ---- frame, fill, alignment ----

    // A sub-topic's colour goes down its branch; the central topic's stays its own.
    void frameColorFollowsBranch_data()
    {
        QTest::addColumn<bool>("onRoot");
        QTest::newRow("sub-topic") << false;
        QTest::newRow("central topic") << true;
    }
    void frameColorFollowsBranch()
    {
        QFETCH(bool, onRoot);
        TFakeShell shell;
        TThree t = MakeThree(shell);
        // A topic two levels below S shows that the colour goes down the whole branch and not only
        // to the direct children.
        TmmTopic* deep = AddChild(t.Map, t.A, msRight, QStringLiteral("a1"));
        const TColor32 red = 0xFFFF0000;
        TmmTopic* chosen = onRoot ? t.Map->GetRootTopic() : t.S;
        Select(t.Map, { chosen });
        QVERIFY(AppFormat().SetLineColor(red));
        QCOMPARE(chosen->GetFrameColor(), red);
        // One comparison serves both rows: for S all three topics must be red, for the central
        // topic none of them may be.
        for (TmmTopic* x : { t.A, t.B, deep })
            QCOMPARE(x->GetFrameColor() == red, !onRoot);
        // The line joining a topic to its parent takes the colour too, not only the frame.
        if (!onRoot)
            QCOMPARE(deep->GetParentLink()->GetColor(), red);
        // A single undo must take the colour back from the chosen topic and from everything below
        // it.
        QVERIFY(TmtApp::Instance().Undo());
        QVERIFY(chosen->GetFrameColor() != red);
        QVERIFY(deep->GetFrameColor() != red);
    }

    void fillColorOnlyDiffering()
    {
        TFakeShell shell;
        TThree t = MakeThree(shell);
        t.A->SetBgColor(0xFF00FF00);
        Select(t.Map, { t.A, t.B });
        QVERIFY(AppFormat().SetShapeFillColor(0xFF00FF00));
        // a has the colour already, so the step holds one command, the one for b.
        QCOMPARE(CommandsOfLastStep(t.Map), 1);
        QCOMPARE(t.B->GetBgColor(), TColor32(0xFF00FF00));
    }

    void textAboveImageRefused()
    {
        TFakeShell shell;
        TThree t = MakeThree(shell);
        Select(t.Map, { t.A });
        const qsizetype undo = UndoCount(t.Map);
        // The refused alignment returns false and leaves no undo step.
        QVERIFY(!AppFormat().SetTopicTextImgAlign(tiaTextTop));
        QCOMPARE(UndoCount(t.Map), undo);
        // The view is put into editing after the refused call, so the next call is the one made
        // while a caption is being edited.
        shell.View().Editing = true;
        QVERIFY(AppFormat().SetTopicTextImgAlign(tiaTextRight));
        // An open caption edit is ended once, by the setter itself, when the alignment is applied.
        QCOMPARE(shell.View().EndEditCalls, 1);
        QCOMPARE(t.A->GetTextImgAlign(), tiaTextRight);
    }

    void frameTypeOneStep()
    {
        TFakeShell shell;
        TThree t = MakeThree(shell);
        const TmmShapeFrameType old = t.A->GetFrameType();
        // The new frame type is chosen to differ from the current one, so the setter has something
        // to change whatever the default is.
        const TmmShapeFrameType next = old == sftUnderLine ? sftRect : sftUnderLine;
        Select(t.Map, { t.A, t.B });
        const qsizetype undo = UndoCount(t.Map);
        QVERIFY(AppFormat().SetTopicFrame(next));
        QCOMPARE(t.A->GetFrameType(), next);
        QCOMPARE(t.B->GetFrameType(), next);
        QCOMPARE(UndoCount(t.Map), undo + 1);
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(t.A->GetFrameType(), old);
    }

    // ---- caption and text width ----

    // A long typed caption wraps: the text width is set in the same step.
    void longCaptionGetsTextWidth()
    {
        TFakeShell shell;
        TThree t = MakeThree(shell);
        Select(t.Map, { t.A });
        QVERIFY(!t.A->IsCustomTextWidth());
        const QString text = QStringLiteral("Forty characters make a caption wrap it!");
        // Guards the test text: a later edit that shortens it would fail here and not at the width
        // checks.
        QCOMPARE(text.size(), 40);
        const qsizetype undo = UndoCount(t.Map);
        QVERIFY(AppFormat().SetShapeText(text, ctSelected));
        QVERIFY(t.A->IsCustomTextWidth());
        QVERIFY(t.A->GetCustomTextWidth() > 0);
        // Caption and width belong to one step, so the single undo below restores the old caption
        // and removes the width together.
        QCOMPARE(UndoCount(t.Map), undo + 1);
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(Caption(t.A), QStringLiteral("a"));
        QVERIFY(!t.A->IsCustomTextWidth());
        // A short caption keeps the natural width; the same caption again changes nothing.
        QVERIFY(AppFormat().SetShapeText(QStringLiteral("short"), ctSelected));
        QVERIFY(!t.A->IsCustomTextWidth());
        QVERIFY(!AppFormat().SetShapeText(QStringLiteral("short"), ctSelected));
    }

    void customTextWidthSingleTopic()
    {
        TFakeShell shell;
        TThree t = MakeThree(shell);
        t.A->SetShapeText(QStringLiteral("a caption long enough to need an inch and a half"));
        Select(t.Map, { t.A, t.B });
        // A width is refused while two topics are selected, and accepted below once a is selected
        // alone.
        QVERIFY(!AppFormat().SetCustomTextWidth(1.5f));
        Select(t.Map, { t.A });
        QVERIFY(AppFormat().SetCustomTextWidth(1.5f));
        QCOMPARE(t.A->GetCustomTextWidth(), 1.5f);
        // The width is 1.5 already, so the second call changes nothing and returns false.
        QVERIFY(!AppFormat().SetCustomTextWidth(1.5f));
    }

    void pictureSizeRaisedToMinimum()
    {
        TFakeShell shell;
        TThree t = MakeThree(shell);
        auto image = std::make_unique<TmmTopicImage>();
        auto bmp = std::make_unique<TmtBitmap32>();
        bmp->SetSize(300, 200);
        image->SetBitmap(std::move(bmp));
        t.A->SetImage(std::move(image));
        Select(t.Map, { t.A, t.B });
        // The minimum is read from the settings, so the test follows a changed value as long as
        // that stays at or below the height of 120 used here.
        const int minSize = GetAppSetting().MinTopicImgSize;
        // Width and height are limited separately: the width of 1 is raised to the minimum while
        // 120 is kept, so the proportions of the 300 by 200 picture are not preserved.
        QVERIFY(AppFormat().SetTopicImageSize(1, 120));
        QCOMPARE(t.A->GetImage()->Width(), minSize);
        QCOMPARE(t.A->GetImage()->Height(), 120);
        QCOMPARE(CommandsOfLastStep(t.Map), 1); // b has no picture
        // With false the picture goes back to its own pixel size; with true, below, it gets the
        // limited display size worked out from 300 by 200.
        QVERIFY(AppFormat().ResetTopicImageSize(false));
        QCOMPARE(t.A->GetImage()->Width(), 300);
        QVERIFY(AppFormat().ResetTopicImageSize(true));
        const TSize limited = TmmTopicImage::GetLimitedDisplaySize(300, 200);
        QCOMPARE(t.A->GetImage()->Width(), limited.cx);
        QCOMPARE(t.A->GetImage()->Height(), limited.cy);
    }

    // ---- relationship lines ----

    void lineFontThroughDispatchers()
    {
        TFakeShell shell;
        TThree t = MakeThree(shell);
        TmmExtraLink* line = AddLine(t.Map, t.A, t.C);
        QVERIFY(line);
        // A precondition for the rest of the test: with no topic selected, the general setters
        // must act on the line.
        QVERIFY(!TmtApp::Instance().OneOrMoreTopicsSelected());
        const qsizetype undo = UndoCount(t.Map);
        QVERIFY(AppFormat().SetFontSize(15));
        QVERIFY(AppFormat().SetFontColor(0x000000FF));
        QVERIFY(AppFormat().IncludeFontStyle(fsUnderline, true));
        QVERIFY(!AppFormat().SetFontSize(15)); // already
        QCOMPARE(line->GetFont()->GetSize(), 15);
        QCOMPARE(line->GetFont()->GetColor(), TColor(0x000000FF));
        QVERIFY(line->GetFont()->GetStyle() & fsUnderline);
        // Size, colour and style make one step each; the repeated size of 15 adds none, which
        // gives three.
        QCOMPARE(UndoCount(t.Map), undo + 3);
        // The same call colours a branch when a topic is selected; here it must colour the line.
        QVERIFY(AppFormat().SetLineColor(0xFF00AA00));
        QCOMPARE(line->GetColor(), TColor32(0xFF00AA00));
        QVERIFY(!AppFormat().SetExtraLinkLineColor(0xFF00AA00));
    }

    void arrowStyle_data()
    {
        QTest::addColumn<int>("startCap");
        QTest::addColumn<int>("endCap");
        QTest::addColumn<bool>("changes");
        // Arrow style 1 means start cap 18 and end cap 20. The first row has both and reports no
        // change; in the second only the end cap goes from 18 to 20.
        QTest::newRow("already (18, 20)") << 18 << 20 << false;
        QTest::newRow("from (18, 18)") << 18 << 18 << true;
    }
    void arrowStyle()
    {
        QFETCH(int, startCap);
        QFETCH(int, endCap);
        QFETCH(bool, changes);
        TFakeShell shell;
        TThree t = MakeThree(shell);
        TmmExtraLink* line = AddLine(t.Map, t.A, t.C);
        // The caps are set directly on the line, so the starting state does not depend on the
        // defaults of a new line.
        line->SetStartCap(TLineCap(startCap));
        line->SetEndCap(TLineCap(endCap));
        QCOMPARE(AppFormat().SetExtraLinkArrowStyle(1), changes);
        QCOMPARE(int(line->GetStartCap()), 18);
        QCOMPARE(int(line->GetEndCap()), 20);
    }

    void lineCaptionFromDialog()
    {
        TFakeShell shell;
        TAnsweringDialogs dialogs;
        // The controller reaches its dialogs through Services(), so replacing the pointer lets the
        // test give the answers.
        TmtApp::Instance().Services().Dialogs = &dialogs;
        TThree t = MakeThree(shell);
        TmmExtraLink* line = AddLine(t.Map, t.A, t.C);
        QVERIFY(!AppFormat().EditTopicCaption()); // cancelled
        dialogs.LinkCaptionOk = true;
        dialogs.LinkCaption = QStringLiteral("depends on");
        QVERIFY(AppFormat().EditTopicCaption());
        QCOMPARE(line->GetCaption(), QStringLiteral("depends on"));
        // Without a line the selected topic's caption is edited in the view.
        Select(t.Map, { t.B });
        // The same call takes another path when a topic is selected: the dialog is not needed and
        // the view goes into editing.
        QVERIFY(AppFormat().EditTopicCaption());
        QVERIFY(shell.View().Editing);
    }

    // ---- the map ----

    void mapPropertiesOnlyColourUndone()
    {
        TFakeShell shell;
        TAnsweringDialogs dialogs;
        TmtApp::Instance().Services().Dialogs = &dialogs;
        TMindMap* map = shell.NewMap();
        const TColor32 oldBg = map->GetStoredBgColor();
        const int oldIcons = map->GetIconSize();
        // The fake dialog has not been told to accept yet, so this is the cancelled case and
        // returns false.
        QVERIFY(!AppFormat().ShowMapPropDlg(false));
        dialogs.MapBgOk = true;
        // Icon size and shadow are derived from the map's current values, so they are certain to
        // differ from them.
        dialogs.MapBg = TmtMapBgResult { 0xFF102030, oldIcons + 8, gtVert, !map->GetShowShadow() };
        const bool shadow = dialogs.MapBg.ShowShadow;
        QVERIFY(AppFormat().ShowMapPropDlg(false));
        QCOMPARE(map->GetStoredBgColor(), TColor32(0xFF102030));
        QCOMPARE(map->GetIconSize(), oldIcons + 8);
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(map->GetStoredBgColor(), oldBg);
        // The undo takes back the background colour alone. Icon size, gradient and shadow keep the
        // dialog's values, so they must not be expected to return with it.
        QCOMPARE(map->GetIconSize(), oldIcons + 8);
        QCOMPARE(map->GetGraidentType(), gtVert);
        QCOMPARE(map->GetShowShadow(), shadow);
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
BRC_TEST_MAIN(TestControllerFormat)
#include "tst_mtControllerFormat.moc"
