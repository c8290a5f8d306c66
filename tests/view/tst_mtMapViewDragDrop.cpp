// Files, links and text dragged onto the map view from another program.

#include "ViewTestHost.h"

#include "model/topic/mmHyperlinkU.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

using ViewTest::FindTopic;
using ViewTest::THost;

namespace {

// Sends hand-built drag enter, move, drop and leave events to the viewport and checks the topics,
// pictures, links and highlight that result. The helpers build on each other: Files or a plain
// text object supplies the data, Enter brings the drag over a point, and Drop runs Enter before it
// releases. Each test has its own host, and the mime data has to outlive the events, which hold
// only a pointer to it.
std::unique_ptr<THost> MakeDragDropHost()
{
    return THost::Create(ViewTest::BuildMap(3, 2, 0), QSize(1000, 700));
}

using ViewTest::T;

using ViewTest::Caption;

// A viewport point where no topic is (above the central topic, near the top).
QPoint DropPoint(THost& aHost)
{
    // The x of the central topic is kept and y is fixed at 40, so the point depends on the map
    // leaving the top of the 700 pixel high window free.
    const QPoint root = aHost.ViewportPointOf(aHost.Map->GetRootTopic());
    return QPoint(root.x(), 40);
}

void Enter(THost& aHost, QMimeData* aData, const QPoint& aPos, Qt::KeyboardModifiers aMods = Qt::NoModifier)
{
    QDragEnterEvent enter(aPos, Qt::CopyAction | Qt::MoveAction, aData, Qt::LeftButton, aMods);
    QApplication::sendEvent(aHost.Viewport(), &enter);
    // A move follows at the same point, as Qt does in a real drag, so the view has a current
    // position before a drop or a check.
    QDragMoveEvent move(aPos, Qt::CopyAction | Qt::MoveAction, aData, Qt::LeftButton, aMods);
    QApplication::sendEvent(aHost.Viewport(), &move);
}

void Drop(THost& aHost, QMimeData* aData, const QPoint& aPos, Qt::KeyboardModifiers aMods = Qt::NoModifier)
{
    // The drop comes after a full enter and move, so the view meets it in the state a real drag
    // would leave.
    Enter(aHost, aData, aPos, aMods);
    QDropEvent drop(QPointF(aPos), Qt::CopyAction | Qt::MoveAction, aData, Qt::LeftButton, aMods);
    QApplication::sendEvent(aHost.Viewport(), &drop);
}

QString MakeFile(const QTemporaryDir& aDir, const QString& aName)
{
    const QString path = aDir.filePath(aName);
    // A .png name gets a real 20 by 10 picture that can be decoded; other names get five bytes of
    // text. The file is closed at the end of the inner block, before the path is returned.
    if (aName.endsWith(QStringLiteral(".png"))) {
        QImage img(20, 10, QImage::Format_ARGB32);
        img.fill(Qt::red);
        img.save(path);
    } else {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("hello");
    }
    return path;
}

QMimeData* Files(const QStringList& aPaths)
{
    // The object has no parent, so the caller owns it; the tests put it in a unique_ptr.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : aPaths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

int FloatingCount(THost& aHost)
{
    // Tests compare this count before and after, so floating topics the map already has do not
    // matter.
    int n = 0;
    for (TmtGlyph* g : *aHost.Map->GetGlyphList())
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && t->IsFloating())
            ++n;
    return n;
}

} // namespace

class TestMtMapViewDragDrop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoFilesOnCanvasGiveTwoLinkedFloatingTopics();
    void imageFileBecomesAPicture();
    void textLinesWithCtrlOnTopicGiveSubTopics();
    void leavingTheDragLeavesNoHighlight();
};

void TestMtMapViewDragDrop::twoFilesOnCanvasGiveTwoLinkedFloatingTopics()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = MakeFile(dir, QStringLiteral("alpha.txt"));
    const QString b = MakeFile(dir, QStringLiteral("beta.txt"));
    auto host = MakeDragDropHost();
    const int before = FloatingCount(*host);
    std::unique_ptr<QMimeData> data(Files({ a, b }));
    Drop(*host, data.get(), DropPoint(*host));
    QCOMPARE(FloatingCount(*host), before + 2);
    // The topic is found by the bare file name, while its link must hold the full local path and
    // not a file URL.
    for (const auto& [name, path] : { std::pair { "alpha.txt", a }, std::pair { "beta.txt", b } }) {
        TmmTopic* t = T(*host, name);
        // A failed check returns from the test, so the null pointer is not used below; the name
        // tells which file was missing.
        QVERIFY2(t, name);
        QVERIFY(t->IsFloating());
        QVERIFY(t->HasHyperlinks());
        QCOMPARE(t->GetHyperlinkList()->Items(0)->Url(), path);
    }
    QVERIFY(!host->View->ExternalDragOver());
    // One undo step removes both.
    QVERIFY(host->Map->Undo());
    // The count is back at its start after a single Undo, so both topics came from one step.
    QCOMPARE(FloatingCount(*host), before);
}

void TestMtMapViewDragDrop::imageFileBecomesAPicture()
{
    QTemporaryDir dir;
    const QString png = MakeFile(dir, QStringLiteral("pic.png"));
    auto host = MakeDragDropHost();
    std::unique_ptr<QMimeData> data(Files({ png }));
    Drop(*host, data.get(), DropPoint(*host));
    TmmTopic* t = T(*host, "pic.png");
    QVERIFY(t);
    QVERIFY(t->HasImage());
    // The picture replaces the link that a text file gets in the test above.
    QVERIFY(!t->HasHyperlinks());
}

void TestMtMapViewDragDrop::textLinesWithCtrlOnTopicGiveSubTopics()
{
    auto host = MakeDragDropHost();
    TmmTopic* r1 = T(*host, "R1");
    const int children = r1->GetChildCount(false);
    QMimeData data;
    data.setText(QStringLiteral("one\ntwo\nthree"));
    Drop(*host, &data, host->ViewportPointOf(r1), Qt::ControlModifier);
    // Three lines of text give three new children, counted on top of those R1 had.
    QCOMPARE(r1->GetChildCount(false), children + 3);
    QVERIFY(T(*host, "one") && T(*host, "two") && T(*host, "three"));
    QCOMPARE(T(*host, "two")->GetParentTopic(), r1);
    // The text must not end up in the caption of the topic it was dropped on.
    QCOMPARE(Caption(r1), QStringLiteral("R1"));
}

void TestMtMapViewDragDrop::leavingTheDragLeavesNoHighlight()
{
    auto host = MakeDragDropHost();
    // Queued events are handled and the map is redrawn first, so that later differences in the
    // buffer come from the drag alone.
    QApplication::processEvents();
    host->View->FullDrawMindMap({ ustGlyphVisualPropModified }, false, false, false);
    // The copy owns its pixels, so later painting into the view's buffer cannot change it.
    const QImage before = host->View->PaintBuffer().Image().copy();
    QMimeData data;
    data.setText(QStringLiteral("text"));
    TmmTopic* r2 = T(*host, "R2");
    Enter(*host, &data, host->ViewportPointOf(r2));
    QCOMPARE(host->Map->GetExternalDragOverTopic(), r2);
    QVERIFY(host->View->PaintBuffer().Image() != before);
    // Moving on to empty canvas drops the highlighted topic but keeps a drag position; only the
    // leave event clears both.
    QDragMoveEvent move(DropPoint(*host), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(host->Viewport(), &move);
    QCOMPARE(host->Map->GetExternalDragOverTopic(), nullptr);
    QVERIFY(!host->Map->IsExternalDragOverPosEmpty());
    QDragLeaveEvent leave;
    QApplication::sendEvent(host->Viewport(), &leave);
    QVERIFY(!host->View->ExternalDragOver());
    QVERIFY(host->Map->IsExternalDragOverPosEmpty());
    QCOMPARE(host->Map->GetExternalDragOverTopic(), nullptr);
    // The buffer must match the first image pixel for pixel, so a leftover of the highlight
    // anywhere fails the test.
    QVERIFY(host->View->PaintBuffer().Image() == before);
}

BRC_TEST_MAIN_WIDGETS(TestMtMapViewDragDrop)

#include "tst_mtMapViewDragDrop.moc"
