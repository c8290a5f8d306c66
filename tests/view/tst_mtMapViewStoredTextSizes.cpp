// A map made on a machine with narrower fonts, opened and shown here: the
// central topic's frame holds its text on screen.

#include "ViewTestHost.h"

#include "model/types/mtFont.h"
#include "storage/mmXmlStorerU.h"

#include <QCoreApplication>
#include <QDir>

using ViewTest::THost;

namespace {

constexpr TColor32 StoredSizesFrame = 0xFFFF0000; // red
constexpr TColor32 StoredSizesFill = 0xFFFFFFFF; // white

// The bounding box of the pixels of aImage that aIs accepts; empty when none.
template <class TIs> QRect StoredSizesPixelBox(const QImage& aImage, TIs aIs)
{
    QRect box;
    for (int y = 0; y < aImage.height(); ++y)
        for (int x = 0; x < aImage.width(); ++x)
            if (aIs(aImage.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The file of a map whose only topic, the central one, shows a bold caption
// of two lines in a red frame on white, with text sizes that a machine with
// narrower fonts stored: 1.2 inches wide and one line (0.17 inches) high,
// where this machine needs about 1.6 inches and two lines.
QString NarrowFontsMapFile()
{
    const QString file
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("stored_text_sizes.vbrk"));
    auto map = std::make_unique<TMindMap>(true, true);
    {
        TmtUpdateScope scope(map.get());
        map->SetBgColor(0xFFFFFFFF);
        map->SetShowShadow(false); // grey pixels beside the frame
        TmmTopic* root = map->AddRootTopic();
        root->SetShapeText(QStringLiteral("Project kick-off\r\nPlan for the year 2024"));
        root->GetFont()->SetName(BrcTest::TestFontFamily());
        root->GetFont()->SetSize(10);
        root->GetFont()->SetStyle(TFontStyles(fsBold));
        root->GetFont()->SetColor(0x000000);
        root->SetFrameType(sftRect);
        root->SetFrameColor(StoredSizesFrame);
        root->SetBgColor(StoredSizesFill);
        root->CalcMarginAndSize();
        root->SetTextWidth_NoAutoWordWrap(1.2f);
        root->SetTextHeight(0.17f);
        root->CalcSize(true, false);
    }
    if (!TmmXmlStorer().SaveToFile(map.get(), file, 5))
        return QString();
    return file;
}

} // namespace

class TestMtMapViewStoredTextSizes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // On screen, the caption lies inside the topic's frame.
    void narrowerFontsMapShowsItsTextInsideTheFrame()
    {
        const QString file = NarrowFontsMapFile();
        QVERIFY(!file.isEmpty());
        std::unique_ptr<TMindMap> map = TmmXmlStorer().LoadFromFile(file, QString());
        QVERIFY(map);
        {
            TmtUpdateScope scope(map.get());
            map->ClearSelection();
        }
        auto host = THost::Create(std::move(map), QSize(500, 300));
        host->Viewport()->repaint();
        const QImage shot = host->Viewport()->grab().toImage();
        QVERIFY(shot.save(QDir(QCoreApplication::applicationDirPath())
                              .filePath(QStringLiteral("stored_text_sizes_topic.png"))));

        const QRect frame = StoredSizesPixelBox(
            shot, [](const QColor& c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; });
        // The caption's ink: dark grey to black, anti-aliased edges included.
        const QRect ink = StoredSizesPixelBox(
            shot, [](const QColor& c) { return c.red() < 140 && c.green() < 140 && c.blue() < 140; });
        QVERIFY(!frame.isEmpty());
        QVERIFY(!ink.isEmpty());
        // Both lines in this bold font, laid out by Qt, at least.
        const QFontMetrics fm(
            [] {
                QFont f(BrcTest::TestFontFamily());
                f.setPointSize(10);
                f.setBold(true);
                return f;
            }(),
            host->Viewport());
        QVERIFY(ink.width() >= fm.horizontalAdvance(QStringLiteral("Plan for the year 2024")) - 4);
        QVERIFY(ink.height() >= fm.height() + fm.ascent() / 2);
        // Left, top and right inside the frame; the frame as high as the
        // text and more. (The text sits a little below the middle: the
        // placement of a topic's text, the same for maps saved here.)
        QVERIFY2(ink.left() > frame.left() && ink.right() < frame.right() && ink.top() > frame.top()
                && ink.height() < frame.height() - 2,
            qPrintable(QStringLiteral("frame %1,%2 %3x%4, text %5,%6 %7x%8")
                           .arg(frame.x())
                           .arg(frame.y())
                           .arg(frame.width())
                           .arg(frame.height())
                           .arg(ink.x())
                           .arg(ink.y())
                           .arg(ink.width())
                           .arg(ink.height())));
    }
};

BRC_TEST_MAIN_WIDGETS(TestMtMapViewStoredTextSizes)

#include "tst_mtMapViewStoredTextSizes.moc"
