#pragma once

// State of one map file load, shared by the reader's files. Internal to the
// storer.

#include "model/mtBitmap32U.h"
#include "storage/mmXmlReaderU.h"
#include "storage/mmXmlStorerU.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

class TmmTopic;
class TmmParentLink;
class TmmExtraLink;
class TmtGlyph;

struct TmmXmlStorer::TLoad {
    TMindMap* Map = nullptr;
    TmmZipReader* Zip = nullptr;
    std::unique_ptr<TmmXmlReader> Xml;
    bool SkipLayout = false;
    int DocVer = 3;

    // Every glyph with a non-empty id, by id (a second glyph of the same id
    // makes the file corrupted).
    QHash<QString, TmtGlyph*> Ids;
    QString RootId;
    QString LastSelectedId;

    // Links named by id, applied once every glyph exists.
    struct TTreeRef {
        TmmTopic* Topic;
        QString First, Next, Prev;
    };
    std::vector<TTreeRef> Tree;
    struct TLinkRef {
        TmtGlyph* Link;
        QString Source, Target;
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
    // Registers a glyph under its id; a duplicate id makes the document corrupted.
    void Register(TmtGlyph* aGlyph);
};

// The pixels a load may decode in all its pictures (4 GiB of memory).
inline constexpr qint64 MmMaxLoadPicturePixels = 1024LL * 1024 * 1024;
