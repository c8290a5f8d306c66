// Saved map views (the default view singleton) and the embedded-object record.

#include "BrcTest.h"

#include "model/map/MindMapViewU.h"
#include "model/topic/mmOleObjectU.h"
#include "platform/mtExceptions.h"

// Three independent checks: the life of the shared default view, the properties of a view held in
// a list, and copying an embedded object.
class TestMindMapView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultViewIsASingleton()
    {
        TmmMapViewOriginal* a = TmmMapViewOriginal::Instance();
        QCOMPARE(TmmMapViewOriginal::Instance(), a);
        QCOMPARE(a->GetViewName(), QStringLiteral("Original"));
        QCOMPARE(a->GetGroupBy(), TmmRestructProp {});
        TmmMapViewOriginal::ReleaseInstance();
        // After the release, request 0 reports the missing instance as null and makes no new one;
        // the call to Instance below does that.
        QCOMPARE(TmmMapViewOriginal::AccessInstance(0), nullptr);
        QVERIFY(TmmMapViewOriginal::Instance() != nullptr);
        QVERIFY_THROWS_EXCEPTION(Exception, TmmMapViewOriginal::AccessInstance(3));
    }

    void viewProperties()
    {
        TmmMapViewList list;
        auto* v = new TmmMapView();
        list.Add(v);
        // The setters run after Add, and First shows their values: the list holds the view itself,
        // not a copy.
        v->SetViewName(QStringLiteral("By priority"));
        v->SetGroupBy({ tpTaskPriority, true });
        v->SetHiddenTopicProps({ tpNotes, tpLink });
        QCOMPARE(list.First()->GetViewName(), QStringLiteral("By priority"));
        QVERIFY(v->GetHiddenTopicProps().Contains(tpLink));
        QVERIFY(!v->GetHiddenTopicProps().Contains(tpText));
        QCOMPARE(v->GetGroupBy().GroupBy, tpTaskPriority);
    }

    void embeddedObjectAssignReplacesTheData()
    {
        TmmOleObject src, dst;
        src.SetOriginalFileName(QStringLiteral("/tmp/a.xls"));
        // The source is shorter than the target, 10 bytes against 100, so a copy written over the
        // old data would leave 90 bytes of 'b' behind and fail.
        src.SetDataStream(QByteArray(10, 'a'));
        dst.SetDataStream(QByteArray(100, 'b'));
        dst.Assign(&src);
        QCOMPARE(dst.GetDataStream(), QByteArray(10, 'a'));
        QCOMPARE(dst.GetOriginalFileName(), QStringLiteral("/tmp/a.xls"));
        QVERIFY(dst.GetDocNameForCreateObject().isEmpty());
    }
};

BRC_TEST_MAIN(TestMindMapView)
#include "tst_MindMapView.moc"
