/*
 * Turns icon-font code points and plain colours into QIcon objects by way of pixmaps, and hands
 * out one shared list of menu colours.
 */
#include "panels/richtext/mtRichTextUiU.h"

#include "model/types/mtIconFontImageListU.h"
#include "platform/mtIconFont.h"
#include "view/base/BaseForm.h"

#include <QImage>
#include <QPixmap>

namespace RichTextUi {

QIcon Icon(int aCode)
{
    if (aCode == 0)
        return QIcon();
    // Comes before the drawing, which asks for the font by its name.
    TmtIconFont::Register();
    const QImage img = TmtIconFontImageList::RenderGlyph(
        aCode, clBlack, TmtFormSupport::ScaleControlSize(20), QString::fromLatin1(IconFontDesktopName));
    return img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
}

QIcon SwatchIcon(const QColor& aColor)
{
    QPixmap p(16, 16);
    p.fill(aColor);
    return QIcon(p);
}

const QList<QColor>& PaletteColors()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QList<QColor> colors = { Qt::black, QColor(0x80, 0, 0), QColor(0, 0x80, 0),
        QColor(0x80, 0x80, 0), QColor(0, 0, 0x80), QColor(0x80, 0, 0x80), QColor(0, 0x80, 0x80), Qt::gray,
        Qt::red, Qt::green, Qt::yellow, Qt::blue, Qt::magenta, Qt::cyan, Qt::white };
    return colors;
}

} // namespace RichTextUi
