// Before a map is written: its glyphs by kind, and the check that the tree
// it holds reads back. Both run on several threads (they only read the map)
// and end before the caller handles events again, so that a large map's save
// answers soon after it starts.

#include "storage/mmXmlStorerU.h"

#if __has_include("model/map/TMindMap.h")

#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/mmGlyphKind.h"
#include "model/map/TMindMap.h"
#include "storage/mmMapTreeCheckU.h"
#include "storage/mmParallelU.h"
#include "storage/mmXmlStorerGlyphs.h"
#include "storage/mmXmlStorerLoad.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <typeinfo>

namespace {

// Glyphs one thread takes at a time.
constexpr int64_t ChunkGlyphs = 8192;

int64_t Chunks(int64_t aCount) { return (aCount + ChunkGlyphs - 1) / ChunkGlyphs; }

// The number of each topic by its address: a table of open addressing,
// filled and then read on several threads.
class TTopicNumbers {
public:
    explicit TTopicNumbers(size_t aTopics)
    {
        size_t size = 64;
        while (size < aTopics * 2)
            size <<= 1;
        FMask = size - 1;
        while ((size_t(1) << FBits) < size)
            ++FBits;
        FKeys = std::make_unique<std::atomic<const TmtGlyph*>[]>(size);
        FNumbers = std::make_unique<std::atomic<int>[]>(size);
    }
    // Numbers aGlyph (on any thread); a topic the list holds twice has the later number.
    void Add(const TmtGlyph* aGlyph, int aNumber)
    {
        for (size_t s = Slot(aGlyph);; s = (s + 1) & FMask) {
            const TmtGlyph* key = nullptr;
            if (FKeys[s].compare_exchange_strong(key, aGlyph, std::memory_order_relaxed) || key == aGlyph) {
                int old = FNumbers[s].load(std::memory_order_relaxed);
                while (old < aNumber + 1
                    && !FNumbers[s].compare_exchange_weak(old, aNumber + 1, std::memory_order_relaxed)) { }
                return;
            }
        }
    }
    // aGlyph's number; -1 when it is no topic of the table.
    int Find(const TmtGlyph* aGlyph) const
    {
        for (size_t s = Slot(aGlyph);; s = (s + 1) & FMask) {
            const TmtGlyph* key = FKeys[s].load(std::memory_order_relaxed);
            if (key == aGlyph)
                return FNumbers[s].load(std::memory_order_relaxed) - 1;
            if (!key)
                return -1;
        }
    }

private:
    size_t Slot(const TmtGlyph* aGlyph) const
    {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(aGlyph)) * 0x9E3779B97F4A7C15ull) >> (64 - FBits))
            & FMask;
    }

    size_t FMask = 0;
    int FBits = 1;
    std::unique_ptr<std::atomic<const TmtGlyph*>[]> FKeys;
    // One more than the topic's number; 0 while the slot is being filled.
    std::unique_ptr<std::atomic<int>[]> FNumbers;
};

// What a reference names: a topic's number, none, or something that is no topic.
constexpr int NamesNone = -1;
constexpr int NamesNoTopic = -2;

// An id of a glyph written, with its hash.
struct TId {
    size_t Hash = 0;
    QStringView Id;
    bool operator<(const TId& o) const { return Hash != o.Hash ? Hash < o.Hash : Id < o.Id; }
    bool operator==(const TId& o) const { return Hash == o.Hash && Id == o.Id; }
};

// Ids by the first bits of their hashes: the buckets in turn, each sorted,
// are the ids sorted. Each thread fills buckets of its own.
class TIdBuckets {
public:
    static constexpr int Bits = 6;
    static constexpr size_t Count = size_t(1) << Bits;
    void Add(const QString& aId)
    {
        const size_t hash = qHash(QStringView(aId));
        FIds[hash >> (sizeof(size_t) * 8 - Bits)].push_back({ hash, QStringView(aId) });
    }
    const std::vector<TId>& Bucket(size_t aBucket) const { return FIds[aBucket]; }

private:
    std::array<std::vector<TId>, Count> FIds;
};

// The first of the ids held twice in the order of (hash, id), or none; each
// bucket is sorted on a thread of its own.
std::optional<QStringView> TwinId(const std::vector<TIdBuckets>& aIds)
{
    std::vector<std::optional<QStringView>> twins(TIdBuckets::Count);
    MmParallelFor(int64_t(TIdBuckets::Count), [&](int64_t b) {
        size_t n = 0;
        for (const TIdBuckets& ids : aIds)
            n += ids.Bucket(size_t(b)).size();
        std::vector<TId> bucket;
        bucket.reserve(n);
        for (const TIdBuckets& ids : aIds)
            bucket.insert(bucket.end(), ids.Bucket(size_t(b)).begin(), ids.Bucket(size_t(b)).end());
        std::sort(bucket.begin(), bucket.end());
        if (const auto twin = std::adjacent_find(bucket.begin(), bucket.end()); twin != bucket.end())
            twins[size_t(b)] = twin->Id;
    });
    for (const std::optional<QStringView>& twin : twins)
        if (twin)
            return twin;
    return std::nullopt;
}

} // namespace

TmmSavedGlyphs MmSavedGlyphs(const TMindMap* aMap)
{
    const std::vector<TmtGlyph*> all = aMap->GetGlyphList()->ToVector();
    const int64_t n = int64_t(all.size());
    std::vector<TmmSavedGlyphs> parts(size_t(Chunks(n)));
    MmParallelFor(int64_t(parts.size()), [&](int64_t c) {
        TmmSavedGlyphs& part = parts[size_t(c)];
        for (int64_t i = c * ChunkGlyphs; i < std::min(n, (c + 1) * ChunkGlyphs); ++i) {
            TmtGlyph* g = all[size_t(i)];
            // The two classes of almost every glyph by their exact type first.
            const std::type_info& type = typeid(*g);
            if (type == typeid(TmmTopic))
                part.Topics.push_back(static_cast<TmmTopic*>(g));
            else if (type == typeid(TmmParentLink))
                part.ParentLinks.push_back(static_cast<TmmParentLink*>(g));
            else if (auto* t = dynamic_cast<TmmTopic*>(g))
                part.Topics.push_back(t);
            else if (auto* p = dynamic_cast<TmmParentLink*>(g))
                part.ParentLinks.push_back(p);
            else if (auto* e = dynamic_cast<TmmExtraLink*>(g))
                part.ExtraLinks.push_back(e);
        }
    });
    TmmSavedGlyphs out;
    size_t topics = 0;
    size_t parentLinks = 0;
    size_t extraLinks = 0;
    for (const TmmSavedGlyphs& part : parts) {
        topics += part.Topics.size();
        parentLinks += part.ParentLinks.size();
        extraLinks += part.ExtraLinks.size();
    }
    out.Topics.reserve(topics);
    out.ParentLinks.reserve(parentLinks);
    out.ExtraLinks.reserve(extraLinks);
    for (const TmmSavedGlyphs& part : parts) {
        out.Topics.insert(out.Topics.end(), part.Topics.begin(), part.Topics.end());
        out.ParentLinks.insert(out.ParentLinks.end(), part.ParentLinks.begin(), part.ParentLinks.end());
        out.ExtraLinks.insert(out.ExtraLinks.end(), part.ExtraLinks.begin(), part.ExtraLinks.end());
    }
    return out;
}

bool TmmXmlStorer::CheckTreeBeforeWrite(const TmmSavedGlyphs& aGlyphs, TMindMap* aMap,
    const QString& aMapFile, const std::function<bool()>& aBetween)
{
    const std::vector<TmmTopic*>& topics = aGlyphs.Topics;
    const std::vector<TmmParentLink*>& parentLinks = aGlyphs.ParentLinks;
    const std::vector<TmmExtraLink*>& extraLinks = aGlyphs.ExtraLinks;
    const auto fail = [&aMapFile](const QString& aWhy) {
        throw Exception(QStringLiteral("Failed saving the map file %1: the map in memory would not read back "
                                       "(%2); the file was not changed")
                            .arg(aMapFile, aWhy));
    };
    const int64_t nt = int64_t(topics.size());
    const int64_t np = int64_t(parentLinks.size());
    const int64_t ne = int64_t(extraLinks.size());
    const int64_t all = nt + np + ne;
    // The ids of the glyphs written (empty ones name nothing), the topics'
    // from the numbering, the lines' from the pass after it.
    std::vector<TIdBuckets> ids(size_t(Chunks(nt) + Chunks(all)));
    // The topics numbered, and which of them have ids.
    TTopicNumbers numbers(topics.size());
    std::vector<char> topicHasId(size_t(nt), 0);
    MmParallelFor(Chunks(nt), [&](int64_t c) {
        for (int64_t i = c * ChunkGlyphs; i < std::min(nt, (c + 1) * ChunkGlyphs); ++i) {
            const TmmTopic* t = topics[size_t(i)];
            numbers.Add(t, int(i));
            if (const QString& id = t->GetObjId(); !id.isEmpty()) {
                topicHasId[size_t(i)] = 1;
                ids[size_t(c)].Add(id);
            }
        }
    });
    if (!aBetween())
        return false;
    // With unique ids a reference names the topic it points to; the reader
    // takes a glyph without an id for none.
    const auto look = [&](const TmtGlyph* aGlyph) {
        if (!aGlyph)
            return NamesNone;
        if (const int at = numbers.Find(aGlyph); at >= 0)
            return topicHasId[size_t(at)] ? at : NamesNone;
        return aGlyph->GetObjId().isEmpty() ? NamesNone : NamesNoTopic;
    };
    // What every glyph written names, on several threads: the topics first,
    // then the parent links and the relationship lines (those the writer
    // leaves out are marked so).
    std::vector<TmmTreeNode> nodes(static_cast<size_t>(nt));
    // What a line's two ends name; Written is false for a line the writer
    // leaves out.
    struct TEnds {
        int Source = NamesNone;
        int Target = NamesNone;
        bool Written = false;
    };
    std::vector<TEnds> lines(size_t(np + ne));
    MmParallelFor(Chunks(all), [&](int64_t c) {
        TIdBuckets& lineIds = ids[size_t(Chunks(nt) + c)];
        for (int64_t i = c * ChunkGlyphs; i < std::min(all, (c + 1) * ChunkGlyphs); ++i) {
            if (i < nt) {
                const TmmTopic* t = topics[size_t(i)];
                TmmTreeNode& node = nodes[size_t(i)];
                node.First = look(t->GetFirstChild());
                node.Next = look(t->GetNextSibling());
                node.Prev = look(t->GetPrevSibling());
                continue;
            }
            TEnds& ends = lines[size_t(i - nt)];
            const auto take = [&](const auto* aLine, bool aWritten) {
                ends.Written = aWritten;
                if (!aWritten)
                    return;
                ends.Source = look(aLine->GetSourceGlyph());
                ends.Target = look(aLine->GetTargetGlyph());
                if (const QString& id = aLine->GetObjId(); !id.isEmpty())
                    lineIds.Add(id);
            };
            if (i < nt + np) {
                // A parent link is written when its child is a topic (of the
                // map or not: one that is not fails below).
                const TmmParentLink* l = parentLinks[size_t(i - nt)];
                TmtGlyph* child = l->GetSourceGlyph();
                take(l, child && (numbers.Find(child) >= 0 || GlyphAsTopic(child)));
            } else {
                const TmmExtraLink* l = extraLinks[size_t(i - nt - np)];
                take(l, l->GetSourceTopic() && l->GetTargetTopic());
            }
        }
    });
    if (!aBetween())
        return false;
    if (const std::optional<QStringView> twin = TwinId(ids))
        fail(QStringLiteral("two elements have the id \"%1\"").arg(*twin));
    // The references in the order of the map: a name of nothing fails.
    const auto named = [&](int aNumber, const auto& aGlyph, const char* aWhat) {
        if (aNumber == NamesNoTopic)
            fail(QStringLiteral("%1 names \"%2\", which is no topic of the map")
                     .arg(QLatin1String(aWhat), aGlyph()->GetObjId()));
        return aNumber;
    };
    for (int64_t i = 0; i < nt; ++i) {
        const TmmTopic* t = topics[size_t(i)];
        const TmmTreeNode& node = nodes[size_t(i)];
        named(
            node.First, [t] { return t->GetFirstChild(); }, "a first child");
        named(
            node.Next, [t] { return t->GetNextSibling(); }, "a next sibling");
        named(
            node.Prev, [t] { return t->GetPrevSibling(); }, "a previous sibling");
    }
    std::vector<bool> hasLink(size_t(nt), false);
    for (int64_t k = 0; k < np; ++k) {
        const TEnds& ends = lines[size_t(k)];
        if (!ends.Written)
            continue;
        const TmmParentLink* l = parentLinks[size_t(k)];
        const int s = named(
            ends.Source, [l] { return l->GetSourceGlyph(); }, "a parent link");
        const int t = named(
            ends.Target, [l] { return l->GetTargetGlyph(); }, "a parent link");
        if (s < 0) {
            if (t >= 0)
                fail(QStringLiteral("a parent link joins the topic %1 as parent to no child")
                         .arg(MmTopicWhere(topics[size_t(t)])));
            continue;
        }
        if (hasLink[size_t(s)])
            fail(QStringLiteral("two parent links join the topic %1").arg(MmTopicWhere(topics[size_t(s)])));
        hasLink[size_t(s)] = true;
        nodes[size_t(s)].Parent = t;
    }
    for (int64_t k = 0; k < ne; ++k) {
        const TEnds& ends = lines[size_t(np + k)];
        if (!ends.Written)
            continue;
        const TmmExtraLink* l = extraLinks[size_t(k)];
        named(
            ends.Source, [l] { return l->GetSourceGlyph(); }, "a relationship line");
        named(
            ends.Target, [l] { return l->GetTargetGlyph(); }, "a relationship line");
    }
    // The root as the reader finds it: by its id.
    int root = -1;
    if (const TmmTopic* r = aMap->GetRootTopic(); r && !r->GetObjId().isEmpty())
        root = numbers.Find(r);
    try {
        MmCheckTopicTree(nodes, root, [&](int aIndex) { return MmTopicWhere(topics[size_t(aIndex)]); });
    } catch (const Exception& e) {
        fail(e.Message());
    }
    return true;
}

#endif
