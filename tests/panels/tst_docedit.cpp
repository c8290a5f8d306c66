/*
 * Drives the document editor, its tab host, its spelling marker and the properties sidebar with
 * real key events, and compares what ends up in the topics of a small map. Most tests build a
 * fresh map, load a topic into an editor, type, and read the stored document back through the
 * document reader. Time is simulated: the editor's save timer is replaced by one that reads a
 * counter of the test class, so a write-back by time happens when a test moves the counter and
 * then asks the timer to check. Install that timer before typing, or the editor's own timer
 * decides when text is written. Some tests also save pictures for viewing by eye.
 */
#include "BrcModalWatch.h"
#include "BrcTest.h"

#include "kz/KzStrUtils.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/KzUtilityDialogsU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/DocEditorTabsFormU.h"
#include "panels/docedit/DocPropertiesSidebarFormU.h"
#include "panels/docedit/mtDocEditorSupportU.h"
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QTimer>
#include <QTreeWidget>

namespace {

// A write-back timer on a clock the test moves.
class TManualTimer : public TmtDocSaveTimer {
public:
    // Points to a clock owned by the test, so the clock must outlive the timer. Moving the clock
    // fires nothing by itself; Check() has to be called afterwards.
    qint64* Now;
    // -1 means idle. Zero is a real start time, because the clock of each test begins at 0, which
    // is why IsActive() tests for >= 0.
    qint64 StartedAt = -1;
    // Counts calls of Start(), which lets a test tell a timer left running from one started again
    // on every keystroke.
    int Starts = 0;
    explicit TManualTimer(qint64* aNow)
        : Now(aNow)
    {
    }
    void Start() override
    {
        // A second Start() would move the start time forward and delay the write; the burst test
        // checks that the editor does not do this.
        StartedAt = *Now;
        ++Starts;
    }
    void Stop() override { StartedAt = -1; }
    bool IsActive() const override { return StartedAt >= 0; }
    void Check()
    {
        // The limit is inclusive: with a start at 0 and an interval of 1500, a check at 1499 does
        // nothing and one at 1500 fires.
        if (IsActive() && *Now - StartedAt >= kIntervalMs) {
            // Made idle before the callback runs, so the timer fires once per start, and a Start()
            // made from inside the callback is not wiped out afterwards.
            StartedAt = -1;
            OnTimeout();
        }
    }
};

// A map with the central topic "Central" and two subtopics, "Alpha" and "Beta", neither with a
// document yet. The topic pointers are plain views into Map and are of use only while the fixture
// lives.
struct TMapFixture {
    std::unique_ptr<TMindMap> Map = std::make_unique<TMindMap>(true, true);
    TmmTopic* Root = nullptr;
    TmmTopic* A = nullptr;
    TmmTopic* B = nullptr;
    TMapFixture()
    {
        TmtUpdateScope scope(Map.get());
        Root = Map->AddRootTopic();
        Root->SetShapeText(QStringLiteral("Central"));
        A = new TmmTopic(Map.get());
        A->SetShapeText(QStringLiteral("Alpha"));
        Root->InsertSubTopicBefore(A, nullptr);
        B = new TmmTopic(Map.get());
        B->SetShapeText(QStringLiteral("Beta"));
        Root->InsertSubTopicBefore(B, nullptr);
    }
    // Null clears the selection, which is how tests reach the state where no topic is selected.
    void Select(TmmTopic* aTopic)
    {
        TmtUpdateScope scope(Map.get());
        if (aTopic)
            Map->SelectSingleGlyph(aTopic);
        else
            Map->ClearSelection();
    }
    QString DocText(TmmTopic* aTopic) const
    {
        if (!aTopic->Document().GetDocContent())
            return QStringLiteral("<none>");
        QTextDocument d;
        TmmDocXml::Read(*aTopic->Document().GetDocContent(), &d);
        return d.toPlainText();
    }
};

// Sends one key event per character, so the text passes through the editor's key handling and undo
// history as typed text does; setting the text directly would bypass that.
void Type(QWidget* aTarget, const QString& aText) { QTest::keyClicks(aTarget, aText); }

} // namespace

// Holds what the tests share: the scripted UI service and the clock that every manual timer reads.
// init() sets the clock back to 0 before each test, so times written in a test count from its own
// start.
class TestDocEdit : public QObject {
    Q_OBJECT
    TmtScriptedUiService FUi;
    // Declared after FUi because it is given FUi's address: members are destroyed in reverse
    // order, so the guard goes first.
    std::unique_ptr<TmtUiServiceGuard> FGuard;
    qint64 FNow = 0;

    // Puts a manual timer into the editor, which then owns it. The returned pointer is valid only
    // while the editor keeps that timer.
    TManualTimer* ManualTimer(TfrmDocEditor* aEditor)
    {
        auto timer = std::make_unique<TManualTimer>(&FNow);
        // Taken before the move, since the unique_ptr is null afterwards.
        TManualTimer* raw = timer.get();
        aEditor->SetSaveTimer(std::move(timer));
        return raw;
    }

    // Pictures go beside the test program, whatever the current directory is.
    QString ShotPath(const QString& aName) const
    {
        return QDir(QCoreApplication::applicationDirPath()).filePath(aName);
    }

private Q_SLOTS:
    // Live spelling marks each misspelt word wherever it stands among blanks,
    // punctuation and scripts; a run longer than any word goes unmarked.
    void liveSpellingMarksTheMisspeltWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("words and punctuation")
            << u"the qick brown, fxo."_qs << QStringList { u"qick"_qs, u"fxo"_qs };
        QTest::newRow("blanks and tabs") << u"  qick\tok  fxo "_qs << QStringList { u"qick"_qs, u"fxo"_qs };
        QTest::newRow("Thai between blanks") << u"ภาษาไทย xx ภาษาไทยภาษาไทย"_qs << QStringList { u"xx"_qs };
        // The long run is made of "q", which the test's word check rejects, so a missing mark
        // shows that it was skipped for its length and not accepted as a word. The "qick" after it
        // shows that marking goes on past the run.
        QTest::newRow("a run longer than a word") << QString(TmtDocSpellHighlighter::LongestRun + 1, u'q')
                + u" qick"_qs << QStringList { u"qick"_qs };
        // A paragraph of more misspelt words than it marks: the first ones.
        QTest::newRow("more misspelt words than a paragraph marks")
            << u"qa "_qs.repeated(TmtDocSpellHighlighter::MostMarks) + u"qb qc, ok."_qs
            << QStringList(TmtDocSpellHighlighter::MostMarks, u"qa"_qs);
    }
    void liveSpellingMarksTheMisspeltWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, marked);
        QTextDocument doc;
        doc.setPlainText(text);
        TmtDocSpellHighlighter spelling(
            &doc, [](const QString& aWord) { return !aWord.contains(u'q') && !aWord.contains(u'x'); });
        spelling.rehighlight();
        // The marks are read from the layout of the first paragraph, as they are not part of the
        // document's own formats. Range starts count from the start of the paragraph, so they
        // index into text only while each row's text is a single paragraph.
        QStringList got;
        for (const QTextLayout::FormatRange& r : doc.firstBlock().layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                got << text.mid(r.start, r.length);
        QCOMPARE(got, marked);
    }

    // Runs once, before the first test, so the scripted UI service is in place for all of them.
    void initTestCase() { FGuard = std::make_unique<TmtUiServiceGuard>(&FUi); }
    void init() { FNow = 0; }

    // A burst is written 1500 ms after its first change, not after its last.
    void writeBackFollowsTheFirstChangeOfABurst()
    {
        TMapFixture f;
        TdmEditorMapScopeObjects scope;
        TfrmDocEditor editor(&scope, nullptr);
        TManualTimer* timer = ManualTimer(&editor);
        editor.resize(400, 300);
        editor.show();
        // The result tells whether the topic had content to load: false here, as Alpha has none.
        QVERIFY(!editor.LoadFromTopic(f.Map.get(), f.A));
        QVERIFY(!f.A->Document().GetDocContent()); // nothing until a change is written
        // Cleared so that the dirty flag checked further down can only stem from the text typed
        // next.
        f.Map->SetStatus(dsUnmodified);

        Type(editor.Editor(), QStringLiteral("one"));
        // Three keystrokes, one start: the timer is left running once the first change has started
        // it.
        QCOMPARE(timer->Starts, 1);
        FNow = 1000;
        Type(editor.Editor(), QStringLiteral(" two"));
        timer->Check();
        // The second word came at 1000. Were the wait counted from it, the text would be due at
        // 2500; counted from the first change it is due at 1500, so 1499 is the last moment
        // without a write.
        FNow = 1499;
        timer->Check();
        QCOMPARE(f.DocText(f.A), QStringLiteral("<none>"));
        FNow = 1500;
        timer->Check();
        // The write may still be under way when Check() returns. This runs the event loop until it
        // is done; reading the topic earlier could show the old content.
        QTRY_VERIFY(!editor.IsWritingBack());
        QCOMPARE(f.DocText(f.A), QStringLiteral("one two"));
        QCOMPARE(timer->Starts, 1);
        QVERIFY(f.Map->GetIsDirty());
        QCOMPARE(f.A->Document().GetDocWordCount(), 2);
        // "one two" is seven characters with the blank counted.
        QCOMPARE(f.A->Document().GetDocCharCount(), 7);
        QVERIFY(f.A->Document().GetDocEditedDateUtc() > 0);

        FNow = 1600;
        Type(editor.Editor(), QStringLiteral(" three"));
        // The first change after a finished write starts a new burst at 1600, due at 3100; at 3099
        // the topic still holds the earlier text.
        QCOMPARE(timer->Starts, 2);
        FNow = 3099;
        timer->Check();
        QCOMPARE(f.DocText(f.A), QStringLiteral("one two"));
        FNow = 3100;
        timer->Check();
        QTRY_VERIFY(!editor.IsWritingBack());
        QCOMPARE(f.DocText(f.A), QStringLiteral("one two three"));
        QCOMPARE(f.A->Document().GetDocWordCount(), 3);
    }

    void tabCaption_data()
    {
        // Up to 20 characters stay as they are. From 21 on, the first 19 are kept and three dots
        // are added, so a cut caption is 22 long.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("caption");
        QTest::newRow("26 chars cut to 19") << QStringList { QStringLiteral("Project plan for Q3 review") }
                                            << QStringLiteral("Project plan for Q3...");
        QTest::newRow("exactly 20 stays") << QStringList { QStringLiteral("12345678901234567890") }
                                          << QStringLiteral("12345678901234567890");
        QTest::newRow("21 cut") << QStringList { QStringLiteral("123456789012345678901") }
                                << QStringLiteral("1234567890123456789...");
        QTest::newRow("lines run together")
            << QStringList { QStringLiteral("ab"), QStringLiteral("cd") } << QStringLiteral("abcd");
    }

    void tabCaption()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, caption);
        QCOMPARE(TfrmBaseDocEditor::TabCaptionOf(lines), caption);
    }

    // Moving the caret travels with the topic and asks for a save, but is no edit.
    void caretMoveIsSaveDataNotAModification()
    {
        TMapFixture f;
        // The content object must exist before it is assigned through the pointer on the next
        // line, which is null for a topic without a document.
        f.A->Document().EnsureDocContentObjectIsCreated();
        *f.A->Document().GetDocContent() = "<rvxml version=\"1\"><p><t>hello world</t></p></rvxml>";
        TfrmDocEditor editor(nullptr, nullptr);
        // The test never calls Check(), so nothing is written by time, and the timer's state shows
        // at the end whether the editor took the caret move for an edit.
        ManualTimer(&editor);
        editor.show();
        QVERIFY(editor.LoadFromTopic(f.Map.get(), f.A));
        // Loading places the caret too, but that must not ask for a save.
        QVERIFY(!f.Map->GetMustSaveDataChanged());
        f.Map->SetStatus(dsUnmodified);
        QTest::keyClick(editor.Editor(), Qt::Key_End);
        QTest::keyClick(editor.Editor(), Qt::Key_Left, Qt::ShiftModifier);
        // "hello world" has 11 characters: End puts the caret at 11 and Shift+Left moves it to 10.
        // The selection is stored by its lower end and length, 10 and 1, although its anchor is at
        // 11.
        QCOMPARE(f.A->Document().GetDocEditorSelectStart(), 10);
        QCOMPARE(f.A->Document().GetDocEditorSelectLen(), 1);
        QVERIFY(f.Map->GetMustSaveDataChanged());
        QVERIFY(!f.Map->GetIsDirty());
        QVERIFY(!editor.IsModified());
        QVERIFY(!editor.SaveTimer()->IsActive());
    }

    // One editor follows the selection, writes the document it leaves and
    // restores each topic's caret.
    void oneEditorFollowsTheSelection()
    {
        TMapFixture f;
        TdmEditorMapScopeObjects scope;
        TfrmDocEditorTabs tabs(&scope, nullptr);
        tabs.resize(500, 350);
        tabs.show();
        {
            // The inner block ends the update scope before the first selection is made.
            TmtUpdateScope s(f.Map.get());
            f.Map->RegisterObserver(&tabs);
        }
        f.Select(f.A);
        TfrmDocEditor* editor = tabs.GetActiveDocEditor();
        QVERIFY(editor);
        // Possible only now, because the tab host creates the editor itself. From here on a write
        // can come only from leaving a topic or from an explicit save, as the clock is not moved.
        ManualTimer(editor);
        QVERIFY(editor->IsEditorForTopic(f.A));
        QCOMPARE(tabs.Pages()->tabText(0), QStringLiteral("Alpha"));
        Type(editor->Editor(), QStringLiteral("alpha text"));
        // Two steps left from the end of the ten characters leave the caret at 8, the position
        // expected when Alpha is shown again.
        QTest::keyClick(editor->Editor(), Qt::Key_Left);
        QTest::keyClick(editor->Editor(), Qt::Key_Left);

        f.Select(f.B); // writes A at once, loads B into the same editor
        QCOMPARE(tabs.GetActiveDocEditor(), editor);
        QCOMPARE(tabs.Pages()->count(), 1);
        QCOMPARE(f.DocText(f.A), QStringLiteral("alpha text"));
        QCOMPARE(tabs.Pages()->tabText(0), QStringLiteral("Beta"));
        QVERIFY(editor->Editor()->document()->isEmpty());
        Type(editor->Editor(), QStringLiteral("beta"));

        f.Select(nullptr); // no topic: B is written, the editor stays on B
        QCOMPARE(f.DocText(f.B), QStringLiteral("beta"));
        QVERIFY(editor->IsEditorForTopic(f.B));

        f.Select(f.A);
        QCOMPARE(editor->Editor()->toPlainText(), QStringLiteral("alpha text"));
        QCOMPARE(editor->Editor()->textCursor().position(), 8);
        QVERIFY(!editor->IsModified());

        // Selecting the shown topic again neither writes nor reloads.
        QTest::keyClick(editor->Editor(), Qt::Key_Home);
        // The unsaved "X" is the probe: a write would clear the modified state and a reload would
        // lose the letter, so both checks below must hold.
        Type(editor->Editor(), QStringLiteral("X"));
        f.Select(f.A);
        QVERIFY(editor->IsModified());
        tabs.SaveAllDocuments();
        QCOMPARE(f.DocText(f.A), QStringLiteral("Xalpha text"));

        editor->Editor()->resize(480, 300);
        tabs.grab().save(ShotPath(QStringLiteral("docedit_tabs.png")));
        // tabs is destroyed before the map in f, so it has to leave the map's observers first.
        f.Map->UnregisterObserver(&tabs);
    }

    // Content the reader cannot read is shown read-only and never written over.
    void unreadableContentIsKept()
    {
        TMapFixture f;
        const QByteArray foreign = QByteArrayLiteral("PK\x03\x04 a word document");
        f.A->Document().EnsureDocContentObjectIsCreated();
        *f.A->Document().GetDocContent() = foreign;
        TfrmDocEditor editor(nullptr, nullptr);
        ManualTimer(&editor);
        editor.resize(400, 200);
        editor.show();
        // True even though the content cannot be read: the topic does have content, and
        // IsShownReadOnly() tells the two cases apart.
        QVERIFY(editor.LoadFromTopic(f.Map.get(), f.A));
        QVERIFY(editor.IsShownReadOnly());
        QVERIFY(editor.Editor()->isReadOnly());
        QVERIFY(editor.ContentMessage().contains(QStringLiteral("kept unchanged")));
        // Text can arrive by keys or by a call from other code. Both ways are tried, then a save
        // is requested outright, and the stored bytes must still be the same.
        Type(editor.Editor(), QStringLiteral("typed"));
        editor.AppendStringToEditor(QStringLiteral("appended"));
        QVERIFY(!editor.SaveToTopic(true));
        QCOMPARE(*f.A->Document().GetDocContent(), foreign);
        editor.grab().save(ShotPath(QStringLiteral("docedit_unreadable.png")));
        // Another topic is editable again.
        editor.LoadFromTopic(f.Map.get(), f.B);
        // Being read-only belongs to the loaded content, not to the editor, so loading the next
        // topic has to lift it and clear the message.
        QVERIFY(!editor.Editor()->isReadOnly());
        QVERIFY(editor.ContentMessage().isEmpty());
    }

    void appendWritesAtOnce()
    {
        TMapFixture f;
        TfrmDocEditor editor(nullptr, nullptr);
        ManualTimer(&editor);
        editor.show();
        editor.LoadFromTopic(f.Map.get(), f.A);
        // The clock is not moved and no event loop runs before the check, so the text must be in
        // the topic when the call returns. The "\r\n" becomes one paragraph break, which the count
        // leaves out: 5 + 6 = 11.
        editor.AppendStringToEditor(QStringLiteral("first\r\nsecond"));
        QCOMPARE(f.DocText(f.A), QStringLiteral("first\nsecond"));
        QVERIFY(!editor.IsModified());
        QCOMPARE(f.A->Document().GetDocCharCount(), 11);
    }

    void tabChangesListLevels()
    {
        TMapFixture f;
        TfrmDocEditor editor(nullptr, nullptr);
        ManualTimer(&editor);
        editor.show();
        editor.LoadFromTopic(f.Map.get(), f.A);
        QTextEdit* e = editor.Editor();
        editor.Action(QStringLiteral("actBullets"))->trigger();
        Type(e, QStringLiteral("one"));
        QTest::keyClick(e, Qt::Key_Return);
        // The new item is still empty, so the caret is at its start and Tab moves the item one
        // level down instead of typing a tab.
        QTest::keyClick(e, Qt::Key_Tab);
        Type(e, QStringLiteral("two"));
        QTextBlock second = e->document()->begin().next();
        QVERIFY(second.textList());
        QCOMPARE(second.textList()->format().indent(), 2);
        QCOMPARE(second.text(), QStringLiteral("two")); // no tab character
        // Tab in the middle of the item types a tab.
        QTest::keyClick(e, Qt::Key_Tab);
        QCOMPARE(e->document()->begin().next().text(), QStringLiteral("two\t"));
        // The caret has to be back at the start of the item, as Tab has just typed a character
        // when pressed after text.
        QTest::keyClick(e, Qt::Key_Home);
        QTest::keyClick(e, Qt::Key_Backtab, Qt::ShiftModifier);
        second = e->document()->begin().next();
        // Compares the list objects, not just the levels: the item must rejoin the first item's
        // list, since a separate list of the same indent would start its own numbering.
        QCOMPARE(second.textList(), e->document()->begin().textList());
        QCOMPARE(second.textList()->format().indent(), 1);
    }

    void typedAddressBecomesALink()
    {
        TMapFixture f;
        TfrmDocEditor editor(nullptr, nullptr);
        ManualTimer(&editor);
        editor.show();
        editor.LoadFromTopic(f.Map.get(), f.A);
        Type(editor.Editor(), QStringLiteral("see www.example.org next"));
        QTextCursor c(editor.Editor()->document());
        // A cursor reports the format of the character before it. The address covers characters 4
        // to 18, so position 6 looks at character 5, inside the link.
        c.setPosition(6);
        QVERIFY(c.charFormat().isAnchor());
        // The scheme is added to the link's target only; the person typed none.
        QCOMPARE(c.charFormat().anchorHref(), QStringLiteral("http://www.example.org"));
        c.setPosition(20); // inside "next"
        QVERIFY(!c.charFormat().isAnchor());
        c.setPosition(3); // "see"
        QVERIFY(!c.charFormat().isAnchor());
    }

    void ctrlYRedoesOrHides()
    {
        TMapFixture f;
        TfrmDocEditor editor(nullptr, nullptr);
        ManualTimer(&editor);
        int hides = 0;
        // Stands in for the owner that would hide the editor, and only counts the requests.
        editor.OnHideRequest = [&hides] { ++hides; };
        editor.show();
        editor.LoadFromTopic(f.Map.get(), f.A);
        Type(editor.Editor(), QStringLiteral("abc"));
        editor.Editor()->undo();
        // One undo takes back the whole run "abc", so a single redo brings it all back.
        QCOMPARE(editor.Editor()->toPlainText(), QString());
        QTest::keyClick(editor.Editor(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(editor.Editor()->toPlainText(), QStringLiteral("abc"));
        QCOMPARE(hides, 0);
        // Nothing is left to redo, so the same key now asks to hide the editor. With Shift held as
        // well, it does not.
        QTest::keyClick(editor.Editor(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(hides, 1);
        QTest::keyClick(editor.Editor(), Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(hides, 1);
    }

    void insertDateTimeAtTheCaret()
    {
        TMapFixture f;
        TfrmDocEditor editor(nullptr, nullptr);
        ManualTimer(&editor);
        editor.show();
        editor.LoadFromTopic(f.Map.get(), f.A);
        Type(editor.Editor(), QStringLiteral("ab"));
        QTest::keyClick(editor.Editor(), Qt::Key_Left);
        editor.InsertDateTimeText(QStringLiteral("2026-12-13"));
        // An empty text must leave the document as it is.
        editor.InsertDateTimeText(QString());
        QCOMPARE(editor.Editor()->toPlainText(), QStringLiteral("a2026-12-13b"));
    }

    // Insert Date Time opens the date-time picker; the chosen row's text goes
    // in at the caret, a cancelled picker inserts nothing.
    void insertDateTimeThroughThePicker_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("dd/mm/yy row chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void insertDateTimeThroughThePicker()
    {
        QFETCH(bool, confirm);
        TMapFixture f;
        TfrmDocEditor editor(nullptr, nullptr);
        ManualTimer(&editor);
        editor.show();
        editor.LoadFromTopic(f.Map.get(), f.A);
        Type(editor.Editor(), QStringLiteral("ab"));
        QTest::keyClick(editor.Editor(), Qt::Key_Left);
        // Set up before the action is triggered, because the modal picker holds up that call until
        // it closes; the function runs while the picker is open.
        BrcTest::TWhenModal<TfrmKzDateTimeSelection> picking(
            [&](TfrmKzDateTimeSelection* picker) {
                QCOMPARE(picker->parentWidget(), static_cast<QWidget*>(&editor));
                // The row that reads as dd/mm/yy.
                const QString shortDate = QDate::currentDate().toString(QStringLiteral("dd/MM/yy"));
                for (int i = 0; i < picker->treeList()->topLevelItemCount(); ++i)
                    if (picker->treeList()->topLevelItem(i)->text(0) == shortDate)
                        picker->treeList()->setCurrentItem(picker->treeList()->topLevelItem(i));
                QTest::keyClick(picker->treeList(), confirm ? Qt::Key_Return : Qt::Key_Escape);
            },
            10);
        // Read before the picker opens. The check below also accepts the date read afterwards, so
        // a run across midnight does not fail.
        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yy"));
        editor.Action(QStringLiteral("actInsertDateTime"))->trigger();
        // Without this the cancelled case would pass even if no picker had opened, as the text
        // stays "ab" either way.
        QVERIFY(picking.Seen);
        const QString text = editor.Editor()->toPlainText();
        if (confirm)
            QVERIFY2(text == QStringLiteral("a") + today + QStringLiteral("b")
                    || text
                        == QStringLiteral("a") + QDate::currentDate().toString(QStringLiteral("dd/MM/yy"))
                            + QStringLiteral("b"),
                qPrintable(text));
        else
            QCOMPARE(text, QStringLiteral("ab"));
    }

    // Each editor's tab shows the document picture.
    void editorTabShowsDocumentPicture()
    {
        TfrmDocEditor editor(nullptr, nullptr);
        const QIcon icon = editor.GetTabIcon();
        QVERIFY(!icon.isNull());
        const QImage pic = icon.pixmap(22, 22).toImage();
        pic.save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("doceditor_tab_icon.png")));
        // An icon that is not null can still draw nothing, so the pixels that are more than half
        // opaque are counted. The loops use the picture's own size, which may differ from the 22 x
        // 22 asked for.
        int inked = 0;
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x)
                inked += qAlpha(pic.pixel(x, y)) > 128;
        QVERIFY2(inked > 30, qPrintable(QString::number(inked)));
    }

    void metadataShowsCountsAndTotals()
    {
        TMapFixture f;
        f.Root->Document().SetDocWordCount(12345);
        f.Root->Document().SetDocCharCount(70000);
        f.Root->Document().SetTargetWordCount(20000);
        f.A->Document().SetDocWordCount(5);
        f.A->Document().SetTargetCharCount(100);
        TfrmDocPropertiesSidebar* bar = TfrmDocPropertiesSidebar::GetInst();
        bar->resize(300, 400);
        bar->show();
        {
            TmtUpdateScope s(f.Map.get());
            f.Map->RegisterObserver(bar);
            f.Map->AddChangedType(ustBecomeActive, false);
        }
        // Fields are found by object name, so renaming one in the sidebar breaks these lookups.
        auto edit = [bar](const char* aName) { return bar->findChild<QLineEdit*>(QLatin1String(aName)); };
        f.Select(f.Root);
        QCOMPARE(bar->ShownTopic(), f.Root);
        QCOMPARE(edit("edtWords")->text(), FormatThousands(12345));
        // Five digits and one separator make six characters.
        QVERIFY(FormatThousands(12345).size() == 6); // with the locale's separator
        QCOMPARE(edit("edtTargetWords")->text(), FormatThousands(20000));
        // The total takes in the topic and those below it: 12345 + 5 = 12350. The target total of
        // 100 characters comes from Alpha alone, as the central topic has no such target.
        QCOMPARE(edit("edtTotalWords")->text(), FormatThousands(12350));
        QCOMPARE(edit("edtTotalTargetChars")->text(), QStringLiteral("100"));
        // 12345 words fall short of the target of 20000 and get their own colour, while the
        // characters have no target and keep the normal one.
        QVERIFY(edit("edtWords")->palette().color(QPalette::Text)
            != edit("edtChars")->palette().color(QPalette::Text)); // target not reached
        QVERIFY(!edit("edtTargetWords")->isReadOnly());
        bar->grab().save(ShotPath(QStringLiteral("docedit_metadata.png")));

        f.Select(f.B); // no children: no totals
        QCOMPARE(edit("edtTotalWords")->text(), QString());
        // A target of 0 means none and is shown as an empty field.
        QCOMPARE(edit("edtTargetWords")->text(), QString());

        // A target typed with a separator is no number; a plain one is taken.
        edit("edtTargetWords")->setFocus();
        QTest::keyClicks(edit("edtTargetWords"), FormatThousands(1500));
        // Looked at after the last key, when the field's text as a whole is not a number.
        QCOMPARE(f.B->Document().GetTargetWordCount(), 0);
        edit("edtTargetWords")->clear();
        QTest::keyClicks(edit("edtTargetWords"), QStringLiteral("250"));
        // Taken while typing, with no Enter and no change of focus.
        QCOMPARE(f.B->Document().GetTargetWordCount(), 250);
        bar->findChild<QCheckBox*>(QStringLiteral("chkPageBreakBefore"))->click();
        QCOMPARE(f.B->Document().GetBreakType(), dbtPageBreak);

        f.Select(nullptr);
        // With no topic selected there is nothing to write a target to, so the fields refuse
        // input.
        QVERIFY(edit("edtTargetWords")->isReadOnly());
        QVERIFY(!bar->findChild<QCheckBox*>(QStringLiteral("chkPublish"))->isEnabled());
        // The sidebar leaves the map's observers before its shared instance is released, so the
        // map keeps no pointer to it.
        f.Map->UnregisterObserver(bar);
        TfrmDocPropertiesSidebar::FreeInst();
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocEdit)
#include "tst_docedit.moc"
