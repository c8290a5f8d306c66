// What the document editor draws beyond Qt's text: page breaks, paragraph
// borders, bookmarks, note marks and the page background, seen in the
// editor's pixels; and the ruler, whose triangles move a paragraph's indents.

#include "BrcTest.h"
#include "DocEditorFixture.h"

#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocEditorCommandsU.h"
#include "panels/docedit/mtDocInspectStylesU.h"
#include "panels/docedit/mtDocNoteEditorU.h"
#include "panels/docedit/mtDocRulerU.h"
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTextBlock>
#include <QTextEdit>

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
        QTextCursor c(f.Edit()->document());
        c.setPosition(f.Find(QStringLiteral("End.")));
        f.Edit()->setTextCursor(c);
        f.Editor->Action(QStringLiteral("actRuler"))->trigger();
        TmtDocRuler* ruler = f.Editor->Ruler();
        QTRY_VERIFY(ruler->isVisible());
        const QPoint origin = ruler->mapFromGlobal(f.Edit()->viewport()->mapToGlobal(QPoint(0, 0)));
        const int left = origin.x() + int(f.Edit()->document()->documentMargin());
        const int y = ruler->height() - 3;
        QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(left, y));
        QMouseEvent move(QEvent::MouseMove, QPointF(left + 96, y), ruler->mapToGlobal(QPointF(left + 96, y)),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ruler, &move);
        QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(left + 96, y));
        QCOMPARE(f.Edit()->document()->lastBlock().blockFormat().leftMargin(), 96.0);
        f.Editor->grab().save(DrawingShot(QStringLiteral("docedit_ruler.png")));
        f.Edit()->undo();
        QCOMPARE(f.Edit()->document()->lastBlock().blockFormat().leftMargin(), 0.0);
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
