// The end-to-end helper.
//   brc_e2e_check [--shape] [--lines] map.vbrk [expected-tree]
//     reads a map file with the storage reader and prints its topic tree as
//     "caption(child,child(...))", then one line per relationship line,
//     "source->target: caption". With --shape the captions are printed as
//     "*", with --lines a caption's lines are joined by "/" (by a blank
//     otherwise); with an expected text as the last argument the exit code
//     says whether the printed tree equals it (0: equal, 1: different, 2:
//     unreadable).
//   brc_e2e_check --make map.vbrk
//     writes the session's starting map: "Root" with "Alpha" (filled cyan) and
//     "Beta", and a magenta relationship line from Alpha to Beta.
//   brc_e2e_check --make-caption map.vbrk lines
//     writes the same map, Alpha's caption "Alpha" followed by that many
//     lines "Line N: the quick brown fox jumps over the lazy dog" (N from 1),
//     with plain fills (Alpha shows in its cyan wherever it is scrolled,
//     selected or not).
//   brc_e2e_check --make-filled map.vbrk
//     writes "Root" with "Alpha" (filled cyan) and "Beta" (filled magenta),
//     plain fills (no gradient) and no relationship line.
//   brc_e2e_check --make-large map.vbrk count
//     writes a map of count topics (4 levels, "Topic 1" and on) whose topics
//     all lie to the right of and below the page stored with it, as a map
//     written by another program may; the last topic, filled orange
//     (FF8000), is printed.
//   brc_e2e_check --make-parts map.vbrk file
//     writes a map for the pop-up panels: "Root" with "Alpha" (filled cyan,
//     two hyperlinks and the file attached) and "Beta" (filled magenta).
//   brc_e2e_check --make-docs map.vbrk
//     writes a map for the document editor's keys: "Root" with "Alpha"
//     (filled cyan), whose document holds "Before" and a paragraph of
//     40,001 characters (longer than the editor takes: it is shown
//     read-only), and "Beta" (filled magenta, one hyperlink), whose document
//     reads "Short".
//   brc_e2e_check --make-counted map.vbrk
//     writes a map for the word counts drawn at topics: "Root" with "Alpha"
//     (filled cyan), whose document reads "Alpha has three" and counts 3
//     words, and "Beta" (filled magenta), whose document reads "Short" and
//     counts 1 word (5 characters).
//   brc_e2e_check --make-outline file.docx
//     writes a Word document of two headings ("Chapter", with "Section"
//     below it) and a paragraph under each.
//   brc_e2e_check --export-text map.vbrk out.txt
//     writes the whole map as the program's plain-text export does (File >
//     Export > Plain Text of the whole map), for comparing a saved map with
//     what the program exported from it before the save.
//   brc_e2e_check --parts map.vbrk
//     prints one line per topic (pre-order): "caption | notes: text | links:
//     N | attachments: M" (the notes' plain text with line breaks as spaces).
//   brc_e2e_check --bounds RRGGBB [tolerance]
//     grabs the screen and prints "left top right bottom" of all pixels of
//     that colour (within the tolerance, the sum of the three channels'
//     differences, 39 when not given); exit code 1 when none.
//   brc_e2e_check --ink RRGGBB
//     grabs the screen and prints how many dark pixels (text) lie within the
//     bounds of all pixels of that colour; exit code 1 when there are none.
//   brc_e2e_check --rows RRGGBB
//     grabs the screen and prints "box left top right bottom" of all pixels
//     of that colour, then one line "row top bottom left right" per row of
//     text (a run of pixel rows with dark pixels) within that box, top down;
//     exit code 1 when the colour is not on the screen.
//   brc_e2e_check --locate RRGGBB
//     grabs the screen of the X display and prints "x y" of a pixel of that
//     colour (the middle one of all close matches); exit code 1 when none
//     (the screen is then saved to the file BRC_E2E_SHOT names, when set).
//   brc_e2e_check --shot file.png
//     saves a picture of the X display's screen.
//   brc_e2e_check --doc map.vbrk caption
//     prints the plain text of the document of the topic with that caption
//     (exit code 1 when it has none).
//   brc_e2e_check --doc-listed map.vbrk caption
//     the same, each paragraph on a line of its own as "<list>|<text>", the
//     list "bullet", "number" or "-" (none).
//   brc_e2e_check --locate-glyph HEX
//     grabs the screen of the X display and prints "x y" of the middle of the
//     first place (row by row) that shows the program's icon of that code
//     point (black, as its toolbars draw an enabled command, at any size from
//     10 to 48 pixels); exit code 1 when none (the screen is then saved to
//     the file BRC_E2E_SHOT names, when set).
//   brc_e2e_check --doc-fonts map.vbrk caption
//     prints the same document's pieces of text one to a line, each with the
//     font it is written in: "family|points|text".
//   brc_e2e_check --links map.vbrk caption
//     prints the addresses of the hyperlinks of the topic with that caption,
//     one to a line (exit code 2 when no topic has that caption).

#include "export/mtBaseExporterU.h"
#include "export/mtNewExportMgrU.h"
#include "model/commands/mmExtraLinkCommandsU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/TmmTopicAttachments.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/types/mtIconFontImageListU.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/mmXmlStorerU.h"

#include "MapGenerator.h"
#include "mmDocxTestBuilder.h"

#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <vector>

namespace {

// The joint of a caption's lines.
QChar gLineJoint = u' ';

QString Caption(const TmmTopic* aTopic) { return aTopic->GetText().join(gLineJoint).trimmed(); }

QString Tree(const TmmTopic* aTopic, bool aShape)
{
    QString s = aShape ? QStringLiteral("*") : Caption(aTopic);
    QStringList kids;
    for (const TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling())
        kids << Tree(c, aShape);
    if (!kids.isEmpty())
        s += QLatin1Char('(') + kids.join(QLatin1Char(',')) + QLatin1Char(')');
    return s;
}

// A main topic on the right, appended through the model's own command.
TmmTopic* AddMainTopic(TMindMap& aMap, const QString& aText)
{
    auto cmd = std::make_unique<TmmAddNewTopicCmd>(aMap.GetRootTopic(), nullptr, msRight, aText);
    TmmTopic* t = cmd->GetNewTopic();
    return aMap.ExecuteCommand(std::move(cmd)) ? t : nullptr;
}

// aCaptionLines: the lines of Alpha's caption after its first, "Alpha".
int Make(const QString& aFile, int aCaptionLines = 0)
{
    TMindMap map(true, true);
    TmmTopic* alpha = nullptr;
    TmmTopic* beta = nullptr;
    {
        TmtUpdateScope scope(&map);
        map.AddRootTopic()->SetShapeText(QStringLiteral("Root"));
        alpha = AddMainTopic(map, QStringLiteral("Alpha"));
        beta = AddMainTopic(map, QStringLiteral("Beta"));
        if (!alpha || !beta)
            return 2;
        alpha->SetBgColor(0xFF00FFFFu);
        if (aCaptionLines > 0) {
            QString caption = QStringLiteral("Alpha");
            for (int n = 1; n <= aCaptionLines; ++n)
                caption += QStringLiteral("\nLine %1: the quick brown fox jumps over the lazy dog").arg(n);
            alpha->SetShapeText(caption);
            map.SetGraidentType(gtNone);
        }
    }
    // The line joins the topics where the layout put them.
    map.ReArrangeTopLevelTopicsFully();
    map.FlushArrangements();
    {
        TmtUpdateScope scope(&map);
        auto cmd = std::make_unique<TmmAddExtraLinkCmd>(alpha, beta, QString(), tdtNone, eltBezier);
        TmmExtraLink* line = cmd->GetLink();
        if (!map.ExecuteCommand(std::move(cmd)))
            return 2;
        line->SetColor(0xFFFF00FFu);
        line->SetLineWidth(4);
        line->CalcDefaultPoints();
    }
    TmmXmlStorer storer;
    return storer.SaveToFile(&map, aFile, 3) ? 0 : 2;
}

// "Root" with "Alpha" (filled cyan) and "Beta" (filled magenta), laid out
// and written to aFile; aMore adds to them first (false: nothing written).
int MakeColoured(const QString& aFile, const std::function<bool(TMindMap&, TmmTopic*, TmmTopic*)>& aMore)
{
    TMindMap map(true, true);
    {
        TmtUpdateScope scope(&map);
        map.AddRootTopic()->SetShapeText(QStringLiteral("Root"));
        TmmTopic* alpha = AddMainTopic(map, QStringLiteral("Alpha"));
        TmmTopic* beta = AddMainTopic(map, QStringLiteral("Beta"));
        if (!alpha || !beta)
            return 2;
        alpha->SetBgColor(0xFF00FFFFu);
        beta->SetBgColor(0xFFFF00FFu);
        if (!aMore(map, alpha, beta))
            return 2;
    }
    map.ReArrangeTopLevelTopicsFully();
    map.FlushArrangements();
    TmmXmlStorer storer;
    return storer.SaveToFile(&map, aFile, 3) ? 0 : 2;
}

int MakeFilled(const QString& aFile)
{
    return MakeColoured(aFile, [](TMindMap& aMap, TmmTopic*, TmmTopic*) {
        aMap.SetGraidentType(gtNone);
        return true;
    });
}

int MakeLarge(const QString& aFile, int aCount)
{
    if (aCount < 2)
        return 2;
    const std::unique_ptr<TMindMap> map = brc::bench::GenerateBalancedMap(aCount, 4);
    const QString lastCaption = QStringLiteral("Topic %1").arg(aCount - 1);
    TmmTopic* last = nullptr;
    for (qsizetype i = 0; i < map->GetGlyphList()->Count() && !last; ++i)
        if (auto* t = dynamic_cast<TmmTopic*>(map->GetGlyphList()->Items(i)); t && Caption(t) == lastCaption)
            last = t;
    if (!last)
        return 2;
    {
        TmtUpdateScope scope(map.get());
        last->SetBgColor(0xFFFF8000u);
        map->GetChangedTypes().Exclude(ustNeedRecalcPageSize);
    }
    // The page stays; the content moves off it.
    map->MoveOrigin(map->GetPageWidth() * 2, map->GetPageHeight() * 2);
    TmmXmlStorer storer;
    if (!storer.SaveToFile(map.get(), aFile, 3))
        return 2;
    std::printf("%s\n", qPrintable(lastCaption));
    return 0;
}

int MakeParts(const QString& aFile, const QString& aAttach)
{
    return MakeColoured(aFile, [&aAttach](TMindMap&, TmmTopic* alpha, TmmTopic*) {
        alpha->AddHyperlink(QStringLiteral("https://example.org/one"), QStringLiteral("One"), false);
        alpha->AddHyperlink(QStringLiteral("https://example.org/two"), QStringLiteral("Two"), false);
        return alpha->Attachments().AddAttachment(QString(), aAttach);
    });
}

int MakeDocs(const QString& aFile)
{
    TMindMap map(true, true);
    {
        TmtUpdateScope scope(&map);
        map.AddRootTopic()->SetShapeText(QStringLiteral("Root"));
        TmmTopic* alpha = AddMainTopic(map, QStringLiteral("Alpha"));
        TmmTopic* beta = AddMainTopic(map, QStringLiteral("Beta"));
        if (!alpha || !beta)
            return 2;
        alpha->SetBgColor(0xFF00FFFFu);
        beta->SetBgColor(0xFFFF00FFu);
        beta->AddHyperlink(QStringLiteral("https://example.org/beta"), QStringLiteral("Beta's page"), false);
        const QByteArray tens = QByteArray("abcdefghij").repeated(4000);
        const QByteArray docs[]
            = { "<rvxml version=\"1\"><p><t>Before</t></p><p><t>" + tens + "k</t></p></rvxml>",
                  "<rvxml version=\"1\"><p><t>Short</t></p></rvxml>" };
        TmmTopic* topics[] = { alpha, beta };
        for (int i = 0; i < 2; ++i) {
            topics[i]->Document().EnsureDocContentObjectIsCreated();
            *topics[i]->Document().GetDocContent() = docs[i];
        }
    }
    map.ReArrangeTopLevelTopicsFully();
    map.FlushArrangements();
    TmmXmlStorer storer;
    return storer.SaveToFile(&map, aFile, 3) ? 0 : 2;
}

int MakeCounted(const QString& aFile)
{
    TMindMap map(true, true);
    {
        TmtUpdateScope scope(&map);
        map.AddRootTopic()->SetShapeText(QStringLiteral("Root"));
        TmmTopic* alpha = AddMainTopic(map, QStringLiteral("Alpha"));
        TmmTopic* beta = AddMainTopic(map, QStringLiteral("Beta"));
        if (!alpha || !beta)
            return 2;
        alpha->SetBgColor(0xFF00FFFFu);
        beta->SetBgColor(0xFFFF00FFu);
        struct TCounted {
            TmmTopic* Topic;
            QByteArray Text;
            int Words;
        };
        for (const TCounted& c :
            { TCounted { alpha, "Alpha has three", 3 }, TCounted { beta, "Short", 1 } }) {
            c.Topic->Document().EnsureDocContentObjectIsCreated();
            *c.Topic->Document().GetDocContent()
                = "<rvxml version=\"1\"><p><t>" + c.Text + "</t></p></rvxml>";
            c.Topic->Document().SetDocWordCount(c.Words);
            c.Topic->Document().SetDocCharCount(int(c.Text.size()));
        }
    }
    map.ReArrangeTopLevelTopicsFully();
    map.FlushArrangements();
    TmmXmlStorer storer;
    return storer.SaveToFile(&map, aFile, 3) ? 0 : 2;
}

int MakeOutline(const QString& aFile)
{
    TDocxTestBuilder d;
    d.Styles = TDocxTestBuilder::HeadingStyles();
    d.Body = TDocxTestBuilder::H(1, QStringLiteral("Chapter")) + TDocxTestBuilder::P(QStringLiteral("Text"))
        + TDocxTestBuilder::H(2, QStringLiteral("Section")) + TDocxTestBuilder::P(QStringLiteral("More"));
    d.Save(aFile);
    return QFileInfo(aFile).size() > 0 ? 0 : 2;
}

void PrintParts(const TmmTopic* aTopic)
{
    const TmmHyperlinkList* links = aTopic->GetHyperlinkList();
    const TmmAttachList* attached = aTopic->Attachments().GetAttachList();
    QString notes = aTopic->GetExtraNotesText().simplified();
    std::printf("%s | notes: %s | links: %d | attachments: %d\n", qPrintable(Caption(aTopic)),
        qPrintable(notes), links ? int(links->Count()) : 0, attached ? int(attached->Count()) : 0);
    for (const TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling())
        PrintParts(c);
}

// The pixels of the screen within aTolerance of the colour RRGGBB (the sum of
// the channels' differences).
std::vector<QPoint> ScreenPixels(const QString& aColour, QImage* aShot, int aTolerance = 39)
{
    bool ok = false;
    const uint rgb = aColour.toUInt(&ok, 16);
    QScreen* screen = QGuiApplication::primaryScreen();
    std::vector<QPoint> hits;
    if (!ok || !screen)
        return hits;
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            if (std::abs(qRed(line[x]) - r) + std::abs(qGreen(line[x]) - g) + std::abs(qBlue(line[x]) - b)
                <= aTolerance)
                hits.emplace_back(x, y);
    }
    if (aShot)
        *aShot = shot;
    return hits;
}

// The bounding box of aPoints (not empty).
QRect BoxOf(const std::vector<QPoint>& aPoints)
{
    QRect box(aPoints.front(), aPoints.front());
    for (const QPoint& p : aPoints)
        box |= QRect(p, p);
    return box;
}

int Bounds(const QString& aColour, int aTolerance)
{
    const std::vector<QPoint> hits = ScreenPixels(aColour, nullptr, aTolerance);
    if (hits.empty())
        return 1;
    const QRect box = BoxOf(hits);
    std::printf("%d %d %d %d\n", box.left(), box.top(), box.right(), box.bottom());
    return 0;
}

int Ink(const QString& aColour)
{
    QImage shot;
    const std::vector<QPoint> hits = ScreenPixels(aColour, &shot);
    if (hits.empty())
        return 1;
    const QRect box = BoxOf(hits);
    int dark = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = box.left(); x <= box.right(); ++x)
            dark += qRed(line[x]) + qGreen(line[x]) + qBlue(line[x]) < 150 ? 1 : 0;
    }
    std::printf("%d\n", dark);
    return dark > 0 ? 0 : 1;
}

int Rows(const QString& aColour)
{
    QImage shot;
    const std::vector<QPoint> hits = ScreenPixels(aColour, &shot);
    if (hits.empty())
        return 1;
    const QRect box = BoxOf(hits);
    std::printf("box %d %d %d %d\n", box.left(), box.top(), box.right(), box.bottom());
    QRect row;
    const auto flush = [&row] {
        if (!row.isNull())
            std::printf("row %d %d %d %d\n", row.top(), row.bottom(), row.left(), row.right());
        row = QRect();
    };
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        int left = -1, right = -1;
        for (int x = box.left(); x <= box.right(); ++x)
            if (qRed(line[x]) + qGreen(line[x]) + qBlue(line[x]) < 150) {
                if (left < 0)
                    left = x;
                right = x;
            }
        if (left < 0)
            flush();
        else
            row = row.isNull() ? QRect(QPoint(left, y), QPoint(right, y))
                               : row | QRect(QPoint(left, y), QPoint(right, y));
    }
    flush();
    return 0;
}

int Locate(const QString& aColour)
{
    QImage shot;
    const std::vector<QPoint> hits = ScreenPixels(aColour, &shot);
    if (hits.empty()) {
        // What the screen showed, for the session's report.
        if (const QByteArray shotFile = qgetenv("BRC_E2E_SHOT"); !shotFile.isEmpty())
            shot.save(QString::fromLocal8Bit(shotFile));
        return 1;
    }
    const QPoint p = hits[hits.size() / 2];
    std::printf("%d %d\n", p.x(), p.y());
    return 0;
}

// How PrintDocument prints: the plain text; or each paragraph on a line of
// its own as "<alignment>|<text>", the alignment l, c, r, j (justified) or d
// (distributed); or as "<list>|<text>", the list "bullet", "number" or "-";
// or the pieces of text one to a line as "family|points|text".
enum class TDocPrint { Plain, Aligned, Listed, Fonts };

int ExportText(const QString& aFile, const QString& aOut)
{
    TmmXmlStorer storer;
    const std::unique_ptr<TMindMap> map = storer.LoadFromFile(aFile, QString());
    if (!map)
        return 2;
    TmtGlyphList list(map.get(), false);
    map->GetTopLevelTopicList(&list, 0);
    std::vector<TmmTopic*> tops;
    for (qsizetype i = 0; i < list.Count(); ++i)
        tops.push_back(static_cast<TmmTopic*>(list.Items(i)));
    std::unique_ptr<TBaseExporter> exporter = TNewExportMgr::GetInst().CreateExporter(netText, map.get());
    std::unique_ptr<TBaseExportOptions> options = exporter->CreateExportOptionsObject();
    return exporter->PerformExport(tops, aOut, true, options.get()) ? 0 : 2;
}

// The addresses of the hyperlinks of the topic captioned aCaption, one a line.
int PrintLinks(const QString& aFile, const QString& aCaption)
{
    TmmXmlStorer storer;
    const std::unique_ptr<TMindMap> map = storer.LoadFromFile(aFile, QString());
    for (qsizetype i = 0; map && i < map->GetGlyphList()->Count(); ++i) {
        auto* t = dynamic_cast<TmmTopic*>(map->GetGlyphList()->Items(i));
        if (!t || Caption(t) != aCaption)
            continue;
        const TmmHyperlinkList* links = t->GetHyperlinkList();
        for (qsizetype k = 0; links && k < links->Count(); ++k)
            std::printf("%s\n", qPrintable(links->Items(k)->Url()));
        return 0;
    }
    return 2;
}

int PrintDocument(const QString& aFile, const QString& aCaption, TDocPrint aHow = TDocPrint::Plain)
{
    TmmXmlStorer storer;
    const std::unique_ptr<TMindMap> map = storer.LoadFromFile(aFile, QString());
    for (qsizetype i = 0; map && i < map->GetGlyphList()->Count(); ++i) {
        auto* t = dynamic_cast<TmmTopic*>(map->GetGlyphList()->Items(i));
        if (!t || Caption(t) != aCaption || !t->Document().GetDocContent())
            continue;
        QTextDocument doc;
        if (!TmmDocXml::Read(*t->Document().GetDocContent(), &doc).Ok)
            return 2;
        if (aHow == TDocPrint::Fonts) {
            for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
                for (auto it = b.begin(); !it.atEnd(); ++it) {
                    const QTextCharFormat f = it.fragment().charFormat();
                    const QFont font = f.font();
                    std::printf("%s|%g|%s\n", qPrintable(font.family()), font.pointSizeF(),
                        qPrintable(it.fragment().text()));
                }
            return 0;
        }
        if (aHow == TDocPrint::Plain) {
            std::printf("%s\n", qPrintable(doc.toPlainText()));
            return 0;
        }
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            if (aHow == TDocPrint::Listed) {
                const QTextList* list = b.textList();
                const char* kind = !list                                     ? "-"
                    : list->format().style() <= QTextListFormat::ListDecimal ? "number"
                                                                             : "bullet";
                std::printf("%s|%s\n", kind, qPrintable(b.text()));
                continue;
            }
            const Qt::Alignment h = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
            const char a = b.blockFormat().boolProperty(TmmDocXml::kDistributeProperty) ? 'd'
                : (h & Qt::AlignJustify)                                                ? 'j'
                : (h & Qt::AlignHCenter)                                                ? 'c'
                : (h & (Qt::AlignRight | Qt::AlignTrailing))                            ? 'r'
                                                                                        : 'l';
            std::printf("%c|%s\n", a, qPrintable(b.text()));
        }
        return 0;
    }
    return 1;
}

// Where the screen shows the icon aCode as the program draws it (its glyph in
// black): every fully inked pixel of the glyph dark on the screen and every
// untouched one light, at one of the sizes a toolbar may use.
int LocateGlyph(int aCode)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 2;
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const auto sum = [&shot](int x, int y) {
        const QRgb c = reinterpret_cast<const QRgb*>(shot.constScanLine(y))[x];
        return qRed(c) + qGreen(c) + qBlue(c);
    };
    for (int size = 10; size <= 48; ++size) {
        const QImage glyph = TmtIconFontImageList::RenderGlyph(
            aCode, clBlack, size, QString::fromLatin1(IconFontDesktopName));
        std::vector<QPoint> ink;
        std::vector<QPoint> paper;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x) {
                const int alpha = qAlpha(glyph.pixel(x, y));
                if (alpha >= 250)
                    ink.emplace_back(x, y);
                else if (alpha == 0)
                    paper.emplace_back(x, y);
            }
        if (ink.size() < 8)
            continue;
        for (int y = 0; y + size <= shot.height(); ++y)
            for (int x = 0; x + size <= shot.width(); ++x) {
                const auto dark = [&](const QPoint& p) { return sum(x + p.x(), y + p.y()) < 200; };
                const auto light = [&](const QPoint& p) { return sum(x + p.x(), y + p.y()) > 450; };
                if (std::all_of(ink.begin(), ink.end(), dark)
                    && std::all_of(paper.begin(), paper.end(), light)) {
                    std::printf("%d %d\n", x + size / 2, y + size / 2);
                    return 0;
                }
            }
    }
    if (const QByteArray shotFile = qgetenv("BRC_E2E_SHOT"); !shotFile.isEmpty())
        shot.save(QString::fromLocal8Bit(shotFile));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const bool locate = argc > 1 && qstrcmp(argv[1], "--locate") == 0;
    const bool bounds = argc > 1 && qstrcmp(argv[1], "--bounds") == 0;
    const bool shot = argc > 1 && qstrcmp(argv[1], "--shot") == 0;
    const bool ink = argc > 1 && qstrcmp(argv[1], "--ink") == 0;
    const bool rows = argc > 1 && qstrcmp(argv[1], "--rows") == 0;
    const bool glyph = argc > 1 && qstrcmp(argv[1], "--locate-glyph") == 0;
    if (!locate && !bounds && !shot && !ink && !rows && !glyph)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (locate)
        return args.size() == 2 ? Locate(args.at(1)) : 2;
    if (glyph)
        return args.size() == 2 ? LocateGlyph(args.at(1).toInt(nullptr, 16)) : 2;
    if (args.size() == 3 && args.at(0) == QLatin1String("--doc-listed"))
        return PrintDocument(args.at(1), args.at(2), TDocPrint::Listed);
    if (ink)
        return args.size() == 2 ? Ink(args.at(1)) : 2;
    if (rows)
        return args.size() == 2 ? Rows(args.at(1)) : 2;
    if (bounds)
        return args.size() == 2 || args.size() == 3
            ? Bounds(args.at(1), args.value(2, QStringLiteral("39")).toInt())
            : 2;
    if (args.size() == 3 && args.at(0) == QLatin1String("--export-text"))
        return ExportText(args.at(1), args.at(2));
    if (args.size() == 2 && args.at(0) == QLatin1String("--make-outline"))
        return MakeOutline(args.at(1));
    if (args.size() == 3 && args.at(0) == QLatin1String("--make-parts"))
        return MakeParts(args.at(1), args.at(2));
    if (args.size() == 2 && args.at(0) == QLatin1String("--make-docs"))
        return MakeDocs(args.at(1));
    if (args.size() == 2 && args.at(0) == QLatin1String("--make-counted"))
        return MakeCounted(args.at(1));
    const bool parts = args.removeAll(QStringLiteral("--parts")) > 0;
    if (args.size() == 2 && args.at(0) == QLatin1String("--shot")) {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen && screen->grabWindow(0).save(args.at(1)) ? 0 : 2;
    }
    if (args.size() == 2 && args.at(0) == QLatin1String("--make"))
        return Make(args.at(1));
    if (args.size() == 2 && args.at(0) == QLatin1String("--make-filled"))
        return MakeFilled(args.at(1));
    if (args.size() == 3 && args.at(0) == QLatin1String("--doc"))
        return PrintDocument(args.at(1), args.at(2));
    if (args.size() == 3 && args.at(0) == QLatin1String("--links"))
        return PrintLinks(args.at(1), args.at(2));
    if (args.size() == 3 && args.at(0) == QLatin1String("--doc-aligned"))
        return PrintDocument(args.at(1), args.at(2), TDocPrint::Aligned);
    if (args.size() == 3 && args.at(0) == QLatin1String("--doc-fonts"))
        return PrintDocument(args.at(1), args.at(2), TDocPrint::Fonts);
    if (args.size() == 3 && args.at(0) == QLatin1String("--make-caption"))
        return Make(args.at(1), args.at(2).toInt());
    if (args.size() == 3 && args.at(0) == QLatin1String("--make-large"))
        return MakeLarge(args.at(1), args.at(2).toInt());
    const bool shape = args.removeAll(QStringLiteral("--shape")) > 0;
    if (args.removeAll(QStringLiteral("--lines")) > 0)
        gLineJoint = u'/';
    if (args.isEmpty()) {
        std::fprintf(stderr,
            "usage: brc_e2e_check [--shape] [--lines] map.vbrk [expected-tree] | --make map.vbrk | "
            "--make-caption map.vbrk lines | --make-filled map.vbrk | --make-large map.vbrk count | "
            "--make-parts map.vbrk file | --make-outline file.docx | --make-docs map.vbrk | "
            "--make-counted map.vbrk | "
            "--parts map.vbrk | --export-text map.vbrk out.txt | --bounds RRGGBB | --ink RRGGBB | --rows "
            "RRGGBB | --locate RRGGBB | "
            "--locate-glyph HEX | --doc map.vbrk caption | --doc-aligned map.vbrk caption | "
            "--doc-listed map.vbrk caption | --doc-fonts map.vbrk caption | --links map.vbrk caption\n");
        return 2;
    }
    try {
        TmmXmlStorer storer;
        const std::unique_ptr<TMindMap> map = storer.LoadFromFile(args.at(0), QString());
        if (!map || !map->GetRootTopic()) {
            std::fprintf(stderr, "no map in %s\n", qPrintable(args.at(0)));
            return 2;
        }
        if (parts) {
            PrintParts(map->GetRootTopic());
            return 0;
        }
        const QString tree = Tree(map->GetRootTopic(), shape);
        std::printf("%s\n", qPrintable(tree));
        for (qsizetype i = 0; i < map->GetGlyphList()->Count(); ++i)
            if (auto* l = dynamic_cast<TmmExtraLink*>(map->GetGlyphList()->Items(i)))
                std::printf("%s->%s: %s\n", qPrintable(Caption(l->GetSourceTopic())),
                    qPrintable(Caption(l->GetTargetTopic())), qPrintable(l->GetCaption()));
        return args.size() > 1 && tree != args.at(1) ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unreadable: %s\n", e.what());
        return 2;
    } catch (...) {
        std::fprintf(stderr, "unreadable\n");
        return 2;
    }
}
