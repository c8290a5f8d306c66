// Fuzz target of the Word document reader. Beyond "no crash, no leak, no
// sanitizer report", it checks on every input that the reader either refuses
// the file with its own error or gives a document that:
//  - turns into rich text whole (every block), and that rich text goes
//    through the topic-document codec and reads back cleanly with the same text;
//  - splits into pieces that cover each paragraph at most once, in order.

#include "controller/SplitMsWordImporterU.h"
#include "storage/docx/mmDocxReaderU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char* what, const QString& a = QString(), const QString& b = QString())
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz_docx: %s\n--- first\n%s\n--- then\n%s\n", what, qPrintable(a), qPrintable(b));
    std::abort();
}

// The pieces in reading order must not overlap or run backwards.
void CheckPieces(const TSplitInfo& aNode, int& aLast, int aCount)
{
    for (int i = 0; i < aNode.ChildCount(); ++i) {
        const TSplitInfo* p = aNode.Child(i);
        Check(p->FContentParaStart > aLast && p->FContentParaStart <= p->FContentParaEnd
                && p->FContentParaEnd <= aCount,
            "pieces overlap or leave the document");
        aLast = p->FContentParaEnd;
        CheckPieces(*p, aLast, aCount);
    }
}

void RunOne(const QByteArray& input)
{
    TmmDocxDocument doc;
    try {
        doc = TmmDocxReader::ReadBytes(input, QStringLiteral("fuzz.docx"));
    } catch (const EmmDocxError&) {
        return;
    }
    QTextDocument text;
    QTextCursor c(&text);
    MmDocxInsertBlocks(doc, 0, int(doc.Blocks.size()) - 1, c);
    QTextDocument back;
    const TmmDocXmlReadResult r = TmmDocXml::Read(TmmDocXml::Write(&text), &back);
    Check(r.Ok, "the stored form of the document does not read cleanly", r.Error);
    Check(back.toPlainText() == text.toPlainText(), "the stored form changes the text", text.toPlainText(),
        back.toPlainText());
    QString error;
    if (const auto tree = TSplitMsWordImporter::BuildSplitTree(doc, error)) {
        int last = 0;
        CheckPieces(*tree, last, int(doc.Blocks.size()));
    } else {
        Check(!error.isEmpty(), "no split and no reason");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_docx";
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
        QTextDocument warm;
        QTextCursor c(&warm);
        c.insertText(QStringLiteral("a"));
        (void)TmmDocXml::Write(&warm);
        return true;
    }();
    (void)ready;
    RunOne(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
