// Copy, cut and paste through the controller and the clipboard manager: the
// formats put on the system clipboard, the kept copies, text from other
// programs becoming topics, the paste-as family and the picture cut from the
// drawn view.

#include "../storage/mmPictureTestData.h"
#include "BrcTest.h"
#include "common/MyUtilsGeo.h"
#include "controller/mtAppClipboardU.h"
#include "controller/mtCbMgrU.h"
#include "controller/mtControllerU.h"
#include "kz/mtUiServices.h"
#include "model/glyphs/mtShapeU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/topic/mmTopicListU.h"
#include "mtControllerFakes.h"
#include "mtControllerOpsTest.h"
#include "painter/mmPaintBuffer.h"
#include "platform/mtExceptions.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

using namespace opstest;

namespace {

// The most resident memory the process has had since the last reset, KiB.
long PeakKiB()
{
    // Peak memory comes from the Linux proc file system, so the caller that needs it works on
    // Linux only. The result is -1 when the file cannot be opened or holds no VmHWM line.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The file is read whole and then split, since files under /proc report a size of 0 and cannot
    // be measured first. A line such as "VmHWM:   20480 kB" loses its 6-character label, then the
    // unit and the blanks, and gives 20480.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).replace("kB", "").trimmed().toLong();
    return -1;
}

// The clipboard belongs to the application object, so this works only while a QGuiApplication
// exists. All tests here share this one clipboard.
QClipboard* Clipboard() { return QGuiApplication::clipboard(); }

// True when the clipboard carries the format that a copy of topics adds beside the text. Plain
// text, or an editor that took the copy for itself, leaves it missing.
bool HasMarker()
{
    const QMimeData* mime = Clipboard()->mimeData();
    return mime && mime->hasFormat(TmtCbMgr::TopicsMimeType);
}

// Another program puts aText on the clipboard.
void OtherProgramCopies(const QString& aText) { Clipboard()->setText(aText); }

// A map with Main (fill colour and font size of its own) under the central
// topic, Sub1 and Sub2 under Main.
struct TBranch {
    // The struct only points at the map and its topics and deletes none of them.
    TMindMap* Map = nullptr;
    TmmTopic* Main = nullptr;
    TmmTopic* Sub1 = nullptr;
    TmmTopic* Sub2 = nullptr;
};

// The undo steps made here count in the tests: copyPutsIndentedTextAndMarker expects exactly 3
// after building a branch and copying from it. Tests that add more topics read UndoCount first and
// compare against that.
TBranch MakeBranch(TFakeShell& aShell)
{
    TBranch b;
    b.Map = aShell.NewMap();
    b.Main = AddChild(b.Map, b.Map->GetRootTopic(), msRight, QStringLiteral("Main"));
    b.Sub1 = AddChild(b.Map, b.Main, msRight, QStringLiteral("Sub1"));
    b.Sub2 = AddChild(b.Map, b.Main, msRight, QStringLiteral("Sub2"));
    // A colour and a font size set on the topic itself do not travel in the clipboard's text. They
    // let pasteUsesKeptCopiesTwice tell a paste of the kept copies from a paste of the text.
    b.Main->SetBgColor(0xFF123456);
    b.Main->GetFont()->SetSize(17);
    return b;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name. A typical test builds a map in its own fake shell, selects topics, acts
// through AppClipboard() and then checks three places: the system clipboard, the copies held by
// TmtCbMgr, and the map with its undo count.
class TestControllerClipboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and again for every data row. The system
    // clipboard outlives a single test, so it is emptied here; otherwise a test could paste what
    // the one before it had copied.
    void init()
    {
        TmtApp::InstallModelHooks();
        Clipboard()->clear();
        TmtCbMgr::Instance().OpenClipboard();
    }
    // Runs after each test and row, also after a failed one, so the topics kept by one test cannot
    // reach the next.
    void cleanup() { TmtCbMgr::ReleaseInstance(); }

    // One shared manager is handed out by Instance(), and making another directly raises an
    // exception. After the release, AccessInstance(0) must give null and not create a new manager.
    void singleton()
    {
        TmtCbMgr* a = &TmtCbMgr::Instance();
        QCOMPARE(&TmtCbMgr::Instance(), a);
        try {
            TmtCbMgr direct;
            QFAIL("the public constructor must raise");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Access class TmtCbMgr through Instance only"));
        }
        // cleanup() releases once more after this test, so a release with no instance present has
        // to be harmless.
        TmtCbMgr::ReleaseInstance();
        QCOMPARE(TmtCbMgr::AccessInstance(0), nullptr);
    }

    // ---- copy ----

    void copyPutsIndentedTextAndMarker()
    {
        TFakeShell shell;
        TBranch b = MakeBranch(shell);
        // Only Main is selected, yet its two sub-topics are copied with it: the text has three
        // lines and the kept list three topics.
        Select(b.Map, { b.Main });
        AppClipboard().Copy();
        const QMimeData* mime = Clipboard()->mimeData();
        QVERIFY(mime);
        QCOMPARE(mime->text(), QStringLiteral("Main\r\n  Sub1\r\n  Sub2\r\n"));
        QVERIFY(mime->hasFormat(TmtCbMgr::TopicsMimeType));
        // Both the format's name and its content are checked. The topics themselves are not in
        // this data; they come from the manager's kept list below.
        QCOMPARE(mime->data(TmtCbMgr::TopicsMimeType), TmtCbMgr::TopicsMarker);
        QVERIFY(TmtCbMgr::Instance().HasTopics());
        QCOMPARE(TmtCbMgr::Instance().GetAsTopics()->Count(), 3);
        // The copy is drawn without overlays and the view redrawn afterwards.
        QCOMPARE(shell.View().TempStatusClears, 1);
        QCOMPARE(shell.View().FullDraws, 1);
        QCOMPARE(UndoCount(b.Map), 3); // copying changes nothing in the map
    }

    // The text of copied topics: parents before children, two blanks per
    // level below the least deep copied topic, captions on one line, and the
    // children of a left-side topic in the order they show on screen.
    void topicsAsText_data()
    {
        // In the expected text "M x" and "a b" are captions of two lines joined by one blank, and
        // a1 stands four blanks in because it lies two levels below M. On the left side the
        // siblings change places, c before a, while a1 still follows its parent a.
        QTest::addColumn<bool>("leftSide");
        QTest::addColumn<QString>("expected");
        QTest::newRow("right") << false << QStringLiteral("M x\r\n  a b\r\n    a1\r\n  c\r\n");
        QTest::newRow("left") << true << QStringLiteral("M x\r\n  c\r\n  a b\r\n    a1\r\n");
    }
    void topicsAsText()
    {
        QFETCH(bool, leftSide);
        QFETCH(QString, expected);
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        const TmmTopicSide side = leftSide ? msLeft : msRight;
        TmmTopic* m = AddChild(map, map->GetRootTopic(), side, QStringLiteral("M"));
        // The line break and the two blanks after it must shrink to a single blank. Left in place,
        // they would look like an indented child line when the text is read back as a hierarchy.
        m->SetShapeText(QStringLiteral("M\r\n  x"));
        TmmTopic* a = AddChild(map, m, side, QStringLiteral("a"));
        a->SetShapeText(QStringLiteral("a\r\nb"));
        AddChild(map, a, side, QStringLiteral("a1"));
        AddChild(map, m, side, QStringLiteral("c"));
        Select(map, { m });
        QVERIFY(AppClipboard().CopySelectedTopics(true, false, true, 0));
        QCOMPARE(Clipboard()->text(), expected);
    }

    // The first paste must not use up or hand over the kept copies, or the second would have
    // nothing to insert. Each paste therefore has to create topics of its own.
    void pasteUsesKeptCopiesTwice()
    {
        TFakeShell shell;
        TBranch b = MakeBranch(shell);
        TmmTopic* target = AddChild(b.Map, b.Map->GetRootTopic(), msRight, QStringLiteral("Target"));
        Select(b.Map, { b.Main });
        AppClipboard().Copy();
        Select(b.Map, { target });
        const qsizetype undo = UndoCount(b.Map);
        QVERIFY(AppClipboard().Paste());
        // Main, Sub1 and Sub2 make three.
        QCOMPARE(b.Map->GetSelectedTopicCount(), 3); // the pasted topics are selected
        // The first paste moved the selection to the three new topics, and Paste wants exactly
        // one, so the target is selected again.
        Select(b.Map, { target });
        QVERIFY(AppClipboard().Paste());
        QCOMPARE(UndoCount(b.Map), undo + 2); // each paste is one step
        QCOMPARE(ChildTexts(target), (QStringList { QStringLiteral("Main"), QStringLiteral("Main") }));
        TmmTopic* first = Children(target)[0];
        TmmTopic* second = Children(target)[1];
        // Neither result may be the copied topic itself, nor may both pastes share one topic.
        QVERIFY(first != b.Main && first != second);
        QCOMPARE(first->GetBgColor(), TColor32(0xFF123456));
        QCOMPARE(first->GetFont()->GetSize(), 17);
        QCOMPARE(ChildTexts(first), (QStringList { QStringLiteral("Sub1"), QStringLiteral("Sub2") }));
        QCOMPARE(ChildTexts(second), (QStringList { QStringLiteral("Sub1"), QStringLiteral("Sub2") }));
        QCOMPARE(shell.TaskInfo.RollUps, 2);
        QVERIFY(TmtApp::Instance().Undo());
        // One undo takes back the whole second branch, parent and children together, and leaves
        // the first.
        QCOMPARE(Children(target).size(), size_t(1));
    }

    // Kept copies are valid only while the clipboard still holds what the copy put there. Once
    // other content arrives they must be dropped, or a paste would insert the old topics and not
    // what was copied last.
    void otherProgramDropsKeptCopies()
    {
        TFakeShell shell;
        TBranch b = MakeBranch(shell);
        Select(b.Map, { b.Main });
        AppClipboard().Copy();
        QVERIFY(TmtCbMgr::Instance().GetAsTopics());
        int changes = 0;
        TmtCbMgr::Instance().OnClipboardDataChanged = [&] { ++changes; };
        OtherProgramCopies(QStringLiteral("plain"));
        // At least one notification is asked for, not exactly one, so a platform that signals the
        // same change more than once passes too.
        QVERIFY(changes >= 1);
        QVERIFY(!TmtCbMgr::Instance().HasTopics());
        QCOMPARE(TmtCbMgr::Instance().GetAsTopics(), nullptr);
        QVERIFY(TmtCbMgr::Instance().HasWideString());
        // A paste now takes the other program's text.
        Select(b.Map, { b.Sub1 });
        QVERIFY(AppClipboard().Paste());
        QCOMPARE(ChildTexts(b.Sub1), QStringList { QStringLiteral("plain") });
    }

    // Sub2 is selected both by itself and as part of Main's branch, and it comes before its parent
    // in the selection. It must still be copied once, below Main and in its place after Sub1.
    void copyOfParentAndChildKeepsHierarchy()
    {
        TFakeShell shell;
        TBranch b = MakeBranch(shell);
        TmmTopic* target = AddChild(b.Map, b.Map->GetRootTopic(), msRight, QStringLiteral("Target"));
        Select(b.Map, { b.Sub2, b.Main });
        AppClipboard().Copy();
        QCOMPARE(Clipboard()->text(), QStringLiteral("Main\r\n  Sub1\r\n  Sub2\r\n"));
        Select(b.Map, { target });
        QVERIFY(AppClipboard().Paste());
        QCOMPARE(ChildTexts(target), QStringList { QStringLiteral("Main") });
        QCOMPARE(ChildTexts(Children(target)[0]),
            (QStringList { QStringLiteral("Sub1"), QStringLiteral("Sub2") }));
    }

    // While a caption is being edited and the editor can take the command, copy, cut and paste go
    // to the editor and leave the topics alone. Each step checks both halves: the editor was
    // called, and the map or clipboard shows no topic action.
    void captionEditorComesFirst()
    {
        TFakeShell shell;
        TBranch b = MakeBranch(shell);
        Select(b.Map, { b.Main });
        TFakeMMView& view = shell.View();
        view.Editing = true;
        view.EditorCanCopy = true;
        view.EditorCanPaste = true;
        AppClipboard().Copy();
        QCOMPARE(view.EditorCopyCalls, 1);
        // init() emptied the clipboard, so a marker here could only come from the topics having
        // been copied as well.
        QVERIFY(!HasMarker());
        QVERIFY(AppClipboard().Cut());
        QCOMPARE(view.EditorCutCalls, 1);
        // Cut reports success because the editor did it; the selected topic stays in the map.
        QVERIFY(b.Map->Contains(b.Main));
        OtherProgramCopies(QStringLiteral("x"));
        QVERIFY(AppClipboard().Paste());
        QCOMPARE(view.EditorPasteCalls, 1);
        // Had the map taken the paste, "x" would be a third child of Main beside Sub1 and Sub2.
        QVERIFY(Children(b.Main).size() == 2);
    }

    // ---- cut ----

    void cutRemovesAndPasteBringsBack()
    {
        TFakeShell shell;
        TBranch b = MakeBranch(shell);
        TmmTopic* target = AddChild(b.Map, b.Map->GetRootTopic(), msRight, QStringLiteral("Target"));
        Select(b.Map, { b.Main });
        QVERIFY(AppClipboard().Cut());
        QVERIFY(!b.Map->Contains(b.Main));
        // The kept copies must not depend on the topics in the map, which are gone by now, for the
        // paste below to bring the branch back.
        QVERIFY(TmtCbMgr::Instance().HasTopics());
        Select(b.Map, { target });
        QVERIFY(AppClipboard().Paste());
        QCOMPARE(ChildTexts(target), QStringList { QStringLiteral("Main") });
    }

    // Cut copies first and removes second. The central topic cannot be removed, so the call
    // returns false with a message, but the copy already made stays on the clipboard.
    void centralTopicIsCopiedNotCut()
    {
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TBranch b = MakeBranch(shell);
        Select(b.Map, { b.Map->GetRootTopic() });
        QVERIFY(!AppClipboard().Cut());
        QCOMPARE(ui.Messages.size(), 1);
        QCOMPARE(ui.Messages.first().Text, QStringLiteral("You cannot delete a central topic!"));
        QVERIFY(TmtCbMgr::Instance().HasTopics());
        // The central topic is the least deep one copied, so it stands at the margin, Main two
        // blanks in and Sub1 four. Only the start is compared.
        QVERIFY(Clipboard()->text().startsWith(QStringLiteral("Central Topic\r\n  Main\r\n    Sub1")));
    }

    // ---- text from other programs ----

    void pastedLinesGiveHierarchy()
    {
        TFakeShell shell;
        TBranch b = MakeBranch(shell);
        Select(b.Map, { b.Sub1 });
        OtherProgramCopies(QStringLiteral("A\r\n  B\r\n  C\r\nD\r\n"));
        const qsizetype undo = UndoCount(b.Map);
        QVERIFY(AppClipboard().Paste());
        // Four new topics on two levels still make one undo step.
        QCOMPARE(UndoCount(b.Map), undo + 1);
        QCOMPARE(ChildTexts(b.Sub1), (QStringList { QStringLiteral("A"), QStringLiteral("D") }));
        TmmTopic* a = Children(b.Sub1)[0];
        QCOMPARE(ChildTexts(a), (QStringList { QStringLiteral("B"), QStringLiteral("C") }));
        // Topics made from text get an underline frame and a font that is not bold.
        QCOMPARE(a->GetFrameType(), sftUnderLine);
        QVERIFY(!(a->GetFont()->GetStyle() & fsBold));
        QVERIFY(TmtApp::Instance().Undo());
        QVERIFY(Children(b.Sub1).empty());
    }

    // Long text is offered to the notes first; No pastes the lines.
    void notesQuestion_data()
    {
        // The rows stand on both sides of the two limits: 100 lines, or a line of 60 characters.
        // The 99 lines of 5 hold 495 characters and raise no question, so the 60 is not a limit on
        // the text as a whole.
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("asks");
        QTest::newRow("99 short lines") << 99 << 5 << false;
        QTest::newRow("100 lines") << 100 << 5 << true;
        QTest::newRow("one line of 59") << 1 << 59 << false;
        QTest::newRow("one line of 60") << 1 << 60 << true;
    }
    void notesQuestion()
    {
        QFETCH(int, lines);
        QFETCH(int, width);
        QFETCH(bool, asks);
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TBranch b = MakeBranch(shell);
        Select(b.Map, { b.Sub1 });
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QString(width, QLatin1Char('a' + i % 26));
        OtherProgramCopies(text.join(QStringLiteral("\n")));
        // The answer is queued for every row; in rows that ask nothing it simply stays unused.
        ui.MessageAnswers << mrNo;
        QVERIFY(AppClipboard().Paste());
        QCOMPARE(ui.Messages.size(), asks ? 1 : 0);
        if (asks)
            QCOMPARE(ui.Messages.first().Text,
                QStringLiteral("Too many content in the clipboard, do you want to paste as notes?"));
        QCOMPARE(int(Children(b.Sub1).size()), lines);
    }

    // 80 characters in one line pass the limit of 60, so the question appears. Yes sends the text
    // to the notes sidebar: no topic is added, and the map's undo count stays the same.
    void notesAnswerPastesIntoNotes()
    {
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TNotesSidebars sidebars;
        // The application reaches the notes through this pointer to a local object, which counts
        // the pastes it receives.
        TmtApp::Instance().Services().Sidebars = &sidebars;
        TBranch b = MakeBranch(shell);
        Select(b.Map, { b.Sub1 });
        OtherProgramCopies(QString(80, QLatin1Char('x')));
        ui.MessageAnswers << mrYes;
        const qsizetype undo = UndoCount(b.Map);
        QVERIFY(AppClipboard().Paste());
        QCOMPARE(sidebars.Notes.Pastes, 1);
        QVERIFY(Children(b.Sub1).empty());
        QCOMPARE(UndoCount(b.Map), undo);
    }

    // With the central topic selected, several lines raise the question about the first one. After
    // Yes, "Plan" replaces the caption, and only the remaining lines A and B become topics.
    void firstLineBecomesCentralTopic()
    {
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TMindMap* map = shell.NewMap();
        TmmTopic* root = map->GetRootTopic();
        const QString oldCaption = Caption(root);
        Select(map, { root });
        OtherProgramCopies(QStringLiteral("Plan\nA\nB"));
        ui.MessageAnswers << mrYes;
        QVERIFY(AppClipboard().Paste());
        QCOMPARE(ui.Messages.first().Text,
            QStringLiteral("Do you want to use the first line [Plan] as the center topic?"));
        QCOMPARE(Caption(root), QStringLiteral("Plan"));
        QCOMPARE(Children(root).size(), size_t(2));
        // The new caption and the two topics share one undo step, so the single undo below
        // restores the old caption and removes both topics.
        QCOMPARE(UndoCount(map), 1);
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(Caption(root), oldCaption);
        QVERIFY(Children(root).empty());
    }

    // One line and Yes: the central topic takes it, nothing is added.
    void singleLineBecomesCentralTopic()
    {
        // The text ends in a line break, which must not count as a second, empty line; otherwise
        // the central topic would gain an empty child.
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TMindMap* map = shell.NewMap();
        TmmTopic* root = map->GetRootTopic();
        Select(map, { root });
        OtherProgramCopies(QStringLiteral("Plan\n"));
        ui.MessageAnswers << mrYes;
        QVERIFY(AppClipboard().Paste());
        QCOMPARE(Caption(root), QStringLiteral("Plan"));
        QVERIFY(Children(root).empty());
        QCOMPARE(UndoCount(map), 1);
        // The clipboard still holds "Plan", so the same question comes again. This time the line
        // is added below a central topic that already has that caption.
        ui.MessageAnswers << mrNo; // the line becomes a sub-topic instead
        QVERIFY(AppClipboard().Paste());
        QCOMPARE(ChildTexts(root), QStringList { QStringLiteral("Plan") });
    }

    // Cancel, or a closed box, at any question of a paste leaves the map as
    // it was: no topic, no caption, no notes, no undo step, not modified. A
    // question quotes at most the start of a long first line.
    void cancelAtAnyQuestionChangesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("onCentral");
        QTest::addColumn<bool>("asCaption"); // Edit > Paste Special > Paste as Text
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("questions");
        const QString notes
            = QStringLiteral("Too many content in the clipboard, do you want to paste as notes?");
        // One line of 30,000 characters: "lorem ipsum " over and over.
        const QString line = QStringLiteral("lorem ipsum ").repeated(2500);
        // The first 79 characters of the line, then the ellipsis.
        const QString quoted
            = QStringLiteral("Do you want to use the first line [lorem ipsum lorem ipsum lorem "
                             "ipsum lorem ipsum lorem ipsum lorem ipsum lorem i\u2026] as the "
                             "center topic?");
        // Sub1 is the target here, so the notes question is the only one that can come up, and
        // Cancel ends the paste there.
        QTest::newRow("long line, Cancel at the notes question")
            << line << false << false << QList<int> { mrCancel } << QStringList { notes };
        // A box closed without a choice answers mrNone. It must count as Cancel; taken as No, it
        // would go on to the caption question.
        QTest::newRow("long line, notes question closed")
            << line << true << false << QList<int> { mrNone } << QStringList { notes };
        // No moves the paste on to the next question, so two are expected, in this order. The
        // quotation holds six times the 12 characters of "lorem ipsum ", which is 72, and then the
        // 7 of "lorem i", 79 in all.
        QTest::newRow("long line on the central topic, No, then Cancel at the caption question")
            << line << true << false << QList<int> { mrNo, mrCancel } << QStringList { notes, quoted };
        // Three short lines stay under both notes limits, so the caption question is the first and
        // only one.
        QTest::newRow("three lines on the central topic, Cancel at the caption question")
            << QStringLiteral("Plan\nA\nB") << true << false << QList<int> { mrCancel }
            << QStringList { QStringLiteral(
                   "Do you want to use the first line [Plan] as the center topic?") };
        // Setting a caption from long text goes through the notes question too, and cancelling it
        // must keep the old caption.
        QTest::newRow("long line as caption, Cancel at the notes question")
            << line << false << true << QList<int> { mrCancel } << QStringList { notes };
    }
    void cancelAtAnyQuestionChangesNothing()
    {
        QFETCH(QString, text);
        QFETCH(bool, onCentral);
        QFETCH(bool, asCaption);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, questions);
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TNotesSidebars sidebars;
        TmtApp::Instance().Services().Sidebars = &sidebars;
        TBranch b = MakeBranch(shell);
        TmmTopic* target = onCentral ? b.Map->GetRootTopic() : b.Sub1;
        Select(b.Map, { target });
        // Building the branch has changed the map. Without this reset the status check at the end
        // could not show whether the paste had modified it.
        b.Map->SetStatus(dsUnmodified); // as after a save
        // The change count also reveals a change that was made and then taken back, which
        // comparing captions and children would miss.
        const quint64 changes = b.Map->GetChangeCount();
        const QString captionBefore = Caption(target);
        const QStringList childrenBefore = ChildTexts(target);
        const qsizetype undo = UndoCount(b.Map);
        OtherProgramCopies(text);
        ui.MessageAnswers << answers;
        if (asCaption)
            QVERIFY(!AppClipboard().PasteAsText());
        else
            QVERIFY(!AppClipboard().Paste());
        // Comparing the whole list checks the wording, the order and the number of questions at
        // once, so an extra question after Cancel fails as well.
        QStringList asked;
        for (const TmtScriptedUiService::TMessage& m : std::as_const(ui.Messages))
            asked << m.Text;
        QCOMPARE(asked, questions);
        // The low four bits of the message flags hold the set of buttons; the mask drops icon and
        // default button bits. Every question must offer Cancel, not just Yes and No.
        for (const TmtScriptedUiService::TMessage& m : std::as_const(ui.Messages))
            QCOMPARE(m.Flags & 0x0Fu, unsigned(MB_YESNOCANCEL));
        QCOMPARE(Caption(target), captionBefore);
        QCOMPARE(ChildTexts(target), childrenBefore);
        QCOMPARE(sidebars.Notes.Pastes, 0);
        QCOMPARE(UndoCount(b.Map), undo);
        QCOMPARE(b.Map->GetChangeCount(), changes);
        QCOMPARE(b.Map->GetStatus(), dsUnmodified);
    }

    // Text that names programs, files or addresses only becomes captions.
    void pastedTextOpensNothing()
    {
        TFakeShell shell;
        TBranch b = MakeBranch(shell);
        Select(b.Map, { b.Sub1 });
        // Three short lines pasted on a topic other than the central one raise no question, so no
        // scripted answers are needed.
        OtherProgramCopies(QStringLiteral("file:///bin/sh\nhttps://example.com/x.exe\n/usr/bin/xterm"));
        QVERIFY(AppClipboard().Paste());
        const std::vector<TmmTopic*> pasted = Children(b.Sub1);
        QCOMPARE(pasted.size(), size_t(3));
        // An address or a path in the text must not turn into a link, an attachment or a picture;
        // each line stays a caption, letter for letter.
        for (const TmmTopic* t : pasted) {
            QVERIFY(!t->HasHyperlinks());
            QVERIFY(!t->Attachments().HasAttachments());
            QVERIFY(!t->HasImage());
        }
        QCOMPARE(Caption(pasted[0]), QStringLiteral("file:///bin/sh"));
    }

    // ---- preconditions and the paste-as family ----

    // Paste wants one topic; paste as topic takes the last selected one for
    // copied topics, and text only with one topic selected.
    void pasteNeedsOneTopic()
    {
        TFakeShell shell;
        TBranch b = MakeBranch(shell);
        Select(b.Map, { b.Sub1 });
        AppClipboard().Copy();
        Select(b.Map, { b.Sub1, b.Sub2 });
        // The count covers the whole map, so a topic added in any place would show, not only one
        // below the selected two.
        const qsizetype glyphs = b.Map->GetGlyphList()->Count();
        QVERIFY(!AppClipboard().Paste());
        QCOMPARE(b.Map->GetGlyphList()->Count(), glyphs);
        QVERIFY(AppClipboard().PasteAsTopic());
        // Sub2 stands last in the selection and receives the copy.
        QCOMPARE(ChildTexts(b.Sub2), QStringList { QStringLiteral("Sub1") });
        OtherProgramCopies(QStringLiteral("x"));
        // The paste before this may have changed the selection, so both topics are selected again
        // to test the refusal of text.
        Select(b.Map, { b.Sub1, b.Sub2 });
        QVERIFY(!AppClipboard().PasteAsTopic());
    }

    void onlyAFileDoesNothing()
    {
        TFakeShell shell;
        TBranch b = MakeBranch(shell);
        auto* mime = new QMimeData;
        mime->setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/some.txt")) });
        mime->setText(QString());
        // The clipboard takes ownership of the mime data, which is why it is created with new and
        // not deleted here.
        Clipboard()->setMimeData(mime);
        Select(b.Map, { b.Sub1 });
        const qsizetype glyphs = b.Map->GetGlyphList()->Count();
        // The return value is left open on purpose of the test's scope: what counts is that the
        // map has as many glyphs afterwards as before.
        AppClipboard().Paste();
        QCOMPARE(b.Map->GetGlyphList()->Count(), glyphs);
        QVERIFY(!AppClipboard().PasteAsAttachment());
    }

    // Unlike Paste, this replaces the selected topic's own caption and adds no sub-topic.
    void pasteAsTextSetsCaption()
    {
        TFakeShell shell;
        TBranch b = MakeBranch(shell);
        Select(b.Map, { b.Sub1 });
        OtherProgramCopies(QStringLiteral("New caption"));
        QVERIFY(AppClipboard().PasteAsText());
        QCOMPARE(Caption(b.Sub1), QStringLiteral("New caption"));
        QVERIFY(Children(b.Sub1).empty());
        Clipboard()->clear(); // nothing to paste: the caption stays
        QVERIFY(!AppClipboard().PasteAsText());
        QCOMPARE(Caption(b.Sub1), QStringLiteral("New caption"));
    }

    void pasteAsHyperlinkStoresAddress()
    {
        TFakeShell shell;
        TBranch b = MakeBranch(shell);
        Select(b.Map, { b.Sub1 });
        // The blanks and the line break around the address must be gone from the stored link.
        OtherProgramCopies(QStringLiteral(" https://example.com/page \n"));
        QVERIFY(AppClipboard().PasteAsHyperlink());
        QVERIFY(b.Sub1->HasHyperlinks());
        const TmmHyperLink* link = b.Sub1->FindDefaultLink(false);
        QVERIFY(link);
        QCOMPARE(link->Url(), QStringLiteral("https://example.com/page"));
        OtherProgramCopies(QString());
        QVERIFY(!AppClipboard().PasteAsHyperlink());
    }

    // Text alone is refused as a picture. An image on the clipboard is then offered as a bitmap of
    // the same width with its draw mode set to blend.
    void pasteAsImageNeedsPicture()
    {
        TFakeShell shell;
        TBranch b = MakeBranch(shell);
        Select(b.Map, { b.Sub1 });
        OtherProgramCopies(QStringLiteral("text"));
        QVERIFY(!AppClipboard().PasteAsImage());
        QImage img(4, 4, QImage::Format_ARGB32);
        img.fill(Qt::red);
        Clipboard()->setImage(img);
        QVERIFY(TmtCbMgr::Instance().HasBitmap());
        const std::unique_ptr<TmtBitmap32> bmp = TmtCbMgr::Instance().GetAsBitmap32();
        QVERIFY(bmp);
        QCOMPARE(bmp->Width(), 4);
        QCOMPARE(bmp->DrawMode(), dmBlend);
    }

    // A picture another program copied is read by the bounded reader before
    // it goes onto the topic: a PNG whose chunk claims gigabytes is refused
    // and costs no memory to look at; a sound one is pasted.
    void pasteAsImageReadsThePictureBounded_data()
    {
        QTest::addColumn<bool>("lying");
        QTest::newRow("sound PNG") << false;
        QTest::newRow("PNG with a chunk claiming 1.8 GB") << true;
    }
    void pasteAsImageReadsThePictureBounded()
    {
        QFETCH(bool, lying);
        TFakeShell shell;
        TBranch b = MakeBranch(shell);
        Select(b.Map, { b.Sub1 });
        auto* mime = new QMimeData;
        // As the X clipboard offers another program's PNG: its bytes, and a
        // picture Qt would make of them.
        const QByteArray png = lying ? LyingPng() : BoundedTestPng(QColor(0, 0, 255));
        mime->setData(QStringLiteral("image/png"), png);
        mime->setData(QStringLiteral("application/x-qt-image"), png);
        Clipboard()->setMimeData(mime);
        QVERIFY(TmtCbMgr::Instance().HasBitmap());
        // VmHWM only ever rises, so a higher peak from an earlier test would hide what this paste
        // takes. Writing 5 to clear_refs makes Linux set the peak back to the memory resident now.
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        QVERIFY(refs.open(QIODevice::WriteOnly) && refs.write("5") == 1); // the peak starts again here
        // QFile buffers what it writes, so the reset reaches the kernel at the latest here.
        // Closing must come before the first reading of the peak.
        refs.close();
        const long peakBefore = PeakKiB();
        // Only this call lies between the two readings. The sound PNG must be pasted and the other
        // refused.
        QCOMPARE(AppClipboard().PasteAsImage(), !lying);
        // KiB divided by 1024 gives MiB. Filling the claimed 1.8 GB would show as some 1,700 MiB,
        // far over the limit of 64, while ordinary decoding has room to spare.
        const long grewMiB = (PeakKiB() - peakBefore) / 1024;
        QVERIFY2(grewMiB < 64, qPrintable(QStringLiteral("the paste took %1 MiB").arg(grewMiB)));
        const TmmTopicImage* image = b.Sub1->GetImage();
        QCOMPARE(image != nullptr, !lying);
        if (image)
            QCOMPARE(image->ActualWidth(), 80);
    }

    // ---- the picture cut from the drawn view ----

    // The picture shows the copied topics' frame plus one pixel around it; a
    // maximum width scales it down keeping the proportions; a frame partly
    // outside the drawn part is cut, not stretched.
    void pictureOfSelection_data()
    {
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<QRect>("viewport"); // page pixels the view holds; empty: the whole page
        QTest::addColumn<float>("zoom");
        // Each row changes one thing against this one: the maximum width, the part of the page the
        // view holds, or the zoom.
        QTest::newRow("whole") << 0 << QRect() << 1.0f;
        QTest::newRow("half width") << 500 << QRect() << 1.0f;
        // The view starts at 30, 20 and still holds the whole frame. The result must match the
        // unscrolled one, which fails if page pixels are taken for pixels of the view's image.
        QTest::newRow("view scrolled") << 0 << QRect(30, 20, 1800, 700) << 1.0f;
        QTest::newRow("cut by the view") << 0 << QRect(0, 0, 600, 800) << 1.0f;
        QTest::newRow("zoomed") << 0 << QRect() << 1.5f;
    }
    void pictureOfSelection()
    {
        QFETCH(int, maxWidth);
        QFETCH(QRect, viewport);
        QFETCH(float, zoom);
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* t = AddChild(map, map->GetRootTopic(), msRight, QStringLiteral("Wide"));
        {
            // Place and size are given in inches and turn into pixels at 96 per inch: 0.5 becomes
            // 48, and 1000/96 becomes 1000. Both guards end with this block, before the frame is
            // read.
            TmtUpdateScope scope(map);
            TmmAutoArrangeOff off(map);
            t->SetLeft(0.5f);
            t->SetTop(0.5f);
            t->SetWidth(1000.0f / 96);
            t->SetHeight(200.0f / 96);
        }
        TmmTopicList list(map, false);
        list.Add(t);
        TRect frame = list.GetFrameRect(96, 96);
        // The frame is scaled in place, and both the red area and the expected picture derive from
        // it. At zoom 1.5 the left edge moves from 48 to 72 and a width of 1000 becomes 1500,
        // which still fits the page of 2000.
        TmtHelperGeo::ZoomRect(frame, zoom);
        // The drawn view: blue, the topic's frame red (page pixels).
        TmmPaintBuffer buffer;
        buffer.SetPageSize(QSize(2000, 800));
        buffer.SetViewport(viewport, 96);
        buffer.Image().fill(Qt::blue);
        {
            QPainter p(&buffer.Image());
            // The frame is in page pixels but the image begins at the view's origin, so the origin
            // is subtracted. In the scrolled row 48, 48 is painted at 18, 28.
            p.fillRect(
                QRect(frame.Left, frame.Top, frame.Width(), frame.Height()).translated(-buffer.Origin()),
                Qt::red);
        }
        // The topic is never drawn in this test. Red and blue in the result therefore prove that
        // the picture was cut from the buffer.
        QVERIFY(TmtCbMgr::Instance().CopyToClipboard(&list, &buffer, zoom, true, true, true, true, maxWidth));
        const QImage pic = Clipboard()->image();
        QVERIFY(!pic.isNull());
        // One pixel around the frame, cut to what the view holds.
        const QRect want = QRect(frame.Left - 1, frame.Top - 1, frame.Width() + 2, frame.Height() + 2)
                               .intersected(buffer.Viewport());
        // With a frame of 1000 by 200 the wanted area is 1002 by 202, and a maximum width of 500
        // gives 500 / 1002 * 202 = 100.8, rounded to 101. Scaling the frame without its border
        // would give 100.
        if (maxWidth) {
            QCOMPARE(pic.width(), maxWidth);
            QCOMPARE(pic.height(), int(std::nearbyint(double(maxWidth) / want.width() * want.height())));
        } else {
            QCOMPARE(pic.size(), want.size());
            // The corner pixel belongs to the one-pixel border and must show the blue background,
            // unless the view cut the border off on the left.
            QCOMPARE(
                QColor(pic.pixel(0, 0)), want.left() == frame.Left - 1 ? QColor(Qt::blue) : QColor(Qt::red));
        }
        // The middle lies inside the frame in every row, also where the view ends at 600 and cuts
        // the frame's right part away.
        QCOMPARE(QColor(pic.pixel(pic.width() / 2, pic.height() / 2)), QColor(Qt::red));
    }

    void copyWithoutTopicsKeepsClipboard()
    {
        TFakeShell shell;
        TBranch b = MakeBranch(shell);
        Select(b.Map, { b.Main });
        AppClipboard().Copy();
        Select(b.Map, {});
        // With nothing selected the call still returns true, but it must not replace the
        // clipboard's text or drop the kept copies of the earlier copy.
        QVERIFY(AppClipboard().CopySelectedTopics(true, true, true, 0));
        QVERIFY(TmtCbMgr::Instance().GetAsTopics());
        QCOMPARE(Clipboard()->text(), QStringLiteral("Main\r\n  Sub1\r\n  Sub2\r\n"));
    }
};

BRC_TEST_MAIN(TestControllerClipboard)
#include "tst_mtControllerClipboard.moc"
