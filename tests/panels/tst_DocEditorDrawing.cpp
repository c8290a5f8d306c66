// What the document editor draws beyond Qt's text: page breaks, paragraph
// borders, bookmarks, note marks and the page background, seen in the
// editor's pixels; and the ruler, whose triangles move a paragraph's indents.

#include "BrcTest.h"
#include "DocEditorFixture.h"

#include "export/mtDocxWriterU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocEditorCommandsU.h"
#include "panels/docedit/mtDocInspectStylesU.h"
#include "panels/docedit/mtDocNoteEditorU.h"
#include "panels/docedit/mtDocObjectsU.h"
#include "panels/docedit/mtDocRulerU.h"
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"
#include "platform/rtf/mtRtfWriter.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/mmZipArchiveU.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>

namespace {

const QColor kBorder(0xE0, 0x10, 0x10);
const QColor kPage(0xF0, 0xF4, 0xFF);

struct TDrawFixture : TDocEditorFixture {
    explicit TDrawFixture(const QByteArray& aXml)
        : TDocEditorFixture(QSize(760, 560), aXml)
    {
        (void)QTest::qWaitForWindowExposed(Editor.get());
    }
    // The editor's viewport as drawn now.
    QImage DrawingShot() const { return Edit()->viewport()->grab().toImage(); }
    QRect CursorRectAt(int aPosition) const
    {
        QTextCursor c(Edit()->document());
        c.setPosition(aPosition);
        return Edit()->cursorRect(c);
    }
    int Find(const QString& aText) const { return Edit()->document()->find(aText).selectionStart(); }
    // The caret into the paragraph of aText, the ruler shown above it.
    TmtDocRuler* RulerAt(const QString& aText)
    {
        QTextCursor c(Edit()->document());
        c.setPosition(Find(aText));
        Edit()->setTextCursor(c);
        Editor->Action(QStringLiteral("actRuler"))->trigger();
        return Editor->Ruler();
    }
    // The ruler's left-indent triangle (at the text's left edge) dragged aPixels to the right.
    void DragLeftIndent(TmtDocRuler* aRuler, int aPixels)
    {
        const QPoint origin = aRuler->mapFromGlobal(Edit()->viewport()->mapToGlobal(QPoint(0, 0)));
        const int left = origin.x() + int(Edit()->document()->documentMargin());
        const int y = aRuler->height() - 3;
        QTest::mousePress(aRuler, Qt::LeftButton, Qt::NoModifier, QPoint(left, y));
        QMouseEvent move(QEvent::MouseMove, QPointF(left + aPixels, y),
            aRuler->mapToGlobal(QPointF(left + aPixels, y)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(aRuler, &move);
        QTest::mouseRelease(aRuler, Qt::LeftButton, Qt::NoModifier, QPoint(left + aPixels, y));
    }
};

// Pixels of aColor (within a small tolerance) in aRect of aImage.
int CountColor(const QImage& aImage, const QRect& aRect, const QColor& aColor)
{
    int n = 0;
    const QRect r = aRect.intersected(aImage.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = aImage.pixelColor(x, y);
            n += std::abs(c.red() - aColor.red()) < 24 && std::abs(c.green() - aColor.green()) < 24
                && std::abs(c.blue() - aColor.blue()) < 24;
        }
    return n;
}

int CountDark(const QImage& aImage, const QRect& aRect)
{
    int n = 0;
    const QRect r = aRect.intersected(aImage.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(aImage.pixel(x, y)) < 110;
    return n;
}

QString DrawingShot(const QString& aName)
{
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("artifacts"));
    return dir.filePath(QStringLiteral("artifacts/") + aName);
}

QByteArray DrawingDoc()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\">"
           "<background color=\"#fff0f4ff\"/>"
           "<p><t>First page with a </t><t bm=\"Mark\">bookmark</t><t> and a note</t><note "
           "kind=\"f\"><p><t>The "
           "note's text</t></p></note><t> here.</t></p>"
           "<p bd=\"2\" bdc=\"#ffe01010\" bds=\"1\" bdp=\"3\" bdsides=\"ltrb\"><t>A paragraph in a red "
           "box.</t></p>"
           "<p pb=\"1\"><t>Second page, page </t><field kind=\"page\"/><t> of </t><field kind=\"pages\"/></p>"
           "<table rows=\"2\" cols=\"2\" border=\"1\" pad=\"4\" width=\"60%\"><cell r=\"0\" c=\"0\" "
           "rot=\"180\"><p><t>Turned"
           "</t></p></cell><cell r=\"0\" c=\"1\"><p><t>Plain</t></p></cell><cell r=\"1\" c=\"0\" "
           "cs=\"2\"><p><t>Merged "
           "across</t></p></cell></table><p><t>End.</t></p></rvxml>";
}

// The rows of aImage between aTop and aBottom: the x of the rightmost dark pixel.
int RightmostInk(const QImage& aImage, int aTop, int aBottom)
{
    int right = -1;
    for (int y = std::max(0, aTop); y <= std::min(aImage.height() - 1, aBottom); ++y)
        for (int x = aImage.width() - 1; x > right; --x)
            if (qGray(aImage.pixel(x, y)) < 110) {
                right = x;
                break;
            }
    return right;
}

// The height of the dark pixels of aImage within the columns aLeft..aRight.
int InkHeight(const QImage& aImage, int aLeft, int aRight)
{
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < aImage.height(); ++y)
        for (int x = std::max(0, aLeft); x <= std::min(aImage.width() - 1, aRight); ++x)
            if (qGray(aImage.pixel(x, y)) < 110) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

// What the window shows now: the pixels last painted, not painted afresh.
QImage OnScreen(QWidget* aWidget)
{
    QWidget* window = aWidget->window();
    const QPoint at = aWidget->mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), aWidget->width(), aWidget->height())
        .toImage();
}

// Whether the screen shows aRect of aWidget as a paint of it now draws it:
// no paint the window owes is pending there.
bool ShowsAsDrawn(QWidget* aWidget, const QRect& aRect)
{
    const QImage shown = OnScreen(aWidget).copy(aRect).convertToFormat(QImage::Format_RGB32);
    const QImage drawn = aWidget->grab(aRect).toImage().convertToFormat(QImage::Format_RGB32);
    return !shown.isNull() && shown == drawn;
}

} // namespace

class TestDocEditorDrawing : public QObject {
    Q_OBJECT
    TmtScriptedUiService FUi;
    std::unique_ptr<TmtUiServiceGuard> FGuard;

private Q_SLOTS:
    void initTestCase() { FGuard = std::make_unique<TmtUiServiceGuard>(&FUi); }

    void overlaysAreDrawn()
    {
        TDrawFixture f(DrawingDoc());
        const QImage shot = f.DrawingShot();
        shot.save(DrawingShot(QStringLiteral("docedit_drawing.png")));
        // The page colour fills the editor's empty area.
        QCOMPARE(shot.pixelColor(shot.width() - 5, shot.height() - 5), kPage);
        // The red box around its paragraph: red pixels above and below the text.
        const QRect boxed = f.CursorRectAt(f.Find(QStringLiteral("A paragraph")));
        QVERIFY(CountColor(shot, QRect(0, boxed.top() - 6, shot.width(), 5), kBorder) > 100);
        QVERIFY(CountColor(shot, QRect(0, boxed.bottom() + 1, shot.width(), 6), kBorder) > 100);
        // The page break: a grey dashed line above the second page's first line.
        const QRect second = f.CursorRectAt(f.Find(QStringLiteral("Second page")));
        QVERIFY(CountColor(shot, QRect(0, second.top() - 3, shot.width(), 5), QColor(0x70, 0x70, 0x70)) > 40);
        // The bookmark's green flag at its first character.
        const QRect mark = f.CursorRectAt(f.Find(QStringLiteral("bookmark")));
        QVERIFY(CountColor(shot, mark.adjusted(-1, 0, 6, 0), QColor(0x2E, 0x7D, 0x32)) >= 5);
        // The note's number after "note": ink where a plain document has none.
        const int note = f.Find(QStringLiteral(" here."));
        const QRect noteRect = f.CursorRectAt(note).united(f.CursorRectAt(note - 1));
        QVERIFY(CountDark(shot, noteRect.adjusted(-1, 0, 1, 0)) > 3);
    }

    // The ruler's left triangle dragged one inch right: the caret's paragraph
    // is indented by 96 pixels, as one step of the undo.
    void rulerMovesTheIndent()
    {
        TDrawFixture f(DrawingDoc());
        TmtDocRuler* ruler = f.RulerAt(QStringLiteral("End."));
        QTRY_VERIFY(ruler->isVisible());
        f.DragLeftIndent(ruler, 96);
        QCOMPARE(f.Edit()->document()->lastBlock().blockFormat().leftMargin(), 96.0);
        f.Editor->grab().save(DrawingShot(QStringLiteral("docedit_ruler.png")));
        f.Edit()->undo();
        QCOMPARE(f.Edit()->document()->lastBlock().blockFormat().leftMargin(), 0.0);
    }

    // Dragging the left indent to one inch leaves the right marker where it
    // was: the right indent is still 0.
    void rulerRightMarkerStays()
    {
        TDrawFixture f(DrawingDoc());
        TmtDocRuler* ruler = f.RulerAt(QStringLiteral("End."));
        QTRY_VERIFY(ruler->isVisible());
        // The right marker: the rightmost pixels of the triangles' colour at the bottom.
        const auto rightMarker = [&] {
            const QImage shot = ruler->grab().toImage();
            for (int x = shot.width() - 1; x >= 0; --x)
                if (CountColor(shot, QRect(x, ruler->height() - 3, 1, 1), QColor(0x9E, 0xC5, 0xEB)) > 0)
                    return x;
            return -1;
        };
        const int before = rightMarker();
        QVERIFY(before > ruler->width() / 2);
        f.DragLeftIndent(ruler, 96);
        QCOMPARE(f.Edit()->document()->lastBlock().blockFormat().leftMargin(), 96.0);
        QCOMPARE(ruler->Right(), 0.0);
        QVERIFY2(std::abs(rightMarker() - before) <= 1,
            qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(rightMarker())));
        ruler->grab().save(DrawingShot(QStringLiteral("docedit_ruler_indented.png")));
    }

    // Turned and stacked cell text fills the height of its row (three lines
    // here, from the cell beside it), not the one line it takes unturned.
    void turnedCellTextFillsItsCell_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("lines"); // the least height of its ink, in lines
        QTest::newRow("90 degrees") << QStringLiteral("actCellRotation90") << QStringLiteral("rotatedtext")
                                    << 2.0;
        QTest::newRow("270 degrees") << QStringLiteral("actCellRotation270") << QStringLiteral("rotatedtext")
                                     << 2.0;
        QTest::newRow("vertical font")
            << QStringLiteral("actCellVerticalFont") << QStringLiteral("b2") << 1.3;
    }
    void turnedCellTextFillsItsCell()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(double, lines);
        TDrawFixture f(QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\">"
            "<table rows=\"1\" cols=\"2\" border=\"0\" pad=\"4\" width=\"30%\">"
            "<cell r=\"0\" c=\"0\"><p><t>one</t></p><p><t>two</t></p><p><t>three</t></p></cell>"
            "<cell r=\"0\" c=\"1\"><p><t>%1</t></p></cell></table><p/></rvxml>")
                           .arg(text)
                           .toUtf8());
        const int at = f.Find(text);
        QTextCursor c(f.Edit()->document());
        c.setPosition(at + 1);
        f.Edit()->setTextCursor(c);
        f.Editor->Action(command)->trigger();
        c.setPosition(f.Edit()->document()->characterCount() - 1);
        f.Edit()->setTextCursor(c);
        f.Edit()->setCursorWidth(0); // no caret among the ink
        const QRect line = f.CursorRectAt(at);
        const QImage shot = f.DrawingShot();
        shot.save(DrawingShot(
            QStringLiteral("docedit_turned_%1.png").arg(QString(command).remove(QStringLiteral("act")))));
        // The cell's columns: from its text's start to the end of the table.
        const QRectF table = f.Edit()->document()->documentLayout()->frameBoundingRect(
            f.Edit()->textCursor().document()->rootFrame()->childFrames().first());
        const int height = InkHeight(shot, line.left() - 2, int(table.right()) - 2);
        QVERIFY2(height >= lines * line.height(),
            qPrintable(QStringLiteral("%1 px of ink, a line is %2").arg(height).arg(line.height())));
        QVERIFY(height <= 3.5 * line.height());
    }

    // Reverse Line Order keeps each paragraph's alignment: a right-aligned
    // cell of one line or of two is drawn at the cell's right, a left-aligned
    // one at its left.
    void reversedCellKeepsTheAlignment_data()
    {
        QTest::addColumn<QString>("paragraphs");
        QTest::addColumn<bool>("right");
        QTest::newRow("one right-aligned line") << QStringLiteral("<p align=\"r\"><t>word</t></p>") << true;
        QTest::newRow("two right-aligned lines")
            << QStringLiteral("<p align=\"r\"><t>word</t></p><p align=\"r\"><t>next</t></p>") << true;
        QTest::newRow("one left-aligned line") << QStringLiteral("<p><t>word</t></p>") << false;
    }
    void reversedCellKeepsTheAlignment()
    {
        QFETCH(QString, paragraphs);
        QFETCH(bool, right);
        TDrawFixture f(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\">"
                                      "<table rows=\"1\" cols=\"1\" border=\"0\" pad=\"4\" width=\"60%\">"
                                      "<cell r=\"0\" c=\"0\" rl=\"1\">%1</cell></table><p/></rvxml>")
                           .arg(paragraphs)
                           .toUtf8());
        QTextCursor c(f.Edit()->document());
        c.setPosition(f.Edit()->document()->characterCount() - 1);
        f.Edit()->setTextCursor(c);
        f.Edit()->setCursorWidth(0); // no caret among the ink
        const QImage shot = f.DrawingShot();
        shot.save(DrawingShot(QStringLiteral("docedit_reversed_%1.png")
                                  .arg(QString::fromLatin1(QTest::currentDataTag())
                                           .replace(QLatin1Char(' '), QLatin1Char('_')))));
        const QRect table = f.Edit()
                                ->document()
                                ->documentLayout()
                                ->frameBoundingRect(f.Edit()->document()->rootFrame()->childFrames().first())
                                .toRect();
        int left = -1;
        int rightmost = -1;
        for (int y = table.top(); y <= table.bottom(); ++y)
            for (int x = table.left(); x <= table.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 110) {
                    left = left < 0 ? x : std::min(left, x);
                    rightmost = std::max(rightmost, x);
                }
        QVERIFY2(left >= 0, "the cell shows no text");
        if (right)
            QVERIFY2(left > table.center().x(),
                qPrintable(QStringLiteral("ink from %1, the cell's middle at %2")
                               .arg(left)
                               .arg(table.center().x())));
        else
            QVERIFY2(rightmost < table.center().x(),
                qPrintable(QStringLiteral("ink to %1, the cell's middle at %2")
                               .arg(rightmost)
                               .arg(table.center().x())));
    }

    // Distribute spreads the last line of a paragraph to the right edge,
    // Justify does not; the paragraph switches back and forth, also by undo.
    void distributeSpreadsTheLastLine()
    {
        TDrawFixture f(
            QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"><p/></rvxml>"));
        QTextDocument* doc = f.Edit()->document();
        // Words up to a second line, then three more on it.
        int words = 0;
        while (doc->firstBlock().layout()->lineCount() < 2)
            QTest::keyClicks(f.Edit(), QStringLiteral("word%1 ").arg(++words));
        QTest::keyClicks(f.Edit(), QStringLiteral("and three more"));
        const QTextLayout* layout = doc->firstBlock().layout();
        const QRectF block = doc->documentLayout()->blockBoundingRect(doc->firstBlock());
        const auto lastLine = [&] {
            const QTextLine l
                = doc->firstBlock().layout()->lineAt(doc->firstBlock().layout()->lineCount() - 1);
            return QPair<int, int>(int(block.top() + l.y() + 2), int(block.top() + l.y() + l.height() - 3));
        };
        const int edge = int(block.left() + layout->lineAt(0).x() + layout->lineAt(0).width());
        const auto spread = [&] {
            const auto [top, bottom] = lastLine();
            return RightmostInk(f.DrawingShot(), top, bottom);
        };
        QVERIFY(spread() < edge - 150);
        f.Editor->Action(QStringLiteral("actAlignJustify"))->trigger();
        QVERIFY(spread() < edge - 150);
        f.Editor->Action(QStringLiteral("actAlignDistribute"))->trigger();
        f.DrawingShot().save(DrawingShot(QStringLiteral("docedit_distribute.png")));
        QVERIFY2(spread() >= edge - 3, qPrintable(QStringLiteral("%1 of %2").arg(spread()).arg(edge)));
        // The first line is justified both ways.
        QVERIFY(RightmostInk(
                    f.DrawingShot(), int(block.top()) + 2, int(block.top() + layout->lineAt(0).height()) - 3)
            >= edge - 3);
        f.Editor->Action(QStringLiteral("actAlignJustify"))->trigger();
        QVERIFY(spread() < edge - 150);
        f.Edit()->undo();
        QVERIFY(spread() >= edge - 3);
        f.Edit()->undo();
        QVERIFY(spread() < edge - 150);
        f.Edit()->redo();
        QVERIFY(spread() >= edge - 3);
        // Opened again it looks the same; exported, it stays distributed.
        QVERIFY(f.Editor->SaveToTopic(true));
        const QByteArray xml = *f.Topic->Document().GetDocContent();
        TDrawFixture again(xml);
        QVERIFY(RightmostInk(again.DrawingShot(), lastLine().first, lastLine().second) >= edge - 3);
        QVERIFY(TmtRtfWriter::Write(doc).contains("\\qd"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("distributed.docx"));
        MmWriteDocx(*doc, file);
        TmmZipReader zip;
        zip.OpenFile(file);
        const QByteArray body = zip.Extract(zip.IndexOf(QStringLiteral("word/document.xml")));
        QVERIFY2(body.contains("<w:jc w:val=\"distribute\"/>"), body.constData());
    }

    // A page count near the top shows the new count as soon as page breaks
    // are added further down: what the window shows, not what a fresh paint
    // would show.
    void pageCountFollowsPageBreaks()
    {
        TDrawFixture f(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\">"
                                         "<p><t>Pages: </t><field kind=\"pages\"/><t> in all</t></p>"
                                         "<p><t>Body text</t></p></rvxml>"));
        QTRY_VERIFY_WITH_TIMEOUT(ShowsAsDrawn(f.Edit()->viewport(), f.Edit()->viewport()->rect()), 30000);
        const int field = f.Find(QStringLiteral(" in all")) - 1;
        const QRect shown = f.CursorRectAt(field).united(f.CursorRectAt(field + 1)).adjusted(-1, 0, 1, 0);
        f.Edit()->moveCursor(QTextCursor::End);
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(f.Edit(), Qt::Key_Return, Qt::ControlModifier);
            QTest::keyClicks(f.Edit(), QStringLiteral("page %1").arg(i + 2));
        }
        QCOMPARE(f.Editor->Objects()->Numbers().PageCount(), 3);
        // The window has painted what the keys changed: the count shows what
        // a paint now draws (a count left stale never does).
        QTRY_VERIFY_WITH_TIMEOUT(ShowsAsDrawn(f.Edit()->viewport(), shown), 30000);
        const QImage now = OnScreen(f.Edit()->viewport()).copy(shown);
        f.Edit()->viewport()->repaint();
        const QImage fresh = OnScreen(f.Edit()->viewport()).copy(shown);
        QVERIFY(CountDark(fresh, fresh.rect()) > 3);
        QCOMPARE(now, fresh);
    }

    // Bullets indent by the editor's steps of 180 twips (12 document
    // pixels): the text of level 1 stands 12 pixels in, level 2 24.
    void listLevelsIndentByTheirSteps()
    {
        TDrawFixture f(
            QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"><p/></rvxml>"));
        QTest::keyClicks(f.Edit(), QStringLiteral("plain"));
        QTest::keyClick(f.Edit(), Qt::Key_Return);
        QTest::keyClicks(f.Edit(), QStringLiteral("first"));
        f.Editor->Action(QStringLiteral("actBullets"))->trigger();
        QTest::keyClick(f.Edit(), Qt::Key_Return);
        QTest::keyClick(f.Edit(), Qt::Key_Tab);
        QTest::keyClicks(f.Edit(), QStringLiteral("second"));
        const int plain = f.CursorRectAt(f.Find(QStringLiteral("plain"))).left();
        QCOMPARE(f.CursorRectAt(f.Find(QStringLiteral("first"))).left() - plain, 12);
        QCOMPARE(f.CursorRectAt(f.Find(QStringLiteral("second"))).left() - plain, 24);
        // The bullets stand left of their text, inside the page.
        const QImage shot = f.DrawingShot();
        shot.save(DrawingShot(QStringLiteral("docedit_list_levels.png")));
        const QRect first = f.CursorRectAt(f.Find(QStringLiteral("first")));
        QVERIFY(CountDark(shot, QRect(plain - 4, first.top(), 16, first.height())) > 3);
    }

    // The note editor below the document and the style inspector beside it, looked at.
    void noteEditorAndInspector()
    {
        TDrawFixture f(DrawingDoc());
        QTextCursor c(f.Edit()->document());
        c.setPosition(f.Find(QStringLiteral(" here.")));
        f.Edit()->setTextCursor(c);
        QVERIFY(f.Editor->EditNoteAtCaret());
        TmtDocNoteEditor* notes = f.Editor->NoteEditor();
        QVERIFY(notes->isVisible());
        QCOMPARE(notes->Editor()->toPlainText(), QStringLiteral("The note's text"));
        QCOMPARE(notes->findChild<QLabel*>(QStringLiteral("lblNote"))->text(), QStringLiteral("Footnote 1"));
        f.Editor->grab().save(DrawingShot(QStringLiteral("docedit_note_editor.png")));
        notes->CloseEditor();
        f.Editor->Action(QStringLiteral("actInspectStyles"))->trigger();
        auto* inspector = f.Editor->findChild<TfrmDocInspectStyles*>();
        QVERIFY(inspector && inspector->isVisible());
        inspector->grab().save(DrawingShot(QStringLiteral("docedit_inspect_styles.png")));
        // The caret stands in plain text of the first paragraph: aligned left.
        QVERIFY2(inspector->Lines().contains(QStringLiteral("Alignment: Align Left")),
            qPrintable(inspector->Lines().join(QLatin1Char('|'))));
        inspector->close();
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocEditorDrawing)
#include "tst_DocEditorDrawing.moc"
