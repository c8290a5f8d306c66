// Node lists, visiting, relations, selection, sorting and the row-data
// wrapper model of the tree utilities, on real item views.

#include "BrcTest.h"

#include "kz/widgets/KzVirtualTreeUtils.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

namespace {

QStringList VtuStrs(std::initializer_list<const char*> aTexts)
{
    QStringList out;
    for (const char* t : aTexts)
        out << QLatin1String(t);
    return out;
}

// A tree:  a (a1, a2 (a21)), b, c
struct TVtuFixture {
    // The tree owns its items and deletes them with itself, so the raw pointers are good only as
    // long as the fixture lives. Each block that needs a fresh outline makes its own fixture.
    QTreeWidget Tree;
    QTreeWidgetItem *A, *A1, *A2, *A21, *B, *C;
    TVtuFixture()
    {
        Tree.setColumnCount(1);
        // The default is single selection, while the selection case selects two rows at once.
        Tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // An item built with a parent is appended to it, so the order of these lines is the row
        // order: a, b, c are rows 0, 1, 2 and a1, a2 are rows 0, 1 below a.
        A = new QTreeWidgetItem(&Tree, { QStringLiteral("a") });
        A1 = new QTreeWidgetItem(A, { QStringLiteral("a1") });
        A2 = new QTreeWidgetItem(A, { QStringLiteral("a2") });
        A21 = new QTreeWidgetItem(A2, { QStringLiteral("a21") });
        B = new QTreeWidgetItem(&Tree, { QStringLiteral("b") });
        C = new QTreeWidgetItem(&Tree, { QStringLiteral("c") });
    }
    // A plain QModelIndex may go stale as soon as rows move, so the cases ask for a new one at
    // each use and keep nodes only in lists, whose entries are persistent.
    QModelIndex I(QTreeWidgetItem* aItem) const { return Tree.indexFromItem(aItem); }
    // Gives the texts in list order, not tree order. An entry whose row has gone would show up as
    // an empty string.
    QStringList Texts(const TKzPVirtualNodeList& aList) const
    {
        QStringList out;
        for (const QPersistentModelIndex& n : aList)
            out << n.data().toString();
        return out;
    }
};

// Reports its own deletion through a counter owned by the test, which makes it visible whether a
// model deleted its wrappers. The counter must outlive every wrapper pointing at it.
class TVtuWrapper : public TNodeDataWrapper {
public:
    TVtuWrapper(QString aText, bool aCheck, int* aDeleted)
        : FText(std::move(aText))
        , FCheck(aCheck)
        , FDeleted(aDeleted)
    {
    }
    ~TVtuWrapper() override { ++*FDeleted; }
    QString GetCellText(int) const override { return FText; }
    bool CheckboxVisible() const override { return FCheck; }

private:
    QString FText;
    bool FCheck;
    int* FDeleted;
};

} // namespace

class TestKzVirtualTreeUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nodeList()
    {
        TVtuFixture f;
        TKzPVirtualNodeList list;
        QCOMPARE(list.AddIfNotDuplicated(f.I(f.B)), 0);
        QCOMPARE(list.AddIfNotDuplicated(f.I(f.B)), -1);
        // An invalid index is refused with -1 just as a repeated node is; neither is stored, as
        // the four texts compared below show.
        QCOMPARE(list.AddIfNotDuplicated(QModelIndex()), -1);
        list.AddIfNotDuplicated(f.I(f.A));
        list.AddIfNotDuplicated(f.I(f.A1));
        // a2 is left out on purpose: a21's direct parent is not in the list, so excluding it takes
        // a walk further up, to a.
        list.AddIfNotDuplicated(f.I(f.A21));
        QCOMPARE(f.Texts(list), VtuStrs({ "b", "a", "a1", "a21" }));
        // A parent and two descendants: only the parent stays (with b).
        list.ExcludeAllChildNodes();
        QCOMPARE(f.Texts(list), VtuStrs({ "b", "a" }));
        // Top and bottom go by place in the tree, not in the list: the list still reads b, a here,
        // yet a is the topmost.
        QCOMPARE(list.GetTopMostNode().data().toString(), QStringLiteral("a"));
        QCOMPARE(list.GetBottomMostNode().data().toString(), QStringLiteral("b"));
        list.SortByIndex(true);
        QCOMPARE(f.Texts(list), VtuStrs({ "a", "b" }));
        // Extract hands the node back and takes it out of the list, which leaves only a.
        QCOMPARE(list.Extract(f.I(f.B)).data().toString(), QStringLiteral("b"));
        QVERIFY(!list.ContainsNode(f.I(f.B)));
        QVERIFY(!list.IsEmpty());

        TKzPVirtualNodeList kids;
        // The true asks for deeper levels as well, each node ahead of its own children: a21 comes
        // after a2.
        TKzVirtualTreeUtils::AddChildNodesToList(f.Tree.model(), f.I(f.A), kids, true);
        QCOMPARE(f.Texts(kids), VtuStrs({ "a1", "a2", "a21" }));
        // The result is the number of entries removed: a21 hangs below a2 rather than directly
        // below a, so 1.
        QCOMPARE(kids.RemoveNodesIfParentIsNot(f.I(f.A)), 1);
        QCOMPARE(f.Texts(kids), VtuStrs({ "a1", "a2" }));
        // An invalid parent removes nothing. It is not read as "keep the top-level nodes", which
        // would have emptied this list.
        QCOMPARE(kids.RemoveNodesIfParentIsNot(QModelIndex()), 0);
    }

    // Moving a group of nodes as a person drags rows: written out as the tree
    // reads afterwards (a (a1, a2 (a21)), b, c at the start).
    void moveNodes()
    {
        // Writes the tree as one line per node with a dot for each level below the top, so "..a21"
        // is two levels down. One comparison then covers both order and nesting.
        const auto outline = [](QTreeWidget& aTree) {
            QStringList out;
            // A std::function because the lambda calls itself, and a lambda held in an auto
            // variable cannot name that variable in its own body.
            std::function<void(QTreeWidgetItem*, const QString&)> walk
                = [&](QTreeWidgetItem* aParent, const QString& aIndent) {
                      for (int i = 0; i < aParent->childCount(); ++i) {
                          out << aIndent + aParent->child(i)->text(0);
                          walk(aParent->child(i), aIndent + QLatin1Char('.'));
                      }
                  };
            walk(aTree.invisibleRootItem(), QString());
            return out;
        };
        {
            // After c, in list order: the group keeps its order.
            TVtuFixture f;
            TKzPVirtualNodeList list;
            list.AddIfNotDuplicated(f.I(f.B));
            list.AddIfNotDuplicated(f.I(f.A1));
            // Placing each node directly after c in turn would read c, a1, b. The expected c, b,
            // a1 shows that the second node goes behind the first.
            QVERIFY(list.MoveNodes(&f.Tree, f.I(f.C), amInsertAfter, true));
            QCOMPARE(outline(f.Tree), VtuStrs({ "a", ".a2", "..a21", "c", "b", "a1" }));
            QCOMPARE(f.Texts(list), VtuStrs({ "b", "a1" }));
            // The list entries follow their nodes through the move and can be used again: with a
            // at row 0 and c at row 1, b is now at row 2.
            QVERIFY(list.at(0).isValid() && list.at(0).row() == 2);
        }
        {
            // Before b, and as first and last children.
            TVtuFixture f;
            TKzPVirtualNodeList list;
            list.AddIfNotDuplicated(f.I(f.C));
            // The same list serves all three moves, so each starts from where the one before left
            // c: after b, then first below a2, then back at the top level.
            QVERIFY(list.MoveNodes(&f.Tree, f.I(f.B), amInsertBefore, false));
            QCOMPARE(outline(f.Tree), VtuStrs({ "a", ".a1", ".a2", "..a21", "c", "b" }));
            QVERIFY(list.MoveNodes(&f.Tree, f.I(f.A2), amAddChildFirst, false));
            QCOMPARE(outline(f.Tree), VtuStrs({ "a", ".a1", ".a2", "..c", "..a21", "b" }));
            // With amAddChildLast an invalid target stands for the top level, so c ends up as the
            // last top-level row.
            QVERIFY(list.MoveNodes(&f.Tree, QModelIndex(), amAddChildLast, false));
            QCOMPARE(outline(f.Tree), VtuStrs({ "a", ".a1", ".a2", "..a21", "b", "c" }));
        }
        {
            // Children only; a node never goes below itself.
            TVtuFixture f;
            TKzPVirtualNodeList list;
            list.AddIfNotDuplicated(f.I(f.A));
            // The final true moves a's children in place of a itself: a stays at the top without
            // children, and a2 brings a21 along.
            QVERIFY(list.MoveNodes(&f.Tree, f.I(f.C), amAddChildLast, false, true));
            QCOMPARE(outline(f.Tree), VtuStrs({ "a", "b", "c", ".a1", ".a2", "..a21" }));
            TKzPVirtualNodeList self;
            self.AddIfNotDuplicated(f.I(f.C));
            // By now c holds a1 and a2 (a21), so the target lies inside the node to be moved. The
            // call still returns true while the outline stays as it was: true does not mean that
            // anything moved.
            QVERIFY(self.MoveNodes(&f.Tree, f.I(f.A21), amInsertAfter, false));
            QCOMPARE(outline(f.Tree), VtuStrs({ "a", "b", "c", ".a1", ".a2", "..a21" }));
            // False is returned when there is no place to go: amNoWhere names none, and
            // amInsertAfter needs a valid node to stand next to.
            QVERIFY(!self.MoveNodes(&f.Tree, f.I(f.A), amNoWhere, false));
            QVERIFY(!self.MoveNodes(&f.Tree, QModelIndex(), amInsertAfter, false));
        }
        {
            // Views over other models are not moved.
            QStandardItemModel model;
            model.appendRow(new QStandardItem(QStringLiteral("x")));
            QTreeView view;
            view.setModel(&model);
            TKzPVirtualNodeList list;
            list.AddIfNotDuplicated(model.index(0, 0));
            // The same target and mode succeeded on the QTreeWidget above, so it is the kind of
            // view that makes this call return false.
            QVERIFY(!list.MoveNodes(&view, QModelIndex(), amAddChildLast, false));
        }
    }

    void relations()
    {
        TVtuFixture f;
        // The arguments are the root to stop at, the supposed ancestor and the node. An invalid
        // root lets the walk go all the way up, so a counts as a parent of a21 from two levels
        // above.
        QVERIFY(TKzVirtualTreeUtils::IsParentNodeOf(QModelIndex(), f.I(f.A), f.I(f.A21)));
        QVERIFY(!TKzVirtualTreeUtils::IsParentNodeOf(QModelIndex(), f.I(f.A21), f.I(f.A)));
        QVERIFY(!TKzVirtualTreeUtils::IsParentNodeOf(QModelIndex(), f.I(f.A), f.I(f.A)));
        // The walk stops at the given root: a2 is then not reached from a21 to a.
        QVERIFY(!TKzVirtualTreeUtils::IsParentNodeOf(f.I(f.A2), f.I(f.A), f.I(f.A21)));
        TKzPVirtualNodeList parents;
        parents.AddIfNotDuplicated(f.I(f.B));
        parents.AddIfNotDuplicated(f.I(f.A2));
        // One match is enough: b is no ancestor of a21 but a2 is. For a1, a2 is only a sibling,
        // which does not count.
        QVERIFY(TKzVirtualTreeUtils::IsChildNodeOfAny(QModelIndex(), f.I(f.A21), parents));
        QVERIFY(!TKzVirtualTreeUtils::IsChildNodeOfAny(QModelIndex(), f.I(f.A1), parents));
        TKzPVirtualNodeList children;
        children.AddIfNotDuplicated(f.I(f.C));
        children.AddIfNotDuplicated(f.I(f.A1));
        QVERIFY(TKzVirtualTreeUtils::IsParentNodeOfAny(QModelIndex(), f.I(f.A), children));
        QVERIFY(!TKzVirtualTreeUtils::IsParentNodeOfAny(QModelIndex(), f.I(f.B), children));
    }

    // Post-order: children before their parent, each once; a stop ends it all.
    void visitPostOrder()
    {
        TVtuFixture f;
        QStringList seen;
        // The start node is visited too, after everything below it: a2 has to wait for a21, and a
        // comes last.
        QVERIFY(TKzVirtualTreeUtils::VisitChildNodes_PostOrder(
            f.Tree.model(), f.I(f.A), [&](const QAbstractItemModel*, const QModelIndex& n) {
                seen << n.data().toString();
                return true;
            }));
        QCOMPARE(seen, VtuStrs({ "a1", "a21", "a2", "a" }));
        seen.clear();
        // An invalid start covers the whole tree. The visitor's false at a21 keeps a2, a, b and c
        // from being visited, and the call itself returns false.
        QVERIFY(!TKzVirtualTreeUtils::VisitChildNodes_PostOrder(
            f.Tree.model(), QModelIndex(), [&](const QAbstractItemModel*, const QModelIndex& n) {
                seen << n.data().toString();
                return n.data().toString() != QStringLiteral("a21");
            }));
        QCOMPARE(seen, VtuStrs({ "a1", "a21" }));
        seen.clear();
        TKzVirtualTreeUtils::VisitChildNodes(
            f.Tree.model(), QModelIndex(), nvoPreOrder, [&](const QAbstractItemModel*, const QModelIndex& n) {
                seen << n.data().toString();
                return true;
            });
        QVERIFY(seen.isEmpty());
    }

    void selection()
    {
        TVtuFixture f;
        f.Tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.Tree));
        // Of a's children only a2, at row 1, gets selected: a1 at row 0 is left out, a21 is not
        // reached, and the result counts the one node selected.
        QCOMPARE(TKzVirtualTreeUtils::SelectAllChildNodes(&f.Tree, f.I(f.A), 1, true), 1);
        QCOMPARE(f.Tree.selectedItems(), QList<QTreeWidgetItem*> { f.A2 });
        // a1 has no children, so nothing is selected and 0 comes back; a2 stays selected from the
        // call before, as the next check relies on.
        QCOMPARE(TKzVirtualTreeUtils::SelectAllChildNodes(&f.Tree, f.I(f.A1), -1, true), 0);
        TKzPVirtualNodeList sel;
        // Only a2 is selected, but the true also brings in what lies below a selected node, hence
        // two nodes.
        QCOMPARE(TKzVirtualTreeUtils::GetAllSelectedNodes(&f.Tree, sel, true), 2);
        QCOMPARE(f.Texts(sel), VtuStrs({ "a2", "a21" }));

        // One selected: its next sibling, else the one before, else the parent.
        TKzPVirtualNodeList one;
        // a2 is the last child of a, so there is no next sibling and a1 before it is the answer.
        one.AddIfNotDuplicated(f.I(f.A2));
        TKzVirtualTreeUtils::SelectNodes(&f.Tree, one);
        QCOMPARE(TKzVirtualTreeUtils::GetNextSelectedAfterDeletingCurrentlySelected(&f.Tree), f.I(f.A1));
        // Emptied first: with a2 still in the list two nodes would be selected, and that case
        // gives no answer at all.
        one = {};
        // a21 is an only child, so neither sibling exists and the answer falls to its parent a2.
        one.AddIfNotDuplicated(f.I(f.A21));
        TKzVirtualTreeUtils::SelectNodes(&f.Tree, one);
        QCOMPARE(TKzVirtualTreeUtils::GetNextSelectedAfterDeletingCurrentlySelected(&f.Tree), f.I(f.A2));
        // Now a21 and b are both selected, and with more than one node the result is an invalid
        // index.
        one.AddIfNotDuplicated(f.I(f.B));
        TKzVirtualTreeUtils::SelectNodes(&f.Tree, one);
        QVERIFY(!TKzVirtualTreeUtils::GetNextSelectedAfterDeletingCurrentlySelected(&f.Tree).isValid());
        f.Tree.clearSelection();
        // With nothing selected the first top-level row is returned.
        QCOMPARE(TKzVirtualTreeUtils::GetNextSelectedAfterDeletingCurrentlySelected(&f.Tree), f.I(f.A));
    }

    // Sorting one parent's rows by text without case, on both kinds of tree.
    void sortNode()
    {
        QTreeWidget tree;
        for (const char* t : { "beta", "Alpha", "gamma" })
            new QTreeWidgetItem(&tree, { QLatin1String(t) });
        // Taken while "gamma" is at row 2. The item pointer stays right when sorting moves the
        // row, where a row number would not.
        auto* inner = tree.topLevelItem(2);
        for (const char* t : { "z", "y" })
            new QTreeWidgetItem(inner, { QLatin1String(t) });
        QVERIFY(TKzVirtualTreeUtils::SortNode(&tree, QModelIndex(), 0, false, Qt::AscendingOrder));
        QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("Alpha"));
        QCOMPARE(tree.topLevelItem(2)->text(0), QStringLiteral("gamma"));
        QCOMPARE(inner->child(0)->text(0), QStringLiteral("z")); // not recursive
        QVERIFY(TKzVirtualTreeUtils::SortNode(&tree, QModelIndex(), 0, true, Qt::DescendingOrder));
        QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("gamma"));
        // z, y is already in descending order, so a descending sort leaves these two as they are.
        QCOMPARE(inner->child(0)->text(0), QStringLiteral("z"));
        // Given gamma's index, the sort works on the rows below it, and y now comes before z.
        QVERIFY(
            TKzVirtualTreeUtils::SortNode(&tree, tree.indexFromItem(inner), 0, false, Qt::AscendingOrder));
        QCOMPARE(inner->child(0)->text(0), QStringLiteral("y"));

        QStandardItemModel model;
        // These texts tell the ways of comparing apart: with case, "File2" would come first, and
        // by number, "file10" would come last.
        for (const char* t : { "file10", "File2", "file1" })
            model.appendRow(new QStandardItem(QLatin1String(t)));
        QTreeView view;
        view.setModel(&model);
        // The model itself is read afterwards, not the view, so the sort has to move the model's
        // own rows.
        QVERIFY(TKzVirtualTreeUtils::SortNode(&view, QModelIndex(), 0, false, Qt::AscendingOrder));
        // As text: "file1" < "file10" < "File2".
        QCOMPARE(model.item(0)->text(), QStringLiteral("file1"));
        QCOMPARE(model.item(1)->text(), QStringLiteral("file10"));
        QCOMPARE(model.item(2)->text(), QStringLiteral("File2"));
    }

    void headerClickSorts()
    {
        QTreeWidget tree;
        tree.setColumnCount(1);
        for (const char* t : { "b", "c", "a" })
            new QTreeWidgetItem(&tree, { QLatin1String(t) });
        TKzVirtualTreeUtils::EnableHeaderClickSorting(&tree);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QVERIFY(tree.header()->isSortIndicatorShown());
        // Ten pixels into the first section and at half height, clear of the section's edge, where
        // a press could start a resize. It is worked out after the tree is exposed, when the
        // header has its real size.
        const QPoint mid(tree.header()->sectionViewportPosition(0) + 10, tree.header()->height() / 2);
        const auto texts = [&] {
            QStringList out;
            for (int i = 0; i < tree.topLevelItemCount(); ++i)
                out << tree.topLevelItem(i)->text(0);
            return out;
        };
        const QStringList up = VtuStrs({ "a", "b", "c" }), down = VtuStrs({ "c", "b", "a" });
        // The header is a scroll area and gets its mouse events through its viewport, so the click
        // is sent there.
        QTest::mouseClick(tree.header()->viewport(), Qt::LeftButton, {}, mid);
        const QStringList once = texts();
        // Either direction is accepted for the first click. The rows start as b, c, a, which is
        // neither, so a click that sorts nothing still fails.
        QVERIFY2(once == up || once == down, qPrintable(once.join(u',')));
        // A second click turns the order round.
        QTest::mouseClick(tree.header()->viewport(), Qt::LeftButton, {}, mid);
        QCOMPARE(texts(), once == up ? down : up);
    }

    // A list of wrappers feeds a view: texts, check boxes only where asked,
    // and the wrappers deleted with the model when it owns them.
    void wrapperModel()
    {
        // Declared outside the inner blocks so that it is still there when the wrappers'
        // destructors count themselves in it.
        int deleted = 0;
        {
            QTreeView view;
            TNodeDataWrapperList list { new TVtuWrapper(QStringLiteral("one"), false, &deleted),
                new TVtuWrapper(QStringLiteral("two"), true, &deleted) };
            TNodeDataWrapperModel* m = TNodeDataWrapperModel::Install(&view, list, true);
            QCOMPARE(m->rowCount(), 2);
            QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("two"));
            // An invalid value for the check role is how a Qt model says that an item has no check
            // box; Unchecked would draw an empty one.
            QVERIFY(!m->index(0, 0).data(Qt::CheckStateRole).isValid());
            QCOMPARE(m->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
            QVERIFY(m->setData(m->index(1, 0), int(Qt::Checked), Qt::CheckStateRole));
            QCOMPARE(m->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
            // A row without a check box refuses the state and reports false.
            QVERIFY(!m->setData(m->index(0, 0), int(Qt::Checked), Qt::CheckStateRole));
        }
        QCOMPARE(deleted, 2);
        // On the stack, so a model that deleted it would be deleting memory that never came from
        // new. The count staying at 2 shows that passing false leaves the wrapper to its owner;
        // its own destructor runs only after the comparison.
        TVtuWrapper kept(QStringLiteral("kept"), false, &deleted);
        {
            TNodeDataWrapperModel m({ &kept }, false);
        }
        QCOMPARE(deleted, 2);
    }
};

BRC_TEST_MAIN_WIDGETS(TestKzVirtualTreeUtils)
#include "tst_KzVirtualTreeUtils.moc"
