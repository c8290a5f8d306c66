// Word documents made to cost much from little, through the Word outline
// import's first stage (read and split, as the command runs it on its worker
// thread); each must be refused quickly and small. Budget: under 3 s and
// 300 MiB for a file under 100 KB. Run one at a time to read its peak
// memory: bench_wordimport_bombs --benchmark_filter=<name>.
// - BM_TwoMillionParagraphs: 2,000,000 empty paragraphs (about 380 KB);
// - BM_UnderCapParagraphs: the most empty paragraphs the reader reads, in
//   under 100 KB;
// - BM_FourHundredThousandHeadings: 400,000 headings side by side (about 110 KB);
// - BM_TwoGiBDocumentPart: a document part that declares 2 GiB.

#include "BenchMain.h"

#include "controller/SplitMsWordImporterU.h"
#include "storage/docx/mmDocxReaderU.h"
#include "storage/mmZipArchiveU.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

// A Word document whose body is aBody, with the heading styles.
QString Docx(const QString& aName, const QByteArray& aBody)
{
    const QString file = Dir().filePath(aName);
    if (QFileInfo::exists(file))
        return file;
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const QByteArray w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    QByteArray styles;
    for (int level = 1; level <= 9; ++level)
        styles += "<w:style w:type=\"paragraph\" w:styleId=\"Heading" + QByteArray::number(level)
            + "\"><w:name w:val=\"heading " + QByteArray::number(level) + "\"/></w:style>";
    TmmZipWriter zip;
    zip.AddEntry(QStringLiteral("[Content_Types].xml"),
        decl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    zip.AddEntry(QStringLiteral("_rels/.rels"),
        decl
            + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\""
            + rel + "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    zip.AddEntry(QStringLiteral("word/_rels/document.xml.rels"),
        decl
            + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rIdS\" Type=\""
            + rel + "styles\" Target=\"styles.xml\"/></Relationships>");
    zip.AddEntry(QStringLiteral("word/styles.xml"), decl + "<w:styles " + w + ">" + styles + "</w:styles>");
    zip.AddEntry(QStringLiteral("word/document.xml"),
        decl + "<w:document " + w + "><w:body>" + aBody + "</w:body></w:document>");
    zip.Commit(file);
    std::printf("%s: %lld bytes\n", qPrintable(aName), static_cast<long long>(QFileInfo(file).size()));
    return file;
}

// A zip of one entry whose directory declares aSize bytes for it.
QString Declaring(const QString& aName, qint64 aSize)
{
    const QString file = Dir().filePath(aName);
    const QByteArray name = "word/document.xml";
    const QByteArray data("\x03\x00", 2);
    QByteArray z;
    const auto le16 = [&](quint16 v) {
        z.append(char(v & 0xFF));
        z.append(char(v >> 8));
    };
    const auto le32 = [&](quint32 v) {
        le16(quint16(v & 0xFFFF));
        le16(quint16(v >> 16));
    };
    z += QByteArray("PK\x03\x04", 4);
    for (quint16 v : { 20, 0, 8, 0, 0 })
        le16(v);
    le32(0);
    le32(quint32(data.size()));
    le32(quint32(aSize));
    le16(quint16(name.size()));
    le16(0);
    z += name + data;
    const qsizetype cd = z.size();
    z += QByteArray("PK\x01\x02", 4);
    for (quint16 v : { 20, 20, 0, 8, 0, 0 })
        le16(v);
    le32(0);
    le32(quint32(data.size()));
    le32(quint32(aSize));
    le16(quint16(name.size()));
    for (quint16 v : { 0, 0, 0, 0 })
        le16(v);
    le32(0);
    le32(0);
    z += name;
    const qsizetype cdSize = z.size() - cd;
    z += QByteArray("PK\x05\x06", 4);
    for (quint16 v : { 0, 0, 1, 1 })
        le16(v);
    le32(quint32(cdSize));
    le32(quint32(cd));
    le16(0);
    QFile f(file);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(z);
    return file;
}

// The import's first stage on aFile; the refusal is printed once.
void Refuse(benchmark::State& state, const QString& aFile)
{
    QString shown;
    for (auto _ : state) {
        QString error;
        try {
            const auto plan = TSplitMsWordImporter::Prepare(aFile, TSplitDestination(), error);
            error = plan ? QStringLiteral("accepted!") : error;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        shown = error;
    }
    std::printf("%s\n", qPrintable(shown));
}

void BM_TwoMillionParagraphs(benchmark::State& state)
{
    Refuse(state, Docx(QStringLiteral("paras.docx"), QByteArray("<w:p/>").repeated(2000000)));
}
BENCHMARK(BM_TwoMillionParagraphs)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnderCapParagraphs(benchmark::State& state)
{
    const QByteArray heading = "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr></w:p>";
    Refuse(state,
        Docx(QStringLiteral("under-cap.docx"),
            heading + QByteArray("<w:p/>").repeated(TmmDocxLimits::MaxBlocks - 1)));
}
BENCHMARK(BM_UnderCapParagraphs)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FourHundredThousandHeadings(benchmark::State& state)
{
    Refuse(state,
        Docx(QStringLiteral("headings.docx"),
            QByteArray("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>H</w:t></w:r></w:p>")
                .repeated(400000)));
}
BENCHMARK(BM_FourHundredThousandHeadings)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TwoGiBDocumentPart(benchmark::State& state)
{
    Refuse(state, Declaring(QStringLiteral("huge.docx"), 1LL << 31));
}
BENCHMARK(BM_TwoGiBDocumentPart)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BRC_BENCH_MAIN()
