// The string tree control and its helpers: the tag markup drawer, the hot
// row, row rules, searches and selection shortcuts, zooming, and the
// comparisons of the tree-view utilities.

#include "BrcTest.h"

#include "kz/widgets/KzVirtualTreeUtils.h"
#include "kz/widgets/kzStringTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>

namespace {

// A new QImage holds undefined pixels, so the canvas is filled with white first. The colour tests
// can then take any red or blue they find as drawn text.
QImage Canvas(int aWidth = 200, int aHeight = 40)
{
    QImage img(aWidth, aHeight, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

// Scans line by line and stops at the first pixel that passes; an image without pixels gives
// false. Callers pass ranges rather than exact colours, because smoothed glyph edges blend with
// the white ground.
bool HasColor(const QImage& aImg, const std::function<bool(QColor)>& aTest)
{
    for (int y = 0; y < aImg.height(); ++y)
        for (int x = 0; x < aImg.width(); ++x)
            if (aTest(aImg.pixelColor(x, y)))
                return true;
    return false;
}

// Each call builds an equal font, so the widths a test measures belong to the same font that the
// painter draws with.
QFont TestFont()
{
    QFont f(BrcTest::TestFontFamily());
    f.setPointSize(10);
    return f;
}

// A tree of three rows "a", "b", "c" (b with one child "b1"), shown.
struct TTreeFixture {
    // The tree owns its rows: each item is created with the tree or another row as its parent and
    // goes with it. A test may also delete a row itself, which takes it out of the tree.
    TKzStringTree Tree;
    TTreeFixture()
    {
        Tree.setColumnCount(2);
        // Column 1 holds "Open" in all three top rows, while b1 leaves it empty. Row b is not
        // expanded here, so on screen c follows b directly until a test opens it.
        for (const char* n : { "a", "b", "c" })
            new QTreeWidgetItem(&Tree, { QLatin1String(n), QStringLiteral("Open") });
        new QTreeWidgetItem(Tree.topLevelItem(1), { QStringLiteral("b1"), QString() });
        Tree.resize(300, 200);
        // Row rectangles and mouse events need a viewport that has been laid out, so the tree is
        // shown and the constructor waits for the window.
        Tree.show();
        (void)QTest::qWaitForWindowExposed(&Tree);
    }
    // The point is in viewport coordinates, which is why the mouse calls are sent to
    // Tree.viewport() and not to the tree. A row inside a folded parent has no rectangle, so this
    // suits only rows that show.
    QPoint CenterOf(QTreeWidgetItem* aItem) const { return Tree.visualItemRect(aItem).center(); }
};

} // namespace

// Every test that needs a tree builds its own, so selection, hot row and last pressed row start
// out empty and nothing carries over from one test to the next.
class TestKzStringTree : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void markupBoldThenPlain()
    {
        QImage img = Canvas();
        QPainter p(&img);
        p.setFont(TestFont());
        // The rectangle starts at x = 0, so the returned x equals the width of the text drawn. At
        // 200 pixels it is wide enough to keep both runs on one line.
        const int x = DrawTagMarkupText(QRect(0, 0, 200, 40), p, QStringLiteral("<b>Bold</b> plain"), true);
        QFont bold = TestFont();
        bold.setBold(true);
        // Widths are added character by character, as the measured result is. The advance of a
        // whole string can differ through kerning. The bold run needs the bold metrics, and the
        // blank before "plain" already counts as plain text.
        int expected = 0;
        for (QChar c : QStringLiteral("Bold"))
            expected += QFontMetrics(bold).horizontalAdvance(c);
        for (QChar c : QStringLiteral(" plain"))
            expected += QFontMetrics(TestFont()).horizontalAdvance(c);
        QCOMPARE(x, expected);
        QVERIFY(!p.font().bold()); // the painter's font is restored
    }

    void markupColourRestores()
    {
        QImage img = Canvas();
        {
            // The painter lives only in this inner block, so it has finished with the image before
            // the image is saved and read.
            QPainter p(&img);
            p.setFont(TestFont());
            // Black is the colour in force before any tag, and so the one a closing tag has to
            // bring back.
            p.setPen(Qt::black);
            // The markup mixes upper and lower case tags, a hex colour and a named one, so one
            // drawing covers these spellings.
            DrawTagMarkupText(QRect(0, 0, 200, 40), p,
                QStringLiteral("<FONT COLOR=#FF0000>rrrr</FONT COLOR>kkkk<font color=clBlue>b</font color>"),
                true);
        }
        // The picture is written next to the test program for a person to look at. No check
        // depends on it, so a failed save goes unnoticed.
        img.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("markup.png")));
        // Pure red (255, 0, 0) passes, while a half-blended edge such as (255, 128, 128) does not.
        // At least one pixel in the core of a stroke has to be fully coloured.
        QVERIFY(HasColor(img, [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }));
        QVERIFY(HasColor(img, [](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }));
        // The text after the closing tag is black again: the right half has no red.
        const QImage right
            = img.copy(QFontMetrics(TestFont()).horizontalAdvance(QStringLiteral("rrrr")) + 1, 0, 60, 40);
        // The strip begins one pixel past the measured width of "rrrr", and only its first 20
        // pixels are searched. They belong to the "kkkk" run, so a red pixel there would mean that
        // the closing tag did not restore the pen.
        QVERIFY(
            !HasColor(right.copy(0, 0, 20, 40), [](QColor c) { return c.red() > 200 && c.green() < 60; }));
    }

    void markupWrapsAndDropsLeadingSpace()
    {
        QImage img = Canvas(60, 80);
        QPainter p(&img);
        p.setFont(TestFont());
        const QFontMetrics fm(TestFont());
        const QString word = QStringLiteral("wwww");
        const int wordWidth = fm.horizontalAdvance(word);
        // Two words that do not fit side by side: the second starts a line, without its space.
        const int width = wordWidth + fm.horizontalAdvance(QLatin1Char(' ')) + 2;
        // The line has room for one word, a blank and 2 more pixels, so the second "wwww" cannot
        // fit. The rectangle is 80 high to leave space for the second line.
        const int x = DrawTagMarkupText(QRect(0, 0, width, 80), p, word + QLatin1Char(' ') + word, false);
        int second = 0;
        for (QChar c : word)
            second += fm.horizontalAdvance(c);
        // The result is the pen position on the last line. A kept blank would make it larger by
        // the width of that blank, and a missing line break would make it more than two words
        // wide.
        QCOMPARE(x, second);
    }

    // The notice is tied to a change of row and not to mouse movement, and it carries the old row
    // first and the new one second.
    void hotNodeEvents()
    {
        TTreeFixture f;
        QList<QPair<QTreeWidgetItem*, QTreeWidgetItem*>> events;
        f.Tree.OnHotNodeChanged = [&](QTreeWidgetItem* o, QTreeWidgetItem* n) { events << qMakePair(o, n); };
        QTreeWidgetItem* a = f.Tree.topLevelItem(0);
        QTreeWidgetItem* c = f.Tree.topLevelItem(2);
        QTest::mouseMove(f.Tree.viewport(), f.CenterOf(a));
        // Five pixels to the right is still row a, so this move must not add a second event.
        QTest::mouseMove(f.Tree.viewport(), f.CenterOf(a) + QPoint(5, 0));
        QCOMPARE(events.size(), 1);
        QTest::mouseMove(f.Tree.viewport(), f.CenterOf(c));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.last().first, a);
        QCOMPARE(events.last().second, c);
        // A row that goes takes the mark with it, without a notice.
        delete c;
        QCOMPARE(f.Tree.HotNode(), nullptr);
        // The list still holds the address of the deleted row c. From here on only its size may be
        // looked at, not the pointers in it.
        QCOMPARE(events.size(), 2);
    }

    // clear() drops every row at once: no pointer to a freed row is kept, so
    // selecting the hot row afterwards selects nothing, and rows built anew
    // (possibly at the same addresses) are neither hot nor last pressed.
    void clearForgetsTheHotAndPressedRows()
    {
        TTreeFixture f;
        QTreeWidgetItem* b = f.Tree.topLevelItem(1);
        // The move sets the hot row and the click sets the last pressed row. These are two
        // separate marks, and clear() has to drop both.
        QTest::mouseMove(f.Tree.viewport(), f.CenterOf(b));
        QTest::mouseClick(f.Tree.viewport(), Qt::LeftButton, {}, f.CenterOf(b));
        QCOMPARE(f.Tree.HotNode(), b);
        QCOMPARE(f.Tree.LastMouseDownNode(), b);

        f.Tree.clear();
        QCOMPARE(f.Tree.HotNode(), nullptr);
        QCOMPARE(f.Tree.LastMouseDownNode(), nullptr);
        QVERIFY(!f.Tree.SelectHotNode(true));
        for (const char* n : { "x", "y", "z" })
            new QTreeWidgetItem(&f.Tree, { QLatin1String(n) });
        QCOMPARE(f.Tree.HotNode(), nullptr);
        // Asked again after the rebuild, because a stale pointer could now match one of the new
        // rows and select it.
        QVERIFY(!f.Tree.SelectHotNode(true));
        QVERIFY(f.Tree.selectedItems().isEmpty());

        // Taking one row out forgets it as the last pressed row; another row
        // going leaves the pressed one alone.
        QTreeWidgetItem* y = f.Tree.topLevelItem(1);
        QTest::mouseClick(f.Tree.viewport(), Qt::LeftButton, {}, f.CenterOf(y));
        QCOMPARE(f.Tree.LastMouseDownNode(), y);
        // Row z goes while x and y stay, so the pointer y remains valid for the next comparison
        // and for its own deletion.
        delete f.Tree.topLevelItem(2);
        QCOMPARE(f.Tree.LastMouseDownNode(), y);
        delete y;
        QCOMPARE(f.Tree.LastMouseDownNode(), nullptr);
    }

    void rowRulesPaintOnlyExactMatches()
    {
        TTreeFixture f;
        f.Tree.topLevelItem(0)->setText(1, QStringLiteral("Done"));
        f.Tree.topLevelItem(2)->setText(1, QStringLiteral("done"));
        // The rule reads: where column 1 holds exactly "Done", paint the row in this green. Row a
        // matches, and row c differs only in the case of its first letter.
        f.Tree.RowBackgroundConditionList().append({ 1, QStringLiteral("Done"), QColor(0, 200, 0) });
        f.Tree.viewport()->update();
        const QImage shot = f.Tree.viewport()->grab().toImage();
        shot.save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("stringtree_rules.png")));
        const auto pixelRight = [&](QTreeWidgetItem* aItem) {
            const QRect r = f.Tree.visualItemRect(aItem);
            // visualItemRect covers all columns of the row, so a point 3 pixels in from its right
            // edge lies past the short text of the last column and shows plain background.
            return shot.pixelColor(r.right() - 3, r.center().y());
        };
        QCOMPARE(pixelRight(f.Tree.topLevelItem(0)), QColor(0, 200, 0));
        QVERIFY(pixelRight(f.Tree.topLevelItem(2)) != QColor(0, 200, 0));
    }

    // A row image sits centred in a tall row, or the set number of pixels
    // below the row's top.
    void imageTopSpacing()
    {
        TTreeFixture f;
        // Rows of 40 pixels leave 24 free around a 16-pixel image, enough to tell a centred image
        // from one at a set distance from the top.
        f.Tree.SetDefaultNodeHeight(40);
        f.Tree.setIconSize(QSize(16, 16));
        QPixmap red(16, 16);
        red.fill(Qt::red);
        QTreeWidgetItem* a = f.Tree.topLevelItem(0);
        a->setIcon(0, QIcon(red));
        // Gives the first and last pixel line of the row, counted from the row's top, that contain
        // pure red, or (-1, -1) if there is none. It takes a new picture on each call, so it sees
        // the spacing set just before.
        const auto redRows = [&] {
            const QImage shot = f.Tree.viewport()->grab().toImage();
            const QRect r = f.Tree.visualItemRect(a);
            int first = -1, last = -1;
            // Only the 60 leftmost pixels of each line are searched, since the image stands at the
            // start of the row.
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x < r.left() + 60; ++x)
                    if (shot.pixelColor(x, y) == QColor(Qt::red)) {
                        if (first < 0)
                            first = y - r.top();
                        last = y - r.top();
                        // Leaves only the search across this line. The outer loop goes on, so that
                        // last ends on the lowest red line.
                        break;
                    }
            return std::pair { first, last };
        };
        QCOMPARE(f.Tree.visualItemRect(a).height(), 40);
        // The pair holds both ends, so 16 lines starting at 12 end at 12 + 16 - 1 = 27.
        QCOMPARE(redRows(), std::pair(12, 27)); // centred: (40 - 16) / 2
        f.Tree.SetImageTopSpacing(3);
        QCOMPARE(redRows(), std::pair(3, 18));
        // The largest int stands for "no set distance" and brings the centring back. It must not
        // be added to a coordinate, where it would overflow.
        f.Tree.SetImageTopSpacing(std::numeric_limits<int>::max());
        QCOMPARE(redRows(), std::pair(12, 27));
    }

    void selectionShortcutsAndSearches()
    {
        TTreeFixture f;
        // Nothing is selected yet, so the step forward begins at the first row.
        QVERIFY(f.Tree.SelectNextNode());
        QCOMPARE(f.Tree.currentItem(), f.Tree.topLevelItem(0));
        f.Tree.clearSelection();
        // clearSelection leaves the current row as it was. With no row selected, the step back
        // lands on the last top row.
        QVERIFY(f.Tree.SelectPrevNode());
        QCOMPARE(f.Tree.currentItem(), f.Tree.topLevelItem(2));
        // The last row gone: the one before it is next.
        QCOMPARE(f.Tree.GetNodeToSelectIfCurrentItemIsDeleted(), f.Tree.topLevelItem(1));
        // Row b is folded here, so the search has to go through child rows that are not on screen.
        QVERIFY(f.Tree.SelectByCellText(QStringLiteral("b1"), 0, false));
        QCOMPARE(f.Tree.currentItem()->text(0), QStringLiteral("b1"));
        QVERIFY(!f.Tree.SelectByCellText(QStringLiteral("B1"), 0, false));
        // Rows are found by the address of their object. The object is on the stack, so
        // DeleteNodeByData may remove the row but must not delete the object.
        QObject data;
        TKzStringTree::SetData(f.Tree.topLevelItem(2), &data);
        QCOMPARE(f.Tree.GetTreeNodeByData(&data), f.Tree.topLevelItem(2));
        QVERIFY(f.Tree.DeleteNodeByData(&data));
        QCOMPARE(f.Tree.topLevelItemCount(), 2);
    }

    // Data objects found by a 64-bit property, rows by their index.
    void searchesByPropertyAndIndex()
    {
        TTreeFixture f;
        QObject small, big;
        small.setProperty("Id", qint64(7));
        big.setProperty("Id", qint64(5000000000)); // beyond 32 bits
        TKzStringTree::SetData(f.Tree.topLevelItem(0), &small);
        TKzStringTree::SetData(f.Tree.topLevelItem(1)->child(0), &big);
        // The object sits on a child row, so the search has to go below the top level, past rows
        // that have no object. Cut to 32 bits, 5000000000 would become 705032704 and the match
        // would fail.
        QCOMPARE(f.Tree.GetTreeNodeByInt64PropValue("Id", 5000000000), f.Tree.topLevelItem(1)->child(0));
        QCOMPARE(f.Tree.GetTreeNodeByInt64PropValue("Id", 8), nullptr);
        QVERIFY(f.Tree.SelectNodeByInt64PropValue("Id", 7, false));
        QCOMPARE(f.Tree.currentItem()->text(0), QStringLiteral("a"));
        QCOMPARE(f.Tree.GetSingleSelectedNodeDataAsObject(), &small);

        // A null parent means the top level, where the valid indexes are 0 to 2. The two calls
        // with -1 and 3 try both sides of that range and get null.
        QCOMPARE(f.Tree.GetNodeByIndex(nullptr, 2)->text(0), QStringLiteral("c"));
        QCOMPARE(f.Tree.GetNodeByIndex(f.Tree.topLevelItem(1), 0)->text(0), QStringLiteral("b1"));
        QCOMPARE(f.Tree.GetNodeByIndex(nullptr, -1), nullptr);
        QCOMPARE(f.Tree.GetNodeByIndex(nullptr, 3), nullptr);
        // The index comes first here and the parent second, the other way round from
        // GetNodeByIndex.
        QVERIFY(f.Tree.SelectNodeByIndex(0, f.Tree.topLevelItem(1), false));
        QCOMPARE(f.Tree.selectedItems(), QList<QTreeWidgetItem*> { f.Tree.topLevelItem(1)->child(0) });
        QVERIFY(!f.Tree.SelectNodeByIndex(5, nullptr, false));

        QVERIFY(f.Tree.SelectTopmostNode());
        QCOMPARE(f.Tree.currentItem()->text(0), QStringLiteral("a"));
        QVERIFY(f.Tree.SelectBottommostNode());
        QCOMPARE(f.Tree.currentItem()->text(0), QStringLiteral("c"));
    }

    void selectionHelpers()
    {
        TTreeFixture f;
        // Two rows are selected together further down. In single selection, selecting c would drop
        // a.
        f.Tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
        QTreeWidgetItem* a = f.Tree.topLevelItem(0);
        QTreeWidgetItem* b = f.Tree.topLevelItem(1);
        QTreeWidgetItem* c = f.Tree.topLevelItem(2);
        int changes = 0;
        connect(&f.Tree, &QTreeWidget::itemSelectionChanged, &f.Tree, [&] { ++changes; });
        // With true the selection changes but itemSelectionChanged is not sent, which the counter
        // proves.
        QVERIFY(f.Tree.SetSelectedFocusedNode(b, true));
        QCOMPARE(changes, 0); // held back
        QCOMPARE(f.Tree.GetFocusedSelectedNode(), b);
        QVERIFY(!f.Tree.SetSelectedFocusedNode(b, false)); // current already

        // Selection order: c after a gives c as the last selected.
        f.Tree.clearSelection();
        a->setSelected(true);
        c->setSelected(true);
        QCOMPARE(f.Tree.GetLastSelectedEx(), c);
        // Columns are joined by the first separator, and each row is closed by the second, the
        // last row included. Row b is not selected and so does not appear.
        QCOMPARE(f.Tree.GetSelectedNodesAsText(QStringLiteral("\t"), QStringLiteral("\n")),
            QStringLiteral("a\tOpen\nc\tOpen\n"));
        QList<QTreeWidgetItem*> tops;
        // Row b is a top-level row too. With true it is left out because it is not selected.
        f.Tree.GetTopLevelNodes(tops, true);
        QCOMPARE(tops, (QList<QTreeWidgetItem*> { a, c }));

        // Two rows selected: asking for one alone leaves it the only one.
        f.Tree.SelectOnlyOneNodeIfNotSelected(a, true);
        QCOMPARE(f.Tree.selectedItems(), QList<QTreeWidgetItem*> { a });

        // The earlier selection of a goes, and b itself is not selected, only the row below it.
        f.Tree.SelectAllChild(b, true, true);
        QCOMPARE(f.Tree.selectedItems(), QList<QTreeWidgetItem*> { b->child(0) });
        // Row b was not selected itself. With true the call also reaches its child, which empties
        // the selection.
        f.Tree.DeSelectNode(b, true);
        QVERIFY(f.Tree.selectedItems().isEmpty());

        QCOMPARE(f.Tree.GetNextOrPrevNode(nullptr), a);
        // b1 has no sibling after it, so the way leads up to its parent and on to the row after
        // that.
        QCOMPARE(f.Tree.GetNextOrPrevNode(b->child(0)), c);
        // The last row: the row above it (b, folded).
        QCOMPARE(f.Tree.GetNextOrPrevNode(c), b);

        // The hot row: none gives an empty selection.
        QVERIFY(!f.Tree.SelectHotNode(true));
        QVERIFY(f.Tree.selectedItems().isEmpty());
        QTest::mouseMove(f.Tree.viewport(), f.CenterOf(a));
        QTest::mouseMove(f.Tree.viewport(), f.CenterOf(c));
        QVERIFY(f.Tree.SelectHotNode(true));
        QCOMPARE(f.Tree.selectedItems(), QList<QTreeWidgetItem*> { c });
        // NoUpdate makes c the current row without touching the selection, so c is both current
        // and selected when its column is read.
        f.Tree.setCurrentItem(c, 0, QItemSelectionModel::NoUpdate);
        QCOMPARE(f.Tree.GetSelectedColumnText(1), QStringLiteral("Open"));
    }

    void expansionAndColumns()
    {
        TTreeFixture f;
        QTreeWidgetItem* b = f.Tree.topLevelItem(1);
        QTreeWidgetItem* b1 = b->child(0);
        // Gives the tree a third level, a, b (b1 (b11)), c, so that opening one level can be told
        // from opening all.
        QTreeWidgetItem* b11 = new QTreeWidgetItem(b1, { QStringLiteral("b11") });
        QVERIFY(!f.Tree.AllParentAreExpanded(b11));
        // The argument's type matters: true opens every level, while the int 1 used below opens
        // just one level and folds what lies deeper. Replacing one with the other changes the
        // result.
        f.Tree.ExpandChildNodes(nullptr, true);
        QVERIFY(b->isExpanded() && b1->isExpanded());
        QVERIFY(f.Tree.AllParentAreExpanded(b11));
        // One level: b open, b1 closed.
        f.Tree.ExpandChildNodes(nullptr, 1);
        QVERIFY(b->isExpanded());
        QVERIFY(!b1->isExpanded());
        QVERIFY(!f.Tree.AllParentAreExpanded(b11));
        // A negative count sets no limit, so b1 opens again as it did with true.
        f.Tree.ExpandChildNodes(nullptr, -1);
        QVERIFY(b1->isExpanded());

        QStringList visited;
        // Starting from null covers the whole tree. Each row is visited before its children, and
        // its children before its next sibling.
        f.Tree.VisitChildNodes(
            nullptr, [&](TKzStringTree*, QTreeWidgetItem* n) { visited << n->text(0); }, true);
        QCOMPARE(visited,
            (QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b1"),
                QStringLiteral("b11"), QStringLiteral("c") }));
        QVERIFY(TKzStringTree::IsTopLevel(b));
        QVERIFY(!TKzStringTree::IsTopLevel(b1));
        QVERIFY(f.Tree.ContainsNode(b11));
        // This item was never put into a tree, so ContainsNode has to answer false for it.
        QTreeWidgetItem loose({ QStringLiteral("x") });
        QVERIFY(!f.Tree.ContainsNode(&loose));

        // A third column gives column 0 two neighbours on its right, so hiding all of them differs
        // from hiding just the next one.
        f.Tree.setColumnCount(3);
        f.Tree.ShowColumnsToTheRight(0, false);
        QVERIFY(!f.Tree.isColumnHidden(0));
        QVERIFY(f.Tree.isColumnHidden(1) && f.Tree.isColumnHidden(2));
        f.Tree.ShowHideColumn(2, true);
        QVERIFY(!f.Tree.isColumnHidden(2));
        f.Tree.HideTreeviewHeader();
        QVERIFY(f.Tree.isHeaderHidden());
        const QPoint ll = f.Tree.GetCellRectLowerLeft(f.Tree.topLevelItem(0), 0, false);
        // QRect::bottom() is the last pixel line inside the row, so the lower left corner lies one
        // below it.
        QCOMPARE(ll.y(), f.Tree.visualItemRect(f.Tree.topLevelItem(0)).bottom() + 1);
    }

    // Where the last press landed: expand button, check box, icon, text or blank.
    void lastMouseDownParts()
    {
        TKzStringTree tree;
        tree.setColumnCount(1);
        tree.setIconSize(QSize(16, 16));
        auto* parent = new QTreeWidgetItem(&tree, { QStringLiteral("Parent") });
        new QTreeWidgetItem(parent, { QStringLiteral("Child") });
        auto* checked = new QTreeWidgetItem(&tree, { QStringLiteral("Check") });
        // Setting a check state, even Unchecked, is what gives the row a check box. Rows without
        // one have no such part to hit.
        checked->setCheckState(0, Qt::Unchecked);
        QPixmap pic(16, 16);
        pic.fill(Qt::red);
        auto* withIcon = new QTreeWidgetItem(&tree, { QStringLiteral("Icon") });
        withIcon->setIcon(0, QIcon(pic));
        tree.resize(300, 200);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.viewport()->grab().save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("stringtree_hits.png")));

        const QRect pr = tree.visualItemRect(parent);
        // The expand button is drawn in the indentation left of the cell, so half an indentation
        // to the left hits its middle: 10 pixels for an indentation of 20. Press and release are
        // sent apart so that the state between them can be checked.
        QTest::mousePress(
            tree.viewport(), Qt::LeftButton, {}, QPoint(pr.left() - tree.indentation() / 2, pr.center().y()));
        QVERIFY(tree.LastMouseDownWasOnExpandButton());
        QVERIFY(tree.IsAnyMouseButtonDown());
        QTest::mouseRelease(
            tree.viewport(), Qt::LeftButton, {}, QPoint(pr.left() - tree.indentation() / 2, pr.center().y()));
        QVERIFY(!tree.IsAnyMouseButtonDown());
        // Just right of the cell's left edge lies the text.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(pr.left() + 6, pr.center().y()));
        QVERIFY(tree.LastMouseDownWasOnCellText());
        // Near the right edge the short text has long ended, so the press hits the row but none of
        // its parts.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(pr.right() - 5, pr.center().y()));
        QVERIFY(tree.LastMouseDownWasOnCellBlankArea());
        QCOMPARE(tree.LastMouseDownNode(), parent);

        // This rectangle is taken only now, since the press on the expand button may have opened
        // the parent and moved the rows below it down.
        const QRect cr = tree.visualItemRect(checked);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(cr.left() + 10, cr.center().y()));
        QVERIFY(tree.LastMouseDownWasOnCheckbox());
        const QRect ir = tree.visualItemRect(withIcon);
        // The icon is 16 pixels wide, so 10 pixels in lands on it even when a small margin comes
        // first.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(ir.left() + 10, ir.center().y()));
        QVERIFY(tree.LastMouseDownWasOnIcon());
    }

    void zoomIn()
    {
        TKzStringTree tree;
        QFont font = tree.font();
        font.setPointSize(9);
        tree.setFont(font);
        tree.SetDefaultNodeHeight(20);
        // Font and row height grow together, so that larger text still fits its row: 9 points
        // become 10, and a height of 20 becomes 22.
        tree.ZoomIn(10);
        QCOMPARE(tree.font().pointSize(), 10);
        QCOMPARE(tree.DefaultNodeHeight(), 22);
    }

    void comparisons()
    {
        // As file names, digit runs compare as numbers, so 2 comes before 10. As plain text the
        // same names sort the other way, because "1" comes before "2".
        QVERIFY(TKzVirtualTreeUtils::CompareNodesAsFileName(QStringLiteral("file2"), QStringLiteral("file10"))
            < 0);
        QVERIFY(
            TKzVirtualTreeUtils::CompareNodesAsText(QStringLiteral("file10"), QStringLiteral("file2")) < 0);
        // Neither letter case nor leading zeros count here: 007 and 7 are the same number, so the
        // names are equal.
        QCOMPARE(
            TKzVirtualTreeUtils::CompareNodesAsFileName(QStringLiteral("File007"), QStringLiteral("file7")),
            0);
        // Inserting before row 3 takes its index, 3; inserting after it takes the next one, 3 + 1
        // = 4.
        QCOMPARE(TKzVirtualTreeUtils::GetInsertIndex(3, amInsertBefore), 3);
        QCOMPARE(TKzVirtualTreeUtils::GetInsertIndex(3, amInsertAfter), 4);
        QVERIFY(TKzVirtualTreeUtils::WordArrayContains({ 1, 229 }, 229));
    }
};

// The test class is declared in a .cpp file, so the generated moc code has to be included below
// it, or the meta-object that Q_OBJECT declares would be missing.
BRC_TEST_MAIN_WIDGETS(TestKzStringTree)
#include "tst_KzStringTree.moc"
