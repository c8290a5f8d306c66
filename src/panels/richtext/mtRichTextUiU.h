#pragma once

// Pictures and colours shared by the rich-text editors (notes sidebar and
// topic document editor): toolbar icons drawn from the program's icon font,
// colour swatches and the colour palette of their colour menus.

#include <QColor>
#include <QIcon>
#include <QList>

namespace RichTextUi {

// Code points of the icon font ("Material Design Icons Desktop").
enum : int {
    icBold = 0xF0264,
    icItalic = 0xF0277,
    icUnderline = 0xF0287,
    icStrikeOut = 0xF0280,
    icOverline = 0xF0EB3,
    icSubscript = 0xF0282,
    icSuperscript = 0xF0283,
    icGrowFont = 0xF09F4,
    icShrinkFont = 0xF09F3,
    icBullets = 0xF0279,
    icNumbering = 0xF027B,
    icAlignLeft = 0xF0262,
    icAlignCenter = 0xF0260,
    icAlignRight = 0xF0263,
    icAlignJustify = 0xF0261,
    icIndentIncrease = 0xF0276,
    icIndentDecrease = 0xF0275,
    icLineSpacing = 0xF0278,
    icFontColor = 0xF069E,
    icBackColor = 0xF0266,
    icHighlight = 0xF0E31,
    icFont = 0xF06D6,
    icDefaultFont = 0xF0B34,
    icClearFormat = 0xF0265,
    icWordWrap = 0xF05B6,
    icPrev = 0xF0141,
    icNext = 0xF0142,
    icUndo = 0xF054C,
    icRedo = 0xF044E,
    icCopy = 0xF018F,
    icCut = 0xF0190,
    icPaste = 0xF0192,
    icPasteSpecial = 0xF0193,
    icSelectAll = 0xF0486,
    icFind = 0xF0349,
    icFindNext = 0xF0474,
    icReplace = 0xF0B33,
    icPicture = 0xF02E9,
    icLink = 0xF0337,
    icTable = 0xF04EB,
    icHorizontalLine = 0xF0374,
    icPageBreak = 0xF06D7,
    icRowAbove = 0xF04F4,
    icRowBelow = 0xF04F3,
    icColumnLeft = 0xF04ED,
    icColumnRight = 0xF04EC,
    icDeleteRows = 0xF04F5,
    icDeleteColumns = 0xF04EE,
    icDeleteTable = 0xF0A76,
    icMergeCells = 0xF09A6,
    icSplitCells = 0xF142A,
    icCellTop = 0xF0623,
    icCellMiddle = 0xF0622,
    icCellBottom = 0xF0621,
    icDateTime = 0xF00F0,
    icSpell = 0xF04C6,
    icHelp = 0xF0625,
    icHide = 0xF0209,
    icOpen = 0xF0770,
    icObjProps = 0xF02FD,
    icObject = 0xF0A6D,
};

// The glyph aCode in black at the scaled toolbar size; a null icon for 0 or
// when the font cannot draw it.
QIcon Icon(int aCode);
// A 16x16 square of aColor.
QIcon SwatchIcon(const QColor& aColor);
// The colours of the editors' colour menus, in menu order.
const QList<QColor>& PaletteColors();

} // namespace RichTextUi
