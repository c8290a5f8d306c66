// Makes the sample maps the program installs ("Samples": a few small maps
// that show what a map can hold), written with the program's own model and
// map file writer, so they always open in the program they ship with.
//
//   brc_make_samples <output folder>     writes <output>/Samples/*.vbrk

#include "model/map/TMindMap.h"
#include "model/map/mtDrawingDocU.h"
#include "model/topic/TmmTopic.h"
#include "storage/mmXmlStorerU.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

namespace {

// Up to 6 branches of up to 6 sub-topics; unused places stay null.
struct TSampleNode {
    const char* Text;
    const char* Children[6];
};

struct TSampleMap {
    const char* FileName;
    const char* Root;
    TSampleNode Branches[6];
};

// clang-format off
const TSampleMap kSamples[] = {
    { "Project Plan", "Website Relaunch", {
        { "Goals", { "More visitors from search", "Faster pages", "A clear way to contact us" } },
        { "Team", { "Design: Ana", "Content: Ben", "Development: Chris" } },
        { "Phases", { "1. Research", "2. Design", "3. Build", "4. Test", "5. Launch" } },
        { "Risks", { "Content late", "Budget", "Old links break" } },
    } },
    { "Weekly Meeting", "Team Meeting\nMonday 9:00", {
        { "Last week", { "Release 2.1 shipped", "Two support issues closed" } },
        { "This week", { "Plan the autumn campaign", "Interview candidates" } },
        { "Decisions", { "Move the review to Thursdays" } },
        { "Action items", { "Ana: draft the campaign", "Ben: book the rooms", "Chris: update the budget" } },
    } },
    { "Reading Notes", "How to Take Smart Notes", {
        { "Main idea", { "Write to think", "One idea per note" } },
        { "Kinds of notes", { "Fleeting notes", "Literature notes", "Permanent notes" } },
        { "Habits", { "Read with a pen", "Link new notes to old ones", "Review weekly" } },
        { "Questions", { "How to keep notes findable?" } },
    } },
};
// clang-format on

TmmTopic* AddChild(TMindMap* aMap, TmmTopic* aParent, const char* aText)
{
    auto* t = new TmmTopic(aMap);
    aParent->InsertSubTopicBefore(t, nullptr);
    t->SetShapeText(QString::fromUtf8(aText));
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: brc_make_samples <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("Samples"))) {
        std::fprintf(stderr, "cannot make %s/Samples\n", argv[1]);
        return 1;
    }
    for (const TSampleMap& s : kSamples) {
        auto map = std::make_unique<TMindMap>(true, true);
        {
            TmtUpdateScope scope(map.get());
            TmmTopic* root = map->AddRootTopic();
            root->SetShapeText(QString::fromUtf8(s.Root).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
            for (const TSampleNode& b : s.Branches) {
                if (!b.Text)
                    break;
                TmmTopic* branch = AddChild(map.get(), root, b.Text);
                for (const char* c : b.Children)
                    if (c)
                        AddChild(map.get(), branch, c);
            }
        }
        const QString file = out.filePath(
            QStringLiteral("Samples/") + QString::fromUtf8(s.FileName) + QStringLiteral(".vbrk"));
        try {
            if (!TmmXmlStorer().SaveToFile(map.get(), file, 1)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file), e.what());
            return 1;
        }
    }
    return 0;
}
