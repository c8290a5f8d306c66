// Fuzz target of the topic-document reader. Beyond "no crash, no leak, no
// sanitizer report", it checks the codec's promises on every input:
//  - whatever the reader built, the writer stores, and the stored form reads
//    back cleanly with the same text;
//  - the stored form is a fixed point: writing what was read from it gives
//    the same bytes.

#include "storage/docxml/mmDocXmlU.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char* what, const QByteArray& a, const QByteArray& b)
{
    if (ok)
        return;
    std::fprintf(
        stderr, "fuzz_docxml: %s\n--- first\n%s\n--- then\n%s\n", what, a.constData(), b.constData());
    std::abort();
}

void RunOne(const QByteArray& input)
{
    QTextDocument doc;
    TmmDocXml::Read(input, &doc);
    const QByteArray written = TmmDocXml::Write(&doc);
    QTextDocument back;
    const TmmDocXmlReadResult r = TmmDocXml::Read(written, &back);
    Check(r.Ok, "the writer's output does not read cleanly", written, r.Error.toUtf8());
    Check(back.toPlainText() == doc.toPlainText(), "write and read changes the text",
        doc.toPlainText().toUtf8(), back.toPlainText().toUtf8());
    const QByteArray again = TmmDocXml::Write(&back);
    Check(again == written, "the stored form is not stable", written, again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_docxml";
        static char* argv[] = { name, nullptr };
        new QGuiApplication(argc, argv); // lives for the whole process
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
            if (type == QtFatalMsg) {
                std::fprintf(stderr, "%s\n", qPrintable(msg));
                std::abort();
            }
        });
        // Qt builds caches (fonts, image plugins) on first use; doing that
        // before the first input keeps it out of the per-input leak check.
        RunOne(QByteArrayLiteral("<rvxml><p><t font='Sans' size='9'>a</t><img name='1'>iVBORw0KGgo=</img></p>"
                                 "<table rows='1' cols='1'><cell r='0' c='0'><p/></cell></table></rvxml>"));
        return true;
    }();
    (void)ready;
    RunOne(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
