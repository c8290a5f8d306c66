#pragma once

// The ruler above the document: inches from the text's left edge, the
// caret paragraph's left indent and first-line indent (the triangles at the
// left) and its right indent (the triangle at the right). Dragging a
// triangle changes that indent of the selected paragraphs when the mouse is
// released (one undo step, through OnIndentsChanged). It follows the
// caret and the horizontal scrolling of its editor.

#include <QWidget>
#include <functional>

class QTextEdit;

class TmtDocRuler : public QWidget {
    Q_OBJECT
public:
    explicit TmtDocRuler(QTextEdit* aEdit, QWidget* aParent);

    QSize sizeHint() const override;
    // The indents shown (document pixels): left, first line (relative to
    // left), right.
    double Left() const { return FLeft; }
    double First() const { return FFirst; }
    double Right() const { return FRight; }

    // New indents of the caret's paragraph (document pixels).
    std::function<void(double aLeft, double aFirst, double aRight)> OnIndentsChanged;

public Q_SLOTS:
    void Follow();

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;

private:
    // The x of the text's left edge in this widget, and the text width.
    double Origin() const;
    double Width() const;

    QTextEdit* FEdit;
    double FLeft = 0;
    double FFirst = 0;
    double FRight = 0;
    double FBlockLeft = 0; // the paragraph's frame, in document pixels
    double FBlockWidth = 0;
    int FDrag = -1; // 0 left, 1 first line, 2 right
};
