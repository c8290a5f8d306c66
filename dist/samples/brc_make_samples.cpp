// Makes the maps the program installs, written with the program's own model
// and map file writer, so they always open in the program they ship with:
// the sample maps ("Samples": a few small maps that show what a map can
// hold) and the home-map template ("Homemap.vbrk", which View > Homemap
// copies into the person's documents folder on first use).
//
//   brc_make_samples <output folder>
//       writes <output>/Samples/*.vbrk and <output>/Homemap.vbrk

#include "model/map/TMindMap.h"
#include "model/map/mtDrawingDocU.h"
#include "model/topic/TmmTopic.h"
#include "storage/mmXmlStorerU.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A topic and its sub-topics, listed as they show on screen, top to bottom.
struct TSampleNode {
    const char* Text;
    std::vector<TSampleNode> Children = {};
};

struct TSampleMap {
    const char* FileName; // without extension
    const char* Root; // "\n" breaks its line
    std::vector<TSampleNode> Right; // main topics right of the central topic, top to bottom
    std::vector<TSampleNode> Left; // and left of it, top to bottom
};

// clang-format off
const std::vector<TSampleMap>& Samples()
{
    static const std::vector<TSampleMap> samples = {
        { "Project Plan", "Website Relaunch",
            { { "Goals", { { "More visitors from search" }, { "Faster pages" }, { "A clear way to contact us" } } },
              { "Team", { { "Design: Ana" }, { "Content: Ben" }, { "Development: Chris" } } } },
            { { "Risks", { { "Content late" }, { "Budget" }, { "Old links break" } } },
              { "Phases", { { "1. Research" }, { "2. Design" }, { "3. Build" }, { "4. Test" }, { "5. Launch" } } } } },
        { "Weekly Meeting", "Team Meeting\nMonday 9:00",
            { { "Last week", { { "Release 2.1 shipped" }, { "Two support issues closed" } } },
              { "This week", { { "Plan the autumn campaign" }, { "Interview candidates" } } } },
            { { "Action items", { { "Ana: draft the campaign" }, { "Ben: book the rooms" },
                  { "Chris: update the budget" } } },
              { "Decisions", { { "Move the review to Thursdays" } } } } },
        { "Reading Notes", "How to Take Smart Notes",
            { { "Main idea", { { "Write to think" }, { "One idea per note" } } },
              { "Kinds of notes", { { "Fleeting notes" }, { "Literature notes" }, { "Permanent notes" } } } },
            { { "Questions", { { "How to keep notes findable?" } } },
              { "Habits", { { "Read with a pen" }, { "Link new notes to old ones" }, { "Review weekly" } } } } },
    };
    return samples;
}

// The map View > Homemap opens: a starting point the person makes their own.
const TSampleMap& HomeMap()
{
    static const TSampleMap home = { "Homemap", "Home",
        { { "Start here", { { "Alt+Home opens this map" }, { "Type over a topic to change it" },
                              { "Insert: a sub-topic; Enter: one below" },
                              { "Ctrl+H: a link to a file or a page" } } },
          { "Projects", { { "One topic for each project" }, { "Its own map: Insert > Create Linked Map" } } },
          { "This week", { { "Three things that matter most" }, { "Appointments" }, { "Waiting for" } } } },
        { { "Areas", { { "Work" }, { "Home and family" }, { "Health" }, { "Learning" } } },
          { "Reference", { { "Notes and links needed often" } } },
          { "Someday / maybe", { { "Ideas to try" }, { "Places to visit" } } } } };
    return home;
}
// clang-format on

// Adds aNode below aParent on aSide, with its sub-topics. Topics below a
// left-side topic are drawn from the bottom up in sibling order, so there
// the listed (top-to-bottom) order is added from its end.
void AddTopic(TMindMap* aMap, TmmTopic* aParent, TmmTopicSide aSide, const TSampleNode& aNode)
{
    auto* t = new TmmTopic(aMap);
    t->SetSide(aSide);
    aParent->InsertSubTopicBefore(t, nullptr);
    t->SetShapeText(QString::fromUtf8(aNode.Text));
    if (aSide == msLeft)
        for (auto it = aNode.Children.rbegin(); it != aNode.Children.rend(); ++it)
            AddTopic(aMap, t, aSide, *it);
    else
        for (const TSampleNode& c : aNode.Children)
            AddTopic(aMap, t, aSide, c);
}

bool WriteMap(const TSampleMap& aSample, const QString& aFile)
{
    auto map = std::make_unique<TMindMap>(true, true);
    {
        TmtUpdateScope scope(map.get());
        TmmTopic* root = map->AddRootTopic();
        root->SetShapeText(
            QString::fromUtf8(aSample.Root).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
        // The central topic's chain holds its right topics first, then its left ones.
        for (const TSampleNode& b : aSample.Right)
            AddTopic(map.get(), root, msRight, b);
        for (auto it = aSample.Left.rbegin(); it != aSample.Left.rend(); ++it)
            AddTopic(map.get(), root, msLeft, *it);
    }
    try {
        if (TmmXmlStorer().SaveToFile(map.get(), aFile, 1))
            return true;
        std::fprintf(stderr, "cannot write %s\n", qPrintable(aFile));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(aFile), e.what());
    }
    return false;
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
    for (const TSampleMap& s : Samples())
        if (!WriteMap(s,
                out.filePath(
                    QStringLiteral("Samples/") + QString::fromUtf8(s.FileName) + QStringLiteral(".vbrk"))))
            return 1;
    if (!WriteMap(HomeMap(), out.filePath(QString::fromUtf8(HomeMap().FileName) + QStringLiteral(".vbrk"))))
        return 1;
    return 0;
}
