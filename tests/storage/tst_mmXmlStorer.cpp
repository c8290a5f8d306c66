#include "BrcTest.h"

#include "kz/mtUiServices.h"
#include "kz/KzLangUtilsDkLangProviderU.h"
#include "mmMapFixtures.h"
#include "model/TMindMap.h"
#include "model/TmmExtraLink.h"
#include "model/TmmParentLink.h"
#include "model/TmmTopic.h"
#include "model/TmmTopicNotes.h"
#include "model/mmAttachmentU.h"
#include "model/mmHyperlinkU.h"
#include "model/mmIconU.h"
#include "model/mmTopicImageU.h"
#include "model/mtCommonTypesU_Tags.h"
#include "storage/mmXmlAttrReaderU.h"
#include "storage/mmXmlStorerU.h"
#include "storage/mmXmlValuesU.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

TmtBitmap32 Picture(int aWidth, int aHeight, TColor32 aColor)
{
    TmtBitmap32 b;
    b.SetSize(aWidth, aHeight);
    b.Clear(aColor);
    b.SetPixel(1, 1, 0x80FF0000u); // straight alpha must survive
    return b;
}

// Topics, parent links and relationship lines of a map by id.
template <class T> QList<T*> GlyphsOf(TMindMap* aMap)
{
    QList<T*> list;
    for (TmtGlyph* g : *aMap->GetGlyphList())
        if (auto* t = dynamic_cast<T*>(g))
            list.append(t);
    return list;
}

QString Date(TDateTime aValue) { return DateTimeToXml(aValue); }

void CompareFonts(const TmtFont* a, const TmtFont* b)
{
    QCOMPARE(b->GetName(), a->GetName());
    QCOMPARE(b->GetColor(), a->GetColor());
    QCOMPARE(b->GetCharset(), a->GetCharset());
    QCOMPARE(b->GetSize(), a->GetSize());
    QCOMPARE(b->GetStyle(), a->GetStyle());
}

void CompareBitmaps(const TmtBitmap32* a, const TmtBitmap32* b)
{
    QCOMPARE(!b, !a);
    if (!a)
        return;
    QCOMPARE(b->Width(), a->Width());
    QCOMPARE(b->Height(), a->Height());
    QCOMPARE(b->Image(), a->Image());
}

// Every attribute the map file carries, topic by topic.
void CompareTopics(const TmmTopic* a, const TmmTopic* b)
{
    const auto id = [](const TmtGlyph* g) { return g ? g->GetObjId() : QString(); };
    QCOMPARE(b->GetObjId(), a->GetObjId());
    QCOMPARE(b->GetVisibleInFolding(), a->GetVisibleInFolding());
    QCOMPARE(b->GetZOrder(), a->GetZOrder());
    QCOMPARE(b->GetLeft(), a->GetLeft());
    QCOMPARE(b->GetTop(), a->GetTop());
    QCOMPARE(b->GetWidth(), a->GetWidth());
    QCOMPARE(b->GetHeight(), a->GetHeight());
    QCOMPARE(b->GetBgColor(), a->GetBgColor());
    CompareFonts(a->GetFont(), b->GetFont());
    QCOMPARE(b->GetFrameColor(), a->GetFrameColor());
    QCOMPARE(b->GetFrameDashStyle(), a->GetFrameDashStyle());
    QCOMPARE(b->GetFrameWidth(), a->GetFrameWidth());
    QCOMPARE(b->GetMargin(), a->GetMargin());
    QCOMPARE(b->GetTextAlign(), a->GetTextAlign());
    QCOMPARE(b->GetText(), a->GetText());
    QCOMPARE(b->GetChildNumberingFormat(), a->GetChildNumberingFormat());
    QCOMPARE(b->GetChildNumberingPrefix(), a->GetChildNumberingPrefix());
    QCOMPARE(b->GetChildNumberingSeparater(), a->GetChildNumberingSeparater());
    QCOMPARE(b->GetNumberingString(), a->GetNumberingString());
    QCOMPARE(b->GetNumberingStringWidth(), a->GetNumberingStringWidth());
    QCOMPARE(b->GetNumberingStringHeight(), a->GetNumberingStringHeight());
    QCOMPARE(b->GetChildNumberingType(), a->GetChildNumberingType());
    QCOMPARE(b->GetCustomTextWidth(), a->GetCustomTextWidth());
    QCOMPARE(b->GetTextWidth_NoAutoWordWrap(), a->GetTextWidth_NoAutoWordWrap());
    QCOMPARE(b->GetTextHeight(), a->GetTextHeight());
    QCOMPARE(b->GetIconsWidth(), a->GetIconsWidth());
    QCOMPARE(b->GetTaskInfoWidth(), a->GetTaskInfoWidth());
    QCOMPARE(b->GetTaskInfoHeight(), a->GetTaskInfoHeight());
    QCOMPARE(b->GetTextImgAlign(), a->GetTextImgAlign());
    QCOMPARE(b->GetIsExpanded(), a->GetIsExpanded());
    QCOMPARE(b->GetFrameType(), a->GetFrameType());
    QCOMPARE(b->GetIconAlign(), a->GetIconAlign());
    QCOMPARE(b->GetLevel(), a->GetLevel());
    QCOMPARE(b->GetIdx(), a->GetIdx());
    QCOMPARE(b->GetSide(), a->GetSide());
    QCOMPARE(b->GetChildLinkType(), a->GetChildLinkType());
    QCOMPARE(b->GetChildLayout(), a->GetChildLayout());
    QCOMPARE(b->GetExtraParentSpacing(), a->GetExtraParentSpacing());
    QCOMPARE(b->GetExtraSiblingSpacing(), a->GetExtraSiblingSpacing());
    QCOMPARE(b->GetTaskIsAllDay(), a->GetTaskIsAllDay());
    QCOMPARE(b->GetTaskIsMilestone(), a->GetTaskIsMilestone());
    QCOMPARE(Date(b->GetTaskStartDate()), Date(a->GetTaskStartDate()));
    QCOMPARE(Date(b->GetTaskStartDateActual()), Date(a->GetTaskStartDateActual()));
    QCOMPARE(Date(b->GetTaskDueDate()), Date(a->GetTaskDueDate()));
    QCOMPARE(Date(b->GetTaskDueDateActual()), Date(a->GetTaskDueDateActual()));
    QCOMPARE(b->GetTaskDuration(), a->GetTaskDuration());
    QCOMPARE(b->GetTaskDurationActual(), a->GetTaskDurationActual());
    QCOMPARE(b->GetTaskDurationUnit(), a->GetTaskDurationUnit());
    QCOMPARE(b->GetTaskCost(), a->GetTaskCost());
    QCOMPARE(b->GetTaskCostActual(), a->GetTaskCostActual());
    QCOMPARE(Date(b->GetCreatedDateUtc()), Date(a->GetCreatedDateUtc()));
    QCOMPARE(Date(b->GetDocEditedDateUtc()), Date(a->GetDocEditedDateUtc()));
    QCOMPARE(Date(b->GetExtraNotesEditedDateUtc()), Date(a->GetExtraNotesEditedDateUtc()));
    QCOMPARE(b->GetDocEditorSelectStart(), a->GetDocEditorSelectStart());
    QCOMPARE(b->GetDocEditorSelectLen(), a->GetDocEditorSelectLen());
    QCOMPARE(b->GetDocCharCount(), a->GetDocCharCount());
    QCOMPARE(b->GetDocWordCount(), a->GetDocWordCount());
    QCOMPARE(b->GetTargetWordCount(), a->GetTargetWordCount());
    QCOMPARE(b->GetTargetCharCount(), a->GetTargetCharCount());
    QCOMPARE(b->GetPublishOrNot(), a->GetPublishOrNot());
    QCOMPARE(b->GetBreakType(), a->GetBreakType());
    QCOMPARE(id(b->GetFirstChild()), id(a->GetFirstChild()));
    QCOMPARE(id(b->GetNextSibling()), id(a->GetNextSibling()));
    QCOMPARE(id(b->GetPrevSibling()), id(a->GetPrevSibling()));
    QCOMPARE(id(b->GetParentTopic()), id(a->GetParentTopic()));
    QCOMPARE(b->GetTags()->Text(), a->GetTags()->Text());

    const int links = a->GetHyperlinkList() ? a->GetHyperlinkList()->Count() : 0;
    QCOMPARE(b->GetHyperlinkList() ? b->GetHyperlinkList()->Count() : 0, links);
    for (int i = 0; i < links; ++i) {
        QCOMPARE(b->GetHyperlinkList()->Items(i)->Caption(), a->GetHyperlinkList()->Items(i)->Caption());
        QCOMPARE(b->GetHyperlinkList()->Items(i)->Url(), a->GetHyperlinkList()->Items(i)->Url());
        QCOMPARE(b->GetHyperlinkList()->Items(i)->IsDefault(), a->GetHyperlinkList()->Items(i)->IsDefault());
    }
    QCOMPARE(!b->GetImage(), !a->GetImage());
    if (a->GetImage()) {
        CompareBitmaps(a->GetImage()->Bitmap(), b->GetImage()->Bitmap());
        QCOMPARE(b->GetImage()->AlphaChannel(), a->GetImage()->AlphaChannel());
        QCOMPARE(b->GetImage()->DrawMode(), a->GetImage()->DrawMode());
        QCOMPARE(b->GetImage()->CombineMode(), a->GetImage()->CombineMode());
        QCOMPARE(b->GetImage()->Width(), a->GetImage()->Width());
        QCOMPARE(b->GetImage()->Height(), a->GetImage()->Height());
    }
    const int icons = a->GetIcons() ? a->GetIcons()->Count() : 0;
    QCOMPARE(b->GetIcons() ? b->GetIcons()->Count() : 0, icons);
    for (int i = 0; i < icons; ++i) {
        const TmmIcon* x = a->GetIcons()->Items(i);
        const TmmIcon* y = b->GetIcons()->Items(i);
        QCOMPARE(y->GroupName(), x->GroupName());
        QCOMPARE(y->IconName(), x->IconName());
        QCOMPARE(y->UserIconGroupType(), x->UserIconGroupType());
        QCOMPARE(y->AlphaChannel(), x->AlphaChannel());
        if (x->Bitmap() && !x->Bitmap()->Empty())
            CompareBitmaps(x->Bitmap(), y->Bitmap());
    }
    QCOMPARE(!b->GetExtraNotes(), !a->GetExtraNotes());
    if (a->GetExtraNotes()) {
        QCOMPARE(*b->GetExtraNotes(), *a->GetExtraNotes());
        QCOMPARE(b->GetExtraNotesText(), a->GetExtraNotesText());
    }
    QCOMPARE(!b->GetDocContent(), !a->GetDocContent());
    if (a->GetDocContent())
        QCOMPARE(*b->GetDocContent(), *a->GetDocContent());
    const int atts = a->GetAttachList() ? a->GetAttachList()->Count() : 0;
    QCOMPARE(b->GetAttachList() ? b->GetAttachList()->Count() : 0, atts);
    for (int i = 0; i < atts; ++i) {
        QCOMPARE(b->GetAttachList()->Items(i)->FileName(), a->GetAttachList()->Items(i)->FileName());
        QCOMPARE(b->GetAttachList()->Items(i)->DataStream(), a->GetAttachList()->Items(i)->DataStream());
    }
}

void CompareMaps(TMindMap* a, TMindMap* b)
{
    QCOMPARE(b->GetStoredBgColor(), a->GetStoredBgColor());
    QCOMPARE(b->GetOrientation(), a->GetOrientation());
    QCOMPARE(b->GetPageWidth(), a->GetPageWidth());
    QCOMPARE(b->GetPageHeight(), a->GetPageHeight());
    QCOMPARE(b->GetPaperType(), a->GetPaperType());
    QCOMPARE(b->GetZoomRate(), a->GetZoomRate());
    QCOMPARE(b->GetLeftMargin(), a->GetLeftMargin());
    QCOMPARE(b->GetBottomMargin(), a->GetBottomMargin());
    QCOMPARE(b->GetRootTopic()->GetObjId(), a->GetRootTopic()->GetObjId());
    QCOMPARE(b->GetMainTopicStdParentSpacing(), a->GetMainTopicStdParentSpacing());
    QCOMPARE(b->GetSubTopicStdSiblingSpacing(), a->GetSubTopicStdSiblingSpacing());
    QCOMPARE(b->GetIconSize(), a->GetIconSize());
    QCOMPARE(b->GetTextMarkersColor(), a->GetTextMarkersColor());
    QCOMPARE(b->IsTaskInfoVisible(), a->IsTaskInfoVisible());
    QCOMPARE(b->IsTaskRelationVisible(), a->IsTaskRelationVisible());
    QCOMPARE(b->GetAutoAccumulateSubtopicsCosts(), a->GetAutoAccumulateSubtopicsCosts());
    QCOMPARE(b->GetDefaultTaskDuration(), a->GetDefaultTaskDuration());
    QCOMPARE(b->GetWorkingHoursPerDay(), a->GetWorkingHoursPerDay());
    QCOMPARE(b->GetShowShadow(), a->GetShowShadow());
    QCOMPARE(b->GetGraidentType(), a->GetGraidentType());
    QCOMPARE(b->GetLastViewType(), a->GetLastViewType());
    QCOMPARE(b->GetWasDocEditorOpen(), a->GetWasDocEditorOpen());
    QCOMPARE(b->GetMindMapViewLastWidth(), a->GetMindMapViewLastWidth());
    QCOMPARE(b->GetOutlineViewLastWidth(), a->GetOutlineViewLastWidth());
    QCOMPARE(b->GetBackupTargetFile(), a->GetBackupTargetFile());
    QCOMPARE(Date(b->GetLastBackupTime()), Date(a->GetLastBackupTime()));
    QCOMPARE(b->GetMiscStates(), a->GetMiscStates());
    QCOMPARE(b->GetLangId(), a->GetLangId());
    QCOMPARE(b->DocStyles(), a->DocStyles());
    QCOMPARE(b->LastSelectedTopic()->GetObjId(), a->LastSelectedTopic()->GetObjId());

    const QList<TmmTopic*> ta = GlyphsOf<TmmTopic>(a);
    const QList<TmmTopic*> tb = GlyphsOf<TmmTopic>(b);
    QCOMPARE(tb.size(), ta.size());
    for (qsizetype i = 0; i < ta.size(); ++i) {
        CompareTopics(ta[i], tb[i]);
        if (QTest::currentTestFailed())
            return;
    }
    const QList<TmmParentLink*> pa = GlyphsOf<TmmParentLink>(a);
    const QList<TmmParentLink*> pb = GlyphsOf<TmmParentLink>(b);
    QCOMPARE(pb.size(), pa.size());
    for (qsizetype i = 0; i < pa.size(); ++i) {
        QCOMPARE(pb[i]->GetObjId(), pa[i]->GetObjId());
        QCOMPARE(pb[i]->GetSourceGlyph()->GetObjId(), pa[i]->GetSourceGlyph()->GetObjId());
        QCOMPARE(pb[i]->GetTargetGlyph() != nullptr, pa[i]->GetTargetGlyph() != nullptr);
        QCOMPARE(pb[i]->GetColor(), pa[i]->GetColor());
        QCOMPARE(pb[i]->GetStartCap(), pa[i]->GetStartCap());
        QCOMPARE(pb[i]->GetmmParentLinkType(), pa[i]->GetmmParentLinkType());
        QCOMPARE(pb[i]->GetWidth(), pa[i]->GetWidth());
    }
    const QList<TmmExtraLink*> ea = GlyphsOf<TmmExtraLink>(a);
    const QList<TmmExtraLink*> eb = GlyphsOf<TmmExtraLink>(b);
    QCOMPARE(eb.size(), ea.size());
    for (qsizetype i = 0; i < ea.size(); ++i) {
        QCOMPARE(eb[i]->GetObjId(), ea[i]->GetObjId());
        QCOMPARE(eb[i]->GetSourceGlyph()->GetObjId(), ea[i]->GetSourceGlyph()->GetObjId());
        QCOMPARE(eb[i]->GetTargetGlyph()->GetObjId(), ea[i]->GetTargetGlyph()->GetObjId());
        QCOMPARE(eb[i]->GetCaption(), ea[i]->GetCaption());
        QCOMPARE(eb[i]->GetLinkType(), ea[i]->GetLinkType());
        QCOMPARE(eb[i]->GetTaskDependType(), ea[i]->GetTaskDependType());
        QCOMPARE(eb[i]->GetColor(), ea[i]->GetColor());
        QCOMPARE(eb[i]->GetDashStyle(), ea[i]->GetDashStyle());
        QCOMPARE(eb[i]->GetSourcePoint().X, ea[i]->GetSourcePoint().X);
        QCOMPARE(eb[i]->GetSourcePoint().Y, ea[i]->GetSourcePoint().Y);
        QCOMPARE(eb[i]->GetTargetPoint().X, ea[i]->GetTargetPoint().X);
        QCOMPARE(eb[i]->GetTargetPoint().Y, ea[i]->GetTargetPoint().Y);
        QCOMPARE(eb[i]->GetSourceCtrlPoint().X, ea[i]->GetSourceCtrlPoint().X);
        QCOMPARE(eb[i]->GetSourceCtrlPoint().Y, ea[i]->GetSourceCtrlPoint().Y);
        QCOMPARE(eb[i]->GetTargetCtrlPoint().X, ea[i]->GetTargetCtrlPoint().X);
        QCOMPARE(eb[i]->GetTargetCtrlPoint().Y, ea[i]->GetTargetCtrlPoint().Y);
        CompareFonts(ea[i]->GetFont(), eb[i]->GetFont());
        QVERIFY(eb[i]->GetSourceTopic()->GetExtraLinks()->Contains(eb[i]));
        QVERIFY(eb[i]->GetTargetTopic()->GetExtraLinks()->Contains(eb[i]));
    }
}

} // namespace

class TestXmlStorer : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    TmtScriptedUiService FUi;
    std::unique_ptr<TmtUiServiceGuard> FGuard;

    QString Path(const QString& aName) const { return FDir.filePath(aName); }

    // A map with every kind of topic part, line and topic.
    std::unique_ptr<TMindMap> RichMap()
    {
        auto map = std::make_unique<TMindMap>(true, true);
        TmtUpdateScope scope(map.get());
        map->SetBgColor(0xFF102030);
        map->SetZoomRate(1.25f);
        map->SetLastViewType(mvtOutline);
        map->SetWasDocEditorOpen(true);
        map->SetBackupTargetFile(QStringLiteral("/home/me/backups/plan & co.zip"));
        map->SetLastBackupTime(45000.5);
        map->SetMindMapViewLastWidth(812);
        map->SetOutlineViewLastWidth(333);
        map->SetWorkingHoursPerDay(7.5f);
        map->SetDefaultTaskDuration(tdDay);
        map->SetGraidentType(gtVert);
        map->SetShowShadow(false);
        map->ShowTaskInfo(true);
        map->DocStyles() << QStringLiteral("[MindMapScopeDocStyles]") << QStringLiteral("Name0=Normal ü");
        TMapMiscStates misc;
        misc.set(mmsSpaceholder);
        map->SetMiscStates(misc);

        TmmTopic* root = map->AddRootTopic();
        root->SetShapeText(QStringLiteral("Central\r\n  two  lines & <tags> \"q\" 'a'\tend"));
        root->SetChildNumberingFormat(QStringLiteral("1;1;(;)"));
        auto* a = new TmmTopic(map.get());
        a->SetSide(msRight);
        root->InsertSubTopicBefore(a, nullptr);
        a->SetShapeText(QStringLiteral("All parts"));
        auto* b = new TmmTopic(map.get());
        b->SetSide(msLeft);
        root->InsertSubTopicBefore(b, nullptr);
        b->SetShapeText(QStringLiteral("Folded"));
        auto* b1 = new TmmTopic(map.get());
        b->InsertSubTopicBefore(b1, nullptr);
        b1->SetShapeText(QStringLiteral("hidden child"));
        b->SetIsExpanded(false);

        // Parts.
        auto img = std::make_unique<TmmTopicImage>();
        img->Assign(Picture(20, 10, 0xFF00FF00));
        img->SetWidth(40);
        img->SetHeight(15);
        img->SetAlphaChannel(200);
        img->SetDrawMode(dmBlend);
        img->SetCombineMode(cmMerge);
        a->SetImage(std::move(img));
        a->EnsureIconListCreate();
        auto* legacy = new TmmIcon(igtLegacy);
        a->GetIcons()->Add(legacy);
        legacy->SetGroupName(QStringLiteral("Old icons"));
        legacy->SetIconName(QStringLiteral("star.bmp"));
        legacy->SetBitmap(std::make_unique<TmtBitmap32>(Picture(16, 16, 0xFFFFCC00)));
        legacy->SetAlphaChannel(180);
        auto* bare = new TmmIcon(igtLegacy); // a legacy icon without a picture
        a->GetIcons()->Add(bare);
        bare->SetIconName(QStringLiteral("gone"));
        bare->SetBitmap(nullptr);
        auto* flag = new TmmIcon(igtFlag);
        a->GetIcons()->Add(flag);
        flag->SetIconName(QStringLiteral("Red"));
        a->AddExtraNotes(QByteArray("{\\rtf1 notes ]]> here}"), QStringLiteral("notes ]]> here\r\nline 2"));
        a->EnsureDocContentObjectIsCreated();
        *a->GetDocContent() = QByteArray("<rvxml>document</rvxml>");
        auto* att = new TmmAttachment();
        att->LoadFromBytes(QByteArray("attached\0bytes", 14));
        att->SetFileName(QStringLiteral("report 1.pdf"));
        a->AddAttachment(att);
        a->AddHyperlink(
            new TmmHyperLink(QStringLiteral("https://example.org/?a=1&b=2"), QStringLiteral("Site"), false),
            false);
        a->AddHyperlink(
            new TmmHyperLink(QStringLiteral(".\\docs\\x.txt"), QStringLiteral("File"), true), false);
        a->GetTags()->Add(QStringLiteral("C/@Office"));
        a->GetTags()->Add(QStringLiteral("urgent"));
        a->SetTaskStartDate(45001);
        a->SetTaskDueDate(45003.75);
        a->SetTaskDuration(2.5f);
        a->SetTaskDurationUnit(tdWeek);
        a->SetTaskCost(1234567.0f);
        a->SetTaskIsMilestone(true);
        a->SetDocWordCount(12);
        a->SetTargetWordCount(500);
        a->SetPublishOrNot(false);
        a->SetBreakType(dbtPageBreak);
        a->SetDocEditorSelectStart(4);
        a->SetFrameType(sftEllipse);
        a->SetFrameDashStyle(DashStyleDot);
        a->SetTextImgAlign(tiaTextRight);
        a->SetCustomTextWidth(2.25f);
        a->SetExtraParentSpacing(0.3f);
        a->SetExtraSiblingSpacing(-0.1f);
        a->GetFont()->SetStyle(fsBold | fsItalic);
        a->GetFont()->SetColor(0x0000FF);

        // A floating topic and a callout note.
        auto* floating = new TmmTopic(map.get());
        floating->SetLevel(1);
        floating->SetShapeText(QStringLiteral("Floating"));
        floating->SetLeft(8);
        floating->SetTop(2);
        auto* callout = new TmmTopicNotes(map.get());
        callout->SetShapeText(QStringLiteral("Callout"));
        callout->SetLevel(1);

        // A relationship line with a caption and control points.
        auto* line = new TmmExtraLink(map.get());
        line->SetSourceGlyph(a);
        line->SetTargetGlyph(floating);
        a->AddExtraLink(line);
        floating->AddExtraLink(line);
        line->CalcDefaultPoints();
        line->SetSourceCtrlPoint({ 3.5f, -1.25f });
        line->SetCaption(QStringLiteral("depends on"));
        line->GetFont()->SetName(QStringLiteral("DejaVu Sans"));

        map->SelectSingleGlyph(a);
        // The page fitted to the content, as every load leaves it.
        map->HandlePageResizing();
        return map;
    }

    // The names of the archive's entries in order.
    QStringList EntryNames(const QString& aFile)
    {
        TmmZipReader r;
        r.OpenFile(aFile);
        QStringList names;
        for (int64_t i = 0; i < r.Count(); ++i)
            names << r.EntryName(i);
        return names;
    }
    QByteArray MindMapXml(const QString& aFile)
    {
        TmmZipReader r;
        r.OpenFile(aFile);
        return r.Extract(r.IndexOf(u"mindmap.xml"));
    }
    QString LoadError(const QByteArray& aArchive)
    {
        TMindMap map(true, false);
        map.SetStatus(dsLoading);
        try {
            TmmXmlStorer().ReadMapBytes(&map, aArchive, QStringLiteral("x.vbrk"), QString(), false);
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
    std::unique_ptr<TMindMap> LoadXml(
        const QString& aXml, const QList<std::pair<QByteArray, QByteArray>>& aEntries = {})
    {
        auto map = std::make_unique<TMindMap>(true, false);
        map->SetStatus(dsLoading);
        TmmXmlStorer().ReadMapBytes(
            map.get(), MapArchive(aXml, aEntries), QStringLiteral("x.vbrk"), QString(), true);
        return map;
    }

private Q_SLOTS:
    void initTestCase()
    {
        InstallDkLangStrLookup();
        FGuard = std::make_unique<TmtUiServiceGuard>(&FUi);
    }
    void init()
    {
        FUi.Messages.clear();
        FUi.Toasts.clear();
    }

    void roundTrip()
    {
        std::unique_ptr<TMindMap> map = RichMap();
        const QString file = Path(QStringLiteral("round.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        TMindMap back(true, false);
        back.SetStatus(dsLoading);
        back.SetEnableCheckNeedRecalcPageSize(false); // keep the page size as stored
        TmmXmlStorer().ReadMapFile(&back, file, QString(), true);
        CompareMaps(map.get(), &back);
        // Opening as the program does gives the same map, laid out, unmodified.
        std::unique_ptr<TMindMap> opened = TmmXmlStorer().LoadFromFile(file, QString());
        QVERIFY(opened);
        QCOMPARE(opened->GetStatus(), dsUnmodified);
        QCOMPARE(opened->GetFileName(), file);
        QCOMPARE(GlyphsOf<TmmTopic>(opened.get()).size(), GlyphsOf<TmmTopic>(map.get()).size());
        QCOMPARE(opened->LastSelectedTopic()->GetObjId(), map->LastSelectedTopic()->GetObjId());
    }

    // A map large enough to be written on several threads saves and reopens
    // equal, with its part entries in the order of its topics.
    void largeMapRoundTrip()
    {
        std::unique_ptr<TMindMap> map = RichMap();
        {
            TmtUpdateScope scope(map.get());
            TmmTopic* parent = map->GetRootTopic();
            for (int i = 0; i < 6000; ++i) {
                auto* t = new TmmTopic(map.get());
                t->SetShapeText(QStringLiteral("Topic %1 & <more>").arg(i));
                parent->InsertSubTopicBefore(t, nullptr);
                if (i % 3 == 0)
                    t->AddExtraNotes("{\\rtf1 n" + QByteArray::number(i) + "}", QStringLiteral("n%1").arg(i));
                if (i % 1000 == 7) {
                    auto img = std::make_unique<TmmTopicImage>();
                    img->Assign(Picture(3 + i / 1000, 2, 0xFF000000u + uint32_t(i)));
                    t->SetImage(std::move(img));
                }
                if (i % 50 == 49)
                    parent = t;
            }
        }
        const QString file = Path(QStringLiteral("large.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        TMindMap back(true, false);
        back.SetStatus(dsLoading);
        back.SetEnableCheckNeedRecalcPageSize(false);
        TmmXmlStorer().ReadMapFile(&back, file, QString(), true);
        CompareMaps(map.get(), &back);

        const QString xml = QString::fromUtf8(MindMapXml(file));
        QStringList named;
        static const QRegularExpression ref(
            QStringLiteral("<Topic(ExtraNotes|Image) (?:ExtraNotes|Image)=\"([^\"]+)\""));
        for (auto it = ref.globalMatch(xml); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            named << (m.captured(1) == QLatin1String("Image") ? QStringLiteral("images/")
                                                              : QStringLiteral("notes/"))
                    + m.captured(2);
        }
        QStringList stored;
        for (const QString& name : EntryNames(file))
            if (name.startsWith(QLatin1String("images/")) || name.startsWith(QLatin1String("notes/")))
                stored << name;
        QVERIFY(named.size() > 2000);
        QCOMPARE(stored, named);
    }

    void archiveLayout()
    {
        std::unique_ptr<TMindMap> map = RichMap();
        const QString file = Path(QStringLiteral("layout.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        const QStringList first = EntryNames(file);
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        const QStringList second = EntryNames(file);
        QCOMPARE(first.last(), QStringLiteral("mindmap.xml"));
        QCOMPARE(first.at(first.size() - 2), QStringLiteral("DocStyles.ini"));
        QCOMPARE(second.size(), first.size());
        // picture, legacy icon with picture, notes, document, attachment: named afresh
        QCOMPARE(first.size(), 7);
        for (int i = 0; i < 5; ++i) {
            QVERIFY(first[i] != second[i]);
            QCOMPARE(first[i].section(u'/', 0, 0), second[i].section(u'/', 0, 0));
        }
        QCOMPARE(first[0].section(u'/', 0, 0), QStringLiteral("images"));
        const QByteArray xml = MindMapXml(file);
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><MindMap DocVer=\"3\""));
        QVERIFY(QFile::exists(file));
        QVERIFY(!QFile::exists(Path(QStringLiteral("layout.~tempvbrk"))));
    }

    void valueForms()
    {
        std::unique_ptr<TMindMap> map = RichMap();
        map->SetZoomRate(0.1f);
        GlyphsOf<TmmTopic>(map.get())[1]->SetFrameColor(0xFF000000u);
        const QString file = Path(QStringLiteral("values.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        const QByteArray xml = MindMapXml(file);
        QVERIFY(xml.contains(" ZoomRate=\"0.100000001490116\""));
        QVERIFY(xml.contains(" FrameColor=\"4278190080\""));
        QVERIFY(xml.contains(" IsExpanded=\"-1\""));
        QVERIFY(xml.contains("Central&amp;#13;&amp;nbsp;&amp;nbsp;two"));
        // Notes holding "]]>" are valid XML: two adjacent sections.
        QVERIFY(xml.contains("<![CDATA[notes ]]]]><![CDATA[> here"));
    }

    void legacyFiles_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("expect");
        QTest::newRow("children link type and layout") << SimpleMapXml({ { "ChildLinkType", Drop },
            { "ChildrenLinkType", "3" }, { "ChildLayout", Drop }, { "ChildrenLayout", "1" } })
                                                       << "link 3 layout 1";
        QTest::newRow("tree layout read as map layout")
            << SimpleMapXml({ { "ChildLayout", "4" } }) << "link 2 layout 1";
        QTest::newRow("is visible fallback")
            << SimpleMapXml({}, { { "IsVisible", "0" } }) << "child visible 0";
        QTest::newRow("task status doing") << SimpleMapXml({ { "TaskStatus", "3" } }) << "task Doing";
        QTest::newRow("task status done") << SimpleMapXml({ { "TaskStatus", "6" } }) << "task Done";
        QTest::newRow("task status with a task icon")
            << WithRootChildren(SimpleMapXml({ { "TaskStatus", "3" } }, {}, {}, {}, true),
                   QStringLiteral("<TopicIconList><TopicIcon IconGroupName=\"\" IconName=\"Mine\" "
                                  "IconAlpha=\"0\" UserIconGroup=\"3\"/></TopicIconList>"))
            << "task Mine";
        QTest::newRow("priority") << SimpleMapXml({ { "TaskPriority", "4" } }) << "digit 1";
        QTest::newRow("context of DocVer 1") << SimpleMapXml({ { "TaskContext", "@Office" } }, {},
            { { "DocVer", "1" } }) << "tags C/@Office\r\n";
        QTest::newRow("task context ignored by DocVer 3")
            << SimpleMapXml({ { "TaskContext", "@Office" } }) << "tags ";
        QTest::newRow("icons after a priority icon dropped") << WithRootChildren(SimpleMapXml(),
            QStringLiteral("<TopicIconList><TopicIcon IconGroupName=\"~*TskPrrt@#\" IconName=\"1\" "
                           "IconAlpha=\"0\" UserIconGroup=\"0\"/><TopicIcon IconGroupName=\"g\" "
                           "IconName=\"x\" IconAlpha=\"0\" UserIconGroup=\"5\"/></TopicIconList>"))
                                                             << "icons 0";
        QTest::newRow("first link becomes default") << WithRootChildren(SimpleMapXml(),
            QStringLiteral("<TopicHyperlinkList><TopicHyperlink Caption=\"a\" Url=\"u1\"/><TopicHyperlink "
                           "Caption=\"b\" Url=\"u2\" Default=\"0\"/></TopicHyperlinkList>"))
                                                    << "links 1 0";
        QTest::newRow("ids of 21 and 23 characters regenerated")
            << SimpleMapXml()
                   .replace(QStringLiteral("RootRootRootRootRoot01"), QStringLiteral("RootRootRootRootRoot0"))
                   .replace(
                       QStringLiteral("ChildChildChildChildC01"), QStringLiteral("ChildChildChildChildC012"))
            << "ids 22 22";
        QTest::newRow("legacy end marker in notes") << WithRootChildren(SimpleMapXml(),
            QStringLiteral("<TopicExtraNotes ExtraNotes=\"n1\"/><![CDATA[a\x03"
                           "b]]>")) << "notes a]]>b";
    }
    void legacyFiles()
    {
        QFETCH(QString, xml);
        QFETCH(QString, expect);
        std::unique_ptr<TMindMap> map = LoadXml(xml, { { "notes/n1", "{\\rtf1 x}" } });
        TmmTopic* root = map->GetRootTopic();
        TmmTopic* child = root->GetFirstChild();
        QString got;
        const QString kind = expect.section(u' ', 0, 0);
        if (kind == QLatin1String("link"))
            got = QStringLiteral("link %1 layout %2")
                      .arg(root->GetChildLinkType())
                      .arg(root->GetChildLayout());
        else if (kind == QLatin1String("child"))
            got = QStringLiteral("child visible %1").arg(int(child->GetVisibleInFolding()));
        else if (kind == QLatin1String("task"))
            got = QStringLiteral("task ") + root->GetIcons()->FindIconNameByIconGroupType(igtTask);
        else if (kind == QLatin1String("digit"))
            got = QStringLiteral("digit ") + root->GetIcons()->FindIconNameByIconGroupType(igtDigit);
        else if (kind == QLatin1String("tags"))
            got = QStringLiteral("tags ") + root->GetTags()->Text();
        else if (kind == QLatin1String("icons"))
            got = QStringLiteral("icons %1").arg(root->GetIcons() ? root->GetIcons()->Count() : 0);
        else if (kind == QLatin1String("links"))
            got = QStringLiteral("links %1 %2")
                      .arg(int(root->GetHyperlinkList()->Items(0)->IsDefault()))
                      .arg(int(root->GetHyperlinkList()->Items(1)->IsDefault()));
        else if (kind == QLatin1String("ids"))
            got = QStringLiteral("ids %1 %2").arg(root->GetObjId().size()).arg(child->GetObjId().size());
        else if (kind == QLatin1String("notes"))
            got = QStringLiteral("notes ") + root->GetExtraNotesText();
        QCOMPARE(got, expect);
    }

    void missingAttachmentDropped()
    {
        std::unique_ptr<TMindMap> map = LoadXml(
            WithRootChildren(SimpleMapXml(),
                QStringLiteral(
                    "<TopicAttachList><TopicAttach AttachFileName=\"a.txt\" Attach=\"gone\"/><TopicAttach "
                    "AttachFileName=\"b.txt\" Attach=\"here\"/></TopicAttachList>")),
            { { "Attachments/here", "bytes" } });
        TmmTopic* root = map->GetRootTopic();
        QCOMPARE(root->GetAttachList()->Count(), 1);
        QCOMPARE(root->GetAttachList()->Items(0)->FileName(), QStringLiteral("b.txt"));
        QCOMPARE(root->GetAttachList()->Items(0)->DataStream(), QByteArray("bytes"));
    }

    void durationUnitsConvertedWithOneAlert()
    {
        std::unique_ptr<TMindMap> map
            = LoadXml(SimpleMapXml({ { "TaskDurationUnit", "4" } }, { { "TaskDurationUnit", "3" } }));
        QCOMPARE(map->GetRootTopic()->GetTaskDurationUnit(), tdWeek);
        QCOMPARE(map->GetRootTopic()->GetFirstChild()->GetTaskDurationUnit(), tdWeek);
        QCOMPARE(FUi.Toasts.size(), 1);
        QCOMPARE(FUi.Toasts[0].Msg,
            QStringLiteral(
                "Month and Year are no longer supported as unites for Task Duration, converted to Week"));
    }

    void readErrors_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("message");
        QTest::newRow("comma decimal")
            << SimpleMapXml({ { "Left", "0,5" } }) << "'0,5' is not a valid floating point value";
        QTest::newRow("18-character date") << SimpleMapXml({ { "TaskStartDate", "2024_01_02_03_04_" } })
                                           << "wrong date time string: 2024_01_02_03_04_";
        QTest::newRow("missing marker colour")
            << SimpleMapXml({}, {}, { { "TextMarkersColor", Drop } }) << "'' is not a valid cardinal value";
        QTest::newRow("unknown source id") << SimpleMapXml({}, {}, {},
            ParentLinkXml(QStringLiteral("NobodyNobodyNobodyNob1"), QStringLiteral("RootRootRootRootRoot01")))
                                           << "Document is corrupted!";
        QTest::newRow("missing root")
            << SimpleMapXml({}, {}, { { "RootTopicObjId", "nothing" } }) << "Document is corrupted!";
        QTest::newRow("root names a link")
            << SimpleMapXml({}, {}, { { "RootTopicObjId", "LinkLinkLinkLinkLink01" } },
                   ParentLinkXml(QString(), QString(),
                       { { "ObjId", "LinkLinkLinkLinkLink01" }, { "SourceGlyphObjId", Drop },
                           { "TargetGlyphObjId", Drop } }))
            << "Document is corrupted!";
        QTest::newRow("level above the limit") << SimpleMapXml({ { "Level", "10001" } })
                                               << "Number of levels of a mind map cannot greater than 10000";
        QTest::newRow("not a mind map") << QStringLiteral("<Other/>") << "Document is corrupted!";
        QTest::newRow("broken xml") << SimpleMapXml().left(300) << "XML error";
    }
    void readErrors()
    {
        QFETCH(QString, xml);
        QFETCH(QString, message);
        const QString got = LoadError(MapArchive(xml));
        QVERIFY2(got.startsWith(message), qPrintable(got));
    }

    void missingMindMapXml()
    {
        const QString got = LoadError(BuildRawZip({ RawStored("images/a", "x") }));
        QVERIFY2(
            got.startsWith(QStringLiteral("Failed extracting mindmap.xml from x.vbrk")), qPrintable(got));
        QVERIFY(got.contains(QStringLiteral("Error Code: ")));
    }

    void invalidCharactersDropped()
    {
        std::unique_ptr<TMindMap> map = RichMap();
        map->GetRootTopic()->SetShapeText(QString::fromUtf16(u"a\u0001b\uFFFFc\xD800"
                                                             u"d"));
        const QString file = Path(QStringLiteral("chars.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(file, QString());
        QCOMPARE(back->GetRootTopic()->GetText().join(QString()), QStringLiteral("abcd"));
    }

    void password()
    {
        std::unique_ptr<TMindMap> map = RichMap();
        map->SetPW(QStringLiteral("s3cret"));
        const QString file = Path(QStringLiteral("pw.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        TmmZipReader r;
        r.OpenFile(file);
        for (int64_t i = 0; i < r.Count(); ++i)
            QVERIFY(r.IsEncrypted(i));
        QVERIFY(!TmmXmlStorer().LoadFromFile(file, QStringLiteral("wrong")));
        QCOMPARE(FUi.Messages.size(), 1);
        QCOMPARE(FUi.Messages[0].Text, QStringLiteral("Wrong password!"));
        std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(file, QStringLiteral("s3cret"));
        QVERIFY(back);
        QCOMPARE(GlyphsOf<TmmTopic>(back.get()).size(), GlyphsOf<TmmTopic>(map.get()).size());
    }

    // A save that fails half-way leaves the previous file exactly as it was.
    void failedSaveKeepsOldFile_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("disk full") << true;
        QTest::newRow("verification fails") << false;
    }
    void failedSaveKeepsOldFile()
    {
        QFETCH(bool, diskFull);
        struct TFailingVerify : TmmXmlStorer {
            void VerifyTempFile(const QString&, const QString&) override
            {
                throw Exception(QStringLiteral("unreadable"));
            }
        };
        std::unique_ptr<TMindMap> map = RichMap();
        const QString file = Path(QStringLiteral("keep.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // Big enough not to fit under the size limit below.
        auto* att = new TmmAttachment();
        QByteArray noise(2 << 20, 0); // incompressible: deflate cannot shrink it
        QRandomGenerator random(42);
        random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        att->LoadFromBytes(noise);
        att->SetFileName(QStringLiteral("big.bin"));
        map->GetRootTopic()->AddAttachment(att);

        bool raised = false;
        if (diskFull) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit old {};
            getrlimit(RLIMIT_FSIZE, &old);
            rlimit small = old;
            small.rlim_cur = before.size() + 100000;
            setrlimit(RLIMIT_FSIZE, &small);
            try {
                TmmXmlStorer().SaveToFile(map.get(), file, 5);
            } catch (const Exception&) {
                raised = true;
            }
            setrlimit(RLIMIT_FSIZE, &old);
        } else {
            try {
                TFailingVerify().SaveToFile(map.get(), file, 5);
            } catch (const Exception& e) {
                raised = e.Message() == QLatin1String("unreadable");
            }
        }
        QVERIFY(raised);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void replacesLinkTargetAndKeepsPermissions()
    {
        std::unique_ptr<TMindMap> map = RichMap();
        const QString real = Path(QStringLiteral("real.vbrk"));
        const QString link = Path(QStringLiteral("link.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), real, 5));
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::link(real, link));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), link, 5));
        QVERIFY(QFileInfo(link).isSymLink());
        struct stat st { };
        QCOMPARE(::stat(QFile::encodeName(real).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }

    void clone()
    {
        std::unique_ptr<TMindMap> map = RichMap();
        TMindMap copy(true, true);
        QVERIFY(TmmXmlStorer().CloneMindMap(map.get(), &copy));
        QCOMPARE(GlyphsOf<TmmTopic>(&copy).size(), GlyphsOf<TmmTopic>(map.get()).size());
        QCOMPARE(copy.GetRootTopic()->GetObjId(), map->GetRootTopic()->GetObjId());
        QCOMPARE(copy.GetIconGroups()->Count(), map->GetIconGroups()->Count());
        QVERIFY(copy.GetFileName().isEmpty() || copy.GetFileName() != map->GetFileName());
        QVERIFY(QDir(QDir::tempPath()).entryList({ QStringLiteral("*.~vbrk") }).isEmpty());
    }
};

BRC_TEST_MAIN(TestXmlStorer)
#include "tst_mmXmlStorer.moc"
