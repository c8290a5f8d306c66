/*
 * Runs a modal dialog for one map's background colour, icon size, topic gradient and shadow, and
 * holds the hexagonal colour picker it uses. Execute loads the controls from the map and reports
 * whether the person accepted; it writes nothing to the map, the results being read through the
 * getters. Colour and opacity travel apart: the picker holds an opaque colour, the track bar a
 * percentage, and GetSelectedColor joins them. A pick by mouse or key runs through Pick and
 * colorChanged to ColorPicked, which proposes an opacity, while SetSelectedColor emits nothing, so
 * loading a map keeps the map's own opacity.
 */
#include "shell/dialogs/MapBg.h"

#include "common/MyUtilsLang.h"
#include "kz/widgets/KzHintModuleU.h"
#include "model/layout/mmStyleManagerU.h"
#include "model/map/TMindMap.h"
#include "view/base/mtBalloonHintU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kHexRings = 6; // rings of cells around the white centre
constexpr double kHexRowStep = 0.8660254037844386; // sqrt(3) / 2
constexpr double kHexGreyGap = 1.3; // rows between the honeycomb and the greys

// Opacity percent of an alpha value, rounded.
int MapBgAlphaToPercent(int aAlpha) { return int(std::lround(aAlpha / 255.0 * 100.0)); }

// Compares through rgb() because QColor's own equality also looks at the colour model and alpha:
// the honeycomb cells are built as HSV, the greys and FSelected as RGB.
bool MapBgSameRgb(const QColor& a, const QColor& b) { return a.rgb() == b.rgb(); }

// The preview: white, then the colour blended by its alpha.
class TMapBgPreview : public QWidget {
public:
    TMapBgPreview(TfrmMapBg* aForm, QWidget* aParent)
        : QWidget(aParent)
        , FForm(aForm)
    {
        setMinimumSize(60, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // The painter's default mode blends by alpha, so the white fill has to come first; without
        // it the colour would mix with the widget's background.
        p.fillRect(rect(), Color32ToQColor(FForm->GetSelectedColor()));
        p.setPen(palette().color(QPalette::Mid));
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so the
        // frame is drawn one smaller to stay inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    // Not owned. The preview sits inside the form, and painting reads the form's picker and track
    // bar.
    TfrmMapBg* FForm;
};

} // namespace

// ------------------------------------------------------------------ picker

TmtHexColorPicker::TmtHexColorPicker(QWidget* aParent)
    : QWidget(aParent)
{
    setObjectName(QStringLiteral("ColorPicker"));
    setFocusPolicy(Qt::StrongFocus);
    for (int r = -kHexRings; r <= kHexRings; ++r)
        for (int q = -kHexRings; q <= kHexRings; ++q) {
            // q and r are slanted grid axes, and the largest of these three distances is the ring
            // number. Of the 13 x 13 pairs, the 42 in two opposite corners lie beyond ring 6 and
            // are dropped, which leaves 127 cells.
            const int ring = std::max({ std::abs(q), std::abs(r), std::abs(q + r) });
            if (ring > kHexRings)
                continue;
            // Each row is shifted by half a cell against the next. The first cell stored, q = 0
            // and r = -6, lands at (-3, -5.196), the top left corner.
            const QPointF c(q + r / 2.0, r * kHexRowStep);
            // Screen y grows downwards, so it is negated to let the hue run anticlockwise from red
            // on the right. The result lies between -0.5 and 0.5, and negative values wrap:
            // straight down gives -0.25, which becomes 0.75.
            double hue = std::atan2(-c.y(), c.x()) / (2 * M_PI);
            if (hue < 0)
                hue += 1;
            // Ring 0 is white and ring 6 fully saturated; ring 3 gives 0.5.
            const double sat = double(ring) / kHexRings;
            FCells.append({ QColor::fromHsvF(ring ? float(hue) : 0.f, float(sat), 1.f), c });
        }
    // The greys, white to black.
    const double greyY = (kHexRings + kHexGreyGap) * kHexRowStep;
    // Thirteen greys, as wide as the middle row of the honeycomb. i = 0 gives 255, i = 6 gives 128
    // (127.5 rounded) and i = 12 gives 0. White therefore exists twice, here and at the
    // honeycomb's centre.
    for (int i = 0; i <= 2 * kHexRings; ++i) {
        const int v = int(std::lround(255.0 * (2 * kHexRings - i) / (2 * kHexRings)));
        FCells.append({ QColor(v, v, v), QPointF(i - kHexRings, greyY) });
    }
}

QSize TmtHexColorPicker::sizeHint() const { return { 240, 250 }; }

// Pixels between neighbouring cell centres, taken from the tighter of width and height so that the
// whole picker fits with a small margin. At 240 x 250 the width decides: 240 / 13.6 is about 17.6.
// The lower limit of 1 also keeps the division in CellAt away from zero.
double TmtHexColorPicker::Unit() const
{
    const double w = width() / (2.0 * kHexRings + 1.6);
    const double h = height() / ((2 * kHexRings + kHexGreyGap) * kHexRowStep + 1.6);
    return std::max(1.0, std::min(w, h));
}

// The pixel position of the honeycomb's centre. Honeycomb and grey row are centred vertically as
// one block, so the origin lies above the middle of the widget. Painting, CellCenter and CellAt
// all build on Origin and Unit and must keep doing so, or clicks would miss the drawn cells.
QPointF TmtHexColorPicker::Origin() const
{
    const double u = Unit();
    const double total = ((2 * kHexRings + kHexGreyGap) * kHexRowStep + 1.2) * u;
    return { width() / 2.0, (height() - total) / 2.0 + (kHexRings * kHexRowStep + 0.6) * u };
}

QPoint TmtHexColorPicker::CellCenter(int aIndex) const
{
    const QPointF c = Origin() + FCells.at(aIndex).Center * Unit();
    return c.toPoint();
}

int TmtHexColorPicker::CellAt(const QPoint& aPos) const
{
    const double u = Unit();
    const QPointF p = (QPointF(aPos) - Origin()) / u;
    int best = -1;
    // A squared distance in cell units, 0.3325, just under the squared outer radius of 1/3. The
    // circles of neighbours overlap a little, and the nearest centre wins there; a point beyond
    // every circle leaves -1.
    double bestDist = 0.5 * 0.5 * 1.33; // within the cell (between its inner and outer radius)
    for (int i = 0; i < FCells.size(); ++i) {
        const QPointF d = FCells[i].Center - p;
        const double dist = d.x() * d.x() + d.y() * d.y();
        if (dist < bestDist) {
            bestDist = dist;
            best = i;
        }
    }
    return best;
}

void TmtHexColorPicker::SetSelectedColor(const QColor& aColor)
{
    // Going through rgb() drops any alpha, since the opacity belongs to the track bar.
    FSelected = QColor(aColor.rgb());
    // The last match wins, so white puts the focus on the first grey and not on the centre cell. A
    // colour of no cell leaves the focus where it was.
    for (int i = 0; i < FCells.size(); ++i)
        if (MapBgSameRgb(FCells[i].Color, FSelected))
            FFocused = i;
    update();
}

void TmtHexColorPicker::Pick(int aIndex)
{
    // CellAt answers -1 for a click beside the cells, which ends here without a signal.
    if (aIndex < 0 || aIndex >= FCells.size())
        return;
    FFocused = aIndex;
    FSelected = FCells[aIndex].Color;
    update();
    Q_EMIT colorChanged(FSelected);
}

void TmtHexColorPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double u = Unit();
    // The corner radius of a hexagon whose flat sides are u apart. With corners starting at 30
    // degrees the cells stand on a point, and neighbours in a row touch exactly.
    const double radius = u / std::sqrt(3.0);
    QPolygonF hex;
    for (int k = 0; k < 6; ++k) {
        const double a = (30.0 + 60.0 * k) * M_PI / 180.0;
        hex << QPointF(radius * std::cos(a), radius * std::sin(a));
    }
    const QPointF origin = Origin();
    int selected = -1;
    for (int i = 0; i < FCells.size(); ++i) {
        const QPointF c = origin + FCells[i].Center * u;
        p.setPen(QPen(palette().color(QPalette::Mid), 0.5));
        p.setBrush(FCells[i].Color);
        p.drawPolygon(hex.translated(c));
        if (MapBgSameRgb(FCells[i].Color, FSelected))
            selected = i;
    }
    // Outlines are drawn after the loop over all cells; drawn inside it, later neighbours would
    // paint over them.
    const auto outline = [&](int aIndex, const QColor& aColor, double aWidth) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(aColor, aWidth));
        p.drawPolygon(hex.translated(origin + FCells[aIndex].Center * u));
    };
    if (hasFocus() && FFocused != selected)
        outline(FFocused, palette().color(QPalette::Highlight), 1.5);
    if (selected >= 0) {
        // A thin white line on a thicker black one stays visible on light and dark cells alike.
        outline(selected, Qt::black, 2.5);
        outline(selected, Qt::white, 1.0);
    }
    if (selected < 0) {
        // A colour of no cell: shown beside the greys' row end.
        const QRectF swatch(2, height() - u - 2, u * 1.6, u);
        p.setPen(palette().color(QPalette::Dark));
        p.setBrush(FSelected);
        p.drawRect(swatch);
    }
}

void TmtHexColorPicker::mousePressEvent(QMouseEvent* aEvent)
{
    if (aEvent->button() == Qt::LeftButton)
        Pick(CellAt(aEvent->position().toPoint()));
    QWidget::mousePressEvent(aEvent);
}

// The arrows move only the focus; the colour changes, and colorChanged is emitted, on Space,
// Return or Enter. FFocused always names an existing cell, because the constructor fills the list
// and the focus is set only to indexes found in it.
void TmtHexColorPicker::keyPressEvent(QKeyEvent* aEvent)
{
    const QPointF here = FCells.at(FFocused).Center;
    QPointF want;
    switch (aEvent->key()) {
    case Qt::Key_Left:
        want = here + QPointF(-1, 0);
        break;
    case Qt::Key_Right:
        want = here + QPointF(1, 0);
        break;
    case Qt::Key_Up:
        want = here + QPointF(0, -kHexRowStep);
        break;
    case Qt::Key_Down:
        want = here + QPointF(0, kHexRowStep);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Pick(FFocused);
        return;
    default:
        // The base class ignores keys it has no use for, which lets them travel on to the parent.
        QWidget::keyPressEvent(aEvent);
        return;
    }
    // The nearest cell in that direction (the greys' row is a step further down).
    int best = -1;
    double bestDist = 1e9;
    for (int i = 0; i < FCells.size(); ++i) {
        if (i == FFocused)
            continue;
        const QPointF d = FCells[i].Center - want;
        const QPointF step = want - here;
        const QPointF moved = FCells[i].Center - here;
        // Keeps only cells that lie on the arrow's side of the current one. Without it, a cell at
        // the edge could send the focus backwards or sideways; Left from the leftmost cell of the
        // middle row finds nothing and stays.
        if (moved.x() * step.x() + moved.y() * step.y() <= 0)
            continue;
        const double dist = d.x() * d.x() + d.y() * d.y();
        // The comparison is strict, so of two equally near cells the first stored wins. Up from
        // the centre aims at (0, -0.866), half a cell from both (-0.5, -0.866) and (0.5, -0.866),
        // and takes the left one.
        if (dist < bestDist) {
            bestDist = dist;
            best = i;
        }
    }
    if (best >= 0) {
        FFocused = best;
        update();
    }
}

// ------------------------------------------------------------------ dialog

TfrmMapBg::TfrmMapBg(QWidget* aParent)
    : TfrmBaseDlg(aParent)
{
    setObjectName(QStringLiteral("frmMapBg"));
    setWindowTitle(tr("Current Map Property"));
    auto* lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(0, 0, 0, 0);

    auto* group = new QGroupBox(tr("Background"), ContentArea());
    auto* groupLay = new QHBoxLayout(group);
    auto* pickerLay = new QVBoxLayout;
    pickerLay->addWidget(new QLabel(tr("Color"), group));
    FColorPicker = new TmtHexColorPicker(group);
    FColorPicker->setMinimumSize(ScaleControlSize(220), ScaleControlSize(230));
    pickerLay->addWidget(FColorPicker, 1);
    groupLay->addLayout(pickerLay, 1);

    auto* right = new QVBoxLayout;
    auto* opacityRow = new QHBoxLayout;
    opacityRow->addWidget(new QLabel(tr("Opacity"), group));
    FSpinOpacity = new QSpinBox(group);
    FSpinOpacity->setObjectName(QStringLiteral("spinOpacity"));
    FSpinOpacity->setRange(0, 100);
    opacityRow->addWidget(FSpinOpacity);
    opacityRow->addStretch(1);
    right->addLayout(opacityRow);
    FTrackOpacity = new QSlider(Qt::Horizontal, group);
    FTrackOpacity->setObjectName(QStringLiteral("trackOpacity"));
    FTrackOpacity->setRange(0, 100);
    FTrackOpacity->setPageStep(10);
    right->addWidget(FTrackOpacity);
    right->addWidget(new QLabel(tr("Preview"), group));
    FPbPreview = new TMapBgPreview(this, group);
    FPbPreview->setObjectName(QStringLiteral("pbPreview"));
    right->addWidget(FPbPreview, 1);
    groupLay->addLayout(right, 1);
    lay->addWidget(group, 1);

    auto* form = new QFormLayout;
    auto* iconRow = new QHBoxLayout;
    FEdtIconSize = new QSpinBox(ContentArea());
    FEdtIconSize->setObjectName(QStringLiteral("edtIconSize"));
    FEdtIconSize->setRange(8, 256);
    iconRow->addWidget(FEdtIconSize);
    iconRow->addWidget(new QLabel(tr("Pixel(s)"), ContentArea()));
    iconRow->addStretch(1);
    form->addRow(tr("Icon Size"), iconRow);
    FCmbGradient = new QComboBox(ContentArea());
    FCmbGradient->setObjectName(QStringLiteral("cmbGradient"));
    // The order is fixed: the index is set from the map's gradient value and returned unchanged by
    // MindMapGradient.
    FCmbGradient->addItems({ tr("No gradient"), tr("Diagonal"), tr("Vertical"), tr("Horizontal") });
    form->addRow(tr("Topic Background Gradient"), FCmbGradient);
    lay->addLayout(form);
    FChkShadow = new QCheckBox(tr("Show Shadow"), ContentArea());
    FChkShadow->setObjectName(QStringLiteral("chkShadow"));
    lay->addWidget(FChkShadow);

    FTimerIconSizeHint = new QTimer(this);
    FTimerIconSizeHint->setObjectName(QStringLiteral("timerIconSizeHint"));
    FTimerIconSizeHint->setInterval(100);
    FTimerIconSizeHint->setSingleShot(true);
    connect(FTimerIconSizeHint, &QTimer::timeout, this, [this] { ShowIconSizeHint(); });

    connect(
        FColorPicker, &TmtHexColorPicker::colorChanged, this, [this](const QColor& c) { ColorPicked(c); });
    // The two controls set each other. This ends after one round because Qt emits valueChanged
    // only when the value really changes.
    connect(FTrackOpacity, &QSlider::valueChanged, this, [this](int v) {
        FSpinOpacity->setValue(v);
        FPbPreview->update();
    });
    connect(FSpinOpacity, &QSpinBox::valueChanged, this, [this](int v) {
        FTrackOpacity->setValue(v);
        FPbPreview->update();
    });
}

TfrmMapBg::~TfrmMapBg() = default;

int TfrmMapBg::IconSize() const { return FEdtIconSize->value(); }

void TfrmMapBg::SetIconSize(int aValue)
{
    // A size outside the usual range stays as it is rather than being changed on OK.
    FEdtIconSize->setRange(std::min(8, aValue), std::max(256, aValue));
    // Must follow the range change, as a spin box clamps the value to its current range. A value
    // of 300 widens the range to 8 to 300.
    FEdtIconSize->setValue(aValue);
}

int TfrmMapBg::MindMapGradient() const { return FCmbGradient->currentIndex(); }

bool TfrmMapBg::ShowShadow() const { return FChkShadow->isChecked(); }

TColor32 TfrmMapBg::GetSelectedColor() const
{
    const QColor c = FColorPicker->SelectedColor();
    // The fraction is cut off: 12 percent gives 30.6 and so 30, which MapBgAlphaToPercent turns
    // back into 12. A step of one alpha is only about 0.4 percent, so each percentage survives the
    // way there and back.
    int alpha = int(FTrackOpacity->value() / 100.0 * 255.0);
    alpha = std::clamp(alpha, 0, 255);
    return Color32(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()), uint8_t(alpha));
}

void TfrmMapBg::ColorPicked(const QColor& aColor)
{
    int opacity = 12;
    // The style's colour is tested before white, so a style with a white background proposes its
    // own opacity and not 100.
    if (FHasStyleColor && MapBgSameRgb(aColor, Color32ToQColor(FStyleColor | 0xFF000000u)))
        opacity = MapBgAlphaToPercent(FStyleDefaultAlpha);
    else if (aColor.rgb() == QColor(Qt::white).rgb())
        opacity = 100;
    FTrackOpacity->setValue(opacity);
    // Needed although the track bar's handler repaints too: when the proposed opacity equals the
    // present one, no valueChanged comes, yet the colour is new.
    FPbPreview->update();
}

void TfrmMapBg::ShowIconSizeHint()
{
    FTimerIconSizeHint->stop();
    if (!FEdtIconSize->isVisible() || !FEdtIconSize->isEnabled())
        return;
    FEdtIconSize->setFocus();
    const QString text = GetLangStr(QStringLiteral("s_MapBg_IconSizeHint"));
    FHint = TmtBalloonHints::Show(FEdtIconSize, text, bpAuto, 5000);
}

void TfrmMapBg::done(int aResult)
{
    // A dialog closed before the timer has fired must not raise the hint afterwards. FHint is a
    // QPointer and turns null once the balloon is gone, so the test below holds in either case.
    FTimerIconSizeHint->stop();
    if (FHint)
        FHint->deleteLater();
    TfrmBaseDlg::done(aResult);
}

bool TfrmMapBg::Execute(TMindMap* aMindMap, bool aShowIconSizeHint)
{
    FMindMap = aMindMap;
    if (!FMindMap)
        return false;
    const TColor32 bg = FMindMap->GetStoredBgColor();
    // The alpha is forced to opaque here and goes to the track bar on its own in the next step.
    FColorPicker->SetSelectedColor(Color32ToQColor(bg | 0xFF000000u));
    FTrackOpacity->setValue(MapBgAlphaToPercent(AlphaComponent(bg)));
    FSpinOpacity->setValue(FTrackOpacity->value());
    // Reset on each run, so that a map without a style manager does not inherit the style colour
    // of an earlier one.
    FHasStyleColor = false;
    if (TmmBaseStyleMgr* style = FMindMap->GetStyleMgr()) {
        FHasStyleColor = true;
        FStyleColor = style->GetMapBgColor();
        FStyleDefaultAlpha = AlphaComponent(FStyleColor);
    }
    FCmbGradient->setCurrentIndex(int(FMindMap->GetGraidentType()));
    FChkShadow->setChecked(FMindMap->GetShowShadow());
    if (aShowIconSizeHint)
        FTimerIconSizeHint->start();
    FPbPreview->update();
    return exec() == 1;
}
