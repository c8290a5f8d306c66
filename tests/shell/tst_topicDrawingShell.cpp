// What the real window draws of a topic at 96 dpi, read from the screen:
// a number stands on the caption's baseline inside the topic's frame, the
// caption stands in the middle of its topic, and a legacy (picture) icon is
// drawn at the map's icon size in the outline as on the canvas.

#include "BrcShellHost.h"

#include "common/MyUtilsGeo.h"
#include "controller/mtAppIconsU.h"
#include "controller/mtAppTasksU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtBitmap32U.h"
#include "model/types/mtColorU.h"
#include "model/types/mtFont.h"

#include <QDir>
#include <QPainter>
#include <QPolygonF>
#include <QTreeView>

using ShellTest::TShellHost;

namespace {

QString DrawingShot(const char* aName)
{
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(shots);
    return shots + QLatin1Char('/') + QLatin1String(aName);
}

// Pixels close to aInk (anti-aliased edges excluded) inside aArea of aImage:
// their bounding box, empty when none.
QRect InkBox(const QImage& aImage, const QRect& aArea, const QColor& aInk)
{
    QRect box;
    const QRect area = aArea.intersected(aImage.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = aImage.pixelColor(x, y);
            if (std::abs(c.red() - aInk.red()) + std::abs(c.green() - aInk.green())
                    + std::abs(c.blue() - aInk.blue())
                < 90)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

struct TDrawingFixture {
    TShellHost H;
    TMindMap* Map = nullptr;

    TDrawingFixture()
    {
        Map = H.NewMapWith(QStringLiteral("Hg Center"), { QStringLiteral("Goals"), QStringLiteral("Ideas") });
        {
            TmtUpdateScope scope(Map);
            Map->SelectSingleGlyph(Map->GetRootTopic());
            AppTasks().SetChildNumberingFormat(u"1;1;;.\r\n"_qs);
            Map->ClearSelection();
        }
        TShellHost::Idle();
    }

    // The canvas as shown, and the viewport rectangle of a page rectangle.
    QImage Screen() const { return H.View()->sbClient()->viewport()->grab().toImage(); }
    QRect OnScreen(const TFloatRect& r) const
    {
        const float z = H.View()->ZoomRate();
        const QPoint tl = H.View()->sbClient()->PageToViewport(
            QPoint(TmtHelperGeo::CanvasXToScreen(r.Left, z), TmtHelperGeo::CanvasYToScreen(r.Top, z)));
        const QPoint br = H.View()->sbClient()->PageToViewport(
            QPoint(TmtHelperGeo::CanvasXToScreen(r.Right, z), TmtHelperGeo::CanvasYToScreen(r.Bottom, z)));
        return QRect(tl, br - QPoint(1, 1));
    }
};

} // namespace

class TestTopicDrawingShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numberStandsOnTheCaptionBaselineInsideTheFrame()
    {
        TDrawingFixture f;
        TmmTopic* goals = f.Map->GetRootTopic()->GetFirstChild();
        QCOMPARE(goals->Numbering().GetNumberingString(), QStringLiteral("1. "));
        const QImage screen = f.Screen();
        QVERIFY(screen.save(DrawingShot("numbered_topic.png")));
        const QColor ink = WinColorToQColor(goals->GetFont()->GetColor());
        const QRect topic = f.OnScreen(goals->GetRectF());
        const QRect text = f.OnScreen(goals->GetTextRectF());
        // Searched from well above to well below the topic: ink outside the
        // frame would show.
        const QRect numberArea(f.OnScreen(goals->GetRectF()).left(), topic.top() - 20,
            text.left() - topic.left(), topic.height() + 40);
        const QRect captionArea(text.left(), topic.top() - 20, text.width() + 4, topic.height() + 40);
        const QRect number = InkBox(screen, numberArea, ink);
        const QRect caption = InkBox(screen, captionArea, ink);
        QVERIFY(!number.isEmpty());
        QVERIFY(!caption.isEmpty());
        // "1." and "Goals" have no descenders: their ink ends on the baseline.
        QVERIFY2(std::abs(number.bottom() - caption.bottom()) <= 1,
            qPrintable(QStringLiteral("number ends at %1, caption at %2")
                           .arg(number.bottom())
                           .arg(caption.bottom())));
        QVERIFY2(topic.contains(number), "the number sticks out of the topic");
    }

    // The caption's ink stands where a centred line of the same font stands
    // in a box of the topic's size.
    void captionStandsInTheMiddleOfItsTopic()
    {
        TDrawingFixture f;
        TmmTopic* root = f.Map->GetRootTopic();
        const QImage screen = f.Screen();
        const QColor ink = WinColorToQColor(root->GetFont()->GetColor());
        const QRect topic = f.OnScreen(root->GetRectF());
        const QRect shown = InkBox(screen, topic.adjusted(6, 6, -6, -6), ink);
        QVERIFY(!shown.isEmpty());

        QImage expected(topic.size(), QImage::Format_ARGB32);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.setFont(root->GetFont()->ToQFont());
            p.setPen(ink);
            p.drawText(expected.rect(), Qt::AlignCenter, ShellTest::Caption(root));
        }
        const QRect centred = InkBox(expected, expected.rect(), ink).translated(topic.topLeft());
        QVERIFY2(
            std::abs(shown.top() - centred.top()) <= 1 && std::abs(shown.bottom() - centred.bottom()) <= 1,
            qPrintable(QStringLiteral("caption ink %1..%2, centred %3..%4 in a topic %5..%6")
                           .arg(shown.top())
                           .arg(shown.bottom())
                           .arg(centred.top())
                           .arg(centred.bottom())
                           .arg(topic.top())
                           .arg(topic.bottom())));
    }

    void legacyIconIsDrawnAtItsSizeInTheOutline()
    {
        TDrawingFixture f;
        TmmTopic* goals = f.Map->GetRootTopic()->GetFirstChild();
        // A yellow star picture, as the legacy icon library gives one.
        QImage star(48, 48, QImage::Format_ARGB32);
        star.fill(Qt::transparent);
        {
            QPainter p(&star);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(255, 200, 0));
            p.setPen(Qt::NoPen);
            p.drawPolygon(QPolygonF({ { 24, 2 }, { 30, 18 }, { 46, 18 }, { 33, 28 }, { 38, 46 }, { 24, 35 },
                { 10, 46 }, { 15, 28 }, { 2, 18 }, { 18, 18 } }));
        }
        TmmIcon icon(igtLegacy);
        auto bitmap = std::make_unique<TmtBitmap32>();
        bitmap->SetImage(star);
        icon.SetBitmap(std::move(bitmap));
        icon.SetIconName(QStringLiteral("star"));
        {
            TmtUpdateScope scope(f.Map);
            f.Map->SelectSingleGlyph(goals);
        }
        QVERIFY(AppIcons().AddLegacyIconToSelectedTopics(&icon, false, -1));
        TShellHost::Idle();
        const int size = f.Map->GetIconSize();
        const QColor yellow(255, 200, 0);

        const QImage canvas = f.Screen();
        QVERIFY(canvas.save(DrawingShot("legacy_icon_canvas.png")));
        const QRect onCanvas = InkBox(canvas, f.OnScreen(goals->GetRectF()), yellow);
        QVERIFY2(onCanvas.height() >= size / 2, qPrintable(QString::number(onCanvas.height())));

        f.H.Canvas()->setFocus();
        f.H.Key(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QTreeView* tree = nullptr;
        QTRY_VERIFY((tree = qobject_cast<QTreeView*>(QApplication::focusWidget())) != nullptr);
        TShellHost::Idle();
        const QImage outline = tree->viewport()->grab().toImage();
        QVERIFY(f.H.Main->grab().save(DrawingShot("legacy_icon_outline.png")));
        const QRect inOutline = InkBox(outline, outline.rect(), yellow);
        // The star at the icon size (its points leave a little room), not a dot.
        QVERIFY2(inOutline.height() >= size / 2 && inOutline.height() <= size,
            qPrintable(QStringLiteral("star %1 x %2 at icon size %3")
                           .arg(inOutline.width())
                           .arg(inOutline.height())
                           .arg(size)));
    }
};

BRC_TEST_MAIN_WIDGETS(TestTopicDrawingShell)
#include "tst_topicDrawingShell.moc"
