#include "export/mtPdfExporterU.h"

#include "common/mtAppServicesU.h"
#include "export/mtCheckedFileU.h"
#include "export/mtDocExportPartU.h"
#include "export/mtPdfOutlineU.h"
#include "export/mtPdfPageDeviceU.h"

#include "common/MyUtilsLang.h"
#include "kz/KzProgressU.h"
#include "model/map/TMindMap.h"
#include "platform/mtExceptions.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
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
#include <limits>
#include <memory>

// Named, not anonymous: the writer's state (declared in the header) holds these.
namespace mtpdfexp {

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
void AddOutlineAndLinksTo(const QString& aFileName, const QList<THeading>& aHeadings,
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

} // namespace mtpdfexp

using namespace mtpdfexp;

QString TPdfExporter::GetFileTypeDesc() const { return GetLangStr(QStringLiteral("lngPdfFileDesc")); }

void TPdfExporter::PrepareToWrite()
{
    TBaseTextDocExporter::PrepareToWrite();
    FTitle = MmTopicTextOneLine(FMindMap ? FMindMap->GetRootTopic() : nullptr, QStringLiteral(" "));
}

bool TPdfExporter::ExportToFile(const QString& aFileName)
{
    const bool outline = !FExportOptions || FExportOptions->GenerateTOC;
    return MmWriteFileAtomically(aFileName, [&](const QString& aTmp) {
        TmtPdfDocumentWriter writer(*FDoc, aTmp, FTitle, outline, aFileName);
        while (!writer.Step(std::numeric_limits<int>::max()))
            ;
        writer.AddOutlineAndLinks();
        return true;
    });
}

bool TPdfExporter::WriteFile(TKzProgressRun& aRun, const QString& aFileName)
{
    // The document is laid out and drawn a few pages at a time while the
    // window answers; the bookmarks are added on a worker (libqpdf only).
    const bool outline = !FExportOptions || FExportOptions->GenerateTOC;
    return MmWriteFileAtomically(aFileName, [&](const QString& aTmp) {
        TmtPdfDocumentWriter writer(*FDoc, aTmp, FTitle, outline, aFileName);
        aRun.InSlices([&](TKzProgress& aProgress) {
            const bool done = writer.Step(kSliceMs);
            aProgress.SetRange(writer.Progress().second);
            aProgress.SetPosition(writer.Progress().first);
            return done;
        });
        aRun.OnWorker([&](TKzProgress&) { writer.AddOutlineAndLinks(); });
        MmSyncFileOnWorker(aRun, aTmp);
        return true;
    });
}

namespace mtpdfexp {

// Keeps the text layout from laying out the rest of a document on its own
// timer (in ever larger steps): the writer lays it out block by block.
class TLayoutTimerStop : public QObject {
public:
    bool eventFilter(QObject*, QEvent* aEvent) override { return aEvent->type() == QEvent::Timer; }
};

} // namespace mtpdfexp

struct TmtPdfDocumentWriter::TState {
    QImage LayoutDevice { 1, 1, QImage::Format_ARGB32_Premultiplied };
    TLayoutTimerStop TimerStop;
    QPageLayout PageLayout;
    QSizeF PagePx;
    QList<THeading> Headings;
    QList<TLinkArea> Links;
    QHash<QString, TPlace> Anchors;
    QTextBlock Next; // the next block to measure
    int PrevLevel = 0;
    int Blocks = 0, BlocksDone = 0;
    int Pages = 0, PagesDone = 0;
    std::unique_ptr<TmtCheckedFile> File;
    std::unique_ptr<QPdfWriter> Writer;
    QPainter Painter;

    TPlace PlaceOf(double aX, double aY) const
    {
        TPlace p;
        p.Page = int(aY / PagePx.height());
        p.X = aX;
        p.Y = aY - p.Page * PagePx.height();
        return p;
    }
};

TmtPdfDocumentWriter::TmtPdfDocumentWriter(QTextDocument& aDoc, const QString& aFileName,
    const QString& aTitle, bool aOutline, const QString& aShownName)
    : FDoc(aDoc)
    , FFileName(aFileName)
    , FShownName(QDir::toNativeSeparators(aShownName.isEmpty() ? aFileName : aShownName))
    , FTitle(aTitle)
    , FOutline(aOutline)
    , S(std::make_unique<TState>())
{
    const int dpm = qRound(kLayoutDpi / 0.0254);
    S->LayoutDevice.setDotsPerMeterX(dpm);
    S->LayoutDevice.setDotsPerMeterY(dpm);
    FDoc.documentLayout()->setPaintDevice(&S->LayoutDevice);
    FDoc.documentLayout()->installEventFilter(&S->TimerStop);

    S->PageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    const QRectF paintMm = S->PageLayout.paintRect(QPageLayout::Millimeter);
    // Whole pixels: the layout counts in 64ths of a pixel and ends page n at
    // n times the page height it rounded, so a fractional height drifts away
    // from where the pages are cut below (a pixel in about 140 pages), and a
    // line moved to the top of a page would be drawn at the foot of the page
    // before as well.
    S->PagePx = QSizeF(
        std::floor(paintMm.width() / 25.4 * kLayoutDpi), std::floor(paintMm.height() / 25.4 * kLayoutDpi));
    FDoc.setDocumentMargin(0);
    FDoc.setPageSize(S->PagePx);
    // A picture wider than the page's text is shrunk to it, its aspect kept.
    if (ImtDocExportServices* styles = AppServices().DocExport)
        styles->FitPicturesToPageWidth(&FDoc);
    S->Next = FDoc.begin();
    S->Blocks = FDoc.blockCount();
}

TmtPdfDocumentWriter::~TmtPdfDocumentWriter()
{
    if (S->Painter.isActive())
        S->Painter.end();
    FDoc.documentLayout()->removeEventFilter(&S->TimerStop);
    FDoc.documentLayout()->setPaintDevice(nullptr);
}

std::pair<qint64, qint64> TmtPdfDocumentWriter::Progress() const
{
    // Measuring a block and drawing a page weigh about the same.
    const qint64 pages = S->Pages > 0 ? S->Pages : std::max(1, S->Blocks / 40);
    return { S->BlocksDone + S->PagesDone, S->Blocks + pages };
}

// Lays out aBlock and notes its heading, its anchors and its links.
void TmtPdfDocumentWriter::MeasureBlock(const QTextBlock& aBlock)
{
    QAbstractTextDocumentLayout* layout = FDoc.documentLayout();
    const QRectF br = layout->blockBoundingRect(aBlock);
    const int level = aBlock.blockFormat().headingLevel();
    // Consecutive headings of one level make one bookmark: "first: second".
    if (FOutline && level >= 2 && level <= 6 && level == S->PrevLevel && !S->Headings.isEmpty())
        S->Headings.last().Text += QStringLiteral(": ") + MmHeadingText(aBlock);
    else if (FOutline && level >= 2 && level <= 6)
        S->Headings.append({ level, MmHeadingText(aBlock), S->PlaceOf(br.left(), br.top()) });
    S->PrevLevel = level;
    const QTextLayout* tl = aBlock.layout();
    for (auto it = aBlock.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const QTextCharFormat cf = frag.charFormat();
        const int start = frag.position() - aBlock.position();
        const int end = start + frag.length();
        for (const QString& name : cf.anchorNames())
            if (!S->Anchors.contains(name) && tl && tl->lineCount() > 0) {
                const QTextLine line = tl->lineForTextPosition(start);
                const double y = br.top() + (line.isValid() ? line.y() : 0);
                S->Anchors.insert(name, S->PlaceOf(br.left(), y));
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
            const TPlace p = S->PlaceOf(br.left(), br.top() + line.y());
            S->Links.append(
                { p.Page, QRectF(br.left() + std::min(x1, x2), p.Y, std::abs(x2 - x1), line.height()),
                    cf.anchorHref() });
        }
    }
}

void TmtPdfDocumentWriter::StartDrawing()
{
    S->Pages = std::max(1, FDoc.pageCount());
    S->File = std::make_unique<TmtCheckedFile>(FFileName);
    if (!S->File->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(
            QStringLiteral("Cannot write the file %1: %2").arg(FShownName, S->File->errorString()));
    S->Writer = std::make_unique<QPdfWriter>(S->File.get());
    S->Writer->setResolution(kPdfDpi);
    S->Writer->setPageLayout(S->PageLayout);
    S->Writer->setTitle(FTitle);
    S->Writer->setCreator(QCoreApplication::applicationName());
    if (!S->Painter.begin(S->Writer.get()))
        throw Exception(QStringLiteral("Cannot write the file %1").arg(FShownName));
}

void TmtPdfDocumentWriter::DrawPage(int aPage)
{
    const double scale = kPdfDpi / kLayoutDpi;
    const double pageH = S->PagePx.height();
    // A page cannot be started once the file failed (the disk full): said
    // with the file's reason, and no page more is drawn.
    if (aPage > 0 && !S->Writer->newPage())
        throw Exception(QStringLiteral("Cannot write the file %1: %2")
                            .arg(FShownName,
                                !S->File->Failure().isEmpty()
                                    ? S->File->Failure()
                                    : QStringLiteral("page %1 could not be started").arg(aPage + 1)));
    S->Painter.save();
    S->Painter.scale(scale, scale);
    const QRectF view(0, aPage * pageH, S->PagePx.width(), pageH);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = view;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    {
        // The layout draws more than the page's own lines (see
        // TmtPdfPageDevice): the device writes each line on one page only.
        TmtPdfPageDevice page(S->Painter, S->PagePx, int(kLayoutDpi));
        QPainter onPage(&page);
        onPage.translate(0, -view.top());
        FDoc.documentLayout()->draw(&onPage, ctx);
        onPage.end();
    }
    S->Painter.restore();
}

bool TmtPdfDocumentWriter::Step(int aBudgetMs)
{
    QElapsedTimer clock;
    clock.start();
    do {
        if (S->Next.isValid()) {
            MeasureBlock(S->Next);
            S->Next = S->Next.next();
            ++S->BlocksDone;
            continue;
        }
        if (!S->Writer)
            StartDrawing();
        if (S->PagesDone < S->Pages) {
            DrawPage(S->PagesDone++);
            continue;
        }
        Finish();
        return true;
    } while (clock.elapsed() < aBudgetMs);
    return false;
}

void TmtPdfDocumentWriter::Finish()
{
    const bool ended = !S->Painter.isActive() || S->Painter.end();
    QString failure = S->File->Finish();
    if (failure.isEmpty() && !ended)
        failure = QStringLiteral("the PDF could not be finished");
    if (!failure.isEmpty())
        throw Exception(QStringLiteral("Cannot write the file %1: %2").arg(FShownName, failure));
}

void TmtPdfDocumentWriter::AddOutlineAndLinks()
{
    TPageGeometry geo;
    geo.PageHeightPt = S->PageLayout.fullRect(QPageLayout::Point).height();
    geo.MarginLeftPt = S->PageLayout.margins(QPageLayout::Point).left();
    geo.MarginTopPt = S->PageLayout.margins(QPageLayout::Point).top();
    try {
        AddOutlineAndLinksTo(FFileName, S->Headings, S->Links, S->Anchors, geo);
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Cannot add the bookmarks to %1: %2")
                            .arg(FShownName, QString::fromUtf8(e.what())));
    }
}

void MmWriteDocumentPdf(
    const QTextDocument& aDoc, const QString& aFileName, const QString& aTitle, bool aOutline)
{
    std::unique_ptr<QTextDocument> doc(aDoc.clone());
    TmtPdfDocumentWriter writer(*doc, aFileName, aTitle, aOutline);
    while (!writer.Step(std::numeric_limits<int>::max()))
        ;
    writer.AddOutlineAndLinks();
}
