// Writing a map into the archive: "mindmap.xml" and the part entries.

#include "storage/mmXmlStorerU.h"

#if __has_include("model/TMindMap.h")

#include "common/MyUtilsText.h"
#include "kz/KzDateTimeUtilsU.h"
#include "kz/KzUtils.h"
#include "model/TMindMap.h"
#include "model/TmmExtraLink.h"
#include "model/TmmParentLink.h"
#include "model/TmmTopic.h"
#include "model/mmAttachmentU.h"
#include "model/mmHyperlinkU.h"
#include "model/mmIconU.h"
#include "model/mmTopicImageU.h"
#include "model/mtCommonTypesU_Tags.h"
#include "platform/mtScreenDpi.h"
#include "storage/mmParallelU.h"
#include "storage/mmXmlValuesU.h"
#include "storage/mmXmlWriterU.h"
#include "storage/mmZipDeflateU.h"

#include <algorithm>
#include <vector>

namespace {

// The attribute writer of one element with the map file's value encodings.
class TAttrs {
public:
    explicit TAttrs(TmmXmlWriter& aW)
        : W(aW)
    {
    }
    void Int(std::string_view aName, int64_t aValue) { W.AttrInt(aName, aValue); }
    void Color(std::string_view aName, TColor32 aValue) { W.AttrUInt(aName, aValue); }
    void Bool(std::string_view aName, bool aValue) { W.AttrAscii(aName, BoolToXml(aValue)); }
    void Float(std::string_view aName, float aValue)
    {
        char buf[32];
        const int n = FormatXmlFloat(aValue, buf);
        W.AttrAscii(aName, std::string_view(buf, size_t(n)));
    }
    void Date(std::string_view aName, TDateTime aValue)
    {
        char buf[32];
        const int n = FormatXmlDateTime(aValue, buf);
        W.AttrAscii(aName, std::string_view(buf, size_t(n)));
    }
    // Escaped with the map file's attribute escaping.
    void Text(std::string_view aName, const QString& aValue) { W.Attr(aName, EscapeAttrText(aValue)); }
    void Plain(std::string_view aName, const QString& aValue) { W.Attr(aName, aValue); }
    void Font(const TmtFont* aFont)
    {
        Plain("FontName", aFont->GetName());
        Int("FontColor", aFont->GetColor());
        Int("FontCharset", aFont->GetCharset());
        Int("FontSize", aFont->GetSize());
        Int("FontPitch", 0); // fpDefault: the model keeps no pitch
        Plain("FontStyle", FontStyleToXml(aFont->GetStyle()));
    }

private:
    TmmXmlWriter& W;
};

QString IdOf(const TmtGlyph* aGlyph) { return aGlyph ? aGlyph->GetObjId() : QString(); }

// A new id for a part entry; every save names its parts afresh.
QString NewPartId() { return GenShortGUID(true); }

class TMapWriter {
public:
    TMapWriter(TMindMap* aMap, TmmZipWriter& aZip)
        : FMap(aMap)
        , FZip(aZip)
    {
    }

    // "mindmap.xml" in pieces that joined are the document.
    QList<QByteArray> Run()
    {
        std::vector<TmmTopic*> topics;
        std::vector<TmmParentLink*> parentLinks;
        std::vector<TmmExtraLink*> extraLinks;
        for (TmtGlyph* g : *FMap->GetGlyphList()) {
            if (auto* t = dynamic_cast<TmmTopic*>(g))
                topics.push_back(t);
            else if (auto* p = dynamic_cast<TmmParentLink*>(g))
                parentLinks.push_back(p);
            else if (auto* e = dynamic_cast<TmmExtraLink*>(g))
                extraLinks.push_back(e);
        }
        // About 2 KB of XML per topic.
        TmmXmlWriter w(qsizetype(topics.size()) * 2200 + 4096);
        w.StartElement("MindMap");
        WriteMap(w);
        QList<QByteArray> pieces;
        WriteInRanges(
            w, topics, &TMapWriter::WriteTopic, 2200, qsizetype(parentLinks.size()) * 400 + 4096, pieces);
        WriteInRanges(w, parentLinks, &TMapWriter::WriteParentLink, 400,
            qsizetype(extraLinks.size()) * 1024 + 65536, pieces);
        for (TmmExtraLink* l : extraLinks)
            WriteExtraLink(w, l);
        WriteIconGroups(w);
        w.EndElement();
        WriteDocStyles();
        pieces.append(w.Finish());
        return pieces;
    }

private:
    // A part entry of a topic, queued in topic order.
    struct TPart {
        QString Name;
        QByteArray Data;
    };

    // Elements of many glyphs (topics, parent links) in list order. Large maps
    // are written in a few ranges on several threads (writing only reads the
    // map); the ranges' XML and part entries are then joined in order, so the
    // file is the one a single pass writes. aBytesEach is about what one
    // element takes; aReserveAfter what the document's own buffer needs next.
    template <typename TGlyph>
    void WriteInRanges(TmmXmlWriter& w, const std::vector<TGlyph*>& aGlyphs,
        void (TMapWriter::*aWrite)(TmmXmlWriter&, TGlyph*), qsizetype aBytesEach, qsizetype aReserveAfter,
        QList<QByteArray>& aPieces)
    {
        const int64_t n = int64_t(aGlyphs.size());
        const int64_t ranges = n < ParallelGlyphs ? 1 : std::min<int64_t>(8, n / (ParallelGlyphs / 2));
        if (ranges <= 1) {
            std::vector<TPart> parts;
            FParts = &parts;
            for (TGlyph* g : aGlyphs)
                (this->*aWrite)(w, g);
            FParts = nullptr;
            AddParts(parts);
            return;
        }
        std::vector<QByteArray> xml(static_cast<size_t>(ranges));
        std::vector<std::vector<TPart>> parts(static_cast<size_t>(ranges));
        const TMapWriter& self = *this;
        MmParallelFor(ranges, [&](int64_t r) {
            const int64_t from = n * r / ranges;
            const int64_t to = n * (r + 1) / ranges;
            // At least 40 MB reserved (untouched pages cost nothing): blocks that
            // large are given back to the system as soon as they are joined.
            TmmXmlWriter fragment(std::max<qsizetype>(qsizetype(to - from) * aBytesEach, 40 << 20), false);
            TMapWriter writer(self.FMap, self.FZip);
            writer.FParts = &parts[size_t(r)];
            for (int64_t i = from; i < to; ++i)
                (writer.*aWrite)(fragment, aGlyphs[size_t(i)]);
            xml[size_t(r)] = fragment.Finish();
        });
        // The ranges stay pieces of their own (joining them would copy the
        // whole document once more).
        aPieces.append(w.TakeBytes(aReserveAfter));
        for (int64_t r = 0; r < ranges; ++r) {
            aPieces.append(std::move(xml[size_t(r)]));
            AddParts(parts[size_t(r)]);
        }
    }

    void AddParts(std::vector<TPart>& aParts)
    {
        for (TPart& p : aParts) {
            FZip.AddEntry(p.Name, p.Data);
            p = TPart();
        }
    }

    void AddEntry(const QString& aName, const QByteArray& aData) { FParts->push_back({ aName, aData }); }

    void WriteMap(TmmXmlWriter& w)
    {
        TAttrs a(w);
        TMindMap* m = FMap;
        a.Int("DocVer", 3);
        w.AttrUInt("LangId", m->GetLangId());
        a.Int("XDpi", TmtScreenDpi::PixPerInchX());
        a.Int("YDpi", TmtScreenDpi::PixPerInchY());
        a.Color("BgColor", m->GetStoredBgColor());
        a.Int("Orientation", m->GetOrientation());
        a.Float("PageWidth", m->GetPageWidth());
        a.Float("PageHeight", m->GetPageHeight());
        a.Int("PaperType", m->GetPaperType());
        a.Float("ZoomRate", m->GetZoomRate());
        a.Float("LeftMargin", m->GetLeftMargin());
        a.Float("RightMargin", m->GetRightMargin());
        a.Float("TopMargin", m->GetTopMargin());
        a.Float("BottomMargin", m->GetBottomMargin());
        a.Plain("RootTopicObjId", IdOf(m->GetRootTopic()));
        a.Float("MainTopicStdParentSpacing", m->GetMainTopicStdParentSpacing());
        a.Float("MainTopicStdSiblingSpacing", m->GetMainTopicStdSiblingSpacing());
        a.Float("SubTopicStdParentSpacing", m->GetSubTopicStdParentSpacing());
        a.Float("SubTopicStdSiblingSpacing", m->GetSubTopicStdSiblingSpacing());
        a.Int("IconSize", m->GetIconSize());
        a.Float("IconSpacing", m->GetIconSpacing());
        a.Int("StyleMgrType", m->GetStyleMgrType());
        a.Color("TextMarkersColor", m->GetTextMarkersColor());
        a.Float("TextMarkerSpacing", m->GetTextMarkerSpacing());
        a.Float("TxtImgSpacing", m->GetTxtImgSpacing());
        a.Bool("IsTaskInfoVisible", m->IsTaskInfoVisible());
        a.Bool("IsTaskRelationVisible", m->IsTaskRelationVisible());
        a.Bool("AutoAccumulateSubtopicsCosts", m->GetAutoAccumulateSubtopicsCosts());
        a.Bool("AutoAccumulateSubtopicsDurationAndDates", m->GetAutoAccumulateSubtopicsDurationAndDates());
        a.Int("DefaultTaskDuration", m->GetDefaultTaskDuration());
        a.Float("WorkingHoursPerDay", m->GetWorkingHoursPerDay());
        a.Float("WorkingDaysPerWeek", m->GetWorkingDaysPerWeek());
        a.Bool("ShowShadow", m->GetShowShadow());
        a.Int("GraidentType", m->GetGraidentType());
        a.Int("LastViewType", m->GetLastViewType());
        a.Bool("WasDocEditorOpen", m->GetWasDocEditorOpen());
        a.Int("MindMapViewLastWidth", m->GetMindMapViewLastWidth());
        a.Int("OutlineViewLastWidth", m->GetOutlineViewLastWidth());
        a.Text("BackupTargetFile", m->GetBackupTargetFile());
        a.Date("LastBackupTime", m->GetLastBackupTime());
        if (TmmTopic* sel = m->LastSelectedTopic())
            a.Plain("LastSelectedTopic", sel->GetObjId());
        a.Text("MiscStates", MapMiscStatesToStr(m->GetMiscStates()));
    }

    void WriteTopic(TmmXmlWriter& w, TmmTopic* t)
    {
        w.StartElement("Topic");
        TAttrs a(w);
        a.Bool("VisibleInFolding", t->GetVisibleInFolding());
        a.Bool("IsVisible", t->GetVisibleInFolding());
        a.Plain("ObjId", t->GetObjId());
        a.Int("ZOrder", t->GetZOrder());
        a.Float("Left", t->GetLeft());
        a.Float("Top", t->GetTop());
        a.Float("Width", t->GetWidth());
        a.Float("Height", t->GetHeight());
        a.Color("BgColor", t->GetBgColor());
        a.Font(t->GetFont());
        a.Color("FrameColor", t->GetFrameColor());
        a.Int("FrameDashStyle", t->GetFrameDashStyle());
        a.Float("FrameWidth", t->GetFrameWidth());
        a.Float("Margin", t->GetMargin());
        a.Int("TextAlign", t->GetTextAlign());
        a.Text("Text", t->GetText().join(QLatin1String("\r\n")));
        a.Text("ChildNumberingFormat", t->GetChildNumberingFormat());
        a.Text("ChildNumberingPrefix", t->GetChildNumberingPrefix());
        a.Text("ChildNumberingSeparater", t->GetChildNumberingSeparater());
        a.Text("NumberingString", t->GetNumberingString());
        a.Float("NumberingStringWidth", t->GetNumberingStringWidth());
        a.Float("NumberingStringHeight", t->GetNumberingStringHeight());
        a.Int("ChildNumberingType", t->GetChildNumberingType());
        a.Float("CustomTextWidth", t->GetCustomTextWidth());
        a.Float("TextWidth", t->GetTextWidth_NoAutoWordWrap());
        a.Float("TextHeight", t->GetTextHeight());
        a.Float("IconsWidth", t->GetIconsWidth());
        a.Float("TaskInfoWidth", t->GetTaskInfoWidth());
        a.Float("TaskInfoHeight", t->GetTaskInfoHeight());
        a.Int("TextImgAlign", t->GetTextImgAlign());
        a.Bool("IsExpanded", t->GetIsExpanded());
        a.Int("FrameType", t->GetFrameType());
        a.Int("IconAlign", t->GetIconAlign());
        a.Int("Level", t->GetLevel());
        a.Int("Idx", t->GetIdx());
        a.Int("Side", t->GetSide());
        a.Int("ChildLinkType", t->GetChildLinkType());
        a.Int("ChildLayout", t->GetChildLayout());
        a.Float("ExtraParentSpacing", t->GetExtraParentSpacing());
        a.Float("ExtraSiblingSpacing", t->GetExtraSiblingSpacing());
        a.Bool("TaskIsAllDay", t->GetTaskIsAllDay());
        a.Bool("TaskIsMilestone", t->GetTaskIsMilestone());
        a.Date("TaskStartDate", t->GetTaskStartDate());
        a.Date("TaskStartDateActual", t->GetTaskStartDateActual());
        a.Date("TaskDueDate", t->GetTaskDueDate());
        a.Date("TaskDueDateActual", t->GetTaskDueDateActual());
        a.Float("TaskDuration", t->GetTaskDuration());
        a.Float("TaskDurationActual", t->GetTaskDurationActual());
        a.Int("TaskDurationUnit", t->GetTaskDurationUnit());
        a.Float("TaskCost", t->GetTaskCost());
        a.Float("TaskCostActual", t->GetTaskCostActual());
        a.Date("CreatedDateUtc", t->GetCreatedDateUtc());
        a.Date("DocEditedDateUtc", t->GetDocEditedDateUtc());
        a.Date("ExtraNotesEditedDateUtc", t->GetExtraNotesEditedDateUtc());
        a.Int("DocEditorSelectStart", t->GetDocEditorSelectStart());
        a.Int("DocEditorSelectLen", t->GetDocEditorSelectLen());
        a.Int("DocCharCount", t->GetDocCharCount());
        a.Int("DocWordCount", t->GetDocWordCount());
        a.Int("TargetWordCount", t->GetTargetWordCount());
        a.Int("TargetCharCount", t->GetTargetCharCount());
        a.Bool("PublishOrNot", t->GetPublishOrNot());
        a.Int("BreakType", t->GetBreakType());
        a.Plain("FirstChildObjId", IdOf(t->GetFirstChild()));
        a.Plain("NextSiblingObjId", IdOf(t->GetNextSibling()));
        a.Plain("PrevSiblingObjId", IdOf(t->GetPrevSibling()));
        a.Text("Tags", t->GetTags()->Text());
        WriteTopicParts(w, t);
        w.EndElement();
    }

    void WriteTopicParts(TmmXmlWriter& w, TmmTopic* t)
    {
        TAttrs a(w);
        if (TmmHyperlinkList* links = t->GetHyperlinkList(); links && links->Count() > 0) {
            w.StartElement("TopicHyperlinkList");
            for (int i = 0; i < links->Count(); ++i) {
                const TmmHyperLink* l = links->Items(i);
                w.StartElement("TopicHyperlink");
                a.Text("Caption", l->Caption());
                a.Text("Url", l->Url());
                a.Bool("Default", l->IsDefault());
                w.EndElement();
            }
            w.EndElement();
        }
        if (TmmTopicImage* img = t->GetImage()) {
            const QString id = NewPartId();
            w.StartElement("TopicImage");
            a.Plain("Image", id);
            a.Color("ImageAlpha", img->AlphaChannel());
            a.Int("ImageDrawMode", img->DrawMode());
            a.Int("ImageCombineMode", img->CombineMode());
            a.Int("ImageWidth", img->Width());
            a.Int("ImageHeight", img->Height());
            w.EndElement();
            AddEntry(QStringLiteral("images\\") + id, img->Bitmap()->ToBmpBytes(false));
        }
        if (TmmIconList* icons = t->GetIcons(); icons && icons->Count() > 0) {
            w.StartElement("TopicIconList");
            for (int i = 0; i < icons->Count(); ++i) {
                const TmmIcon* icon = icons->Items(i);
                w.StartElement("TopicIcon");
                a.Text("IconGroupName", icon->GroupName());
                a.Text("IconName", icon->IconName());
                a.Color("IconAlpha", icon->AlphaChannel());
                a.Int("UserIconGroup", icon->UserIconGroupType());
                if (icon->IsLegacyIcon()) {
                    const QString id = NewPartId();
                    a.Plain("Icon", id);
                    if (icon->Bitmap() && !icon->Bitmap()->Empty())
                        AddEntry(QStringLiteral("icons\\") + id, icon->Bitmap()->ToBmpBytes(false));
                }
                w.EndElement();
            }
            w.EndElement();
        }
        if (const QByteArray* notes = t->GetExtraNotes()) {
            const QString id = NewPartId();
            w.StartElement("TopicExtraNotes");
            a.Plain("ExtraNotes", id);
            w.EndElement();
            AddEntry(QStringLiteral("notes\\") + id, *notes);
            w.CData(TmtHelperText::RemoveXmlUnsupportedCtrlChar(t->GetExtraNotesText()));
        }
        if (const QByteArray* doc = t->GetDocContent()) {
            const QString name = NewPartId() + QStringLiteral(".xml");
            w.StartElement("DocContent");
            a.Plain("FileName", name);
            w.EndElement();
            AddEntry(QStringLiteral("Docs\\") + name, *doc);
        }
        if (TmmAttachList* list = t->GetAttachList(); list && list->Count() > 0) {
            w.StartElement("TopicAttachList");
            for (int i = 0; i < list->Count(); ++i) {
                const TmmAttachment* att = list->Items(i);
                const QString id = NewPartId();
                w.StartElement("TopicAttach");
                a.Text("AttachFileName", att->FileName());
                a.Plain("Attach", id);
                w.EndElement();
                AddEntry(QStringLiteral("Attachments\\") + id, att->DataStream());
            }
            w.EndElement();
        }
    }

    // The first attributes of parent links and relationship lines.
    static void WriteLineHead(TAttrs& a, const TmmTopicLink* l)
    {
        a.Bool("IsVisible", l->GetIsVisible());
        a.Plain("ObjId", l->GetObjId());
        a.Int("ZOrder", l->GetZOrder());
        a.Int("StartCap", l->GetStartCap());
        a.Int("EndCap", l->GetEndCap());
    }

    void WriteParentLink(TmmXmlWriter& w, TmmParentLink* l)
    {
        // A link whose child is gone joins nothing and is not kept.
        if (!dynamic_cast<TmmTopic*>(l->GetSourceGlyph()))
            return;
        w.StartElement("ParentLink");
        TAttrs a(w);
        WriteLineHead(a, l);
        a.Color("Color", l->GetColor());
        a.Int("DashStyle", l->GetDashStyle());
        a.Float("Width", l->GetWidth());
        a.Plain("SourceGlyphObjId", IdOf(l->GetSourceGlyph()));
        // Empty for the styled link a floating copy keeps without a parent.
        a.Plain("TargetGlyphObjId", IdOf(l->GetTargetGlyph()));
        a.Int("mmParentLinkType", l->GetmmParentLinkType());
        w.EndElement();
    }

    void WriteExtraLink(TmmXmlWriter& w, TmmExtraLink* l)
    {
        // A line that lost an end cannot be drawn or read back; it is not kept.
        if (!l->GetSourceTopic() || !l->GetTargetTopic())
            return;
        w.StartElement("ExtraLink");
        TAttrs a(w);
        WriteLineHead(a, l);
        a.Plain("SourceGlyphObjId", IdOf(l->GetSourceGlyph()));
        a.Plain("TargetGlyphObjId", IdOf(l->GetTargetGlyph()));
        a.Color("Color", l->GetColor());
        a.Int("DashStyle", l->GetDashStyle());
        a.Float("Width", l->GetWidth());
        const TFloatPoint s = l->GetSourcePoint();
        const TFloatPoint e = l->GetTargetPoint();
        a.Float("SourcePointX", s.X);
        a.Float("SourcePointY", s.Y);
        a.Float("TargetPointX", e.X);
        a.Float("TargetPointY", e.Y);
        a.Int("LinkType", l->GetLinkType());
        a.Text("Caption", l->GetCaption());
        a.Int("TaskDependType", l->GetTaskDependType());
        a.Font(l->GetFont());
        const TFloatPoint sc = l->GetSourceCtrlPoint();
        const TFloatPoint tc = l->GetTargetCtrlPoint();
        a.Float("SourceCtrlPointX", sc.X);
        a.Float("SourceCtrlPointY", sc.Y);
        a.Float("TargetCtrlPointX", tc.X);
        a.Float("TargetCtrlPointY", tc.Y);
        w.EndElement();
    }

    void WriteIconGroups(TmmXmlWriter& w)
    {
        TAttrs a(w);
        w.StartElement("IconGroups");
        const TmmIconGroupList* groups = FMap->GetIconGroups();
        for (int i = 0; groups && i < groups->Count(); ++i) {
            const TmmIconGroup* g = groups->Items(i);
            if (g->GroupType() < igtLegacy)
                continue;
            w.StartElement("IconGroup");
            a.Text("Name", g->GroupName());
            a.Int("Type", g->GroupType());
            for (int k = 0; k < g->Icons().Count(); ++k) {
                const TmmIconItem* item = g->Icons().Items(k);
                w.StartElement("IconItem");
                a.Text("Name", item->IconName());
                a.Int("Code", item->IconCode());
                a.Color("Color", TColor32(item->Color()));
                a.Int("Index", item->Index());
                w.EndElement();
            }
            w.EndElement();
        }
        w.EndElement();
    }

    // UTF-8 with its byte-order mark: every character survives, and readers
    // of the format take the mark as the encoding.
    void WriteDocStyles()
    {
        const QStringList& styles = FMap->DocStyles();
        if (styles.isEmpty())
            return;
        QString text;
        for (const QString& line : styles)
            text += line + QLatin1String("\r\n");
        FZip.AddEntry(QStringLiteral("DocStyles.ini"), QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    }

    // Topics or parent links from which they are written on several threads.
    static constexpr int64_t ParallelGlyphs = 4096;

    TMindMap* FMap;
    TmmZipWriter& FZip;
    std::vector<TPart>* FParts = nullptr;
};

} // namespace

void TmmXmlStorer::WriteToZip(TMindMap* aMap, TmmZipWriter& aZip)
{
    TMapWriter writer(aMap, aZip);
    QList<QByteArray> xml = writer.Run();
    TmmPackedData packed = MmDeflatePieces(xml, aZip.CompressionLevel());
    xml.clear();
    aZip.AddPackedEntry(QStringLiteral("mindmap.xml"), std::move(packed));
}

#endif
