/*
 * Checks that the singleton stays the same object until it is released, accepts a null map, can be
 * obtained again after a release, and tolerates a second release in a row.
 */
#include "BrcTest.h"
#include "kz/MyDebugU.h"

class TestMyDebugU : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void singleton()
    {
        TMindMapChecker* first = TMindMapChecker::Instance();
        QVERIFY(first);
        QCOMPARE(TMindMapChecker::Instance(), first);
        first->CheckMindMap(nullptr);
        TMindMapChecker::ReleaseInstance();
        TMindMapChecker* second = TMindMapChecker::Instance();
        QVERIFY(second);
        TMindMapChecker::ReleaseInstance();
        TMindMapChecker::ReleaseInstance(); // nothing left to free
    }
};

BRC_TEST_MAIN(TestMyDebugU)
#include "tst_MyDebugU.moc"
