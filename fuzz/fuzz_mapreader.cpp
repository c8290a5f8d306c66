// Fuzz target of the map file reader. The first byte chooses what the rest is:
//  - 'X': the text of "mindmap.xml", put alone into a stored archive, so that
//    the XML parser and the element reader get the mutations;
//  - anything else: a whole map file, for the archive layer and all above it.
// Every input must load or fail with the reader's exception, never crash, hang
// or leak. A map that loads must also survive the writer: writing it and
// reading the result back must succeed (a save would fail otherwise).

#include "storage/mmXmlStorerU.h"

#if __has_include("model/TMindMap.h")

#include "model/TMindMap.h"
#include "platform/mtExceptions.h"

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

void RunOne(const QByteArray& aInput, const QString& aScratch)
{
    const QByteArray archive = !aInput.isEmpty() && aInput[0] == 'X' ? ArchiveOf(aInput.mid(1)) : aInput;
    TMindMap map(true, false);
    map.SetStatus(dsLoading);
    TmmXmlStorer storer;
    storer.SetShowAlerts(false);
    try {
        storer.ReadMapBytes(&map, archive, QStringLiteral("fuzz.vbrk"), QString(), false);
    } catch (const Exception&) {
        return; // a refused file: fine
    }
    // A map that loaded must save and load again.
    try {
        storer.WriteMapFile(&map, aScratch);
        TMindMap back(true, false);
        back.SetStatus(dsLoading);
        storer.ReadMapFile(&back, aScratch, QString(), true);
    } catch (const Exception& e) {
        std::fprintf(stderr, "fuzz_mapreader: a loaded map does not save and load again: %s\n",
            qPrintable(e.Message()));
        std::abort();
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
        dir->filePath(QStringLiteral("out.vbrk")));
    return 0;
}

#else

#include <cstddef>
#include <cstdint>

// The map model is not built yet: nothing to read into.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }

#endif
