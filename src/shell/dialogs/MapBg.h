#pragma once

// "Current Map Property": the canvas background colour with its opacity,
// the display size of icons, the gradient of topic backgrounds and the topic
// shadow of one map. The colour comes from a hexagonal colour picker; the
// opacity is a percentage of full alpha, kept in step between a spin edit
// and a track bar; the preview shows the colour blended over white.
//
// Picking a colour proposes an opacity: the style's own opacity for the
// style's background colour, 100 for white, 12 for any other colour.

#include "model/types/mtColorU.h"
#include "view/base/BaseDlgForm.h"

#include <QColor>
#include <QList>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QSlider;
class QSpinBox;
class QTimer;
class TKzBalloonHint;
class TMindMap;

// A honeycomb of colour cells (hues around white, lighter towards the middle)
// above a row of greys; a click picks a cell, the arrow keys move between
// cells and Space or Enter pick the focused one.
class TmtHexColorPicker : public QWidget {
    Q_OBJECT
public:
    explicit TmtHexColorPicker(QWidget* aParent = nullptr);

    QColor SelectedColor() const { return FSelected; }
    // Shows aColor as chosen without a colorChanged signal.
    void SetSelectedColor(const QColor& aColor);
    // The colours of the cells and their centres, in widget coordinates.
    int CellCount() const { return int(FCells.size()); }
    QColor CellColor(int aIndex) const { return FCells.at(aIndex).Color; }
    QPoint CellCenter(int aIndex) const;
    // The cell under aPos, -1 when none.
    int CellAt(const QPoint& aPos) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The person picked aColor.
    void colorChanged(const QColor& aColor);

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;

private:
    struct TCell {
        QColor Color;
        QPointF Center; // in cell units: 1 = the distance between neighbour centres
    };
    void Pick(int aIndex);
    double Unit() const;
    QPointF Origin() const;

    QList<TCell> FCells;
    QColor FSelected = Qt::white;
    int FFocused = 0;
};

class TfrmMapBg : public TfrmBaseDlg {
    Q_OBJECT
public:
    explicit TfrmMapBg(QWidget* aParent = nullptr);
    ~TfrmMapBg() override;

    // Shows aMindMap's properties (the icon size from IconSize, set before)
    // and runs the dialog; True on OK. With aShowIconSizeHint the icon-size
    // edit is focused and a hint points at it after 100 ms.
    bool Execute(TMindMap* aMindMap, bool aShowIconSizeHint);

    // The picked colour with alpha = opacity / 100 x 255 (0 to 255).
    TColor32 GetSelectedColor() const;
    int IconSize() const;
    void SetIconSize(int aValue);
    int MindMapGradient() const;
    bool ShowShadow() const;

    TmtHexColorPicker* ColorPicker() const { return FColorPicker; }
    QSpinBox* spinOpacity() const { return FSpinOpacity; }
    QSlider* trackOpacity() const { return FTrackOpacity; }
    QWidget* pbPreview() const { return FPbPreview; }
    QSpinBox* edtIconSize() const { return FEdtIconSize; }
    QComboBox* cmbGradient() const { return FCmbGradient; }
    QCheckBox* chkShadow() const { return FChkShadow; }
    QTimer* timerIconSizeHint() const { return FTimerIconSizeHint; }

protected:
    // Closing also takes the icon-size hint away.
    void done(int aResult) override;

private:
    void ColorPicked(const QColor& aColor);
    void ShowIconSizeHint();

    TMindMap* FMindMap = nullptr;
    int FStyleDefaultAlpha = 255;
    bool FHasStyleColor = false;
    TColor32 FStyleColor = 0;
    TmtHexColorPicker* FColorPicker;
    QSpinBox* FSpinOpacity;
    QSlider* FTrackOpacity;
    QWidget* FPbPreview;
    QSpinBox* FEdtIconSize;
    QComboBox* FCmbGradient;
    QCheckBox* FChkShadow;
    QTimer* FTimerIconSizeHint;
    QPointer<TKzBalloonHint> FHint;
};
