// HTML in the cells of a tree: the owning form answers a cell's HTML; plain
// cells are drawn as before, HTML cells by the rich-text renderer, and their
// rows take the HTML's height.

#include "BrcTest.h"

#include "kz/widgets/KzHtmlVirtualTreePainterU.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QTreeWidget>

namespace {

class THtpForm : public IHtmlTreePainterSupport {
public:
    QHash<int, QString> Html; // row -> HTML of column 0
    int Measured = 0;
    void GetNodeHtml(
        const QModelIndex& aNode, int aColumn, bool&, bool aForMeasuring, QString& aHtml) override
    {
        if (aForMeasuring)
            ++Measured;
        if (aColumn == 0)
            aHtml = Html.value(aNode.row());
    }
};

int HtpRedPixels(const QImage& aImg, const QRect& aRect)
{
    int n = 0;
    for (int y = aRect.top(); y <= aRect.bottom(); ++y)
        for (int x = aRect.left(); x <= aRect.right(); ++x) {
            const QColor c = aImg.pixelColor(x, y);
            n += c.red() > 180 && c.green() < 80 && c.blue() < 80;
        }
    return n;
}

} // namespace

class TestKzHtmlVirtualTreePainter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void htmlCellsAndPlainCells()
    {
        THtpForm form;
        form.Html.insert(0, QStringLiteral("<span class=\"warn\">Late</span> <b>task</b>"));
        form.Html.insert(2, QStringLiteral("first line<br>second line<br>third line"));
        QTreeWidget tree;
        tree.setColumnCount(1);
        tree.setHeaderHidden(true);
        new QTreeWidgetItem(&tree, { QStringLiteral("<b>raw</b>") });
        new QTreeWidgetItem(&tree, { QStringLiteral("Plain row") });
        new QTreeWidgetItem(&tree, { QStringLiteral("x") });
        auto* painter = new TKzHtmlVirtualTreePainter(
            &tree, &form, QStringLiteral(".warn { color: #ff0000; font-weight: bold; }"), {});
        QCOMPARE(tree.itemDelegate(), painter);
        tree.resize(300, 200);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        const QImage shot = tree.viewport()->grab().toImage();
        shot.save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("html_tree_cells.png")));

        // The style sheet's red reaches the first row only.
        QVERIFY(HtpRedPixels(shot, tree.visualItemRect(tree.topLevelItem(0))) > 10);
        QCOMPARE(HtpRedPixels(shot, tree.visualItemRect(tree.topLevelItem(1))), 0);
        // Three lines of HTML make a row three text lines high.
        const int lineH = tree.fontMetrics().height();
        QVERIFY2(tree.visualItemRect(tree.topLevelItem(2)).height() >= 3 * lineH,
            qPrintable(QString::number(tree.visualItemRect(tree.topLevelItem(2)).height())));
        QVERIFY(tree.visualItemRect(tree.topLevelItem(1)).height() < 2 * lineH);
        QVERIFY(form.Measured > 0);

        int w = 0, h = 0;
        painter->CalcCellCanvasSize(tree.model()->index(1, 0), 0, w, h, 0, 0);
        QCOMPARE(QSize(w, h), QSize(0, 0)); // a plain cell
        painter->CalcCellCanvasSize(tree.model()->index(2, 0), 0, w, h, 0, 0);
        QVERIFY(h >= 3 * lineH);
    }
};

BRC_TEST_MAIN_WIDGETS(TestKzHtmlVirtualTreePainter)
#include "tst_KzHtmlVirtualTreePainter.moc"
