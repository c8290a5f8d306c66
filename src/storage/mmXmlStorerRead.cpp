// Reading a map from the archive: the map element, the links, the icon
// groups, the document styles, and the checks that bind them together.
// Topics: mmXmlStorerReadTopic.cpp.

#include "storage/mmTextFitU.h"
#include "storage/mmXmlStorerU.h"

#if __has_include("model/map/TMindMap.h")

#include "common/MyUtilsLang.h"
#include "kz/KzUtils.h"
#include "kz/mtUiServices.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/map/TMindMap.h"
#include "model/services/mmAppUtilsU.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtPictureReaderU.h"
#include "platform/mtStartupTraceU.h"
#include "storage/mmMapTreeCheckU.h"
#include "storage/mmParallelU.h"
#include "storage/mmXmlAttrReaderU.h"
#include "storage/mmXmlKeysU.h"
#include "storage/mmXmlStorerLoad.h"
#include "storage/mmXmlValuesU.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QSize>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>

namespace {

using K = TmmXmlKeys;

// "DocStyles.ini": UTF-8 or UTF-16 by its byte-order mark, else the ANSI code
// page of the system that wrote it (Windows-1252 for the files of the original
// program; valid UTF-8 without a mark is taken as UTF-8).
QString DecodeDocStyles(const QByteArray& aData)
{
    // A mark settles the encoding, so the marks are looked for before anything is guessed. The
    // bytes FF and FE never occur in UTF-8, so the three tests cannot take one another's files.
    if (aData.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(aData.mid(3));
    if (aData.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE).decode(aData.mid(2));
    if (aData.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE).decode(aData.mid(2));
    // Stateless makes a sequence cut off by the end of the data count as an error. An ANSI text
    // ending in the single byte E9 would otherwise look like UTF-8 still waiting for its next
    // bytes, and hasError would not tell.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(aData);
    if (!utf8.hasError())
        return text;
    // Qt may lack this code page, hence the test for a valid decoder. Latin-1 then stands in: it
    // takes any byte and differs from Windows-1252 only in 0x80 to 0x9F, where the curly quotes
    // and the euro sign are.
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid())
        return ansi.decode(aData);
    return QString::fromLatin1(aData);
}

// Fills aFont from the font attributes of the element behind a. The font must exist already;
// ReadExtraLink passes the one its line owns and adjusts the colour afterwards.
void ReadFont(TmmAttrReader& a, TmtFont* aFont)
{
    aFont->SetName(a.Plain(K::FontName));
    aFont->SetColor(TColor(a.Int(K::FontColor)));
    // The range asked for is that of a byte, so the cast does not change the value.
    aFont->SetCharset(uint8_t(a.Ranged(K::FontCharset, 0, 255)));
    aFont->SetSize(a.Clamped(K::FontSize, -MmMaxFontSize, MmMaxFontSize));
    a.Ranged(K::FontPitch, 0, 2); // the model keeps no pitch
    std::string_view style;
    a.Get(K::FontStyle, style);
    aFont->SetStyle(XmlToFontStyle(style));
}

} // namespace

// ---- Messages -----------------------------------------------------------------------------

QString MmTopicWhere(const TmmTopic* aTopic)
{
    // A null topic gives an empty text, so a caller can put the result into a message without a
    // test of its own.
    return aTopic ? MmTopicWhere(aTopic->GetText(), aTopic->GetObjId()) : QString();
}

// Works on plain text and id rather than on a topic, so that ReadExtraLink can name a line by its
// caption in the same form. Line breaks and runs of spaces become single spaces, which keeps a
// message on one line.
QString MmTopicWhere(const QStringList& aText, const QString& aId)
{
    // The result has at most 40 characters: a text of 40 stays whole, one of 41 becomes its first
    // 39 and an ellipsis.
    const auto cut = [](QString aWhat) {
        if (aWhat.size() > 40)
            aWhat = aWhat.left(39) + QChar(0x2026);
        return aWhat;
    };
    // Both values go into one call of arg, which fills the places in a single pass. With two
    // calls, a topic whose text contains "%2" would have the id put into its text.
    return QStringLiteral("\"%1\" (id %2)").arg(cut(aText.join(u' ').simplified()), cut(aId));
}

// ---- Memory -------------------------------------------------------------------------------

namespace {
// A budget set from outside in bytes; 0 means none is set. It is atomic because it may be set and
// read on different threads, and relaxed order is enough since no other data depends on it.
std::atomic<int64_t> gLoadBudgetOverride { 0 };

// The memory the machine has available now (MemAvailable); 0 when unknown.
int64_t AvailableMemory()
{
    QFile f(QStringLiteral("/proc/meminfo"));
    // A system without /proc ends here, and MmLoadMemoryBudget falls back to a fixed limit.
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc report a size of 0; readAll reads on to the real end all the same.
    const QByteArray info = f.readAll();
    const qsizetype at = info.indexOf("MemAvailable:");
    if (at < 0)
        return 0;
    const qsizetype end = info.indexOf('\n', at);
    bool ok = false;
    // 13 is the length of "MemAvailable:". From "MemAvailable:    8000000 kB" the cut leaves
    // 8000000, which the return below turns into 8192000000 bytes. When the line has no line
    // break, the length -1 takes the rest of the text.
    const int64_t kib
        = info.mid(at + 13, end < 0 ? -1 : end - at - 13).replace("kB", "").trimmed().toLongLong(&ok);
    return ok ? kib * 1024 : 0;
}
}

int64_t MmLoadMemoryBudget()
{
    // An override is taken as it is, even below the floor of 256 MiB that holds for the measured
    // value.
    if (const int64_t o = gLoadBudgetOverride.load(std::memory_order_relaxed); o > 0)
        return o;
    const int64_t available = AvailableMemory();
    const int64_t floor = 256LL << 20;
    // Dividing before multiplying keeps the product in range. With 8 GiB available the budget is 6
    // GiB; with 300 MiB the three quarters are 225 MiB, so the floor of 256 MiB holds.
    return available > 0 ? std::max(floor, available / 4 * 3) : TmmZipLimits::MaxTotalSize;
}

// Zero or a negative value removes the override, and the budget is measured again.
void MmOverrideLoadMemoryBudget(int64_t aBytes)
{
    gLoadBudgetOverride.store(std::max<int64_t>(0, aBytes), std::memory_order_relaxed);
}

// ---- Load state ---------------------------------------------------------------------------

void TmmXmlStorer::TLoad::DropPart(const TmmTopic* aTopic, const char* aPart)
{
    // A strict load ends here, so nothing is counted for it; only an ordinary open goes on without
    // the part.
    if (Strict)
        MmRaiseCorrupted(QStringLiteral("A part of a topic (picture, icon, notes, document or attachment) is "
                                        "missing or cannot be read"));
    // aTopic is null for a part of the map itself, as when ReadDocStyles cannot read the styles.
    DroppedParts.Note(aTopic
            ? QStringLiteral("the %1 of the topic %2").arg(QLatin1String(aPart), MmTopicWhere(aTopic))
            : QStringLiteral("the %1 of the map").arg(QLatin1String(aPart)));
}

// Topic values have a log apart from ClampedValues, which takes those of the map element, the
// lines and the icon groups. ReadZip can then report the topics first.
void TmmXmlStorer::TLoad::NoteTopicClamps(const TmmNamedCount& aLog, const QString& aWhere)
{
    TopicClamps.Add(aLog, QStringLiteral(" in the topic ") + aWhere);
}

int64_t TmmXmlStorer::TLoad::TPartFinder::Find(const QString& aName)
{
    // Topics name their parts mostly in the order the parts were written: the
    // entry after the one found last is tried before the name index.
    const TmmZipReader* zip = Load->Zip;
    // The guess is used only when the entry's name matches, so a wrong one costs a comparison and
    // never gives a wrong part. After entry 7 was found, entry 8 is tried first.
    const int64_t i
        = NextEntry < zip->Count() && zip->EntryName(NextEntry) == aName ? NextEntry : zip->IndexOf(aName);
    // A name that is not found leaves the guess alone, so one missing part does not spoil it for
    // the parts that follow.
    if (i >= 0)
        NextEntry = i + 1;
    return i;
}

int64_t TmmXmlStorer::TLoad::TPartFinder::PartIndex(const QString& aName)
{
    const int64_t i = Find(aName);
    // Directories, mindmap.xml and DocStyles.ini are in the archive but are no parts. A topic that
    // names one of them gets -1, as if the entry were missing.
    return i >= 0 && Load->IsPart[size_t(i)] ? i : -1;
}

int64_t TmmXmlStorer::TLoad::TPartFinder::PartIndexNamedBy(
    std::string_view aFolder, TmmAttrReader& aAttrs, std::string_view aAttr)
{
    std::string_view v;
    aAttrs.Get(aAttr, v); // empty when missing
    EntryName.resize(0); // keeps the allocation
    EntryName.append(QLatin1StringView(aFolder.data(), qsizetype(aFolder.size())));
    EntryName.append(u'/');
    // Bytes below 0x80 are the same in Latin-1 and UTF-8, so the usual ASCII id is appended
    // without a temporary string. Any other value must be decoded as UTF-8, or each byte of a
    // character would become a character of its own.
    if (std::all_of(v.begin(), v.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        EntryName.append(QLatin1StringView(v.data(), qsizetype(v.size())));
    else
        EntryName.append(QString::fromUtf8(v.data(), qsizetype(v.size())));
    EntryName.replace(u'\\', u'/'); // either separator names the entry
    return PartIndex(EntryName);
}

// The reference points into the vector Requests, and the next call may move its elements. Fill in
// the icon, attributes or notes text before making another request.
TmmXmlStorer::TLoad::TPartRequest& TmmXmlStorer::TLoad::Request(
    TPartKind aKind, TmmTopic* aTopic, int64_t aEntry)
{
    return Requests.emplace_back(TPartRequest { aKind, aTopic, aEntry, nullptr, {}, {} });
}

// Usable only after ReadParts has filled PartData and PartFailed. aData is changed only when the
// result is pRead.
TmmXmlStorer::TLoad::TPart TmmXmlStorer::TLoad::Data(int64_t aEntry, QByteArray& aData) const
{
    if (aEntry < 0)
        return pMissing;
    if (PartFailed[size_t(aEntry)])
        return pDamaged;
    // QByteArray shares its bytes, so topics naming the same entry do not each get a copy.
    aData = PartData[size_t(aEntry)];
    return pRead;
}

namespace {

// The pixels a picture's header declares, read by the bounded picture reader
// (a PNG's chunks are checked against the bytes there before a decoder sees
// them); 0 when the header does not tell or does not hold.
qint64 DeclaredPixels(const QByteArray& aData)
{
    // A BMP holds its width at byte 18 and its height at byte 22, both as signed 32-bit
    // little-endian numbers, so 26 bytes are enough to read them.
    const auto* p = reinterpret_cast<const uchar*>(aData.constData());
    if (aData.size() >= 26 && p[0] == 'B' && p[1] == 'M') {
        const qint64 w = qFromLittleEndian<qint32>(p + 18);
        const qint64 h = qFromLittleEndian<qint32>(p + 22);
        // A negative height means that the rows are stored from top to bottom, so its absolute
        // value counts. Both numbers were widened to 64 bits before this, so neither the negation
        // nor the product can overflow.
        return w > 0 ? w * (h < 0 ? -h : h) : 0;
    }
    return TmtPictureReader::Header(aData, {}).Pixels();
}

} // namespace

// Reserves the declared pixels, decodes, then swaps the reservation for the real size. On each
// early return Decoded keeps its null pointer, which Picture reports as pDamaged.
void TmmXmlStorer::TLoad::DecodePicture(size_t aIndex, QByteArray& aData)
{
    // Set before anything can fail, so that Picture does not decode a bad entry again for each
    // topic naming it. Tried holds chars because threads with distinct indexes then write distinct
    // bytes; the packed bits of a vector of bool would not allow that.
    Tried[aIndex] = 1;
    // One picture is held to the decoder's own limits; all of them together
    // to the load's, reserved from the header before any pixel is allocated.
    const auto reserve = [this](qint64 aPixels) {
        qint64 now = PicturePixels.load(std::memory_order_relaxed);
        do {
            // Comparing with what is left avoids a sum that could overflow. Of the limit of
            // 1073741824 pixels, 1000000000 taken leave 73741824, so a picture of 10000 by 10000
            // is refused.
            if (aPixels > MmMaxLoadPicturePixels - now)
                return false;
        } while (!PicturePixels.compare_exchange_weak(now, now + aPixels, std::memory_order_relaxed));
        return true;
    };
    // Empties the caller's array and keeps the bytes in a local, so this function's hold on them
    // ends on every return.
    const QByteArray data = std::exchange(aData, QByteArray());
    // A picture whose header does not tell its size is reserved at the most
    // one picture may have, so that the pictures decoded side by side stay
    // within the load's bound together.
    qint64 declared = DeclaredPixels(data);
    if (declared <= 0)
        declared = TmtBitmap32::MaxPixels;
    if (!reserve(declared))
        return;
    auto bmp = std::make_shared<TmtBitmap32>();
    if (!bmp->LoadFromBytes(data) || bmp->Empty()) {
        // Gives the reservation back, so that a picture that failed takes no room from the others.
        PicturePixels -= declared;
        return;
    }
    // The decoded size may differ from the declared one, and only the real size may stay in the
    // total. The second reservation can fail as well, and the decoded picture is then dropped.
    const qint64 pixels = qint64(bmp->Width()) * bmp->Height();
    PicturePixels -= declared;
    if (!reserve(pixels))
        return;
    Decoded[aIndex] = std::move(bmp);
}

std::shared_ptr<TmtBitmap32> TmmXmlStorer::TLoad::Picture(int64_t aEntry, TPart& aState)
{
    const int64_t i = aEntry;
    if (i < 0) {
        aState = pMissing;
        return nullptr;
    }
    // Pictures already decoded on the reading threads skip this block. Any other entry used as a
    // picture is decoded at its first request, and later requests share the result.
    if (!PartFailed[size_t(i)] && !Tried[size_t(i)]) {
        QByteArray data = PartData[size_t(i)]; // outside the picture folders: the bytes stay
        DecodePicture(size_t(i), data);
    }
    // An entry that could not be read was never decoded, so its null pointer gives pDamaged here
    // too.
    aState = Decoded[size_t(i)] ? pRead : pDamaged;
    return Decoded[size_t(i)];
}

// An empty view stands for "no id" throughout the load: Register passes over it, FindId finds
// nothing for it, and ResolveLinks takes it as a link that is not there.
std::string_view TmmXmlStorer::TLoad::Id(TmmAttrReader& aAttrs, std::string_view aName)
{
    std::string_view v;
    if (!aAttrs.Get(aName, v) || v.empty())
        return {};
    return Arena.Keep(v);
}

// A check registers its ids without glyphs, so nullptr does not prove that an id is unknown. Use
// FindId where that matters, as ReadMapElement does for the root.
TmtGlyph* TmmXmlStorer::TLoad::Glyph(std::string_view aId) const
{
    const TIdEntry* e = FindId(aId);
    return e ? e->Glyph : nullptr;
}

void TmmXmlStorer::TLoad::Register(TmtGlyph* aGlyph, std::string_view aId, int aTree)
{
    // Several glyphs may lack an id. Nothing can name them, so they are no duplicates of each
    // other.
    if (aId.empty())
        return;
    bool added = false;
    // The table keeps a pointer to the bytes of aId, not a copy, so the id must come from the
    // load's Arena or live as long as the load. The reference is good only until the next Insert,
    // which may move the slots.
    TIdEntry& slot = Ids.Insert(aId, added); // one look-up
    if (!added)
        MmRaiseCorrupted(QStringLiteral("Two elements have the id \"%1\" (the second is a%2)")
                             .arg(QString::fromUtf8(aId.data(), qsizetype(aId.size())),
                                 aTree >= 0 ? QStringLiteral(" topic") : QStringLiteral(" line")));
    // A new entry starts out zeroed, and a Tree of 0 would name the first topic, so both fields
    // are set at once.
    slot = { aGlyph, aTree };
}

// ---- Pipeline -----------------------------------------------------------------------------

namespace {
// Documents of at least this size are read in pieces when written in chunks.
constexpr int64_t PiecesFrom = 2 << 20;
}

// Tests the archive's entries first, before the map is changed, then sets up the load state and
// runs ReadMapElement. The load state lives only for this call; what outlasts it is the filled map
// and the returned report.
TmmLoadReport TmmXmlStorer::ReadZip(TMindMap* aMap, TmmZipReader& aZip, bool aSkipLayout)
{
    const QString xmlName = MmKeyText(K::MindMapXml);
    // Everything after this looks entries up by name, which is clear only when each name occurs
    // once.
    if (aZip.HasDuplicateNames())
        MmRaiseCorrupted(
            QStringLiteral("The archive holds two entries named \"%1\"").arg(aZip.DuplicateName()));
    if (const int64_t unsafe = aZip.FirstUnsafeEntry(); unsafe >= 0)
        MmRaiseCorrupted(QStringLiteral("The archive entry \"%1\" has a name no map file has (a path that "
                                        "leaves the archive, a drive or a control character)")
                             .arg(aZip.EntryName(unsafe)));
    // The program opens maps without a password only.
    if (aZip.HasEncryptedEntries() && !aZip.HasPassword())
        throw Exception(QStringLiteral("%1 is protected by a password, and this program opens only maps "
                                       "without one")
                            .arg(aZip.ArchiveName()));
    const int64_t xmlIndex = aZip.IndexOf(xmlName);
    if (xmlIndex < 0)
        throw Exception(QStringLiteral("Failed extracting %1 from %2: the archive has no entry of that name")
                            .arg(xmlName, aZip.ArchiveName()));

    TLoad load;
    load.Map = aMap;
    load.Zip = &aZip;
    load.SkipLayout = aSkipLayout;
    // A check counts as strict even when FStrict is not set: a part that cannot be read must fail
    // it, not be left out.
    load.Strict = FStrict || FCheckOnly;
    load.CheckOnly = FCheckOnly;
    load.XmlIndex = xmlIndex;
    // A document written in chunks is read chunk by chunk, several at once.
    int method = 0;
    // The size is tested first, so a small document does not have its stored bytes looked up.
    // Method 8 is deflate in the ZIP format, the only one whose chunks are searched for.
    if (aZip.EntrySize(xmlIndex) >= PiecesFrom
        && aZip.ReadStored(xmlIndex, load.XmlPacked, load.XmlPackedSize, method) && method == 8) {
        load.XmlChunkStarts = MmDeflateChunkCandidates(load.XmlPacked, load.XmlPackedSize);
        // Fewer than two starts leave nothing to read side by side. A null XmlPacked sends
        // ReadMapElement down the path that reads the document whole.
        if (load.XmlChunkStarts.size() < 2)
            load.XmlPacked = nullptr;
    } else {
        // ReadStored may have set the pointer although the method is not deflate, so it is cleared
        // here.
        load.XmlPacked = nullptr;
    }
    // A topic takes about 2 KB of the document, its parent link 300 bytes.
    const int64_t xmlSize = aZip.EntrySize(xmlIndex);
    // These sizes are estimates that only spare regrowth. A document of 10 MiB reserves room for
    // 10240 ids, 5120 topics and 5120 parent links.
    load.Ids.Reserve(size_t(xmlSize / 1024));
    aMap->GetGlyphList()->Reserve(aMap->GetGlyphList()->Count() + xmlSize / 1024);
    load.Tree.reserve(size_t(xmlSize / 2048));
    load.ParentLinks.reserve(size_t(xmlSize / 2048));
    // Which entries are parts; they are read once the document named them.
    load.PartData.resize(size_t(aZip.Count()));
    // All of these lists have one element per archive entry, so one index serves them all. They
    // get their full size here and are not grown while threads write to their own elements.
    load.IsPart.assign(size_t(aZip.Count()), 0);
    load.PartFailed.assign(size_t(aZip.Count()), 0);
    load.Decoded.resize(size_t(aZip.Count()));
    load.Tried.assign(size_t(aZip.Count()), 0);
    for (int64_t i = 0; i < aZip.Count(); ++i)
        load.IsPart[size_t(i)]
            = i != xmlIndex && !aZip.IsDirectory(i) && aZip.EntryName(i) != MmKeyText(K::DocStylesIni);
    // Only the document type error is reworded; any other exception goes on to the caller as it
    // was raised.
    try {
        ReadMapElement(load);
    } catch (const EmmXmlDtdError&) {
        MmRaiseCorrupted(
            QStringLiteral("mindmap.xml holds a document type declaration, which no map file has"));
    }
    TmmLoadReport report;
    report.DroppedParts = load.DroppedParts.Count;
    report.DroppedNamed = load.DroppedParts.Named;
    report.ClampedValues = load.TopicClamps.Count + load.ClampedValues.Count;
    // The topics' values in the order of the document, then the others.
    report.ClampedNamed = load.TopicClamps.Named + load.ClampedValues.Named;
    // The two lists joined may be longer than one report names, so the end is cut off. The count
    // above still covers every value.
    report.ClampedNamed = report.ClampedNamed.mid(0, TmmNamedCount::MaxNamed);
    report.DurationUnitsConverted = load.DurationUnitsConverted;
    return report;
}

// Returns the whole document, never an empty one: an entry that is really empty and one that
// cannot be extracted raise different messages.
QByteArray TmmXmlStorer::ExtractMapXml(TLoad& L)
{
    QByteArray xml;
    bool extracted = true;
    try {
        xml = L.Zip->Extract(L.XmlIndex);
    } catch (const EmmZipError&) {
        // The error is not passed on from here; RaiseZipError below raises it with the names of
        // the entry and the archive.
        extracted = false;
        xml.clear();
    }
    if (xml.isEmpty() && extracted)
        throw Exception(
            QStringLiteral("Failed extracting %1 from %2: the entry is empty, so the file holds no map")
                .arg(MmKeyText(K::MindMapXml), L.Zip->ArchiveName()));
    // Only a failed extraction gets this far with an empty result, since an empty entry was
    // reported just above.
    if (xml.isEmpty())
        RaiseZipError(*L.Zip,
            QStringLiteral("Failed extracting %1 from %2")
                .arg(MmKeyText(K::MindMapXml), L.Zip->ArchiveName()));
    return xml;
}

// Runs the steps of a load in an order they depend on: the document makes the glyphs and notes
// links and parts by name, ReadParts fetches the parts, ResolveLinks joins the glyphs. Only then
// is there a tree that can be given a root, laid out and selected in.
void TmmXmlStorer::ReadMapElement(TLoad& L)
{
    TMindMap* map = L.Map;
    // Closed on every path; after a failure the caller's loading scope decides
    // what the map's observers hear.
    TmtUpdateScope bracket(map);
    Progress(2);
    if (L.XmlPacked) {
        ReadDocStyles(L);
        ReadDocumentInPieces(L);
    } else {
        // The reader works on these bytes, so they must outlive it. They are freed at the end of
        // this block, before the parts take memory; the ids have been copied into Arena by then.
        const QByteArray xml = ExtractMapXml(L);
        Progress(20);
        ReadDocStyles(L);
        ReadDocumentWhole(L, xml, -1);
    }
    Progress(60);
    ReadParts(L);
    Progress(70);
    // This must wait for the whole document, because a link may name a topic that comes after it.
    ResolveLinks(L);

    map->GetIconGroups()->SortByIconGroupType();
    TmmAppUtils::SetMindMapIconGroupsDefaultValues(map, false);

    const TLoad::TIdEntry* rootEntry = L.FindId(L.RootId);
    TmmTopic* root = rootEntry ? dynamic_cast<TmmTopic*>(rootEntry->Glyph) : nullptr;
    // In a check no topic has a glyph, so the cast gives null even for a good root. A tree index
    // of 0 or more shows there that the id belongs to a topic and not to a line.
    if (!root && !(L.CheckOnly && rootEntry && rootEntry->Tree >= 0))
        MmRaiseCorrupted(QStringLiteral("The central topic \"%1\" (attribute \"RootTopicObjId\" of element "
                                        "\"MindMap\") is no topic of the map")
                             .arg(QString::fromUtf8(L.RootId.data(), qsizetype(L.RootId.size()))));
    // Layout, selection and new ids need real topics, which a check does not make.
    if (L.CheckOnly)
        return;
    map->SetRootTopic(root);

    TmtStartupTrace::Mark("parsed");
    Progress(75);
    if (!L.SkipLayout) {
        // Stored text sizes stand, unless this machine's fonts need more room.
        MmFitTextSizesToFonts(map);
        map->ReCalcAllTopicSize(true, false);
        map->ReArrangeTopLevelTopics();
        Progress(90);
    }

    // The result is null when the id is missing, unknown or names a line. The root is then
    // selected further down.
    TmmTopic* selected
        = L.LastSelectedId.empty() ? nullptr : dynamic_cast<TmmTopic*>(L.Glyph(L.LastSelectedId));
    RegenerateShortIds(L);
    if (selected)
        map->SelectOneMoreGlyph(selected);
    // Asks the map and not the local variable, so the root steps in whenever no topic ended up
    // selected.
    if (!map->LastSelectedTopic())
        map->SelectOneMoreGlyph(root);
    map->UpdateTagStatistics();
}

// Reads a document, or the rest of one, with a single reader. With aResumeAt of 0 or more the
// reader starts at that position inside the root, and the attributes of "MindMap" are not read
// here.
void TmmXmlStorer::ReadDocumentWhole(TLoad& L, const QByteArray& aXml, qsizetype aResumeAt)
{
    TmmXmlReader x(aXml);
    L.Xml = &x;
    // L.Xml points to a local reader. The guard clears it when an exception leaves the function
    // too, so no dangling pointer stays in the load state.
    const auto done = qScopeGuard([&L] { L.Xml = nullptr; });
    if (aResumeAt >= 0) {
        x.ResumeInsideRoot(aResumeAt, K::MindMap);
    } else {
        if (x.Next() != TmmXmlReader::tkStartElement || !x.NameIs(K::MindMap))
            MmRaiseCorrupted(QStringLiteral("mindmap.xml does not begin with the element \"MindMap\""));
        ReadMapAttributes(L, x.Attrs());
    }
    ReadRootChildren(L, x);
    if (x.Next() != TmmXmlReader::tkEndDocument)
        MmRaiseCorrupted(QStringLiteral("mindmap.xml goes on after the end of the element \"MindMap\""));
}

// Takes the children of "MindMap" in the order of the document and returns after its end tag. Each
// branch has to consume its element to the end, or the loop would take inner elements for children
// of the root.
void TmmXmlStorer::ReadRootChildren(TLoad& L, TmmXmlReader& x)
{
    for (;;) {
        const TmmXmlReader::TToken t = x.Next();
        // At an end tag the depth is already that of the parent, so 0 means that "MindMap" itself
        // was closed. The end tag of a child gives 1 or more.
        if (t == TmmXmlReader::tkEndElement && x.Depth() == 0)
            break;
        if (t != TmmXmlReader::tkStartElement)
            continue;
        if (x.NameIs(K::Topic)) {
            ReadTopic(L);
        } else if (x.NameIs(K::ParentLink)) {
            ReadParentLink(L, x.Attrs());
            x.SkipElement();
        } else if (x.NameIs(K::ExtraLink)) {
            ReadExtraLink(L, x.Attrs());
            x.SkipElement();
        } else if (x.NameIs(K::IconGroups)) {
            ReadIconGroups(L, x);
        } else {
            // An unknown element is passed over with all it contains, so it does not fail the
            // load.
            x.SkipElement();
        }
    }
}

// Required values are set directly. The Opt calls tell whether the attribute gave a value; if not,
// the setter is not called and the map keeps what it has.
void TmmXmlStorer::ReadMapAttributes(TLoad& L, const TmmXmlAttrs& aAttrs)
{
    TMindMap* m = L.Map;
    TmmAttrReader a(aAttrs, &L.ClampedValues, "MindMap");
    int docVer = 3;
    if (a.OptIntOr(K::DocVer, 3, docVer))
        L.DocVer = docVer;
    std::string_view langId;
    if (a.Get(K::LangId, langId) && !langId.empty()) {
        // Parsed with 64 bits because the model's value is unsigned and may go up to 4294967295,
        // beyond what an int holds.
        int64_t v = 0;
        if (!TryXmlToInt64(langId, v) || v < 0 || v > 0xFFFFFFFFLL)
            a.Int(K::LangId); // raises the integer conversion error
        m->SetLangId(uint32_t(v));
    }
    m->SetBgColor(a.Color(K::BgColor));
    m->SetOrientation(a.Enum(K::Orientation, poLandscape));
    // The paper type before the page size, so that the stored size is kept.
    const float pageWidth = a.ClampedFloat(K::PageWidth, 0, MmMaxGeometry);
    const float pageHeight = a.ClampedFloat(K::PageHeight, 0, MmMaxGeometry);
    m->SetPaperType(uint8_t(a.Ranged(K::PaperType, 0, 255)));
    m->SetPageWidth(pageWidth);
    m->SetPageHeight(pageHeight);
    m->SetZoomRate(a.ClampedFloat(K::ZoomRate, MmMinZoomRate, MmMaxZoomRate));
    m->SetLeftMargin(a.Length(K::LeftMargin));
    m->SetRightMargin(a.Length(K::RightMargin));
    m->SetTopMargin(a.Length(K::TopMargin));
    m->SetBottomMargin(a.Length(K::BottomMargin));
    // This id and that of the last selected topic are only noted. The topics come after these
    // attributes, so ReadMapElement looks both up once the glyphs are there.
    L.RootId = L.Id(a, K::RootTopicObjId);
    m->SetMainTopicStdParentSpacing(a.Length(K::MainTopicStdParentSpacing));
    m->SetMainTopicStdSiblingSpacing(a.Length(K::MainTopicStdSiblingSpacing));
    m->SetSubTopicStdParentSpacing(a.Length(K::SubTopicStdParentSpacing));
    m->SetSubTopicStdSiblingSpacing(a.Length(K::SubTopicStdSiblingSpacing));
    // A new map's marker colour stays for 0 and for the colour of old versions.
    const TColor32 markers = a.Color(K::TextMarkersColor);
    if (markers != 0)
        m->SetTextMarkersColor(markers == 0xFFFCE5AEu ? 0xFFFEF9EBu : markers);
    m->SetStyleMgrType(a.Enum(K::StyleMgrType, MgrGradientShape));

    int iconSize = 0;
    if (a.OptClamped(K::IconSize, 1, 1024, iconSize))
        m->SetIconSize(iconSize);
    bool b = false;
    // The file says what is visible while the map keeps what is hidden, so the two flags below are
    // turned round. Starting from the map's own set leaves its other properties as they are.
    TmmTopicProps hidden = m->GetHiddenTopicProps();
    if (a.OptBool(K::IsTaskInfoVisible, b)) {
        if (b)
            hidden.Exclude(tpTaskInfo);
        else
            hidden.Include(tpTaskInfo);
    }
    if (a.OptBool(K::IsTaskRelationVisible, b)) {
        if (b)
            hidden.Exclude(tpTaskRelation);
        else
            hidden.Include(tpTaskRelation);
    }
    m->SetHiddenTopicProps(hidden);
    if (a.OptBool(K::AutoAccumulateSubtopicsCosts, b))
        m->SetAutoAccumulateSubtopicsCosts(b);
    if (a.OptBool(K::AutoAccumulateSubtopicsDurationAndDates, b))
        m->SetAutoAccumulateSubtopicsDurationAndDates(b);
    TTaskDuration unit = tdHour;
    if (a.OptEnum(K::DefaultTaskDuration, tdYear, unit))
        m->SetDefaultTaskDuration(unit);
    float f = 0;
    if (a.OptFloat(K::WorkingHoursPerDay, f))
        m->SetWorkingHoursPerDay(f);
    if (a.OptFloat(K::WorkingDaysPerWeek, f))
        m->SetWorkingDaysPerWeek(f);
    if (a.OptBool(K::ShowShadow, b))
        m->SetShowShadow(b);
    TmmGradientType gradient = gtNone;
    if (a.OptEnum(K::GraidentType, gtHorz, gradient))
        m->SetGraidentType(gradient);
    int width = 0;
    if (a.OptIntOr(K::MindMapViewLastWidth, 0, width, 0, 1000000))
        m->SetMindMapViewLastWidth(width);
    if (a.OptBool(K::WasDocEditorOpen, b))
        m->SetWasDocEditorOpen(b);
    if (a.OptIntOr(K::OutlineViewLastWidth, 0, width, 0, 1000000))
        m->SetOutlineViewLastWidth(width);
    m->SetBackupTargetFile(a.Text(K::BackupTargetFile));
    TDateTime backup = 0;
    if (a.OptDate(K::LastBackupTime, backup))
        m->SetLastBackupTime(backup);
    // Tests for presence and not for content: an empty attribute still sets the states, while a
    // missing one leaves those of the map.
    if (a.Has(K::MiscStates))
        m->SetMiscStates(StrToMapMiscStates(a.Text(K::MiscStates)));
    TMapViewType view = mvtMindMap;
    if (a.OptEnum(K::LastViewType, mvtOutline, view))
        m->SetLastViewType(view);
    L.LastSelectedId = L.Id(a, K::LastSelectedTopic);
}

void TmmXmlStorer::ReadDocStyles(TLoad& L)
{
    const QString name = MmKeyText(K::DocStylesIni);
    const int64_t i = L.Zip->IndexOf(name);
    // A map without this entry is valid, even for a strict load, and keeps the styles it has.
    if (i < 0)
        return;
    QByteArray data;
    try {
        data = L.Zip->Extract(i);
    } catch (const EmmZipError&) {
        // Raised here and not through DropPart, so that the message names the entry and the
        // archive.
        if (L.Strict)
            RaiseZipError(
                *L.Zip, QStringLiteral("Failed extracting %1 from %2").arg(name, L.Zip->ArchiveName()));
        L.DropPart(nullptr, "document styles (DocStyles.ini)"); // the map keeps the styles of a new map
        return;
    }
    if (data.isEmpty())
        return;
    L.Map->DocStyles() = StringsFromText(DecodeDocStyles(data));
}

// ---- Links --------------------------------------------------------------------------------

namespace {

// What parent links and relationship lines share: visibility, id and z-order
// (optional), caps, colour, dash style and width (required).
void ReadLineAttrs(TmmAttrReader& a, TmmTopicLink* l, std::string_view aId)
{
    bool visible = true;
    if (a.OptBool(K::IsVisible, visible))
        l->SetIsVisible(visible);
    // A line without an id gets an empty one for now; in an open, RegenerateShortIds replaces it
    // at the end.
    l->SetObjId(QString::fromUtf8(aId.data(), qsizetype(aId.size())));
    int z = 0;
    if (a.OptInt(K::ZOrder, z))
        l->SetZOrder(z);
    l->SetStartCap(a.Ranged(K::StartCap, 0, 255));
    l->SetEndCap(a.Ranged(K::EndCap, 0, 255));
    l->SetColor(a.Color(K::Color));
    l->SetDashStyle(a.Enum(K::DashStyle, DashStyleCustom));
    l->SetWidth(a.Geometry(K::Width));
}

} // namespace

// Converts one "ParentLink" element and notes the ids of its two ends. The ends are not joined
// here, because their topics may come later in the document; ResolveLinks does that.
void TmmXmlStorer::ReadParentLink(TLoad& L, const TmmXmlAttrs& aAttrs)
{
    TmmAttrReader a(aAttrs, &L.ClampedValues, "ParentLink");
    // A check converts into a link of no map, the same one each time.
    if (L.CheckOnly && !L.ScratchParentLink)
        L.ScratchParentLink = std::make_unique<TmmParentLink>(nullptr, false, false);
    TmmParentLink* l = L.CheckOnly ? L.ScratchParentLink.get() : new TmmParentLink(L.Map, true, false);
    const std::string_view id = L.Id(a, K::ObjId);
    ReadLineAttrs(a, l, id);
    // The scratch link is used for every line of a check, so its address would tell nothing and
    // null is registered. The index -1 marks the id as a line, which ResolveLinks refuses where a
    // topic is wanted.
    L.Register(L.CheckOnly ? nullptr : l, id, -1);
    const std::string_view source = L.Id(a, K::SourceGlyphObjId);
    L.ParentLinks.push_back({ l, source, L.Id(a, K::TargetGlyphObjId) });
    l->SetmmParentLinkType(a.Enum(K::mmParentLinkType, msl90Angled));
}

void TmmXmlStorer::ReadExtraLink(TLoad& L, const TmmXmlAttrs& aAttrs)
{
    // Its values brought into range are named with the line (see the end).
    TmmNamedCount clamped;
    TmmAttrReader a(aAttrs, &clamped, "ExtraLink");
    if (L.CheckOnly && !L.ScratchExtraLink)
        L.ScratchExtraLink = std::make_unique<TmmExtraLink>(nullptr, false, false);
    TmmExtraLink* l = L.CheckOnly ? L.ScratchExtraLink.get() : new TmmExtraLink(L.Map, true, false);
    const std::string_view id = L.Id(a, K::ObjId);
    ReadLineAttrs(a, l, id);
    L.Register(L.CheckOnly ? nullptr : l, id, -1);
    l->SetLinkType(a.Enum(K::LinkType, eltBezier));
    l->SetCaption(a.Text(K::Caption));
    ReadFont(a, l->GetFont());
    TmmTaskDependType dep = tdtNone;
    if (a.OptEnum(K::TaskDependType, tdtSF, dep))
        l->SetTaskDependType(dep);
    // The single value 0xFF000000 is turned into clBlack; every other colour stays as ReadFont set
    // it. This has to come after ReadFont, which would overwrite it.
    if (l->GetFont()->GetColor() == TColor(0xFF000000u))
        l->GetFont()->SetColor(clBlack);
    l->SetSourcePoint({ a.Geometry(K::SourcePointX), a.Geometry(K::SourcePointY) });
    l->SetTargetPoint({ a.Geometry(K::TargetPointX), a.Geometry(K::TargetPointY) });
    l->SetSourceCtrlPoint({ a.Geometry(K::SourceCtrlPointX), a.Geometry(K::SourceCtrlPointY) });
    l->SetTargetCtrlPoint({ a.Geometry(K::TargetCtrlPointX), a.Geometry(K::TargetCtrlPointY) });
    const std::string_view source = L.Id(a, K::SourceGlyphObjId);
    L.ExtraLinks.push_back({ l, source, L.Id(a, K::TargetGlyphObjId) });
    // Passed on only now because the caption and the id, which name the line in the report, had to
    // be read first.
    if (clamped.Count > 0)
        L.ClampedValues.Add(clamped,
            QStringLiteral(" in the relationship line ")
                + MmTopicWhere(
                    QStringList { l->GetCaption() }, QString::fromUtf8(id.data(), qsizetype(id.size()))));
}

// Every link named by id, checked before any is applied: ids must name
// glyphs of the right kind, and the tree must be a forest (MmCheckTopicTree).
void TmmXmlStorer::ResolveLinks(TLoad& L)
{
    // The tree index of the topic an id names; -1 for none, -2 for an id that
    // names nothing or a glyph that is no topic (the document is corrupted).
    const auto lookUp = [&L](std::string_view aId) -> int {
        // No id is allowed, as for a topic without children. It must stay apart from an id that
        // leads nowhere, hence two negative results.
        if (aId.empty())
            return -1;
        const TLoad::TIdEntry* e = L.FindId(aId);
        return !e || e->Tree < 0 ? -2 : e->Tree;
    };
    // An id that names nothing fails the load, saying which attribute of
    // which element named it.
    const auto checked = [](int aIndex, std::string_view aId, const char* aAttr, const QString& aOwner) {
        if (aIndex == -2)
            MmRaiseCorrupted(
                QStringLiteral("The attribute \"%1\" of %2 names \"%3\", which is no topic of the map")
                    .arg(QLatin1String(aAttr), aOwner, QString::fromUtf8(aId.data(), qsizetype(aId.size()))));
        return aIndex;
    };
    // Gives null for -1, and in a check for every index, since its tree entries hold no topics.
    const auto topicAt = [&L](int aIndex) { return aIndex < 0 ? nullptr : L.Tree[size_t(aIndex)].Topic; };
    const auto nameOf = [&L](int aIndex) {
        const TLoad::TTreeRef& r = L.Tree[size_t(aIndex)];
        return r.Topic
            ? MmTopicWhere(r.Topic)
            : QStringLiteral("(id %1)").arg(QString::fromUtf8(r.Id.data(), qsizetype(r.Id.size())));
    };

    // Every id the parent links and the tree links name, looked up on several
    // threads (the id table is only read): two per link, then three per topic.
    const size_t linkCount = L.ParentLinks.size();
    const size_t treeCount = L.Tree.size();
    // With 2 links and 3 topics this has 4 + 9 = 13 elements: the ends of link 1 are at 2 and 3,
    // the three ids of topic 1 at 7, 8 and 9.
    std::vector<int> ends(2 * linkCount + 3 * treeCount);
    {
        constexpr int64_t Step = 16384;
        const int64_t total = int64_t(linkCount + treeCount);
        // The division rounds up: 40000 items make 3 steps, the last from 32768 to 39999. Each
        // item writes only its own elements, so no lock is needed. A bad id is stored as -2 and
        // raised later on this thread, so the error reported does not depend on which thread came
        // first.
        MmParallelFor((total + Step - 1) / Step, [&](int64_t aStep) {
            const int64_t to = std::min(total, (aStep + 1) * Step);
            for (int64_t i = aStep * Step; i < to; ++i) {
                if (size_t(i) < linkCount) {
                    const TLoad::TLinkRef& r = L.ParentLinks[size_t(i)];
                    ends[2 * size_t(i)] = lookUp(r.Source);
                    ends[2 * size_t(i) + 1] = lookUp(r.Target);
                } else {
                    const TLoad::TTreeRef& r = L.Tree[size_t(i) - linkCount];
                    int* at = &ends[2 * linkCount + 3 * (size_t(i) - linkCount)];
                    at[0] = lookUp(r.First);
                    at[1] = lookUp(r.Next);
                    at[2] = lookUp(r.Prev);
                }
            }
        });
    }
    std::vector<TmmTreeNode> nodes(treeCount);

    // Parent links: one per child topic.
    struct TParentLink {
        TmmParentLink* Link;
        TmmTopic* Source;
        TmmTopic* Target;
    };
    std::vector<TParentLink> parentLinks;
    parentLinks.reserve(linkCount);
    // Kept apart from the Parent field because a link may name a child and no parent. Its Parent
    // is then -1, which would not show that a second link for the same child is one too many.
    std::vector<bool> hasLink(treeCount, false);
    const QString parentLink = QStringLiteral("a ParentLink element");
    for (size_t k = 0; k < linkCount; ++k) {
        const TLoad::TLinkRef& r = L.ParentLinks[k];
        const int s = checked(ends[2 * k], r.Source, "SourceGlyphObjId", parentLink);
        const int t = checked(ends[2 * k + 1], r.Target, "TargetGlyphObjId", parentLink);
        // The source of a parent link is the child and its target the parent. A link naming
        // neither passes and is left unjoined; one naming only a parent is refused below.
        if (s >= 0) {
            if (hasLink[size_t(s)])
                MmRaiseCorrupted(
                    QStringLiteral("Two ParentLink elements join the topic %1 to a parent").arg(nameOf(s)));
            hasLink[size_t(s)] = true;
            nodes[size_t(s)].Parent = t;
        } else if (t >= 0) {
            MmRaiseCorrupted(QStringLiteral("A ParentLink element joins the topic %1 as parent to no child")
                                 .arg(nameOf(t)));
        }
        parentLinks.push_back({ static_cast<TmmParentLink*>(L.ParentLinks[k].Link), topicAt(s), topicAt(t) });
    }
    // The tree links, for the check and the apply.
    for (size_t i = 0; i < treeCount; ++i) {
        const int* at = &ends[2 * linkCount + 3 * i];
        const TLoad::TTreeRef& r = L.Tree[i];
        // The owner's name is put together only when one of the three is bad, which spares
        // building a text for every topic of a good map.
        if (at[0] == -2 || at[1] == -2 || at[2] == -2) {
            const QString owner = QStringLiteral("the topic ") + nameOf(int(i));
            checked(at[0], r.First, "FirstChildObjId", owner);
            checked(at[1], r.Next, "NextSiblingObjId", owner);
            checked(at[2], r.Prev, "PrevSiblingObjId", owner);
        }
        nodes[i].First = at[0];
        nodes[i].Next = at[1];
        nodes[i].Prev = at[2];
    }
    // A root id that is unknown or names a line goes in as -1. ReadMapElement tests the root
    // itself after this function returns.
    const TLoad::TIdEntry* root = L.FindId(L.RootId);
    MmCheckTopicTree(nodes, root ? root->Tree : -1, nameOf);
    const QString extraLink = QStringLiteral("an ExtraLink element");
    // A check has no topics to join, so it ends once the ends of the relationship lines have been
    // looked up as well.
    if (L.CheckOnly) {
        for (const TLoad::TLinkRef& r : L.ExtraLinks) {
            checked(lookUp(r.Source), r.Source, "SourceGlyphObjId", extraLink);
            checked(lookUp(r.Target), r.Target, "TargetGlyphObjId", extraLink);
        }
        return;
    }

    // Sound: apply.
    for (const TParentLink& p : parentLinks) {
        // The link learns both ends, but only the child is given the link. A parent reaches its
        // children through the first-child and sibling links set next.
        if (p.Source) {
            p.Link->SetSourceGlyph(p.Source);
            p.Source->SetParentLink(p.Link);
        }
        if (p.Target)
            p.Link->SetTargetGlyph(p.Target);
    }
    for (size_t i = 0; i < L.Tree.size(); ++i) {
        TmmTopic* topic = L.Tree[i].Topic;
        if (TmmTopic* t = topicAt(nodes[i].First))
            topic->SetFirstChild(t);
        if (TmmTopic* t = topicAt(nodes[i].Next))
            topic->SetNextSibling(t);
        if (TmmTopic* t = topicAt(nodes[i].Prev))
            topic->SetPrevSibling(t);
    }
    for (const TLoad::TLinkRef& r : L.ExtraLinks) {
        auto* l = static_cast<TmmExtraLink*>(r.Link);
        // An end without an id gives null and stays unattached. Each topic that is found is told
        // of the line, so that it can be reached from both ends.
        if (TmmTopic* s = topicAt(checked(lookUp(r.Source), r.Source, "SourceGlyphObjId", extraLink))) {
            l->SetSourceGlyph(s);
            s->AddExtraLink(l);
        }
        if (TmmTopic* t = topicAt(checked(lookUp(r.Target), r.Target, "TargetGlyphObjId", extraLink))) {
            l->SetTargetGlyph(t);
            t->AddExtraLink(l);
        }
    }
}

// ---- Icon groups --------------------------------------------------------------------------

void TmmXmlStorer::ReadIconGroups(TLoad& L, TmmXmlReader& x)
{
    TmmIconGroupList* groups = L.Map->GetIconGroups();
    const int depth = x.Depth();
    TmmIconGroup* group = nullptr;
    for (;;) {
        const TmmXmlReader::TToken t = x.Next();
        // The end tag of a group gives the depth of "IconGroups" itself, which is not below it.
        // Only the end of "IconGroups" goes lower, from 2 to 1 in the example.
        if (t == TmmXmlReader::tkEndElement && x.Depth() < depth)
            return;
        if (t == TmmXmlReader::tkEndElement && x.NameIs(K::IconGroup))
            group = nullptr;
        if (t != TmmXmlReader::tkStartElement)
            continue;
        TmmAttrReader a(x.Attrs(), &L.ClampedValues, x.NameIs(K::IconGroup) ? "IconGroup" : "IconItem");
        if (x.Depth() == depth + 1 && x.NameIs(K::IconGroup)) {
            group = new TmmIconGroup(igtUndefined, QString());
            // Put into the map's list before its attributes are read, so the group is not left
            // without a holder when one of them raises. The items below follow the same order.
            groups->Add(group);
            group->SetGroupName(a.Text(K::Name));
            int type = 0;
            // The upper bound is the last value of the enumeration, so the cast below cannot give
            // a type that does not exist.
            if (a.OptIntOr(K::Type, 0, type, 0, UserIconGroupTypeCount - 1))
                group->SetGroupType(TmmUserIconGroupType(type));
        } else if (group && x.Depth() == depth + 2 && x.NameIs(K::IconItem)) {
            auto* item = new TmmIconItem(0, 0, 0, QString());
            group->Icons().Add(item);
            item->SetIconName(a.Text(K::Name));
            int v = 0;
            // The upper bound is the last Unicode code point.
            if (a.OptIntOr(K::Code, 0, v, 0, 0x10FFFF))
                item->SetIconCode(v);
            item->SetColor(TColor(a.Color(K::Color)));
            if (a.OptIntOr(K::Index, 0, v))
                item->SetIndex(v);
            x.SkipElement();
        } else {
            x.SkipElement();
        }
    }
}

// ---- Ids ----------------------------------------------------------------------------------

void TmmXmlStorer::RegenerateShortIds(TLoad& L)
{
    for (TmtGlyph* g : *L.Map->GetGlyphList())
        if (g->GetObjId().size() != 22)
            g->SetObjId(GenShortGUID(true));
}

#endif
