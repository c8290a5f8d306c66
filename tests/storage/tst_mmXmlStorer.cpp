#include "../platform/UnnamedFiles.h"
#include "BrcTest.h"

#include "kz/KzLangUtilsDkLangProviderU.h"
#include "kz/mtUiServices.h"
#include "mmMapFileCompare.h"
#include "mmMapFixtures.h"
#include "mmWriterChild.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/TmmTopicNotes.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "storage/mmParallelU.h"
#include "storage/mmXmlAttrReaderU.h"
#include "storage/mmXmlStorerU.h"
#include "storage/mmXmlValuesU.h"
#include "storage/mmXmlWriterU.h"
#include "storage/mmZipDeflateU.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A document observer that counts its notifications.
class TCountingObserver : public IMindMapViewObserver {
public:
    int Calls = 0;
    void OnMindMapViewStateChanged(TUpdateStatusTypes&, TmtGlyphList*, TmtDrawingDoc*) override { ++Calls; }
};

} // namespace

class TestXmlStorer : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    TmtScriptedUiService FUi;
    std::unique_ptr<TmtUiServiceGuard> FGuard;

    QString Path(const QString& aName) const { return FDir.filePath(aName); }

    // Sizes, places and the page fitted to the content, as the program keeps
    // them while a map is edited and as every load leaves them.
    static void Settle(TMindMap* aMap)
    {
        // Texts measured as the program measures the topics it shows: a map
        // it saves holds the sizes of its texts (an open measures again a
        // text its stored size cannot hold).
        aMap->ReCalcAllTopicSize(true, true);
        aMap->ReArrangeTopLevelTopics();
        aMap->HandlePageResizing();
        // Centring moved the visible topics; their children are placed from
        // there, as a load places them.
        aMap->ReArrangeTopLevelTopics();
    }

    // The whole content of aFile (empty when it cannot be read).
    static QByteArray FileBytes(const QString& aFile)
    {
        QFile f(aFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A map with every kind of topic part, line and topic.
    std::unique_ptr<TMindMap> RichMap()
    {
        auto map = std::make_unique<TMindMap>(true, true);
        TmtUpdateScope scope(map.get());
        // Every map setting away from a new map's value.
        map->SetLangId(1031);
        map->SetOrientation(poPortrait);
        map->SetLeftMargin(0.5f);
        map->SetRightMargin(0.25f);
        map->SetTopMargin(0.75f);
        map->SetBottomMargin(1.5f);
        map->SetMainTopicStdParentSpacing(0.45f);
        map->SetMainTopicStdSiblingSpacing(0.3f);
        map->SetSubTopicStdParentSpacing(0.2f);
        map->SetSubTopicStdSiblingSpacing(0.07f);
        map->SetIconSize(20);
        map->SetTextMarkersColor(0xFF112233u);
        map->SetAutoAccumulateSubtopicsCosts(false);
        map->SetAutoAccumulateSubtopicsDurationAndDates(false);
        map->SetWorkingDaysPerWeek(4);
        TmmTopicProps hidden = map->GetHiddenTopicProps();
        hidden.Include(tpTaskRelation);
        map->SetHiddenTopicProps(hidden);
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
        root->Numbering().SetChildNumberingFormat(QStringLiteral("1;1;(;)"));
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
        a->Document().EnsureDocContentObjectIsCreated();
        *a->Document().GetDocContent() = QByteArray("<rvxml>document</rvxml>");
        auto* att = new TmmAttachment();
        att->LoadFromBytes(QByteArray("attached\0bytes", 14));
        att->SetFileName(QStringLiteral("report 1.pdf"));
        a->Attachments().AddAttachment(att);
        a->AddHyperlink(
            new TmmHyperLink(QStringLiteral("https://example.org/?a=1&b=2"), QStringLiteral("Site"), false),
            false);
        a->AddHyperlink(
            new TmmHyperLink(QStringLiteral(".\\docs\\x.txt"), QStringLiteral("File"), true), false);
        a->GetTags()->Add(QStringLiteral("C/@Office"));
        a->GetTags()->Add(QStringLiteral("urgent"));
        a->Task().SetTaskStartDate(45001);
        a->Task().SetTaskDueDate(45003.75);
        a->Task().SetTaskDuration(2.5f);
        a->Task().SetTaskDurationUnit(tdWeek);
        a->Task().SetTaskCost(1234567.0f);
        a->Task().SetTaskIsMilestone(true);
        a->Document().SetDocWordCount(12);
        a->Document().SetTargetWordCount(500);
        a->Document().SetPublishOrNot(false);
        a->Document().SetBreakType(dbtPageBreak);
        a->Document().SetDocEditorSelectStart(4);
        a->SetFrameType(sftEllipse);
        a->SetFrameDashStyle(DashStyleDot);
        a->SetTextImgAlign(tiaTextRight);
        a->SetCustomTextWidth(2.25f);
        a->SetExtraParentSpacing(0.3f);
        a->SetExtraSiblingSpacing(-0.1f);
        a->GetFont()->SetStyle(fsBold | fsItalic);
        a->GetFont()->SetColor(0x0000FF);
        a->Task().SetTaskStartDateActual(45002);
        a->Task().SetTaskDueDateActual(45004.5);
        a->Task().SetTaskDurationActual(3.25f);
        a->Task().SetTaskCostActual(99.5f);
        a->Task().SetTaskIsAllDay(false);
        a->SetCreatedDateUtc(44000.25);
        a->Document().SetDocEditedDateUtc(44100.5);
        a->SetExtraNotesEditedDateUtc(44200.75);
        a->Document().SetDocEditorSelectLen(3);
        a->Document().SetDocCharCount(70);
        a->Document().SetTargetCharCount(900);
        a->SetTextAlign(taRightJustify);
        a->SetIconAlign(miaIconRight);
        a->SetMargin(0.06f);
        a->SetFrameWidth(0.03f);
        a->SetFrameColor(0xFF445566u);
        a->SetBgColor(0xFFFFEEDDu);
        a->SetZOrder(7);
        a->SetChildLinkType(mslAngled);
        a->SetChildLayout(mclRightMap);
        root->Numbering().SetChildNumberingType(nsABC);
        root->Numbering().SetChildNumberingPrefix(QStringLiteral("Part "));
        root->Numbering().SetChildNumberingSeparater(QStringLiteral("-"));
        if (TmmParentLink* link = a->GetParentLink()) {
            link->SetColor(0xFF00AA00u);
            link->SetStartCap(20);
            link->SetEndCap(18);
            link->SetDashStyle(DashStyleDash);
            link->SetmmParentLinkType(mslStraight);
        }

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
        line->SetTaskDependType(tdtSS);
        line->SetColor(0xFFAA0000u);
        line->SetDashStyle(DashStyleDot);

        map->SelectSingleGlyph(a);
        Settle(map.get());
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
    // The map of aXml and aEntries (or of aArchive when given).
    std::unique_ptr<TMindMap> LoadXml(const QString& aXml,
        const QList<std::pair<QByteArray, QByteArray>>& aEntries = {}, const QByteArray& aArchive = {})
    {
        auto map = std::make_unique<TMindMap>(true, false);
        TmmXmlStorer().ReadMapBytes(map.get(), aArchive.isEmpty() ? MapArchive(aXml, aEntries) : aArchive,
            QStringLiteral("x.vbrk"), QString(), true);
        return map;
    }

    // The map of savedInStepsAsInOneGo, of some 9,000 topics, and its file
    // saved in one go ("one-go.vbrk"): made by the first row, for all rows.
    std::unique_ptr<TMindMap> FStepsMap;
    int FStepsTopicsBefore = 0;
    void MakeStepsMap()
    {
        auto map = RichMap();
        FStepsTopicsBefore = int(GlyphsOf<TmmTopic>(map.get()).size());
        {
            TmtUpdateScope scope(map.get());
            TmmTopic* parent = map->GetRootTopic();
            std::vector<TmmTopic*> made;
            for (int i = 0; i < 9000; ++i) {
                auto* t = new TmmTopic(map.get());
                t->SetShapeText(QStringLiteral("Step %1 <&> \"x\"").arg(i));
                parent->InsertSubTopicBefore(t, nullptr);
                if (i % 4 == 0)
                    t->AddExtraNotes("{\\rtf1 s" + QByteArray::number(i) + "}", QStringLiteral("s%1").arg(i));
                if (i % 1500 == 11) {
                    auto img = std::make_unique<TmmTopicImage>();
                    img->Assign(Picture(2 + i / 1500, 3, 0xFF000000u + uint32_t(i)));
                    t->SetImage(std::move(img));
                }
                if (i % 40 == 39)
                    parent = t;
                made.push_back(t);
            }
            // Relationship lines, enough for several steps of their own.
            for (size_t i = 0; i + 1 < made.size(); i += 2) {
                auto* line = new TmmExtraLink(map.get());
                line->SetSourceGlyph(made[i]);
                line->SetTargetGlyph(made[i + 1]);
                made[i]->AddExtraLink(line);
                made[i + 1]->AddExtraLink(line);
                line->CalcDefaultPoints();
                line->SetCaption(QStringLiteral("line %1").arg(i));
            }
        }
        Settle(map.get());
        const QString inOneGo = Path(QStringLiteral("one-go.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), inOneGo, 5));
        FStepsMap = std::move(map);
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

    // Save, open as the program does and save again: the same file apart
    // from the part ids. The map carries every topic part and every map
    // setting away from its default, so a field that one side skips shows.
    void saveLoadSaveIdentical()
    {
        std::unique_ptr<TMindMap> map = RichMap();
        const QString first = Path(QStringLiteral("first.vbrk"));
        const QString second = Path(QStringLiteral("second.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), first, 5));
        std::unique_ptr<TMindMap> opened = TmmXmlStorer().LoadFromFile(first, QString());
        QVERIFY(opened);
        QCOMPARE(opened->GetStatus(), dsUnmodified);
        QCOMPARE(opened->GetFileName(), first);
        QVERIFY(FUi.Messages.isEmpty());
        QVERIFY(TmmXmlStorer().SaveToFile(opened.get(), second, 5));
        CompareMapFiles(first, second);
    }

    // A save that lets the window answer between the steps in which it takes
    // the map writes the file a save in one go writes, every entry alike
    // (apart from the parts' ids), with steps of a few topics or lines, of
    // more, and of the program's size, and with steps that the clock ends
    // after a few glyphs a thread (the next step goes on where each stopped);
    // and the window had its turn at least once every step's worth of
    // topics and lines.
    void savedInStepsAsInOneGo_data()
    {
        QTest::addColumn<int>("perThread");
        QTest::addColumn<bool>("cutByClock");
        QTest::newRow("fifty a thread") << 50 << false;
        QTest::newRow("five hundred a thread") << 500 << false;
        QTest::newRow("the program's") << 0 << false;
        QTest::newRow("the program's, ended by the clock") << 0 << true;
    }
    void savedInStepsAsInOneGo()
    {
        QFETCH(int, perThread);
        QFETCH(bool, cutByClock);
        if (!FStepsMap)
            MakeStepsMap();
        QVERIFY(FStepsMap);
        TMindMap* map = FStepsMap.get();
        const int topicsBefore = FStepsTopicsBefore;
        const QString inOneGo = Path(QStringLiteral("one-go.vbrk"));

        MmOverrideSaveRangeGlyphs(perThread);
        MmOverrideSaveStepTime(cutByClock ? 0 : -1);
        const auto restore = qScopeGuard([] {
            MmOverrideSaveRangeGlyphs(0);
            MmOverrideSaveStepTime(-1);
        });
        int answers = 0;
        TmmXmlStorer storer;
        storer.SetAnswerBetween([&] { ++answers; });
        const QString inSteps = Path(QStringLiteral("in-steps.vbrk"));
        QVERIFY(storer.SaveToFile(map, inSteps, 5));
        CompareMapFiles(inOneGo, inSteps);

        const int topics = topicsBefore + 9000;
        const int lines = 4500 + 1;
        // Every topic but the root, the floating one and the callout has a parent link.
        const int glyphs = topics + (topics - 3) + lines;
        const int perStep = (perThread > 0 ? perThread : 4096) * MmWorkerThreads();
        QVERIFY2(answers >= glyphs / perStep, qPrintable(QStringLiteral("%1 answers").arg(answers)));
        // Ended by the clock, a step writes a few topics or parent links a thread.
        if (cutByClock)
            QVERIFY2(answers >= (topics + (topics - 3)) / (16 * MmWorkerThreads()),
                qPrintable(QStringLiteral("%1 answers").arg(answers)));
    }

    // A map large enough to be written on several threads saves, reopens and
    // saves again alike, with its part entries in the order of its topics.
    void largeMapSaveLoadSave()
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
        Settle(map.get());
        const QString file = Path(QStringLiteral("large.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(file, QString());
        const QString again = Path(QStringLiteral("large2.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(back.get(), again, 5));
        CompareMapFiles(file, again);

        // The document cut into chunks elsewhere than between two topics (as
        // another writer may cut it) reads the same: the pieces that read on
        // their own, then the rest whole from where they end.
        {
            TmmZipReader r;
            r.OpenFile(file);
            TmmZipWriter w;
            for (int64_t i = 0; i < r.Count(); ++i) {
                const QByteArray data = r.Extract(i);
                if (r.EntryName(i) != QLatin1String("mindmap.xml")) {
                    w.AddEntry(r.EntryName(i), data);
                    continue;
                }
                QVERIFY(data.size() > 4 * 1000003);
                TmmPackedData packed;
                packed.Method = 8;
                packed.Size = data.size();
                packed.Crc = MmCrc32(data.constData(), data.size());
                // The first cut between two topics, the next ones anywhere.
                std::vector<qsizetype> cuts { data.indexOf("<Topic ", 1000000) };
                while (cuts.back() + 1000003 < data.size())
                    cuts.push_back(cuts.back() + 1000003);
                cuts.push_back(data.size());
                qsizetype at = 0;
                for (const qsizetype end : cuts) {
                    packed.Tail.append(
                        MmDeflateChunk(data.constData() + at, end - at, 2, end == data.size()));
                    at = end;
                }
                w.AddPackedEntry(r.EntryName(i), packed);
            }
            const QString cut = Path(QStringLiteral("large-cut.vbrk"));
            w.Commit(cut);
            std::unique_ptr<TMindMap> fromCut = TmmXmlStorer().LoadFromFile(cut, QString());
            const QString third = Path(QStringLiteral("large3.vbrk"));
            QVERIFY(TmmXmlStorer().SaveToFile(fromCut.get(), third, 5));
            CompareMapFiles(file, third);
        }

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
        QVERIFY(QDir(FDir.path()).entryList({ QStringLiteral("*.~tempvbrk") }).isEmpty());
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

    void durationUnitsConvertedWithOneAlert()
    {
        std::unique_ptr<TMindMap> map
            = LoadXml(SimpleMapXml({ { "TaskDurationUnit", "4" } }, { { "TaskDurationUnit", "3" } }));
        QCOMPARE(map->GetRootTopic()->Task().GetTaskDurationUnit(), tdWeek);
        QCOMPARE(map->GetRootTopic()->GetFirstChild()->Task().GetTaskDurationUnit(), tdWeek);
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
        QTest::newRow("missing marker colour") << SimpleMapXml({}, {}, { { "TextMarkersColor", Drop } })
                                               << "The attribute \"TextMarkersColor\" of element \"MindMap\" "
                                                  "is missing; it must hold a cardinal "
                                                  "value";
        QTest::newRow("empty marker colour")
            << SimpleMapXml({}, {}, { { "TextMarkersColor", "" } }) << "'' is not a valid cardinal value";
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
        QTest::newRow("level above the limit")
            << SimpleMapXml({ { "Level", "10001" } })
            << "Number of levels of a mind map cannot be greater than 10000 (attribute \"Level\" of element "
               "\"Topic\") in the topic";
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
        QCOMPARE(got,
            QStringLiteral(
                "Failed extracting mindmap.xml from x.vbrk: the archive has no entry of that name"));
    }

    // A character XML cannot hold (a control character a paste may bring,
    // U+FFFE, U+FFFF, half of a surrogate pair) is left out of the file and
    // the save goes on: the saved text lacks only that character, and the
    // storer names what lost one, as the file holds it.
    void controlCharacterIsLeftOut_data()
    {
        QTest::addColumn<int>("where"); // 0 the caption, 1 a link's caption, 2 a tag, 3 a link's address
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("control character in a caption")
            << 0 << QString::fromUtf16(u"Plan\u0001B") << u"PlanB"_qs
            << QStringList { u"the caption of the topic \"PlanB\""_qs };
        QTest::newRow("control characters beside a line break")
            << 0 << QString::fromUtf16(u"Bell\u0007\r\n\u001Fline two") << u"Bell\r\nline two"_qs
            << QStringList { u"the caption of the topic \"Bell  line two\""_qs };
        QTest::newRow("control character in a link's caption")
            << 1 << QString::fromUtf16(u"Si\u0002te") << u"Site"_qs
            << QStringList { u"a hyperlink of the topic \"Folded\""_qs };
        QTest::newRow("control character in a tag")
            << 2 << QString::fromUtf16(u"ur\u001Bgent") << u"urgent"_qs
            << QStringList { u"the tags of the topic \"Folded\""_qs };
        QTest::newRow("noncharacter in a caption")
            << 0 << QString::fromUtf16(u"Budget \uFFFF 2025") << u"Budget  2025"_qs
            << QStringList { u"the caption of the topic \"Budget  2025\""_qs };
        QTest::newRow("unpaired surrogate in a caption")
            << 0 << QString::fromUtf16(u"Half \xD800 pair") << u"Half  pair"_qs
            << QStringList { u"the caption of the topic \"Half  pair\""_qs };
        QTest::newRow("a pair kept, a reversed pair left out")
            << 0 << QString::fromUtf16(u"\xD83D\xDE00 and \xDE00\xD83D")
            << QString::fromUtf16(u"\xD83D\xDE00 and ")
            << QStringList { QString::fromUtf16(u"the caption of the topic \"\xD83D\xDE00 and \"") };
        QTest::newRow("unpaired surrogate in a link's caption")
            << 1 << QString::fromUtf16(u"Si\xDC00te") << u"Site"_qs
            << QStringList { u"a hyperlink of the topic \"Folded\""_qs };
        QTest::newRow("noncharacter in a link's address")
            << 3 << QString::fromUtf16(u"https://example.org/\uFFFEpage") << u"https://example.org/page"_qs
            << QStringList { u"a hyperlink of the topic \"Folded\""_qs };
    }
    void controlCharacterIsLeftOut()
    {
        QFETCH(int, where);
        QFETCH(QString, text);
        QFETCH(QString, saved);
        QFETCH(QStringList, named);
        QTemporaryDir dir;
        std::unique_ptr<TMindMap> map = RichMap();
        TmmTopic* topic = GlyphsOf<TmmTopic>(map.get()).at(2); // "Folded"
        if (where == 0)
            topic->SetShapeText(text);
        else if (where == 1)
            topic->AddHyperlink(new TmmHyperLink(QStringLiteral("https://example.org/"), text, false), false);
        else if (where == 3)
            topic->AddHyperlink(new TmmHyperLink(text, QStringLiteral("Site"), false), false);
        else
            topic->GetTags()->Add(text);
        const QString file = dir.filePath(QStringLiteral("kept.vbrk"));
        TmmXmlStorer storer;
        QVERIFY(storer.SaveToFile(map.get(), file, 5));
        QCOMPARE(storer.LastSaveStripped(), named);
        std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(file, QString());
        TmmTopic* read = GlyphsOf<TmmTopic>(back.get()).at(2);
        if (where == 0)
            QCOMPARE(read->GetText().join(u"\r\n"_qs), saved);
        else if (where == 1)
            QCOMPARE(read->GetHyperlinkList()->Items(0)->Caption(), saved);
        else if (where == 3)
            QCOMPARE(read->GetHyperlinkList()->Items(0)->Url(), saved);
        else
            QCOMPARE(read->GetTags()->Text(), saved + u"\r\n"_qs);
        // A map without such characters names nothing.
        QVERIFY(storer.SaveToFile(back.get(), file, 5));
        QCOMPARE(storer.LastSaveStripped(), QStringList());
    }

    // The text copy of the notes (what search, the filter and the exports
    // read) loses what XML cannot hold (control characters, U+FFFE, U+FFFF,
    // halves of surrogate pairs), and the storer names the topic whose notes
    // lost it: the notes themselves keep every character, the save goes on.
    void notesTextCopyLosesWhatXmlCannotHold_data()
    {
        QTest::addColumn<QString>("notesText");
        QTest::addColumn<QString>("saved");
        QTest::newRow("control character") << QString::fromUtf16(u"bell\u0007 rings") << u"bell rings"_qs;
        QTest::newRow("noncharacter") << QString::fromUtf16(u"note \uFFFE") << u"note "_qs;
        QTest::newRow("unpaired surrogate from RTF or HTML")
            << QString::fromUtf16(u"half \xD800 pair") << u"half  pair"_qs;
    }
    void notesTextCopyLosesWhatXmlCannotHold()
    {
        QFETCH(QString, notesText);
        QFETCH(QString, saved);
        QTemporaryDir dir;
        std::unique_ptr<TMindMap> map = RichMap();
        const QString file = dir.filePath(QStringLiteral("notes.vbrk"));
        TmmTopic* topic = GlyphsOf<TmmTopic>(map.get()).at(2); // "Folded"
        const QByteArray rtf("{\\rtf1 half \\u-10240? pair}");
        topic->AddExtraNotes(rtf, notesText);
        TmmXmlStorer storer;
        QVERIFY(storer.SaveToFile(map.get(), file, 5));
        QCOMPARE(storer.LastSaveStripped(), QStringList { u"the notes of the topic \"Folded\""_qs });
        std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(file, QString());
        TmmTopic* read = GlyphsOf<TmmTopic>(back.get()).at(2);
        QCOMPARE(read->GetExtraNotesText(), saved);
        QVERIFY(read->GetExtraNotes());
        QCOMPARE(*read->GetExtraNotes(), rtf);
    }

    // The verification reads the written copy with the map reader: a copy the
    // reader refuses (here an element the writer was made to add) is not put
    // in place of the good file. The refusals come from each stage of the
    // reader: an element's values, an id given twice, a line to no topic;
    // on a small map (the document read whole) and on one whose document is
    // read in pieces side by side.
    void unreadableCopyIsNotKept_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QByteArray>("attributes"); // name=value;... ("ROOT": the central topic's id)
        QTest::addColumn<int>("topics"); // sub-topics added to the map
        QTest::addColumn<QString>("why");
        const QByteArray line = "IsVisible=-1;ZOrder=1;StartCap=0;EndCap=0;Color=0;DashStyle=0;Width=1;";
        const QByteArray extra = line
            + "LinkType=0;Caption=;FontName=Arial;FontColor=0;FontCharset=0;FontSize=10;FontPitch=0;"
              "FontStyle=;SourcePointX=0;SourcePointY=0;TargetPointX=0;TargetPointY=0;"
              "SourceCtrlPointX=0;SourceCtrlPointY=0;TargetCtrlPointX=0;TargetCtrlPointY=0;"
              "TargetGlyphObjId=ROOT;SourceGlyphObjId=NoSuchTopicNoSuchTopic;ObjId=ExtraExtraExtraExtra01";
        for (const int topics : { 0, 3000 }) {
            const auto row = [topics](const char* aName) -> QTestData& {
                return QTest::newRow(
                    QByteArray(QByteArray(aName) + (topics ? " (large map)" : "")).constData());
            };
            row("topic without its required values")
                << QByteArray("Topic") << QByteArray("ObjId=ExtraExtraExtraExtra01") << topics
                << u"The attribute \"ZOrder\" of element \"Topic\" is missing; it must hold an integer value"_qs;
            row("parent link to nothing")
                << QByteArray("ParentLink") << QByteArray("ObjId=ExtraExtraExtraExtra01") << topics
                << u"The attribute \"StartCap\" of element \"ParentLink\" is missing; it must hold an integer value"_qs;
            row("a line with the id of the central topic")
                << QByteArray("ParentLink") << line + "mmParentLinkType=2;ObjId=ROOT" << topics
                << u"Two elements have the id \""_qs;
            row("relationship line from no topic")
                << QByteArray("ExtraLink") << extra << topics
                << u"The attribute \"SourceGlyphObjId\" of an ExtraLink element names "
                   u"\"NoSuchTopicNoSuchTopic\", "
                   "which is no topic of the map"_qs;
        }
    }
    void unreadableCopyIsNotKept()
    {
        QFETCH(QByteArray, element);
        QFETCH(QByteArray, attributes);
        QFETCH(int, topics);
        QFETCH(QString, why);
        struct TRefusedStorer : TmmXmlStorer {
            QByteArray Element;
            QList<QByteArray> Attributes;
            void WriteMapExtension(TmmXmlWriter& aWriter) override
            {
                aWriter.StartElement(std::string_view(Element.constData(), size_t(Element.size())));
                for (const QByteArray& a : Attributes) {
                    const qsizetype eq = a.indexOf('=');
                    aWriter.AttrAscii(std::string_view(a.constData(), size_t(eq)),
                        std::string_view(a.constData() + eq + 1, size_t(a.size() - eq - 1)));
                }
                aWriter.EndElement();
            }
        };
        QTemporaryDir dir;
        std::unique_ptr<TMindMap> map = RichMap();
        {
            TmtUpdateScope scope(map.get());
            for (int i = 0; i < topics; ++i) {
                auto* t = new TmmTopic(map.get());
                t->SetSide(msRight);
                map->GetRootTopic()->InsertSubTopicBefore(t, nullptr);
                t->SetShapeText(QStringLiteral("Topic %1").arg(i));
            }
        }
        const QString file = dir.filePath(QStringLiteral("keep.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        const QByteArray before = FileBytes(file);
        map->GetRootTopic()->SetShapeText(QStringLiteral("Changed after the first save"));
        TRefusedStorer storer;
        storer.Element = element;
        storer.Attributes = attributes.replace("ROOT", map->GetRootTopic()->GetObjId().toLatin1()).split(';');
        QString message;
        try {
            storer.SaveToFile(map.get(), file, 5);
        } catch (const Exception& e) {
            message = e.Message();
        }
        QVERIFY2(message.startsWith(
                     QStringLiteral("Failed saving the map file %1: the written copy does not read back (")
                         .arg(file)),
            qPrintable(message));
        QVERIFY2(message.contains(why), qPrintable(message));
        QCOMPARE(FileBytes(file), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"keep.vbrk"_qs });
        // The map is saved once it reads back.
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        QCOMPARE(TmmXmlStorer().LoadFromFile(file, QString())->GetRootTopic()->GetText().join(QString()),
            u"Changed after the first save"_qs);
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

    // A map with values the reader brings into range (inputs of the map
    // reader's fuzzer) is saved, read and saved again alike.
    void clampedMapSavesAlike_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::newRow("absurd sizes, zoom and fonts") << "xml_clamped_values.txt";
        QTest::newRow("relationship line beyond the range") << "relationship-line-beyond-the-range";
        QTest::newRow("margin that grows the topic beyond the limit")
            << "margin-1e16-grows-the-topic-beyond-the-limit";
    }
    void clampedMapSavesAlike()
    {
        QFETCH(QString, seed);
        QFile f(BrcTest::DataPath(QStringLiteral("fuzz_mapreader/") + seed));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray input = f.readAll();
        QVERIFY(input.startsWith('X'));
        TmmXmlStorer storer;
        storer.SetShowAlerts(false);
        TMindMap map(true, false);
        storer.ReadMapBytes(
            &map, MapArchive(QString::fromUtf8(input.mid(1))), QStringLiteral("seed.vbrk"), QString(), false);
        QVERIFY(storer.LastLoadReport().ClampedValues > 0);
        const QString first = Path(QStringLiteral("clamped1.vbrk"));
        const QString second = Path(QStringLiteral("clamped2.vbrk"));
        storer.WriteMapFile(&map, first);
        TMindMap back(true, false);
        storer.ReadMapFile(&back, first, QString(), false);
        storer.WriteMapFile(&back, second);
        CompareMapFiles(first, second);
    }

    // A map read with its password is saved with it, never in the clear; read
    // without one it is refused with the reason.
    void passwordKeptOnSave()
    {
        std::unique_ptr<TMindMap> map = RichMap();
        map->SetPW(QStringLiteral("s3cret"));
        const QString file = Path(QStringLiteral("pw-again.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(file, QStringLiteral("s3cret"));
        QVERIFY(back);
        back->GetRootTopic()->SetShapeText(QStringLiteral("changed"));
        QVERIFY(TmmXmlStorer().SaveToFile(back.get(), file, 5));
        TmmZipReader r;
        r.OpenFile(file);
        QVERIFY(r.Count() > 1);
        for (int64_t i = 0; i < r.Count(); ++i)
            QVERIFY2(r.IsEncrypted(i), qPrintable(r.EntryName(i)));
        std::unique_ptr<TMindMap> again = TmmXmlStorer().LoadFromFile(file, QStringLiteral("s3cret"));
        QVERIFY(again);
        QCOMPARE(again->GetRootTopic()->GetText().join(QString()), QStringLiteral("changed"));
        QString message;
        try {
            TmmXmlStorer().LoadFromFile(file, QString());
        } catch (const Exception& e) {
            message = e.Message();
        }
        QCOMPARE(message,
            file
                + QStringLiteral(
                    " is protected by a password, and this program opens only maps without one"));
    }

    // A file name longer than the file system takes is refused before
    // anything is written.
    void overlongNameRefusedBeforeWriting()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QString(251, u'a') + QStringLiteral(".vbrk"));
        QString message;
        try {
            TmmXmlStorer().SaveToFile(RichMap().get(), file, 5);
        } catch (const Exception& e) {
            message = e.Message();
        }
        QCOMPARE(message,
            QStringLiteral(
                "Cannot save the map as %1: the file name is longer than the 255 bytes a file name "
                "may have")
                .arg(file));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // What saves cut short left behind (the program killed while saving)
    // goes at the next save or opening of that map; what a live save holds,
    // and files of other maps or other names, stay.
    void staleTemporariesRemoved_data()
    {
        QTest::addColumn<bool>("byOpening");
        QTest::newRow("next save") << false;
        QTest::newRow("next opening") << true;
    }
    void staleTemporariesRemoved()
    {
        QFETCH(bool, byOpening);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plan.vbrk"));
        std::unique_ptr<TMindMap> map = RichMap();
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        QFile whole(file);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        whole.close();
        const auto put = [&dir](const QString& aName, const QByteArray& aData) {
            QFile f(dir.filePath(aName));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(aData);
        };
        put(QStringLiteral("plan.k3j9x0qa.~tempvbrk"), bytes); // killed before its rename
        put(QStringLiteral("plan.0000zzzz.~tempvbrk"), bytes.left(bytes.size() / 3)); // killed while writing
        put(QStringLiteral("plan.live0001.~tempvbrk"), bytes.left(100)); // a save running now
        put(QStringLiteral("other.abcdefgh.~tempvbrk"), bytes); // another map's
        put(QStringLiteral("plan.abc.~tempvbrk"), bytes); // not a name a save makes
        put(QStringLiteral("PLAN.k3j9x0qa.~tempvbrk"), bytes); // the map "PLAN.vbrk"'s
        const int held
            = ::open(QFile::encodeName(dir.filePath(QStringLiteral("plan.live0001.~tempvbrk"))).constData(),
                O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0);
        if (byOpening)
            QVERIFY(TmmXmlStorer().LoadFromFile(file, QString()));
        else
            QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        ::close(held);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList { QStringLiteral("PLAN.k3j9x0qa.~tempvbrk"),
                QStringLiteral("other.abcdefgh.~tempvbrk"), QStringLiteral("plan.abc.~tempvbrk"),
                QStringLiteral("plan.live0001.~tempvbrk"), QStringLiteral("plan.vbrk") }));
    }

    // A save that fails half-way leaves the previous file exactly as it was
    // and no temporary file; its message names the map file and says what
    // failed before the library's codes.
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
        QTemporaryDir dir;
        std::unique_ptr<TMindMap> map = RichMap();
        const QString file = dir.filePath(QStringLiteral("keep.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        const QByteArray before = FileBytes(file);
        // Big enough not to fit under the size limit below.
        auto* att = new TmmAttachment();
        QByteArray noise(2 << 20, 0); // incompressible: deflate cannot shrink it
        QRandomGenerator random(42);
        random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        att->LoadFromBytes(noise);
        att->SetFileName(QStringLiteral("big.bin"));
        map->GetRootTopic()->Attachments().AddAttachment(att);

        QString message;
        if (diskFull) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit old {};
            getrlimit(RLIMIT_FSIZE, &old);
            rlimit small = old;
            small.rlim_cur = before.size() + 100000;
            setrlimit(RLIMIT_FSIZE, &small);
            try {
                TmmXmlStorer().SaveToFile(map.get(), file, 5);
            } catch (const Exception& e) {
                message = e.Message();
            }
            setrlimit(RLIMIT_FSIZE, &old);
            QVERIFY2(
                message.startsWith(QStringLiteral("Failed writing the map file %1 (Write error: ").arg(file)),
                qPrintable(message));
            // What failed and why, without the library's error numbers.
            QVERIFY2(message.endsWith(u')') && !message.contains(QStringLiteral("Error Code")),
                qPrintable(message));
        } else {
            try {
                TFailingVerify().SaveToFile(map.get(), file, 5);
            } catch (const Exception& e) {
                message = e.Message();
            }
            QCOMPARE(message,
                QStringLiteral(
                    "Failed saving the map file %1: the written copy does not read back (unreadable)")
                    .arg(file));
        }
        QCOMPARE(FileBytes(file), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"keep.vbrk"_qs });
    }

    // A written copy whose bytes are not the ones written (a byte changed or
    // the end lost between writing and renaming) is not put in place of the
    // good file: the save fails, says so and leaves the old file as it was.
    void damagedWrittenCopyIsNotKept_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("a byte of the document changed") << 0;
        QTest::newRow("a CRC in the directory changed") << 1;
        QTest::newRow("the end cut off") << 2;
        QTest::newRow("a byte of a part changed") << 3;
    }
    void damagedWrittenCopyIsNotKept()
    {
        QFETCH(int, damage);
        // Damages the written copy, then verifies it as every save does.
        struct TDamagingStorer : TmmXmlStorer {
            int Damage = 0;
            void VerifyTempFile(const QString& aTempFileName, const QString& aPassword) override
            {
                QFile f(aTempFileName);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QByteArray bytes = f.readAll();
                // The end record (no comment) gives where the directory starts;
                // the document is the last entry, just before it.
                const qsizetype end = bytes.size() - 22;
                QCOMPARE(bytes.mid(end, 4), QByteArray("PK\x05\x06", 4));
                const auto directory = qsizetype(qFromLittleEndian<quint32>(bytes.constData() + end + 16));
                if (Damage == 0)
                    bytes[directory - 40] = char(bytes[directory - 40] ^ 0x5A);
                else if (Damage == 1)
                    bytes[directory + 16] = char(bytes[directory + 16] ^ 0x01);
                else if (Damage == 2)
                    bytes.chop(30);
                else // the first entry's data, after its local header
                    bytes[30 + qFromLittleEndian<quint16>(bytes.constData() + 26) + 2] ^= char(0x5A);
                QVERIFY(f.resize(0) && f.seek(0) && f.write(bytes) == bytes.size());
                f.close();
                TmmXmlStorer::VerifyTempFile(aTempFileName, aPassword);
            }
        };
        QTemporaryDir dir;
        std::unique_ptr<TMindMap> map = RichMap();
        const QString file = dir.filePath(QStringLiteral("keep.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        const QByteArray before = FileBytes(file);
        map->GetRootTopic()->SetShapeText(QStringLiteral("Changed after the first save"));

        TDamagingStorer storer;
        storer.Damage = damage;
        QString message;
        try {
            storer.SaveToFile(map.get(), file, 5);
        } catch (const Exception& e) {
            message = e.Message();
        }
        QVERIFY2(message.startsWith(
                     QStringLiteral("Failed saving the map file %1: the written copy does not read back (")
                         .arg(file)),
            qPrintable(message));
        QCOMPARE(FileBytes(file), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"keep.vbrk"_qs });
        // The same save without the damage goes through and reads back.
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(file, QString());
        QVERIFY(back);
        QCOMPARE(back->GetRootTopic()->GetText(), QStringList { u"Changed after the first save"_qs });
    }

    // A map whose tree in memory would be written in a form that does not
    // read back is not saved: the message says so and the old file stays.
    void inconsistentTreeIsNotWritten_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("two topics share an id") << 0;
        QTest::newRow("a next sibling that does not name it back") << 1;
    }
    void inconsistentTreeIsNotWritten()
    {
        QFETCH(int, fault);
        QTemporaryDir dir;
        std::unique_ptr<TMindMap> map = RichMap();
        const QString file = dir.filePath(QStringLiteral("keep.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        const QByteArray before = FileBytes(file);

        // The root's children "All parts" and "Folded"; "Folded" has one child.
        TmmTopic* parts = map->GetRootTopic()->GetFirstChild();
        QVERIFY(parts && parts->GetNextSibling() && parts->GetNextSibling()->GetFirstChild());
        TmmTopic* folded = parts->GetNextSibling();
        const QString foldedId = folded->GetObjId();
        TmmTopic* hiddenChild = folded->GetFirstChild();
        if (fault == 0)
            folded->SetObjId(parts->GetObjId());
        else
            hiddenChild->SetNextSibling(parts); // whose previous sibling is none
        QString message;
        try {
            TmmXmlStorer().SaveToFile(map.get(), file, 5);
        } catch (const Exception& e) {
            message = e.Message();
        }
        // The map as it was, for its own clean-up.
        folded->SetObjId(foldedId);
        hiddenChild->SetNextSibling(nullptr);
        QVERIFY2(message.startsWith(
                     QStringLiteral("Failed saving the map file %1: the map in memory would not read back (")
                         .arg(file)),
            qPrintable(message));
        QCOMPARE(FileBytes(file), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"keep.vbrk"_qs });
    }

    // A save through symbolic links replaces the file at the end of the
    // chain, with its permission bits; the links stay links.
    void replacesLinkTargetAndKeepsPermissions_data()
    {
        QTest::addColumn<QStringList>("links"); // each names the one after it; the last the file
        QTest::newRow("one link") << QStringList { u"link.vbrk"_qs };
        QTest::newRow("chain of two") << QStringList { u"first.vbrk"_qs, u"sub/second.vbrk"_qs };
        QTest::newRow("chain of three") << QStringList { u"a.vbrk"_qs, u"b.vbrk"_qs, u"sub/c.vbrk"_qs };
    }
    void replacesLinkTargetAndKeepsPermissions()
    {
        QFETCH(QStringList, links);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub/real")));
        std::unique_ptr<TMindMap> map = RichMap();
        const QString real = dir.filePath(QStringLiteral("sub/real/map.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), real, 5));
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
        // Relative link texts, each against the folder of its link.
        for (qsizetype i = 0; i < links.size(); ++i) {
            const QString from = dir.filePath(links[i]);
            const QString to = i + 1 < links.size() ? dir.filePath(links[i + 1]) : real;
            const QString text = QFileInfo(from).dir().relativeFilePath(to);
            QCOMPARE(::symlink(QFile::encodeName(text).constData(), QFile::encodeName(from).constData()), 0);
        }
        map->GetRootTopic()->SetShapeText(QStringLiteral("saved through links"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), dir.filePath(links[0]), 5));
        for (const QString& l : links)
            QVERIFY2(QFileInfo(dir.filePath(l)).isSymLink(), qPrintable(l));
        struct stat st { };
        QCOMPARE(::stat(QFile::encodeName(real).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(real, QString());
        QCOMPARE(back->GetRootTopic()->GetText().join(QString()), QStringLiteral("saved through links"));
        QVERIFY(QDir(dir.filePath(QStringLiteral("sub/real"))).entryList({ u"*.~tempvbrk"_qs }).isEmpty());
    }

    // A folder (or a link to one) is refused before anything is written.
    void folderTargetRefused_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("folder") << false;
        QTest::newRow("link to a folder") << true;
    }
    void folderTargetRefused()
    {
        QFETCH(bool, throughLink);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("maps.vbrk"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("maps.vbrk")));
        QString target = folder;
        if (throughLink) {
            target = dir.filePath(QStringLiteral("link.vbrk"));
            QVERIFY(QFile::link(folder, target));
        }
        std::unique_ptr<TMindMap> map = RichMap();
        QString message;
        try {
            TmmXmlStorer().SaveToFile(map.get(), target, 5);
        } catch (const Exception& e) {
            message = e.Message();
        }
        QCOMPARE(message, QStringLiteral("Cannot save the map as %1: it is a folder").arg(target));
        QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        const QStringList left
            = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const QStringList expected = throughLink ? QStringList { u"link.vbrk"_qs, u"maps.vbrk"_qs }
                                                 : QStringList { u"maps.vbrk"_qs };
        QCOMPARE(left, expected);
    }

    // A load that fails into a map the caller owns leaves it usable: its
    // update bracket closed, its switches and status as they were, so that it
    // still notifies and arranges.
    void failedLoadLeavesCallersMapUsable_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("read from bytes") << "bytes";
        QTest::newRow("read from a file") << "file";
        QTest::newRow("clone of a map that does not read back") << "clone";
    }
    void failedLoadLeavesCallersMapUsable()
    {
        QFETCH(QString, how);
        const QByteArray broken
            = MapArchive(SimpleMapXml({}, { { "NextSiblingObjId", "ChildChildChildChildC01" } }));
        TMindMap map(true, true);
        TCountingObserver observer;
        map.RegisterObserver(&observer);
        map.SetStatus(dsModified);
        const int calls = observer.Calls;
        QString message;
        try {
            if (how == QLatin1String("bytes")) {
                TmmXmlStorer().ReadMapBytes(&map, broken, QStringLiteral("x.vbrk"), QString(), false);
            } else if (how == QLatin1String("file")) {
                const QString file = Path(QStringLiteral("broken.vbrk"));
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(broken);
                f.close();
                TmmXmlStorer().ReadMapFile(&map, file, QString(), false);
            } else {
                // A topic of level 0, which no reader takes.
                std::unique_ptr<TMindMap> source = RichMap();
                new TmmTopic(source.get());
                TmmXmlStorer().CloneMindMap(source.get(), &map);
            }
        } catch (const Exception& e) {
            message = e.Message();
        }
        QVERIFY2(message.startsWith(QStringLiteral("Document is corrupted! The ")), qPrintable(message));
        QCOMPARE(map.GetUpdateCount(), 0);
        QVERIFY(map.GetEnableAutoArrangeLayout());
        QVERIFY(map.GetEnableCheckNeedRecalcPageSize());
        QCOMPARE(map.GetStatus(), dsModified);
        // It goes on notifying.
        const int afterFailure = observer.Calls;
        QVERIFY(afterFailure >= calls);
        map.SetBgColor(0xFF0000FFu);
        QVERIFY(observer.Calls > afterFailure);
        map.UnregisterObserver(&observer);
    }

    // The reader admits every archive up to its entry cap: a map whose
    // topics all carry notes, picture, attachment and document, with as many
    // entries as the cap allows, saves (with its verification) and reopens
    // whole; one part more is past the cap. (The cap is lowered for the test;
    // the real one is sized from memory.)
    void mapAtTheEntryCapReadsBack()
    {
        QVERIFY(TmmZipLimits::MaxEntryCount() >= 2000000);
        auto map = std::make_unique<TMindMap>(true, true);
        const int topics = 250;
        {
            TmtUpdateScope scope(map.get());
            TmmTopic* root = map->AddRootTopic();
            for (int i = 0; i < topics; ++i) {
                TmmTopic* t = root;
                if (i > 0) {
                    t = new TmmTopic(map.get());
                    root->InsertSubTopicBefore(t, nullptr);
                }
                t->SetShapeText(QStringLiteral("T%1").arg(i));
                t->AddExtraNotes("{\\rtf1 " + QByteArray::number(i) + "}", QStringLiteral("%1").arg(i));
                auto img = std::make_unique<TmmTopicImage>();
                img->Assign(Picture(2, 2, 0xFF000000u + uint32_t(i)));
                t->SetImage(std::move(img));
                auto* att = new TmmAttachment();
                att->LoadFromBytes(QByteArray::number(i));
                att->SetFileName(QStringLiteral("a%1.txt").arg(i));
                t->Attachments().AddAttachment(att);
                t->Document().EnsureDocContentObjectIsCreated();
                *t->Document().GetDocContent() = "<rvxml>" + QByteArray::number(i) + "</rvxml>";
            }
        }
        struct TRestore {
            ~TRestore() { TmmZipLimits::OverrideMaxEntryCount(0); }
        } restore;
        TmmZipLimits::OverrideMaxEntryCount(4 * topics + 1); // and mindmap.xml
        const QString file = Path(QStringLiteral("cap.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        QCOMPARE(EntryNames(file).size(), 4 * topics + 1);
        std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(file, QString());
        int notes = 0, pictures = 0, attachments = 0, documents = 0;
        for (TmmTopic* t : GlyphsOf<TmmTopic>(back.get())) {
            notes += t->GetExtraNotes() ? 1 : 0;
            pictures += t->GetImage() ? 1 : 0;
            attachments += t->Attachments().GetAttachList() ? t->Attachments().GetAttachList()->Count() : 0;
            documents += t->Document().GetDocContent() ? 1 : 0;
        }
        QCOMPARE(notes, topics);
        QCOMPARE(pictures, topics);
        QCOMPARE(attachments, topics);
        QCOMPARE(documents, topics);
        QVERIFY(FUi.Messages.isEmpty());

        map->GetRootTopic()->Attachments().AddAttachment(new TmmAttachment());
        QVERIFY_THROWS_EXCEPTION(Exception, TmmXmlStorer().SaveToFile(map.get(), file, 5));
        QCOMPARE(TmmXmlStorer()
                     .LoadFromFile(file, QString())
                     ->GetRootTopic()
                     ->Attachments()
                     .GetAttachList()
                     ->Count(),
            1);
    }

    // An archive with more entries than the reader once took (a map of
    // 100,000 topics with notes and a picture on each has 200,001) opens. The
    // whole map of that size is saved and opened by bench_storage.
    void archiveOfTwoHundredThousandEntriesOpens()
    {
        std::vector<TRawZipEntry> entries;
        entries.reserve(200001);
        for (int i = 0; i < 200000; ++i)
            entries.push_back(RawStored("notes/" + QByteArray::number(i), QByteArray()));
        entries.push_back(RawStored("mindmap.xml", SimpleMapXml().toUtf8()));
        std::unique_ptr<TMindMap> map = LoadXml(QString(), {}, BuildRawZip(entries));
        QCOMPARE(GlyphsOf<TmmTopic>(map.get()).size(), 2);
    }

    // Two saves of one file at once, by two processes, many times, each with
    // its rename delayed: the file always holds the map of a save that
    // reported success, opens, and no temporary file stays behind.
    void concurrentSavesOfOneFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shared.vbrk"));
        QRandomGenerator random(7);
        TWriterChildren saves(QCoreApplication::applicationFilePath(),
            { BrcTest::SelfArguments() + QStringList { QStringLiteral("--save-child"), file },
                BrcTest::SelfArguments() + QStringList { QStringLiteral("--save-child"), file } });
        for (int round = 0; round < 10; ++round) {
            QStringList requests;
            for (const QString& who : { QStringLiteral("A"), QStringLiteral("B") })
                requests << who + QString::number(round) + u' ' + QString::number(random.bounded(80));
            const QStringList saved = saves.Round(requests);
            QVERIFY(saves.AllRunning());
            QVERIFY(!saved.isEmpty());
            std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(file, QString());
            QVERIFY(back);
            const QString text = back->GetRootTopic()->GetText().join(QString());
            QVERIFY2(saved.contains(text), qPrintable(text + QStringLiteral(" not in ") + saved.join(u',')));
            QCOMPARE(
                QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"shared.vbrk"_qs });
        }
    }

    // A program killed in the middle of a save leaves the map as it was and
    // nothing beside it: the new file has no name until it is whole.
    void aKilledSaveLeavesNothingBesideTheMap()
    {
        QTemporaryDir dir;
        if (!MakesUnnamedFiles(dir.path()))
            QSKIP("the file system of the temporary folder makes no files without a name");
        const QString file = dir.filePath(QStringLiteral("plan.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(RichMap().get(), file, 5));
        const QByteArray before = FileBytes(file);
        QProcess save;
        save.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        save.start(QCoreApplication::applicationFilePath(),
            BrcTest::SelfArguments() + QStringList { QStringLiteral("--killed-save-child"), file });
        QVERIFY(save.waitForFinished(120000));
        QCOMPARE(save.exitStatus(), QProcess::CrashExit);
        QCOMPARE(FileBytes(file), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList { u"plan.vbrk"_qs });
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

namespace {

// The other program of concurrentSavesOfOneFile: saves a map whose central
// topic reads the text of each round into aFile, its rename delayed by the
// round's milliseconds (WriteRounds).
int SaveChild(const QString& aFile)
{
    struct TDelayedStorer : TmmXmlStorer {
        int DelayMs = 0;
        void BeforeReplace(const QString&, const QString&) override { QThread::msleep(ulong(DelayMs)); }
    };
    return WriteRounds([&](const QString& aText, int aDelayMs) {
        const std::unique_ptr<TMindMap> map = MapReading(aText);
        TDelayedStorer storer;
        storer.DelayMs = aDelayMs;
        storer.SaveToFile(map.get(), aFile, 5);
    });
}

// The other program of aKilledSaveLeavesNothingBesideTheMap: killed while
// its save of aFile is being checked, before the new file replaces the old.
int KilledSaveChild(const QString& aFile)
{
    struct TKilledStorer : TmmXmlStorer {
        void VerifyTempFile(const QString&, const QString&) override { ::kill(::getpid(), SIGKILL); }
    };
    const std::unique_ptr<TMindMap> map = MapReading(QStringLiteral("never saved"));
    TKilledStorer().SaveToFile(map.get(), aFile, 5);
    return 0;
}

// Runs the other programs of concurrentSavesOfOneFile and
// aKilledSaveLeavesNothingBesideTheMap when asked to.
int TestXmlStorerEarlyMain(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--killed-save-child") == 0) {
        QGuiApplication app(argc, argv);
        BrcTest::InitApp();
        InstallDkLangStrLookup();
        return KilledSaveChild(QString::fromLocal8Bit(argv[2]));
    }
    if (argc != 3 || qstrcmp(argv[1], "--save-child") != 0)
        return -1;
    QGuiApplication app(argc, argv);
    BrcTest::InitApp();
    InstallDkLangStrLookup();
    return SaveChild(QString::fromLocal8Bit(argv[2]));
}

} // namespace

BRC_TEST_MAIN_EARLY(TestXmlStorer, TestXmlStorerEarlyMain)

#include "tst_mmXmlStorer.moc"
