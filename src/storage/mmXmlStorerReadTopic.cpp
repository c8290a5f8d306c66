// Reading one "Topic" element: its attributes, its parts and the legacy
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
#include "storage/mmXmlStorerLoad.h"
#include "storage/mmXmlValuesU.h"

#include <memory>
#include <optional>

namespace {

// The children of a "Topic" element, gathered before the topic is filled so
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
        if (x.NameIs("TopicHyperlinkList") && c.Hyperlinks.empty()) {
            while (x.Next() != TmmXmlReader::tkEndElement || x.Depth() > depth)
                if (x.Token() == TmmXmlReader::tkStartElement && x.Depth() == depth + 2
                    && x.NameIs("TopicHyperlink"))
                    c.Hyperlinks.push_back(x.Attrs());
            continue;
        }
        if (x.NameIs("TopicIconList") && !c.HasIconList) {
            c.HasIconList = true;
            while (x.Next() != TmmXmlReader::tkEndElement || x.Depth() > depth)
                if (x.Token() == TmmXmlReader::tkStartElement && x.Depth() == depth + 2
                    && x.NameIs("TopicIcon"))
                    c.Icons.push_back(x.Attrs());
            continue;
        }
        if (x.NameIs("TopicAttachList") && c.Attachments.empty()) {
            while (x.Next() != TmmXmlReader::tkEndElement || x.Depth() > depth)
                if (x.Token() == TmmXmlReader::tkStartElement && x.Depth() == depth + 2
                    && x.NameIs("TopicAttach"))
                    c.Attachments.push_back(x.Attrs());
            continue;
        }
        if (x.NameIs("TopicImage") && !c.Image)
            c.Image = x.Attrs();
        else if (x.NameIs("TopicExtraNotes") && !c.Notes)
            c.Notes = x.Attrs();
        else if (x.NameIs("DocContent") && !c.Doc)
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
    TmmAttrReader a(attrs);

    // 1. Visibility.
    bool b = true;
    if (a.OptBool("VisibleInFolding", b) || a.OptBool("IsVisible", b))
        t->SetVisibleInFolding(b);

    // 2. Identity, look and place.
    const std::string_view id = L.Id(a, "ObjId");
    t->SetObjId(QString::fromUtf8(id.data(), qsizetype(id.size())));
    L.Register(t, id, int(L.Tree.size()));
    t->SetZOrder(a.Int("ZOrder"));
    t->SetBgColor(a.Color("BgColor"));
    {
        TmtFont* f = t->GetFont();
        f->SetName(a.Plain("FontName"));
        f->SetColor(TColor(a.Int("FontColor")));
        f->SetCharset(uint8_t(a.Ranged("FontCharset", 0, 255)));
        f->SetSize(a.Ranged("FontSize", -1638, 1638));
        a.Ranged("FontPitch", 0, 2);
        std::string_view style;
        a.Get("FontStyle", style);
        f->SetStyle(XmlToFontStyle(style));
    }
    t->SetFrameColor(a.Color("FrameColor"));
    t->SetFrameDashStyle(a.Enum("FrameDashStyle", DashStyleCustom));
    t->SetFrameWidth(a.Geometry("FrameWidth"));
    t->SetLeft(a.Geometry("Left"));
    t->SetTop(a.Geometry("Top"));
    t->SetWidth(a.Geometry("Width"));
    t->SetHeight(a.Geometry("Height"));
    t->SetMargin(a.Geometry("Margin"));
    t->SetTextAlign(a.Enum("TextAlign", taCenter));

    // 3. Parts.
    if (children.Image) {
        TmmAttrReader ia(*children.Image);
        if (std::shared_ptr<TmtBitmap32> bmp = L.Picture(QStringLiteral("images/") + ia.Plain("Image"))) {
            auto img = std::make_unique<TmmTopicImage>();
            auto pixels = std::make_unique<TmtBitmap32>();
            pixels->Assign(*bmp);
            img->SetBitmap(std::move(pixels));
            img->SetAlphaChannel(ia.Color("ImageAlpha"));
            img->SetDrawMode(ia.Enum("ImageDrawMode", dmTransparent));
            img->SetCombineMode(ia.Enum("ImageCombineMode", cmMerge));
            img->SetWidth(ia.Ranged("ImageWidth", 0, TmtBitmap32::MaxSide));
            img->SetHeight(ia.Ranged("ImageHeight", 0, TmtBitmap32::MaxSide));
            t->SetImage(std::move(img));
        }
    }
    if (!children.Icons.empty()) {
        t->EnsureIconListCreate();
        for (const TmmXmlAttrs& ic : children.Icons) {
            TmmAttrReader ca(ic);
            const QString group = ca.Text("IconGroupName");
            // Icons of these groups were stored by a version that kept task
            // status and priority as icons; they end the list.
            if (group == QLatin1String("~*GtdCntxt@#") || group == QLatin1String("~*TskPrrt@#"))
                break;
            int kind = igtLegacy;
            if (ca.OptIntOr("UserIconGroup", igtLegacy, kind, 0, UserIconGroupTypeCount - 1)
                && kind == igtUndefined)
                kind = igtLegacy;
            auto* icon = new TmmIcon(TmmUserIconGroupType(kind));
            t->GetIcons()->Add(icon);
            icon->SetGroupName(group);
            icon->SetIconName(ca.Text("IconName"));
            if (icon->IsLegacyIcon()) {
                const TColor32 alpha = ca.Color("IconAlpha");
                const QString iconId = ca.Plain("Icon");
                if (!iconId.isEmpty()) {
                    if (std::shared_ptr<TmtBitmap32> bmp = L.Picture(QStringLiteral("icons/") + iconId)) {
                        auto pixels = std::make_unique<TmtBitmap32>();
                        pixels->Assign(*bmp);
                        icon->SetBitmap(std::move(pixels));
                    }
                }
                icon->SetAlphaChannel(alpha);
            }
        }
    }
    if (children.Notes) {
        TmmAttrReader na(*children.Notes);
        QByteArray rtf;
        if (L.EntryNamedBy(QLatin1StringView("notes/"), na, "ExtraNotes", rtf) && !rtf.isEmpty())
            t->AddExtraNotes(rtf, children.NotesText);
    }
    if (!children.Attachments.empty()) {
        for (const TmmXmlAttrs& at : children.Attachments) {
            TmmAttrReader aa(at);
            QByteArray data;
            if (!L.Entry(QStringLiteral("Attachments/") + aa.Plain("Attach"), data))
                continue; // a missing entry drops the attachment silently
            // Held here until the topic takes it: reading an attribute can throw.
            auto att = std::make_unique<TmmAttachment>();
            att->LoadFromBytes(data);
            att->SetFileName(aa.Text("AttachFileName"));
            t->AddAttachment(att.release());
        }
    }
    if (children.Doc) {
        TmmAttrReader da(*children.Doc);
        QByteArray doc;
        if (L.Entry(QStringLiteral("Docs/") + DocEntryFileName(da.Plain("FileName")), doc)
            && !doc.isEmpty()) {
            t->EnsureDocContentObjectIsCreated();
            *t->GetDocContent() = doc;
        }
    }

    // 4. Text.
    t->SetText(StringsFromText(a.Text("Text")));

    // 5. Measured sizes and numbering.
    float f = 0;
    if (a.OptGeometry("CustomTextWidth", f))
        t->SetCustomTextWidth(f);
    if (a.OptGeometry("TextWidth", f))
        t->SetTextWidth_NoAutoWordWrap(f);
    else
        t->CalcTextWidth_NoAutoWordWrap();
    if (a.OptGeometry("TextHeight", f))
        t->SetTextHeight(f);
    else
        t->CalcTextHeight();
    if (a.Has("ChildNumberingFormat"))
        t->SetChildNumberingFormat(a.Text("ChildNumberingFormat"));
    TmmNumberingType numbering = nsNone;
    if (a.OptEnum("ChildNumberingType", nsTraidChiNum, numbering))
        t->SetChildNumberingType(numbering);
    if (a.Has("ChildNumberingPrefix"))
        t->SetChildNumberingPrefix(a.Text("ChildNumberingPrefix"));
    if (a.Has("ChildNumberingSeparater"))
        t->SetChildNumberingSeparater(a.Text("ChildNumberingSeparater"));
    if (a.Has("NumberingString"))
        t->SetNumberingString(a.Text("NumberingString"));
    if (a.OptGeometry("NumberingStringWidth", f))
        t->SetNumberingStringWidth(f);
    if (a.OptGeometry("NumberingStringHeight", f))
        t->SetNumberingStringHeight(f);
    if (a.OptGeometry("TaskInfoWidth", f))
        t->SetTaskInfoWidth(f);
    if (a.OptGeometry("TaskInfoHeight", f))
        t->SetTaskInfoHeight(f);
    if (a.OptGeometry("IconsWidth", f))
        t->SetIconsWidth(f);

    // 6. Shape and place in the tree.
    t->SetTextImgAlign(a.Enum("TextImgAlign", tiaTextBottom));
    t->SetIsExpanded(a.Bool("IsExpanded"));
    t->SetFrameType(a.Enum("FrameType", sftWaved));
    t->SetIconAlign(a.Enum("IconAlign", miaIconRight));
    const int level = a.Int("Level");
    const int idx = a.Int("Idx");
    if (level < 0 || idx < 0)
        MmRaiseCorrupted();
    t->SetLevel(level); // above 10000: the model's own message
    t->SetIdx(idx);
    t->SetSide(a.Enum("Side", msUnspecified));

    // 7. Child lines and layout (older files: "Children...").
    t->SetChildLinkType(a.Enum(a.Has("ChildLinkType") ? "ChildLinkType" : "ChildrenLinkType", msl90Angled));
    t->SetChildLayout(
        MapLayoutFor(a.Enum(a.Has("ChildLayout") ? "ChildLayout" : "ChildrenLayout", mclFullOrgChart)));

    // 8. Spacing and tags.
    t->SetExtraParentSpacing(a.Geometry("ExtraParentSpacing"));
    t->SetExtraSiblingSpacing(a.Geometry("ExtraSiblingSpacing"));
    t->GetTags()->SetText(a.Text("Tags"));

    // 9. Task attributes of older versions.
    int legacy = 0;
    if (a.OptInt("TaskStatus", legacy)) {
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
    if (a.OptInt("TaskPriority", legacy) && (legacy == 4 || legacy == 3)
        && !(t->GetIcons() && t->GetIcons()->FindIcon(igtDigit))) {
        t->EnsureIconListCreate();
        auto* icon = new TmmIcon(igtDigit);
        t->GetIcons()->Add(icon);
        icon->SetIconName(legacy == 4 ? QStringLiteral("1") : QStringLiteral("2"));
    }
    const QString context = a.Plain(L.DocVer > 1 ? "Context" : "TaskContext");
    if (!context.isEmpty())
        t->GetTags()->Add(QStringLiteral("C/") + context);

    // 10. Task and document data.
    if (a.OptBool("TaskIsAllDay", b))
        t->SetTaskIsAllDay(b);
    if (a.OptBool("TaskIsMilestone", b))
        t->SetTaskIsMilestone(b);
    TDateTime d = 0;
    if (a.OptDate("TaskStartDate", d))
        t->SetTaskStartDate(d);
    if (a.OptDate("TaskStartDateActual", d))
        t->SetTaskStartDateActual(d);
    if (a.OptDate("TaskDueDate", d))
        t->SetTaskDueDate(d);
    if (a.OptDate("TaskDueDateActual", d))
        t->SetTaskDueDateActual(d);
    if (a.OptFloat("TaskDuration", f))
        t->SetTaskDuration(f);
    if (a.OptFloat("TaskDurationActual", f))
        t->SetTaskDurationActual(f);
    TTaskDuration unit = tdDay;
    if (a.OptEnum("TaskDurationUnit", tdYear, unit)) {
        // Months and years are no longer units; one alert per load says so.
        if (unit == tdMonth || unit == tdYear) {
            unit = tdWeek;
            L.DurationUnitsConverted = true;
        }
        t->SetTaskDurationUnit(unit);
    }
    if (a.OptFloat("TaskCost", f))
        t->SetTaskCost(f);
    if (a.OptFloat("TaskCostActual", f))
        t->SetTaskCostActual(f);
    if (a.OptDate("CreatedDateUtc", d))
        t->SetCreatedDateUtc(d);
    if (a.OptDate("DocEditedDateUtc", d))
        t->SetDocEditedDateUtc(d);
    if (a.OptDate("ExtraNotesEditedDateUtc", d))
        t->SetExtraNotesEditedDateUtc(d);
    int n = 0;
    if (a.OptInt("DocEditorSelectStart", n))
        t->SetDocEditorSelectStart(n);
    if (a.OptInt("DocEditorSelectLen", n))
        t->SetDocEditorSelectLen(n);
    if (a.OptInt("DocWordCount", n))
        t->SetDocWordCount(n);
    if (a.OptInt("DocCharCount", n))
        t->SetDocCharCount(n);
    if (a.OptInt("TargetWordCount", n))
        t->SetTargetWordCount(n);
    if (a.OptInt("TargetCharCount", n))
        t->SetTargetCharCount(n);
    if (a.OptBoolOr("PublishOrNot", true, b))
        t->SetPublishOrNot(b);
    if (a.OptIntOr("BreakType", 0, n, 0, dbtSectioinBreakContinuous))
        t->SetBreakType(TDocBreakType(n));

    // 11. Hyperlinks; the first becomes the default when none is.
    for (const TmmXmlAttrs& h : children.Hyperlinks) {
        TmmAttrReader ha(h);
        // Held here until the topic takes it: reading an attribute can throw.
        auto link = std::make_unique<TmmHyperLink>();
        link->SetCaption(ha.Text("Caption"));
        link->SetUrl(ha.Text("Url"));
        if (ha.OptBool("Default", b))
            link->SetIsDefault(b);
        t->AddHyperlink(link.release(), false);
    }
    if (t->HasHyperlinkList() && t->GetHyperlinkList()->Count() > 0 && !t->FindDefaultLink(false))
        t->SetDefaultLink(t->GetHyperlinkList()->Items(0), false);
    t->UpdateHyperlinkIndicatorIcon(false);

    const std::string_view first = L.Id(a, "FirstChildObjId");
    const std::string_view next = L.Id(a, "NextSiblingObjId");
    L.Tree.push_back({ t, first, next, L.Id(a, "PrevSiblingObjId") });
    t->SetGlyphStatus(gsUnspecified);
}

#endif
