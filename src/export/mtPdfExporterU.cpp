#include "export/mtPdfExporterU.h"

#include "common/MyUtilsLang.h"
#include "model/TMindMap.h"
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

// qpdf 11: its smart pointers are std::shared_ptr, without the transition warning.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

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

QPDFObjectHandle Dest(
    const std::vector<QPDFObjectHandle>& aPages, const TPlace& aPlace, const TPageGeometry& aGeo)
{
    QPDFObjectHandle d = QPDFObjectHandle::newArray();
    d.appendItem(aPages[size_t(aPlace.Page)]);
    d.appendItem(QPDFObjectHandle::newName("/XYZ"));
    d.appendItem(QPDFObjectHandle::newNull());
    d.appendItem(QPDFObjectHandle::newReal(aGeo.Y(aPlace.Y), 2));
    d.appendItem(QPDFObjectHandle::newNull());
    return d;
}

// Adds the outline and the links to the written file (rewritten in place).
void AddOutlineAndLinks(const QString& aFileName, const QList<THeading>& aHeadings,
    const QList<TLinkArea>& aLinks, const QHash<QString, TPlace>& aAnchors, const TPageGeometry& aGeo)
{
    const QByteArray path = QFile::encodeName(aFileName);
    QPDF pdf;
    pdf.processFile(path.constData());
    const std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
    if (pages.empty())
        return;
    QPDFObjectHandle root = pdf.getRoot();
    // Qt's writer links every anchor as a web address, "#name" too; its link
    // annotations are replaced by ours.
    for (QPDFObjectHandle page : pages) {
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray())
            continue;
        QPDFObjectHandle kept = QPDFObjectHandle::newArray();
        for (int i = 0; i < annots.getArrayNItems(); ++i) {
            QPDFObjectHandle a = annots.getArrayItem(i);
            if (!(a.isDictionary() && a.getKey("/Subtype").isName()
                    && a.getKey("/Subtype").getName() == "/Link"))
                kept.appendItem(a);
        }
        page.replaceKey("/Annots", kept);
    }

    if (!aHeadings.isEmpty()) {
        QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
        // Open nodes by level (index 0: the outline root); a node's parent is
        // the nearest open node of a smaller level.
        struct TNode {
            QPDFObjectHandle Obj;
            QPDFObjectHandle Last;
            int Count = 0;
        };
        std::array<TNode, 8> open;
        std::array<bool, 8> isOpen {};
        open[0].Obj = outlines;
        isOpen[0] = true;
        const auto appendChild = [](TNode& aParent, QPDFObjectHandle aChild) {
            aChild.replaceKey("/Parent", aParent.Obj);
            if (aParent.Last.isInitialized() && !aParent.Last.isNull()) {
                aParent.Last.replaceKey("/Next", aChild);
                aChild.replaceKey("/Prev", aParent.Last);
            } else
                aParent.Obj.replaceKey("/First", aChild);
            aParent.Obj.replaceKey("/Last", aChild);
            aParent.Last = aChild;
        };
        for (const THeading& h : aHeadings) {
            if (h.Place.Page < 0 || size_t(h.Place.Page) >= pages.size())
                continue;
            QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(h.Text.toStdString()));
            item.replaceKey("/Dest", Dest(pages, h.Place, aGeo));
            int parent = h.Level - 1;
            while (parent > 0 && !isOpen[size_t(parent)])
                --parent;
            appendChild(open[size_t(parent)], item);
            for (int l = 0; l <= parent; ++l)
                if (isOpen[size_t(l)])
                    ++open[size_t(l)].Count;
            open[size_t(h.Level)] = TNode { item, QPDFObjectHandle(), 0 };
            isOpen[size_t(h.Level)] = true;
            for (size_t l = size_t(h.Level) + 1; l < open.size(); ++l)
                isOpen[l] = false;
        }
        // Counts: the number of visible descendants (all open).
        std::function<int(QPDFObjectHandle)> count = [&](QPDFObjectHandle aNode) {
            int n = 0;
            for (QPDFObjectHandle k = aNode.getKey("/First"); k.isDictionary(); k = k.getKey("/Next"))
                n += 1 + count(k);
            if (n > 0)
                aNode.replaceKey("/Count", QPDFObjectHandle::newInteger(n));
            return n;
        };
        count(outlines);
        root.replaceKey("/Outlines", outlines);
        root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    }

    for (const TLinkArea& link : aLinks) {
        if (link.Page < 0 || size_t(link.Page) >= pages.size())
            continue;
        QPDFObjectHandle annot = QPDFObjectHandle::newDictionary();
        annot.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
        annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
        QPDFObjectHandle rect = QPDFObjectHandle::newArray();
        rect.appendItem(QPDFObjectHandle::newReal(aGeo.X(link.Rect.left()), 2));
        rect.appendItem(QPDFObjectHandle::newReal(aGeo.Y(link.Rect.bottom()), 2));
        rect.appendItem(QPDFObjectHandle::newReal(aGeo.X(link.Rect.right()), 2));
        rect.appendItem(QPDFObjectHandle::newReal(aGeo.Y(link.Rect.top()), 2));
        annot.replaceKey("/Rect", rect);
        QPDFObjectHandle border = QPDFObjectHandle::newArray();
        for (int i = 0; i < 3; ++i)
            border.appendItem(QPDFObjectHandle::newInteger(0));
        annot.replaceKey("/Border", border);
        if (link.Target.startsWith(u'#')) {
            const auto it = aAnchors.constFind(link.Target.mid(1));
            if (it == aAnchors.constEnd() || it->Page < 0 || size_t(it->Page) >= pages.size())
                continue;
            annot.replaceKey("/Dest", Dest(pages, *it, aGeo));
        } else {
            QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
            action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
            action.replaceKey("/URI", QPDFObjectHandle::newString(link.Target.toUtf8().toStdString()));
            annot.replaceKey("/A", action);
        }
        QPDFObjectHandle page = pages[size_t(link.Page)];
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray()) {
            annots = QPDFObjectHandle::newArray();
            page.replaceKey("/Annots", annots);
        }
        annots.appendItem(pdf.makeIndirectObject(annot));
    }

    const QByteArray out = path + ".qpdf";
    {
        QPDFWriter w(pdf, out.constData());
        w.write();
    }
    if (std::rename(out.constData(), path.constData()) != 0) {
        std::remove(out.constData());
        throw Exception(QStringLiteral("Cannot write the file %1").arg(aFileName));
    }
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
    if (DocExportHooks().FitPicturesToPageWidth)
        DocExportHooks().FitPicturesToPageWidth(doc.get());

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
            ctx.clip = view;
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
