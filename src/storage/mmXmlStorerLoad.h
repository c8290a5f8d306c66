#pragma once

// State of one map file load, shared by the reader's files. Internal to the
// storer.

#include "model/mtBitmap32U.h"
#include "storage/mmXmlReaderU.h"
#include "storage/mmXmlStorerU.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QHashSeed>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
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
        if (size > FSlots.size())
            Rehash(size);
    }
    // The value of aId (not empty), added value-initialised when new; aAdded tells which.
    TValue& Insert(std::string_view aId, bool& aAdded)
    {
        if ((FCount + 1) * 2 > FSlots.size())
            Rehash(std::max<size_t>(16, FSlots.size() * 2));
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
        if (FSlots.empty())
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
        const size_t mask = FSlots.size() - 1;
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
        std::vector<TSlot> old = std::exchange(FSlots, std::vector<TSlot>(aSize));
        for (const TSlot& s : old)
            if (s.Id)
                FSlots[Probe(std::string_view(s.Id, s.Size), s.Hash)] = s;
    }

    std::vector<TSlot> FSlots;
    size_t FCount = 0;
};

struct TmmXmlStorer::TLoad {
    TMindMap* Map = nullptr;
    TmmZipReader* Zip = nullptr;
    std::unique_ptr<TmmXmlReader> Xml;
    bool SkipLayout = false;
    int DocVer = 3;

    // Ids are the UTF-8 bytes of the file: views into the document (which the
    // reader keeps) or, for an id written with references, into OwnedIds.
    // Every glyph with a non-empty id, by id (a second glyph of the same id
    // makes the file corrupted); Tree is the topic's index in Tree, -1 for a link.
    struct TIdEntry {
        TmtGlyph* Glyph;
        int Tree;
    };
    TmmIdTable<TIdEntry> Ids;
    // The entry of an id; nullptr when no glyph has it.
    const TIdEntry* FindId(std::string_view aId) const { return aId.empty() ? nullptr : Ids.Find(aId); }
    std::deque<std::string> OwnedIds;
    std::string_view RootId;
    std::string_view LastSelectedId;

    // Links named by id, applied once every glyph exists.
    struct TTreeRef {
        TmmTopic* Topic;
        std::string_view First, Next, Prev;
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
        TmmXmlAttrs Attrs; // pkImage, pkAttachment: the element's attributes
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
    // The attributes of the topic being read; kept to reuse their storage.
    TmmXmlAttrs TopicAttrs;

    // What went wrong with a part: the part is left out of its topic, and the
    // count says so after loading (see TmmLoadReport). A strict load (the
    // verification of a save, a clone) raises instead.
    bool Strict = false;
    int DroppedParts = 0;
    int ClampedValues = 0;
    void DropPart();

    enum TPart { pMissing, pDamaged, pRead };
    // The archive index of entry aName (normalised); -1 when there is none.
    int64_t Find(const QString& aName) const;
    // The archive index of the part entry aName ("images\id" or
    // "images/id"); -1 when the archive has no such part.
    int64_t PartIndex(const QString& aName) const;
    // The same for the entry aFolder + "/" + the value of attribute aAttr,
    // with the name put together in reused storage.
    int64_t PartIndexNamedBy(std::string_view aFolder, TmmAttrReader& aAttrs, std::string_view aAttr);
    QString EntryName; // the storage
    mutable int64_t NextEntry = 0; // the entry after the one Find found last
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
