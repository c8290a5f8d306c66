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
#include <QTest>

namespace {

QImage Canvas(int aWidth = 200, int aHeight = 40)
{
    QImage img(aWidth, aHeight, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

bool HasColor(const QImage& aImg, const std::function<bool(QColor)>& aTest)
{
    for (int y = 0; y < aImg.height(); ++y)
        for (int x = 0; x < aImg.width(); ++x)
            if (aTest(aImg.pixelColor(x, y)))
                return true;
    return false;
}

QFont TestFont()
{
    QFont f(BrcTest::TestFontFamily());
    f.setPointSize(10);
    return f;
}

// A tree of three rows "a", "b", "c" (b with one child "b1"), shown.
struct TTreeFixture {
    TKzStringTree Tree;
    TTreeFixture()
    {
        Tree.setColumnCount(2);
        for (const char* n : { "a", "b", "c" })
            new QTreeWidgetItem(&Tree, { QLatin1String(n), QStringLiteral("Open") });
        new QTreeWidgetItem(Tree.topLevelItem(1), { QStringLiteral("b1"), QString() });
        Tree.resize(300, 200);
        Tree.show();
        (void)QTest::qWaitForWindowExposed(&Tree);
    }
    QPoint CenterOf(QTreeWidgetItem* aItem) const { return Tree.visualItemRect(aItem).center(); }
};

} // namespace

class TestKzStringTree : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void markupBoldThenPlain()
    {
        QImage img = Canvas();
        QPainter p(&img);
        p.setFont(TestFont());
        const int x = DrawTagMarkupText(QRect(0, 0, 200, 40), p, QStringLiteral("<b>Bold</b> plain"), true);
        QFont bold = TestFont();
        bold.setBold(true);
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
            QPainter p(&img);
            p.setFont(TestFont());
            p.setPen(Qt::black);
            DrawTagMarkupText(QRect(0, 0, 200, 40), p,
                QStringLiteral("<FONT COLOR=#FF0000>rrrr</FONT COLOR>kkkk<font color=clBlue>b</font color>"),
                true);
        }
        img.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("markup.png")));
        QVERIFY(HasColor(img, [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }));
        QVERIFY(HasColor(img, [](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }));
        // The text after the closing tag is black again: the right half has no red.
        const QImage right
            = img.copy(QFontMetrics(TestFont()).horizontalAdvance(QStringLiteral("rrrr")) + 1, 0, 60, 40);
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
        const int x = DrawTagMarkupText(QRect(0, 0, width, 80), p, word + QLatin1Char(' ') + word, false);
        int second = 0;
        for (QChar c : word)
            second += fm.horizontalAdvance(c);
        QCOMPARE(x, second);
    }

    void hotNodeEvents()
    {
        TTreeFixture f;
        QList<QPair<QTreeWidgetItem*, QTreeWidgetItem*>> events;
        f.Tree.OnHotNodeChanged = [&](QTreeWidgetItem* o, QTreeWidgetItem* n) { events << qMakePair(o, n); };
        QTreeWidgetItem* a = f.Tree.topLevelItem(0);
        QTreeWidgetItem* c = f.Tree.topLevelItem(2);
        QTest::mouseMove(f.Tree.viewport(), f.CenterOf(a));
        QTest::mouseMove(f.Tree.viewport(), f.CenterOf(a) + QPoint(5, 0));
        QCOMPARE(events.size(), 1);
        QTest::mouseMove(f.Tree.viewport(), f.CenterOf(c));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.last().first, a);
        QCOMPARE(events.last().second, c);
        // A row that goes takes the mark with it, without a notice.
        delete c;
        QCOMPARE(f.Tree.HotNode(), nullptr);
        QCOMPARE(events.size(), 2);
    }

    void rowRulesPaintOnlyExactMatches()
    {
        TTreeFixture f;
        f.Tree.topLevelItem(0)->setText(1, QStringLiteral("Done"));
        f.Tree.topLevelItem(2)->setText(1, QStringLiteral("done"));
        f.Tree.RowBackgroundConditionList().append({ 1, QStringLiteral("Done"), QColor(0, 200, 0) });
        f.Tree.viewport()->update();
        const QImage shot = f.Tree.viewport()->grab().toImage();
        shot.save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("stringtree_rules.png")));
        const auto pixelRight = [&](QTreeWidgetItem* aItem) {
            const QRect r = f.Tree.visualItemRect(aItem);
            return shot.pixelColor(r.right() - 3, r.center().y());
        };
        QCOMPARE(pixelRight(f.Tree.topLevelItem(0)), QColor(0, 200, 0));
        QVERIFY(pixelRight(f.Tree.topLevelItem(2)) != QColor(0, 200, 0));
    }

    void selectionShortcutsAndSearches()
    {
        TTreeFixture f;
        QVERIFY(f.Tree.SelectNextNode());
        QCOMPARE(f.Tree.currentItem(), f.Tree.topLevelItem(0));
        f.Tree.clearSelection();
        QVERIFY(f.Tree.SelectPrevNode());
        QCOMPARE(f.Tree.currentItem(), f.Tree.topLevelItem(2));
        // The last row gone: the one before it is next.
        QCOMPARE(f.Tree.GetNodeToSelectIfCurrentItemIsDeleted(), f.Tree.topLevelItem(1));
        QVERIFY(f.Tree.SelectByCellText(QStringLiteral("b1"), 0, false));
        QCOMPARE(f.Tree.currentItem()->text(0), QStringLiteral("b1"));
        QVERIFY(!f.Tree.SelectByCellText(QStringLiteral("B1"), 0, false));
        QObject data;
        TKzStringTree::SetData(f.Tree.topLevelItem(2), &data);
        QCOMPARE(f.Tree.GetTreeNodeByData(&data), f.Tree.topLevelItem(2));
        QVERIFY(f.Tree.DeleteNodeByData(&data));
        QCOMPARE(f.Tree.topLevelItemCount(), 2);
    }

    void zoomIn()
    {
        TKzStringTree tree;
        QFont font = tree.font();
        font.setPointSize(9);
        tree.setFont(font);
        tree.SetDefaultNodeHeight(20);
        tree.ZoomIn(10);
        QCOMPARE(tree.font().pointSize(), 10);
        QCOMPARE(tree.DefaultNodeHeight(), 22);
    }

    void comparisons()
    {
        QVERIFY(TKzVirtualTreeUtils::CompareNodesAsFileName(QStringLiteral("file2"), QStringLiteral("file10"))
            < 0);
        QVERIFY(
            TKzVirtualTreeUtils::CompareNodesAsText(QStringLiteral("file10"), QStringLiteral("file2")) < 0);
        QCOMPARE(
            TKzVirtualTreeUtils::CompareNodesAsFileName(QStringLiteral("File007"), QStringLiteral("file7")),
            0);
        QCOMPARE(TKzVirtualTreeUtils::GetInsertIndex(3, amInsertBefore), 3);
        QCOMPARE(TKzVirtualTreeUtils::GetInsertIndex(3, amInsertAfter), 4);
        QVERIFY(TKzVirtualTreeUtils::WordArrayContains({ 1, 229 }, 229));
    }
};

BRC_TEST_MAIN_WIDGETS(TestKzStringTree)
#include "tst_KzStringTree.moc"
