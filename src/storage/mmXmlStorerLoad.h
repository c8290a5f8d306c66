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
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TmmTopic;
class TmmParentLink;
class TmmExtraLink;
class TmtGlyph;
class TmmAttrReader;

// An id as the key of the load's id table. It carries its hash (seeded like
// every QHash, so no file can make ids collide on purpose), so that probing the
// table compares hashes before it reads the id's bytes in the document.
struct TmmIdKey {
    explicit TmmIdKey(std::string_view aId)
        : Id(aId)
        , Hash(qHash(QByteArrayView(aId.data(), qsizetype(aId.size())), QHashSeed::globalSeed()))
    {
    }
    std::string_view Id;
    size_t Hash;
    friend bool operator==(const TmmIdKey& a, const TmmIdKey& b) { return a.Hash == b.Hash && a.Id == b.Id; }
    friend size_t qHash(const TmmIdKey& aKey, size_t) { return aKey.Hash; }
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
    QHash<TmmIdKey, TIdEntry> Ids;
    // The entry of an id; nullptr when no glyph has it.
    const TIdEntry* FindId(std::string_view aId) const
    {
        const auto it = Ids.constFind(TmmIdKey(aId));
        return it == Ids.constEnd() ? nullptr : &it.value();
    }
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

    // The part entries of the archive by archive index, read (in parallel)
    // before the topics; IsPart tells which indexes are parts.
    std::vector<QByteArray> PartData;
    std::vector<bool> IsPart;
    // Decoded pictures by entry name: a picture named by several topics is
    // decoded once and shares its pixels.
    QHash<QString, std::shared_ptr<TmtBitmap32>> Pictures;
    // Pixels of all decoded pictures together.
    qint64 PicturePixels = 0;
    bool DurationUnitsConverted = false;
    // The attributes of the topic being read; kept to reuse their storage.
    TmmXmlAttrs TopicAttrs;

    // The bytes of a part entry ("images\id" or "images/id"); false when the
    // archive has none.
    bool Entry(const QString& aName, QByteArray& aData) const;
    // The picture of an entry, decoded once; nullptr when the archive has no
    // such entry. A picture that cannot be decoded, or that takes the load's
    // pixels beyond the limit, makes the document corrupted.
    std::shared_ptr<TmtBitmap32> Picture(const QString& aName);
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
