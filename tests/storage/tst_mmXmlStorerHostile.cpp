/*
 * Feeds damaged, contradictory and oversized map archives to TmmXmlStorer and checks what the
 * reader makes of them. The helpers assemble archives entry by entry, so that a checksum, a size
 * or a stream can be made wrong on purpose, and Parts flattens a loaded map to text so that two
 * loads can be compared as strings. The data functions supply the archive bytes with the expected
 * outcome, and the test of the same name loads those bytes into a fresh TMindMap. Some input must
 * be refused with an exact message, some may cost single parts or values, and for some the growth
 * in memory is measured. Messages shown during a load collect in the shared FUi, which is emptied
 * before each test so that their number can be checked.
 */
#include "BrcTest.h"

#include "kz/KzLangUtilsDkLangProviderU.h"
#include "kz/mtUiServices.h"
#include "mmMapFixtures.h"
#include "mmPictureTestData.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "storage/mmXmlStorerU.h"

#include <QFile>
#include <QTemporaryDir>
#include <zlib.h>

namespace {

// Writes a 54-byte header and just 16 bytes of pixels, whatever size is claimed. For 100000 x
// 100000 at 32 bits the pixels alone would take 40,000,000,000 bytes, so a reader that allocates
// by the header before it looks at the data length asks for about 37 GiB.
QByteArray BmpHeader(int32_t aWidth, int32_t aHeight)
{
    QByteArray b;
    b += "BM";
    // 70 is the length of the bytes returned here; it does not fit the width and height claimed
    // below.
    Put32(b, 54 + 16); // file size (a lie)
    Put32(b, 0);
    // Pixel data begins after the 14-byte file header and the 40-byte info header, 14 + 40 = 54.
    Put32(b, 54);
    Put32(b, 40);
    // The cast keeps the bit pattern of a negative number, so a signed width or height goes into
    // the header unchanged.
    Put32(b, uint32_t(aWidth));
    Put32(b, uint32_t(aHeight));
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    b += QByteArray(16, '\xFF');
    return b;
}

// A sound picture of one colour. The callers give the topic pictures and the icon different sizes
// (4x3, 5x5, 2x2), because the size is what tells them apart in the text Parts returns.
QByteArray Bmp(int aWidth, int aHeight)
{
    TmtBitmap32 b;
    b.SetSize(aWidth, aHeight);
    b.Clear(0xFF336699u);
    return b.ToBmpBytes(false);
}

// A map whose root carries every kind of part and whose child has notes and a
// picture of its own, as the writer lays it out; a case changes one entry
// (aEntry, with aDamage) or one value (aRoot, aMap overrides).
struct TDamage {
    // Missing leaves the entry out, Crc keeps the data under a wrong checksum, Truncated stores
    // the first half of the data, Replaced stores other bytes under the same name, and Inflate
    // spoils the compressed stream itself. The first four kinds use stored entries; only Inflate
    // needs a deflated one.
    enum TKind { None, Missing, Crc, Truncated, Replaced, Inflate };
    // The defaults describe no damage: an empty Entry equals none of the names in PartsMap, so all
    // entries are written whole. The constructor is not explicit, which lets a case pass a plain
    // braced list.
    TDamage(QByteArray aEntry = {}, TKind aKind = None, QByteArray aReplacement = {})
        : Entry(std::move(aEntry))
        , Kind(aKind)
        , Replacement(std::move(aReplacement))
    {
    }
    // Must match a name in the list of PartsMap exactly, folder included, as in "images/pic". With
    // any other name the map comes out undamaged.
    QByteArray Entry;
    TKind Kind;
    // Read for Replaced alone; the other kinds work from the entry's own data.
    QByteArray Replacement;
};

QByteArray PartsMap(const TDamage& aDamage = {}, const TAttrOverrides& aRoot = {},
    const TAttrOverrides& aMap = {}, const TAttrOverrides& aImage = {})
{
    const QString root = QStringLiteral("RootRootRootRootRoot01");
    const QString child = QStringLiteral("ChildChildChildChildC01");
    // The second icon names "noentry", for which the archive holds nothing even in the undamaged
    // map. The tests expect that map to load without a message, so an icon with no picture entry
    // must not count as a lost part.
    const QString rootParts = QStringLiteral("<TopicImage")
        + XmlAttrs({ { "Image", "pic" }, { "ImageAlpha", "255" }, { "ImageDrawMode", "1" },
                       { "ImageCombineMode", "0" }, { "ImageWidth", "40" }, { "ImageHeight", "30" } },
            aImage)
        + QStringLiteral(
            "/><TopicIconList><TopicIcon IconGroupName=\"Old\" IconName=\"star\" IconAlpha=\"255\" "
            "UserIconGroup=\"2\" Icon=\"ico\"/><TopicIcon IconGroupName=\"Old\" IconName=\"bare\" "
            "IconAlpha=\"0\" UserIconGroup=\"2\" Icon=\"noentry\"/></TopicIconList>"
            "<TopicExtraNotes ExtraNotes=\"n1\"/><![CDATA[root notes]]>"
            "<DocContent FileName=\"d1.xml\"/>"
            "<TopicAttachList><TopicAttach AttachFileName=\"a.txt\" Attach=\"a1\"/>"
            "<TopicAttach AttachFileName=\"b.txt\" Attach=\"a2\"/></TopicAttachList>");
    // The picture is shown at 8x8 while its bitmap is 5x5, so the two sizes cannot be mistaken for
    // each other in a result.
    const QString childParts
        = QStringLiteral("<TopicImage Image=\"pic2\" ImageAlpha=\"255\" ImageDrawMode=\"1\" "
                         "ImageCombineMode=\"0\" ImageWidth=\"8\" "
                         "ImageHeight=\"8\"/><TopicExtraNotes ExtraNotes=\"n2\"/><![CDATA[child notes]]>");
    // The link to the child is added to whatever the case overrides. Without it a case that
    // changes one root value would have to repeat the link, or the child would hang on its parent
    // link alone.
    TAttrOverrides r = aRoot;
    r.prepend({ QStringLiteral("FirstChildObjId"), child });
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + MapStartTag(aMap, root)
        + TopicXml(root, r, rootParts) + TopicXml(child, { { "Level", "2" } }, childParts)
        + ParentLinkXml(child, root) + QStringLiteral("<IconGroups/></MindMap>");

    std::vector<TRawZipEntry> entries;
    // The XML gives bare names and the archive adds the folder: Image="pic" is found as
    // "images/pic", Attach="a1" as "Attachments/a1". DocStyles.ini is named by no element and
    // belongs to the map as a whole.
    const QList<std::pair<QByteArray, QByteArray>> parts = { { "images/pic", Bmp(4, 3) },
        { "icons/ico", Bmp(2, 2) }, { "notes/n1", "{\\rtf1 root}" }, { "Docs/d1.xml", "<rvxml>doc</rvxml>" },
        { "Attachments/a1", "first attachment" }, { "Attachments/a2", "second attachment" },
        { "images/pic2", Bmp(5, 5) }, { "notes/n2", "{\\rtf1 child}" },
        { "DocStyles.ini", "[MindMapScopeDocStyles]\r\nName0=Normal\r\n" } };
    for (const auto& [name, data] : parts) {
        // Entries not under test are stored as they are and in the same order, so the result
        // differs from the undamaged map in one place.
        if (name != aDamage.Entry) {
            entries.push_back(RawStored(name, data));
            continue;
        }
        switch (aDamage.Kind) {
        case TDamage::Missing:
            break;
        case TDamage::Crc: {
            TRawZipEntry e = RawStored(name, data);
            // An exclusive or with a constant other than zero changes the checksum whatever it
            // was, so the entry can never match by chance.
            e.Crc ^= 0x5A5A;
            entries.push_back(e);
            break;
        }
        case TDamage::Truncated:
            // The entry is built from the shortened data, so what is wrong is the content and not
            // the archive's record of it.
            entries.push_back(RawStored(name, data.left(data.size() / 2)));
            break;
        case TDamage::Replaced:
            entries.push_back(RawStored(name, aDamage.Replacement));
            break;
        case TDamage::Inflate: {
            // Three copies of the data give the compressor something to work on; for the document
            // that is 3 x 18 = 54 bytes. The damage is done once the entry is built: a byte in the
            // middle is inverted and the last two are cut off, so the stream lacks its proper end.
            TRawZipEntry e = RawDeflated(name, data + data + data);
            e.Data[e.Data.size() / 2] = char(e.Data[e.Data.size() / 2] ^ 0xFF);
            e.Data.truncate(e.Data.size() - 2);
            entries.push_back(e);
            break;
        }
        case TDamage::None:
            entries.push_back(RawStored(name, data));
            break;
        }
    }
    // The map's XML is not in the list above, so no TDamage can reach it. The case that needs it
    // damaged edits the finished archive bytes instead.
    entries.push_back(RawStored("mindmap.xml", xml.toUtf8()));
    return BuildRawZip(entries);
}

// Every part of every topic, one topic per line.
QString Parts(TMindMap* aMap)
{
    QStringList lines;
    // The list also holds glyphs that are not topics; the cast filters them out. Lines follow the
    // order of the list, and pictureNamedByTwoTopics relies on the root coming first and the child
    // second.
    for (TmtGlyph* g : *aMap->GetGlyphList()) {
        auto* t = dynamic_cast<TmmTopic*>(g);
        if (!t)
            continue;
        QString s = t->GetText().join(u' ');
        // Reports the size of the bitmap and not the size it is shown at. absurdValueClamped
        // depends on this: it changes the shown size and still expects the same text.
        if (const TmmTopicImage* img = t->GetImage())
            s += QStringLiteral(" | picture %1x%2").arg(img->ActualWidth()).arg(img->Bitmap()->Height());
        // A topic without icons may have no list at all, so the pointer is tested in the loop
        // condition before the count is read.
        for (int i = 0; t->GetIcons() && i < t->GetIcons()->Count(); ++i) {
            const TmmIcon* icon = t->GetIcons()->Items(i);
            s += QStringLiteral(" | icon ") + icon->IconName();
            // An icon whose picture was lost keeps its name and loses only the size. That is why
            // the damaged icon case expects just " 2x2" to vanish and " | icon star" to stay.
            if (icon->Bitmap() && !icon->Bitmap()->Empty())
                s += QStringLiteral(" %1x%2").arg(icon->Bitmap()->Width()).arg(icon->Bitmap()->Height());
        }
        // The plain text of the notes is printed only when the notes entry was read, so a lost
        // entry takes the whole piece, such as " | notes {\rtf1 root} root notes", out of the
        // line.
        if (const QByteArray* notes = t->GetExtraNotes())
            s += QStringLiteral(" | notes ") + QString::fromUtf8(*notes) + u' ' + t->GetExtraNotesText();
        if (const QByteArray* doc = t->Document().GetDocContent())
            s += QStringLiteral(" | document ") + QString::fromUtf8(*doc);
        for (int i = 0; t->Attachments().GetAttachList() && i < t->Attachments().GetAttachList()->Count();
             ++i)
            s += QStringLiteral(" | attachment ") + t->Attachments().GetAttachList()->Items(i)->FileName()
                + u' ' + QString::fromUtf8(t->Attachments().GetAttachList()->Items(i)->DataStream());
        lines << s;
    }
    // The styles always get a line of their own, even when there are none, so a map of two topics
    // gives three lines.
    lines << QStringLiteral("styles ") + aMap->DocStyles().join(u' ');
    return lines.join(u'\n');
}

// An entry of aSize zero bytes, deflated (about 1 KB per MiB): built from one
// compressed block of 1 MiB repeated, each block ending in a full flush.
TRawZipEntry ZeroEntry(const QByteArray& aName, qint64 aSize)
{
    constexpr qint64 Chunk = 1 << 20;
    const QByteArray zeros(Chunk, '\0');
    // Compresses the first aBytes of the zero block as one separate stream. aFlush decides whether
    // the result can be continued (Z_FULL_FLUSH) or ends the stream (Z_FINISH). aBytes must not
    // exceed Chunk, the length of the zero buffer.
    const auto pack = [&zeros](qint64 aBytes, int aFlush) {
        z_stream s {};
        // Negative window bits ask zlib for raw deflate data without its own header and trailer,
        // which is the form a zip entry holds.
        deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
        // deflate is called once and not in a loop, so the buffer must take the whole output. The
        // 64 spare bytes leave room for the marker a flush adds beyond the bound.
        QByteArray out(qsizetype(deflateBound(&s, uLong(aBytes)) + 64), '\0');
        // zlib may declare its input pointer without const; deflate only reads through it, so the
        // shared buffer of zeros stays as it is.
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        s.avail_in = uInt(aBytes);
        s.next_out = reinterpret_cast<Bytef*>(out.data());
        s.avail_out = uInt(out.size());
        deflate(&s, aFlush);
        out.resize(qsizetype(s.total_out));
        deflateEnd(&s);
        return out;
    };
    // A full flush ends the output on a byte boundary and forgets the earlier data, and the block
    // is not marked as the last. Copies can therefore be laid end to end and still inflate as one
    // stream.
    const QByteArray block = pack(Chunk, Z_FULL_FLUSH);
    const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(Chunk));
    TRawZipEntry e;
    e.Name = aName;
    // 8 is the zip number for deflate.
    e.Method = 8;
    e.Size = uint64_t(aSize);
    uLong crc = crc32(0, nullptr, 0);
    for (qint64 i = 0; i < aSize / Chunk; ++i) {
        e.Data += block;
        // Joins two checksums by the length of the second piece, without going through the bytes
        // again. This makes the checksum of 1 GiB cheap, as the checksum of one block is computed
        // just once.
        crc = crc32_combine(crc, blockCrc, Chunk);
    }
    // For an entry of 1 GiB - 1 the loop adds 1023 whole blocks and 1,048,575 bytes remain. For 64
    // MiB it adds 64 blocks and nothing remains, but the call below is still needed: finishing an
    // empty input writes the last block, without which the stream would have no end.
    const qint64 rest = aSize % Chunk;
    e.Data += pack(rest, Z_FINISH);
    crc = crc32_combine(crc, crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(rest)), rest);
    e.Crc = uint32_t(crc);
    return e;
}

// The peak resident memory of this process since the last ResetPeakMemory, MiB.
qint64 PeakMemoryMiB()
{
    // Linux gives the peak as a line such as "VmHWM:  20480 kB". The label is six characters, and
    // the number is divided by 1024, so 20480 becomes 20 and fractions are dropped. The result is
    // -1 where the file or the line does not exist.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).replace("kB", "").trimmed().toLongLong() / 1024;
    return -1;
}
// The resident memory at this moment, read the same way as the peak. The two can be compared
// because both are in whole MiB.
qint64 CurrentMemoryMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).replace("kB", "").trimmed().toLongLong() / 1024;
    return -1;
}
// Writing 5 to this file makes Linux set the peak back to the memory in use now. Otherwise an
// earlier test with a higher peak would hide what the next load takes. Returns false where the
// file cannot be opened, as on other systems.
bool ResetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

} // namespace

// Files made to hurt the reader. Whatever leaves the topic tree undefined is
// refused with a clear message, fast and without large allocations; damage to
// one part or one value costs only that part or value.
class TestXmlStorerHostile : public QObject {
    Q_OBJECT
    TmtScriptedUiService FUi;
    // Keeps FUi in place as the user interface service while the tests run. It is declared after
    // FUi and so is destroyed first, before the object it points to.
    std::unique_ptr<TmtUiServiceGuard> FGuard;

    // Loads a map that is expected to be accepted; an exception from the reader is not caught and
    // fails the test. The name x.vbrk is no real file, it only appears in messages.
    std::unique_ptr<TMindMap> Load(const QByteArray& aFile)
    {
        auto map = std::make_unique<TMindMap>(true, false);
        TmmXmlStorer().ReadMapBytes(map.get(), aFile, QStringLiteral("x.vbrk"), QString(), false);
        return map;
    }

private Q_SLOTS:
    // Qt Test calls this once before the first test. The strings have to be installed by then,
    // since the tests compare complete message texts.
    void initTestCase()
    {
        InstallDkLangStrLookup();
        FGuard = std::make_unique<TmtUiServiceGuard>(&FUi);
    }
    // Called before each test function and for each data row, so a count of one message means one
    // message from this row.
    void init() { FUi.Messages.clear(); }

    // Each row breaks one rule and gives the complete text expected, so a change of wording in the
    // reader has to be made here too.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        const QString good = SimpleMapXml();
        QTest::newRow("zip-slip names") << MapArchive(good, { { "../../.bashrc", "echo owned" } })
                                        << "Document is corrupted! The archive entry \"../../.bashrc\" has a "
                                           "name no map file has (a path that "
                                           "leaves the archive, a drive or a control character)";
        QTest::newRow("absolute name") << MapArchive(good, { { "/etc/cron.d/x", "x" } })
                                       << "Document is corrupted! The archive entry \"/etc/cron.d/x\" has a "
                                          "name no map file has (a path that "
                                          "leaves the archive, a drive or a control character)";
        // The entry carries a single byte but declares 0xFFFFFFF0 = 4,294,967,280, about four
        // times the limit of 1 GiB. The message quotes the declared number, so the refusal has to
        // come from the size in the directory and not from reading the data.
        TRawZipEntry huge = RawStored("images/big", "x");
        huge.Size = 0xFFFFFFF0u;
        QTest::newRow("4 GiB declared entry")
            << BuildRawZip({ huge, RawStored("mindmap.xml", good.toUtf8()) })
            << "Document is corrupted! The entry \"images/big\" declares 4294967280 bytes; one part of a map "
               "holds "
               "at most 1 GiB";
        // A tiny file whose end record claims more entries than any map the
        // writer can hold.
        QTest::newRow("more entries than the cap")
            << ClaimEntryCount(MapArchive(good), uint64_t(TmmZipLimits::MaxEntryCount()) + 1)
            << QStringLiteral(
                   "Document is corrupted! The archive declares more entries, or a larger directory of "
                   "them, than any map file has (at most %1 entries)")
                   .arg(TmmZipLimits::MaxEntryCount());
        // Each level multiplies by ten: a is 10 characters, b is ten times a and c ten times b, so
        // one &c; in the topic text would grow to 1000. The text before the MindMap element is cut
        // off first, because the declaration has to stand between the XML header and the root
        // element.
        QTest::newRow("DTD with entity expansion")
            << MapArchive(
                   QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE MindMap [<!ENTITY a \"aaaaaaaaaa\">"
                                  "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
                                  "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>")
                   + good.mid(good.indexOf(QStringLiteral("<MindMap")))
                         .replace(QStringLiteral("Topic&amp;nbsp;"), QStringLiteral("&c;")))
            << "Document is corrupted! mindmap.xml holds a document type declaration, which no map file has";
        // The child names itself as its next sibling, so a walk along the siblings would never
        // end.
        QTest::newRow("cycle of first child and next sibling")
            << MapArchive(SimpleMapXml({}, { { "NextSiblingObjId", "ChildChildChildChildC01" } }))
            << "Document is corrupted! The topic \"Topic Chil\" (id ChildChildChildChildC01) names itself as "
               "its "
               "own child, sibling or parent";
        // The root's first child is the child and the child's first child is the root, which
        // closes a loop of two. It shows up as a contradiction: the topic called a child here is
        // not joined to that parent by a parent link.
        QTest::newRow("child is its parent's parent")
            << MapArchive(SimpleMapXml({}, { { "FirstChildObjId", "RootRootRootRootRoot01" } }))
            << "Document is corrupted! The topic \"Topic Root\" (id RootRootRootRootRoot01) is a child of "
               "the topic "
               "\"Topic Chil\" (id ChildChildChildChildC01), but its parent link joins it to another topic";
        // The root already has this topic as its first child, and a second top-level topic claims
        // it as well.
        QTest::newRow("child shared by two parents") << MapArchive(SimpleMapXml({}, {}, {},
            TopicXml(QStringLiteral("OtherOtherOtherOtherO1"),
                { { "FirstChildObjId", "ChildChildChildChildC01" }, { "Level", "1" } })))
                                                     << "Document is corrupted! The topic \"Topic Chil\" (id "
                                                        "ChildChildChildChildC01) is the first child or "
                                                        "next sibling of more than one topic";
        QTest::newRow("duplicate ObjId") << MapArchive(SimpleMapXml(
            {}, {}, {}, TopicXml(QStringLiteral("ChildChildChildChildC01"), { { "Level", "1" } })))
                                         << "Document is corrupted! Two elements have the id "
                                            "\"ChildChildChildChildC01\" (the second is a topic) "
                                            "in the topic \"Topic Chil\" (id ChildChildChildChildC01)";
        QTest::newRow("Side 99")
            << MapArchive(SimpleMapXml({ { "Side", "99" } }))
            << "Document is corrupted! The attribute \"Side\" of element \"Topic\" holds 99, "
               "which is none of its values (0 to 5) in the topic \"Topic Root\" (id "
               "RootRootRootRootRoot01)";
        QTest::newRow("negative level")
            << MapArchive(SimpleMapXml({ { "Level", "-3" } }))
            << "Document is corrupted! The attribute \"Level\" of element \"Topic\" holds -3; levels start "
               "at 1 "
               "(central and floating topics) in the topic \"Topic Root\" (id RootRootRootRootRoot01)";
        // 0 is the nearest value below the lowest level allowed, so this row fixes the limit
        // itself, where -3 only shows that negative numbers are refused.
        QTest::newRow("level 0")
            << MapArchive(SimpleMapXml({ { "Level", "0" } }))
            << "Document is corrupted! The attribute \"Level\" of element \"Topic\" holds 0; "
               "levels start at 1 (central and floating topics) in the topic \"Topic Root\" "
               "(id RootRootRootRootRoot01)";
        QTest::newRow("NaN coordinates") << MapArchive(SimpleMapXml({ { "Left", "NAN" } }))
                                         << "'NAN' is not a valid floating point value (attribute \"Left\" "
                                            "of element \"Topic\") in the topic "
                                            "\"Topic Root\" (id RootRootRootRootRoot01)";
        // 1E39 is above the largest single precision number, about 3.4E38, so it has no finite
        // value there and is refused. The 1E30 used in the clamping tests is below it and is only
        // brought into range.
        QTest::newRow("infinite zoom")
            << MapArchive(SimpleMapXml({}, {}, { { "ZoomRate", "1E39" } }))
            << "'1E39' is not a valid floating point value (attribute \"ZoomRate\" of "
               "element \"MindMap\")";
        // The target id does exist in the file, but it belongs to a ParentLink element. Finding
        // the id is not enough; it must be the id of a topic. Both ends of that ParentLink are
        // dropped so that it does not join any topics itself.
        QTest::newRow("relationship line to a parent link")
            << MapArchive(SimpleMapXml({}, {}, {},
                   QStringLiteral(
                       "<ExtraLink StartCap=\"18\" EndCap=\"20\" Color=\"0\" DashStyle=\"2\" Width=\"1\" "
                       "LinkType=\"3\" SourceGlyphObjId=\"RootRootRootRootRoot01\" "
                       "TargetGlyphObjId=\"PLinkPLinkPLinkPLink01\" "
                       "FontName=\"a\" FontColor=\"0\" FontCharset=\"1\" FontSize=\"9\" FontPitch=\"0\" "
                       "FontStyle=\"\" "
                       "SourcePointX=\"0\" SourcePointY=\"0\" TargetPointX=\"1\" TargetPointY=\"1\" "
                       "SourceCtrlPointX=\"0\" SourceCtrlPointY=\"0\" TargetCtrlPointX=\"0\" "
                       "TargetCtrlPointY=\"0\"/>")
                       + ParentLinkXml(QString(), QString(),
                           { { "ObjId", "PLinkPLinkPLinkPLink01" }, { "SourceGlyphObjId", Drop },
                               { "TargetGlyphObjId", Drop } })))
            << "Document is corrupted! The attribute \"TargetGlyphObjId\" of an ExtraLink element names "
               "\"PLinkPLinkPLinkPLink01\", which is no topic of the map";
        // The map already joins these two topics, and the extra element repeats the same pair. A
        // second link is refused even when it agrees with the first.
        QTest::newRow("two parent links for one topic")
            << MapArchive(SimpleMapXml({}, {}, {},
                   ParentLinkXml(
                       QStringLiteral("ChildChildChildChildC01"), QStringLiteral("RootRootRootRootRoot01"))))
            << "Document is corrupted! Two ParentLink elements join the topic \"Topic Chil\" (id "
               "ChildChildChildChildC01) to a parent";
        // The names differ only in the separator. They must be compared after a backslash is taken
        // as a slash, or two entries would answer to one name and the map could get either of
        // them.
        QTest::newRow("two entries of one name")
            << MapArchive(good, { { "notes/n1", "a" }, { "notes\\n1", "b" } })
            << "Document is corrupted! The archive holds two entries named \"notes/n1\"";
        QTest::newRow("other root element") << MapArchive(QStringLiteral("<?xml version=\"1.0\"?><Other/>"))
                                            << "Document is corrupted! mindmap.xml does not begin with the "
                                               "element \"MindMap\"";
        QTest::newRow("central topic missing")
            << MapArchive(SimpleMapXml({}, {}, { { "RootTopicObjId", "NoSuchTopicNoSuchTopi1" } }))
            << "Document is corrupted! The central topic \"NoSuchTopicNoSuchTopi1\" (attribute "
               "\"RootTopicObjId\" "
               "of element \"MindMap\") is no topic of the map";
        // A missing required value stops the load. It is not replaced by a default, unlike values
        // that are present but out of range.
        QTest::newRow("required colour missing")
            << MapArchive(SimpleMapXml({}, {}, { { "TextMarkersColor", Drop } }))
            << "The attribute \"TextMarkersColor\" of element \"MindMap\" is missing; it must hold a "
               "cardinal "
               "value";
        QTest::newRow("hour 25")
            << MapArchive(SimpleMapXml({ { "CreatedDateUtc", "2024_01_01_25_00_00" } }))
            << "'2024_01_01_25_00_00' is not a valid date and time: there is no hour 25 (attribute "
               "\"CreatedDateUtc\" of element \"Topic\") in the topic \"Topic Root\" (id "
               "RootRootRootRootRoot01)";
        // 2024 is a leap year, so February has 29 days and 31 is too many. The day has to be
        // checked against month and year, as 31 alone is a valid day.
        QTest::newRow("31 February")
            << MapArchive(SimpleMapXml({}, { { "TaskDueDate", "2024_02_31_10_00_00" } }))
            << "'2024_02_31_10_00_00' is not a valid date and time: there is no day 31 in month 2 of 2024 "
               "(attribute \"TaskDueDate\" of element \"Topic\") in the topic \"Topic Chil\" (id "
               "ChildChildChildChildC01)";
        QTest::newRow("icon of group 200")
            << MapArchive(WithRootChildren(SimpleMapXml(),
                   QStringLiteral(
                       "<TopicIconList><TopicIcon IconGroupName=\"g\" IconName=\"x\" IconAlpha=\"0\" "
                       "UserIconGroup=\"200\"/></TopicIconList>")))
            << "Document is corrupted! The attribute \"UserIconGroup\" of element \"TopicIcon\" holds 200, "
               "which "
               "is none of its values (0 to 11) in the topic \"Topic Root\" (id RootRootRootRootRoot01)";
        // The entry exists but holds no bytes, which has a message of its own, apart from the one
        // for an archive without the entry.
        QTest::newRow("empty mindmap.xml")
            << MapArchive(QString())
            << "Failed extracting mindmap.xml from x.vbrk: the entry is empty, so the file holds no map";
        QTest::newRow("date without time")
            << MapArchive(SimpleMapXml({}, { { "TaskDueDate", "2024_01_01" } }))
            << "wrong date time string: 2024_01_01 (attribute \"TaskDueDate\" of element \"Topic\") in the "
               "topic "
               "\"Topic Chil\" (id ChildChildChildChildC01)";
        {
            // This archive is written by the program's own TmmZipWriter, which takes a password.
            // It has to be committed to disk before it can be read back as bytes, and the
            // temporary directory goes away at the end of the block.
            QTemporaryDir dir;
            TmmZipWriter w;
            w.SetPassword("secret");
            w.AddEntry(QStringLiteral("mindmap.xml"), good.toUtf8());
            w.Commit(dir.filePath(QStringLiteral("pw.vbrk")));
            QFile f(dir.filePath(QStringLiteral("pw.vbrk")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QTest::newRow("protected by a password")
                << f.readAll()
                << "x.vbrk is protected by a password, and this program opens only maps without one";
        }
        QTest::newRow("not a zip") << QByteArray("<MindMap/>")
                                   << "Failed extracting mindmap.xml from x.vbrk (Not a zip archive)";
        QTest::newRow("empty") << QByteArray()
                               << "Failed extracting mindmap.xml from x.vbrk: the file is empty (0 bytes)";
        {
            // The XML is stored uncompressed and makes up most of the file, while the directory
            // stands at the end. Half the file therefore stops within the XML and has no
            // directory. The byte count in the message is the length of the shortened file.
            const QByteArray whole = BuildRawZip({ RawStored("mindmap.xml", good.toUtf8()) });
            QTest::newRow("cut short")
                << whole.left(whole.size() / 2)
                << QStringLiteral(
                       "Failed extracting mindmap.xml from x.vbrk: the file is cut short (it ends before "
                       "the archive's directory, %1 bytes in; it was not written or copied whole)")
                       .arg(whole.size() / 2);
        }
        QTest::newRow("no mindmap.xml")
            << BuildRawZip({ RawStored("images/a", "x") })
            << "Failed extracting mindmap.xml from x.vbrk: the archive has no entry of that name";
        // Both tags are 13 characters long, so all sizes and offsets in the archive stay right and
        // only the checksum of the entry no longer fits. The replacement finds its text because
        // the entry is stored uncompressed.
        QTest::newRow("damaged mindmap.xml")
            << PartsMap().replace("<IconGroups/>", "<IconGroupX/>")
            << "Failed extracting mindmap.xml from x.vbrk (CRC error in the entry \"mindmap.xml\")";
    }
    void refused()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        TMindMap map(true, false);
        // Stays empty when nothing is thrown, so a file accepted by mistake fails the comparison
        // with the message below.
        QString got;
        try {
            TmmXmlStorer().ReadMapBytes(&map, file, QStringLiteral("x.vbrk"), QString(), false);
        } catch (const Exception& e) {
            got = e.Message();
        }
        QCOMPARE(got, message);
        // A refusal must reach the caller as the exception alone; the reader shows no message
        // besides.
        QVERIFY(FUi.Messages.isEmpty());
    }

    // Entries just under the archive's caps (1 GiB each, 4 GiB together) in a
    // file of a few MB: an entry no topic names is never inflated; what the
    // topics name is, as long as the machine has the memory for it.
    void memoryBoundedByWhatTheMapNames_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("budget"); // 0: the machine's
        QTest::addColumn<qint64>("attached"); // bytes the root's attachment holds afterwards
        QTest::addColumn<QString>("refused");
        QTest::addColumn<qint64>("ceilingMiB"); // most the load may add to the peak
        constexpr qint64 GiB = 1LL << 30;
        const QString xml = SimpleMapXml();
        // Gives the root one attachment that names aEntry. The folder is left out, so "small"
        // refers to the entry "Attachments/small".
        const auto named = [](const char* aEntry) {
            return WithRootChildren(SimpleMapXml(),
                QStringLiteral("<TopicAttachList><TopicAttach AttachFileName=\"big.bin\" Attach=\"%1\"/>"
                               "</TopicAttachList>")
                    .arg(QLatin1String(aEntry)));
        };
        const auto archive = [](const QString& aXml, std::vector<TRawZipEntry> aEntries) {
            aEntries.push_back(RawStored("mindmap.xml", aXml.toUtf8()));
            return BuildRawZip(aEntries);
        };
        // Three entries of 1 GiB - 1 and one of 1 GiB - 65,536 make 4 GiB - 65,539 together, just
        // under the total allowed. The root has no attachment, hence -1, and the load may add 150
        // MiB at most although the entries would inflate to nearly 4 GiB.
        QTest::newRow("four entries of 1 GiB that no topic names")
            << archive(xml,
                   { ZeroEntry("Attachments/a", GiB - 1), ZeroEntry("Attachments/b", GiB - 1),
                       ZeroEntry("notes/c", GiB - 1), ZeroEntry("Docs/d.xml", GiB - (1 << 16)) })
            << qint64(0) << qint64(-1) << QString() << qint64(150);
        // The one entry that is named must arrive whole, 64 MiB, and the ceiling is raised by the
        // same amount. The three unnamed ones must add nothing noticeable.
        QTest::newRow("one named entry of 64 MiB beside three unnamed of 1 GiB")
            << archive(named("small"),
                   { ZeroEntry("Attachments/small", 64 << 20), ZeroEntry("Attachments/b", GiB - 1),
                       ZeroEntry("notes/c", GiB - 1), ZeroEntry("Docs/d.xml", GiB - 1) })
            << qint64(0) << qint64(64 << 20) << QString() << qint64(64 + 150);
        // The budget is set to 256 MiB so that the outcome does not depend on the machine. The
        // entry holds one byte less than 1 GiB and the message says 1024 MiB, so the need is
        // rounded up. The attached size of 0 is not used, as the test expects -1 after a refusal.
        QTest::newRow("named parts beyond the memory available")
            << archive(named("a"), { ZeroEntry("Attachments/a", GiB - 1) }) << qint64(256 << 20) << qint64(0)
            << QStringLiteral(
                   "The parts of the map (pictures, notes, documents and attachments) need 1024 MiB "
                   "of memory, more than the 256 MiB this computer has available for them now")
            << qint64(150);
    }
    void memoryBoundedByWhatTheMapNames()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint64, budget);
        QFETCH(qint64, attached);
        QFETCH(QString, refused);
        QFETCH(qint64, ceilingMiB);
        // Checks the test data itself: the archive must be below 8 MiB, otherwise its own bytes
        // would blur the measurement.
        QVERIFY2(file.size() < 8 << 20, qPrintable(QString::number(file.size())));
        // Must be set before the load. A value of 0 leaves the decision to the memory of the
        // machine.
        MmOverrideLoadMemoryBudget(budget);
        if (!ResetPeakMemory())
            QSKIP("the peak memory of the process cannot be reset here");
        // Taken after the archive is built and the peak is reset, so the memory the test data
        // takes is not charged to the load.
        const qint64 before = CurrentMemoryMiB();
        QString message;
        qint64 size = -1;
        {
            TMindMap map(true, false);
            try {
                TmmXmlStorer().ReadMapBytes(&map, file, QStringLiteral("x.vbrk"), QString(), false);
                const TmmAttachList* list = map.GetRootTopic()->Attachments().GetAttachList();
                // -1 stands for no attachment, which keeps it apart from an attachment that is
                // there but empty.
                size = list && list->Count() > 0 ? list->Items(0)->DataStream().size() : -1;
            } catch (const Exception& e) {
                message = e.Message();
            }
        }
        // The map is already gone here, which does not matter: the peak keeps the highest point
        // reached while it was loading.
        const qint64 grew = PeakMemoryMiB() - before;
        // Put back before the checks, because a failed check leaves the function at once and the
        // budget would still be in force for later tests.
        MmOverrideLoadMemoryBudget(0);
        QCOMPARE(message, refused);
        QCOMPARE(size, refused.isEmpty() ? attached : qint64(-1));
        QVERIFY2(grew < ceilingMiB, qPrintable(QStringLiteral("the load took %1 MiB").arg(grew)));
    }

    // Topic pictures whose PNG chunks claim gigabytes cost no more memory to
    // open than sound ones (the map's own size check of each picture reads no
    // more than the bytes there); the sound picture beside them is read.
    void lyingPictureChunksCostNothing()
    {
        QVERIFY(ResetPeakMemory());
        // Right after the reset the peak equals the memory in use, so it serves as the starting
        // point.
        const qint64 before = PeakMemoryMiB();
        const QByteArray file = PartsMap({ "images/pic", TDamage::Replaced, LyingPng() });
        const QString parts = Parts(Load(file).get());
        const qint64 grew = PeakMemoryMiB() - before;
        // The 4x3 picture was replaced and must be gone, while the child's 5x5 picture shows that
        // the load went on past the bad one.
        QVERIFY2(!parts.contains(QStringLiteral(" | picture 4x3")), qPrintable(parts));
        QVERIFY2(parts.contains(QStringLiteral(" | picture 5x5")), qPrintable(parts));
        // The bound covers building the archive as well as loading it, and 64 MiB is still far
        // below the gigabytes the chunks claim.
        QVERIFY2(grew < 64, qPrintable(QStringLiteral("opening the map took %1 MiB").arg(grew)));
    }

    // A part that cannot be read is left out of its topic and nothing else
    // changes; one message after loading says how many, and that saving
    // leaves them out.
    void damagedPartDropped_data()
    {
        // The column lost is the exact piece that must disappear from the text of Parts, with its
        // leading separator, and named is the line by which the message must identify the part.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("lost");
        QTest::addColumn<QString>("named");
        const QString root = QStringLiteral("of the topic \"Topic Root\" (id RootRootRootRootRoot01)");
        const QString child = QStringLiteral("of the topic \"Topic Chil\" (id ChildChildChildChildC01)");
        QTest::newRow("picture header claims 100000x100000")
            << PartsMap({ "images/pic", TDamage::Replaced, BmpHeader(100000, 100000) }) << " | picture 4x3"
            << QStringLiteral("the picture ") + root;
        QTest::newRow("truncated picture") << PartsMap({ "images/pic", TDamage::Truncated })
                                           << " | picture 4x3" << QStringLiteral("the picture ") + root;
        QTest::newRow("picture entry missing") << PartsMap({ "images/pic2", TDamage::Missing })
                                               << " | picture 5x5" << QStringLiteral("the picture ") + child;
        QTest::newRow("picture with a chunk claiming 1.8 GB")
            << PartsMap({ "images/pic2", TDamage::Replaced, LyingPng() }) << " | picture 5x5"
            << QStringLiteral("the picture ") + child;
        QTest::newRow("picture of no known format")
            << PartsMap({ "images/pic2", TDamage::Replaced, "not a picture" }) << " | picture 5x5"
            << QStringLiteral("the picture ") + child;
        // The icon itself stays with its name; what goes is the picture, and with it the size that
        // Parts prints after the name.
        QTest::newRow("icon picture damaged") << PartsMap({ "icons/ico", TDamage::Crc }) << " 2x2"
                                              << QStringLiteral("the icon picture ") + root;
        QTest::newRow("notes entry missing")
            << PartsMap({ "notes/n1", TDamage::Missing }) << " | notes {\\rtf1 root} root notes"
            << QStringLiteral("the notes ") + root;
        QTest::newRow("notes entry with a wrong CRC")
            << PartsMap({ "notes/n2", TDamage::Crc }) << " | notes {\\rtf1 child} child notes"
            << QStringLiteral("the notes ") + child;
        QTest::newRow("document entry missing")
            << PartsMap({ "Docs/d1.xml", TDamage::Missing }) << " | document <rvxml>doc</rvxml>"
            << QStringLiteral("the document ") + root;
        QTest::newRow("document that does not inflate")
            << PartsMap({ "Docs/d1.xml", TDamage::Inflate }) << " | document <rvxml>doc</rvxml>"
            << QStringLiteral("the document ") + root;
        QTest::newRow("attachment entry missing")
            << PartsMap({ "Attachments/a1", TDamage::Missing }) << " | attachment a.txt first attachment"
            << QStringLiteral("the attachment ") + root;
        QTest::newRow("attachment with a wrong CRC")
            << PartsMap({ "Attachments/a2", TDamage::Crc }) << " | attachment b.txt second attachment"
            << QStringLiteral("the attachment ") + root;
        // The styles belong to no topic, so the message names the map instead. The label "styles "
        // is not part of the lost text, since Parts prints it in any case.
        QTest::newRow("document styles damaged")
            << PartsMap({ "DocStyles.ini", TDamage::Crc }) << "[MindMapScopeDocStyles] Name0=Normal"
            << "the document styles (DocStyles.ini) of the map";
    }
    void damagedPartDropped()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, lost);
        QFETCH(QString, named);
        const QString whole = Parts(Load(PartsMap()).get());
        QVERIFY(FUi.Messages.isEmpty());
        // Makes sure that the piece occurs in the undamaged map. Otherwise removing it would
        // change nothing, and a load that lost nothing would pass the next comparison.
        QVERIFY2(whole.contains(lost), qPrintable(whole));

        TmmXmlStorer storer;
        TMindMap map(true, false);
        storer.ReadMapBytes(&map, file, QStringLiteral("x.vbrk"), QString(), false);
        // The copy is needed because remove changes the string in place. Equality of the whole
        // text proves that no other part of either topic was touched.
        QCOMPARE(Parts(&map), QString(whole).remove(lost));
        QCOMPARE(storer.LastLoadReport().DroppedParts, 1);
        QCOMPARE(FUi.Messages.size(), 1);
        QVERIFY2(FUi.Messages[0].Text.contains(QStringLiteral("x.vbrk")), qPrintable(FUi.Messages[0].Text));
        QVERIFY(FUi.Messages[0].Text.contains(QStringLiteral("1 part(s)")));
        QVERIFY(FUi.Messages[0].Text.contains(QStringLiteral("Saving the map leaves them out")));
        // The part stands on a line of its own, either followed by another line or at the very
        // end. Checking both ends keeps a longer name from passing for this one.
        QVERIFY2(FUi.Messages[0].Text.contains(QStringLiteral("\n  - ") + named + u'\n')
                || FUi.Messages[0].Text.endsWith(QStringLiteral("\n  - ") + named),
            qPrintable(FUi.Messages[0].Text));
        // Reading from bytes leaves the map unmodified even with a part lost. Marking it as
        // changed is done by LoadFromFile, which mapChangedByTheLoadCountsAsModified tests.
        QCOMPARE(map.GetStatus(), dsUnmodified);
    }

    // An absurd but finite value is brought into the program's range, with
    // the same one message; the parts stay.
    void absurdValueClamped_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("named");
        const QString root = QStringLiteral(" in the topic \"Topic Root\" (id RootRootRootRootRoot01)");
        const QString picture = QStringLiteral("attributes \"ImageWidth\" and \"ImageHeight\" of element "
                                               "\"TopicImage\"")
            + root;
        // The limit is 1,000,000. QString::number prints six significant digits by default, so
        // that appears as 1e+06, while 100,000 is printed in full.
        QTest::newRow("page width 1e9") << PartsMap({}, {}, { { "PageWidth", "1000000000" } }) << "page width"
                                        << "1e+06"
                                        << "attribute \"PageWidth\" of element \"MindMap\"";
        QTest::newRow("font size 100000")
            << PartsMap({}, { { "FontSize", "100000" } }) << "font size"
            << "1638" << QStringLiteral("attribute \"FontSize\" of element \"Topic\"") + root;
        // A picture is shown no larger than the largest page (100 inches, 96
        // pixels an inch here) and than 2048 x 2048 pixels, in its proportions.
        QTest::newRow("picture shown 1e6 wide")
            << PartsMap({}, {}, {}, { { "ImageWidth", "1000000" } }) << "picture size"
            << "9600x1" << picture;
        // The page limit alone would give 9600x9600, or 92,160,000 pixels. The limit of 2048 x
        // 2048 = 4,194,304 pixels then brings it down to 2048 on each side.
        QTest::newRow("picture shown 1e6 by 1e6")
            << PartsMap({}, {}, {}, { { "ImageWidth", "1000000" }, { "ImageHeight", "1000000" } })
            << "picture size"
            << "2048x2048" << picture;
        // Both sides are within 9600, but 27,000,000 pixels are too many. The factor is the square
        // root of 4,194,304 / 27,000,000, about 0.3941, which gives 3547.2 and 1182.4, cut to
        // 3547x1182.
        QTest::newRow("picture shown 9000 by 3000")
            << PartsMap({}, {}, {}, { { "ImageWidth", "9000" }, { "ImageHeight", "3000" } }) << "picture size"
            << "3547x1182" << picture;
        // A negative width becomes 0 and the height keeps its 30, as there is no proportion to
        // scale by.
        QTest::newRow("picture shown -5 wide")
            << PartsMap({}, {}, {}, { { "ImageWidth", "-5" } }) << "picture size"
            << "0x30" << picture;
        QTest::newRow("zoom 0") << PartsMap({}, {}, { { "ZoomRate", "0" } }) << "zoom"
                                << "0.1"
                                << "attribute \"ZoomRate\" of element \"MindMap\"";
        QTest::newRow("topic width 1e30")
            << PartsMap({}, { { "Width", "1E30" } }) << "root width"
            << "1e+06" << QStringLiteral("attribute \"Width\" of element \"Topic\"") + root;
        QTest::newRow("topic margin 1e16")
            << PartsMap({}, { { "Margin", "1.04E16" } }) << "root margin"
            << "100000" << QStringLiteral("attribute \"Margin\" of element \"Topic\"") + root;
    }
    void absurdValueClamped()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, probe);
        QFETCH(QString, value);
        QFETCH(QString, named);
        const QString whole = Parts(Load(PartsMap()).get());
        TmmXmlStorer storer;
        TMindMap map(true, false);
        storer.ReadMapBytes(&map, file, QStringLiteral("x.vbrk"), QString(), true);
        TmmTopic* root = map.GetRootTopic();
        QString got;
        // The probe picks the one value to read back from the map. A name that none of the
        // branches knows leaves got empty, which equals no expected value, so a misspelled probe
        // fails.
        if (probe == QLatin1String("page width"))
            got = QString::number(map.GetPageWidth());
        else if (probe == QLatin1String("font size"))
            got = QString::number(root->GetFont()->GetSize());
        else if (probe == QLatin1String("picture size"))
            got = QStringLiteral("%1x%2").arg(root->GetImage()->Width()).arg(root->GetImage()->Height());
        else if (probe == QLatin1String("zoom"))
            got = QString::number(map.GetZoomRate());
        else if (probe == QLatin1String("root width"))
            got = QString::number(root->GetWidth());
        else if (probe == QLatin1String("root margin"))
            got = QString::number(root->GetMargin());
        QCOMPARE(got, value);
        // Every part stays.
        QCOMPARE(Parts(&map), whole);
        QCOMPARE(storer.LastLoadReport().ClampedValues, 1);
        QCOMPARE(storer.LastLoadReport().DroppedParts, 0);
        // The undamaged map loaded first shares the same message list, so this also proves that it
        // gave no message.
        QCOMPARE(FUi.Messages.size(), 1);
        QVERIFY2(
            FUi.Messages[0].Text.contains(QStringLiteral("1 value(s)")), qPrintable(FUi.Messages[0].Text));
        QVERIFY2(FUi.Messages[0].Text.endsWith(QStringLiteral("\n  - ") + named),
            qPrintable(FUi.Messages[0].Text));
    }

    // A relationship line's value brought into range is named with its line.
    void relationshipLineValueNamesItsLine()
    {
        // Only FontSize is out of range. The caption is escaped twice: XML turns &amp;nbsp; into
        // &nbsp;, and the message must show that as a blank, "why not", and not as the raw entity.
        const QString line = QStringLiteral(
            "<ExtraLink ObjId=\"LineLineLineLineLine01\" StartCap=\"18\" EndCap=\"20\" Color=\"0\" "
            "DashStyle=\"2\" Width=\"1\" LinkType=\"3\" Caption=\"why&amp;nbsp;not\" "
            "SourceGlyphObjId=\"RootRootRootRootRoot01\" TargetGlyphObjId=\"ChildChildChildChildC01\" "
            "FontName=\"a\" FontColor=\"0\" FontCharset=\"1\" FontSize=\"100000\" FontPitch=\"0\" "
            "FontStyle=\"\" SourcePointX=\"0\" SourcePointY=\"0\" TargetPointX=\"1\" TargetPointY=\"1\" "
            "SourceCtrlPointX=\"0\" SourceCtrlPointY=\"0\" TargetCtrlPointX=\"0\" TargetCtrlPointY=\"0\"/>");
        TmmXmlStorer storer;
        TMindMap map(true, false);
        storer.ReadMapBytes(
            &map, MapArchive(SimpleMapXml({}, {}, {}, line)), QStringLiteral("x.vbrk"), QString(), true);
        QCOMPARE(storer.LastLoadReport().ClampedValues, 1);
        QCOMPARE(FUi.Messages.size(), 1);
        QVERIFY2(FUi.Messages[0].Text.endsWith(QStringLiteral(
                     "\n  - attribute \"FontSize\" of element \"ExtraLink\" in the relationship "
                     "line \"why not\" (id LineLineLineLineLine01)")),
            qPrintable(FUi.Messages[0].Text));
    }

    // Opened, a map the load had to change (a part left out, a value brought
    // into range) says so and counts as modified, so that closing it asks;
    // one read as stored does not.
    void mapChangedByTheLoadCountsAsModified_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("changed");
        QTest::newRow("read as stored") << PartsMap() << false;
        QTest::newRow("a part left out") << PartsMap({ "notes/n1", TDamage::Missing }) << true;
        QTest::newRow("a value brought into range") << PartsMap({}, { { "FontSize", "100000" } }) << true;
    }
    void mapChangedByTheLoadCountsAsModified()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, changed);
        QTemporaryDir dir;
        // LoadFromFile takes a path, so the bytes go through a real file here. The path also
        // appears in the message expected below.
        const QString path = dir.filePath(QStringLiteral("opened.vbrk"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        // Closing writes out what is still buffered; the map would otherwise be opened from an
        // incomplete file.
        f.close();
        std::unique_ptr<TMindMap> map = TmmXmlStorer().LoadFromFile(path, QString());
        QVERIFY(map);
        QCOMPARE(map->GetStatus(), changed ? dsModified : dsUnmodified);
        // Message and status go together: a map that was read as stored gives neither.
        QCOMPARE(FUi.Messages.size(), changed ? 1 : 0);
        if (changed)
            QVERIFY2(FUi.Messages[0].Text.startsWith(QStringLiteral(
                         "The map %1 was opened and is marked as changed: not all of it could be "
                         "read as it was stored, and saving it stores it as it was read:")
                                                         .arg(path)),
                qPrintable(FUi.Messages[0].Text));
    }

    // Many values brought into range: the notice names the first ten, in the
    // order of the file, and counts the others.
    void noticeNamesTheFirstValues()
    {
        // Eleven values of the root and the zoom of the map are out of range, twelve in all. The
        // values 1E30 are finite, so they are clamped and not refused.
        const QByteArray file = PartsMap({},
            { { "Left", "1E30" }, { "Top", "1E30" }, { "Width", "1E30" }, { "Height", "1E30" },
                { "Margin", "1E30" }, { "FrameWidth", "1E30" }, { "FontSize", "100000" },
                { "ExtraParentSpacing", "1E30" }, { "ExtraSiblingSpacing", "1E30" }, { "TextWidth", "1E30" },
                { "TextHeight", "1E30" } },
            { { "ZoomRate", "0" } });
        TmmXmlStorer storer;
        TMindMap map(true, false);
        storer.ReadMapBytes(&map, file, QStringLiteral("x.vbrk"), QString(), false);
        QCOMPARE(storer.LastLoadReport().ClampedValues, 12);
        QCOMPARE(FUi.Messages.size(), 1);
        const QString text = FUi.Messages[0].Text;
        const QString root = QStringLiteral("\" of element \"Topic\" in the topic \"Topic Root\" (id "
                                            "RootRootRootRootRoot01)");
        const QStringList lines = text.split(u'\n');
        // Needs at least one line of text above the list, and also keeps the start position in the
        // next statement above zero.
        QVERIFY2(lines.size() > 11, qPrintable(text));
        // Ten names and a closing line make the last eleven lines. The list does not follow the
        // order in which the overrides are passed above. ExtraSiblingSpacing and ZoomRate are not
        // named and make up the "2 more".
        QCOMPARE(lines.mid(lines.size() - 11),
            (QStringList { QStringLiteral("  - attribute \"FontSize") + root,
                QStringLiteral("  - attribute \"FrameWidth") + root,
                QStringLiteral("  - attribute \"Left") + root, QStringLiteral("  - attribute \"Top") + root,
                QStringLiteral("  - attribute \"Width") + root,
                QStringLiteral("  - attribute \"Height") + root,
                QStringLiteral("  - attribute \"Margin") + root,
                QStringLiteral("  - attribute \"TextWidth") + root,
                QStringLiteral("  - attribute \"TextHeight") + root,
                QStringLiteral("  - attribute \"ExtraParentSpacing") + root,
                QStringLiteral("  ... and 2 more") }));
    }

    // Pictures are decoded as their entries are read; a topic that names
    // one takes it by name, whichever topic named it first, and a picture that
    // cannot be decoded costs every topic that names it.
    void pictureNamedByTwoTopics_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("rootPicture");
        QTest::addColumn<int>("dropped");
        // The root's picture name is changed to the child's, so both topics refer to images/pic2
        // and the entry images/pic is named by nobody.
        QTest::newRow("sound") << PartsMap({}, {}, {}, { { "Image", "pic2" } }) << " | picture 5x5" << 0;
        // One damaged entry counts as two dropped parts, because the count goes by the topics that
        // lose a picture and not by the entries that are bad.
        QTest::newRow("damaged") << PartsMap(
            { "images/pic2", TDamage::Truncated }, {}, {}, { { "Image", "pic2" } })
                                 << "" << 2;
    }
    void pictureNamedByTwoTopics()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, rootPicture);
        QFETCH(int, dropped);
        TmmXmlStorer storer;
        TMindMap map(true, false);
        storer.ReadMapBytes(&map, file, QStringLiteral("x.vbrk"), QString(), false);
        QCOMPARE(storer.LastLoadReport().DroppedParts, dropped);
        const QStringList lines = Parts(&map).split(u'\n');
        // Two topics and the line with the styles. The indexes used below depend on it.
        QVERIFY2(lines.size() == 3, qPrintable(lines.join(u'\n')));
        // An empty rootPicture means that the root must show no picture at all, not even the 4x3
        // one that is still in the archive.
        QCOMPARE(lines[0].contains(QStringLiteral(" | picture ")), !rootPicture.isEmpty());
        if (!rootPicture.isEmpty())
            QVERIFY2(lines[0].contains(rootPicture), qPrintable(lines[0]));
        QCOMPARE(lines[1].contains(QStringLiteral(" | picture 5x5")), dropped == 0);
    }

    // Damage of several kinds in one file: one message counts them all.
    void oneMessageForAllRepairs()
    {
        // Three repairs in one file: a missing notes entry, a font size above the limit and a zoom
        // out of range. The part and the two values are counted apart but reported together.
        QByteArray file = PartsMap(
            { "notes/n1", TDamage::Missing }, { { "FontSize", "99999" } }, { { "ZoomRate", "500" } });
        TmmXmlStorer storer;
        TMindMap map(true, false);
        storer.ReadMapBytes(&map, file, QStringLiteral("x.vbrk"), QString(), false);
        QCOMPARE(storer.LastLoadReport().DroppedParts, 1);
        QCOMPARE(storer.LastLoadReport().ClampedValues, 2);
        QCOMPARE(FUi.Messages.size(), 1);
        QVERIFY(FUi.Messages[0].Text.contains(QStringLiteral("1 part(s)")));
        QVERIFY(FUi.Messages[0].Text.contains(QStringLiteral("2 value(s)")));
    }
};

// The class is declared with Q_OBJECT in a source file, so the output of moc has to be included
// here, after the class is complete.
BRC_TEST_MAIN(TestXmlStorerHostile)
#include "tst_mmXmlStorerHostile.moc"
