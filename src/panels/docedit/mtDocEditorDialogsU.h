#pragma once

// Small dialogs of the document editor's commands. Each returns false when
// the user cancels; values are changed only on true.

class QWidget;

// Indents and spacing of a paragraph, in document pixels (96 per inch); the
// dialog shows them in points.
struct TmtParagraphValues {
    double Left = 0;
    double Right = 0;
    double First = 0;
    double Before = 0;
    double After = 0;
};

bool RunParagraphValuesDialog(QWidget* aParent, TmtParagraphValues& aValues);
// Rows and columns of a new table (1..64 columns, 1..500 rows).
bool RunTableSizeDialog(QWidget* aParent, int& aRows, int& aColumns);
