// The tag selector and the new-tag dialog on the real shell: opened with
// Ctrl+Shift+T on the map (tests/data/filter/filter_tags.vbrk: "Plan" tagged
// urgent, "Hotel" tagged later), used with real keys and mouse clicks; the
// dialog comes from the shell's dialog service.

#include "BrcShellHost.h"

#include "kz/widgets/KzNotificationWindow.h"
#include "kz/widgets/kzStringTree.h"
#include "model/commands/mtCommandU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "panels/tags/TagSelectorForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>

using ShellTest::TShellHost;

namespace {

// Gives a path in the artifacts folder beside the test program. The folder is made first because
// saving a picture does not create missing directories; mkpath does nothing when it is already
// there, so each caller can ask again.
QString TagArtifact(const QString& aName)
{
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(shots);
    return shots + QLatin1Char('/') + aName;
}

// Searches depth first and tests a topic before its children, so the first match from the top wins
// when a caption occurs twice. A null start gives null, as does a caption that is nowhere under
// aFrom.
TmmTopic* TagSelTopicNamed(TmmTopic* aFrom, const QString& aCaption)
{
    if (!aFrom)
        return nullptr;
    if (ShellTest::Caption(aFrom) == aCaption)
        return aFrom;
    for (TmmTopic* c = aFrom->GetFirstChild(); c; c = c->GetNextSibling())
        if (TmmTopic* t = TagSelTopicNamed(c, aCaption))
            return t;
    return nullptr;
}

// A null topic and a topic without a tag list both read as an empty list, so a test can compare
// with QStringList() without caring which of the two it met.
QStringList TagSelTagsOf(const TmmTopic* aTopic)
{
    return aTopic && aTopic->GetTags() ? aTopic->GetTags()->ToStringList() : QStringList();
}

// One running shell with a private copy of the test map open in it. Plan and Budget point into
// that map and are not deleted here; they hold only as long as the map stays open. Each test
// builds its own fixture, so a tag changed in one test is not seen by the next.
class TTagFixture {
public:
    TShellHost H;
    QTemporaryDir Dir;
    TmmTopic* Plan = nullptr;
    TmmTopic* Budget = nullptr;

    TTagFixture()
    {
        const QString copy = Dir.filePath(QStringLiteral("filter_tags.vbrk"));
        // The map is opened from a copy, so nothing a test does can reach the shared data file.
        QFile::copy(QStringLiteral(BRC_TEST_DATA_DIR "/filter/filter_tags.vbrk"), copy);
        // QFile::copy carries the permissions over. From a read-only source tree the copy would be
        // read-only too, so the owner is given write access before the map is opened.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        TmtShell::OpenCommandLineMap(copy);
        // The topics are looked up only after the shell has had its idle turn, when the opened map
        // is the one that H.Map() returns.
        TShellHost::Idle();
        Plan = TagSelTopicNamed(H.Map()->GetRootTopic(), QStringLiteral("Plan"));
        Budget = TagSelTopicNamed(H.Map()->GetRootTopic(), QStringLiteral("Budget"));
    }

    // Makes aTopics the whole selection: the first replaces what was selected, the others are
    // added to it. The list must not be empty, since first() needs an element.
    void Select(const QList<TmmTopic*>& aTopics)
    {
        TMindMap* map = H.Map();
        {
            // The inner block ends the update scope before the focus moves and the shell idles, so
            // both selection calls count as one update that is over by then.
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(aTopics.first());
            for (qsizetype i = 1; i < aTopics.size(); ++i)
                map->SelectOneMoreGlyph(aTopics[i]);
        }
        H.Canvas()->setFocus();
        TShellHost::Idle();
    }

    // Ctrl+Shift+T on the map.
    TfrmmmTagSelector* Open()
    {
        // The shortcut is meant for the map, so the canvas takes the focus back from whatever had
        // it before the keys are sent.
        H.Canvas()->setFocus();
        H.Key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        TShellHost::Idle();
        // The result can be null, or a selector that is not visible, when the command declined to
        // open it; withoutSelectionTheCommandSaysSo accepts either.
        return TfrmmmTagSelector::AccessInst();
    }

    // Tests take this before and after an action and compare the two, so commands that were
    // already there do not matter.
    int UndoCount() const { return int(H.Map()->GetExecutedCommands()->Count()); }

    // Empty when no notice has been shown, so a test that looks for a text in it fails plainly
    // instead of reading through null.
    QString LastToast() const
    {
        const TKzNotificationWindow* alert = H.Shell.GlobalData()->LastAlert();
        return alert ? alert->MsgLabel()->text() : QString();
    }
};

// Finds a row by its whole tag text among the top-level rows, also when the search has hidden it.
// Use TagSelShownRows to test what is visible. Null when there is no such tag.
QTreeWidgetItem* TagSelRow(TfrmmmTagSelector* aSel, const QString& aTag)
{
    const QList<QTreeWidgetItem*> found = aSel->List()->findItems(aTag, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Keeps the order of the list and skips hidden rows, so one comparison covers both the sorting and
// the filtering.
QStringList TagSelShownRows(TfrmmmTagSelector* aSel)
{
    QStringList rows;
    for (int i = 0; i < aSel->List()->topLevelItemCount(); ++i)
        if (!aSel->List()->topLevelItem(i)->isHidden())
            rows << aSel->List()->topLevelItem(i)->text(0);
    return rows;
}

// The middle of a row's check box.
QPoint TagSelCheckBoxOf(TKzStringTree* aTree, QTreeWidgetItem* aRow)
{
    // Asks the style where it draws the check box instead of assuming an offset, so the click
    // lands on it under any style. The option has to describe the row much as the view's own
    // painting does.
    QStyleOptionViewItem opt;
    opt.initFrom(aTree->viewport());
    // The row's rectangle is in viewport coordinates, and so is the point returned; clicks at it
    // must go to the viewport, not to the tree.
    opt.rect = aTree->visualItemRect(aRow);
    // The style sets room aside for a check box only when the option says that there is one.
    opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    opt.text = aRow->text(0);
    opt.widget = aTree;
    return aTree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, aTree).center();
}

// Runs aStep on the modal dialog that the next event-loop turns show.
void TagSelOnModal(std::function<void(QWidget*)> aStep)
{
    // Call this before the key or click that opens the dialog: a modal dialog can hold the caller
    // until it closes, and the timer then fires inside the dialog's own event loop. The step has
    // to close the dialog, or the test would wait in it. Callers capture locals by reference, so
    // those must still be alive when the timer fires.
    QTimer::singleShot(50, qApp, [aStep] {
        QWidget* w = QApplication::activeModalWidget();
        // A failed QVERIFY here marks the test as failed but returns only from this lambda, not
        // from the test function.
        QVERIFY(w);
        aStep(w);
    });
}

} // namespace

class TestTagSelector : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A click on the row itself, away from its check box, applies the tag and closes the selector.
    // Plan has "urgent" and Budget does not, so the row starts half checked, and applying it takes
    // the tag off both topics.
    void mixedRowClickedRemovesFromBothAndCloses()
    {
        TTagFixture f;
        f.Select({ f.Plan, f.Budget });
        TfrmmmTagSelector* sel = f.Open();
        QVERIFY(sel && sel->isVisible());
        // Waits, because the focus may reach the search box some event-loop turns after the
        // selector shows.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sel->SearchBox()));
        QCOMPARE(TagSelShownRows(sel), QStringList({ QStringLiteral("later"), QStringLiteral("urgent") }));
        QCOMPARE(TagSelRow(sel, QStringLiteral("urgent"))->checkState(0), Qt::PartiallyChecked);
        QCOMPARE(TagSelRow(sel, QStringLiteral("later"))->checkState(0), Qt::Unchecked);
        const int undo = f.UndoCount();
        const QRect r = sel->List()->visualItemRect(TagSelRow(sel, QStringLiteral("urgent")));
        QTest::mouseClick(sel->List()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        TShellHost::Idle();
        QVERIFY(!sel->isVisible());
        QCOMPARE(TagSelTagsOf(f.Plan), QStringList());
        QCOMPARE(TagSelTagsOf(f.Budget), QStringList());
        // Two topics were selected but one command is added, so a single Ctrl+Z brings the tag
        // back to Plan.
        QCOMPARE(f.UndoCount(), undo + 1);
        f.H.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(TagSelTagsOf(f.Plan), QStringList { QStringLiteral("urgent") });
    }

    // Starts from the same half-checked row as the test above, but the click is on the check box:
    // that adds the missing tag to Budget, where a click on the row removes it from Plan.
    void tickingAddsToBothAndStaysOpen()
    {
        TTagFixture f;
        f.Select({ f.Plan, f.Budget });
        TfrmmmTagSelector* sel = f.Open();
        QTreeWidgetItem* urgent = TagSelRow(sel, QStringLiteral("urgent"));
        QTest::mouseClick(
            sel->List()->viewport(), Qt::LeftButton, Qt::NoModifier, TagSelCheckBoxOf(sel->List(), urgent));
        TShellHost::Idle();
        QVERIFY(sel->isVisible());
        QCOMPARE(TagSelTagsOf(f.Plan), QStringList { QStringLiteral("urgent") });
        QCOMPARE(TagSelTagsOf(f.Budget), QStringList { QStringLiteral("urgent") });
        // The item found before the first click is read again after each one, so this also relies
        // on the list keeping its rows when tags change.
        QCOMPARE(urgent->checkState(0), Qt::Checked);
        // Unticking takes it off both again.
        QTest::mouseClick(
            sel->List()->viewport(), Qt::LeftButton, Qt::NoModifier, TagSelCheckBoxOf(sel->List(), urgent));
        TShellHost::Idle();
        QCOMPARE(TagSelTagsOf(f.Plan), QStringList());
        QCOMPARE(TagSelTagsOf(f.Budget), QStringList());
        QCOMPARE(urgent->checkState(0), Qt::Unchecked);
        QTest::keyClick(sel->List(), Qt::Key_Escape);
        QVERIFY(!sel->isVisible());
    }

    void enterOnARowAppliesIt()
    {
        TTagFixture f;
        f.Select({ f.Budget });
        TfrmmmTagSelector* sel = f.Open();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sel->SearchBox()));
        // Down from the search box: the first row; Down again: the second.
        QTest::keyClick(sel->SearchBox(), Qt::Key_Down);
        TShellHost::Idle();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sel->List()));
        QCOMPARE(sel->List()->currentItem()->text(0), QStringLiteral("later"));
        QTest::keyClick(sel->List(), Qt::Key_Down);
        QCOMPARE(sel->List()->currentItem()->text(0), QStringLiteral("urgent"));
        QTest::keyClick(sel->List(), Qt::Key_Return);
        TShellHost::Idle();
        QVERIFY(!sel->isVisible());
        // Budget had no tags, so Enter on an unchecked row adds it.
        QCOMPARE(TagSelTagsOf(f.Budget), QStringList { QStringLiteral("urgent") });
    }

    void searchNarrowsAndMarksTheText()
    {
        TTagFixture f;
        f.Select({ f.Budget });
        TfrmmmTagSelector* sel = f.Open();
        // Typed in capitals to show that the search ignores case: "URG" finds "urgent". The marked
        // part of the cell appears as typed, followed by the rest of the tag, hence "URG" in red
        // and then "ent".
        QTest::keyClicks(sel->SearchBox(), QStringLiteral("URG"));
        TShellHost::Idle();
        QCOMPARE(TagSelShownRows(sel), QStringList { QStringLiteral("urgent") });
        QString html;
        QVERIFY(sel->GetCellHtml(TagSelRow(sel, QStringLiteral("urgent")), html));
        QVERIFY2(html.contains(QStringLiteral("<span style=\"color: red\">URG</span>ent")), qPrintable(html));
        // Down with no row left moves to "Create New".
        QTest::keyClicks(sel->SearchBox(), QStringLiteral("x"));
        // The box now holds "URGx", which is in neither tag.
        QTest::keyClick(sel->SearchBox(), Qt::Key_Down);
        TShellHost::Idle();
        QCOMPARE(TagSelShownRows(sel), QStringList());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sel->CreateNewButton()));
    }

    void newTagFromTheSearchBox()
    {
        TTagFixture f;
        f.Select({ f.Plan, f.Budget });
        TfrmmmTagSelector* sel = f.Open();
        QTest::keyClicks(sel->SearchBox(), QStringLiteral("Review"));
        QString seenTitle, seenText;
        int fieldTop = -1;
        int contentTop = -1;
        // Set up before Enter is pressed below. Everything is read before the Return that accepts
        // the dialog, since its fields need not exist afterwards.
        TagSelOnModal([&](QWidget* w) {
            auto* dlg = qobject_cast<TfrmInputNewTag*>(w);
            QVERIFY(dlg);
            seenTitle = dlg->windowTitle();
            seenText = dlg->TagBox()->text();
            // Both tops are mapped to the dialog, because positions relative to different parents
            // could not be compared.
            fieldTop = dlg->TagBox()->mapTo(dlg, QPoint(0, 0)).y();
            contentTop = dlg->ContentArea()->mapTo(dlg, QPoint(0, 0)).y();
            dlg->grab().save(BrcTest::ShotPath(QStringLiteral("tags_input_new_tag.png")));
            QTest::keyClick(dlg->TagBox(), Qt::Key_Return);
        });
        QTest::keyClick(sel->SearchBox(), Qt::Key_Return);
        // Proves that the step ran. Without it the two tops would both still be -1 and their
        // comparison would pass for nothing.
        QTRY_VERIFY(!seenText.isEmpty());
        TShellHost::Idle();
        QCOMPARE(seenTitle, QStringLiteral("Input New Tag"));
        QCOMPARE(seenText, QStringLiteral("Review"));
        // The field stands at the top of the box, no empty band above it.
        QCOMPARE(fieldTop, contentTop);
        // The new tag goes after the ones a topic already has, and both selected topics get it.
        QCOMPARE(TagSelTagsOf(f.Plan), QStringList({ QStringLiteral("urgent"), QStringLiteral("Review") }));
        QCOMPARE(TagSelTagsOf(f.Budget), QStringList { QStringLiteral("Review") });
        QCOMPARE(sel->SearchBox()->text(), QString());
    }

    // Keys as the window system delivers them (to the window, and from there
    // to whatever takes the keyboard): Enter in the search box asks once, and
    // Enter in the dialog answers that dialog.
    void newTagAsksOnceWithTheKeyboard()
    {
        TTagFixture f;
        f.Select({ f.Budget });
        TfrmmmTagSelector* sel = f.Open();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sel->SearchBox()));
        for (const char c : QByteArrayLiteral("Review"))
            QTest::keyClick(sel->windowHandle(), c);
        QCOMPARE(sel->SearchBox()->text(), QStringLiteral("Review"));

        struct TSeen {
            QString Title, Text, Prompt;
        };
        QList<TSeen> seen;
        // QPointer turns null when its dialog is deleted, so a later dialog that happens to get
        // the same address is not taken for one already answered.
        QList<QPointer<QWidget>> answered;
        QTimer watch;
        BrcTest::Watch(
            watch, BrcTest::TWatchMode::Every,
            [] { return qobject_cast<TfrmInputNewTag*>(QApplication::activeModalWidget()); },
            [&](QWidget* w) {
                auto* dlg = static_cast<TfrmInputNewTag*>(w);
                // A dialog met a second time did not close on Enter. The limit of three ends a run
                // in which each answer opens yet another dialog.
                if (answered.contains(dlg) || seen.size() >= 3) {
                    dlg->reject(); // the Enter did not reach it: leave, do not hang
                    return;
                }
                answered << dlg;
                // Noted before the Enter goes out, as that key may close the dialog.
                seen << TSeen { dlg->windowTitle(), dlg->TagBox()->text(), dlg->TagBox()->placeholderText() };
                if (seen.size() == 1)
                    QVERIFY(dlg->grab().save(TagArtifact(QStringLiteral("new_tag_dialog_keys.png"))));
                QTest::keyClick(dlg->windowHandle(), Qt::Key_Return);
            });
        QTest::keyClick(sel->windowHandle(), Qt::Key_Return);
        // Having no modal dialog is also true before the first one opens, so the wait asks for at
        // least one seen as well.
        QTRY_VERIFY(!seen.isEmpty() && !QApplication::activeModalWidget());
        // Anything queued by a stray key has had its turn.
        for (int i = 0; i < 5; ++i)
            TShellHost::Idle();
        QVERIFY(!QApplication::activeModalWidget());
        watch.stop();

        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().Title, QStringLiteral("Input New Tag"));
        QCOMPARE(seen.first().Text, QStringLiteral("Review"));
        QCOMPARE(seen.first().Prompt, QStringLiteral("Input new tag..."));
        QCOMPARE(TagSelTagsOf(f.Budget), QStringList { QStringLiteral("Review") });
    }

    void existingTagIsRefusedAndTheDialogStays()
    {
        TTagFixture f;
        f.Select({ f.Budget });
        TfrmmmTagSelector* sel = f.Open();
        bool stayed = false;
        QString toast;
        TagSelOnModal([&](QWidget* w) {
            auto* dlg = qobject_cast<TfrmInputNewTag*>(w);
            QVERIFY(dlg);
            // The spaces and the capital differ from the existing "urgent", so the refusal shows
            // that both are disregarded in the comparison.
            dlg->TagBox()->setText(QStringLiteral("  Urgent  "));
            QTest::keyClick(dlg->TagBox(), Qt::Key_Return);
            // Read between Return and Escape, the only moment that shows whether the refusal left
            // the dialog open.
            stayed = dlg->isVisible();
            toast = f.LastToast();
            QVERIFY(dlg->grab().save(TagArtifact(QStringLiteral("new_tag_dialog.png"))));
            QTest::keyClick(dlg->TagBox(), Qt::Key_Escape);
        });
        QTest::mouseClick(sel->CreateNewButton(), Qt::LeftButton);
        TShellHost::Idle();
        QVERIFY(stayed);
        QVERIFY2(toast.contains(QStringLiteral("This tag already exists in the mindmap, input another one.")),
            qPrintable(toast));
        QCOMPARE(TagSelTagsOf(f.Budget), QStringList());
    }

    void withoutSelectionTheCommandSaysSo()
    {
        TTagFixture f;
        {
            TmtUpdateScope scope(f.H.Map());
            // Cleared explicitly, so the case does not depend on what was selected when the map
            // opened.
            f.H.Map()->ClearSelection();
        }
        TShellHost::Idle();
        TfrmmmTagSelector* sel = f.Open();
        QVERIFY(!sel || !sel->isVisible());
        QVERIFY2(f.LastToast().contains(QStringLiteral("Please select one or more topics first")),
            qPrintable(f.LastToast()));
    }

    void screenshot()
    {
        TTagFixture f;
        f.Select({ f.Plan, f.Budget });
        TfrmmmTagSelector* sel = f.Open();
        // The letter r occurs in both "later" and "urgent". The test checks only that the picture
        // can be saved, not what it shows.
        QTest::keyClicks(sel->SearchBox(), QStringLiteral("r"));
        TShellHost::Idle();
        QVERIFY(sel->grab().save(TagArtifact(QStringLiteral("tag_selector.png"))));
        QTest::keyClick(sel->SearchBox(), Qt::Key_Escape);
    }
};

// The test class is defined in this .cpp, so the moc code has to be included after it.
BRC_TEST_MAIN_WIDGETS(TestTagSelector)
#include "tst_TagSelector.moc"
