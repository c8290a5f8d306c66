#pragma once

// A panel with a fixed light look: a vertical white-to-light-grey gradient and a
// grey frame line along its bottom edge.

#include <QColor>
#include <QWidget>

class TkzChromePanel : public QWidget {
    Q_OBJECT
public:
    explicit TkzChromePanel(QWidget* aParent = nullptr);

    // The gradient runs from GradientColor1 (top) to GradientColor2 (bottom);
    // colours 3 and 4 are the pressed-state pair of the look.
    QColor GradientColor1 = QColor(0xFF, 0xFF, 0xFF);
    QColor GradientColor2 = QColor(0xF2, 0xF2, 0xF2);
    QColor GradientColor3 = QColor(0x00, 0x36, 0x6C);
    QColor GradientColor4 = QColor(0xFF, 0xFF, 0xFF);
    QColor FrameColor = QColor(0xC0, 0xC0, 0xC0);

protected:
    void paintEvent(QPaintEvent* aEvent) override;
};
