#pragma once

// Small dialogs of the document editor's commands. Each runs modally, returns
// false when the user cancels and changes the values only on true. The
// dialogs and their fields have object names ("dlgDocBorders", "edtWidth"...)
// by which tests find them; lengths are document pixels (96 per inch), shown
// in points where the dialog says so.

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QToolButton>

class QWidget;

// A button showing a colour swatch; a click asks for another colour. An
// invalid colour shows as "none".
class TmtDocColorButton : public QToolButton {
    Q_OBJECT
public:
    explicit TmtDocColorButton(const QColor& aColor, QWidget* aParent = nullptr);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& aColor);

Q_SIGNALS:
    void ColorChanged(const QColor& aColor);

private:
    QColor FColor;
};

// Indents and spacing of a paragraph; the dialog shows them in points.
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

// A paragraph's border (width 0: none) and background (invalid: none).
struct TmtParaBorderValues {
    double Width = 0;
    QColor Color = Qt::black;
    int PenStyle = Qt::SolidLine;
    double Padding = 2;
    int Sides = 15; // TmmDocSides
    QColor Back;
};
bool RunParaBorderDialog(QWidget* aParent, TmtParaBorderValues& aValues);

// A list style (QTextListFormat::Style; 0: none) with the text around its numbers.
bool RunBulletsDialog(QWidget* aParent, int& aStyle, QString& aPrefix, QString& aSuffix);

// The name of a new style template and whether it is a character template.
bool RunAddStyleDialog(QWidget* aParent, QString& aName, bool& aCharacterOnly);

// The page's colour and picture; aStyle: TmmDocBackgroundStyle.
bool RunBackgroundDialog(QWidget* aParent, QColor& aColor, QImage& aPicture, int& aStyle);

// A fill colour and what it goes to: 0 text, 1 paragraph, 2 cell, 3 table
// (cell and table offered only with aInTable).
bool RunFillColorDialog(QWidget* aParent, QColor& aColor, int& aTarget, bool aInTable);

// A picture's place: QTextFrameFormat::InFlow, FloatLeft or FloatRight, and
// its vertical alignment in the line (QTextCharFormat::VerticalAlignment).
bool RunObjectPositionDialog(QWidget* aParent, int& aPosition, int& aVAlign);

// A picture's shown size (0: its own); aNatural keeps the proportions.
bool RunPictureSizeDialog(QWidget* aParent, double& aWidth, double& aHeight, const QSizeF& aNatural);

struct TmtTableValues {
    double Border = 1;
    double Padding = 4;
    double Spacing = 0;
    double Width = -100; // > 0 pixels, < 0 percent, 0 automatic
    Qt::Alignment Align = Qt::AlignLeft;
    QColor Back;
    QColor BorderColor = Qt::black;
};
bool RunTablePropertiesDialog(QWidget* aParent, TmtTableValues& aValues);

// A caption's label ("Figure", "Table", "Equation" or the user's own), its
// text and whether it goes above the object.
bool RunCaptionDialog(QWidget* aParent, QString& aLabel, QString& aText, bool& aAbove);

// The bookmarks of the document: aAction tells what the user chose (0 add
// aName, 1 delete aName, 2 go to aName).
bool RunBookmarkDialog(QWidget* aParent, const QStringList& aExisting, QString& aName, int& aAction);

// A character (or several) to insert; the last symbol inserted is offered again.
bool RunSymbolDialog(QWidget* aParent, QString& aText);

// A counter's name and its number format ("1", "a", "A", "i", "I").
bool RunNumberDialog(QWidget* aParent, const QStringList& aNames, QString& aName, QString& aFormat);

// Sorting a table of aColumns columns (from 0).
bool RunSortDialog(
    QWidget* aParent, int aColumns, int& aColumn, bool& aAscending, bool& aHeader, bool& aCaseSensitive);

// The formats on the clipboard to paste as: aLabels shown, aChoice the index picked.
bool RunPasteSpecialDialog(QWidget* aParent, const QStringList& aLabels, int& aChoice);
