// Writing a map into the archive: "mindmap.xml" and the part entries.

#include "storage/mmXmlStorerU.h"

#if __has_include("model/map/TMindMap.h")

#include "common/MyUtilsLang.h"
#include "common/MyUtilsText.h"
#include "kz/KzDateTimeUtilsU.h"
#include "kz/KzUtils.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/glyphs/mmGlyphKind.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "platform/mtScreenDpi.h"
#include "storage/mmMapTreeCheckU.h"
#include "storage/mmParallelU.h"
#include "storage/mmXmlAttrReaderU.h"
#include "storage/mmXmlKeysU.h"
#include "storage/mmXmlStorerGlyphs.h"
#include "storage/mmXmlStorerLoad.h"
#include "storage/mmXmlValuesU.h"
#include "storage/mmXmlWriterU.h"
#include "storage/mmZipDeflateU.h"

#include <QHash>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <type_traits>
#include <vector>

namespace {

using K = TmmXmlKeys;

// The most topics, and the most lines (parent links, relationship lines),
// one thread writes in one step of a save that answers between steps: about
// 10 ms of a thread's work on an idle machine.
constexpr int64_t RangeTopics = 1024;
constexpr int64_t RangeLines = 4096;
// A step ends after this long even where its ranges are not written yet (a
// busy machine): each thread stops after its next few glyphs, and its range
// goes on in the next step where it stopped.
constexpr std::chrono::milliseconds StepTime(25);
int gStepMsOverride = -1;
std::chrono::milliseconds StepTimeNow()
{
    return gStepMsOverride >= 0 ? std::chrono::milliseconds(gStepMsOverride) : StepTime;
}
int64_t gRangeGlyphsOverride = 0;
int64_t RangeGlyphsNow(int64_t aGlyphs) { return gRangeGlyphsOverride > 0 ? gRangeGlyphsOverride : aGlyphs; }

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
    // Quantities the reader brings into range are written within it, so that
    // a map read and saved again is saved alike (a value beyond the range,
    // read back, would land somewhere else).
    void Ranged(std::string_view aName, float aValue, float aMin, float aMax)
    {
        Float(aName, aValue < aMin ? aMin : aValue > aMax ? aMax : aValue);
    }
    void Geometry(std::string_view aName, float aValue)
    {
        Ranged(aName, aValue, -MmMaxGeometry, MmMaxGeometry);
    }
    void Length(std::string_view aName, float aValue) { Ranged(aName, aValue, -MmMaxLength, MmMaxLength); }
    void Date(std::string_view aName, TDateTime aValue)
    {
        char buf[32];
        const int n = FormatXmlDateTime(aValue, buf);
        W.AttrAscii(aName, std::string_view(buf, size_t(n)));
    }
    // Escaped with the map file's attribute escaping, which drops control
    // characters: they are noted first, as Attr notes them.
    void Text(std::string_view aName, const QString& aValue)
    {
        W.CheckText(aValue);
        W.Attr(aName, EscapeAttrText(aValue));
    }
    void Plain(std::string_view aName, const QString& aValue) { W.Attr(aName, aValue); }
    void Font(const TmtFont* aFont)
    {
        Plain(K::FontName, aFont->GetName());
        Int(K::FontColor, aFont->GetColor());
        Int(K::FontCharset, aFont->GetCharset());
        Int(K::FontSize, aFont->GetSize());
        Int(K::FontPitch, 0); // fpDefault: the model keeps no pitch
        Plain(K::FontStyle, FontStyleToXml(aFont->GetStyle()));
    }

private:
    TmmXmlWriter& W;
};

QString IdOf(const TmtGlyph* aGlyph) { return aGlyph ? aGlyph->GetObjId() : QString(); }

// A new id for a part entry; every save names its parts afresh.
QString NewPartId() { return GenShortGUID(true); }

// The entry of a part: its folder, a backslash and its name.
QString PartName(std::string_view aFolder, const QString& aName)
{
    return MmKeyText(aFolder) + u'\\' + aName;
}

// "mindmap.xml" as it is written: compressed chunks of whole elements, each
// decodable on its own, that join into one deflate stream (stored pieces at
// level 0). The document is never held whole: each writer fills a small
// buffer and packs it whenever it holds a chunk's worth.
class TXmlChunks {
public:
    explicit TXmlChunks(int aLevel)
        : FLevel(aLevel)
    {
    }
    // Packs what aW holds (at an element boundary) and empties it; aLast ends the stream.
    void Pack(TmmXmlWriter& aW, bool aLast)
    {
        const int64_t n = aW.Size();
        if (n == 0 && !aLast)
            return;
        const uint32_t crc = MmCrc32(aW.Data(), n);
        FCrc = FSize == 0 ? crc : MmCrc32Combine(FCrc, crc, n);
        FSize += n;
        FPieces.append(
            FLevel > 0 ? MmDeflateChunk(aW.Data(), n, FLevel, aLast) : QByteArray(aW.Data(), qsizetype(n)));
        aW.Clear();
    }
    // Packs aW when it holds a chunk's worth.
    void PackWhenFull(TmmXmlWriter& aW)
    {
        if (aW.Size() >= ChunkText)
            Pack(aW, false);
    }
    void Append(TXmlChunks&& aOther)
    {
        if (aOther.FSize > 0) {
            FCrc = FSize == 0 ? aOther.FCrc : MmCrc32Combine(FCrc, aOther.FCrc, aOther.FSize);
            FSize += aOther.FSize;
        }
        FPieces.append(std::move(aOther.FPieces));
        aOther = TXmlChunks(FLevel);
    }
    TmmPackedData Take()
    {
        TmmPackedData d;
        d.Method = FLevel > 0 ? 8 : 0;
        d.Crc = FSize == 0 ? MmCrc32(nullptr, 0) : FCrc;
        d.Size = FSize;
        if (!FPieces.isEmpty())
            d.Data = FPieces.takeFirst();
        d.Tail = std::move(FPieces);
        return d;
    }

    // The XML text of one chunk: large enough to compress well, small enough
    // that a reader inflates and parses many of them side by side.
    static constexpr qsizetype ChunkText = 1 << 20;

private:
    int FLevel;
    QList<QByteArray> FPieces;
    uint32_t FCrc = 0;
    int64_t FSize = 0;
};

// Writers of ranges with their buffers, handed from one range to the next
// (a buffer of its own for every range would be made and filled afresh).
class TWriterPool {
public:
    std::unique_ptr<TmmXmlWriter> Take()
    {
        {
            const std::lock_guard<std::mutex> guard(FLock);
            if (!FFree.empty()) {
                std::unique_ptr<TmmXmlWriter> w = std::move(FFree.back());
                FFree.pop_back();
                return w;
            }
        }
        return std::make_unique<TmmXmlWriter>(TXmlChunks::ChunkText + (64 << 10), false);
    }
    // aW after a range written whole (no element open), emptied.
    void Give(std::unique_ptr<TmmXmlWriter> aW)
    {
        aW->Clear();
        (void)aW->TakeStripped();
        const std::lock_guard<std::mutex> guard(FLock);
        FFree.push_back(std::move(aW));
    }

private:
    std::mutex FLock;
    std::vector<std::unique_ptr<TmmXmlWriter>> FFree;
};

class TMapWriter {
public:
    TMapWriter(TMindMap* aMap, int aLevel, std::vector<TmmXmlStorer::TTakenEntry>& aOut,
        const std::function<void(TmmXmlWriter&)>& aExtension)
        : FMap(aMap)
        , FLevel(aLevel)
        , FOut(aOut)
        , FExtension(aExtension)
    {
    }

    // Where Run notes what lost control characters (see CheckWritten).
    void SetStrippedList(QStringList* aList) { FStripped = aList; }
    // Runs between the steps of Run; false stops it (see TakeEntries).
    void SetBetween(const std::function<bool()>& aBetween) { FBetween = aBetween; }
    // The check of the tree: runs first, on the glyphs to be written, with
    // the between-steps call; false when that said that the map changed.
    using TCheck = std::function<bool(const TmmSavedGlyphs&, const std::function<bool()>&)>;
    void SetCheck(const TCheck& aCheck) { FCheck = aCheck; }

    // "mindmap.xml", packed at the archive's level; the part entries are
    // added to the archive in the order of their topics. Nothing when the
    // between-steps call said that the map changed.
    std::optional<TmmPackedData> Run()
    {
        const TmmSavedGlyphs glyphs = MmSavedGlyphs(FMap);
        if (!Between())
            return std::nullopt;
        if (FCheck && !FCheck(glyphs, [this] { return Between(); }))
            return std::nullopt;
        const std::vector<TmmTopic*>& topics = glyphs.Topics;
        // A topic's page position is worked out on first use and kept in the
        // topic and its anchors: worked out here, on this thread, so that the
        // writers in parallel only read it.
        for (const TmmTopic* t : topics)
            (void)t->GetLeft();
        TXmlChunks xml(FLevel);
        // The declaration and the root's start tag: a chunk of their own.
        TmmXmlWriter w(64 << 10);
        w.StartElement(K::MindMap);
        WriteMap(w);
        CheckWritten(w, [] { return QStringLiteral("the settings of the map"); });
        w.CloseStartTag();
        xml.Pack(w, false);
        if (!Between())
            return std::nullopt;
        TWriterPool pool;
        if (!WriteInRanges(xml, pool, topics, &TMapWriter::WriteTopic, RangeTopics))
            return std::nullopt;
        if (!WriteInRanges(xml, pool, glyphs.ParentLinks, &TMapWriter::WriteParentLink, RangeLines))
            return std::nullopt;
        const int64_t linksPerStep = RangeGlyphsNow(RangeLines) * MmWorkerThreads();
        for (size_t i = 0; i < glyphs.ExtraLinks.size(); ++i) {
            TmmExtraLink* l = glyphs.ExtraLinks[i];
            WriteExtraLink(w, l);
            CheckWritten(w, [l] {
                return QStringLiteral("the relationship line \"%1\"").arg(Readable(l->GetCaption()));
            });
            xml.PackWhenFull(w);
            if (int64_t(i + 1) % linksPerStep == 0 && !Between())
                return std::nullopt;
        }
        WriteIconGroups(w);
        CheckWritten(w, [] { return QStringLiteral("the icon groups of the map"); });
        if (FExtension)
            FExtension(w);
        w.CloseOuter(K::MindMap);
        xml.Pack(w, true);
        WriteDocStyles();
        return xml.Take();
    }

private:
    // A part entry of a topic, added to the entries in topic order. Its bytes
    // are the topic's own (shared, not copied), packed later (see PackEntries).
    struct TPart {
        QString Name;
        QByteArray Data;
    };

    // After an element: when characters XML cannot hold were left out of
    // its texts, aWhat() (the name as saved, without them) is noted in
    // FStripped.
    template <class TWhat> void CheckWritten(TmmXmlWriter& w, const TWhat& aWhat)
    {
        if (w.TakeStripped() && FStripped)
            FStripped->append(aWhat());
    }
    // aPart ("the caption of", "the tags of") of aTopic, for a message.
    static QString TopicPartWhat(const char* aPart, const TmmTopic* aTopic)
    {
        return QLatin1String(aPart) + u' ' + TopicWhat(aTopic);
    }
    // aText as saved (without the characters the writer leaves out),
    // shortened to show in a message on one line.
    static QString Readable(const QString& aText)
    {
        QString s = TmmXmlWriter::XmlText(aText.left(200));
        if (!s.isEmpty() && s.back().isHighSurrogate())
            s.chop(1);
        for (QChar& c : s)
            if (c == u'\r' || c == u'\n' || c == u'\t')
                c = u' ';
        if (s.size() > 60)
            s = s.left(s.at(58).isHighSurrogate() ? 58 : 59) + QChar(0x2026);
        return s;
    }
    static QString TopicWhat(const TmmTopic* aTopic)
    {
        return QStringLiteral("the topic \"%1\"")
            .arg(Readable(aTopic->GetText().join(QLatin1String("\r\n"))));
    }

    // Between two steps: true when the map may be read on.
    bool Between() { return !FBetween || FBetween(); }
    // The threads of the steps, kept from one step to the next.
    TMmWorkers& Workers()
    {
        if (!FWorkers)
            FWorkers = std::make_unique<TMmWorkers>();
        return *FWorkers;
    }

    // Elements of many glyphs (topics, parent links) in list order. Large maps
    // are written in ranges on several threads (writing only reads the map),
    // each range into its own small buffer packed chunk by chunk; the ranges'
    // chunks and part entries are then joined in order, so the file holds the
    // document a single pass writes. Where Between is set, the ranges are
    // written a few at a time (one a thread) with Between after each such
    // step; false when it said the map changed.
    template <typename TGlyph>
    bool WriteInRanges(TXmlChunks& aXml, TWriterPool& aPool, const std::vector<TGlyph*>& aGlyphs,
        void (TMapWriter::*aWrite)(TmmXmlWriter&, TGlyph*), int64_t aPerRange)
    {
        const int64_t n = int64_t(aGlyphs.size());
        const int64_t perRange = RangeGlyphsNow(aPerRange);
        // No range holds more than a step's share of one thread (the same
        // ranges with and without steps: the file does not depend on them).
        const int64_t ranges
            = std::max(n < ParallelGlyphs ? 1 : std::min<int64_t>(64, n / (ParallelGlyphs / 2)),
                (n + perRange - 1) / perRange);
        // A range is written in one go, or (where Between is set) in pieces
        // that end by the clock: a piece cut short goes on in the next step
        // where it stopped, in the same buffer, so the chunks are the same.
        struct TRange {
            TXmlChunks Xml;
            std::vector<TPart> Parts;
            QStringList Stripped;
            std::exception_ptr Error;
            int64_t Next = 0;
            int64_t End = 0;
            std::unique_ptr<TmmXmlWriter> Writer;
            bool Done = false;
            explicit TRange(int aLevel)
                : Xml(aLevel)
            {
            }
        };
        std::vector<TRange> out;
        out.reserve(size_t(ranges));
        for (int64_t r = 0; r < ranges; ++r) {
            out.emplace_back(FLevel);
            out.back().Next = n * r / ranges;
            out.back().End = n * (r + 1) / ranges;
        }
        using TClock = std::chrono::steady_clock;
        const TMapWriter& self = *this;
        const auto run = [&](int64_t r, std::optional<TClock::time_point> aUntil) {
            TRange& range = out[size_t(r)];
            try {
                if (!range.Writer)
                    range.Writer = aPool.Take();
                TmmXmlWriter& w = *range.Writer;
                TMapWriter writer(self.FMap, self.FLevel, self.FOut, {});
                writer.FParts = &range.Parts;
                writer.FStripped = &range.Stripped;
                while (range.Next < range.End) {
                    TGlyph* g = aGlyphs[size_t(range.Next++)];
                    (writer.*aWrite)(w, g);
                    if constexpr (std::is_same_v<TGlyph, TmmTopic>)
                        writer.CheckWritten(w, [g] { return TopicWhat(g); });
                    range.Xml.PackWhenFull(w);
                    if (aUntil && range.Next % 16 == 0 && range.Next < range.End && TClock::now() >= *aUntil)
                        return;
                }
                range.Xml.Pack(w, false);
                aPool.Give(std::move(range.Writer));
                range.Done = true;
            } catch (...) {
                range.Error = std::current_exception();
            }
        };
        // The first failure in the order of the map.
        const auto rethrow = [&out](const std::vector<int64_t>& aRanges) {
            for (int64_t r : aRanges)
                if (out[size_t(r)].Error)
                    std::rethrow_exception(out[size_t(r)].Error);
        };
        if (!FBetween) {
            MmParallelFor(ranges, [&](int64_t r) { run(r, std::nullopt); });
            std::vector<int64_t> all(static_cast<size_t>(ranges));
            std::iota(all.begin(), all.end(), 0);
            rethrow(all);
        }
        // One step: the next ranges not yet written, one a thread, until
        // they are written or the step's time is up; then Between.
        const size_t perStep = size_t(MmWorkerThreads());
        for (int64_t first = 0; FBetween && first < ranges;) {
            std::vector<int64_t> step;
            for (int64_t r = first; r < ranges && step.size() < perStep; ++r)
                if (!out[size_t(r)].Done)
                    step.push_back(r);
            const TClock::time_point until = TClock::now() + StepTimeNow();
            if (step.size() == 1)
                run(step.front(), until);
            else
                Workers().For(int64_t(step.size()), [&](int64_t i) { run(step[size_t(i)], until); });
            rethrow(step);
            while (first < ranges && out[size_t(first)].Done)
                ++first;
            if (!Between())
                return false;
        }
        for (TRange& range : out) {
            aXml.Append(std::move(range.Xml));
            for (TPart& p : range.Parts)
                FOut.push_back({ p.Name, p.Data, {}, false });
            range.Parts = {};
            if (FStripped)
                FStripped->append(range.Stripped);
        }
        return true;
    }

    // Queues a part where its topic is written (beside the other writers).
    void AddEntry(const QString& aName, const QByteArray& aData) { FParts->push_back({ aName, aData }); }

    void WriteMap(TmmXmlWriter& w)
    {
        TAttrs a(w);
        TMindMap* m = FMap;
        a.Int(K::DocVer, 3);
        w.AttrUInt(K::LangId, m->GetLangId());
        a.Int(K::XDpi, TmtScreenDpi::PixPerInchX());
        a.Int(K::YDpi, TmtScreenDpi::PixPerInchY());
        a.Color(K::BgColor, m->GetStoredBgColor());
        a.Int(K::Orientation, m->GetOrientation());
        a.Ranged(K::PageWidth, m->GetPageWidth(), 0, MmMaxGeometry);
        a.Ranged(K::PageHeight, m->GetPageHeight(), 0, MmMaxGeometry);
        a.Int(K::PaperType, m->GetPaperType());
        a.Ranged(K::ZoomRate, m->GetZoomRate(), MmMinZoomRate, MmMaxZoomRate);
        a.Length(K::LeftMargin, m->GetLeftMargin());
        a.Length(K::RightMargin, m->GetRightMargin());
        a.Length(K::TopMargin, m->GetTopMargin());
        a.Length(K::BottomMargin, m->GetBottomMargin());
        a.Plain(K::RootTopicObjId, IdOf(m->GetRootTopic()));
        a.Length(K::MainTopicStdParentSpacing, m->GetMainTopicStdParentSpacing());
        a.Length(K::MainTopicStdSiblingSpacing, m->GetMainTopicStdSiblingSpacing());
        a.Length(K::SubTopicStdParentSpacing, m->GetSubTopicStdParentSpacing());
        a.Length(K::SubTopicStdSiblingSpacing, m->GetSubTopicStdSiblingSpacing());
        a.Int(K::IconSize, m->GetIconSize());
        a.Float(K::IconSpacing, m->GetIconSpacing());
        a.Int(K::StyleMgrType, m->GetStyleMgrType());
        a.Color(K::TextMarkersColor, m->GetTextMarkersColor());
        a.Float(K::TextMarkerSpacing, m->GetTextMarkerSpacing());
        a.Float(K::TxtImgSpacing, m->GetTxtImgSpacing());
        a.Bool(K::IsTaskInfoVisible, m->IsTaskInfoVisible());
        a.Bool(K::IsTaskRelationVisible, m->IsTaskRelationVisible());
        a.Bool(K::AutoAccumulateSubtopicsCosts, m->GetAutoAccumulateSubtopicsCosts());
        a.Bool(K::AutoAccumulateSubtopicsDurationAndDates, m->GetAutoAccumulateSubtopicsDurationAndDates());
        a.Int(K::DefaultTaskDuration, m->GetDefaultTaskDuration());
        a.Float(K::WorkingHoursPerDay, m->GetWorkingHoursPerDay());
        a.Float(K::WorkingDaysPerWeek, m->GetWorkingDaysPerWeek());
        a.Bool(K::ShowShadow, m->GetShowShadow());
        a.Int(K::GraidentType, m->GetGraidentType());
        a.Int(K::LastViewType, m->GetLastViewType());
        a.Bool(K::WasDocEditorOpen, m->GetWasDocEditorOpen());
        a.Int(K::MindMapViewLastWidth, m->GetMindMapViewLastWidth());
        a.Int(K::OutlineViewLastWidth, m->GetOutlineViewLastWidth());
        a.Text(K::BackupTargetFile, m->GetBackupTargetFile());
        a.Date(K::LastBackupTime, m->GetLastBackupTime());
        if (TmmTopic* sel = m->LastSelectedTopic())
            a.Plain(K::LastSelectedTopic, sel->GetObjId());
        a.Text(K::MiscStates, MapMiscStatesToStr(m->GetMiscStates()));
    }

    void WriteTopic(TmmXmlWriter& w, TmmTopic* t)
    {
        w.StartElement(K::Topic);
        TAttrs a(w);
        a.Bool(K::VisibleInFolding, t->GetVisibleInFolding());
        a.Bool(K::IsVisible, t->GetVisibleInFolding());
        a.Plain(K::ObjId, t->GetObjId());
        a.Int(K::ZOrder, t->GetZOrder());
        a.Geometry(K::Left, t->GetLeft());
        a.Geometry(K::Top, t->GetTop());
        a.Geometry(K::Width, t->GetWidth());
        a.Geometry(K::Height, t->GetHeight());
        a.Color(K::BgColor, t->GetBgColor());
        a.Font(t->GetFont());
        a.Color(K::FrameColor, t->GetFrameColor());
        a.Int(K::FrameDashStyle, t->GetFrameDashStyle());
        a.Length(K::FrameWidth, t->GetFrameWidth());
        a.Length(K::Margin, t->GetMargin());
        a.Int(K::TextAlign, t->GetTextAlign());
        CheckWritten(w, [t] { return TopicWhat(t); });
        a.Text(K::Text, t->GetText().join(QLatin1String("\r\n")));
        CheckWritten(w, [t] { return TopicPartWhat("the caption of", t); });
        a.Text(K::ChildNumberingFormat, t->Numbering().GetChildNumberingFormat());
        a.Text(K::ChildNumberingPrefix, t->Numbering().GetChildNumberingPrefix());
        a.Text(K::ChildNumberingSeparater, t->Numbering().GetChildNumberingSeparater());
        a.Text(K::NumberingString, t->Numbering().GetNumberingString());
        a.Length(K::NumberingStringWidth, t->Numbering().GetNumberingStringWidth());
        a.Length(K::NumberingStringHeight, t->Numbering().GetNumberingStringHeight());
        a.Int(K::ChildNumberingType, t->Numbering().GetChildNumberingType());
        a.Length(K::CustomTextWidth, t->GetCustomTextWidth());
        a.Length(K::TextWidth, t->GetTextWidth_NoAutoWordWrap());
        a.Length(K::TextHeight, t->GetTextHeight());
        a.Length(K::IconsWidth, t->GetIconsWidth());
        a.Length(K::TaskInfoWidth, t->Task().GetTaskInfoWidth());
        a.Length(K::TaskInfoHeight, t->Task().GetTaskInfoHeight());
        a.Int(K::TextImgAlign, t->GetTextImgAlign());
        a.Bool(K::IsExpanded, t->GetIsExpanded());
        a.Int(K::FrameType, t->GetFrameType());
        a.Int(K::IconAlign, t->GetIconAlign());
        a.Int(K::Level, t->GetLevel());
        a.Int(K::Idx, t->GetIdx());
        a.Int(K::Side, t->GetSide());
        a.Int(K::ChildLinkType, t->GetChildLinkType());
        a.Int(K::ChildLayout, t->GetChildLayout());
        a.Length(K::ExtraParentSpacing, t->GetExtraParentSpacing());
        a.Length(K::ExtraSiblingSpacing, t->GetExtraSiblingSpacing());
        a.Bool(K::TaskIsAllDay, t->Task().GetTaskIsAllDay());
        a.Bool(K::TaskIsMilestone, t->Task().GetTaskIsMilestone());
        a.Date(K::TaskStartDate, t->Task().GetTaskStartDate());
        a.Date(K::TaskStartDateActual, t->Task().GetTaskStartDateActual());
        a.Date(K::TaskDueDate, t->Task().GetTaskDueDate());
        a.Date(K::TaskDueDateActual, t->Task().GetTaskDueDateActual());
        a.Float(K::TaskDuration, t->Task().GetTaskDuration());
        a.Float(K::TaskDurationActual, t->Task().GetTaskDurationActual());
        a.Int(K::TaskDurationUnit, t->Task().GetTaskDurationUnit());
        a.Float(K::TaskCost, t->Task().GetTaskCost());
        a.Float(K::TaskCostActual, t->Task().GetTaskCostActual());
        a.Date(K::CreatedDateUtc, t->GetCreatedDateUtc());
        a.Date(K::DocEditedDateUtc, t->Document().GetDocEditedDateUtc());
        a.Date(K::ExtraNotesEditedDateUtc, t->GetExtraNotesEditedDateUtc());
        a.Int(K::DocEditorSelectStart, t->Document().GetDocEditorSelectStart());
        a.Int(K::DocEditorSelectLen, t->Document().GetDocEditorSelectLen());
        a.Int(K::DocCharCount, t->Document().GetDocCharCount());
        a.Int(K::DocWordCount, t->Document().GetDocWordCount());
        a.Int(K::TargetWordCount, t->Document().GetTargetWordCount());
        a.Int(K::TargetCharCount, t->Document().GetTargetCharCount());
        a.Bool(K::PublishOrNot, t->Document().GetPublishOrNot());
        a.Int(K::BreakType, t->Document().GetBreakType());
        a.Plain(K::FirstChildObjId, IdOf(t->GetFirstChild()));
        a.Plain(K::NextSiblingObjId, IdOf(t->GetNextSibling()));
        a.Plain(K::PrevSiblingObjId, IdOf(t->GetPrevSibling()));
        CheckWritten(w, [t] { return TopicWhat(t); });
        const QString tags = TmmXmlStorer::TagsAsSaved(*t->GetTags());
        a.Text(K::Tags, tags);
        if (tags != t->GetTags()->Text() && FStripped)
            FStripped->append(TopicPartWhat("the tags of", t));
        WriteTopicParts(w, t);
        w.EndElement();
    }

    void WriteTopicParts(TmmXmlWriter& w, TmmTopic* t)
    {
        TAttrs a(w);
        if (TmmHyperlinkList* links = t->GetHyperlinkList(); links && links->Count() > 0) {
            w.StartElement(K::TopicHyperlinkList);
            for (int i = 0; i < links->Count(); ++i) {
                const TmmHyperLink* l = links->Items(i);
                w.StartElement(K::TopicHyperlink);
                a.Text(K::Caption, l->Caption());
                a.Text(K::Url, l->Url());
                a.Bool(K::Default, l->IsDefault());
                CheckWritten(w, [t] { return TopicPartWhat("a hyperlink of", t); });
                w.EndElement();
            }
            w.EndElement();
        }
        if (TmmTopicImage* img = t->GetImage()) {
            const QString id = NewPartId();
            w.StartElement(K::TopicImage);
            a.Plain(K::Image, id);
            a.Color(K::ImageAlpha, img->AlphaChannel());
            a.Int(K::ImageDrawMode, img->DrawMode());
            a.Int(K::ImageCombineMode, img->CombineMode());
            a.Int(K::ImageWidth, img->Width());
            a.Int(K::ImageHeight, img->Height());
            w.EndElement();
            AddEntry(PartName(K::ImagesFolder, id), img->Bitmap()->ToBmpBytes(false));
        }
        if (TmmIconList* icons = t->GetIcons(); icons && icons->Count() > 0) {
            w.StartElement(K::TopicIconList);
            for (int i = 0; i < icons->Count(); ++i) {
                const TmmIcon* icon = icons->Items(i);
                w.StartElement(K::TopicIcon);
                a.Text(K::IconGroupName, icon->GroupName());
                a.Text(K::IconName, icon->IconName());
                a.Color(K::IconAlpha, icon->AlphaChannel());
                a.Int(K::UserIconGroup, icon->UserIconGroupType());
                if (icon->IsLegacyIcon()) {
                    const QString id = NewPartId();
                    a.Plain(K::Icon, id);
                    if (icon->Bitmap() && !icon->Bitmap()->Empty())
                        AddEntry(PartName(K::IconsFolder, id), icon->Bitmap()->ToBmpBytes(false));
                }
                w.EndElement();
            }
            w.EndElement();
        }
        if (const QByteArray* notes = t->GetExtraNotes()) {
            const QString id = NewPartId();
            w.StartElement(K::TopicExtraNotes);
            a.Plain(K::ExtraNotes, id);
            w.EndElement();
            AddEntry(PartName(K::NotesFolder, id), *notes);
            // The notes' text, what search, the filter and the exports read,
            // without what XML cannot hold; the topic is named when it lost
            // some (the stream keeps them).
            const QString& text = t->GetExtraNotesText();
            if (!TmmXmlWriter::IsXmlText(text) && FStripped)
                FStripped->append(TopicPartWhat("the notes of", t));
            w.CData(text);
        }
        if (const QByteArray* doc = t->Document().GetDocContent()) {
            const QString name = NewPartId() + QStringLiteral(".xml");
            w.StartElement(K::DocContent);
            a.Plain(K::FileName, name);
            w.EndElement();
            AddEntry(PartName(K::DocsFolder, name), *doc);
        }
        if (TmmAttachList* list = t->Attachments().GetAttachList(); list && list->Count() > 0) {
            w.StartElement(K::TopicAttachList);
            for (int i = 0; i < list->Count(); ++i) {
                const TmmAttachment* att = list->Items(i);
                const QString id = NewPartId();
                w.StartElement(K::TopicAttach);
                a.Text(K::AttachFileName, att->FileName());
                a.Plain(K::Attach, id);
                w.EndElement();
                AddEntry(PartName(K::AttachmentsFolder, id), att->DataStream());
            }
            w.EndElement();
        }
    }

    // The first attributes of parent links and relationship lines.
    static void WriteLineHead(TAttrs& a, const TmmTopicLink* l)
    {
        a.Bool(K::IsVisible, l->GetIsVisible());
        a.Plain(K::ObjId, l->GetObjId());
        a.Int(K::ZOrder, l->GetZOrder());
        a.Int(K::StartCap, l->GetStartCap());
        a.Int(K::EndCap, l->GetEndCap());
    }

    void WriteParentLink(TmmXmlWriter& w, TmmParentLink* l)
    {
        // A link whose child is gone joins nothing and is not kept.
        if (!GlyphAsTopic(l->GetSourceGlyph()))
            return;
        w.StartElement(K::ParentLink);
        TAttrs a(w);
        WriteLineHead(a, l);
        a.Color(K::Color, l->GetColor());
        a.Int(K::DashStyle, l->GetDashStyle());
        a.Geometry(K::Width, l->GetWidth());
        a.Plain(K::SourceGlyphObjId, IdOf(l->GetSourceGlyph()));
        // Empty for the styled link a floating copy keeps without a parent.
        a.Plain(K::TargetGlyphObjId, IdOf(l->GetTargetGlyph()));
        a.Int(K::mmParentLinkType, l->GetmmParentLinkType());
        w.EndElement();
    }

    void WriteExtraLink(TmmXmlWriter& w, TmmExtraLink* l)
    {
        // A line that lost an end cannot be drawn or read back; it is not kept.
        if (!l->GetSourceTopic() || !l->GetTargetTopic())
            return;
        w.StartElement(K::ExtraLink);
        TAttrs a(w);
        WriteLineHead(a, l);
        a.Plain(K::SourceGlyphObjId, IdOf(l->GetSourceGlyph()));
        a.Plain(K::TargetGlyphObjId, IdOf(l->GetTargetGlyph()));
        a.Color(K::Color, l->GetColor());
        a.Int(K::DashStyle, l->GetDashStyle());
        a.Geometry(K::Width, l->GetWidth());
        const TFloatPoint s = l->GetSourcePoint();
        const TFloatPoint e = l->GetTargetPoint();
        a.Geometry(K::SourcePointX, s.X);
        a.Geometry(K::SourcePointY, s.Y);
        a.Geometry(K::TargetPointX, e.X);
        a.Geometry(K::TargetPointY, e.Y);
        a.Int(K::LinkType, l->GetLinkType());
        a.Text(K::Caption, l->GetCaption());
        a.Int(K::TaskDependType, l->GetTaskDependType());
        a.Font(l->GetFont());
        const TFloatPoint sc = l->GetSourceCtrlPoint();
        const TFloatPoint tc = l->GetTargetCtrlPoint();
        a.Geometry(K::SourceCtrlPointX, sc.X);
        a.Geometry(K::SourceCtrlPointY, sc.Y);
        a.Geometry(K::TargetCtrlPointX, tc.X);
        a.Geometry(K::TargetCtrlPointY, tc.Y);
        w.EndElement();
    }

    void WriteIconGroups(TmmXmlWriter& w)
    {
        TAttrs a(w);
        w.StartElement(K::IconGroups);
        const TmmIconGroupList* groups = FMap->GetIconGroups();
        for (int i = 0; groups && i < groups->Count(); ++i) {
            const TmmIconGroup* g = groups->Items(i);
            if (g->GroupType() < igtLegacy)
                continue;
            w.StartElement(K::IconGroup);
            a.Text(K::Name, g->GroupName());
            a.Int(K::Type, g->GroupType());
            for (int k = 0; k < g->Icons().Count(); ++k) {
                const TmmIconItem* item = g->Icons().Items(k);
                w.StartElement(K::IconItem);
                a.Text(K::Name, item->IconName());
                a.Int(K::Code, item->IconCode());
                a.Color(K::Color, TColor32(item->Color()));
                a.Int(K::Index, item->Index());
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
        FOut.push_back({ MmKeyText(K::DocStylesIni), QByteArray("\xEF\xBB\xBF") + text.toUtf8(), {}, false });
    }

    // Topics or parent links from which they are written on several threads.
    static constexpr int64_t ParallelGlyphs = 4096;

    TMindMap* FMap;
    int FLevel;
    std::vector<TmmXmlStorer::TTakenEntry>& FOut;
    std::function<void(TmmXmlWriter&)> FExtension;
    std::vector<TPart>* FParts = nullptr;
    // What lost control characters, in the order of the map (see CheckWritten).
    QStringList* FStripped = nullptr;
    std::function<bool()> FBetween;
    std::unique_ptr<TMmWorkers> FWorkers;
    TCheck FCheck;
};

} // namespace

void MmOverrideSaveRangeGlyphs(int64_t aGlyphs) { gRangeGlyphsOverride = aGlyphs; }

void MmOverrideSaveStepTime(int aMilliseconds) { gStepMsOverride = aMilliseconds; }

bool TmmXmlStorer::TakeEntries(TMindMap* aMap, int aLevel, std::vector<TTakenEntry>& aOut,
    const std::function<bool()>& aBetween, const QString* aCheckAs)
{
    TMapWriter writer(aMap, aLevel, aOut, [this](TmmXmlWriter& w) { WriteMapExtension(w); });
    FLastSaveStripped.clear();
    writer.SetStrippedList(&FLastSaveStripped);
    writer.SetBetween(aBetween);
    if (aCheckAs)
        writer.SetCheck([aMap, aCheckAs](const TmmSavedGlyphs& aGlyphs, const std::function<bool()>& aStep) {
            return CheckTreeBeforeWrite(aGlyphs, aMap, *aCheckAs, aStep);
        });
    std::optional<TmmPackedData> xml = writer.Run();
    if (!xml)
        return false;
    aOut.push_back({ MmKeyText(K::MindMapXml), {}, std::move(*xml), true });
    return true;
}

void TmmXmlStorer::PackEntries(std::vector<TTakenEntry>& aEntries, TmmZipWriter& aZip)
{
    // Each part is packed whole, as one stream, several parts side by side.
    std::vector<size_t> unpacked;
    for (size_t i = 0; i < aEntries.size(); ++i)
        if (!aEntries[i].IsPacked)
            unpacked.push_back(i);
    const int level = aZip.CompressionLevel();
    MmParallelFor(int64_t(unpacked.size()), [&](int64_t k) {
        TTakenEntry& e = aEntries[unpacked[size_t(k)]];
        e.Packed = MmDeflate(e.Data, level, false);
        e.Data = QByteArray();
        e.IsPacked = true;
    });
    for (TTakenEntry& e : aEntries)
        aZip.AddPackedEntry(e.Name, std::move(e.Packed));
    aEntries.clear();
}

void TmmXmlStorer::WriteToZip(TMindMap* aMap, TmmZipWriter& aZip)
{
    std::vector<TTakenEntry> entries;
    TakeEntries(aMap, aZip.CompressionLevel(), entries, {});
    PackEntries(entries, aZip);
}

void TmmXmlStorer::WriteMapExtension(TmmXmlWriter&) { }

QString TmmXmlStorer::TagsAsSaved(const THashedTagList& aTags)
{
    QString out;
    for (int i = 0; i < aTags.Count(); ++i) {
        const QString kept = TmmXmlWriter::XmlText(aTags[i]);
        if (kept.isEmpty() && !aTags[i].isEmpty())
            continue; // nothing of it can be saved
        out += kept + QLatin1String("\r\n");
    }
    return out;
}

#endif
