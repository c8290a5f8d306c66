#include "export/office/ExportPPTForm.h"

#include "common/MyUtilsGeo.h"
#include "common/MyUtilsLang.h"
#include "export/mtBaseExporterU.h"
#include "export/mtNewExportMgrU.h"
#include "export/office/KzMsOfficeUtilsU.h"
#include "kz/KzProgressU.h"
#include "model/glyphs/mtGlyphU.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "painter/mmPainterU.h"
#include "platform/mtAtomicFileU.h"
#include "platform/mtScreenDpi.h"
#include "storage/mmXmlStorerU.h"
#include "storage/mmZipArchiveU.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kSlideW = TmtPptxWriter::SlideWidth;
constexpr double kSlideH = TmtPptxWriter::SlideHeight;
constexpr double kMargin = 20; // points around the content of a slide
constexpr double kGap = 10; // between a title and what follows it

// Text heights in points for one font size; fonts are measured at four
// pixels per point, so that the result does not depend on the screen.
class TTextMeasure {
public:
    explicit TTextMeasure(double aSize)
    {
        FFont.setFamily(QString::fromLatin1(TmtPptxStyle::FontFamily));
        FFont.setPixelSize(int(std::lround(aSize * kScale)));
        // PowerPoint's single spacing is about 1.2 times the size.
        FLine = std::max(QFontMetricsF(FFont).lineSpacing() / kScale, aSize * 1.2);
    }
    double LineHeight() const { return FLine; }
    // The height of aText wrapped at aWidth points.
    double Height(const QString& aText, double aWidth) const
    {
        QTextLayout layout(aText, FFont);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        int lines = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, aWidth) * kScale);
            ++lines;
        }
        layout.endLayout();
        return std::max(1, lines) * FLine;
    }

private:
    static constexpr double kScale = 4;
    QFont FFont;
    double FLine = 0;
};

// A title takes at most this share of the slide's height: the body always keeps room.
constexpr double kTitleMaxHeight = (kSlideH - 2 * kMargin) * 0.4;

// A title at the top left whose box fits its text:
// the largest size up to the title size at which the text fits into the
// height a title may take, the smallest when none does.
void FitTitle(TmtPptxSlide& aSlide)
{
    const double w = kSlideW - 2 * kMargin;
    static constexpr double kSizes[] = { TmtPptxStyle::TitleSize, 32, 28, 24, 20, 18, 16, 14, 12, 10 };
    for (const double size : kSizes) {
        const TTextMeasure measure(size);
        double h = 2 * TmtPptxStyle::InsetY;
        h += measure.Height(aSlide.Title, w - 2 * TmtPptxStyle::InsetX);
        aSlide.TitleSize = size;
        aSlide.TitleRect = QRectF(kMargin, kMargin, w, std::min(h, kTitleMaxHeight));
        if (h <= kTitleMaxHeight)
            return;
    }
}

// The body of a slide below its title, down to the slide's margin.
QRectF BodyRect(const TmtPptxSlide& aSlide)
{
    const double top = aSlide.TitleRect.bottom() + kGap;
    return QRectF(kMargin, top, kSlideW - 2 * kMargin, kSlideH - kMargin - top);
}

// A caption as a title shows it: on one line, its lines joined by blanks.
QString TitleText(const TmmTopic* aTopic)
{
    return MmTopicTextOneLine(aTopic, QStringLiteral(" ")).trimmed();
}

// How far beyond its glyphs' rectangles a map may draw, inches at 100 %.
constexpr double kDrawnBeyondInch = 1.0;

// The part of aImage that differs from its background (the colour of its
// top left corner, which the wider picture leaves empty); empty when none does.
QRect DrawnArea(const QImage& aImage)
{
    const QRgb background = aImage.pixel(0, 0);
    int left = aImage.width(), top = aImage.height(), right = -1, bottom = -1;
    for (int y = 0; y < aImage.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(aImage.constScanLine(y));
        for (int x = 0; x < aImage.width(); ++x)
            if (line[x] != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// aImage fitted into aBox keeping its proportions, centred across, at the box's top.
QRectF FitPicture(const QImage& aImage, const QRectF& aBox)
{
    if (aImage.isNull() || aBox.width() <= 0 || aBox.height() <= 0)
        return {};
    const double scale = std::min(aBox.width() / aImage.width(), aBox.height() / aImage.height());
    const double w = aImage.width() * scale, h = aImage.height() * scale;
    return QRectF(aBox.left() + (aBox.width() - w) / 2, aBox.top(), w, h);
}

} // namespace

TfrmExportPPT& TfrmExportPPT::Instance()
{
    static TfrmExportPPT instance;
    return instance;
}

QImage TfrmExportPPT::TopOfTreePicture(TMindMap* aMindMap, float aZoom)
{
    if (!aMindMap || !aMindMap->GetRootTopic() || aZoom <= 0)
        return {};
    // The map stays as it is: a copy is folded below the main topics and drawn.
    TMindMap copy(true, false);
    TmmXmlStorer storer;
    storer.SetShowAlerts(false);
    storer.CloneMindMap(aMindMap, &copy);
    TmmTopic* root = copy.GetRootTopic();
    if (!root)
        return {};
    root->ExpandChild(1);
    copy.ReArrangeTopLevelTopicsFully();
    // Everything the folded map shows: the central topic, its main topics,
    // the floating topics with their branches, relationship lines and callouts.
    const TFloatRect r = copy.GetGlyphList()->GetRect(true);
    const double dpiX = TmtHelperGeo::PixPerInchX(), dpiY = TmtScreenDpi::PixPerInchY();
    const int margin = int(std::trunc(GetAppSetting().TopicFoldingRectSize * dpiX));
    // What is drawn beyond the glyphs' rectangles (a relationship line's
    // caption along its curve, a folding button) is caught by a wider
    // picture that is then cut to what was drawn.
    const int beyond = int(std::ceil(kDrawnBeyondInch * dpiX * aZoom));
    QRect rect(QPoint(int(std::trunc(r.Left * dpiX * aZoom)), int(std::trunc(r.Top * dpiY * aZoom))),
        QPoint(int(std::trunc(r.Right * dpiX * aZoom)), int(std::trunc(r.Bottom * dpiY * aZoom))));
    rect.adjust(-margin - beyond, -margin - beyond, margin + beyond, margin + beyond);
    // Within what a picture may be (the top of a map's tree never needs more).
    if (rect.width() > 16000 || rect.height() > 16000 || rect.isEmpty())
        return {};
    QImage image(rect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    canvas.translate(-rect.left(), -rect.top());
    TMMPainter painter;
    painter.DrawMapOnDevice(canvas, &copy, aZoom, rect, false);
    canvas.end();
    const QRect drawn = DrawnArea(image);
    if (drawn.isEmpty())
        return image;
    return image.copy(drawn.adjusted(-margin, -margin, margin, margin).intersected(image.rect()));
}

QList<TmtPptxSlide> TfrmExportPPT::BuildSlides(TMindMap* aMindMap, float aZoom)
{
    QList<TmtPptxSlide> slides;
    TmmTopic* root = aMindMap ? aMindMap->GetRootTopic() : nullptr;
    if (!root)
        return slides;
    const TTextMeasure body(TmtPptxStyle::BodySize);

    TmtPptxSlide first;
    first.HasTitle = true;
    first.Title = TitleText(root);
    FitTitle(first);
    first.Picture = TopOfTreePicture(aMindMap, aZoom);
    first.PictureRect = FitPicture(first.Picture, BodyRect(first));
    if (first.PictureRect.isEmpty())
        first.Picture = QImage();
    slides.append(std::move(first));

    // The body being filled: its slide, and the height its paragraphs use.
    qsizetype current = -1;
    double used = 0;
    const std::unique_ptr<TmmTopicList> topics
        = aMindMap->GetTopicList(voInFilter, true, true, true, false, true, false);
    for (qsizetype i = 0; i < topics->Count(); ++i) {
        const TmmTopic* t = topics->Items(i);
        const int level = t->GetLevel();
        if (level <= 1)
            continue;
        if (level == 2) {
            TmtPptxSlide s;
            s.HasTitle = true;
            s.Title = TitleText(t);
            FitTitle(s);
            s.HasBody = true;
            s.BodyRect = BodyRect(s);
            s.Notes = t->GetExtraNotesText();
            slides.append(std::move(s));
            current = slides.size() - 1;
            used = 2 * TmtPptxStyle::InsetY;
            continue;
        }
        if (current < 0)
            continue; // below a floating topic's own children there is no slide
        // A numbered topic shows its number as the map does; others get a bullet.
        const QString number = t->Numbering().GetNumberingString().trimmed();
        QString text = MmTopicTextOneLine(t, QStringLiteral(" "));
        if (!number.isEmpty())
            text = number + u' ' + text;
        // Levels 3 to 6 indent 0 to 3 steps, deeper ones 4.
        const int indent = std::min(level - 3, 4);
        const double width
            = kSlideW - 2 * kMargin - 2 * TmtPptxStyle::InsetX - TmtPptxStyle::LevelIndent * (indent + 1);
        const double height = TmtPptxStyle::BodySpaceBefore + body.Height(text, width);
        if (used + height > slides[current].BodyRect.height() && !slides[current].Body.isEmpty()) {
            // The body goes on on a slide without a title, filling the slide
            // within its margins.
            TmtPptxSlide s;
            s.HasBody = true;
            s.BodyRect = QRectF(kMargin, kMargin, kSlideW - 2 * kMargin, kSlideH - 2 * kMargin);
            slides.append(std::move(s));
            current = slides.size() - 1;
            used = 2 * TmtPptxStyle::InsetY;
        }
        slides[current].Body.append({ text, indent, number.isEmpty() });
        used += height;
    }
    return slides;
}

void TfrmExportPPT::WritePresentation(TMindMap* aMindMap, float aZoom, const QString& aFileName)
{
    // The copy of the map for the picture and the presentation made before a
    // conversion pass through files of this program's own: a failure there
    // names the file the person chose, with the system's reason.
    try {
        WritePresentationFile(aMindMap, aZoom, aFileName);
    } catch (const EmmZipError& e) {
        throw MmExportWriteError(aFileName, MmWriteFailureReason(e));
    } catch (const EmtFileWriteError& e) {
        throw MmExportWriteError(aFileName, MmWriteFailureReason(e));
    }
}

void TfrmExportPPT::WritePresentationFile(TMindMap* aMindMap, float aZoom, const QString& aFileName)
{
    TmtPptxWriter writer;
    for (TmtPptxSlide& s : BuildSlides(aMindMap, aZoom))
        writer.AddSlide(std::move(s));
    if (QFileInfo(aFileName).suffix().compare(QStringLiteral("ppt"), Qt::CaseInsensitive) == 0) {
        QTemporaryDir work;
        const QString pptx = work.filePath(QStringLiteral("presentation.pptx"));
        writer.Write(pptx);
        TKzMsOfficeUtils::ConvertWithOfficeInBackground(
            pptx, aFileName, QStringLiteral("ppt"), QStringLiteral("libreoffice-impress-nogui"));
        return;
    }
    MmWriteFileAtomically(aFileName, [&](const QString& aTmp) {
        writer.Write(aTmp);
        return true;
    });
}

bool TfrmExportPPT::ExportToPPT(TMindMap* aMindMap, float aZoom, const TmtBusySwitch& aBusy)
{
    const TmtOfficeExportTypes types { QStringLiteral(".pptx"), GetLangStr(QStringLiteral("lngPptxFileDesc")),
        QStringLiteral(".ppt"), GetLangStr(QStringLiteral("lngPptFileDesc")) };
    const QString fileName = MmAskOfficeExportFile(aMindMap, types);
    if (fileName.isEmpty())
        return false;
    try {
        TmtBusySwitchScope busy(aBusy);
        WritePresentation(aMindMap, aZoom, fileName);
    } catch (const EKzCancelled&) {
        return false; // the person stopped LibreOffice: no file
    }
    ExportUi().ShowFinishExportDlg(fileName, {});
    return true;
}
