#pragma once

// Pictures of the drawn map (BMP, GIF, JPEG, PNG) and the outlined RTF
// document, the older export family of the export menu.
//
// A picture holds the map's content: the rectangle of all its glyphs at the
// chosen zoom, widened on every side by the folding button's size, drawn by
// the map painter straight into the picture (no screen buffer is read, the
// view's overlays never show). A map too large for one picture (past Qt's
// image size limit) is drawn at the largest scale that fits, and the
// exporter says so in its remarks.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

class TMindMap;
class TMMPainter;

// The map's content drawn at aZoom (1: the screen's resolution). aAppliedScale
// (when given) receives the scale actually used, below 1 when the picture had
// to shrink to fit. A null image for a map without glyphs.
QImage MmRenderMapImage(TMindMap* aMindMap, float aZoom, bool aWhiteBg, double* aAppliedScale = nullptr);
// The scale MmRenderMapImage draws the map at for aZoom: 1, or less when the
// picture has to shrink to fit the image size limit.
double MmMapImageScale(TMindMap* aMindMap, float aZoom);
// Below this scale the text of a topic in the usual font is a few pixels
// high: the picture shows the map's shape but cannot be read.
inline constexpr double MmReadablePictureScale = 0.5;
// aScale (a share of the map's size, 1 the whole) as a person reads it in a
// message: whole per cents from 10%, two figures below ("4.3%", "0.87%"),
// never rounded up, so a tiny share never reads as "0%".
QString MmScaleShareText(double aScale);
// The map's content for a document that shows it within aBox pixels: drawn
// at the largest zoom (never above 1) at which it fits, so a large map costs
// no more than the picture can show.
QImage MmRenderMapImageToFit(TMindMap* aMindMap, const QSize& aBox);

// The drawing of MmRenderMapImage in steps: the picture is made white at
// once and drawn in horizontal bands through one painter, so a large map can
// be drawn while the window answers between the steps (the map must not
// change meanwhile). A map without glyphs gives a null picture.
class TmtMapImageRender {
public:
    TmtMapImageRender(TMindMap* aMindMap, float aZoom, bool aWhiteBg);
    ~TmtMapImageRender();
    TmtMapImageRender(const TmtMapImageRender&) = delete;
    TmtMapImageRender& operator=(const TmtMapImageRender&) = delete;
    // The drawing of MmRenderMapImageToFit.
    static std::unique_ptr<TmtMapImageRender> ToFit(TMindMap* aMindMap, const QSize& aBox);

    // Draws bands for about aBudgetMs milliseconds (at least one); true
    // once the picture is whole.
    bool Step(int aBudgetMs);
    const QImage& Image() const { return FImage; }
    double AppliedScale() const { return FAppliedScale; }

private:
    TMindMap* FMap;
    bool FWhiteBg;
    float FZoom = 0;
    QRect FRect; // page pixels at FZoom
    QImage FImage;
    double FAppliedScale = 1;
    std::unique_ptr<TMMPainter> FPainter;
    int FBandRows = 1;
    int FNextRow = 0;
};

// The bytes of a PNG file of aImage: 8-bit RGB, or RGBA when the image has an
// alpha channel, its resolution kept. The rows are deflated at a fast level
// in bands on several threads, so the picture of a whole map (tens of
// millions of pixels) encodes in a fraction of the general writer's time;
// the file is a little larger. Raises Exception when zlib fails; an empty
// array for a null image.
QByteArray MmEncodePng(const QImage& aImage);

// Writes a GIF of aImage through giflib: its own colours when it has at most
// 256; otherwise the colours of large areas exactly and a median-cut palette
// for the rest, dithered (gradients keep their colour, lines and text stay crisp).
bool MmWriteGif(const QImage& aImage, const QString& aFileName, QString* aError);

class TmmExporterBase {
public:
    virtual ~TmmExporterBase() = default;
    // Writes aFileName (its extension forced to this exporter's); false when
    // nothing was written (empty name, locked file).
    virtual bool ExportToFile(TMindMap* aMindMap, float aZoom, const QString& aFileName);
    // Asked by the export command before the save dialog: false when the
    // person would rather not export (pictures too large to be read ask).
    virtual bool ConfirmExport(TMindMap* aMindMap, float aZoom);
    virtual QString GetExportFileExt() const { return {}; }
    virtual QString GetExportFileDesc() const { return {}; }
    virtual int GetImageIndex() const { return -1; }
    // "<description> (*<ext>)", Qt's filter form.
    QString GetSaveDlgFilter() const;
    virtual int GetExportType() const { return 0; }
    // aFileName with this exporter's extension.
    QString ForceExt(const QString& aFileName) const;
    // Notes for the user from the last export (a shrunk picture); empty when none.
    const QStringList& Remarks() const { return FRemarks; }
    // The written picture's size in pixels after the last picture export.
    QSize LastImageSize() const { return FLastSize; }

protected:
    // False (and the locked-file message shown) when aFileName is locked.
    static bool CheckNotLocked(const QString& aFileName);
    QStringList FRemarks;
    QSize FLastSize;
};

class TmmImageExporterBase : public TmmExporterBase {
public:
    bool ExportToFile(TMindMap* aMindMap, float aZoom, const QString& aFileName) override;
    // When the picture would have to shrink below MmReadablePictureScale,
    // asks whether to export it anyway (saying to what size it shrinks).
    bool ConfirmExport(TMindMap* aMindMap, float aZoom) override;

protected:
    // Writes aImage into aFileName (the final name; the writer goes through a temporary file).
    virtual bool WriteImage(const QImage& aImage, const QString& aFileName, QString* aError) const;
    // The format name QImageWriter knows.
    virtual QByteArray WriterFormat() const = 0;
};

// 24-bit bitmap.
class TmmBmpExporter : public TmmImageExporterBase {
public:
    QString GetExportFileExt() const override { return QStringLiteral(".bmp"); }
    QString GetExportFileDesc() const override;
    int GetImageIndex() const override { return 0; }

protected:
    QByteArray WriterFormat() const override { return QByteArrayLiteral("bmp"); }
};

class TmmGifExporter : public TmmImageExporterBase {
public:
    QString GetExportFileExt() const override { return QStringLiteral(".gif"); }
    QString GetExportFileDesc() const override;
    int GetImageIndex() const override { return 1; }

protected:
    bool WriteImage(const QImage& aImage, const QString& aFileName, QString* aError) const override;
    QByteArray WriterFormat() const override { return QByteArrayLiteral("gif"); }
};

class TmmJpgExporter : public TmmImageExporterBase {
public:
    QString GetExportFileExt() const override { return QStringLiteral(".jpg"); }
    QString GetExportFileDesc() const override;
    int GetImageIndex() const override { return 2; }

protected:
    QByteArray WriterFormat() const override { return QByteArrayLiteral("jpeg"); }
};

class TmmPngExporter : public TmmImageExporterBase {
public:
    QString GetExportFileExt() const override { return QStringLiteral(".png"); }
    QString GetExportFileDesc() const override;
    int GetImageIndex() const override { return 3; }

protected:
    QByteArray WriterFormat() const override { return QByteArrayLiteral("png"); }
};
