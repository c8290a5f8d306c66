/*
 * Turns a mind map and the settings of an export run into the data of the topic-list report, and
 * names the files it can be saved to. MmBuildReportData works in one pass: texts and fonts first,
 * then the cover picture from disk, then a row for each topic. Captions, the report name and
 * proposed file names go through OneLine, so they hold no line breaks.
 */
#include "export/report/mtReportU.h"

#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtBitmap32U.h"
#include "model/types/mtFont.h"
#include "painter/mmPaintCache.h"
#include "platform/mtPictureReaderU.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <cmath>

namespace {
// Line breaks as blanks, repeated blanks collapsed.
QString OneLine(const QString& aText)
{
    // The text "a\r\n\r\nb" first gets two blanks, then becomes "a b". The ends are not trimmed: a
    // leading break stays as one blank.
    QString s = aText;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    s.replace(blanks, QStringLiteral(" "));
    return s;
}

// aFont sized in report units (pixels at 96 per inch).
QFont UnitFont(QFont aFont)
{
    // A font sized in points reports a pixel size of -1 and is converted: 12 pt gives 12 x 96 / 72
    // = 16, 10 pt gives 13.33, rounded to 13. A font already sized in pixels is kept.
    if (aFont.pixelSize() <= 0) {
        const double pt = aFont.pointSizeF() > 0 ? aFont.pointSizeF() : 10.0;
        aFont.setPixelSize(std::max(1, int(std::lround(pt * 96.0 / 72.0))));
    }
    return aFont;
}

QString TopicText(const TmmTopic* aTopic) { return aTopic->GetText().join(QLatin1String("\r\n")); }

QImage IconImage(TmmPaintCache& aCache, const TMindMap* aMap, const TmmIcon* aIcon, int aSize)
{
    // The icon's own bitmap comes first; without one, or when it cannot be had at this size, the
    // cache looks the picture up by group and name.
    TmtBitmap32 bmp;
    if (aIcon->Bitmap() && aIcon->GetAsBitmap(aSize, bmp, 0))
        return bmp.Image();
    return aCache.IconImage(aMap->GetIconGroups(), int(aIcon->UserIconGroupType()), aIcon->IconName(), aSize);
}
}

QString MmReportCaption(const TmmTopic* aTopic)
{
    const QString text = OneLine(TopicText(aTopic));
    const QString numbering = OneLine(aTopic->Numbering().GetNumberingString());
    return numbering.isEmpty() ? text : numbering + u' ' + text;
}

TmtReportData MmBuildReportData(const TMMExportParams& aParams)
{
    TmtReportData d;
    TMindMap* map = aParams.MindMap;
    d.Title = aParams.PageHeader;
    d.Footer = aParams.PageFooter;
    d.ShowPageNumber = aParams.ShowPageNumber;
    d.NotesLabel = GetLangStr(QStringLiteral("ExpNotesLabel"));
    if (TmmTopic* root = map->GetRootTopic()) {
        d.ReportName = OneLine(TopicText(root));
        if (root->GetFont())
            d.TitleFont = root->GetFont()->ToQFont();
    }
    // Stands outside the root test so that the default font is converted too when there is no root
    // or it has no font.
    d.TitleFont = UnitFont(d.TitleFont);
    d.FooterFont = UnitFont(QFont());
    if (!aParams.BitmapFile.isEmpty() && QFileInfo(aParams.BitmapFile).isFile()) {
        // Decoded only once its header holds (a PNG chunk that claims more
        // than the file has would make the decoder allocate what it claims).
        QFile file(aParams.BitmapFile);
        if (file.open(QIODevice::ReadOnly)) {
            if (const TmtPictureHeader h = TmtPictureReader::Header(file, {}); h.IsValid()) {
                QImageReader reader(&file, h.Format);
                // The limit is in megabytes and static in QImageReader, so it also holds for later
                // readers in the process. A picture that needs more fails to decode and leaves
                // Cover null.
                reader.setAllocationLimit(1024);
                d.Cover = reader.read();
            }
        }
    }

    // Topics chosen by the caller are taken as they are, without a visibility test.
    QList<TmmTopic*> topics = aParams.Topics;
    if (topics.isEmpty()) {
        const auto list = map->GetTopicList(voInFilter, true, false, true, false, false, false);
        // The reading order tests the top-level topics only; the filter applies to every row.
        for (qsizetype i = 0; i < list->Count(); ++i)
            if (list->Items(i)->GetVisibility(voInFilter))
                topics.append(list->Items(i));
    }
    const int iconSize = map->GetIconSize() > 0 ? map->GetIconSize() : 16;
    TmmPaintCache cache;
    d.Rows.reserve(topics.size());
    for (const TmmTopic* t : std::as_const(topics)) {
        TmtReportRow r;
        r.Caption = MmReportCaption(t);
        r.Level = t->GetLevel();
        // Level 4 gives (4 - 2) x 25 = 50 and level 2 gives 0; level 1 would give -25 and is held
        // at 0.
        r.Indent = std::max(0, (r.Level - 2) * ReportIndentStep);
        if (!t->GetExtraNotesText().isEmpty())
            r.Notes = t->GetExtraNotesText() + QStringLiteral("\r\n");
        r.Font = UnitFont(t->GetFont() ? t->GetFont()->ToQFont() : QFont());
        if (const TmmIconList* icons = t->GetIcons())
            for (int k = 0; k < icons->Count() && r.Icons.size() < ReportMaxIcons; ++k) {
                const QImage img = IconImage(cache, map, icons->Items(k), iconSize);
                // A missing picture keeps its place, as the template's picture object does.
                r.Icons.append(
                    img.isNull() ? QImage(iconSize, iconSize, QImage::Format_ARGB32_Premultiplied) : img);
                // A QImage made from a size alone has undefined pixels, so without the fill the
                // placeholder could show noise.
                if (img.isNull())
                    r.Icons.last().fill(Qt::transparent);
            }
        d.Rows.append(r);
    }
    return d;
}

QString MmReportFileExt(TMMExportType aType)
{
    switch (aType) {
    case etPdf:
        return QStringLiteral(".pdf");
    case etXls:
        return QStringLiteral(".xls");
    case etHtml:
        return QStringLiteral(".htm");
    case etOdt:
        return QStringLiteral(".odt");
    case etOds:
        return QStringLiteral(".ods");
    case etTxt:
        return QStringLiteral(".txt");
    default:
        return QString();
    }
}

QString MmReportFileFilter(TMMExportType aType)
{
    // Must keep the enum's order from etPdf to etTxt, as the index is aType - etPdf: etOds gives 7
    // - 3 = 4, "ExportOds". The range test below keeps etPreview and etPrint from indexing outside
    // the array.
    static const char* const keys[]
        = { "ExportPdf", "ExportXls", "ExportHtml", "ExportOdt", "ExportOds", "ExportTxt" };
    if (aType < etPdf || aType > etTxt)
        return QString();
    return GetLangStr(QLatin1String(keys[aType - etPdf])) + QStringLiteral(";;All files (*)");
}

QString MmReportProposedName(const QString& aRootText, TMMExportType aType)
{
    // Types without an extension, such as etPrint, yield the bare name.
    return TmtHelperFiles::GetValidFileName(OneLine(aRootText), QStringLiteral(" "), true)
        + MmReportFileExt(aType);
}
