// Fuzz target of the RTF reader. Beyond "no crash, no leak, no sanitizer
// report", it checks the codec's promises on every input:
//  - RtfToPlainText gives the text the reader put into the document;
//  - the writer takes whatever the reader built, and reading its output gives
//    the same text again.

#include "platform/rtf/mtRtfReader.h"
#include "platform/rtf/mtRtfUtils.h"
#include "platform/rtf/mtRtfWriter.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char* what, const QString& a, const QString& b)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz_rtf: %s\n--- expected\n%s\n--- got\n%s\n", what, qPrintable(a), qPrintable(b));
    std::abort();
}

void RunOne(const QByteArray& input)
{
    QTextDocument doc;
    TmtRtfReader::Read(input, &doc);
    const QString text = doc.toPlainText();
    Check(RtfToPlainText(input) == text, "RtfToPlainText differs from the read document", text,
        RtfToPlainText(input));
    const QByteArray written = TmtRtfWriter::Write(&doc);
    QTextDocument back;
    const TmtRtfReadResult r = TmtRtfReader::Read(written, &back);
    Check(r.Ok && !r.Damaged, "the writer's output does not read cleanly", QString(), r.Error);
    Check(back.toPlainText() == text, "write and read changes the text", text, back.toPlainText());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_rtf";
        static char* argv[] = { name, nullptr };
        new QGuiApplication(argc, argv); // lives for the whole process
        // Image decoders complain about every broken picture; keep the output readable.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
            if (type == QtFatalMsg) {
                std::fprintf(stderr, "%s\n", qPrintable(msg));
                std::abort();
            }
        });
        // Qt builds caches (fonts, image plugins) on first use; doing that
        // before the first input keeps it out of the per-input leak check.
        RunOne(QByteArrayLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\pict\\pngblip 00}a\\par}"));
        return true;
    }();
    (void)ready;
    RunOne(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
