// Time and memory of inputs made to cost gigabytes or minutes, each case with
// its own peak ("peak MiB": the process's resident peak while the case ran,
// the kernel's peak reset before it; run a case alone to read the whole
// process's figure):
//
//  - map files: a map of a 10,000-level chain as the program saves it
//    ("DeepChain"), and each hostile map file of the fuzz seed corpus
//    (tests/data/fuzz_mapreader, "HostileMap/<file>"). Target: every file
//    under 100 KB read within 3 s and 300 MiB, or refused.
//  - language files: the language folder listed at start with a 16 MB
//    "*.lng" file lying there ("LanguageScan"), and a switch to a language
//    whose file holds a 1.9 MB caption ("LanguageSwitchLongText"). Targets:
//    the scan reads no more of a file than its heading; the switch leaves the
//    long text out.
//  - the REST client against a loopback server: a result table of 16 MiB
//    ("RestTable16MiB", "rows" -1 when refused; "x answer" is the peak over
//    the answer's size), an
//    error text of 15 MB ("RestErrorText15MB"), a gzip bomb ("RestGzipBomb")
//    and a redirect loop ("RestRedirectLoop"). Targets: memory a small
//    multiple of the answer, the bomb and the loop failing at once.

#include "BenchMain.h"

#include "BrcLoopbackHttp.h"

#include "kz/KzLanguageManagerU.h"
#include "kz/rest/KzHttpTransportU.h"
#include "kz/rest/KzMormotUtils.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "shell/mtLanguageU.h"
#include "storage/mmXmlStorerU.h"
#include "storage/mmZipArchiveU.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <malloc.h>
#include <zlib.h>

#ifndef BRC_TEST_DATA_DIR
#error "BRC_TEST_DATA_DIR names tests/data"
#endif

namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point aStart)
{
    return std::chrono::duration<double>(TClock::now() - aStart).count();
}

// Runs aCase once per iteration with the kernel's peak reset before it;
// "s" is the slowest run, "peak MiB" the highest peak.
template <class F> void Measure(benchmark::State& state, F&& aCase)
{
    double slowest = 0;
    long peak = 0;
    for (auto _ : state) {
        malloc_trim(0);
        BrcResetPeakRss();
        const auto start = TClock::now();
        aCase();
        slowest = std::max(slowest, SecondsSince(start));
        peak = std::max(peak, BrcPeakRssSinceResetMiB());
    }
    state.counters["s"] = slowest;
    state.counters["peak MiB"] = double(peak);
}

// ---- map files ----------------------------------------------------------------------------

// A map whose central topic has one child, which has one child... aLevels
// levels in all, saved by the program.
QString DeepChainFile(int aLevels)
{
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("chain-%1.vbrk").arg(aLevels));
    if (QFile::exists(file))
        return file;
    TMindMap map(true, true);
    {
        TmtUpdateScope scope(&map);
        TmmTopic* parent = map.AddRootTopic();
        for (int level = 2; level <= aLevels; ++level) {
            auto* t = new TmmTopic(&map);
            t->SetShapeText(QStringLiteral("Level %1").arg(level));
            parent->InsertSubTopicBefore(t, nullptr);
            parent = t;
        }
    }
    TmmXmlStorer().SaveToFile(&map, file, 1);
    return file;
}

void BM_DeepChain(benchmark::State& state)
{
    const QString file = DeepChainFile(int(state.range(0)));
    Measure(state, [&] {
        TmmXmlStorer storer;
        storer.SetShowAlerts(false);
        std::unique_ptr<TMindMap> map = storer.LoadFromFile(file, QString());
        if (!map)
            state.SkipWithError("the chain did not load");
    });
    state.counters["file KB"] = double(QFileInfo(file).size()) / 1024;
}
BENCHMARK(BM_DeepChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

// A map of aTopics topics under the central one, each with a text of aChars
// characters on one line, saved by the program.
void BM_LongTexts(benchmark::State& state)
{
    static QTemporaryDir dir;
    const int topics = int(state.range(0));
    const int chars = int(state.range(1));
    const QString file = dir.filePath(QStringLiteral("texts-%1-%2.vbrk").arg(topics).arg(chars));
    {
        TMindMap map(true, true);
        TmtUpdateScope scope(&map);
        TmmTopic* root = map.AddRootTopic();
        for (int i = 0; i < topics; ++i) {
            auto* t = new TmmTopic(&map);
            t->SetShapeText(QString(chars, QLatin1Char('x')));
            root->InsertSubTopicBefore(t, nullptr);
        }
        TmmXmlStorer().SaveToFile(&map, file, 1);
    }
    qsizetype longest = 0;
    Measure(state, [&] {
        TmmXmlStorer storer;
        storer.SetShowAlerts(false);
        std::unique_ptr<TMindMap> map = storer.LoadFromFile(file, QString());
        for (TmtGlyph* g : *map->GetGlyphList())
            if (auto* t = dynamic_cast<TmmTopic*>(g))
                longest = std::max(longest, t->GetText().join(QString()).size());
    });
    state.counters["file KB"] = double(QFileInfo(file).size()) / 1024;
    // Texts are read whole: the longest is as long as it was written.
    state.counters["longest text"] = double(longest);
}
BENCHMARK(BM_LongTexts)
    ->Args({ 1000, 20000 })
    ->Args({ 1, 5000000 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A hostile file of the seed corpus: read (as the fuzz target does: "X"
// first means the text of mindmap.xml alone) or refused.
void HostileMap(benchmark::State& state, const QString& aFile)
{
    QFile f(aFile);
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("cannot read the file");
        return;
    }
    QByteArray bytes = f.readAll();
    if (bytes.startsWith('X')) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.vbrk"));
        TmmZipWriter zip;
        zip.AddEntry(QStringLiteral("mindmap.xml"), bytes.mid(1));
        zip.Commit(file);
        QFile packed(file);
        if (!packed.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot pack the document");
            return;
        }
        bytes = packed.readAll();
    }
    bool refused = false;
    Measure(state, [&] {
        TMindMap map(true, false);
        TmmXmlStorer storer;
        storer.SetShowAlerts(false);
        try {
            storer.ReadMapBytes(&map, bytes, QStringLiteral("hostile.vbrk"), QString(), false);
        } catch (const Exception&) {
            refused = true;
        }
    });
    state.counters["file KB"] = double(bytes.size()) / 1024;
    state.counters["refused"] = refused ? 1 : 0;
}

[[maybe_unused]] const bool HostileMapsRegistered = [] {
    const QDir dir(QStringLiteral(BRC_TEST_DATA_DIR "/fuzz_mapreader"));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        benchmark::RegisterBenchmark(
            qPrintable(QStringLiteral("HostileMap/") + name), HostileMap, dir.filePath(name))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    return true;
}();

// ---- language files -----------------------------------------------------------------------

void WriteFile(const QString& aFile, const QByteArray& aBytes)
{
    QFile f(aFile);
    if (f.open(QIODevice::WriteOnly))
        f.write(aBytes);
}

// The shipped translation, and beside it a file of 16 MB.
void BM_LanguageScan(benchmark::State& state)
{
    QTemporaryDir dir;
    QFile::copy(QStringLiteral(BRC_TEST_DATA_DIR "/../../dist/lang/zh_CN.lng"),
        dir.filePath(QStringLiteral("zh_CN.lng")));
    QByteArray big = "LANGID=1031\nLANGNAME=Deutsch\n";
    while (big.size() < 16 * 1000 * 1000)
        big += "sSomeText=" + QByteArray(200, 'x') + '\n';
    WriteFile(dir.filePath(QStringLiteral("huge.lng")), big);
    int listed = 0;
    Measure(state, [&] {
        TmtLanguages langs;
        langs.ScanLanguageFiles(dir.path());
        listed = int(langs.Languages().size());
    });
    state.counters["languages"] = listed;
}
BENCHMARK(BM_LanguageScan)->Unit(benchmark::kMillisecond)->Iterations(3);

// A language whose file holds one caption of 1.9 MB among ordinary texts.
void BM_LanguageSwitchLongText(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("de.lng"));
    WriteFile(file,
        "LANGID=1031\nLANGNAME=Deutsch\nactFileSave.Caption=" + QByteArray(1900 * 1000, 'S')
            + "\ns_SaveMapFirst=Bitte zuerst speichern\n");
    bool loaded = false;
    Measure(state, [&] { loaded = TKzLanguageManager::Instance().LoadTranslationFile(file); });
    QString caption;
    TKzLanguageManager::Instance().TryGetConstantValue(QStringLiteral("actFileSave.Caption"), caption);
    TKzLanguageManager::Instance().ClearTranslation();
    state.counters["loaded"] = loaded ? 1 : 0;
    state.counters["caption chars"] = double(caption.size());
}
BENCHMARK(BM_LanguageSwitchLongText)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the REST client ----------------------------------------------------------------------

// A client of aServer's root "api".
std::unique_ptr<TKzSqlHttpClient> ClientOf(const BrcTest::TLoopbackHttpServer& aServer)
{
    auto c = TKzSqlHttpClient::CreateClientInstanceFromUri(aServer.BaseUrl() + QStringLiteral("/api"));
    c->SetTimeoutMs(30000);
    return c;
}

// A result table of one column whose answer is 16 MiB: of small numbers (8
// million values, more than a table may hold: refused before it is parsed)
// or of texts of 15 characters (a million values, read).
void BM_RestTable16MiB(benchmark::State& state)
{
    const QByteArray value = state.range(0) == 0 ? QByteArray("7") : '"' + QByteArray(15, 'v') + '"';
    QByteArray body = "{\"fieldCount\":1,\"values\":[\"N\"";
    while (body.size() < 16 * 1024 * 1024 - value.size() - 3)
        body += ',' + value;
    body += "]}";
    BrcTest::TLoopbackHttpServer server;
    server.Handler = [&body](const BrcTest::THttpRequest&) { return BrcTest::THttpAnswer { 200, body }; };
    server.Listen();
    auto client = ClientOf(server);
    client->SetMaxAnswerBytes(16 * 1024 * 1024);
    long rows = -1;
    long before = 0;
    Measure(state, [&] {
        before = BrcCurrentRssMiB();
        const std::optional<TKzRemoteTable> t = client->ExecuteList(QStringLiteral("SELECT N FROM T"));
        rows = t ? long(t->RowCount()) : -1;
    });
    state.counters["rows"] = double(rows);
    state.counters["x answer"] = double(state.counters["peak MiB"] - double(before)) / 16.0;
}
BENCHMARK(BM_RestTable16MiB)->ArgName("texts")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RestErrorText15MB(benchmark::State& state)
{
    const QByteArray body = "{\"errorCode\":400,\"errorText\":\"" + QByteArray(15 * 1000 * 1000, 'e') + "\"}";
    BrcTest::TLoopbackHttpServer server;
    server.Handler = [&body](const BrcTest::THttpRequest&) { return BrcTest::THttpAnswer { 400, body }; };
    server.Listen();
    auto client = ClientOf(server);
    Measure(state, [&] {
        QByteArray answer;
        client->CallGet(QStringLiteral("Fails"), {}, answer);
    });
    state.counters["message chars"] = double(client->GetLastErrorCodeAndMsg().size());
}
BENCHMARK(BM_RestErrorText15MB)->Unit(benchmark::kMillisecond)->Iterations(2);

// aBytes of zeros, gzip-compressed.
QByteArray GzipOfZeros(qint64 aBytes)
{
    z_stream z {};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buf[1 << 16];
    for (qint64 left = aBytes; left >= 0;) {
        const qint64 n = std::min<qint64>(left, zeros.size());
        left -= n;
        z.next_in = reinterpret_cast<Bytef*>(zeros.data());
        z.avail_in = uInt(n);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, flush);
            out.append(buf, qsizetype(sizeof buf - z.avail_out));
        } while (z.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&z);
    return out;
}

void BM_RestGzipBomb(benchmark::State& state)
{
    const QByteArray bomb = GzipOfZeros(qint64(4) << 30);
    BrcTest::TLoopbackHttpServer server;
    server.Handler = [&bomb](const BrcTest::THttpRequest&) {
        return BrcTest::THttpAnswer { 200, bomb, "application/json", "Content-Encoding: gzip\r\n" };
    };
    server.Listen();
    auto client = ClientOf(server);
    int status = -1;
    Measure(state, [&] {
        QByteArray answer;
        status = client->CallGet(QStringLiteral("Bomb"), {}, answer);
    });
    state.counters["bomb KB"] = double(bomb.size()) / 1024;
    state.counters["status"] = status;
}
BENCHMARK(BM_RestGzipBomb)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RestRedirectLoop(benchmark::State& state)
{
    BrcTest::TLoopbackHttpServer server;
    server.MaxRequests = 1000;
    server.Handler = [&server](const BrcTest::THttpRequest&) {
        return BrcTest::THttpAnswer { 302, "", "text/plain",
            "Location: " + server.BaseUrl().toLatin1() + "/api/Loop\r\n" };
    };
    server.Listen();
    auto client = ClientOf(server);
    Measure(state, [&] {
        QByteArray answer;
        client->CallGet(QStringLiteral("Loop"), {}, answer);
    });
    state.SetLabel(client->LastFailureForPerson().toStdString());
}
BENCHMARK(BM_RestRedirectLoop)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BRC_BENCH_MAIN()
