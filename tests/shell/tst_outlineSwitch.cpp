// The view container and the outline: switching a map to the outline and
// back keeps its selection, and a map saved while shown in the outline opens
// in the outline again.

#include "BrcTest.h"

#include "model/glyphs/TmmParentLink.h"
#include "model/layout/mmStyleManagerU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "shell/MMViewCntrU.h"
#include "storage/mmXmlStorerU.h"
#include "view/outline/OutlineViewFormU.h"
#include "view/outline/mtOutlineModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Builds a topic directly under the central topic without going through an edit command: level,
// parent link, text, style, size and side are set first, and only then does it join the root's
// children. The root must already exist, since its level, link type and next-level topic type are
// read from it.
TmmTopic* AddMain(TMindMap& aMap, const QString& aText)
{
    TmmTopic* root = aMap.GetRootTopic();
    TmtUpdateScope scope(&aMap);
    auto* t = new TmmTopic(&aMap);
    t->SetLevel(root->GetLevel() + 1);
    auto* link = new TmmParentLink(&aMap);
    t->SetParentLink(link);
    // The link runs from the child to its parent, so the new topic is the source and the root the
    // target.
    link->SetSourceGlyph(t);
    link->SetTargetGlyph(root);
    link->SetmmParentLinkType(root->GetChildLinkType());
    t->SetShapeText(aText);
    aMap.GetStyleMgr()->InitPropertiesForNewTopic(&aMap, t, root->GetTopicTypeOfNextLevel(), false, false);
    t->CalcSize(true, true);
    t->SetSide(msRight);
    root->InsertSubTopicBefore(t, nullptr);
    return t;
}

std::unique_ptr<TMindMap> ThreeTopicMap()
{
    auto map = std::make_unique<TMindMap>(true, true);
    {
        TmtUpdateScope scope(map.get());
        map->AddRootTopic();
    }
    // The scope that added the root has closed by now; AddMain opens one of its own for each
    // topic.
    for (const char* n : { "A", "B", "C" })
        AddMain(*map, QLatin1String(n));
    return map;
}

// Looks only at the direct children of the central topic and returns the first match, or nullptr
// if there is none. The text's lines are joined without a separator before comparing.
TmmTopic* Named(TMindMap* aMap, const QString& aText)
{
    for (TmmTopic* t = aMap->GetRootTopic()->GetFirstChild(); t; t = t->GetNextSibling())
        if (t->GetText().join(QString()) == aText)
            return t;
    return nullptr;
}

} // namespace

class TestOutlineSwitch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switchingKeepsTheSelection()
    {
        TfrmMMViewCntr cntr(nullptr, ThreeTopicMap(), nullptr);
        cntr.resize(640, 480);
        cntr.show();
        // The container has taken over the map, so the test reaches it through this plain pointer
        // while cntr lives.
        TMindMap* map = cntr.MindMapPtr();
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(Named(map, QStringLiteral("B")));
        }
        QVERIFY(cntr.SwitchToOutlineView());
        QVERIFY(cntr.IsOutlineViewActive());
        QCOMPARE(map->GetLastViewType(), mvtOutline);
        TfrmOutlineView* outline = cntr.GetOutlineView();
        const QModelIndex b = outline->Model()->IndexOf(Named(map, QStringLiteral("B")));
        QCOMPARE(outline->treeList()->selectionModel()->selectedRows(), QModelIndexList { b });
        cntr.grab().save(QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("outline_in_container.png")));

        // A row chosen in the outline is the map's selection in the mind-map view.
        const QModelIndex c = outline->Model()->IndexOf(Named(map, QStringLiteral("C")));
        // ClearAndSelect drops B, so the map must end up with C alone; the count of 1 below would
        // catch B staying selected beside it.
        outline->treeList()->selectionModel()->select(c, QItemSelectionModel::ClearAndSelect);
        QVERIFY(cntr.SwitchToMindMapView());
        QVERIFY(cntr.IsMindMapViewActive());
        QCOMPARE(map->LastSelectedTopic(), Named(map, QStringLiteral("C")));
        QCOMPARE(map->GetSelectedTopicCount(), 1);
        QCOMPARE(map->GetLastViewType(), mvtMindMap);

        // And back: the same outline shows it.
        QVERIFY(cntr.SwitchToOutlineView());
        QCOMPARE(cntr.GetOutlineView(), outline);
        // Index c dates from before the round trip, so it matches only if the outline still uses
        // the same model with C in its old place.
        QCOMPARE(outline->treeList()->selectionModel()->selectedRows(), QModelIndexList { c });
    }

    void savedInTheOutlineOpensInTheOutline()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("outline.vbrk"));
        {
            // This container and its map are gone before the file is loaded, so the view type
            // checked below can come only from the file.
            TfrmMMViewCntr cntr(nullptr, ThreeTopicMap(), nullptr);
            QVERIFY(cntr.SwitchToOutlineView());
            TmmXmlStorer storer;
            QVERIFY(storer.SaveToFile(cntr.MindMapPtr(), file, 0));
        }
        std::unique_ptr<TMindMap> loaded = TmmXmlStorer().LoadFromFile(file, QString());
        QVERIFY(loaded);
        QCOMPARE(loaded->GetLastViewType(), mvtOutline);
        TfrmMMViewCntr reopened(nullptr, std::move(loaded), nullptr);
        QVERIFY(reopened.IsOutlineViewActive());
        QCOMPARE(reopened.GetMindMapView(), nullptr);
        // The top-level rows are A, B and C; the central topic is not a row, or the count would be
        // 1.
        QCOMPARE(reopened.GetOutlineView()->Model()->rowCount(), 3);
    }
};

BRC_TEST_MAIN_WIDGETS(TestOutlineSwitch)
#include "tst_outlineSwitch.moc"
