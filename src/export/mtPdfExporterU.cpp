#include "export/mtPdfExporterU.h"

#include "common/mtAppServicesU.h"
#include "export/mtPdfOutlineU.h"

#include "common/MyUtilsLang.h"
#include "model/map/TMindMap.h"
#include "platform/mtExceptions.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The document is laid out at 96 pixels per inch and drawn scaled to the
// writer's 300.
constexpr double kLayoutDpi = 96;
constexpr int kPdfDpi = 300;
constexpr double kMarginMm = 15;

// A place in the paginated document: page index and the top in layout pixels
// within the page's text area.
struct TPlace {
    int Page = 0;
    double X = 0, Y = 0;
};

struct TLinkArea {
    int Page = 0;
    QRectF Rect; // layout pixels within the page's text area
    QString Target;
};

struct THeading {
    int Level = 0;
    QString Text;
    TPlace Place;
};

// PDF user space (points, from the page's lower left) of a layout point.
struct TPageGeometry {
    double PageHeightPt = 0;
    double MarginLeftPt = 0;
    double MarginTopPt = 0;
    double X(double aPx) const { return MarginLeftPt + aPx * 72.0 / kLayoutDpi; }
    double Y(double aPx) const { return PageHeightPt - (MarginTopPt + aPx * 72.0 / kLayoutDpi); }
};

// Adds the outline and the links to the written file (rewritten in place).
void AddOutlineAndLinks(const QString& aFileName, const QList<THeading>& aHeadings,
    const QList<TLinkArea>& aLinks, const QHash<QString, TPlace>& aAnchors, const TPageGeometry& aGeo)
{
    const auto place = [&](const TPlace& aPlace) {
        return mtpdf::TPdfPlace { aPlace.Page, aGeo.Y(aPlace.Y) };
    };
    std::vector<mtpdf::TPdfBookmark> marks;
    marks.reserve(size_t(aHeadings.size()));
    for (const THeading& h : aHeadings)
        marks.push_back({ h.Level, h.Text.toStdString(), place(h.Place) });
    std::vector<mtpdf::TPdfLink> links;
    links.reserve(size_t(aLinks.size()));
    for (const TLinkArea& link : aLinks) {
        mtpdf::TPdfLink l;
        l.Page = link.Page;
        l.Left = aGeo.X(link.Rect.left());
        l.Bottom = aGeo.Y(link.Rect.bottom());
        l.Right = aGeo.X(link.Rect.right());
        l.Top = aGeo.Y(link.Rect.top());
        if (link.Target.startsWith(u'#')) {
            const auto it = aAnchors.constFind(link.Target.mid(1));
            if (it == aAnchors.constEnd())
                continue;
            l.Internal = true;
            l.Dest = place(*it);
        } else
            l.Uri = link.Target.toUtf8().toStdString();
        links.push_back(std::move(l));
    }
    if (!mtpdf::AddPdfOutlineAndLinks(QFile::encodeName(aFileName).toStdString(), marks, links))
        throw Exception(QStringLiteral("Cannot write the file %1").arg(aFileName));
}

} // namespace

QString TPdfExporter::GetFileTypeDesc() const { return GetLangStr(QStringLiteral("lngPdfFileDesc")); }

bool TPdfExporter::ExportToFile(const QString& aFileName)
{
    const TmmTopic* root = FMindMap ? FMindMap->GetRootTopic() : nullptr;
    const QString title = MmTopicTextOneLine(root, QStringLiteral(" "));
    const bool outline = !FExportOptions || FExportOptions->GenerateTOC;
    return MmWriteFileAtomically(aFileName, [&](const QString& aTmp) {
        MmWriteDocumentPdf(*FDoc, aTmp, title, outline);
        return true;
    });
}

void MmWriteDocumentPdf(
    const QTextDocument& aDoc, const QString& aFileName, const QString& aTitle, bool aOutline)
{
    std::unique_ptr<QTextDocument> doc(aDoc.clone());
    QImage layoutDevice(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int dpm = qRound(kLayoutDpi / 0.0254);
    layoutDevice.setDotsPerMeterX(dpm);
    layoutDevice.setDotsPerMeterY(dpm);
    doc->documentLayout()->setPaintDevice(&layoutDevice);

    const QPageLayout pageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    const QRectF paintMm = pageLayout.paintRect(QPageLayout::Millimeter);
    const QSizeF pagePx(paintMm.width() / 25.4 * kLayoutDpi, paintMm.height() / 25.4 * kLayoutDpi);
    doc->setDocumentMargin(0);
    doc->setPageSize(pagePx);
    // A picture wider than the page's text is shrunk to it, its aspect kept.
    if (ImtDocExportServices* styles = AppServices().DocExport)
        styles->FitPicturesToPageWidth(doc.get());

    QList<THeading> headings;
    QList<TLinkArea> links;
    QHash<QString, TPlace> anchors;
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const double pageH = pagePx.height();
    const auto placeOf = [&](double aX, double aY) {
        TPlace p;
        p.Page = int(aY / pageH);
        p.X = aX;
        p.Y = aY - p.Page * pageH;
        return p;
    };
    int prevLevel = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF br = layout->blockBoundingRect(b);
        const int level = b.blockFormat().headingLevel();
        // Consecutive headings of one level make one bookmark: "first: second".
        if (aOutline && level >= 2 && level <= 6 && level == prevLevel && !headings.isEmpty())
            headings.last().Text += QStringLiteral(": ") + b.text().simplified();
        else if (aOutline && level >= 2 && level <= 6)
            headings.append({ level, b.text().simplified(), placeOf(br.left(), br.top()) });
        prevLevel = level;
        const QTextLayout* tl = b.layout();
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat cf = frag.charFormat();
            const int start = frag.position() - b.position();
            const int end = start + frag.length();
            for (const QString& name : cf.anchorNames())
                if (!anchors.contains(name) && tl && tl->lineCount() > 0) {
                    const QTextLine line = tl->lineForTextPosition(start);
                    const double y = br.top() + (line.isValid() ? line.y() : 0);
                    anchors.insert(name, placeOf(br.left(), y));
                }
            if (!cf.isAnchor() || cf.anchorHref().isEmpty() || !tl)
                continue;
            for (int i = 0; i < tl->lineCount(); ++i) {
                const QTextLine line = tl->lineAt(i);
                const int ls = line.textStart(), le = ls + line.textLength();
                const int s = std::max(start, ls), e = std::min(end, le);
                if (s >= e)
                    continue;
                const double x1 = line.cursorToX(s), x2 = line.cursorToX(e);
                const TPlace p = placeOf(br.left(), br.top() + line.y());
                links.append(
                    { p.Page, QRectF(br.left() + std::min(x1, x2), p.Y, std::abs(x2 - x1), line.height()),
                        cf.anchorHref() });
            }
        }
    }

    {
        QPdfWriter writer(aFileName);
        writer.setResolution(kPdfDpi);
        writer.setPageLayout(pageLayout);
        writer.setTitle(aTitle);
        writer.setCreator(QCoreApplication::applicationName());
        QPainter painter;
        if (!painter.begin(&writer))
            throw Exception(QStringLiteral("Cannot write the file %1").arg(aFileName));
        const double scale = kPdfDpi / kLayoutDpi;
        const int pageCount = std::max(1, doc->pageCount());
        for (int page = 0; page < pageCount; ++page) {
            if (page > 0)
                writer.newPage();
            painter.save();
            painter.scale(scale, scale);
            const QRectF view(0, page * pageH, pagePx.width(), pageH);
            painter.translate(0, -view.top());
            QAbstractTextDocumentLayout::PaintContext ctx;
            // The layout draws every line that touches the clip: a line that
            // starts exactly where this page ends is the next page's, and
            // drawn here it would be text hidden at the foot of this page.
            ctx.clip = view.adjusted(0, 0.5, 0, -0.5);
            ctx.palette.setColor(QPalette::Text, Qt::black);
            painter.setClipRect(view);
            layout->draw(&painter, ctx);
            painter.restore();
        }
        painter.end();
    }

    TPageGeometry geo;
    geo.PageHeightPt = pageLayout.fullRect(QPageLayout::Point).height();
    geo.MarginLeftPt = pageLayout.margins(QPageLayout::Point).left();
    geo.MarginTopPt = pageLayout.margins(QPageLayout::Point).top();
    {
        try {
            AddOutlineAndLinks(aFileName, headings, links, anchors, geo);
        } catch (const std::exception& e) {
            throw Exception(QStringLiteral("Cannot add the bookmarks to %1: %2")
                                .arg(aFileName, QString::fromUtf8(e.what())));
        }
    }
}
