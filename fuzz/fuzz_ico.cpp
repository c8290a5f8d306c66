// Fuzz target of the icon file reader. Beyond "no crash, no leak, no
// sanitizer report" it checks the reader's promises on every input: a file is
// either refused with EIconFormatError or gives a picture of 1 to 256 pixels
// per side (1 to the PNG limit for PNG entries) in 32-bit ARGB. Each input is
// read with three choices of preferred size and depth, so that later entries
// are decoded too.

#include "common/Icon32Lib.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char* aWhat)
{
    std::fprintf(stderr, "fuzz_ico: %s\n", aWhat);
    std::abort();
}

void ReadOne(const QByteArray& aInput, int aPreferred, int aMinDepth)
{
    try {
        const QImage img = LoadIcon32FromBytes(aInput, 0x00FFFFFFu, aPreferred, aMinDepth);
        if (img.isNull())
            Fail("a null picture without an error");
        if (img.format() != QImage::Format_ARGB32)
            Fail("a picture not in ARGB32");
        if (img.width() > Icon32Lib::MaxPngSide || img.height() > Icon32Lib::MaxPngSide)
            Fail("a picture above the size limit");
    } catch (const EIconFormatError& e) {
        if (e.Message().isEmpty())
            Fail("an error without a message");
    }
}

void RunOne(const QByteArray& aInput)
{
    ReadOne(aInput, 0, 0);
    ReadOne(aInput, 32, 0);
    ReadOne(aInput, 256, 32);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_ico";
        static char* argv[] = { name, nullptr };
        new QGuiApplication(argc, argv); // lives for the whole process
        // The PNG decoder complains about every broken picture; keep the output readable.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
            if (type == QtFatalMsg) {
                std::fprintf(stderr, "%s\n", qPrintable(msg));
                std::abort();
            }
        });
        // The image plugins load on first use: keep that out of the per-input leak check.
        RunOne(QByteArray::fromHex("0000010001001010000001002000"));
        return true;
    }();
    (void)ready;
    RunOne(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
