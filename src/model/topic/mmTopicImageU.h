#pragma once

// A topic's picture: the pixels (kept whole, whatever their size) and the size
// at which the picture is displayed, in pixels. A large photograph is shown
// reduced to the settings' DefaultTopicImgDisplaySize (80 x 80 by default).
// Setters store the value and report nothing; the topic reports.

#include "common/MyUtilsTypes.h"
#include "model/types/mtBitmap32U.h"

#include <QString>
#include <memory>

class QIODevice;

class TmmTopicImage {
public:
    // An empty picture: blend draw mode, linear resampling, display size 0 x 0.
    TmmTopicImage();
    ~TmmTopicImage();
    TmmTopicImage(const TmmTopicImage&) = delete;
    TmmTopicImage& operator=(const TmmTopicImage&) = delete;

    // The pixels; never null.
    TmtBitmap32* Bitmap() const { return FBitmap.get(); }
    // Takes aValue over (the previous bitmap is freed); the display size becomes
    // its pixel size. A null aValue is ignored.
    void SetBitmap(std::unique_ptr<TmtBitmap32> aValue);

    int Width() const { return FWidth; } // display width, pixels
    void SetWidth(int aValue) { FWidth = aValue; }
    int Height() const { return FHeight; } // display height, pixels
    void SetHeight(int aValue) { FHeight = aValue; }
    bool IsSelected() const { return FIsSelected; }
    void SetIsSelected(bool aValue) { FIsSelected = aValue; }

    uint32_t AlphaChannel() const { return FBitmap->MasterAlpha(); }
    void SetAlphaChannel(uint32_t aValue);
    TDrawMode DrawMode() const { return FBitmap->DrawMode(); }
    void SetDrawMode(TDrawMode aValue);
    TCombineMode CombineMode() const { return FBitmap->CombineMode(); }
    void SetCombineMode(TCombineMode aValue);
    int ActualWidth() const { return FBitmap->Width(); }
    int ActualHeight() const { return FBitmap->Height(); }

    // From another picture: its pixels and display size (a display size of 0
    // takes the pixel size instead).
    void Assign(const TmmTopicImage& aSrc);
    // From a bitmap: its pixels; the display size becomes its pixel size.
    void Assign(const TmtBitmap32& aSrc);

    // Hook for a stored-size limit; the stored picture keeps its full pixel size.
    void ShrinkToMaxAllowedStoreSize() { }

    // (OldWidth, OldHeight) scaled down, each side truncated, to fit the
    // settings' DefaultTopicImgDisplaySize; unchanged when it fits already.
    static TSize GetLimitedDisplaySize(int OldWidth, int OldHeight);
    // Display size := GetLimitedDisplaySize of the pixel size.
    void ShrinkDisplaySizeToDefault();

    // Reads a PNG (alpha kept), JPEG, GIF or BMP file or any other picture Qt
    // reads. Pictures without their own transparency (every format but PNG) have
    // their pure white pixels made transparent. The display size is then
    // limited to the default. False, with the picture unchanged, when the file
    // cannot be read or is larger than TmtBitmap32's limits.
    bool LoadFromFile(const QString& aFileName);
    // The pixels as a 32-bit bitmap file, rows top-down; false when nothing was written.
    bool SaveToFile(const QString& aFileName) const;
    // The pixels in the map file's bitmap form (rows bottom-up).
    bool SaveToStream(QIODevice& aStream) const;
    // Reads the pixels; the display size becomes their pixel size. False, with
    // the picture unchanged, for data that is not a readable picture.
    bool LoadFromStream(QIODevice& aStream);

private:
    std::unique_ptr<TmtBitmap32> FBitmap;
    int FHeight = 0;
    bool FIsSelected = false;
    int FWidth = 0;
};
