// Reading one K::Topic element: its attributes, its parts and the legacy
// attributes of older files.

#include "storage/mmXmlStorerU.h"

#if __has_include("model/TMindMap.h")

#include "common/MyUtilsLang.h"
#include "model/AppSettingU.h"
#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "model/mmAttachmentU.h"
#include "model/mmHyperlinkU.h"
#include "model/mmIconU.h"
#include "model/mmTopicImageU.h"
#include "model/mtCommonTypesU_Tags.h"
#include "platform/mtScreenDpi.h"
#include "storage/mmXmlAttrReaderU.h"
#include "storage/mmXmlKeysU.h"
#include "storage/mmXmlStorerLoad.h"
#include "storage/mmXmlValuesU.h"
#include "storage/mmZipArchiveU.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

using K = TmmXmlKeys;

// The children of a K::Topic element, gathered before the topic is filled so
// that the parts are read in the order the format prescribes.
struct TTopicChildren {
    std::vector<TmmXmlAttrs> Hyperlinks;
    std::optional<TmmXmlAttrs> Image;
    bool HasIconList = false;
    std::vector<TmmXmlAttrs> Icons;
    std::optional<TmmXmlAttrs> Notes;
    std::optional<TmmXmlAttrs> Doc;
    std::vector<TmmXmlAttrs> Attachments;
    // The text of the first run of CDATA sections (a text holding "]]>" is
    // written as two adjacent sections).
    QString NotesText;
};

// Brings a topic picture's display size (pixels) to 0 or more and shrinks it,
// keeping its proportions, to what a page can hold (the settings' largest page, in pixels of the
// screen) and to its share of the load's memory budget (4 bytes a pixel, a
// sixty-fourth of the budget, at most MaxPictureDisplayPixels): the painter
// keeps a copy of the picture at that size. True when it was changed.
bool BoundPictureDisplaySize(int& aWidth, int& aHeight)
{
    constexpr int64_t MaxPictureDisplayPixels = 4 << 20;
    const TmmAppSetting& settings = GetAppSetting();
    const double maxWidth
        = std::min<double>(TmtBitmap32::MaxSide, double(settings.MaxPageWidth) * TmtScreenDpi::PixPerInchX());
    const double maxHeight = std::min<double>(
        TmtBitmap32::MaxSide, double(settings.MaxPageHeight) * TmtScreenDpi::PixPerInchY());
    const double maxPixels
        = double(std::min<int64_t>(MaxPictureDisplayPixels, MmLoadMemoryBudget() / 64 / 4));
    const bool negative = aWidth < 0 || aHeight < 0;
    const double w = std::max(0, aWidth), h = std::max(0, aHeight);
    aWidth = int(w);
    aHeight = int(h);
    double scale = 1;
    if (w > maxWidth)
        scale = std::min(scale, maxWidth / w);
    if (h > maxHeight)
        scale = std::min(scale, maxHeight / h);
    if (w * h * scale * scale > maxPixels)
        scale = std::min(scale, std::sqrt(maxPixels / (w * h)));
    if (scale >= 1)
        return negative;
    // A side shrunk to nothing keeps a pixel.
    aWidth = aWidth == 0 ? 0 : std::max(1, int(std::lround(w * scale)));
    aHeight = aHeight == 0 ? 0 : std::max(1, int(std::lround(h * scale)));
    return true;
}

void GatherChildren(TmmXmlReader& x, TTopicChildren& c)
{
    const int depth = x.Depth();
    enum { None, Running, Done } cdata = None;
    for (;;) {
        const TmmXmlReader::TToken t = x.Next();
        if (t == TmmXmlReader::tkEndElement && x.Depth() < depth)
            return;
        if (t == TmmXmlReader::tkCData && x.Depth() == depth) {
            if (cdata != Done) {
                c.NotesText += x.CDataText();
                cdata = Running;
            }
            continue;
        }
        if (cdata == Running)
            cdata = Done;
        if (t != TmmXmlReader::tkStartElement || x.Depth() != depth + 1)
            continue;
        // Elements of the same name after the first are ignored, like the
        // original reader's look-up by name did.
        if (x.NameIs(K::TopicHyperlinkList) && c.Hyperlinks.empty()) {
            while (x.Next() != TmmXmlReader::tkEndElement || x.Depth() > depth)
                if (x.Token() == TmmXmlReader::tkStartElement && x.Depth() == depth + 2
                    && x.NameIs(K::TopicHyperlink))
                    c.Hyperlinks.push_back(x.Attrs());
            continue;
        }
        if (x.NameIs(K::TopicIconList) && !c.HasIconList) {
            c.HasIconList = true;
            while (x.Next() != TmmXmlReader::tkEndElement || x.Depth() > depth)
                if (x.Token() == TmmXmlReader::tkStartElement && x.Depth() == depth + 2
                    && x.NameIs(K::TopicIcon))
                    c.Icons.push_back(x.Attrs());
            continue;
        }
        if (x.NameIs(K::TopicAttachList) && c.Attachments.empty()) {
            while (x.Next() != TmmXmlReader::tkEndElement || x.Depth() > depth)
                if (x.Token() == TmmXmlReader::tkStartElement && x.Depth() == depth + 2
                    && x.NameIs(K::TopicAttach))
                    c.Attachments.push_back(x.Attrs());
            continue;
        }
        if (x.NameIs(K::TopicImage) && !c.Image)
            c.Image = x.Attrs();
        else if (x.NameIs(K::TopicExtraNotes) && !c.Notes)
            c.Notes = x.Attrs();
        else if (x.NameIs(K::DocContent) && !c.Doc)
            c.Doc = x.Attrs();
        x.SkipElement();
    }
}

// Layouts without a layout manager (trees and organisation charts of older
// versions) are read as the map layout of the same direction.
TmmChildLayout MapLayoutFor(int aLayout)
{
    switch (aLayout) {
    case mclLeftMap:
    case mclLeftTree:
        return mclLeftMap;
    case mclRightMap:
    case mclRightTree:
        return mclRightMap;
    default:
        return mclFullMap;
    }
}

// The file name of a topic document with its extension made ".xml".
QString DocEntryFileName(const QString& aName)
{
    const qsizetype slash = std::max(aName.lastIndexOf(u'/'), aName.lastIndexOf(u'\\'));
    const qsizetype dot = aName.lastIndexOf(u'.');
    return (dot > slash ? aName.left(dot) : aName) + QStringLiteral(".xml");
}

} // namespace

void TmmXmlStorer::ReadTopic(TLoad& L)
{
    try {
        ReadTopicElement(L);
    } catch (const Exception&) {
        // Which topic: its text and id as the file has them.
        TmmAttrReader a(L.TopicAttrs);
        QString text = a.Text(K::Text).simplified();
        if (text.size() > 40)
            text = text.left(39) + QChar(0x2026);
        MmRethrowWithWhere(QStringLiteral(" in the topic \"%1\" (id %2)").arg(text, a.Plain(K::ObjId)));
    }
}

void TmmXmlStorer::ReadTopicElement(TLoad& L)
{
    TmmXmlReader& x = *L.Xml;
    x.TakeAttrs(L.TopicAttrs);
    const TmmXmlAttrs& attrs = L.TopicAttrs;
    TTopicChildren children;
    GatherChildren(x, children);

    auto* t = new TmmTopic(L.Map, true, false, gsLoading);
    TmmAttrReader a(attrs, &L.ClampedValues, "Topic");

    // 1. Visibility.
    bool b = true;
    if (a.OptBool(K::VisibleInFolding, b) || a.OptBool(K::IsVisible, b))
        t->SetVisibleInFolding(b);

    // 2. Identity, look and place.
    const std::string_view id = L.Id(a, K::ObjId);
    t->SetObjId(QString::fromUtf8(id.data(), qsizetype(id.size())));
    L.Register(t, id, int(L.Tree.size()));
    t->SetZOrder(a.Int(K::ZOrder));
    t->SetBgColor(a.Color(K::BgColor));
    {
        TmtFont* f = t->GetFont();
        f->SetName(a.Plain(K::FontName));
        f->SetColor(TColor(a.Int(K::FontColor)));
        f->SetCharset(uint8_t(a.Ranged(K::FontCharset, 0, 255)));
        f->SetSize(a.Clamped(K::FontSize, -MmMaxFontSize, MmMaxFontSize));
        a.Ranged(K::FontPitch, 0, 2);
        std::string_view style;
        a.Get(K::FontStyle, style);
        f->SetStyle(XmlToFontStyle(style));
    }
    t->SetFrameColor(a.Color(K::FrameColor));
    t->SetFrameDashStyle(a.Enum(K::FrameDashStyle, DashStyleCustom));
    t->SetFrameWidth(a.Length(K::FrameWidth));
    t->SetLeft(a.Geometry(K::Left));
    t->SetTop(a.Geometry(K::Top));
    t->SetWidth(a.Geometry(K::Width));
    t->SetHeight(a.Geometry(K::Height));
    t->SetMargin(a.Length(K::Margin));
    t->SetTextAlign(a.Enum(K::TextAlign, taCenter));

    // 3. Parts: noted here and read once the whole document is (ReadParts).
    // A part whose entry is missing, damaged or cannot be decoded is then
    // left out (and counted); the rest of the topic is read as stored.
    if (children.Image) {
        TmmAttrReader ia(*children.Image, &L.ClampedValues, "TopicImage");
        const QString name = MmKeyText(K::ImagesFolder) + u'/' + ia.Plain(K::Image);
        L.Request(TLoad::pkImage, t, L.PartIndex(MmNormalizeEntryName(name))).Attrs
            = std::move(*children.Image);
    }
    if (!children.Icons.empty()) {
        t->EnsureIconListCreate();
        for (const TmmXmlAttrs& ic : children.Icons) {
            TmmAttrReader ca(ic, &L.ClampedValues, "TopicIcon");
            const QString group = ca.Text(K::IconGroupName);
            // Icons of these groups were stored by a version that kept task
            // status and priority as icons; they end the list.
            if (group == MmKeyText(K::TaskStatusIconGroup) || group == MmKeyText(K::TaskPriorityIconGroup))
                break;
            int kind = igtLegacy;
            if (ca.OptRanged(K::UserIconGroup, 0, UserIconGroupTypeCount - 1, kind) && kind == igtUndefined)
                kind = igtLegacy;
            auto* icon = new TmmIcon(TmmUserIconGroupType(kind));
            t->GetIcons()->Add(icon);
            icon->SetGroupName(group);
            icon->SetIconName(ca.Text(K::IconName));
            if (icon->IsLegacyIcon()) {
                const TColor32 alpha = ca.Color(K::IconAlpha);
                const QString iconId = ca.Plain(K::Icon);
                // A legacy icon without a picture has an id but no entry.
                if (!iconId.isEmpty()) {
                    const QString name = MmKeyText(K::IconsFolder) + u'/' + iconId;
                    L.Request(TLoad::pkIcon, t, L.PartIndex(MmNormalizeEntryName(name))).Icon = icon;
                }
                icon->SetAlphaChannel(alpha);
            }
        }
    }
    if (children.Notes) {
        TmmAttrReader na(*children.Notes, &L.ClampedValues, "TopicExtraNotes");
        L.Request(TLoad::pkNotes, t, L.PartIndexNamedBy(K::NotesFolder, na, K::ExtraNotes)).NotesText
            = std::move(children.NotesText);
    }
    for (TmmXmlAttrs& at : children.Attachments) {
        TmmAttrReader aa(at, &L.ClampedValues, "TopicAttach");
        const int64_t entry = L.PartIndexNamedBy(K::AttachmentsFolder, aa, K::Attach);
        L.Request(TLoad::pkAttachment, t, entry).Attrs = std::move(at);
    }
    if (children.Doc) {
        TmmAttrReader da(*children.Doc, &L.ClampedValues, "DocContent");
        const QString name = MmKeyText(K::DocsFolder) + u'/' + DocEntryFileName(da.Plain(K::FileName));
        L.Request(TLoad::pkDoc, t, L.PartIndex(MmNormalizeEntryName(name)));
    }

    // 4. Text.
    t->SetText(StringsFromText(a.Text(K::Text)));

    // 5. Measured sizes and numbering.
    float f = 0;
    if (a.OptLength(K::CustomTextWidth, f))
        t->SetCustomTextWidth(f);
    if (a.OptLength(K::TextWidth, f))
        t->SetTextWidth_NoAutoWordWrap(f);
    else
        t->CalcTextWidth_NoAutoWordWrap();
    if (a.OptLength(K::TextHeight, f))
        t->SetTextHeight(f);
    else
        t->CalcTextHeight();
    if (a.Has(K::ChildNumberingFormat))
        t->SetChildNumberingFormat(a.Text(K::ChildNumberingFormat));
    TmmNumberingType numbering = nsNone;
    if (a.OptEnum(K::ChildNumberingType, nsTraidChiNum, numbering))
        t->SetChildNumberingType(numbering);
    if (a.Has(K::ChildNumberingPrefix))
        t->SetChildNumberingPrefix(a.Text(K::ChildNumberingPrefix));
    if (a.Has(K::ChildNumberingSeparater))
        t->SetChildNumberingSeparater(a.Text(K::ChildNumberingSeparater));
    if (a.Has(K::NumberingString))
        t->SetNumberingString(a.Text(K::NumberingString));
    if (a.OptLength(K::NumberingStringWidth, f))
        t->SetNumberingStringWidth(f);
    if (a.OptLength(K::NumberingStringHeight, f))
        t->SetNumberingStringHeight(f);
    if (a.OptLength(K::TaskInfoWidth, f))
        t->SetTaskInfoWidth(f);
    if (a.OptLength(K::TaskInfoHeight, f))
        t->SetTaskInfoHeight(f);
    if (a.OptLength(K::IconsWidth, f))
        t->SetIconsWidth(f);

    // 6. Shape and place in the tree.
    t->SetTextImgAlign(a.Enum(K::TextImgAlign, tiaTextBottom));
    t->SetIsExpanded(a.Bool(K::IsExpanded));
    t->SetFrameType(a.Enum(K::FrameType, sftWaved));
    t->SetIconAlign(a.Enum(K::IconAlign, miaIconRight));
    const int level = a.Int(K::Level);
    const int idx = a.Int(K::Idx);
    // Levels count from 1 (the root and floating topics); no writer makes less.
    if (level < 1)
        MmRaiseCorrupted(QStringLiteral("The %1 holds %2; levels start at 1 (central and floating topics)")
                             .arg(a.Named(K::Level))
                             .arg(level));
    if (idx < 0)
        MmRaiseCorrupted(QStringLiteral("The %1 holds %2; places among siblings start at 0")
                             .arg(a.Named(K::Idx))
                             .arg(idx));
    if (level > MaxTopicLevel)
        throw Exception(QStringLiteral("Number of levels of a mind map cannot be greater than %1%2")
                            .arg(MaxTopicLevel)
                            .arg(a.Where(K::Level)));
    if (idx > MaxTopicIdx)
        throw Exception(QStringLiteral("Number of subtopics of a topic cannot be greater than %1%2")
                            .arg(MaxTopicIdx)
                            .arg(a.Where(K::Idx)));
    t->SetLevel(level);
    t->SetIdx(idx);
    t->SetSide(a.Enum(K::Side, msUnspecified));

    // 7. Child lines and layout (older files: "Children...").
    t->SetChildLinkType(
        a.Enum(a.Has(K::ChildLinkType) ? K::ChildLinkType : K::ChildrenLinkType, msl90Angled));
    t->SetChildLayout(
        MapLayoutFor(a.Enum(a.Has(K::ChildLayout) ? K::ChildLayout : K::ChildrenLayout, mclFullOrgChart)));

    // 8. Spacing and tags.
    t->SetExtraParentSpacing(a.Length(K::ExtraParentSpacing));
    t->SetExtraSiblingSpacing(a.Length(K::ExtraSiblingSpacing));
    t->GetTags()->SetText(a.Text(K::Tags));

    // 9. Task attributes of older versions.
    int legacy = 0;
    if (a.OptInt(K::TaskStatus, legacy)) {
        const char* key = nullptr;
        if (legacy == 1 || legacy == 2 || legacy == 4 || legacy == 5)
            key = "lngTaskToDo";
        else if (legacy == 3)
            key = "lngTaskDoing";
        else if (legacy == 6)
            key = "lngTaskDone";
        if (key && !(t->GetIcons() && t->GetIcons()->FindIcon(igtTask))) {
            t->EnsureIconListCreate();
            auto* icon = new TmmIcon(igtTask);
            t->GetIcons()->Add(icon);
            icon->SetIconName(GetLangStr(QLatin1String(key)));
        }
    }
    if (a.OptInt(K::TaskPriority, legacy) && (legacy == 4 || legacy == 3)
        && !(t->GetIcons() && t->GetIcons()->FindIcon(igtDigit))) {
        t->EnsureIconListCreate();
        auto* icon = new TmmIcon(igtDigit);
        t->GetIcons()->Add(icon);
        icon->SetIconName(legacy == 4 ? QStringLiteral("1") : QStringLiteral("2"));
    }
    const QString context = a.Plain(L.DocVer > 1 ? K::Context : K::TaskContext);
    if (!context.isEmpty())
        t->GetTags()->Add(QStringLiteral("C/") + context);

    // 10. Task and document data.
    if (a.OptBool(K::TaskIsAllDay, b))
        t->SetTaskIsAllDay(b);
    if (a.OptBool(K::TaskIsMilestone, b))
        t->SetTaskIsMilestone(b);
    TDateTime d = 0;
    if (a.OptDate(K::TaskStartDate, d))
        t->SetTaskStartDate(d);
    if (a.OptDate(K::TaskStartDateActual, d))
        t->SetTaskStartDateActual(d);
    if (a.OptDate(K::TaskDueDate, d))
        t->SetTaskDueDate(d);
    if (a.OptDate(K::TaskDueDateActual, d))
        t->SetTaskDueDateActual(d);
    if (a.OptFloat(K::TaskDuration, f))
        t->SetTaskDuration(f);
    if (a.OptFloat(K::TaskDurationActual, f))
        t->SetTaskDurationActual(f);
    TTaskDuration unit = tdDay;
    if (a.OptEnum(K::TaskDurationUnit, tdYear, unit)) {
        // Months and years are no longer units; one alert per load says so.
        if (unit == tdMonth || unit == tdYear) {
            unit = tdWeek;
            L.DurationUnitsConverted = true;
        }
        t->SetTaskDurationUnit(unit);
    }
    if (a.OptFloat(K::TaskCost, f))
        t->SetTaskCost(f);
    if (a.OptFloat(K::TaskCostActual, f))
        t->SetTaskCostActual(f);
    if (a.OptDate(K::CreatedDateUtc, d))
        t->SetCreatedDateUtc(d);
    if (a.OptDate(K::DocEditedDateUtc, d))
        t->SetDocEditedDateUtc(d);
    if (a.OptDate(K::ExtraNotesEditedDateUtc, d))
        t->SetExtraNotesEditedDateUtc(d);
    int n = 0;
    if (a.OptInt(K::DocEditorSelectStart, n))
        t->SetDocEditorSelectStart(n);
    if (a.OptInt(K::DocEditorSelectLen, n))
        t->SetDocEditorSelectLen(n);
    if (a.OptInt(K::DocWordCount, n))
        t->SetDocWordCount(n);
    if (a.OptInt(K::DocCharCount, n))
        t->SetDocCharCount(n);
    if (a.OptInt(K::TargetWordCount, n))
        t->SetTargetWordCount(n);
    if (a.OptInt(K::TargetCharCount, n))
        t->SetTargetCharCount(n);
    if (a.OptBoolOr(K::PublishOrNot, true, b))
        t->SetPublishOrNot(b);
    if (a.OptIntOr(K::BreakType, 0, n, 0, dbtSectioinBreakContinuous))
        t->SetBreakType(TDocBreakType(n));

    // 11. Hyperlinks; the first becomes the default when none is.
    for (const TmmXmlAttrs& h : children.Hyperlinks) {
        TmmAttrReader ha(h, &L.ClampedValues, "TopicHyperlink");
        // Held here until the topic takes it: reading an attribute can throw.
        auto link = std::make_unique<TmmHyperLink>();
        link->SetCaption(ha.Text(K::Caption));
        link->SetUrl(ha.Text(K::Url));
        if (ha.OptBool(K::Default, b))
            link->SetIsDefault(b);
        t->AddHyperlink(link.release(), false);
    }
    if (t->HasHyperlinkList() && t->GetHyperlinkList()->Count() > 0 && !t->FindDefaultLink(false))
        t->SetDefaultLink(t->GetHyperlinkList()->Items(0), false);
    t->UpdateHyperlinkIndicatorIcon(false);

    const std::string_view first = L.Id(a, K::FirstChildObjId);
    const std::string_view next = L.Id(a, K::NextSiblingObjId);
    L.Tree.push_back({ t, first, next, L.Id(a, K::PrevSiblingObjId) });
    t->SetGlyphStatus(gsUnspecified);
}

void TmmXmlStorer::ReadParts(TLoad& L)
{
    TmmZipReader& zip = *L.Zip;
    // Every entry a topic named, once; what they declare is what the load
    // may take (an entry nothing names costs nothing).
    QList<int64_t> parts;
    std::vector<char> named(size_t(zip.Count()), 0);
    int64_t declared = 0;
    for (const TLoad::TPartRequest& r : L.Requests)
        if (r.Entry >= 0 && !named[size_t(r.Entry)]) {
            named[size_t(r.Entry)] = 1;
            parts.append(r.Entry);
            declared += zip.EntrySize(r.Entry);
        }
    const int64_t budget = MmLoadMemoryBudget();
    if (declared > budget)
        throw Exception(QStringLiteral("The parts of the map (pictures, notes, documents and attachments) "
                                       "need %1 MiB of memory, more than the %2 MiB this computer has "
                                       "available for them now")
                            .arg((declared + (1 << 20) - 1) >> 20)
                            .arg(budget >> 20));

    // Read on several threads; pictures are decoded as soon as they are read,
    // on the reading threads. A part that cannot be read is marked and left
    // out of its topic; a strict load stops at it with the archive's message.
    std::vector<char> isPicture(size_t(parts.size()), 0);
    const QString images = MmKeyText(K::ImagesFolder) + u'/';
    const QString icons = MmKeyText(K::IconsFolder) + u'/';
    for (qsizetype k = 0; k < parts.size(); ++k) {
        const QString& name = zip.EntryName(parts[k]);
        isPicture[size_t(k)] = name.startsWith(images) || name.startsWith(icons);
    }
    const auto decode = [&](qsizetype k, QByteArray& aData) {
        if (isPicture[size_t(k)])
            L.DecodePicture(size_t(parts[k]), aData);
    };
    try {
        std::vector<char> failed;
        QList<QByteArray> data = zip.ExtractMany(parts, L.Strict ? nullptr : &failed, decode);
        for (qsizetype k = 0; k < parts.size(); ++k) {
            const size_t i = size_t(parts[k]);
            L.PartData[i] = std::move(data[k]);
            L.PartFailed[i] = failed.empty() ? 0 : failed[size_t(k)];
        }
    } catch (const EmmZipError&) {
        const int64_t bad = zip.LastFailedEntry();
        RaiseZipError(zip,
            QStringLiteral("Failed extracting %1 from %2")
                .arg(bad >= 0 ? zip.EntryName(bad) : QString(), zip.ArchiveName()));
    }

    // The indicators of notes and attachments follow the parts a topic got
    // (as they do when the topic is read whole).
    const auto updateIndicators = [](TmmTopic* aTopic) {
        if (!aTopic)
            return;
        const TmtGlyphStatus status = aTopic->GetGlyphStatus();
        aTopic->SetGlyphStatus(gsLoading);
        aTopic->UpdateHyperlinkIndicatorIcon(false);
        aTopic->SetGlyphStatus(status);
    };
    TmmTopic* indicatorsDue = nullptr;
    // Given to the topics in the order the document named them.
    for (TLoad::TPartRequest& r : L.Requests)
        try {
            if (indicatorsDue && indicatorsDue != r.Topic)
                updateIndicators(std::exchange(indicatorsDue, nullptr));
            if (r.Kind == TLoad::pkNotes || r.Kind == TLoad::pkAttachment)
                indicatorsDue = r.Topic;
            TmmTopic* t = r.Topic;
            // The topic takes its parts as it would while it is read.
            struct TLoadingTopic {
                TmmTopic* Topic;
                explicit TLoadingTopic(TmmTopic* aTopic)
                    : Topic(aTopic)
                {
                    Topic->SetGlyphStatus(gsLoading);
                }
                ~TLoadingTopic() { Topic->SetGlyphStatus(gsUnspecified); }
            } loading(t);
            TLoad::TPart state = TLoad::pMissing;
            QByteArray data;
            switch (r.Kind) {
            case TLoad::pkImage: {
                std::shared_ptr<TmtBitmap32> bmp = L.Picture(r.Entry, state);
                if (!bmp) {
                    L.DropPart();
                    break;
                }
                TmmAttrReader ia(r.Attrs, &L.ClampedValues, "TopicImage");
                auto img = std::make_unique<TmmTopicImage>();
                auto pixels = std::make_unique<TmtBitmap32>();
                pixels->Assign(*bmp);
                img->SetBitmap(std::move(pixels));
                img->SetAlphaChannel(ia.Color(K::ImageAlpha));
                img->SetDrawMode(ia.Enum(K::ImageDrawMode, dmTransparent));
                img->SetCombineMode(ia.Enum(K::ImageCombineMode, cmMerge));
                int width = ia.Int(K::ImageWidth);
                int height = ia.Int(K::ImageHeight);
                if (BoundPictureDisplaySize(width, height))
                    ++L.ClampedValues;
                img->SetWidth(width);
                img->SetHeight(height);
                t->SetImage(std::move(img));
                break;
            }
            case TLoad::pkIcon:
                if (std::shared_ptr<TmtBitmap32> bmp = L.Picture(r.Entry, state)) {
                    auto pixels = std::make_unique<TmtBitmap32>();
                    pixels->Assign(*bmp);
                    const uint32_t alpha = r.Icon->AlphaChannel(); // as the file has it
                    r.Icon->SetBitmap(std::move(pixels));
                    r.Icon->SetAlphaChannel(alpha);
                } else if (state == TLoad::pDamaged) {
                    L.DropPart(); // the icon stays, without its picture
                }
                break;
            case TLoad::pkNotes:
                // An empty entry holds no notes.
                if (L.Data(r.Entry, data) != TLoad::pRead) {
                    L.DropPart();
                } else if (!data.isEmpty()) {
                    // The time the notes were edited is the stored one, not now.
                    const TDateTime edited = t->GetExtraNotesEditedDateUtc();
                    t->AddExtraNotes(data, r.NotesText);
                    t->SetExtraNotesEditedDateUtc(edited);
                }
                break;
            case TLoad::pkAttachment: {
                if (L.Data(r.Entry, data) != TLoad::pRead) {
                    L.DropPart();
                    break;
                }
                TmmAttrReader aa(r.Attrs, &L.ClampedValues, "TopicAttach");
                // Held here until the topic takes it: reading an attribute can throw.
                auto att = std::make_unique<TmmAttachment>();
                att->LoadFromBytes(data);
                att->SetFileName(aa.Text(K::AttachFileName));
                t->AddAttachment(att.release());
                break;
            }
            case TLoad::pkDoc:
                if (L.Data(r.Entry, data) != TLoad::pRead) {
                    L.DropPart();
                } else if (!data.isEmpty()) {
                    t->EnsureDocContentObjectIsCreated();
                    *t->GetDocContent() = data;
                }
                break;
            }
        } catch (const Exception&) {
            MmRethrowWithWhere(QStringLiteral(" in the topic ") + MmTopicWhere(r.Topic));
        }
    updateIndicators(indicatorsDue);
    L.Requests.clear();
    L.PartData.clear();
    L.Decoded.clear();
}

#endif
