// Fuzz target of the map file reader. The first byte chooses what the rest is:
//  - 'X': the text of "mindmap.xml", put alone into a stored archive, so that
//    the XML parser and the element reader get the mutations;
//  - anything else: a whole map file, for the archive layer and all above it.
// Every input must load or fail with the reader's exception, never crash, hang
// or leak. A map that loads must also survive the writer: writing it, reading
// the result back (with every part) and writing that again must give the same
// file apart from the ids that every save gives the parts.

#include "storage/mmXmlStorerU.h"

#if __has_include("model/map/TMindMap.h")

#include "model/map/TMindMap.h"
#include "platform/mtExceptions.h"

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>
#include <zlib.h>

namespace {

void Put16(QByteArray& b, uint32_t v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void Put32(QByteArray& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// One stored entry "mindmap.xml" holding aXml.
QByteArray ArchiveOf(const QByteArray& aXml)
{
    const QByteArray name("mindmap.xml");
    const uint32_t crc
        = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(aXml.constData()), uInt(aXml.size())));
    QByteArray z;
    Put32(z, 0x04034b50);
    Put16(z, 20);
    Put16(z, 0);
    Put16(z, 0);
    Put32(z, 0);
    Put32(z, crc);
    Put32(z, uint32_t(aXml.size()));
    Put32(z, uint32_t(aXml.size()));
    Put16(z, uint32_t(name.size()));
    Put16(z, 0);
    z += name + aXml;
    const uint32_t cd = uint32_t(z.size());
    Put32(z, 0x02014b50);
    Put16(z, 20);
    Put16(z, 20);
    Put16(z, 0);
    Put16(z, 0);
    Put32(z, 0);
    Put32(z, crc);
    Put32(z, uint32_t(aXml.size()));
    Put32(z, uint32_t(aXml.size()));
    Put16(z, uint32_t(name.size()));
    for (int i = 0; i < 4; ++i)
        Put16(z, 0);
    Put32(z, 0);
    Put32(z, 0);
    z += name;
    const uint32_t cdSize = uint32_t(z.size()) - cd;
    Put32(z, 0x06054b50);
    Put32(z, 0);
    Put16(z, 1);
    Put16(z, 1);
    Put32(z, cdSize);
    Put32(z, cd);
    Put16(z, 0);
    return z;
}

// The entries of a map file: name (the folder of a part, whose id is new at
// every save) and bytes, "mindmap.xml" with the part ids masked.
std::vector<std::pair<QByteArray, QByteArray>> Entries(const QString& aFile)
{
    TmmZipReader r;
    r.OpenFile(aFile);
    std::vector<std::pair<QByteArray, QByteArray>> out;
    for (int64_t i = 0; i < r.Count(); ++i) {
        const QByteArray name = r.EntryName(i).toUtf8();
        QByteArray data = r.Extract(i);
        if (name == "mindmap.xml") {
            for (const QByteArray& attr : { QByteArray(" Image=\""), QByteArray(" Icon=\""),
                     QByteArray(" ExtraNotes=\""), QByteArray(" FileName=\""), QByteArray(" Attach=\"") }) {
                for (qsizetype at = data.indexOf(attr); at >= 0; at = data.indexOf(attr, at + 1)) {
                    const qsizetype from = at + attr.size();
                    const qsizetype to = data.indexOf('"', from);
                    if (to > from)
                        data.replace(from, to - from, "#");
                }
            }
        }
        out.emplace_back(name.contains('/') ? name.left(name.indexOf('/')) : name, data);
    }
    return out;
}

[[noreturn]] void Fail(const char* aWhat, const QString& aDetail = {})
{
    std::fprintf(stderr, "fuzz_mapreader: %s %s\n", aWhat, qPrintable(aDetail));
    std::abort();
}

void RunOne(const QByteArray& aInput, const QString& aFirst, const QString& aSecond)
{
    const QByteArray archive = !aInput.isEmpty() && aInput[0] == 'X' ? ArchiveOf(aInput.mid(1)) : aInput;
    TMindMap map(true, false);
    TmmXmlStorer storer;
    storer.SetShowAlerts(false);
    try {
        storer.ReadMapBytes(&map, archive, QStringLiteral("fuzz.vbrk"), QString(), false);
    } catch (const Exception&) {
        return; // a refused file: fine
    }
    // A map that loaded must save, load again as it was saved and save alike.
    try {
        storer.WriteMapFile(&map, aFirst);
        TMindMap back(true, false);
        storer.ReadMapFile(&back, aFirst, QString(), false);
        // Every part the writer wrote reads back. (A value brought into range
        // once may be brought into range again: the layout makes the sizes
        // and places of a map with absurd values anew on every load.)
        if (storer.LastLoadReport().DroppedParts != 0)
            Fail("a saved map loses parts when read back");
        storer.WriteMapFile(&back, aSecond);
    } catch (const Exception& e) {
        Fail("a loaded map does not save and load again:", e.Message());
    }
    const auto first = Entries(aFirst);
    const auto second = Entries(aSecond);
    if (first.size() != second.size())
        Fail("a map saved, loaded and saved again has other entries");
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i] == second[i])
            continue;
        const QByteArray& a = first[i].second;
        const QByteArray& b = second[i].second;
        qsizetype at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        Fail("a map saved, loaded and saved again differs:",
            QString::fromUtf8(first[i].first + ": " + a.mid(std::max<qsizetype>(0, at - 80), 160)
                + "\n  now: " + b.mid(std::max<qsizetype>(0, at - 80), 160)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir* dir = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_mapreader";
        static char* argv[] = { name, nullptr };
        new QGuiApplication(argc, argv); // lives for the whole process
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
            if (type == QtFatalMsg) {
                std::fprintf(stderr, "%s\n", qPrintable(msg));
                std::abort();
            }
        });
        // Fonts and other caches are built before the first input, outside the leak check.
        TMindMap warm(true, true);
        return new QTemporaryDir(QDir::tempPath() + QStringLiteral("/fuzz_mapreader-XXXXXX"));
    }();
    RunOne(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
        dir->filePath(QStringLiteral("first.vbrk")), dir->filePath(QStringLiteral("second.vbrk")));
    return 0;
}

#else

#include <cstddef>
#include <cstdint>

// The map model is not built yet: nothing to read into.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }

#endif
