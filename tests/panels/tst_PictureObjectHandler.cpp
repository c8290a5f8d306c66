// Pictures of an editor drawn from a cache: a picture is made ready for
// drawing once for the size it shows at, not at every paint (a blink of the
// caret beside it repaints it); it takes the place in the text Qt gives it;
// and what it shows is the picture.

#include "BrcTest.h"

#include "panels/richtext/mtPictureObjectU.h"
#include "storage/import/mmRichImportU.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

namespace {

// A picture of aWidth x aHeight pixels, left half red and right half blue.
QImage Halves(int aWidth, int aHeight)
{
    QImage image(aWidth, aHeight, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    for (int y = 0; y < aHeight; ++y)
        for (int x = aWidth / 2; x < aWidth; ++x)
            image.setPixelColor(x, y, QColor(0, 0, 255));
    return image;
}

// An editor holding the picture aImage as "pic:1" with aFormat's size.
struct TPictureEditor {
    QTextEdit Edit;
    TmtPictureObjectHandler* Handler;
    explicit TPictureEditor(const QImage& aImage, QTextImageFormat aFormat = QTextImageFormat())
    {
        MmSealEditorDocument(&Edit);
        Handler = TmtPictureObjectHandler::Install(Edit.document());
        Edit.document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic:1")), aImage);
        aFormat.setName(QStringLiteral("pic:1"));
        QTextCursor(Edit.document()).insertImage(aFormat);
        Edit.resize(600, 400);
        Edit.show();
        (void)QTest::qWaitForWindowExposed(&Edit);
    }
    // The picture's box in the viewport.
    QRect PictureBox() const
    {
        const QTextBlock b = Edit.document()->begin();
        const QRectF r = Edit.document()->documentLayout()->blockBoundingRect(b);
        const QTextLine line = b.layout()->lineAt(0);
        return QRectF(r.left() + line.x(), r.top() + line.y(), line.naturalTextWidth(), line.height())
            .toAlignedRect();
    }
};

} // namespace

class TestPictureObjectHandler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The size the picture takes in the text: the format's, the picture's
    // own where the format gives none (in the picture's proportion).
    void sizeInTheText_data()
    {
        QTest::addColumn<int>("width"); // -1: none given
        QTest::addColumn<int>("height");
        QTest::addColumn<QSize>("size");
        QTest::newRow("its own") << -1 << -1 << QSize(400, 300);
        QTest::newRow("width given") << 200 << -1 << QSize(200, 150);
        QTest::newRow("height given") << -1 << 60 << QSize(80, 60);
        QTest::newRow("both given") << 50 << 70 << QSize(50, 70);
    }
    void sizeInTheText()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QSize, size);
        QTextImageFormat f;
        if (width >= 0)
            f.setWidth(width);
        if (height >= 0)
            f.setHeight(height);
        TPictureEditor e(Halves(400, 300), f);
        f.setName(QStringLiteral("pic:1"));
        QCOMPARE(e.Handler->intrinsicSize(e.Edit.document(), 0, f).toSize(), size);
        QCOMPARE(e.PictureBox().width(), size.width());
    }

    // Painted again and again (as the caret blinks beside it), the picture
    // is made ready once; shown at another size, once more; what shows is
    // the picture, scaled to its box.
    void drawnFromTheCache()
    {
        QTextImageFormat f;
        f.setWidth(300);
        f.setHeight(200);
        TPictureEditor e(Halves(3000, 2000), f);
        QImage shot = e.Edit.viewport()->grab().toImage();
        const int ready = e.Handler->Preparations();
        QCOMPARE(ready, 1);
        for (int i = 0; i < 5; ++i)
            e.Edit.viewport()->repaint(QRect(0, 0, 40, 40));
        shot = e.Edit.viewport()->grab().toImage();
        QCOMPARE(e.Handler->Preparations(), ready);
        const QRect box = e.PictureBox();
        QCOMPARE(box.size(), QSize(300, 200));
        QCOMPARE(shot.pixelColor(box.left() + 75, box.top() + 100), QColor(255, 0, 0));
        QCOMPARE(shot.pixelColor(box.left() + 225, box.top() + 100), QColor(0, 0, 255));

        // Shown larger (its size in the text changed): made ready again.
        QTextCursor c(e.Edit.document());
        c.setPosition(0);
        c.setPosition(1, QTextCursor::KeepAnchor);
        f.setName(QStringLiteral("pic:1"));
        f.setWidth(450);
        f.setHeight(300);
        c.setCharFormat(f);
        shot = e.Edit.viewport()->grab().toImage();
        QCOMPARE(e.Handler->Preparations(), ready + 1);
        const QRect larger = e.PictureBox();
        QCOMPARE(larger.size(), QSize(450, 300));
        QCOMPARE(shot.pixelColor(larger.left() + 400, larger.top() + 150), QColor(0, 0, 255));
    }

    // A picture the document does not keep as an image (a missing one) is
    // left to Qt's own drawing.
    void missingPictureLeftToQt()
    {
        QTextEdit edit;
        MmSealEditorDocument(&edit);
        TmtPictureObjectHandler* handler = TmtPictureObjectHandler::Install(edit.document());
        QTextImageFormat f;
        f.setName(QStringLiteral("pic:none"));
        f.setWidth(30);
        f.setHeight(20);
        QTextCursor(edit.document()).insertImage(f);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        (void)edit.viewport()->grab();
        QCOMPARE(handler->Preparations(), 0);
        QCOMPARE(handler->intrinsicSize(edit.document(), 0, f).toSize(), QSize(30, 20));
    }
};

BRC_TEST_MAIN_WIDGETS(TestPictureObjectHandler)
#include "tst_PictureObjectHandler.moc"
