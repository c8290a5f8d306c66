// Scrolling: a buffer moved at the same size keeps the pixels still in view
// and the painter draws only what came into view, with the overlays taken off
// and put back; the result must be the picture a full redraw gives.

#include "BrcTest.h"

#include "PainterTestSupport.h"
#include "model/types/mtColorU.h"
#include "painter/mmPaintPrimitives.h"
#include "painter/mmPainterU.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

// Every pixel names its page position, so a shifted pixel shows where it came from.
QRgb PageCode(int x, int y) { return qRgba(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8), 0xFF); }

void FillWithPageCodes(TmmPaintBuffer& aBuffer)
{
    const QRect vp = aBuffer.Viewport();
    for (int y = vp.top(); y <= vp.bottom(); ++y)
        for (int x = vp.left(); x <= vp.right(); ++x)
            aBuffer.Image().setPixel(x - vp.left(), y - vp.top(), PageCode(x, y));
}

// Records the areas whose background the painter draws: the whole viewport
// for a full redraw, one strip per uncovered side after a scroll.
class TStripPainter : public TMMPainter {
public:
    QList<QRect> Backgrounds;

protected:
    void DrawBackground(const TmmPaintContext& aCtx, const QRect& aPageRect, TColor32 aColor) override
    {
        Backgrounds << aPageRect;
        TMMPainter::DrawBackground(aCtx, aPageRect, aColor);
    }
};

// Topics, curved links and text that cross the edges of the strips that
// scrolling uncovers, a selected topic and a hovered one. Compact: everything
// stays within the buffer (plus the margin that long paths are cut to) at
// every position the tests scroll to. Otherwise some links run far out of view.
struct TScrollFixture {
    TPainterTestMap Map;
    std::vector<TmmTopic*> Topics;
    explicit TScrollFixture(bool aCompact = true)
    {
        Map.SetBgColor(0xFFF4F0E8);
        Map.SetShowShadow(true);
        const std::vector<std::array<float, 2>> compact { { 1.5f, 1.05f }, { 2.9f, 1.1f }, { 2.85f, 1.95f },
            { 1.5f, 2.05f } };
        const std::vector<std::array<float, 2>> wide { { 3.0f, 0.5f }, { 3.2f, 1.6f }, { 3.6f, 2.55f },
            { 0.3f, 2.6f }, { 0.8f, 0.45f }, { 2.2f, 3.0f }, { 4.1f, 1.1f } };
        TmmTopic* root = aCompact ? Map.AddRoot(2.2f, 1.5f) : Map.AddRoot(1.6f, 1.2f);
        if (aCompact) {
            root->SetWidth(1.0f);
            root->SetHeight(0.4f);
        }
        const TFloatPoint hub = aCompact ? TFloatPoint { 2.7f, 1.7f } : TFloatPoint { 2.2f, 1.45f };
        int i = 0;
        for (const auto& s : aCompact ? compact : wide) {
            TmmTopic* t = Map.NewTopic(
                QStringLiteral("Topic %1 text").arg(++i), s[0], s[1], aCompact ? 1.0f : 1.1f, 0.3f);
            t->SetLevel(2);
            Topics.push_back(t);
            LinkWithFixedEnds(Map, root, t, { s[0], s[1] + 0.15f }, hub);
        }
        TmtUpdateScope scope(&Map);
        Map.SelectSingleGlyph(Topics[2]);
        Map.SetMouseOverGlyph(Topics[3]);
    }
    void Draw(TMMPainter& aPainter, TmmPaintBuffer& aBuffer, const QRect& aView, TUpdateStatusTypes aStatus)
    {
        const TRect clip { aView.left(), aView.top(), aView.right() + 1, aView.bottom() + 1 };
        aPainter.DrawMindMap(aStatus, &Map, aBuffer, 1, clip, false, false, false);
    }
    // aView of the page (620 x 420) drawn in full by a new painter.
    QImage FreshPicture(const QRect& aView)
    {
        TmmPaintBuffer buffer;
        SetPage(buffer, 620, 420);
        TMMPainter painter;
        Draw(painter, buffer, aView, { ustDocModified });
        return buffer.Image().copy();
    }
};

// The scroll moves of a table: the viewport's offset.
void AddMoveRows()
{
    QTest::addColumn<QPoint>("delta");
    QTest::newRow("down") << QPoint(0, 40);
    QTest::newRow("up") << QPoint(0, -40);
    QTest::newRow("right") << QPoint(40, 0);
    QTest::newRow("left") << QPoint(-40, 0);
    QTest::newRow("diagonal") << QPoint(-25, 30);
}

// Pixels of two images of one size that differ by more than aTolerance
// levels in some channel.
int DifferingPixels(const QImage& a, const QImage& b, int aTolerance = 0)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) > aTolerance || std::abs(qGreen(p) - qGreen(q)) > aTolerance
                || std::abs(qBlue(p) - qBlue(q)) > aTolerance || std::abs(qAlpha(p) - qAlpha(q)) > aTolerance;
        }
    return n;
}

// A central topic with a caption of 3,000 lines, each wrapped at the topic's
// own text width into two or three rows: its text is far taller than any
// view. No frame, and the topic's fill is the map's background, so that
// inside the topic the view shows the text alone.
struct TLongCaptionFixture {
    static constexpr TColor32 Background = 0xFFF4F0E8;
    TPainterTestMap Map;
    TmmTopic* Topic = nullptr;
    QString Text;
    TLongCaptionFixture()
    {
        Map.SetBgColor(Background);
        QStringList lines;
        for (int i = 0; i < 3000; ++i)
            lines << QStringLiteral("line %1 of the text that is long enough to be wrapped at the "
                                    "automatic count of characters")
                         .arg(i);
        Text = lines.join(u'\n');
        Topic = Map.AddRoot(0.5f, 0.5f);
        TmtUpdateScope scope(&Map);
        Topic->SetFrameType(sftNoFrame);
        Topic->SetBgColor(Background);
        Topic->SetShapeText(Text);
        Topic->SetCustomTextWidth(2.5f);
        Topic->CalcSize(true, true);
    }
    // The text rectangle as a person reads the topic's drawing rule: the
    // topic's text rectangle, 5 pixels wider and 2 pixels taller at 100 %.
    QRect TextRect() const
    {
        const TRect r = Topic->GetTextRect(96, 96, 1);
        return QRect(QPoint(r.Left, r.Top), QPoint(r.Right + 5, r.Bottom + 2)).adjusted(0, 0, -1, -1);
    }
    QSize PageSize() const
    {
        const TRect r = Topic->GetRect(96, 96);
        return QSize(r.Right + 100, r.Bottom + 100);
    }
    // aView as QPainter::drawText draws the whole caption into the text
    // rectangle, centred (the central topic has no parent), wrapped, not clipped.
    QImage DrawnByDrawText(const QRect& aView, const QImage& aLike) const
    {
        QImage image(aView.size(), QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(aLike.dotsPerMeterX());
        image.setDotsPerMeterY(aLike.dotsPerMeterY());
        image.fill(QColor::fromRgba(Background));
        QPainter p(&image);
        p.translate(-aView.topLeft());
        p.setFont(Topic->GetFont()->ToQFont());
        p.setPen(WinColorToQColor(Topic->GetFont()->GetColor()));
        p.drawText(QRectF(TextRect()),
            Qt::TextDontClip | Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignHCenter, Text);
        return image;
    }
};

} // namespace

class TestPainterScroll : public QObject {
    Q_OBJECT

private Q_SLOTS:

    // The pixels that stay in view move with the page; the rest is exposed.
    void bufferShiftKeepsPixelsInView_data() { AddMoveRows(); }
    void bufferShiftKeepsPixelsInView()
    {
        QFETCH(QPoint, delta);
        TmmPaintBuffer pb;
        SetPage(pb, 600, 400);
        const QRect from(150, 100, 200, 120);
        pb.SetViewport(from, 96);
        FillWithPageCodes(pb);
        pb.MarkDrawn(1);
        const QRect to = from.translated(delta);
        QVERIFY(pb.CanShiftTo(to, 96));
        pb.SetViewport(to, 96, true);
        QVERIFY(!pb.IsStale());
        QCOMPARE(pb.Viewport(), to);
        QCOMPARE(pb.Exposed(), QRegion(to) - QRegion(from));
        int checked = 0;
        for (int y = to.top(); y <= to.bottom(); ++y)
            for (int x = to.left(); x <= to.right(); ++x)
                if (from.contains(x, y)) {
                    QCOMPARE(RgbAt(pb, x, y), PageCode(x, y));
                    ++checked;
                }
        QCOMPARE(checked, (from & to).width() * (from & to).height());
        pb.MarkDrawn(1);
        QVERIFY(pb.Exposed().isEmpty());
    }

    // Without leave to keep them, or when nothing of the old pixels is usable,
    // a move makes the buffer stale as before.
    void bufferMoveThatCannotShift_data()
    {
        QTest::addColumn<QRect>("to");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("drawnFirst");
        QTest::newRow("not asked to keep") << QRect(160, 100, 200, 120) << false << true;
        QTest::newRow("other size") << QRect(160, 100, 210, 120) << true << true;
        QTest::newRow("no overlap") << QRect(360, 230, 200, 120) << true << true;
        QTest::newRow("cut by the page edge") << QRect(450, 100, 200, 120) << true << true;
        QTest::newRow("never drawn") << QRect(160, 100, 200, 120) << true << false;
    }
    void bufferMoveThatCannotShift()
    {
        QFETCH(QRect, to);
        QFETCH(bool, keep);
        QFETCH(bool, drawnFirst);
        TmmPaintBuffer pb;
        SetPage(pb, 600, 400);
        pb.SetViewport(QRect(150, 100, 200, 120), 96);
        if (drawnFirst)
            pb.MarkDrawn(1);
        QVERIFY(!keep || !pb.CanShiftTo(to, 96));
        pb.SetViewport(to, 96, keep);
        QVERIFY(pb.IsStale());
        QVERIFY(pb.Exposed().isEmpty());
    }

    // A scrolled frame (shift, strips, overlays again) equals a full redraw of
    // the new viewport, pixel for pixel, with the selection and hover frames.
    void scrolledFrameEqualsFullRedraw_data() { AddMoveRows(); }
    void scrolledFrameEqualsFullRedraw()
    {
        QFETCH(QPoint, delta);
        TScrollFixture f;
        TmmPaintBuffer scrolled;
        SetPage(scrolled, 620, 420);
        TStripPainter painter;
        const QRect from(110, 70, 300, 200);
        f.Draw(painter, scrolled, from, { ustDocModified });
        const QRect to = from.translated(delta);
        painter.Backgrounds.clear();
        f.Draw(painter, scrolled, to, {});
        // Only the strips that came into view were drawn.
        QRegion strips;
        for (const QRect& r : painter.Backgrounds)
            strips += r;
        QCOMPARE(strips, QRegion(to) - QRegion(from));
        QCOMPARE(painter.Backgrounds.size(), delta.x() != 0 && delta.y() != 0 ? 2 : 1);

        const QImage full = f.FreshPicture(to);
        const int differing = DifferingPixels(scrolled.Image(), full);
        if (differing != 0) {
            scrolled.Image().save(
                QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("scrolled.png")));
            full.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("full.png")));
        }
        QCOMPARE(differing, 0);
        // The overlays are there (not just absent from both).
        const TRect sel = f.Topics[2]->GetRect(96, 96);
        QVERIFY(!painter.BakArea(TMMPainter::baSelectionArea).IsEmpty() || !to.intersects(TRectToQRect(sel)));
        QVERIFY(!painter.BakArea(TMMPainter::baMouseOverArea).IsEmpty());
    }

    // A path that reaches far out of the buffer is cut to the buffer (plus a
    // margin) before it is drawn, which flattens its curves; the pixels kept
    // by a scroll come from the cut made at the old position, so along such
    // links the anti-aliasing may differ from a full redraw by a few levels.
    void scrolledFrameWithLinksLeavingTheView_data() { AddMoveRows(); }
    void scrolledFrameWithLinksLeavingTheView()
    {
        QFETCH(QPoint, delta);
        TScrollFixture f(false);
        TmmPaintBuffer scrolled;
        SetPage(scrolled, 620, 420);
        TMMPainter painter;
        const QRect from(110, 70, 300, 200);
        f.Draw(painter, scrolled, from, { ustDocModified });
        f.Draw(painter, scrolled, from.translated(delta), {});
        QCOMPARE(DifferingPixels(scrolled.Image(), f.FreshPicture(from.translated(delta)), 16), 0);
    }

    // After a scroll the next hover change still erases exactly its frame.
    void hoverAfterScrollLeavesNoTrace()
    {
        TScrollFixture f;
        TmmPaintBuffer pb;
        SetPage(pb, 620, 420);
        TMMPainter painter;
        const QRect from(110, 70, 300, 200);
        f.Draw(painter, pb, from, { ustDocModified });
        f.Draw(painter, pb, from.translated(0, 40), {});
        {
            TmtUpdateScope scope(&f.Map);
            f.Map.SetMouseOverGlyph(nullptr);
        }
        f.Draw(painter, pb, from.translated(0, 40), { ustMouseOverTopicChanged });

        QCOMPARE(DifferingPixels(pb.Image(), f.FreshPicture(from.translated(0, 40))), 0);
    }

    // The view moved over a long wrapped caption as a person moves it (the
    // scroll bar dragged down step by step, the wheel turned up from the
    // end, jumps): every frame shows inside the topic what drawText of the
    // whole caption shows there. start, end: the view's top at the first and
    // last frame, as a part of the text's height; step: pixels per move;
    // every: how many moves pass between two frames compared (the last is
    // always compared).
    void wrappedCaptionScrolledDrawsAsDrawText_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("every");
        QTest::newRow("scroll bar dragged down") << 0.0 << 1.0 << 97 << 150;
        QTest::newRow("wheel up from the end") << 1.0 << 0.97 << -54 << 6;
        QTest::newRow("the end, then the top") << 1.0 << 0.0 << -1 << 1;
        QTest::newRow("the middle, then up") << 0.5 << 0.47 << -300 << 1;
        QTest::newRow("the middle, then down") << 0.5 << 0.53 << 311 << 1;
    }
    void wrappedCaptionScrolledDrawsAsDrawText()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(int, step);
        QFETCH(int, every);
        TLongCaptionFixture f;
        const QRect text = f.TextRect();
        QVERIFY2(text.height() > 60000, qPrintable(QString::number(text.height())));
        TmmPaintBuffer pb;
        pb.SetPageSize(f.PageSize());
        TMMPainter painter;
        const QSize viewSize(text.width() + 40, 300);
        // The view's top for a part of the text's height; the view ends at
        // the text's end at most.
        const auto topAt
            = [&](double aPart) { return text.top() + int(aPart * (text.height() - viewSize.height())); };
        const int first = topAt(start);
        const int last = topAt(end);
        const int move = step == -1 ? last - first : step;
        QList<int> tops;
        for (int top = first; move > 0 ? top < last : top > last; top += move)
            tops << top;
        tops << last;
        for (qsizetype i = 0; i < tops.size(); ++i) {
            const QRect view(QPoint(text.left() - 20, tops[i]), viewSize);
            const TRect clip { view.left(), view.top(), view.right() + 1, view.bottom() + 1 };
            TUpdateStatusTypes status
                = i == 0 ? TUpdateStatusTypes { ustDocModified } : TUpdateStatusTypes {};
            painter.DrawMindMap(status, &f.Map, pb, 1, clip, false, false, false);
            if (i % every != 0 && i != tops.size() - 1)
                continue;
            const QImage expected = f.DrawnByDrawText(view, pb.Image());
            QCOMPARE(pb.Viewport(), view);
            if (pb.Image() != expected) {
                const QString dir = QCoreApplication::applicationDirPath();
                pb.Image().save(QDir(dir).filePath(QStringLiteral("caption_drawn.png")));
                expected.save(QDir(dir).filePath(QStringLiteral("caption_expected.png")));
                QFAIL(qPrintable(QStringLiteral("the view at %1 (move %2) differs from drawText: %3 pixels")
                                     .arg(view.top())
                                     .arg(i)
                                     .arg(DifferingPixels(pb.Image(), expected))));
            }
        }
    }

    // A change of the picture during a scroll gives a full redraw.
    void pictureChangeWhileScrollingRedrawsAll()
    {
        TScrollFixture f;
        TmmPaintBuffer pb;
        SetPage(pb, 620, 420);
        TStripPainter painter;
        const QRect from(110, 70, 300, 200);
        f.Draw(painter, pb, from, { ustDocModified });
        painter.Backgrounds.clear();
        f.Draw(painter, pb, from.translated(0, 40), { ustGlyphVisualPropModified });
        QCOMPARE(painter.Backgrounds, QList<QRect> { from.translated(0, 40) });
    }
};

BRC_TEST_MAIN(TestPainterScroll)
#include "tst_mmPainterScroll.moc"
