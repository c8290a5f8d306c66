// Reads a map file with the storage reader and prints its topic tree as
// "caption(child,child(...))". With --shape the captions are printed as "*";
// with an expected text as the last argument the exit code says whether the
// printed tree equals it (0: equal, 1: different, 2: unreadable).

#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "storage/mmXmlStorerU.h"

#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <exception>

namespace {

QString Tree(const TmmTopic* aTopic, bool aShape)
{
    QString s = aShape ? QStringLiteral("*") : aTopic->GetText().join(QLatin1Char(' ')).trimmed();
    QStringList kids;
    for (const TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling())
        kids << Tree(c, aShape);
    if (!kids.isEmpty())
        s += QLatin1Char('(') + kids.join(QLatin1Char(',')) + QLatin1Char(')');
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool shape = args.removeAll(QStringLiteral("--shape")) > 0;
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: brc_e2e_check [--shape] map.vbrk [expected-tree]\n");
        return 2;
    }
    try {
        TmmXmlStorer storer;
        const std::unique_ptr<TMindMap> map = storer.LoadFromFile(args.at(0), QString());
        if (!map || !map->GetRootTopic()) {
            std::fprintf(stderr, "no map in %s\n", qPrintable(args.at(0)));
            return 2;
        }
        const QString tree = Tree(map->GetRootTopic(), shape);
        std::printf("%s\n", qPrintable(tree));
        return args.size() > 1 && tree != args.at(1) ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unreadable: %s\n", e.what());
        return 2;
    } catch (...) {
        std::fprintf(stderr, "unreadable\n");
        return 2;
    }
}
