/*
 * Turns a map into an indented text outline and saves it as RTF. ExportToFile settles the file
 * name and the question about notes, has BuildOutline fill a QTextDocument, converts that to RTF
 * bytes and writes them through a temporary file. BuildOutline moves a single cursor through the
 * document from top to bottom, and InsertIcons and InsertNotes write at that same cursor, so the
 * order of the calls is the order on the page.
 */
#include "export/mtOutlinedRtfExporterU.h"

#include "common/MyUtilsGeo.h"
#include "common/MyUtilsLang.h"
#include "export/mtBaseExporterU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mmIconU.h"
#include "model/types/mtColorU.h"
#include "model/types/mtCommonTypesU_Icons.h"
#include "model/types/mtFont.h"
#include "model/types/mtIconFontImageListU.h"
#include "platform/rtf/mtRtfReader.h"
#include "platform/rtf/mtRtfWriter.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <cmath>
#include <limits>

namespace {

// A topic without a font of its own gets only the white background; its other properties stay
// unset and fall back to the document's defaults.
QTextCharFormat FontFormat(const TmmTopic* aTopic)
{
    QTextCharFormat cf;
    if (const TmtFont* f = aTopic->GetFont()) {
        cf.setFontFamilies({ f->GetName() });
        // A size of zero or less is left unset, since Qt accepts only positive point sizes.
        if (f->GetSize() > 0)
            cf.setFontPointSize(f->GetSize());
        cf.setForeground(WinColorToQColor(f->GetColor()));
        cf.setFontWeight(f->GetStyle() & fsBold ? QFont::Bold : QFont::Normal);
        cf.setFontItalic(f->GetStyle() & fsItalic);
        cf.setFontUnderline(f->GetStyle() & fsUnderline);
        cf.setFontStrikeOut(f->GetStyle() & fsStrikeOut);
    }
    cf.setBackground(Qt::white);
    return cf;
}

// The picture of icon aIcon at aSize pixels on white (the RTF pictures are
// opaque); null when the icon has no picture (an icon the map's catalogue
// does not know, a legacy icon without a bitmap).
QImage IconPicture(const TMindMap* aMap, const TmmIcon* aIcon, int aSize)
{
    QImage source;
    // A legacy icon carries its own bitmap; the others are looked up in the map's icon groups,
    // which may be absent, and drawn from the icon font. Whatever fails on the way leaves source
    // null.
    if (aIcon->IsLegacyIcon()) {
        if (aIcon->Bitmap() && !aIcon->Bitmap()->Empty())
            source = aIcon->Bitmap()->Image();
    } else if (const TmmIconItem* item = aMap->GetIconGroups()
            ? aMap->GetIconGroups()->FindIconInGroups(aIcon->UserIconGroupType(), aIcon->IconName())
            : nullptr)
        source = TmtIconFontImageList::RenderGlyph(
            item->IconCode(), item->Color(), aSize, QString::fromLatin1(IconFontDesktopName));
    if (source.isNull())
        return {};
    QImage out(aSize, aSize, QImage::Format_RGB32);
    // A new QImage holds uninitialised memory, so the fill must come before drawing. It gives
    // transparent parts their white and keeps equal icons equal byte for byte, which the resource
    // names in InsertIcons rely on.
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, aSize, aSize), source);
    p.end();
    return out;
}

// The topic's visible icons as pictures at the map's icon size, each a
// resource of aDoc named after its pixels (one resource per distinct icon).
void InsertIcons(
    QTextCursor& aCursor, const TMindMap* aMap, const TmmTopic* aTopic, const QTextCharFormat& aStyle)
{
    const TmmIconList* icons = aTopic->GetIcons();
    const int size = aMap->GetIconSize();
    if (!icons || size <= 0)
        return;
    QTextDocument* doc = aCursor.document();
    for (int i = 0; i < icons->Count(); ++i) {
        const TmmIcon* icon = icons->Items(i);
        if (!icon || !icon->Visible())
            continue;
        // The edge is capped at 512 pixels: a map icon size of 600 gives 512, one of 32 stays 32.
        const QImage image = IconPicture(aMap, icon, std::min(size, 512));
        if (image.isNull())
            continue;
        // The hash runs over the raw pixels. Rows of 32-bit pixels have no padding, so equal
        // pictures get equal names and share one resource.
        const QString name = QStringLiteral("icon:")
            + QString::fromLatin1(QCryptographicHash::hash(
                QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha1)
                                      .toHex());
        if (!doc->resource(QTextDocument::ImageResource, QUrl(name)).isValid())
            doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat img;
        // The merge comes first because merged properties win over those already set; name and
        // size must be put in afterwards.
        img.merge(aStyle);
        img.setName(name);
        img.setWidth(image.width());
        img.setHeight(image.height());
        aCursor.insertImage(img);
    }
}

// The notes with "Notes:" in front, every line indented by aTabs tabs.
void InsertNotes(QTextCursor& aCursor, const TmmTopic* aTopic, int aTabs, const QTextCharFormat& aStyle)
{
    // The notes are put together in a document of their own, so label and tabs can be added before
    // the whole is copied over in one piece.
    QTextDocument notes;
    const QByteArray* rtf = aTopic->GetExtraNotes();
    // The plain text stands in when the RTF is missing, cannot be read or yields an empty
    // document.
    if (!rtf || rtf->isEmpty() || !TmtRtfReader::Read(*rtf, &notes).Ok || notes.isEmpty())
        notes.setPlainText(aTopic->GetExtraNotesText());
    QTextCursor start(&notes);
    QTextCharFormat label = aStyle;
    label.setFontItalic(true);
    start.insertText(GetLangStr(QStringLiteral("ExpNotesLabel")) + u' ', label);
    const QString tabs(aTabs, u'\t');
    // The label is already in the first block, so the tabs land in front of it too. Inserting tabs
    // adds no blocks, which keeps the walk valid.
    for (QTextBlock b = notes.begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        c.insertText(tabs);
    }
    QTextCursor all(&notes);
    all.select(QTextCursor::Document);
    // The explicit default format matters: insertBlock() without one would copy the topic's block
    // format, its outline depth included.
    aCursor.insertBlock(QTextBlockFormat());
    aCursor.insertFragment(all.selection());
}

} // namespace

QString TmmOutlinedRtfExporter::GetExportFileDesc() const
{
    return GetLangStr(QStringLiteral("lngOutlinedRtfFileDesc"));
}

void TmmOutlinedRtfExporter::BuildOutline(
    TMindMap* aMindMap, bool aWithNotes, bool aPicture, QTextDocument& aDoc)
{
    // Cleared before the root is checked, so a missing map or root leaves an empty document, not
    // the old content.
    aDoc.clear();
    TmmTopic* root = aMindMap ? aMindMap->GetRootTopic() : nullptr;
    if (!root)
        return;
    QTextCursor c(&aDoc);
    // At 96 pixels per inch the width limit below comes to 210 / 25.4 * 96, rounded to 794 pixels.
    if (aPicture) {
        // No wider than A4 paper (210 mm) at the screen's resolution: drawn
        // at that width when the map is wider, at its own size otherwise.
        const int maxW = int(std::round(210.0 / 25.4 * TmtHelperGeo::PixPerInchX()));
        const QImage image
            = MmRenderMapImageToFit(aMindMap, QSize(maxW, std::numeric_limits<int>::max() / 4));
        // If the map gives no picture, the outline simply starts with the title.
        if (!image.isNull()) {
            const double w = image.width();
            aDoc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("MindMapImage.png")), image);
            QTextImageFormat img;
            img.setName(QStringLiteral("MindMapImage.png"));
            img.setWidth(w);
            img.setHeight(w * image.height() / image.width());
            c.insertImage(img);
            // Starts a new paragraph, so that the centring set below applies to the title and not
            // to the picture.
            c.insertBlock();
        }
    }
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    InsertIcons(c, aMindMap, root, FontFormat(root));
    c.insertText(MmTopicTextOneLine(root, QStringLiteral(" ")), FontFormat(root));

    TmtGlyphList tops(aMindMap, false);
    aMindMap->GetTopLevelTopicList(&tops, voInFilter);
    TmtGlyphList order(aMindMap, false);
    for (qsizetype i = 0; i < tops.Count(); ++i) {
        auto* top = static_cast<TmmTopic*>(tops.Items(i));
        // The root is already the title and is not listed again, but the topics under it are still
        // collected. Another top goes in ahead of its own children, and only if it is not in the
        // list yet.
        if (top != root)
            order.AddIfAbsent(top);
        aMindMap->GetChildTopicsInBuzanOrder(top, &order, voInFilter);
    }
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    for (qsizetype i = 0; i < order.Count(); ++i) {
        const auto* t = static_cast<const TmmTopic*>(order.Items(i));
        // Level 2 gives no tab and level 4 gives two; the lower bound keeps smaller levels from
        // going negative.
        const int tabs = t->IsFloating() ? 0 : std::max(0, t->GetLevel() - 2);
        const QTextCharFormat cf = FontFormat(t);
        QTextBlockFormat topicBlock = left;
        // Set on a copy, so that left stays a plain template for the next topic. The depth is
        // stored here as well as typed as tab characters.
        topicBlock.setProperty(kOutlineDepthProperty, tabs);
        c.insertBlock(topicBlock, cf);
        c.insertText(QString(tabs, u'\t'), cf);
        InsertIcons(c, aMindMap, t, cf);
        c.insertText(MmTopicTextOneLine(t, QStringLiteral(" ")), cf);
        if (aWithNotes && t->HasExtraNotes()) {
            QTextCharFormat plain;
            // One tab more than the topic itself: at level 4 the topic has two and its notes
            // three; a floating topic has none and its notes one. The empty format keeps the
            // topic's font out of the label.
            InsertNotes(c, t, t->IsFloating() ? 1 : std::max(1, t->GetLevel() - 1), plain);
            // The next topic's block has to start after the inserted notes.
            c.movePosition(QTextCursor::End);
        }
    }
}

// The zoom is ignored, as BuildOutline fits the picture to the paper width. Returns false without
// writing when the name is empty, the map is null or the target is locked.
bool TmmOutlinedRtfExporter::ExportToFile(TMindMap* aMindMap, float, const QString& aFileName)
{
    FRemarks.clear();
    if (aFileName.isEmpty() || !aMindMap)
        return false;
    // The extension is forced first, so the lock check looks at the file that will really be
    // written, and it does so before the person is asked anything.
    const QString fileName = ForceExt(aFileName);
    if (!CheckNotLocked(fileName))
        return false;
    // An answer other than OK only leaves the notes out; the export itself goes on.
    const bool notes = UiService().MessageBox(GetLangStr(QStringLiteral("sIfExportNotes")), QString(),
                           MB_OKCANCEL | MB_ICONWARNING)
        == mrOk;
    QTextDocument doc;
    BuildOutline(aMindMap, notes, true, doc);
    // The RTF is complete in memory before the file step starts, so an error while building the
    // outline leaves an existing target as it was.
    const QByteArray rtf = TmtRtfWriter::Write(&doc);
    return MmWriteFileAtomically(fileName, [&](const QString& aTmp) {
        MmWriteExportBytes(aTmp, rtf, fileName);
        return true;
    });
}
