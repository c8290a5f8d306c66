#pragma once

// State of one map file load, shared by the reader's files. Internal to the
// storer.

#include "model/types/mtBitmap32U.h"
#include "storage/mmXmlReaderU.h"
#include "storage/mmXmlStorerU.h"

#include <QStringList>
#include <exception>

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QHashSeed>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class TmmTopic;
class TmmIcon;
class TmmParentLink;
class TmmExtraLink;
class TmtGlyph;
class TmmAttrReader;

// The load's table of ids: open addressing over a power-of-two array of slots
// that keep each id's hash next to it, so that a probe reads one slot and looks
// at the id's bytes (in the document) only when the hashes agree. The hash is
// seeded like every QHash, so no file can make its ids share a probe sequence.
template <typename TValue> class TmmIdTable {
public:
    void Reserve(size_t aCount)
    {
        size_t size = 16;
        while (size < aCount * 2)
            size *= 2;
        if (size > FSize)
            Rehash(size);
    }
    // The value of aId (not empty), added value-initialised when new; aAdded tells which.
    TValue& Insert(std::string_view aId, bool& aAdded)
    {
        if ((FCount + 1) * 2 > FSize)
            Rehash(std::max<size_t>(16, FSize * 2));
        const uint64_t hash = HashOf(aId);
        TSlot& slot = FSlots[Probe(aId, hash)];
        aAdded = slot.Id == nullptr;
        if (aAdded) {
            slot = TSlot { aId.data(), hash, TValue {}, uint32_t(aId.size()) };
            ++FCount;
        }
        return slot.Value;
    }
    const TValue* Find(std::string_view aId) const
    {
        if (FSize == 0)
            return nullptr;
        const TSlot& slot = FSlots[Probe(aId, HashOf(aId))];
        return slot.Id ? &slot.Value : nullptr;
    }

private:
    struct TSlot {
        const char* Id = nullptr; // nullptr: free
        uint64_t Hash = 0;
        TValue Value {};
        uint32_t Size = 0;
    };
    static uint64_t HashOf(std::string_view aId)
    {
        return qHash(QByteArrayView(aId.data(), qsizetype(aId.size())), QHashSeed::globalSeed());
    }
    // The index of aId's slot, or of the free slot where it belongs.
    size_t Probe(std::string_view aId, uint64_t aHash) const
    {
        const size_t mask = FSize - 1;
        for (size_t i = size_t(aHash) & mask;; i = (i + 1) & mask) {
            const TSlot& s = FSlots[i];
            if (!s.Id
                || (s.Hash == aHash && s.Size == aId.size()
                    && std::memcmp(s.Id, aId.data(), aId.size()) == 0))
                return i;
        }
    }
    void Rehash(size_t aSize)
    {
        // All-zero slots are free ones: calloc gives them without clearing
        // memory the system hands over cleared (a large table).
        static_assert(std::is_trivially_copyable_v<TSlot>);
        TSlots slots(static_cast<TSlot*>(std::calloc(aSize, sizeof(TSlot))));
        if (!slots)
            throw std::bad_alloc();
        TSlots old = std::exchange(FSlots, std::move(slots));
        const size_t oldSize = std::exchange(FSize, aSize);
        for (size_t i = 0; i < oldSize; ++i)
            if (const TSlot& s = old[i]; s.Id)
                FSlots[Probe(std::string_view(s.Id, s.Size), s.Hash)] = s;
    }

    struct TFree {
        void operator()(TSlot* aSlots) const { std::free(aSlots); }
    };
    using TSlots = std::unique_ptr<TSlot[], TFree>;
    TSlots FSlots;
    size_t FSize = 0;
    size_t FCount = 0;
};

// Ids kept for a whole load in blocks that never move, so that views into
// them stay valid while documents and pieces of documents come and go.
class TmmIdArena {
public:
    std::string_view Keep(std::string_view aId)
    {
        if (aId.empty())
            return {};
        if (FBlocks.empty() || FUsed + aId.size() > FSize) {
            FSize = std::max<size_t>(BlockSize, aId.size());
            FBlocks.push_back(std::make_unique<char[]>(FSize));
            FUsed = 0;
        }
        char* at = FBlocks.back().get() + FUsed;
        std::memcpy(at, aId.data(), aId.size());
        FUsed += aId.size();
        return std::string_view(at, aId.size());
    }
    // Takes over aOther's blocks (views into them stay valid).
    void Adopt(TmmIdArena&& aOther)
    {
        for (auto& b : aOther.FBlocks)
            FBlocks.insert(FBlocks.end() - (FBlocks.empty() ? 0 : 1), std::move(b));
        aOther.FBlocks.clear();
        aOther.FUsed = aOther.FSize = 0;
    }

private:
    static constexpr size_t BlockSize = 64 << 10;
    std::vector<std::unique_ptr<char[]>> FBlocks; // the last one is filled
    size_t FUsed = 0;
    size_t FSize = 0;
};

// Attributes of an element kept after its document is gone.
struct TmmOwnedAttrs {
    QByteArray Storage;
    TmmXmlAttrs Attrs;
    TmmOwnedAttrs() = default;
    explicit TmmOwnedAttrs(const TmmXmlAttrs& aAttrs)
        : Attrs(aAttrs.Detached(Storage))
    {
    }
};

// One "Topic" element read and converted, before the topic exists: what
// ReadTopic gives the new topic, in the order it gives it. Any thread may
// fill records (TLoad::ParseTopic); the loading thread makes the topics of
// them (TLoad::ApplyTopic), in the order of the document.
struct TmmTopicRecord {
    template <class T> struct TOpt {
        bool Has = false;
        T Value {};
        void Set(T aValue)
        {
            Has = true;
            Value = aValue;
        }
    };
    struct TIcon {
        int Kind = 0;
        QString Group;
        QString Name;
        bool Legacy = false;
        uint32_t Alpha = 0;
        bool HasPicture = false;
        int64_t Entry = -1;
    };
    struct TLink {
        QString Caption;
        QString Url;
        TOpt<bool> Default;
    };
    struct TAttach {
        int64_t Entry = -1;
        TmmOwnedAttrs Attrs;
    };
    // The failure of the element (with the topic named), raised when the
    // record is applied; FailedAfterId: once the id is registered.
    std::exception_ptr Error;
    bool FailedAfterId = false;
    int Clamped = 0;

    TOpt<bool> Visible;
    std::string_view Id;
    int ZOrder = 0;
    uint32_t BgColor = 0;
    QString FontName;
    int FontColor = 0;
    int FontCharset = 0;
    int FontSize = 0;
    int FontStyle = 0;
    uint32_t FrameColor = 0;
    int FrameDashStyle = 0;
    float FrameWidth = 0, Left = 0, Top = 0, Width = 0, Height = 0, Margin = 0;
    int TextAlign = 0;
    bool HasImage = false;
    int64_t ImageEntry = -1;
    TmmOwnedAttrs ImageAttrs;
    bool HasIcons = false;
    std::vector<TIcon> Icons;
    bool HasNotes = false;
    int64_t NotesEntry = -1;
    QString NotesText;
    std::vector<TAttach> Attachments;
    bool HasDoc = false;
    int64_t DocEntry = -1;
    QStringList Text;
    TOpt<float> CustomTextWidth, TextWidth, TextHeight;
    TOpt<QString> ChildNumberingFormat, ChildNumberingPrefix, ChildNumberingSeparater, NumberingString;
    TOpt<int> ChildNumberingType;
    TOpt<float> NumberingStringWidth, NumberingStringHeight, TaskInfoWidth, TaskInfoHeight, IconsWidth;
    int TextImgAlign = 0;
    bool IsExpanded = false;
    int FrameType = 0, IconAlign = 0, Level = 0, Idx = 0, Side = 0, ChildLinkType = 0, ChildLayout = 0;
    float ExtraParentSpacing = 0, ExtraSiblingSpacing = 0;
    QString Tags;
    TOpt<int> TaskStatus, TaskPriority;
    QString Context, TaskContext;
    TOpt<bool> TaskIsAllDay, TaskIsMilestone;
    TOpt<double> TaskStartDate, TaskStartDateActual, TaskDueDate, TaskDueDateActual;
    TOpt<float> TaskDuration, TaskDurationActual;
    TOpt<int> TaskDurationUnit;
    bool DurationUnitConverted = false;
    TOpt<float> TaskCost, TaskCostActual;
    TOpt<double> CreatedDateUtc, DocEditedDateUtc, ExtraNotesEditedDateUtc;
    TOpt<int> DocEditorSelectStart, DocEditorSelectLen, DocWordCount, DocCharCount, TargetWordCount,
        TargetCharCount;
    TOpt<bool> PublishOrNot;
    TOpt<int> BreakType;
    std::vector<TLink> Hyperlinks;
    std::string_view First, Next, Prev;
};

struct TmmXmlStorer::TLoad {
    TMindMap* Map = nullptr;
    TmmZipReader* Zip = nullptr;
    // The reader of the document (or of the piece of it) being read.
    TmmXmlReader* Xml = nullptr;
    bool SkipLayout = false;
    int DocVer = 3;

    // Ids are the UTF-8 bytes of the file, kept in Arena (the document is
    // read piece by piece and its pieces dropped).
    // Every glyph with a non-empty id, by id (a second glyph of the same id
    // makes the file corrupted); Tree is the topic's index in Tree, -1 for a link.
    struct TIdEntry {
        TmtGlyph* Glyph;
        int Tree;
    };
    TmmIdTable<TIdEntry> Ids;
    // The entry of an id; nullptr when no glyph has it.
    const TIdEntry* FindId(std::string_view aId) const { return aId.empty() ? nullptr : Ids.Find(aId); }
    TmmIdArena Arena;
    std::string_view RootId;
    std::string_view LastSelectedId;

    // Links named by id, applied once every glyph exists. Topic is nullptr
    // in a check (CheckOnly); Id names the topic then.
    struct TTreeRef {
        TmmTopic* Topic;
        std::string_view First, Next, Prev;
        std::string_view Id;
    };
    std::vector<TTreeRef> Tree;
    struct TLinkRef {
        TmtGlyph* Link;
        std::string_view Source, Target;
    };
    std::vector<TLinkRef> ParentLinks;
    std::vector<TLinkRef> ExtraLinks;

    // The parts the topics name, noted while the document is read and read
    // when it is done (ReadParts): every entry a topic names, once, on
    // several threads; an entry that nothing names is never inflated.
    enum TPartKind : uint8_t { pkImage, pkIcon, pkNotes, pkAttachment, pkDoc };
    struct TPartRequest {
        TPartKind Kind;
        TmmTopic* Topic;
        int64_t Entry; // archive index; -1 when the archive has no such part
        TmmIcon* Icon = nullptr; // pkIcon
        TmmOwnedAttrs Attrs; // pkImage, pkAttachment: the element's attributes
        QString NotesText; // pkNotes
    };
    std::vector<TPartRequest> Requests;
    // The part entries of the archive by archive index: IsPart tells which
    // indexes are parts; PartData holds the bytes of those a topic named
    // once they are read, PartFailed marks those that could not be read.
    std::vector<QByteArray> PartData;
    std::vector<char> IsPart;
    std::vector<char> PartFailed;
    // The pictures (entries of the picture folders) by archive index, decoded
    // on the threads that read them, their encoded bytes then freed. Tried
    // tells which were decoded; Decoded holds the result, nullptr for one that
    // cannot be decoded or would take the load beyond its pixels. A picture
    // named by several topics shares its pixels.
    std::vector<std::shared_ptr<TmtBitmap32>> Decoded;
    std::vector<char> Tried;
    // Pixels of all decoded pictures together, reserved before decoding.
    std::atomic<qint64> PicturePixels { 0 };
    // Decodes entry aIndex from aData (which is emptied) into Decoded; safe on
    // several threads for distinct entries.
    void DecodePicture(size_t aIndex, QByteArray& aData);
    bool DurationUnitsConverted = false;

    // What went wrong with a part: the part is left out of its topic, and the
    // count says so after loading (see TmmLoadReport). A strict load (the
    // verification of a save, a clone) raises instead.
    bool Strict = false;
    // The check of a written copy (see TmmXmlStorer::VerifyTempFile): the
    // document, the links and the parts are read, converted and checked as an
    // open does, but no glyph is made (ids are registered without one) and
    // nothing is given to a topic. Strict as well.
    bool CheckOnly = false;
    // What a check converts the attributes of a line into, in place of a
    // glyph of the map.
    std::unique_ptr<TmmParentLink> ScratchParentLink;
    std::unique_ptr<TmmExtraLink> ScratchExtraLink;
    int DroppedParts = 0;
    int ClampedValues = 0;
    void DropPart();

    enum TPart { pMissing, pDamaged, pRead };
    // The part entries by name; several threads may look up at once, each
    // with a finder of its own.
    struct TPartFinder {
        explicit TPartFinder(const TLoad* aLoad)
            : Load(aLoad)
        {
        }
        const TLoad* Load;
        // The archive index of entry aName (normalised); -1 when there is none.
        int64_t Find(const QString& aName);
        // The archive index of the part entry aName ("images\\id" or
        // "images/id"); -1 when the archive has no such part.
        int64_t PartIndex(const QString& aName);
        // The same for the entry aFolder + "/" + the value of attribute aAttr,
        // with the name put together in reused storage.
        int64_t PartIndexNamedBy(std::string_view aFolder, TmmAttrReader& aAttrs, std::string_view aAttr);
        QString EntryName; // the storage
        int64_t NextEntry = 0; // the entry after the one Find found last
    };
    // Notes a part of aTopic (see Requests).
    TPartRequest& Request(TPartKind aKind, TmmTopic* aTopic, int64_t aEntry);
    // The bytes of a part entry once the parts are read.
    TPart Data(int64_t aEntry, QByteArray& aData) const;
    // The picture of an entry, decoded once; nullptr with pMissing when the
    // archive has no such entry, with pDamaged when it cannot be read or
    // decoded or takes the load's pixels beyond the limit.
    std::shared_ptr<TmtBitmap32> Picture(int64_t aEntry, TPart& aState);
    // The id in attribute aName (empty when missing), kept for the whole load.
    std::string_view Id(TmmAttrReader& aAttrs, std::string_view aName);
    // What a thread needs to read "Topic" elements into records.
    struct TTopicParse {
        explicit TTopicParse(const TLoad* aLoad)
            : Finder(aLoad)
        {
        }
        TPartFinder Finder;
        TmmIdArena Arena; // the ids of the records
        TmmXmlAttrs TopicAttrs; // reused storage
        // The font name of the topic read last, shared by the next ones of that font.
        std::string FontNameBytes;
        QString FontName;
    };
    // Reads the "Topic" element at x's start tag (up to its end tag) into
    // aRecord; a failure of its content is kept in the record.
    static void ParseTopic(TTopicParse& aParse, TmmXmlReader& x, TmmTopicRecord& aRecord);
    // Makes the topic of a record (see mmXmlStorerReadTopic.cpp); in a
    // check, CheckTopic instead.
    void ApplyTopic(TmmTopicRecord& aRecord);
    void CheckTopic(TmmTopicRecord& aRecord);
    // The records of a document read whole (its ids live as long as the load).
    std::unique_ptr<TTopicParse> WholeParse;
    // "mindmap.xml": its archive index, and its stored bytes when it was
    // written in chunks that can be read side by side (else null).
    int64_t XmlIndex = -1;
    const char* XmlPacked = nullptr;
    int64_t XmlPackedSize = 0;
    std::vector<int64_t> XmlChunkStarts;
    // The glyph of that id; nullptr when none has it.
    TmtGlyph* Glyph(std::string_view aId) const;
    // Registers a glyph under aId (its id) with its index in Tree (-1 for a
    // link); a duplicate id makes the document corrupted.
    void Register(TmtGlyph* aGlyph, std::string_view aId, int aTree);
};

// The pixels a load may decode in all its pictures (4 GiB of memory).
inline constexpr qint64 MmMaxLoadPicturePixels = 1024LL * 1024 * 1024;

// A topic as messages name it: its text (cut) and id.
QString MmTopicWhere(const TmmTopic* aTopic);

// The bytes the parts a map names may take together while it loads: three
// quarters of the memory the machine has available now, at least 256 MiB.
int64_t MmLoadMemoryBudget();
