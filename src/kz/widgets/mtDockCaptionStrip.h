#pragma once

// TmtDockCaptionStrip: what a collapsed side of a main window shows in place
// of its dock widgets: a narrow bar along the window's edge with one caption
// button per panel of that side, in the panels' order. On the left and right
// the captions stand upright (read from the bottom up on the left, from the
// top down on the right); at the bottom they lie side by side. A click on a
// caption reports its panel (PanelClicked); the owner opens the side.
//
// The strip is a tool bar of the window's tool bar area on that side, fixed
// there (it neither moves nor floats, and is not listed among the tool bars
// the window offers to show or hide). It starts hidden.

#include <QAbstractButton>
#include <QPointer>
#include <QToolBar>

class QDockWidget;
class QMainWindow;

// One caption of a strip: the panel's title (and icon), drawn upright on a
// vertical strip.
class TmtDockCaptionButton : public QAbstractButton {
    Q_OBJECT
public:
    TmtDockCaptionButton(QDockWidget* aPanel, Qt::DockWidgetArea aArea, QWidget* aParent);
    QDockWidget* Panel() const { return FPanel; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void enterEvent(QEnterEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;

private:
    bool Vertical() const { return FArea != Qt::BottomDockWidgetArea && FArea != Qt::TopDockWidgetArea; }
    QPointer<QDockWidget> FPanel;
    Qt::DockWidgetArea FArea;
    bool FHover = false;
};

class TmtDockCaptionStrip : public QToolBar {
    Q_OBJECT
public:
    // aArea: the side (left, right or bottom); the strip sits in the tool bar
    // area of that side of aWindow.
    TmtDockCaptionStrip(QMainWindow* aWindow, Qt::DockWidgetArea aArea);

    Qt::DockWidgetArea Area() const { return FArea; }
    // One caption per panel, in the order given; the strip shows them.
    void SetPanels(const QList<QDockWidget*>& aPanels);
    QList<TmtDockCaptionButton*> Buttons() const;
    // The caption of aPanel (nullptr when it has none).
    TmtDockCaptionButton* ButtonOf(const QDockWidget* aPanel) const;

Q_SIGNALS:
    void PanelClicked(QDockWidget* aPanel);

private:
    Qt::DockWidgetArea FArea;
};
