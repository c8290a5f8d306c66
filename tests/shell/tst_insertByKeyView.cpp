// Insert Subtopic by its key on the real shell, as the map view shows it: a
// topic with a long column of sub-topics, the window small, the new topic
// lands below what shows. After Insert the new topic is in view, the map
// picture was drawn once for the insertion (at the place the view scrolled
// to, not first where it was), and Esc and Ctrl+Z bring the map back.

#include "BrcShellHost.h"

#include "common/MyUtilsGeo.h"
#include "controller/mtAppEditsU.h"
#include "painter/mmPainterU.h"

#include <QDir>
#include <QImage>

using namespace ShellTest;

class TestInsertByKeyView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void insertScrollsOnceAndUndoRestores();
};

void TestInsertByKeyView::insertScrollsOnceAndUndoRestores()
{
    TShellHost h;
    h.Main->resize(700, 420);
    TShellHost::Idle();
    QStringList kids;
    for (int i = 1; i <= 30; ++i)
        kids << QStringLiteral("Item %1").arg(i);
    TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
    QVERIFY(map);
    TmmTopic* a = map->GetRootTopic()->GetFirstChild();
    QCOMPARE(Caption(a), QStringLiteral("A"));
    for (const QString& k : kids) {
        TmtUpdateScope scope(map);
        map->SelectSingleGlyph(a);
        AppEdits().InsertSubTopicBaseOnSelected(false, msUnspecified, false);
        TmtApp::Instance().GetLastSelectedTopic()->SetShapeText(k);
    }
    {
        TmtUpdateScope scope(map);
        map->SelectSingleGlyph(a);
    }
    h.Canvas()->setFocus();
    TShellHost::Idle();
    const QString before = Tree(map->GetRootTopic());

    TfrmMMView* view = h.View();
    const size_t redraws = view->Painter().FullRedraws();
    h.Key(Qt::Key_Insert);
    TShellHost::Idle();

    // A 31st sub-topic of A, selected, last of the column.
    QCOMPARE(a->GetChildCount(false), 31);
    TmmTopic* added = h.Selected();
    QVERIFY(added && added->GetParentTopic() == a);
    QVERIFY(added->GetNextSibling() == nullptr);
    // In view: its rectangle lies within the part of the page that shows.
    const int dpi = TmtHelperGeo::PixPerInchX();
    TRect r = added->GetRect(dpi, dpi);
    TmtHelperGeo::ZoomRect(r, view->GetZoomRate());
    const QRect shown = view->sbClient()->VisiblePageRect(view->PageSizePx());
    QVERIFY2(shown.contains(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top)),
        qPrintable(QStringLiteral("new topic at %1,%2 outside %3,%4 %5x%6")
                       .arg(r.Left)
                       .arg(r.Top)
                       .arg(shown.x())
                       .arg(shown.y())
                       .arg(shown.width())
                       .arg(shown.height())));
    // The window painted now finds the picture already drawn where it shows.
    view->sbClient()->viewport()->repaint();
    QCOMPARE(view->Painter().FullRedraws(), redraws + 1);
    const QString shot
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("insert_by_key.png"));
    QVERIFY(h.Main->grab().toImage().save(shot));

    h.Key(Qt::Key_Escape);
    if (a->GetChildCount(false) == 31)
        h.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Tree(map->GetRootTopic()), before);
}

BRC_TEST_MAIN_WIDGETS(TestInsertByKeyView)
#include "tst_insertByKeyView.moc"
