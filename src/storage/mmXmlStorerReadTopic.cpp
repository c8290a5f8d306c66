// Reading one K::Topic element: its attributes, its parts and the legacy
// attributes of older files.

#include "storage/mmXmlStorerU.h"

#if __has_include("model/TMindMap.h")

#include "common/MyUtilsLang.h"
#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "model/mmAttachmentU.h"
#include "model/mmHyperlinkU.h"
#include "model/mmIconU.h"
#include "model/mmTopicImageU.h"
#include "model/mtCommonTypesU_Tags.h"
#include "storage/mmXmlAttrReaderU.h"
#include "storage/mmXmlKeysU.h"
#include "storage/mmXmlStorerLoad.h"
#include "storage/mmXmlValuesU.h"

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
    TmmXmlReader& x = *L.Xml;
    x.TakeAttrs(L.TopicAttrs);
    const TmmXmlAttrs& attrs = L.TopicAttrs;
    TTopicChildren children;
    GatherChildren(x, children);

    auto* t = new TmmTopic(L.Map, true, false, gsLoading);
    TmmAttrReader a(attrs, &L.ClampedValues);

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

    // 3. Parts. A part whose entry is missing, damaged or cannot be decoded is
    // left out (and counted); the rest of the topic is read as stored.
    if (children.Image) {
        TmmAttrReader ia(*children.Image, &L.ClampedValues);
        TLoad::TPart state = TLoad::pMissing;
        const QString name = MmKeyText(K::ImagesFolder) + u'/' + ia.Plain(K::Image);
        if (std::shared_ptr<TmtBitmap32> bmp = L.Picture(MmNormalizeEntryName(name), state)) {
            auto img = std::make_unique<TmmTopicImage>();
            auto pixels = std::make_unique<TmtBitmap32>();
            pixels->Assign(*bmp);
            img->SetBitmap(std::move(pixels));
            img->SetAlphaChannel(ia.Color(K::ImageAlpha));
            img->SetDrawMode(ia.Enum(K::ImageDrawMode, dmTransparent));
            img->SetCombineMode(ia.Enum(K::ImageCombineMode, cmMerge));
            img->SetWidth(ia.Clamped(K::ImageWidth, 0, TmtBitmap32::MaxSide));
            img->SetHeight(ia.Clamped(K::ImageHeight, 0, TmtBitmap32::MaxSide));
            t->SetImage(std::move(img));
        } else {
            L.DropPart();
        }
    }
    if (!children.Icons.empty()) {
        t->EnsureIconListCreate();
        for (const TmmXmlAttrs& ic : children.Icons) {
            TmmAttrReader ca(ic, &L.ClampedValues);
            const QString group = ca.Text(K::IconGroupName);
            // Icons of these groups were stored by a version that kept task
            // status and priority as icons; they end the list.
            if (group == MmKeyText(K::TaskStatusIconGroup) || group == MmKeyText(K::TaskPriorityIconGroup))
                break;
            int kind = igtLegacy;
            if (ca.OptIntOr(K::UserIconGroup, igtLegacy, kind, 0, UserIconGroupTypeCount - 1)
                && kind == igtUndefined)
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
                    TLoad::TPart state = TLoad::pMissing;
                    const QString name = MmKeyText(K::IconsFolder) + u'/' + iconId;
                    if (std::shared_ptr<TmtBitmap32> bmp = L.Picture(MmNormalizeEntryName(name), state)) {
                        auto pixels = std::make_unique<TmtBitmap32>();
                        pixels->Assign(*bmp);
                        icon->SetBitmap(std::move(pixels));
                    } else if (state == TLoad::pDamaged) {
                        L.DropPart(); // the icon stays, without its picture
                    }
                }
                icon->SetAlphaChannel(alpha);
            }
        }
    }
    if (children.Notes) {
        TmmAttrReader na(*children.Notes, &L.ClampedValues);
        QByteArray rtf;
        // An empty entry holds no notes.
        if (L.EntryNamedBy(K::NotesFolder, na, K::ExtraNotes, rtf) != TLoad::pRead)
            L.DropPart();
        else if (!rtf.isEmpty())
            t->AddExtraNotes(rtf, children.NotesText);
    }
    if (!children.Attachments.empty()) {
        for (const TmmXmlAttrs& at : children.Attachments) {
            TmmAttrReader aa(at, &L.ClampedValues);
            QByteArray data;
            if (L.EntryNamedBy(K::AttachmentsFolder, aa, K::Attach, data) != TLoad::pRead) {
                L.DropPart();
                continue;
            }
            // Held here until the topic takes it: reading an attribute can throw.
            auto att = std::make_unique<TmmAttachment>();
            att->LoadFromBytes(data);
            att->SetFileName(aa.Text(K::AttachFileName));
            t->AddAttachment(att.release());
        }
    }
    if (children.Doc) {
        TmmAttrReader da(*children.Doc, &L.ClampedValues);
        QByteArray doc;
        const QString name = MmKeyText(K::DocsFolder) + u'/' + DocEntryFileName(da.Plain(K::FileName));
        if (L.Entry(MmNormalizeEntryName(name), doc) != TLoad::pRead) {
            L.DropPart();
        } else if (!doc.isEmpty()) {
            t->EnsureDocContentObjectIsCreated();
            *t->GetDocContent() = doc;
        }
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
    if (level < 1 || idx < 0)
        MmRaiseCorrupted();
    t->SetLevel(level); // above 10000: the model's own message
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
        TmmAttrReader ha(h, &L.ClampedValues);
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

#endif
