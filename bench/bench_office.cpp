// The Word outline split import and the PowerPoint export at their sizes:
// - a 500-page Word document with 2,000 headings (three levels, five body
//   paragraphs each, a table in every tenth section, fifty pictures) read,
//   split and put into a map as topics with their documents (target: 2 s);
//   reading alone and splitting alone are measured too;
// - the presentation of a generated 10,000-topic map, with the picture of
//   its top (target: 3 s).

#include "BenchMain.h"
#include "MapGenerator.h"

#include "controller/SplitMsWordImporterU.h"
#include "export/mtDocxWriterU.h"
#include "export/office/ExportPPTForm.h"
#include "storage/docx/mmDocxReaderU.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <memory>
#include <vector>

namespace {

QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

// The 500-page document, written once by the program's Word writer.
const QString& BigDocx()
{
    static const QString file = [] {
        QTextDocument doc;
        QTextCursor c(&doc);
        const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog while the project "
                                             "plan grows one section at a time. ");
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("p.png")), picture);
        for (int h = 0; h < 2000; ++h) {
            QTextBlockFormat head;
            head.setHeadingLevel(h % 4 == 0 ? 1 : (h % 4 == 3 ? 3 : 2));
            if (h > 0)
                c.insertBlock(head);
            else
                c.setBlockFormat(head);
            c.insertText(QStringLiteral("Section %1 of the plan").arg(h + 1));
            for (int p = 0; p < 5; ++p) {
                c.insertBlock(QTextBlockFormat());
                c.insertText(words.repeated(3));
            }
            if (h % 10 == 0) {
                c.insertBlock(QTextBlockFormat());
                QTextTable* t = c.insertTable(3, 3);
                for (int r = 0; r < 3; ++r)
                    for (int col = 0; col < 3; ++col)
                        t->cellAt(r, col).firstCursorPosition().insertText(
                            QStringLiteral("cell %1").arg(r * 3 + col));
                c.movePosition(QTextCursor::End);
            }
            if (h % 40 == 0) {
                c.insertBlock(QTextBlockFormat());
                QTextImageFormat img;
                img.setName(QStringLiteral("p.png"));
                c.insertImage(img);
            }
        }
        const QString name = Dir().filePath(QStringLiteral("big.docx"));
        MmWriteDocx(doc, name);
        return name;
    }();
    return file;
}

void BM_ReadDocx(benchmark::State& state)
{
    BigDocx();
    for (auto _ : state) {
        const TmmDocxDocument doc = TmmDocxReader::ReadFile(BigDocx());
        benchmark::DoNotOptimize(doc.Blocks.size());
        state.counters["paragraphs"] = double(doc.Blocks.size());
    }
    state.counters["MB"] = double(QFileInfo(BigDocx()).size()) / 1e6;
}

void BM_SplitTree(benchmark::State& state)
{
    const TmmDocxDocument doc = TmmDocxReader::ReadFile(BigDocx());
    for (auto _ : state) {
        QString error;
        benchmark::DoNotOptimize(TSplitMsWordImporter::BuildSplitTree(doc, error));
    }
}

// The whole import: read, split, every piece's document, the topics into a map.
void BM_ImportSplitDocx(benchmark::State& state)
{
    BigDocx();
    // One fresh map per iteration, made before the clock runs.
    std::vector<std::unique_ptr<TMindMap>> maps;
    for (int i = 0; i < int(state.max_iterations); ++i) {
        auto map = std::make_unique<TMindMap>(true, true);
        TmtUpdateScope scope(map.get());
        map->AddRootTopic()->SetShapeText(QStringLiteral("Plan"));
        maps.push_back(std::move(map));
    }
    size_t next = 0;
    for (auto _ : state) {
        TMindMap& map = *maps[next++];
        QString error;
        TmtUpdateScope scope(&map);
        TSplitMsWordImporter importer(&map);
        importer.Import(BigDocx(), map.GetRootTopic(), {}, error, nullptr);
    }
    state.counters["main topics"] = double(maps.front()->GetRootTopic()->GetChildCount(false));
}

void BM_ExportPptx(benchmark::State& state)
{
    static std::unique_ptr<TMindMap> map = brc::bench::GenerateBalancedMap(10000, 4);
    const QString file = Dir().filePath(QStringLiteral("map.pptx"));
    for (auto _ : state)
        TfrmExportPPT::WritePresentation(map.get(), 1.5f, file);
    state.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
}

// The phases of the presentation: the picture of the top (a copy of the
// map folded and drawn), and the slides laid out with their text measured.
void BM_PptxPicture(benchmark::State& state)
{
    static std::unique_ptr<TMindMap> map = brc::bench::GenerateBalancedMap(10000, 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(TfrmExportPPT::TopOfTreePicture(map.get(), 1.5f));
}

} // namespace

BENCHMARK(BM_ReadDocx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SplitTree)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportSplitDocx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportPptx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PptxPicture)->Unit(benchmark::kMillisecond)->Iterations(3);

BRC_BENCH_MAIN()
