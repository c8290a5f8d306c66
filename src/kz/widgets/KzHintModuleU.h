#pragma once

// Balloon tooltips next to a control, with an icon (0 information, 1 warning,
// 2 error, 3 question). Each ShowTooltip makes its own balloon, freed 100 ms
// after it hides; ShowFlashingHint reuses one balloon of the module.

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

// A small frameless tip window with an icon, a title and a text.
class TKzBalloonHint : public QWidget {
    Q_OBJECT
public:
    explicit TKzBalloonHint(QWidget* aParent = nullptr);
    void SetContent(const QString& aTitle, const QString& aText, int aIcon);
    // Shows the balloon with its tip at aScreenPoint; it hides after aHideAfterMs
    // (0 or less: stays until hidden).
    void ShowAt(const QPoint& aScreenPoint, int aHideAfterMs);
    QString Text() const;

private:
    QLabel* FIcon;
    QLabel* FTitle;
    QLabel* FText;
    QTimer* FHideTimer;
};

// One module per application object: it is freed when the application object
// is destroyed (or quits), whichever comes first, and made again on next use.
class TKzHintModule {
public:
    static TKzHintModule& GetInst();
    static void FreeInst();
    ~TKzHintModule();

    // Nothing when aShow is false. With aFocusControl the control takes the
    // focus first. The balloon points at the control's horizontal centre, 70 %
    // down its height, moved by the offsets; it hides after aHideAfterSeconds and
    // is freed 100 ms later. Returns the balloon (owned by the module until freed).
    TKzBalloonHint* ShowTooltip(QWidget* aControl, const QString& aText, int aIcon, bool aShow,
        int aHideAfterSeconds, bool aFocusControl, int aOffsetX, int aOffsetY);
    void ShowFlashingHint(
        const QPoint& aPoint, const QString& aText, const QString& aTitle, int aIcon, int aHideAfterMs);
    // Balloons of ShowTooltip not freed yet.
    int LiveTooltipCount() const;

private:
    TKzHintModule() = default;
    QList<QPointer<TKzBalloonHint>> FTooltips;
    QPointer<TKzBalloonHint> FFlashingHint;
};
