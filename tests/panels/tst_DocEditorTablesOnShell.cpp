// Tables, pictures and links of the topic document editor in the real shell,
// seen in its pixels and in the stored document: the toolbar's table-size
// grid at the mouse cursor; rows that grow to hold their turned text;
// floating pictures that follow the text above them; a page break in a
// table, which starts its row's page; cell borders of a table with separate
// borders; columns deleted and the table's width; tables made text again;
// pictures that were not loaded, which become links that look like links;
// the question about pictures from files; the dialogs' whole titles.

#include "DocEditorShellSupport.h"

#include "../storage/mmDocxTestBuilder.h"

#include "kz/mtUiServices.h"
#include "panels/docedit/mtDocObjectsU.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTextFrame>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

using namespace DocShell;

namespace DocTablesTest {

QByteArray TblDoc(const QString& aBody)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\">") + aBody
        + QStringLiteral("</rvxml>"))
        .toUtf8();
}

QString TblShot(const QString& aName)
{
    return ArtifactPath(QStringLiteral("docedit_") + aName + QStringLiteral(".png"));
}

// The editor's viewport as it is drawn now.
QImage TblDrawn(TEditorHost& h) { return h.Edit()->viewport()->grab().toImage(); }

// A rectangle of the document (document coordinates) in the viewport's pixels.
QRect TblOnScreen(TEditorHost& h, const QRectF& aRect)
{
    const QPoint scroll(h.Edit()->horizontalScrollBar()->value(), h.Edit()->verticalScrollBar()->value());
    return aRect.toAlignedRect().translated(-scroll);
}

QRectF TblBlockRect(TEditorHost& h, int aPosition)
{
    return h.Doc()->documentLayout()->blockBoundingRect(h.Doc()->findBlock(aPosition));
}

// The box around the dark pixels (grey below 110) of aImage within aArea.
QRect TblInk(const QImage& aImage, const QRect& aArea)
{
    QRect box;
    const QRect r = aArea.intersected(aImage.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(aImage.pixel(x, y)) < 110)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

int TblCountColor(const QImage& aImage, const QRect& aArea, const QColor& aColor)
{
    int n = 0;
    const QRect r = aArea.intersected(aImage.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = aImage.pixelColor(x, y);
            n += std::abs(c.red() - aColor.red()) < 24 && std::abs(c.green() - aColor.green()) < 24
                && std::abs(c.blue() - aColor.blue()) < 24;
        }
    return n;
}

// The plain text of each paragraph of the document.
QStringList TblParagraphs(TEditorHost& h) { return h.Doc()->toPlainText().split(QLatin1Char('\n')); }

QString TblCellText(QTextTable* aTable, int aRow, int aCol)
{
    QTextCursor c = aTable->cellAt(aRow, aCol).firstCursorPosition();
    c.setPosition(aTable->cellAt(aRow, aCol).lastPosition(), QTextCursor::KeepAnchor);
    return c.selectedText();
}

// The width a window needs for the window manager to show its whole title:
// the title with the program's name after it, in bold, beside the title
// bar's icon and three buttons.
int TblTitleNeeds(const QWidget* aWindow)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QString title = aWindow->windowTitle() + QStringLiteral(" \u2014 Brindlecove");
    return QFontMetrics(bold).horizontalAdvance(title) + 110;
}

} // namespace DocTablesTest

using namespace DocTablesTest;

class TestDocEditorTablesOnShell : public QObject {
    Q_OBJECT
    std::unique_ptr<TEditorHost> FHost;

private Q_SLOTS:
    void initTestCase()
    {
        FHost = std::make_unique<TEditorHost>();
        // Wide enough for the editor's whole toolbars.
        FHost->H.Main->resize(1600, 900);
        ShellTest::TShellHost::Idle();
    }
    void cleanupTestCase() { FHost.reset(); }
    void init() { FHost->H.Ui.Messages.clear(); }

    // The toolbar's Insert Table opens the grid at the mouse cursor; moving
    // over it marks 3 rows and 4 columns, a click inserts that table at the
    // caret as one step of the undo. The menu's Insert Table keeps its dialog.
    void toolbarTableGrid()
    {
        TEditorHost& h = *FHost;
        h.Load(TblDoc(QStringLiteral("<p><t>Before</t></p><p><t>After</t></p>")));
        h.Caret(h.Find(QStringLiteral("After")));
        const QByteArray before = h.Saved();
        auto* bar = h.Editor()->findChild<QToolBar*>(QStringLiteral("toolbarStandard"));
        QToolButton* button = nullptr;
        for (QToolButton* b : bar->findChildren<QToolButton*>())
            if (b->isVisible() && b->toolTip() == h.Act(QStringLiteral("actInsertTable"))->toolTip())
                button = b;
        QVERIFY2(button, "no Insert Table button on the standard toolbar");
        // The mouse on the button, as a person clicks it.
        const QPoint mouse = button->mapToGlobal(button->rect().center());
        QCursor::setPos(mouse);
        QPointer<QWidget> grid;
        {
            TDialogAnswer dialog(nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            ShellTest::TShellHost::Idle();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == u"popDocTableGrid")
                    grid = w;
            QVERIFY2(
                grid, qPrintable(QStringLiteral("no table-size grid; a dialog instead: ") + dialog.Seen));
        }
        // (The offscreen platform gives windows a frame of 2 pixels.)
        QVERIFY2((grid->pos() - mouse).manhattanLength() <= 4,
            qPrintable(QStringLiteral("the grid at %1,%2, the mouse at %3,%4")
                           .arg(grid->x())
                           .arg(grid->y())
                           .arg(mouse.x())
                           .arg(mouse.y())));
        auto* size = grid->findChild<QLabel*>(QStringLiteral("lblTableGridSize"));
        QVERIFY(size);
        // As a person does: right until it says 4 columns, then down to 3 rows.
        QPoint at(4, 4);
        const auto moveUntil = [&](const QPoint& aStep, const QString& aText) {
            for (int i = 0; i < 400 && size->text() != aText; ++i) {
                at += aStep;
                QTest::mouseMove(grid, at);
            }
            return size->text() == aText;
        };
        QTest::mouseMove(grid, at);
        QVERIFY2(moveUntil(QPoint(2, 0), QStringLiteral("1 x 4 Table")), qPrintable(size->text()));
        QVERIFY2(moveUntil(QPoint(0, 2), QStringLiteral("3 x 4 Table")), qPrintable(size->text()));
        grid->grab().save(TblShot(QStringLiteral("table_grid")));
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, at);
        ShellTest::TShellHost::Idle();
        QTRY_VERIFY(!grid || !grid->isVisible());
        QTextTable* t = h.Table();
        QVERIFY(t);
        QCOMPARE(t->rows(), 3);
        QCOMPARE(t->columns(), 4);
        QCOMPARE(h.Edit()->textCursor().currentTable(), t);
        QCOMPARE(TblParagraphs(h).first(), QStringLiteral("Before"));
        QCOMPARE(TblParagraphs(h).last(), QStringLiteral("After"));
        h.Editor()->grab().save(TblShot(QStringLiteral("table_grid_inserted")));
        h.Focus();
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(h.Saved(), before);

        // Esc closes the grid without a table.
        QTest::mouseClick(button, Qt::LeftButton);
        ShellTest::TShellHost::Idle();
        QTRY_VERIFY((grid = QApplication::activePopupWidget()));
        QTest::keyClick(grid, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(!h.Table());

        // The menu's command asks in its dialog.
        TDialogAnswer menuDialog([](QWidget* d) {
            d->findChild<QSpinBox*>(QStringLiteral("edtRows"))->setValue(2);
            static_cast<QDialog*>(d)->accept();
        });
        h.Act(QStringLiteral("actInsertTable"))->trigger();
        ShellTest::TShellHost::Idle();
        QCOMPARE(menuDialog.Seen, QStringLiteral("dlgDocTableSize"));
        QVERIFY(h.Table());
        QCOMPARE(h.Table()->rows(), 2);
    }

    // A cell turned by 90 or 270 degrees, or in vertical fonts, grows its row
    // to show the whole word (as long as the same word unturned), whether
    // it was stored so or turned by the command; one Ctrl+Z turns it back
    // and the row shrinks with it. The stored document keeps no growth.
    void turnedCellsGrowTheirRow_data()
    {
        QTest::addColumn<QString>("cell"); // the cell's attribute
        QTest::addColumn<QString>("command");
        QTest::newRow("90 degrees") << QStringLiteral("rot=\"90\"") << QStringLiteral("actCellRotation90");
        QTest::newRow("270 degrees") << QStringLiteral("rot=\"270\"") << QStringLiteral("actCellRotation270");
        QTest::newRow("vertical fonts")
            << QStringLiteral("vf=\"1\"") << QStringLiteral("actCellVerticalFont");
    }
    void turnedCellsGrowTheirRow()
    {
        QFETCH(QString, cell);
        QFETCH(QString, command);
        TEditorHost& h = *FHost;
        const auto doc = [](const QString& aCell) {
            return TblDoc(
                QStringLiteral("<p><t>Quarter</t></p><table rows=\"1\" cols=\"2\" border=\"0\" pad=\"4\" "
                               "width=\"300\"><cell r=\"0\" c=\"0\" %1><p><t>Quarter</t></p></cell>"
                               "<cell r=\"0\" c=\"1\"><p><t>x</t></p></cell></table><p><t>End</t></p>")
                    .arg(aCell));
        };
        // The word unturned: its width and the height of one line of it.
        const auto measure = [&](const QString& aName, QRect& aWord, QRect& aTurned) {
            const QImage shot = TblDrawn(h);
            shot.save(TblShot(aName));
            aWord = TblInk(shot, TblOnScreen(h, TblBlockRect(h, 0)));
            QTextTable* t = h.Table();
            const QRectF table = h.Doc()->documentLayout()->frameBoundingRect(t);
            const QRectF column = TblBlockRect(h, t->cellAt(0, 0).firstPosition());
            aTurned = TblInk(
                shot, TblOnScreen(h, QRectF(column.left(), table.top(), column.width(), table.height())));
        };
        const bool vertical = command == u"actCellVerticalFont";
        const auto whole = [&](const QRect& aWord, const QRect& aTurned) {
            // Turned, the word is as long as unturned; stacked, its seven
            // letters stand one above the other.
            return vertical ? aTurned.height() >= 6 * aWord.height() : aTurned.height() >= aWord.width() - 1;
        };
        QRect word, turned;

        h.Load(doc(cell));
        ShellTest::TShellHost::Idle();
        measure(QStringLiteral("turned_stored_") + command, word, turned);
        QVERIFY2(word.width() > 30, "the unturned word is not drawn");
        QVERIFY2(whole(word, turned),
            qPrintable(QStringLiteral("the word %1 x %2, the turned cell's ink %3 x %4")
                           .arg(word.width())
                           .arg(word.height())
                           .arg(turned.width())
                           .arg(turned.height())));
        const QByteArray stored = h.Saved();

        // Turned by the command: the row grows; one Ctrl+Z and it is as before.
        h.Load(doc(QString()));
        const QByteArray plain = h.Saved();
        const double plainHeight = h.Doc()->documentLayout()->frameBoundingRect(h.Table()).height();
        h.Caret(h.Table()->cellAt(0, 0).firstPosition() + 2);
        h.Act(command)->trigger();
        ShellTest::TShellHost::Idle();
        measure(QStringLiteral("turned_command_") + command, word, turned);
        QVERIFY2(whole(word, turned),
            qPrintable(QStringLiteral("by the command: the word %1 x %2, the turned cell's ink %3 x %4")
                           .arg(word.width())
                           .arg(word.height())
                           .arg(turned.width())
                           .arg(turned.height())));
        // What is stored is the turned cell, nothing of its row's growth.
        QCOMPARE(QString::fromUtf8(h.Saved()), QString::fromUtf8(stored));

        h.Focus();
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        ShellTest::TShellHost::Idle();
        QCOMPARE(h.Saved(), plain);
        QCOMPARE(h.Doc()->documentLayout()->frameBoundingRect(h.Table()).height(), plainHeight);

        // Typed on, the row grows with the word.
        h.Load(doc(cell));
        ShellTest::TShellHost::Idle();
        measure(QStringLiteral("turned_stored_") + command, word, turned);
        const QRect shorter = turned;
        h.Caret(h.Table()->cellAt(0, 0).lastPosition());
        QTest::keyClicks(h.Edit(), QStringLiteral("ly"));
        ShellTest::TShellHost::Idle();
        measure(QStringLiteral("turned_typed_") + command, word, turned);
        QVERIFY2(vertical ? turned.height() > shorter.height() + word.height()
                          : turned.height() > shorter.height() + 5,
            qPrintable(QStringLiteral("typed: the turned cell's ink %1 high, before %2")
                           .arg(turned.height())
                           .arg(shorter.height())));
    }

    // A picture floating at the left follows its paragraph when the text
    // above it grows: by line spacing, and by lines typed into a table cell
    // above it. It never covers the text above.
    void floatingPictureFollowsTheText_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("double line spacing") << QStringLiteral("spacing");
        QTest::newRow("lines typed in a cell above") << QStringLiteral("cell");
    }
    void floatingPictureFollowsTheText()
    {
        QFETCH(QString, change);
        TEditorHost& h = *FHost;
        h.Load(TblDoc(
            QStringLiteral("<p><t>Top line of the page</t></p>"
                           "<table rows=\"1\" cols=\"1\" border=\"1\" pad=\"2\" width=\"50%\"><cell r=\"0\" "
                           "c=\"0\"><p><t>cell</t></p></cell></table>"
                           "<p><t>Text before </t><img name=\"1\" iw=\"48\" ih=\"32\" pos=\"l\">%1</img>"
                           "<t>and the words that flow beside the picture.</t></p>")
                .arg(PicturePng())));
        const QColor green(0x30, 0x90, 0x40);
        const auto pictureTop = [&] {
            const QImage shot = TblDrawn(h);
            for (int y = 0; y < shot.height(); ++y)
                if (TblCountColor(shot, QRect(0, y, shot.width(), 1), green) > 10)
                    return y;
            return -1;
        };
        const int anchor = h.Find(QStringLiteral("Text before"));
        const int before = pictureTop();
        QVERIFY(before >= 0);
        QVERIFY2(std::abs(before - TblOnScreen(h, TblBlockRect(h, anchor)).top()) <= 2,
            "the picture is not beside its text");
        if (change == u"spacing") {
            h.Caret(2);
            h.Act(QStringLiteral("actLineSpacing200"))->trigger();
        } else {
            h.Caret(h.Find(QStringLiteral("cell")) + 4);
            for (const char* line : { "one", "two", "three" }) {
                h.Key(QKeySequence(Qt::Key_Return));
                QTest::keyClicks(h.Edit(), QLatin1String(line));
            }
        }
        ShellTest::TShellHost::Idle();
        TblDrawn(h).save(TblShot(QStringLiteral("float_after_") + change));
        const int paragraph = TblOnScreen(h, TblBlockRect(h, h.Find(QStringLiteral("Text before")))).top();
        const int after = pictureTop();
        QVERIFY2(paragraph > before + 10, "the text above did not grow");
        QVERIFY2(std::abs(after - paragraph) <= 2,
            qPrintable(QStringLiteral("the picture's top at %1, its paragraph's at %2 (it was at %3)")
                           .arg(after)
                           .arg(paragraph)
                           .arg(before)));
    }

    // Insert Page Break (Ctrl+Enter) in a table cell: the cell's text stays
    // whole, the row starts the new page (its line drawn between the rows,
    // across the page) and the document has two pages. A break that a Word
    // file put on a cell's second paragraph does the same. Remove Page Break
    // in the row takes it away.
    void pageBreakInATableCell_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+Enter in the row's second cell") << QStringLiteral("key");
        QTest::newRow("stored on a cell's second paragraph") << QStringLiteral("stored");
    }
    void pageBreakInATableCell()
    {
        QFETCH(QString, how);
        TEditorHost& h = *FHost;
        const QString second = how == u"stored"
            ? QStringLiteral("<p><t>b2</t></p><p pb=\"1\"><t>more</t></p>")
            : QStringLiteral("<p><t>b2</t></p>");
        h.Load(TblDoc(QStringLiteral(
            "<p><t>Page </t><field kind=\"page\"/><t> of </t><field kind=\"pages\"/></p>"
            "<table rows=\"2\" cols=\"2\" border=\"1\" pad=\"4\" width=\"100%\" collapse=\"1\">"
            "<cell r=\"0\" c=\"0\"><p><t>a1</t></p></cell><cell r=\"0\" c=\"1\"><p><t>b1</t></p>"
            "</cell><cell r=\"1\" c=\"0\"><p><t>a2</t></p></cell><cell r=\"1\" c=\"1\">%1</cell>"
            "</table><p><t>End</t></p>")
                          .arg(second)));
        QCOMPARE(h.Editor()->Objects()->Numbers().PageCount(), how == u"stored" ? 2 : 1);
        if (how == u"key") {
            h.Caret(h.Find(QStringLiteral("b2")) + 1);
            h.Key(QKeySequence(Qt::CTRL | Qt::Key_Return));
            QCOMPARE(TblCellText(h.Table(), 1, 1), QStringLiteral("b2"));
            QVERIFY2(
                h.Saved().contains("<cell r=\"1\" c=\"0\"><p pb=\"1\"><t>a2</t>"), h.Saved().constData());
        }
        ShellTest::TShellHost::Idle();
        QCOMPARE(h.Editor()->Objects()->Numbers().PageCount(), 2);
        // The page line: between the two rows, from the page's left to its right.
        const QImage shot = TblDrawn(h);
        shot.save(TblShot(QStringLiteral("page_break_in_table_") + how));
        const QColor grey(0x70, 0x70, 0x70);
        const QRect b1 = TblOnScreen(h, TblBlockRect(h, h.Find(QStringLiteral("b1"))));
        const QRect b2 = TblOnScreen(h, TblBlockRect(h, h.Find(QStringLiteral("b2"))));
        const QRect between(0, b1.bottom() + 1, shot.width(), b2.top() - b1.bottom() - 1);
        QVERIFY2(TblCountColor(shot, between.adjusted(0, 0, -shot.width() / 2, 0), grey) > 20,
            "no page line between the rows at the left");
        QVERIFY2(TblCountColor(shot, between.adjusted(shot.width() / 2, 0, 0, 0), grey) > 20,
            "no page line between the rows at the right");
        // None across the row's text, above the paragraph that holds the break.
        const int holder
            = TblOnScreen(h,
                  TblBlockRect(h, h.Find(how == u"stored" ? QStringLiteral("more") : QStringLiteral("a2"))))
                  .top()
            + 1;
        QVERIFY2(TblCountColor(shot, QRect(0, holder, shot.width(), 1), grey) < 10,
            "a page line across the row's text");

        // Remove Page Break, from the other cell of the row.
        h.Caret(h.Find(QStringLiteral("a2")) + 1);
        QVERIFY(h.Act(QStringLiteral("actRemovePageBreak"))->isEnabled());
        h.Act(QStringLiteral("actRemovePageBreak"))->trigger();
        QCOMPARE(h.Editor()->Objects()->Numbers().PageCount(), 1);
        QVERIFY(!h.Saved().contains("pb="));
    }

    // Cell Borders on a table with separate borders: the table keeps its
    // borders (each cell its own box, the table's border width), only the
    // cell's side goes; one Ctrl+Z brings it back.
    void cellBordersOfSeparateBorders()
    {
        TEditorHost& h = *FHost;
        h.Load(TblDoc(QStringLiteral(
            "<p><t>Above</t></p><table rows=\"2\" cols=\"2\" border=\"2\" pad=\"4\" sp=\"6\" "
            "width=\"60%\"><cell r=\"0\" c=\"0\"><p><t>a1</t></p></cell><cell r=\"0\" c=\"1\">"
            "<p><t>b1</t></p></cell><cell r=\"1\" c=\"0\"><p><t>a2</t></p></cell><cell r=\"1\" "
            "c=\"1\"><p><t>b2</t></p></cell></table><p><t>Below</t></p>")));
        const QByteArray before = h.Saved();
        // The left side of a cell's box: what is drawn just left of its
        // text's padding (the box's grey shades too).
        const auto leftSide = [&](const QString& aText, const QImage& aShot) {
            const QRect text = TblOnScreen(h, TblBlockRect(h, h.Find(aText)));
            int drawn = 0;
            for (int y = text.top(); y <= text.bottom(); ++y) {
                bool line = false;
                for (int x = text.left() - 4 - 4; x < text.left() - 4; ++x)
                    line = line || qGray(aShot.pixel(x, y)) < 200;
                drawn += line;
            }
            return drawn;
        };
        QImage shot = TblDrawn(h);
        QVERIFY2(leftSide(QStringLiteral("a1"), shot) >= 8, "no left side of a1's box to begin with");
        h.Caret(h.Find(QStringLiteral("a1")) + 1);
        QVERIFY(h.Act(QStringLiteral("actCellBorderLeft"))->isChecked());
        h.Act(QStringLiteral("actCellBorderLeft"))->trigger();
        ShellTest::TShellHost::Idle();
        h.Focus(); // the grid lines' dots stay out of the way: the caret is elsewhere
        h.Editor()->Commands()->Action(QStringLiteral("actShowGridLines"))->trigger();
        shot = TblDrawn(h);
        shot.save(TblShot(QStringLiteral("cell_border_separate")));
        h.Editor()->Commands()->Action(QStringLiteral("actShowGridLines"))->trigger();
        const QString xml = QString::fromUtf8(h.Saved());
        QVERIFY2(!xml.contains(QStringLiteral("collapse=\"1\"")), qPrintable(xml));
        QVERIFY2(xml.contains(QStringLiteral("border=\"2\"")), qPrintable(xml));
        QVERIFY2(xml.contains(QStringLiteral("<cell r=\"0\" c=\"0\" bl=\"0\">")), qPrintable(xml));
        QVERIFY2(xml.contains(QStringLiteral("<cell r=\"0\" c=\"1\"><p>")), qPrintable(xml));
        QCOMPARE(leftSide(QStringLiteral("a1"), shot), 0);
        QVERIFY(leftSide(QStringLiteral("a2"), shot) >= 8);
        QVERIFY(leftSide(QStringLiteral("b1"), shot) >= 8);
        // The text of a1 stays where it was, under a2's.
        const auto textLeft = [&](const QString& aText) { return TblBlockRect(h, h.Find(aText)).left(); };
        QCOMPARE(textLeft(QStringLiteral("a1")), textLeft(QStringLiteral("a2")));
        const QByteArray changed = h.Saved();
        h.Focus();
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(h.Saved(), before);

        // Read again: the same.
        h.Load(changed);
        ShellTest::TShellHost::Idle();
        shot = TblDrawn(h);
        QCOMPARE(leftSide(QStringLiteral("a1"), shot), 0);
        QVERIFY(leftSide(QStringLiteral("a2"), shot) >= 8);
        QCOMPARE(textLeft(QStringLiteral("a1")), textLeft(QStringLiteral("a2")));
        QCOMPARE(h.Saved(), changed);
    }

    // Cell Borders on a table with separate borders and no border of its
    // own: no side shows, so none is checked, and the first Right Border
    // draws the cell's right side.
    void cellBorderOnATableWithoutBorder()
    {
        TEditorHost& h = *FHost;
        h.Load(TblDoc(
            QStringLiteral("<p><t>Above</t></p><table rows=\"1\" cols=\"2\" border=\"0\" pad=\"4\" sp=\"6\" "
                           "width=\"60%\"><cell r=\"0\" c=\"0\"><p><t>a1</t></p></cell><cell r=\"0\" c=\"1\">"
                           "<p><t>b1</t></p></cell></table><p><t>Below</t></p>")));
        // Dark pixels between a1's text and b1's, over a1's rows: the right
        // side of a1's cell, if it is drawn.
        const auto rightSide = [&](const QImage& aShot) {
            const QRect a1 = TblOnScreen(h, TblBlockRect(h, h.Find(QStringLiteral("a1"))));
            const QRect b1 = TblOnScreen(h, TblBlockRect(h, h.Find(QStringLiteral("b1"))));
            int drawn = 0;
            for (int y = a1.top(); y <= a1.bottom(); ++y) {
                bool line = false;
                for (int x = a1.right() + 1; x < b1.left(); ++x)
                    line = line || qGray(aShot.pixel(x, y)) < 200;
                drawn += line;
            }
            return drawn;
        };
        // Without the grid lines' dots, which show where no border is drawn.
        QAction* grid = h.Editor()->Commands()->Action(QStringLiteral("actShowGridLines"));
        grid->trigger();
        QCOMPARE(rightSide(TblDrawn(h)), 0);
        h.Caret(h.Find(QStringLiteral("a1")) + 1);
        for (const char* side :
            { "actCellBorderLeft", "actCellBorderTop", "actCellBorderRight", "actCellBorderBottom" })
            QVERIFY2(!h.Act(QString::fromLatin1(side))->isChecked(), side);
        h.Act(QStringLiteral("actCellBorderRight"))->trigger();
        ShellTest::TShellHost::Idle();
        h.Focus(); // the caret out of the way
        const QImage shot = TblDrawn(h);
        grid->trigger();
        shot.save(TblShot(QStringLiteral("cell_border_no_table_border")));
        QVERIFY2(rightSide(shot) >= 8, "no right side of a1's cell after Right Border");
        h.Caret(h.Find(QStringLiteral("a1")) + 1);
        QVERIFY(h.Act(QStringLiteral("actCellBorderRight"))->isChecked());
        QVERIFY(!h.Act(QStringLiteral("actCellBorderTop"))->isChecked());
    }

    // Delete Columns: the columns left share the width of those taken out,
    // so the table keeps its width.
    void deleteColumnsKeepsTheTableWidth_data()
    {
        QTest::addColumn<QString>("widths");
        // After the middle column is deleted: the columns' widths.
        QTest::addColumn<QList<double>>("left");
        QTest::newRow("shares of the page")
            << QStringLiteral("width=\"100%\" colw=\"20%,30%,50%\"") << QList<double> { 28.57, 71.43 };
        QTest::newRow("fixed widths") << QStringLiteral("colw=\"100,150,200\"") << QList<double> { 150, 300 };
    }
    void deleteColumnsKeepsTheTableWidth()
    {
        QFETCH(QString, widths);
        QFETCH(QList<double>, left);
        TEditorHost& h = *FHost;
        h.Load(TblDoc(QStringLiteral(
            "<table rows=\"1\" cols=\"3\" border=\"1\" pad=\"4\" collapse=\"1\" %1><cell r=\"0\" "
            "c=\"0\"><p><t>one</t></p></cell><cell r=\"0\" c=\"1\"><p><t>two</t></p></cell>"
            "<cell r=\"0\" c=\"2\"><p><t>three</t></p></cell></table><p><t>End</t></p>")
                          .arg(widths)));
        const double width = h.Doc()->documentLayout()->frameBoundingRect(h.Table()).width();
        h.Caret(h.Find(QStringLiteral("two")) + 1);
        h.Act(QStringLiteral("actDeleteColumns"))->trigger();
        ShellTest::TShellHost::Idle();
        QCOMPARE(h.Table()->columns(), 2);
        QCOMPARE(TblCellText(h.Table(), 0, 1), QStringLiteral("three"));
        const QString xml = QString::fromUtf8(h.Saved());
        const QRegularExpression colw(QStringLiteral("colw=\"([^\"]*)\""));
        const QStringList stored
            = colw.match(xml).captured(1).remove(QLatin1Char('%')).split(QLatin1Char(','));
        QCOMPARE(stored.size(), left.size());
        for (qsizetype i = 0; i < left.size(); ++i)
            QVERIFY2(std::abs(stored[i].toDouble() - left[i]) < 0.01, qPrintable(xml));
        QVERIFY(std::abs(h.Doc()->documentLayout()->frameBoundingRect(h.Table()).width() - width) <= 1);
    }

    // Table > Convert to Text: a paragraph per row, its cells apart by a
    // tab, between the paragraphs that were before and after the table.
    void convertTableToText_data()
    {
        QTest::addColumn<QString>("before"); // the paragraph in front of the table
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("after a paragraph") << QStringLiteral("<p><t>Intro</t></p>")
                                           << QStringList { QStringLiteral("Intro"), QStringLiteral("t1\tt2"),
                                                  QStringLiteral("t3\tt4"), QStringLiteral("End.") };
        QTest::newRow("at the document's start")
            << QString()
            << QStringList { QStringLiteral("t1\tt2"), QStringLiteral("t3\tt4"), QStringLiteral("End.") };
    }
    void convertTableToText()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, expected);
        TEditorHost& h = *FHost;
        h.Load(TblDoc(before
            + QStringLiteral(
                "<table rows=\"2\" cols=\"2\" border=\"1\" pad=\"4\"><cell r=\"0\" c=\"0\"><p><t>t1</t></p>"
                "</cell><cell r=\"0\" c=\"1\"><p><t>t2</t></p></cell><cell r=\"1\" c=\"0\"><p><t>t3</t>"
                "</p></cell><cell r=\"1\" c=\"1\"><p><t>t4</t></p></cell></table><p align=\"c\"><t>End.</t>"
                "</p>")));
        const QByteArray stored = h.Saved();
        h.Caret(h.Find(QStringLiteral("t1")) + 1);
        h.Act(QStringLiteral("actTableToText"))->trigger();
        ShellTest::TShellHost::Idle();
        QVERIFY(!h.Table());
        QCOMPARE(TblParagraphs(h), expected);
        // The paragraph after the table keeps its look.
        QVERIFY2(h.Saved().contains("<p align=\"c\"><t>End.</t></p>"), h.Saved().constData());
        h.Focus();
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(h.Saved(), stored);
    }

    // A picture that is not loaded (from the web) becomes a link that looks
    // like one: blue, underlined, and its address shows when the mouse rests
    // on it.
    void pictureNotLoadedLooksLikeALink_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("pasted HTML") << QStringLiteral("html");
        QTest::newRow("Word file linking its picture") << QStringLiteral("word");
    }
    void pictureNotLoadedLooksLikeALink()
    {
        QFETCH(QString, how);
        TEditorHost& h = *FHost;
        h.Load(TblDoc(QStringLiteral("<p><t>Before and after</t></p>")));
        h.Caret(h.Doc()->characterCount() - 1);
        QTemporaryDir dir;
        if (how == u"html") {
            auto* mime = new QMimeData;
            mime->setHtml(QStringLiteral("<p>see <img src=\"https://example.org/pics/chart.png\"> here</p>"));
            QApplication::clipboard()->setMimeData(mime);
            h.Focus();
            h.Key(QKeySequence(Qt::CTRL | Qt::Key_V));
        } else {
            TDocxTestBuilder d;
            d.ExtraRels
                = "<Relationship Id=\"rIdExt\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                  "2006/relationships/image\" Target=\"https://example.org/pics/chart.png\" "
                  "TargetMode=\"External\"/>";
            QByteArray linked = TDocxTestBuilder::Picture(1);
            linked.replace("r:embed=\"rIdImg1\"", "r:embed=\"rIdExt\"");
            d.Body = "<w:p><w:r><w:t xml:space=\"preserve\">see </w:t></w:r></w:p>" + linked
                + "<w:p><w:r><w:t>here</w:t></w:r></w:p>";
            const QString file = dir.filePath(QStringLiteral("linked.docx"));
            d.Save(file);
            DropFiles(h.Edit(), { file });
        }
        QTRY_VERIFY(h.Find(QStringLiteral("chart.png")) > 0);
        const int at = h.Find(QStringLiteral("chart.png"));
        QTextCursor c(h.Doc());
        c.setPosition(at + 2);
        const QTextCharFormat f = c.charFormat();
        QCOMPARE(f.anchorHref(), QStringLiteral("https://example.org/pics/chart.png"));
        QCOMPARE(f.foreground().color(), QColor(0x00, 0x00, 0xFF));
        QVERIFY(f.fontUnderline());
        // The words around it keep their plain look.
        c.setPosition(h.Find(QStringLiteral("see")) + 1);
        QVERIFY(!c.charFormat().fontUnderline());
        // The address as its tooltip.
        QTextCursor mid(h.Doc());
        mid.setPosition(at + 4);
        const QPoint over = h.Edit()->cursorRect(mid).center();
        QHelpEvent tip(QEvent::ToolTip, over, h.Edit()->viewport()->mapToGlobal(over));
        QApplication::sendEvent(h.Edit()->viewport(), &tip);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("https://example.org/pics/chart.png"));
        h.Editor()->grab().save(TblShot(QStringLiteral("picture_link_") + how));
        QToolTip::hideText();
        const QString xml = QString::fromUtf8(h.Saved());
        QVERIFY2(xml.contains(QStringLiteral("u=\"1\"")) && xml.contains(QStringLiteral("fg=\"#ff0000ff\"")),
            qPrintable(xml));
    }

    // The question about pictures in files on this computer counts them in
    // words a person writes: "1 picture", "2 pictures".
    void questionCountsThePictures_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QString>("words");
        QTest::newRow("one") << 1 << QStringLiteral("shows 1 picture from a file on this computer");
        QTest::newRow("two") << 2 << QStringLiteral("shows 2 pictures from files on this computer");
    }
    void questionCountsThePictures()
    {
        QFETCH(int, pictures);
        QFETCH(QString, words);
        QTemporaryDir dir;
        QByteArray html = "<p>see";
        for (int i = 1; i <= pictures; ++i) {
            QImage(8, 8, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("p%1.png").arg(i)));
            html += "<img src=\"p" + QByteArray::number(i) + ".png\">";
        }
        html += "here</p>";
        const QString page = dir.filePath(QStringLiteral("page.html"));
        {
            QFile f(page);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(html);
        }
        TEditorHost& h = *FHost;
        h.Load(TblDoc(QStringLiteral("<p><t>Start</t></p>")));
        h.Caret(h.Doc()->characterCount() - 1);
        h.H.Ui.MessageAnswers = { mrNo };
        DropFiles(h.Edit(), { page });
        QTRY_VERIFY(h.Find(QStringLiteral("here")) > 0);
        QCOMPARE(h.H.Ui.Messages.size(), 1);
        QVERIFY2(h.H.Ui.Messages.first().Text.contains(words), qPrintable(h.H.Ui.Messages.first().Text));
    }

    // The editor's dialogs are wide enough for the window manager to show
    // their whole title ("Insert Table" among them).
    void dialogsShowTheirWholeTitle_data()
    {
        QTest::addColumn<QString>("command");
        for (const char* c : { "actInsertTable", "actInsertSymbol", "actInsertNumber", "actAddStyle",
                 "actParaBorders", "actBulletsNumbering", "actBackground" })
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void dialogsShowTheirWholeTitle()
    {
        QFETCH(QString, command);
        TEditorHost& h = *FHost;
        h.Load(TblDoc(QStringLiteral("<p><t>Text</t></p>")));
        h.Caret(2);
        QString title;
        int width = 0, needs = 0;
        TDialogAnswer answer([&](QWidget* d) {
            title = d->windowTitle();
            width = d->width();
            needs = TblTitleNeeds(d);
            static_cast<QDialog*>(d)->reject();
        });
        h.Act(command)->trigger();
        ShellTest::TShellHost::Idle();
        QVERIFY2(!title.isEmpty(), "no dialog");
        QVERIFY2(width >= needs,
            qPrintable(QStringLiteral("\"%1\": %2 pixels wide, its title needs %3")
                           .arg(title)
                           .arg(width)
                           .arg(needs)));
    }

    // Format > Object Position on a picture: the position box shows each of
    // its items whole ("In line with the text" was cut short).
    void objectPositionShowsItsItemsWhole()
    {
        TEditorHost& h = *FHost;
        h.Load(TblDoc(QStringLiteral("<p><t>Before </t><img name=\"1\" iw=\"48\" ih=\"32\">%1</img>"
                                     "<t> after</t></p>")
                          .arg(PicturePng())));
        const int picture = h.Find(QString(QChar::ObjectReplacementCharacter));
        QVERIFY(picture >= 0);
        h.SelectRange(picture, picture + 1);
        ShellTest::TShellHost::Idle();
        QStringList cut;
        TDialogAnswer answer([&cut](QWidget* d) {
            auto* box = d->findChild<QComboBox*>(QStringLiteral("cmbPosition"));
            if (!box) {
                cut << QStringLiteral("<no position box>");
            } else {
                QStyleOptionComboBox opt;
                opt.initFrom(box);
                opt.editable = box->isEditable();
                const int field
                    = box->style()
                          ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box)
                          .width();
                for (int i = 0; i < box->count(); ++i)
                    if (box->fontMetrics().horizontalAdvance(box->itemText(i)) > field)
                        cut << QStringLiteral("\"%1\" in %2 pixels").arg(box->itemText(i)).arg(field);
                // The box shows whole inside the dialog (not cut off at its right edge).
                if (!d->rect().contains(box->geometry()))
                    cut << QStringLiteral("the box reaches %1 of a dialog %2 pixels wide")
                               .arg(box->geometry().right())
                               .arg(d->width());
            }
            static_cast<QDialog*>(d)->reject();
        });
        h.Act(QStringLiteral("actObjectPosition"))->trigger();
        ShellTest::TShellHost::Idle();
        QCOMPARE(answer.Seen, QStringLiteral("dlgDocObjectPosition"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }

    // Insert > Picture...: the file dialog is titled "Picture", without the
    // menu's access key and dots.
    void pictureDialogTitle()
    {
        TEditorHost& h = *FHost;
        h.Load(TblDoc(QStringLiteral("<p><t>Text</t></p>")));
        h.H.Ui.FileDialogTitles.clear();
        h.Act(QStringLiteral("actInsertPicture"))->trigger();
        ShellTest::TShellHost::Idle();
        QCOMPARE(h.H.Ui.FileDialogTitles, QStringList { QStringLiteral("Picture") });
    }

    // The colour dialogs are titled as their commands, without the access
    // key and the dots ("Text Color...": "Text Color").
    void colorDialogTitles_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::newRow("text") << QStringLiteral("actTextColor") << QStringLiteral("Text Color");
        QTest::newRow("text background")
            << QStringLiteral("actTextBackColor") << QStringLiteral("Text Background Color");
        QTest::newRow("paragraph background")
            << QStringLiteral("actParaBackColor") << QStringLiteral("Paragraph Background Color");
        QTest::newRow("page background")
            << QStringLiteral("actBackgroundColor") << QStringLiteral("Background Color");
    }
    void colorDialogTitles()
    {
        QFETCH(QString, command);
        QFETCH(QString, title);
        TEditorHost& h = *FHost;
        h.Load(TblDoc(QStringLiteral("<p><t>Text</t></p>")));
        QString seen;
        TDialogAnswer answer([&seen](QWidget* d) {
            seen = d->windowTitle();
            static_cast<QDialog*>(d)->reject();
        });
        h.Act(command)->trigger();
        ShellTest::TShellHost::Idle();
        QCOMPARE(seen, title);
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocEditorTablesOnShell)
#include "tst_DocEditorTablesOnShell.moc"
