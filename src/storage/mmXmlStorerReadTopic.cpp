// Reading one K::Topic element: its attributes, its parts and the legacy
// attributes of older files.

#include "storage/mmXmlStorerU.h"

#if __has_include("model/map/TMindMap.h")

#include "common/MyUtilsLang.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"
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
    // Set by the first icon list, even one that holds no icons, so a later list is passed over.
    // The hyperlink and attachment lists have no such flag: they count as found once they have
    // given an item.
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
    // The cap is 4,194,304 pixels. A budget of 1 GiB divided by 64 and by 4 gives just that
    // number, so the cap decides from 1 GiB upwards; a budget of 256 MiB allows 1,048,576 pixels.
    constexpr int64_t MaxPictureDisplayPixels = 4 << 20;
    const TmmAppSetting& settings = GetAppSetting();
    // Both sides are bounded by the largest page and by the largest side a bitmap may have,
    // whichever is smaller.
    const double maxWidth
        = std::min<double>(TmtBitmap32::MaxSide, double(settings.MaxPageWidth) * TmtScreenDpi::PixPerInchX());
    const double maxHeight = std::min<double>(
        TmtBitmap32::MaxSide, double(settings.MaxPageHeight) * TmtScreenDpi::PixPerInchY());
    const double maxPixels
        = double(std::min<int64_t>(MaxPictureDisplayPixels, MmLoadMemoryBudget() / 64 / 4));
    // Noted before the sides are raised to 0, because a negative size counts as a change even when
    // no shrinking follows: -5 x 100 becomes 0 x 100 and gives true.
    const bool negative = aWidth < 0 || aHeight < 0;
    const double w = std::max(0, aWidth), h = std::max(0, aHeight);
    aWidth = int(w);
    aHeight = int(h);
    // One scale serves both sides, which keeps the proportions. Each of the three limits below can
    // lower it but not raise it.
    double scale = 1;
    if (w > maxWidth)
        scale = std::min(scale, maxWidth / w);
    if (h > maxHeight)
        scale = std::min(scale, maxHeight / h);
    // The area is tested at the scale found so far. With 1,048,576 pixels allowed, a picture of
    // 4000 x 1000 that fits the page gets the scale sqrt(0.262144) = 0.512 and becomes 2048 x 512.
    // A side of 0 makes the area 0, so the division by it is not reached.
    if (w * h * scale * scale > maxPixels)
        scale = std::min(scale, std::sqrt(maxPixels / (w * h)));
    if (scale >= 1)
        return negative;
    // A side shrunk to nothing keeps a pixel.
    aWidth = aWidth == 0 ? 0 : std::max(1, int(std::lround(w * scale)));
    // A side that was 0 stays 0, while a thin one is kept visible: 3000 x 1 at scale 0.25 becomes
    // 750 x 1, not 750 x 0.
    aHeight = aHeight == 0 ? 0 : std::max(1, int(std::lround(h * scale)));
    return true;
}

// Expects the reader on the start tag of the topic and leaves it on the topic's end tag. It makes
// one pass over the children and only collects them; nothing is interpreted here, so ParseTopic is
// free to read them in its own order.
void GatherChildren(TmmXmlReader& x, TTopicChildren& c)
{
    // Depths are compared with this one throughout. An end tag reports the depth after leaving its
    // element: for a topic at depth 3, a list starts at 4, its items start at 5, the end of the
    // list reports 3 and the end of the topic 2.
    const int depth = x.Depth();
    // State of the notes text: no section met yet, inside the first run of sections, or past it.
    // Sections met after the run has ended are ignored.
    enum { None, Running, Done } cdata = None;
    for (;;) {
        const TmmXmlReader::TToken t = x.Next();
        if (t == TmmXmlReader::tkEndElement && x.Depth() < depth)
            return;
        // Sections directly inside the topic count; those inside a child element do not. Two
        // adjacent sections holding "a]]" and ">b" are joined to "a]]>b".
        if (t == TmmXmlReader::tkCData && x.Depth() == depth) {
            if (cdata != Done) {
                c.NotesText += x.CDataText();
                cdata = Running;
            }
            // Goes on before the test below, which would otherwise end the run after its first
            // section.
            continue;
        }
        // Any other token ends the run, including the start of a list whose contents are consumed
        // further down.
        if (cdata == Running)
            cdata = Done;
        if (t != TmmXmlReader::tkStartElement || x.Depth() != depth + 1)
            continue;
        // Elements of the same name after the first are ignored, like the
        // original reader's look-up by name did.
        if (x.NameIs(K::TopicHyperlinkList) && c.Hyperlinks.empty()) {
            // Runs to the end tag of the list, the first end tag that brings the depth back to
            // that of the topic. Items count when they are direct children of the list, two levels
            // below the topic; deeper elements of the same name are not taken.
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
        // Reached by the single parts taken above, by repeated ones and by unknown elements.
        // Skipping the contents keeps the reader at the level of the topic's children. The
        // attributes are taken before this call, since it moves the reader on.
        x.SkipElement();
    }
}

// Layouts without a layout manager (trees and organisation charts of older
// versions) are read as the map layout of the same direction.
TmmChildLayout MapLayoutFor(int aLayout)
{
    // Whatever is neither left nor right, organisation charts included, becomes the full map.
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
    // A dot counts as the start of an extension only when it comes after the last separator of
    // either kind.
    const qsizetype slash = std::max(aName.lastIndexOf(u'/'), aName.lastIndexOf(u'\\'));
    const qsizetype dot = aName.lastIndexOf(u'.');
    // "plan.doc" becomes "plan.xml", and "docs.v2/plan" becomes "docs.v2/plan.xml" because its dot
    // belongs to the folder. With neither dot nor slash both positions are -1, and the extension
    // is simply appended.
    return (dot > slash ? aName.left(dot) : aName) + QStringLiteral(".xml");
}

} // namespace

// Reads one topic in two steps: ParseTopic turns the XML into a record without touching the map,
// then ApplyTopic makes the topic from the record. Errors met while parsing travel inside the
// record and are thrown by the second step.
void TmmXmlStorer::ReadTopic(TLoad& L)
{
    // Made for the first topic and kept with the load. Its arena holds the ids of the records,
    // which ApplyTopic passes on to Tree, and its font name is reused from topic to topic, so it
    // must not be a local of this method.
    if (!L.WholeParse)
        L.WholeParse = std::make_unique<TLoad::TTopicParse>(&L);
    TmmTopicRecord record;
    TLoad::ParseTopic(*L.WholeParse, *L.Xml, record);
    L.ApplyTopic(record);
}

// Fills the record from the element the reader stands on, using nothing but its three arguments.
// An Exception is stored in r.Error instead of leaving the method, together with whether the id
// was read by then; ApplyTopic decides from both when to throw it.
void TmmXmlStorer::TLoad::ParseTopic(TTopicParse& P, TmmXmlReader& x, TmmTopicRecord& r)
{
    // Taken before GatherChildren moves the reader away from the start tag. They live outside the
    // try block because the handler reads the text and the id from them again.
    x.TakeAttrs(P.TopicAttrs);
    const TmmXmlAttrs& attrs = P.TopicAttrs;
    bool idRead = false;
    try {
        // A failure while the children are gathered comes before the id is read, so idRead is
        // still false then.
        TTopicChildren children;
        GatherChildren(x, children);
        // Values brought into range are counted in r.Clamped; the readers of the child elements
        // share that counter, and ApplyTopic reports the total.
        TmmAttrReader a(attrs, &r.Clamped, "Topic");

        // 1. Visibility.
        bool b = true;
        // IsVisible is looked at only when VisibleInFolding is absent. With neither, the field
        // stays unset and the new topic keeps the visibility it was made with.
        if (a.OptBool(K::VisibleInFolding, b) || a.OptBool(K::IsVisible, b))
            r.Visible.Set(b);

        // 2. Identity, look and place.
        std::string_view id;
        // Copied to the arena because the record's ids are used after P.TopicAttrs has been
        // refilled for the next topic.
        if (a.Get(K::ObjId, id))
            r.Id = P.Arena.Keep(id);
        // Set even when the topic has no id. From here on a failure waits until ApplyTopic has
        // registered the id, so a topic with both a repeated id and a bad level is reported for
        // the id.
        idRead = true;
        r.ZOrder = a.Int(K::ZOrder);
        r.BgColor = a.Color(K::BgColor);
        // Most topics of a map share a font: its name is kept once.
        std::string_view fontName;
        a.Get(K::FontName, fontName);
        // The raw bytes are compared, so a run of topics in one font converts its name once. The
        // QString copies given to the records share their data.
        if (fontName != P.FontNameBytes) {
            P.FontNameBytes.assign(fontName);
            P.FontName = QString::fromUtf8(fontName.data(), qsizetype(fontName.size()));
        }
        r.FontName = P.FontName;
        r.FontColor = a.Int(K::FontColor);
        // The range lets ApplyTopic narrow the value to uint8_t without loss.
        r.FontCharset = a.Ranged(K::FontCharset, 0, 255);
        r.FontSize = a.Clamped(K::FontSize, -MmMaxFontSize, MmMaxFontSize);
        // The result is dropped, as the record has no field for the pitch; the call is there for
        // the range check on the attribute.
        a.Ranged(K::FontPitch, 0, 2);
        std::string_view style;
        a.Get(K::FontStyle, style);
        r.FontStyle = XmlToFontStyle(style);
        r.FrameColor = a.Color(K::FrameColor);
        r.FrameDashStyle = a.Enum(K::FrameDashStyle, DashStyleCustom);
        r.FrameWidth = a.Length(K::FrameWidth);
        r.Left = a.Geometry(K::Left);
        r.Top = a.Geometry(K::Top);
        r.Width = a.Geometry(K::Width);
        r.Height = a.Geometry(K::Height);
        r.Margin = a.Length(K::Margin);
        r.TextAlign = a.Enum(K::TextAlign, taCenter);

        // 3. Parts: noted here and read once the whole document is (ReadParts).
        if (children.Image) {
            TmmAttrReader ia(*children.Image, &r.Clamped, "TopicImage");
            const QString name = MmKeyText(K::ImagesFolder) + u'/' + ia.Plain(K::Image);
            r.HasImage = true;
            // A picture named in the file is turned into the index of its archive entry here; a
            // negative index is skipped when ReadParts collects what to extract.
            r.ImageEntry = P.Finder.PartIndex(MmNormalizeEntryName(name));
            // An owned copy, because ReadParts reads the picture's size, alpha and drawing modes
            // from it after the reader has moved on.
            r.ImageAttrs = TmmOwnedAttrs(*children.Image);
        }
        if (!children.Icons.empty()) {
            // Set as soon as the file lists an icon, even if the loop below stops at the first
            // one; the topic then gets an icon list with nothing in it.
            r.HasIcons = true;
            for (const TmmXmlAttrs& ic : children.Icons) {
                TmmAttrReader ca(ic, &r.Clamped, "TopicIcon");
                TmmTopicRecord::TIcon icon;
                icon.Group = ca.Text(K::IconGroupName);
                // Icons of these groups were stored by a version that kept task
                // status and priority as icons; they end the list.
                if (icon.Group == MmKeyText(K::TaskStatusIconGroup)
                    || icon.Group == MmKeyText(K::TaskPriorityIconGroup))
                    break;
                // Legacy is the kind of an icon that names no kind, and also of one stored as
                // undefined.
                int kind = igtLegacy;
                if (ca.OptRanged(K::UserIconGroup, 0, UserIconGroupTypeCount - 1, kind)
                    && kind == igtUndefined)
                    kind = igtLegacy;
                icon.Kind = kind;
                icon.Name = ca.Text(K::IconName);
                icon.Legacy = kind == igtLegacy;
                // Legacy icons bring their own picture and alpha colour from the file; for the
                // other kinds the record holds just kind, group and name.
                if (icon.Legacy) {
                    icon.Alpha = ca.Color(K::IconAlpha);
                    const QString iconId = ca.Plain(K::Icon);
                    // A legacy icon without a picture has an id but no entry.
                    if (!iconId.isEmpty()) {
                        const QString name = MmKeyText(K::IconsFolder) + u'/' + iconId;
                        icon.HasPicture = true;
                        icon.Entry = P.Finder.PartIndex(MmNormalizeEntryName(name));
                    }
                }
                r.Icons.push_back(std::move(icon));
            }
        }
        if (children.Notes) {
            TmmAttrReader na(*children.Notes, &r.Clamped, "TopicExtraNotes");
            r.HasNotes = true;
            // The entry holds the notes themselves; the plain text beside them comes from the
            // topic's CDATA. That text is taken only when the notes element exists.
            r.NotesEntry = P.Finder.PartIndexNamedBy(K::NotesFolder, na, K::ExtraNotes);
            r.NotesText = std::move(children.NotesText);
        }
        for (TmmXmlAttrs& at : children.Attachments) {
            TmmAttrReader aa(at, &r.Clamped, "TopicAttach");
            const int64_t entry = P.Finder.PartIndexNamedBy(K::AttachmentsFolder, aa, K::Attach);
            // The attributes are kept along with the entry because ReadParts takes the
            // attachment's file name from them.
            r.Attachments.push_back({ entry, TmmOwnedAttrs(at) });
        }
        if (children.Doc) {
            TmmAttrReader da(*children.Doc, &r.Clamped, "DocContent");
            // The entry is looked up with the extension ".xml" whatever the attribute says: a
            // stored "plan.doc" is searched for as "plan.xml" in the documents folder.
            const QString name = MmKeyText(K::DocsFolder) + u'/' + DocEntryFileName(da.Plain(K::FileName));
            r.HasDoc = true;
            r.DocEntry = P.Finder.PartIndex(MmNormalizeEntryName(name));
        }

        // 4. Text.
        r.Text = StringsFromText(a.Text(K::Text));

        // 5. Measured sizes and numbering.
        float f = 0;
        // The variables f, b, d and n are reused from here on. A value is recorded only when its
        // own call reports the attribute present, so a leftover from an earlier attribute does not
        // reach the record.
        if (a.OptLength(K::CustomTextWidth, f))
            r.CustomTextWidth.Set(f);
        if (a.OptLength(K::TextWidth, f))
            r.TextWidth.Set(f);
        if (a.OptLength(K::TextHeight, f))
            r.TextHeight.Set(f);
        // Presence is tested apart from the text, so an attribute that is present but empty is
        // still set on the topic, while an absent one leaves the topic's own default.
        if (a.Has(K::ChildNumberingFormat))
            r.ChildNumberingFormat.Set(a.Text(K::ChildNumberingFormat));
        TmmNumberingType numbering = nsNone;
        if (a.OptEnum(K::ChildNumberingType, nsTraidChiNum, numbering))
            r.ChildNumberingType.Set(numbering);
        if (a.Has(K::ChildNumberingPrefix))
            r.ChildNumberingPrefix.Set(a.Text(K::ChildNumberingPrefix));
        if (a.Has(K::ChildNumberingSeparater))
            r.ChildNumberingSeparater.Set(a.Text(K::ChildNumberingSeparater));
        if (a.Has(K::NumberingString))
            r.NumberingString.Set(a.Text(K::NumberingString));
        if (a.OptLength(K::NumberingStringWidth, f))
            r.NumberingStringWidth.Set(f);
        if (a.OptLength(K::NumberingStringHeight, f))
            r.NumberingStringHeight.Set(f);
        if (a.OptLength(K::TaskInfoWidth, f))
            r.TaskInfoWidth.Set(f);
        if (a.OptLength(K::TaskInfoHeight, f))
            r.TaskInfoHeight.Set(f);
        if (a.OptLength(K::IconsWidth, f))
            r.IconsWidth.Set(f);

        // 6. Shape and place in the tree.
        r.TextImgAlign = a.Enum(K::TextImgAlign, tiaTextBottom);
        r.IsExpanded = a.Bool(K::IsExpanded);
        r.FrameType = a.Enum(K::FrameType, sftWaved);
        r.IconAlign = a.Enum(K::IconAlign, miaIconRight);
        // Held in locals until all four checks have passed; the record gets neither number
        // otherwise.
        const int level = a.Int(K::Level);
        const int idx = a.Int(K::Idx);
        // Levels count from 1 (the root and floating topics); no writer makes less.
        if (level < 1)
            MmRaiseCorrupted(
                QStringLiteral("The %1 holds %2; levels start at 1 (central and floating topics)")
                    .arg(a.Named(K::Level))
                    .arg(level));
        if (idx < 0)
            MmRaiseCorrupted(QStringLiteral("The %1 holds %2; places among siblings start at 0")
                                 .arg(a.Named(K::Idx))
                                 .arg(idx));
        // Too large a value raises an ordinary Exception, while one below the start of the count
        // is treated as corruption. Both limits are inclusive: a level equal to MaxTopicLevel
        // passes.
        if (level > MaxTopicLevel)
            throw Exception(QStringLiteral("Number of levels of a mind map cannot be greater than %1%2")
                                .arg(MaxTopicLevel)
                                .arg(a.Where(K::Level)));
        if (idx > MaxTopicIdx)
            throw Exception(QStringLiteral("Number of subtopics of a topic cannot be greater than %1%2")
                                .arg(MaxTopicIdx)
                                .arg(a.Where(K::Idx)));
        r.Level = level;
        r.Idx = idx;
        r.Side = a.Enum(K::Side, msUnspecified);

        // 7. Child lines and layout (older files: "Children...").
        r.ChildLinkType
            = a.Enum(a.Has(K::ChildLinkType) ? K::ChildLinkType : K::ChildrenLinkType, msl90Angled);
        // The whole range of stored layouts is accepted first and reduced to map layouts
        // afterwards, so a file with mclLeftTree loads as mclLeftMap. The newer attribute wins
        // when both names are present.
        r.ChildLayout = MapLayoutFor(
            a.Enum(a.Has(K::ChildLayout) ? K::ChildLayout : K::ChildrenLayout, mclFullOrgChart));

        // 8. Spacing and tags.
        r.ExtraParentSpacing = a.Length(K::ExtraParentSpacing);
        r.ExtraSiblingSpacing = a.Length(K::ExtraSiblingSpacing);
        r.Tags = a.Text(K::Tags);

        // 9. Task attributes of older versions.
        int legacy = 0;
        if (a.OptInt(K::TaskStatus, legacy))
            r.TaskStatus.Set(legacy);
        if (a.OptInt(K::TaskPriority, legacy))
            r.TaskPriority.Set(legacy);
        // Both are kept, since which of them counts depends on the document version, and that is
        // known to the load but not to this method.
        r.Context = a.Plain(K::Context);
        r.TaskContext = a.Plain(K::TaskContext);

        // 10. Task and document data.
        if (a.OptBool(K::TaskIsAllDay, b))
            r.TaskIsAllDay.Set(b);
        if (a.OptBool(K::TaskIsMilestone, b))
            r.TaskIsMilestone.Set(b);
        TDateTime d = 0;
        if (a.OptDate(K::TaskStartDate, d))
            r.TaskStartDate.Set(d);
        if (a.OptDate(K::TaskStartDateActual, d))
            r.TaskStartDateActual.Set(d);
        if (a.OptDate(K::TaskDueDate, d))
            r.TaskDueDate.Set(d);
        if (a.OptDate(K::TaskDueDateActual, d))
            r.TaskDueDateActual.Set(d);
        if (a.OptFloat(K::TaskDuration, f))
            r.TaskDuration.Set(f);
        if (a.OptFloat(K::TaskDurationActual, f))
            r.TaskDurationActual.Set(f);
        TTaskDuration unit = tdDay;
        if (a.OptEnum(K::TaskDurationUnit, tdYear, unit)) {
            // Months and years are no longer units; one alert per load says so.
            if (unit == tdMonth || unit == tdYear) {
                // The unit changes but the stored number does not: a duration of 3 months is read
                // as 3 weeks.
                unit = tdWeek;
                r.DurationUnitConverted = true;
            }
            r.TaskDurationUnit.Set(unit);
        }
        if (a.OptFloat(K::TaskCost, f))
            r.TaskCost.Set(f);
        if (a.OptFloat(K::TaskCostActual, f))
            r.TaskCostActual.Set(f);
        if (a.OptDate(K::CreatedDateUtc, d))
            r.CreatedDateUtc.Set(d);
        if (a.OptDate(K::DocEditedDateUtc, d))
            r.DocEditedDateUtc.Set(d);
        if (a.OptDate(K::ExtraNotesEditedDateUtc, d))
            r.ExtraNotesEditedDateUtc.Set(d);
        int n = 0;
        if (a.OptInt(K::DocEditorSelectStart, n))
            r.DocEditorSelectStart.Set(n);
        if (a.OptInt(K::DocEditorSelectLen, n))
            r.DocEditorSelectLen.Set(n);
        if (a.OptInt(K::DocWordCount, n))
            r.DocWordCount.Set(n);
        if (a.OptInt(K::DocCharCount, n))
            r.DocCharCount.Set(n);
        if (a.OptInt(K::TargetWordCount, n))
            r.TargetWordCount.Set(n);
        if (a.OptInt(K::TargetCharCount, n))
            r.TargetCharCount.Set(n);
        if (a.OptBoolOr(K::PublishOrNot, true, b))
            r.PublishOrNot.Set(b);
        if (a.OptIntOr(K::BreakType, 0, n, 0, dbtSectioinBreakContinuous))
            r.BreakType.Set(n);

        // 11. Hyperlinks.
        for (const TmmXmlAttrs& h : children.Hyperlinks) {
            TmmAttrReader ha(h, &r.Clamped, "TopicHyperlink");
            TmmTopicRecord::TLink link;
            link.Caption = ha.Text(K::Caption);
            link.Url = ha.Text(K::Url);
            // The flag keeps "not stated" apart from "false", so a link without the attribute
            // keeps the default it is created with.
            if (ha.OptBool(K::Default, b))
                link.Default.Set(b);
            r.Hyperlinks.push_back(std::move(link));
        }

        std::string_view v;
        // Relations are recorded as ids rather than pointers, because the topics they name may
        // come later in the document.
        if (a.Get(K::FirstChildObjId, v))
            r.First = P.Arena.Keep(v);
        if (a.Get(K::NextSiblingObjId, v))
            r.Next = P.Arena.Keep(v);
        if (a.Get(K::PrevSiblingObjId, v))
            r.Prev = P.Arena.Keep(v);
    } catch (const Exception&) {
        // Which topic: its text and id as the file has them.
        try {
            // This reader has no counter, so that reading the text a second time does not add to
            // the clamped values.
            TmmAttrReader a(attrs);
            QString text = a.Text(K::Text).simplified();
            // The quoted text is at most 40 characters long: 39 and an ellipsis.
            if (text.size() > 40)
                text = text.left(39) + QChar(0x2026);
            // The exception thrown here is caught just below. That is how r.Error comes to hold
            // the message with the topic's name added; a failure while reading the text or the id
            // for the message is stored the same way.
            MmRethrowWithWhere(QStringLiteral(" in the topic \"%1\" (id %2)").arg(text, a.Plain(K::ObjId)));
        } catch (...) {
            r.Error = std::current_exception();
            r.FailedAfterId = idRead;
        }
    }
}

// Makes the topic from its record. Topics must arrive in document order, because the position in
// Tree, the order of the part requests and which error is raised first all follow from it.
// Pictures, notes, attachments and documents are merely requested here; ReadParts delivers them.
void TmmXmlStorer::TLoad::ApplyTopic(TmmTopicRecord& r)
{
    // Done before any error is thrown, so clamped values are noted for a topic that fails too.
    if (r.Clamped.Count > 0)
        NoteTopicClamps(
            r.Clamped, MmTopicWhere(r.Text, QString::fromUtf8(r.Id.data(), qsizetype(r.Id.size()))));
    // Without an id that was read there is nothing to register, so this failure is thrown at once.
    if (r.Error && !r.FailedAfterId)
        std::rethrow_exception(r.Error);
    // A check makes no topic; CheckTopic repeats the registration, the requests and the Tree entry
    // without one.
    if (CheckOnly)
        return CheckTopic(r);
    // The glyph status stays gsLoading while the fields are set, and the last statement of this
    // method ends it.
    auto* t = new TmmTopic(Map, true, false, gsLoading);
    if (r.Visible.Has)
        t->SetVisibleInFolding(r.Visible.Value);
    t->SetObjId(QString::fromUtf8(r.Id.data(), qsizetype(r.Id.size())));
    try {
        // The number is the index this topic's node will get when it is appended to Tree near the
        // end, 2 for the third topic. Nothing in between may add to Tree.
        Register(t, r.Id, int(Tree.size()));
    } catch (const Exception&) {
        QString text = r.Text.join(u' ').simplified();
        if (text.size() > 40)
            text = text.left(39) + QChar(0x2026);
        MmRethrowWithWhere(QStringLiteral(" in the topic \"%1\" (id %2)").arg(text, t->GetObjId()));
    }
    // The failure held back during parsing, now that the id has proved acceptable. The fields read
    // after it are not filled, so the topic must not be completed.
    if (r.Error)
        std::rethrow_exception(r.Error);
    t->SetZOrder(r.ZOrder);
    t->SetBgColor(r.BgColor);
    {
        TmtFont* f = t->GetFont();
        f->SetName(r.FontName);
        f->SetColor(TColor(r.FontColor));
        f->SetCharset(uint8_t(r.FontCharset));
        f->SetSize(r.FontSize);
        f->SetStyle(TFontStyles(r.FontStyle));
    }
    t->SetFrameColor(r.FrameColor);
    t->SetFrameDashStyle(TDashStyle(r.FrameDashStyle));
    t->SetFrameWidth(r.FrameWidth);
    t->SetLeft(r.Left);
    t->SetTop(r.Top);
    t->SetWidth(r.Width);
    t->SetHeight(r.Height);
    t->SetMargin(r.Margin);
    t->SetTextAlign(TAlignment(r.TextAlign));

    // 3. Parts, read once the whole document is (ReadParts). A part whose
    // entry is missing, damaged or cannot be decoded is then left out (and
    // counted); the rest of the topic is read as stored.
    if (r.HasImage)
        Request(pkImage, t, r.ImageEntry).Attrs = std::move(r.ImageAttrs);
    if (r.HasIcons) {
        // The list must exist before GetIcons() is used below.
        t->EnsureIconListCreate();
        for (TmmTopicRecord::TIcon& ic : r.Icons) {
            auto* icon = new TmmIcon(TmmUserIconGroupType(ic.Kind));
            t->GetIcons()->Add(icon);
            icon->SetGroupName(ic.Group);
            icon->SetIconName(ic.Name);
            if (icon->IsLegacyIcon()) {
                // The request keeps a plain pointer to the icon, which must therefore stay alive
                // until ReadParts has run. The alpha colour is set now, and ReadParts carries it
                // over when the picture arrives.
                if (ic.HasPicture)
                    Request(pkIcon, t, ic.Entry).Icon = icon;
                icon->SetAlphaChannel(ic.Alpha);
            }
        }
    }
    if (r.HasNotes)
        Request(pkNotes, t, r.NotesEntry).NotesText = std::move(r.NotesText);
    for (TmmTopicRecord::TAttach& at : r.Attachments)
        Request(pkAttachment, t, at.Entry).Attrs = std::move(at.Attrs);
    if (r.HasDoc)
        Request(pkDoc, t, r.DocEntry);

    // 4. Text.
    t->SetText(r.Text);

    // 5. Measured sizes and numbering.
    if (r.CustomTextWidth.Has)
        t->SetCustomTextWidth(r.CustomTextWidth.Value);
    // A width missing from the file is calculated. The font, the text and the custom width are
    // already in place at this point, and the height follows after the width.
    if (r.TextWidth.Has)
        t->SetTextWidth_NoAutoWordWrap(r.TextWidth.Value);
    else
        t->CalcTextWidth_NoAutoWordWrap();
    if (r.TextHeight.Has)
        t->SetTextHeight(r.TextHeight.Value);
    else
        t->CalcTextHeight();
    if (r.ChildNumberingFormat.Has)
        t->Numbering().SetChildNumberingFormat(r.ChildNumberingFormat.Value);
    if (r.ChildNumberingType.Has)
        t->Numbering().SetChildNumberingType(TmmNumberingType(r.ChildNumberingType.Value));
    if (r.ChildNumberingPrefix.Has)
        t->Numbering().SetChildNumberingPrefix(r.ChildNumberingPrefix.Value);
    if (r.ChildNumberingSeparater.Has)
        t->Numbering().SetChildNumberingSeparater(r.ChildNumberingSeparater.Value);
    if (r.NumberingString.Has)
        t->Numbering().SetNumberingString(r.NumberingString.Value);
    if (r.NumberingStringWidth.Has)
        t->Numbering().SetNumberingStringWidth(r.NumberingStringWidth.Value);
    if (r.NumberingStringHeight.Has)
        t->Numbering().SetNumberingStringHeight(r.NumberingStringHeight.Value);
    if (r.TaskInfoWidth.Has)
        t->Task().SetTaskInfoWidth(r.TaskInfoWidth.Value);
    if (r.TaskInfoHeight.Has)
        t->Task().SetTaskInfoHeight(r.TaskInfoHeight.Value);
    if (r.IconsWidth.Has)
        t->SetIconsWidth(r.IconsWidth.Value);

    // 6. Shape and place in the tree.
    t->SetTextImgAlign(TTextImgAlign(r.TextImgAlign));
    t->SetIsExpanded(r.IsExpanded);
    t->SetFrameType(TmmShapeFrameType(r.FrameType));
    t->SetIconAlign(TmmIconAlign(r.IconAlign));
    t->SetLevel(r.Level);
    t->SetIdx(r.Idx);
    t->SetSide(TmmTopicSide(r.Side));

    // 7. Child lines and layout.
    t->SetChildLinkType(TmmParentLinkType(r.ChildLinkType));
    t->SetChildLayout(TmmChildLayout(r.ChildLayout));

    // 8. Spacing and tags.
    t->SetExtraParentSpacing(r.ExtraParentSpacing);
    t->SetExtraSiblingSpacing(r.ExtraSiblingSpacing);
    t->GetTags()->SetText(r.Tags);

    // 9. Task attributes of older versions.
    if (r.TaskStatus.Has) {
        // Statuses 1, 2, 4 and 5 become "to do", 3 "doing" and 6 "done"; other values add no icon.
        const int legacy = r.TaskStatus.Value;
        const char* key = nullptr;
        if (legacy == 1 || legacy == 2 || legacy == 4 || legacy == 5)
            key = "lngTaskToDo";
        else if (legacy == 3)
            key = "lngTaskDoing";
        else if (legacy == 6)
            key = "lngTaskDone";
        // A task icon from the topic's own icon list takes precedence, which is why this step
        // comes after the icons have been added. The icon's name is the text of the current
        // language.
        if (key && !(t->GetIcons() && t->GetIcons()->FindIcon(igtTask))) {
            t->EnsureIconListCreate();
            auto* icon = new TmmIcon(igtTask);
            t->GetIcons()->Add(icon);
            icon->SetIconName(GetLangStr(QLatin1String(key)));
        }
    }
    // Priority 4 becomes the digit icon "1" and priority 3 the digit icon "2"; other priorities
    // are dropped. A digit icon read from the file wins here too.
    if (r.TaskPriority.Has && (r.TaskPriority.Value == 4 || r.TaskPriority.Value == 3)
        && !(t->GetIcons() && t->GetIcons()->FindIcon(igtDigit))) {
        t->EnsureIconListCreate();
        auto* icon = new TmmIcon(igtDigit);
        t->GetIcons()->Add(icon);
        icon->SetIconName(r.TaskPriority.Value == 4 ? QStringLiteral("1") : QStringLiteral("2"));
    }
    // A context "Office" ends up as the tag "C/Office". It is added after the stored tags were set
    // in step 8.
    const QString& context = DocVer > 1 ? r.Context : r.TaskContext;
    if (!context.isEmpty())
        t->GetTags()->Add(QStringLiteral("C/") + context);

    // 10. Task and document data.
    if (r.TaskIsAllDay.Has)
        t->Task().SetTaskIsAllDay(r.TaskIsAllDay.Value);
    if (r.TaskIsMilestone.Has)
        t->Task().SetTaskIsMilestone(r.TaskIsMilestone.Value);
    if (r.TaskStartDate.Has)
        t->Task().SetTaskStartDate(r.TaskStartDate.Value);
    if (r.TaskStartDateActual.Has)
        t->Task().SetTaskStartDateActual(r.TaskStartDateActual.Value);
    if (r.TaskDueDate.Has)
        t->Task().SetTaskDueDate(r.TaskDueDate.Value);
    if (r.TaskDueDateActual.Has)
        t->Task().SetTaskDueDateActual(r.TaskDueDateActual.Value);
    if (r.TaskDuration.Has)
        t->Task().SetTaskDuration(r.TaskDuration.Value);
    if (r.TaskDurationActual.Has)
        t->Task().SetTaskDurationActual(r.TaskDurationActual.Value);
    if (r.TaskDurationUnit.Has)
        t->Task().SetTaskDurationUnit(TTaskDuration(r.TaskDurationUnit.Value));
    // Once true it stays true for the whole load, so one converted topic is enough for the alert.
    DurationUnitsConverted = DurationUnitsConverted || r.DurationUnitConverted;
    if (r.TaskCost.Has)
        t->Task().SetTaskCost(r.TaskCost.Value);
    if (r.TaskCostActual.Has)
        t->Task().SetTaskCostActual(r.TaskCostActual.Value);
    if (r.CreatedDateUtc.Has)
        t->SetCreatedDateUtc(r.CreatedDateUtc.Value);
    if (r.DocEditedDateUtc.Has)
        t->Document().SetDocEditedDateUtc(r.DocEditedDateUtc.Value);
    if (r.ExtraNotesEditedDateUtc.Has)
        t->SetExtraNotesEditedDateUtc(r.ExtraNotesEditedDateUtc.Value);
    if (r.DocEditorSelectStart.Has)
        t->Document().SetDocEditorSelectStart(r.DocEditorSelectStart.Value);
    if (r.DocEditorSelectLen.Has)
        t->Document().SetDocEditorSelectLen(r.DocEditorSelectLen.Value);
    if (r.DocWordCount.Has)
        t->Document().SetDocWordCount(r.DocWordCount.Value);
    if (r.DocCharCount.Has)
        t->Document().SetDocCharCount(r.DocCharCount.Value);
    if (r.TargetWordCount.Has)
        t->Document().SetTargetWordCount(r.TargetWordCount.Value);
    if (r.TargetCharCount.Has)
        t->Document().SetTargetCharCount(r.TargetCharCount.Value);
    if (r.PublishOrNot.Has)
        t->Document().SetPublishOrNot(r.PublishOrNot.Value);
    if (r.BreakType.Has)
        t->Document().SetBreakType(TDocBreakType(r.BreakType.Value));

    // 11. Hyperlinks; the first becomes the default when none is.
    for (TmmTopicRecord::TLink& l : r.Hyperlinks) {
        // Held by the unique_ptr while it is filled, and released only when it is handed to the
        // topic.
        auto link = std::make_unique<TmmHyperLink>();
        link->SetCaption(l.Caption);
        link->SetUrl(l.Url);
        if (l.Default.Has)
            link->SetIsDefault(l.Default.Value);
        t->AddHyperlink(link.release(), false);
    }
    // Asks for the list's existence before using it; with no links at all nothing is made default.
    if (t->HasHyperlinkList() && t->GetHyperlinkList()->Count() > 0 && !t->FindDefaultLink(false))
        t->SetDefaultLink(t->GetHyperlinkList()->Items(0), false);
    // Comes after the links are in place. ReadParts repeats it for topics that also get notes or
    // attachments.
    t->UpdateHyperlinkIndicatorIcon(false);

    // The node lands at the index given to Register above. It carries the neighbours' ids, not
    // pointers to them.
    Tree.push_back({ t, r.First, r.Next, r.Prev, r.Id });
    t->SetGlyphStatus(gsUnspecified);
}

// Follows the order of ApplyTopic, so the same faults surface in the same order, but passes a null
// topic everywhere. ReadParts recognises a check by that null.
void TmmXmlStorer::TLoad::CheckTopic(TmmTopicRecord& r)
{
    // What ApplyTopic checks beyond the record: the id, unique; the parts
    // it names, read and converted in ReadParts.
    try {
        Register(nullptr, r.Id, int(Tree.size()));
    } catch (const Exception&) {
        MmRethrowWithWhere(QStringLiteral(" in the topic \"%1\" (id %2)")
                               .arg(r.Text.join(u' ').simplified().left(40),
                                   QString::fromUtf8(r.Id.data(), qsizetype(r.Id.size()))));
    }
    if (r.Error)
        std::rethrow_exception(r.Error);
    if (r.HasImage)
        Request(pkImage, nullptr, r.ImageEntry).Attrs = std::move(r.ImageAttrs);
    // The same icons that ApplyTopic requests a picture for. No icon object is attached, and
    // ReadParts does not touch one when the topic is null.
    for (const TmmTopicRecord::TIcon& ic : r.Icons)
        if (ic.Legacy && ic.HasPicture)
            Request(pkIcon, nullptr, ic.Entry);
    // The plain text of the notes is not passed on, since there is no topic to take it.
    if (r.HasNotes)
        Request(pkNotes, nullptr, r.NotesEntry);
    for (TmmTopicRecord::TAttach& at : r.Attachments)
        Request(pkAttachment, nullptr, at.Entry).Attrs = std::move(at.Attrs);
    if (r.HasDoc)
        Request(pkDoc, nullptr, r.DocEntry);
    // A node without a topic keeps the indexes given to Register matching the entries of Tree.
    Tree.push_back({ nullptr, r.First, r.Next, r.Prev, r.Id });
}

// Must run after all topics have been applied, as it works through the requests they left and then
// clears them. It first sums up and extracts the named entries, then hands each part to its topic.
// PartData and PartFailed are indexed by archive entry and need room for them beforehand.
void TmmXmlStorer::ReadParts(TLoad& L)
{
    TmmZipReader& zip = *L.Zip;
    // Every entry a topic named, once; what they declare is what the load
    // may take (an entry nothing names costs nothing).
    QList<int64_t> parts;
    // Marks entries already counted, so a picture used by ten topics is extracted once and adds
    // its size once.
    std::vector<char> named(size_t(zip.Count()), 0);
    int64_t declared = 0;
    for (const TLoad::TPartRequest& r : L.Requests)
        if (r.Entry >= 0 && !named[size_t(r.Entry)]) {
            named[size_t(r.Entry)] = 1;
            parts.append(r.Entry);
            declared += zip.EntrySize(r.Entry);
        }
    const int64_t budget = MmLoadMemoryBudget();
    // Checked against the declared sizes before anything is extracted. In the message the need is
    // rounded up and the budget down to whole MiB, so the first number is larger even when the two
    // differ by a few bytes: 100.2 against 100.1 reads 101 and 100.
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
        // Pictures are told by their folder. The flags are settled before the extraction starts,
        // so the reading threads only read them.
        isPicture[size_t(k)] = name.startsWith(images) || name.startsWith(icons);
    }
    // Here k is a position in parts, not an entry index; parts[k] translates it for the decoder.
    const auto decode = [&](qsizetype k, QByteArray& aData) {
        if (isPicture[size_t(k)])
            L.DecodePicture(size_t(parts[k]), aData);
    };
    try {
        std::vector<char> failed;
        // Without a place for the failure marks, as in a strict load, a bad entry ends the
        // extraction with an exception. Otherwise it is marked in failed and the rest goes on.
        QList<QByteArray> data = zip.ExtractMany(parts, L.Strict ? nullptr : &failed, decode);
        for (qsizetype k = 0; k < parts.size(); ++k) {
            const size_t i = size_t(parts[k]);
            // Moves the results from positions in parts to archive indexes: with parts 7 and 2,
            // the first block goes to PartData[7]. An empty failed list means that nothing was
            // marked.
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
        // The status is put back afterwards, because this runs between requests, outside the
        // loading state each request sets up for its own topic.
        const TmtGlyphStatus status = aTopic->GetGlyphStatus();
        aTopic->SetGlyphStatus(gsLoading);
        aTopic->UpdateHyperlinkIndicatorIcon(false);
        aTopic->SetGlyphStatus(status);
    };
    // The topic that has met a notes or attachment request and whose indicators are not refreshed
    // yet. Since a topic's requests are queued together, moving on to another topic means it is
    // finished: three attachments cause one refresh.
    TmmTopic* indicatorsDue = nullptr;
    // Given to the topics in the order the document named them.
    for (TLoad::TPartRequest& r : L.Requests)
        try {
            if (indicatorsDue && indicatorsDue != r.Topic)
                updateIndicators(std::exchange(indicatorsDue, nullptr));
            if (r.Kind == TLoad::pkNotes || r.Kind == TLoad::pkAttachment)
                indicatorsDue = r.Topic;
            TmmTopic* t = r.Topic;
            // The topic takes its parts as it would while it is read; a
            // check (no topic) reads and converts them only.
            struct TLoadingTopic {
                TmmTopic* Topic;
                explicit TLoadingTopic(TmmTopic* aTopic)
                    : Topic(aTopic)
                {
                    if (Topic)
                        Topic->SetGlyphStatus(gsLoading);
                }
                // Runs on every way out of the request, an exception included, so the topic is not
                // left in the loading state. It returns to gsUnspecified, the status ApplyTopic
                // left it with.
                ~TLoadingTopic()
                {
                    if (Topic)
                        Topic->SetGlyphStatus(gsUnspecified);
                }
            } loading(t);
            TLoad::TPart state = TLoad::pMissing;
            QByteArray data;
            switch (r.Kind) {
            case TLoad::pkImage: {
                std::shared_ptr<TmtBitmap32> bmp = L.Picture(r.Entry, state);
                if (!bmp) {
                    // The topic goes on without its picture, and the loss is recorded.
                    L.DropPart(t, "picture");
                    break;
                }
                // A fresh counter, because the clamped values of the record were already reported
                // by ApplyTopic.
                TmmNamedCount clamped;
                TmmAttrReader ia(r.Attrs.Attrs, &clamped, "TopicImage");
                auto img = std::make_unique<TmmTopicImage>();
                auto pixels = std::make_unique<TmtBitmap32>();
                // The decoded picture is shared and may serve other requests for the same entry,
                // so the topic gets a bitmap object of its own.
                pixels->Assign(*bmp);
                img->SetBitmap(std::move(pixels));
                img->SetAlphaChannel(ia.Color(K::ImageAlpha));
                img->SetDrawMode(ia.Enum(K::ImageDrawMode, dmTransparent));
                img->SetCombineMode(ia.Enum(K::ImageCombineMode, cmMerge));
                int width = ia.Int(K::ImageWidth);
                int height = ia.Int(K::ImageHeight);
                // Bounds the stored display size before it reaches the topic. In a check the
                // attributes are read and bounded too, and the image is then discarded.
                if (BoundPictureDisplaySize(width, height))
                    clamped.Note(QStringLiteral("attributes \"%1\" and \"%2\" of element \"TopicImage\"")
                                     .arg(MmKeyText(K::ImageWidth), MmKeyText(K::ImageHeight)));
                L.NoteTopicClamps(clamped, MmTopicWhere(t));
                img->SetWidth(width);
                img->SetHeight(height);
                if (t)
                    t->SetImage(std::move(img));
                break;
            }
            case TLoad::pkIcon:
                // In a check the picture has been decoded by now, which is all that is wanted, so
                // the first branch is empty. Below, a damaged picture is counted, while one in
                // another state leaves the icon as it is.
                if (std::shared_ptr<TmtBitmap32> bmp = L.Picture(r.Entry, state); bmp && !t) {
                } else if (bmp) {
                    auto pixels = std::make_unique<TmtBitmap32>();
                    pixels->Assign(*bmp);
                    // Saved before SetBitmap and set again after it, so the colour from the file
                    // holds whatever the new bitmap does to it.
                    const uint32_t alpha = r.Icon->AlphaChannel(); // as the file has it
                    r.Icon->SetBitmap(std::move(pixels));
                    r.Icon->SetAlphaChannel(alpha);
                } else if (state == TLoad::pDamaged) {
                    L.DropPart(t, "icon picture"); // the icon stays, without its picture
                }
                break;
            case TLoad::pkNotes:
                // An empty entry holds no notes.
                if (L.Data(r.Entry, data) != TLoad::pRead) {
                    L.DropPart(t, "notes");
                } else if (t && !data.isEmpty()) {
                    // The time the notes were edited is the stored one, not now.
                    const TDateTime edited = t->GetExtraNotesEditedDateUtc();
                    t->AddExtraNotes(data, r.NotesText);
                    t->SetExtraNotesEditedDateUtc(edited);
                }
                break;
            case TLoad::pkAttachment: {
                if (L.Data(r.Entry, data) != TLoad::pRead) {
                    L.DropPart(t, "attachment");
                    break;
                }
                TmmAttrReader aa(r.Attrs.Attrs, nullptr, "TopicAttach");
                // Held here until the topic takes it: reading an attribute can throw.
                auto att = std::make_unique<TmmAttachment>();
                // Also done in a check, so that bytes or a file name that cannot be read show up
                // there; the attachment is then dropped with its unique_ptr.
                att->LoadFromBytes(data);
                att->SetFileName(aa.Text(K::AttachFileName));
                if (t)
                    t->Attachments().AddAttachment(att.release());
                break;
            }
            case TLoad::pkDoc:
                if (L.Data(r.Entry, data) != TLoad::pRead) {
                    L.DropPart(t, "document");
                } else if (t && !data.isEmpty()) {
                    // The content object has to exist before it is assigned to below. An empty
                    // entry does not create one.
                    t->Document().EnsureDocContentObjectIsCreated();
                    *t->Document().GetDocContent() = data;
                }
                break;
            }
        } catch (const Exception&) {
            // Adds the topic to the message; a check has no topic, and the message gets no
            // addition.
            MmRethrowWithWhere(
                r.Topic ? QStringLiteral(" in the topic ") + MmTopicWhere(r.Topic) : QString());
        }
    // The loop refreshes a topic when the next one comes up, so the last one is still due here. It
    // may be null, which the function accepts.
    updateIndicators(indicatorsDue);
    // The topics have their parts now, so the raw and decoded data can be let go.
    L.Requests.clear();
    L.PartData.clear();
    L.Decoded.clear();
}

#endif
