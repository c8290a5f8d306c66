#pragma once

// TStNavigator: the pan pad, a small square panel with five buttons (left,
// right, up, down in a 3 x 3 grid around a centre button). A press raises the
// button's event once and a repeat timer raises it every RepeatMs while the
// button is held. Note the crossed naming kept from the pad's users: the left
// arrow (tag 1) raises OnRight and the right arrow (tag 2) OnLeft, so that
// "OnRight" means "move the view's content to the right".

#include <QFrame>
#include <array>
#include <functional>

class QTimer;
class QToolButton;

class TStNavigator : public QFrame {
    Q_OBJECT
public:
    explicit TStNavigator(QWidget* aParent = nullptr);
    ~TStNavigator() override;

    static constexpr int RepeatMs = 10;

    // Sender and the button's tag.
    using TDirectChangeEvent = std::function<void(TStNavigator* aSender, int aTag)>;
    TDirectChangeEvent OnUp, OnDown, OnLeft, OnRight, OnTotal;
    std::function<void()> OnMouseEnter, OnMouseLeave;

    // Side of the square control; values of 10 or less keep the old size.
    int Size() const { return FSize; }
    void SetSize(int aValue);
    // The tag of the held button, 0 for none.
    int ActiveButton() const { return FActiveButton; }
    // The button of tag 1 to 5.
    QToolButton* Button(int aTag) const { return FButtons[size_t(aTag - 1)]; }

protected:
    void resizeEvent(QResizeEvent* aEvent) override;
    void enterEvent(QEnterEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;

private:
    void Raise(int aTag);
    void DoLayout();

    int FSize = 40;
    int FActiveButton = 0;
    QTimer* FRepeatTimer;
    std::array<QToolButton*, 5> FButtons {};
    bool FApplyingSize = false;
};
