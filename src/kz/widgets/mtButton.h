#pragma once

// A push button that draws its caption pushed in (one pixel right and down)
// while it is held down.

#include <QPushButton>

class TmtButton : public QPushButton {
    Q_OBJECT
public:
    explicit TmtButton(const QString& aText = QString(), QWidget* aParent = nullptr);

    // Offset of the caption while pressed, in pixels.
    static constexpr int PushedOffset = 1;

protected:
    void paintEvent(QPaintEvent* aEvent) override;
};
