/*
 * Holds a topic's picture as a bitmap plus a display size, which may differ from the bitmap's
 * pixel size. Whatever replaces the pixels must set the display size afterwards, because it is
 * derived from the new bitmap. Pictures loaded from a file are limited to the display size in the
 * application settings; those from a stream or a plain bitmap take the pixel size, and a copied
 * topic image keeps its source's display size.
 */
#include "model/topic/mmTopicImageU.h"

#include "common/MyUtilsGeo.h"
#include "model/settings/AppSettingU.h"

#include <QFileInfo>
#include <QPainter>
#include <cmath>

namespace {

// Gives the initial bitmap its drawing settings; one passed to SetBitmap does not get them here.
std::unique_ptr<TmtBitmap32> NewPictureBitmap()
{
    auto bmp = std::make_unique<TmtBitmap32>();
    bmp->SetDrawMode(dmBlend);
    bmp->SetResamplerClassName(QString::fromLatin1(LinearResamplerClass));
    return bmp;
}

} // namespace

TmmTopicImage::TmmTopicImage()
    : FBitmap(NewPictureBitmap())
{
}

TmmTopicImage::~TmmTopicImage() = default;

void TmmTopicImage::SetBitmap(std::unique_ptr<TmtBitmap32> aValue)
{
    if (!aValue || aValue.get() == FBitmap.get())
        return;
    FBitmap = std::move(aValue);
    // Must come before the size is read, since it may change the bitmap's dimensions.
    ShrinkToMaxAllowedStoreSize();
    FWidth = FBitmap->Width();
    FHeight = FBitmap->Height();
}

void TmmTopicImage::SetAlphaChannel(uint32_t aValue)
{
    if (FBitmap->MasterAlpha() != aValue)
        FBitmap->SetMasterAlpha(aValue);
}

void TmmTopicImage::SetDrawMode(TDrawMode aValue)
{
    if (FBitmap->DrawMode() != aValue)
        FBitmap->SetDrawMode(aValue);
}

void TmmTopicImage::SetCombineMode(TCombineMode aValue)
{
    if (FBitmap->CombineMode() != aValue)
        FBitmap->SetCombineMode(aValue);
}

void TmmTopicImage::Assign(const TmmTopicImage& aSrc)
{
    if (&aSrc == this)
        return;
    FBitmap->Assign(*aSrc.Bitmap());
    ShrinkToMaxAllowedStoreSize();
    // Width and height fall back separately: a source of 0 x 80 whose bitmap stays at 200 x 100
    // gives 200 x 80.
    FWidth = aSrc.Width() != 0 ? aSrc.Width() : FBitmap->Width();
    FHeight = aSrc.Height() != 0 ? aSrc.Height() : FBitmap->Height();
}

void TmmTopicImage::Assign(const TmtBitmap32& aSrc)
{
    if (&aSrc == FBitmap.get())
        return;
    FBitmap->Assign(aSrc);
    ShrinkToMaxAllowedStoreSize();
    FWidth = FBitmap->Width();
    FHeight = FBitmap->Height();
}

TSize TmmTopicImage::GetLimitedDisplaySize(int OldWidth, int OldHeight)
{
    const TSize maxSize = GetAppSetting().DefaultTopicImgDisplaySize;
    const float s = TmtHelperGeo::GetScaleByMaxSize(maxSize, TSize { OldWidth, OldHeight });
    // Pictures are only ever reduced; one that already fits keeps its size.
    if (s >= 1)
        return TSize { OldWidth, OldHeight };
    // Fractions are cut off: at a scale of 0.5, 301 x 200 becomes 150 x 100.
    return TSize { int32_t(std::trunc(s * float(OldWidth))), int32_t(std::trunc(s * float(OldHeight))) };
}

void TmmTopicImage::ShrinkDisplaySizeToDefault()
{
    // Only the display size changes; the bitmap keeps all its pixels.
    const TSize sz = GetLimitedDisplaySize(FBitmap->Width(), FBitmap->Height());
    FWidth = sz.cx;
    FHeight = sz.cy;
}

bool TmmTopicImage::LoadFromFile(const QString& aFileName)
{
    const QImage img = TmtBitmap32::ReadPictureFile(aFileName);
    // Nothing has been changed yet, so a failed read leaves the old picture in place.
    if (img.isNull())
        return false;
    // The file name's suffix decides here, not the content.
    if (QFileInfo(aFileName).suffix().toLower() == QLatin1String("png")) {
        FBitmap->SetImage(img);
    } else {
        // Formats without an alpha channel of their own: transparent areas (GIF)
        // are first drawn on white, then every white pixel becomes transparent.
        QImage rgb(img.size(), QImage::Format_RGB32);
        // A new QImage holds uninitialized pixels, so it must be filled before drawing.
        rgb.fill(Qt::white);
        QPainter p(&rgb);
        p.drawImage(0, 0, img);
        p.end();
        FBitmap->SetImage(rgb.convertToFormat(QImage::Format_ARGB32));
        FBitmap->SetTransparentColor(0xFFFFFFFFu);
    }
    ShrinkDisplaySizeToDefault();
    return true;
}

bool TmmTopicImage::SaveToFile(const QString& aFileName) const { return FBitmap->SaveToFile(aFileName); }

bool TmmTopicImage::SaveToStream(QIODevice& aStream) const { return FBitmap->SaveToStream(aStream, false); }

bool TmmTopicImage::LoadFromStream(QIODevice& aStream)
{
    if (!FBitmap->LoadFromStream(aStream))
        return false;
    // Reached only after a successful load; on failure the display size stays as it was.
    FWidth = FBitmap->Width();
    FHeight = FBitmap->Height();
    return true;
}
