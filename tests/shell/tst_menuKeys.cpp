// Menu keys with the document editor open beside the map, on the real shell:
// Alt and a menu's underlined letter opens the menu of the part of the window
// that has the keys (the editor's own menu bar while the editor has them, the
// window's otherwise), the same menu at every press; a letter the editor's
// menu bar lacks opens the window's menu.

#include "BrcShellHost.h"

#include "panels/docedit/DocEditorFormU.h"

#include <QMenu>
#include <QTextEdit>

using namespace ShellTest;

namespace {

// The part a menu belongs to and its name: "editor mnuFile", "window menuFile".
QString MenuName(const QWidget* aPopup)
{
    const auto* menu = qobject_cast<const QMenu*>(aPopup);
    if (!menu)
        return aPopup
            ? QStringLiteral("not a menu: ") + QString::fromLatin1(aPopup->metaObject()->className())
            : QStringLiteral("no menu");
    const QObject* o = menu;
    while (o && !qobject_cast<const TfrmDocEditor*>(o))
        o = o->parent();
    return (o ? QStringLiteral("editor ") : QStringLiteral("window ")) + menu->objectName();
}

} // namespace

class TestMenuKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void menuKeyOpensTheMenuOfThePartWithTheKeys_data()
    {
        QTest::addColumn<bool>("inEditor");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menu");
        QTest::newRow("map, Alt+F") << false << int(Qt::Key_F) << "window menuFile";
        QTest::newRow("map, Alt+I") << false << int(Qt::Key_I) << "window menuInsert";
        QTest::newRow("map, Alt+O") << false << int(Qt::Key_O) << "window menuTopic";
        QTest::newRow("map, Alt+E") << false << int(Qt::Key_E) << "window menuEdit";
        QTest::newRow("editor, Alt+F") << true << int(Qt::Key_F) << "editor mnuFile";
        QTest::newRow("editor, Alt+I") << true << int(Qt::Key_I) << "editor mnuInsert";
        QTest::newRow("editor, Alt+O") << true << int(Qt::Key_O) << "editor mnuFormat";
        QTest::newRow("editor, Alt+E") << true << int(Qt::Key_E) << "editor mnuEdit";
        QTest::newRow("editor, Alt+V (the editor has no View)")
            << true << int(Qt::Key_V) << "window menuView";
    }
    void menuKeyOpensTheMenuOfThePartWithTheKeys()
    {
        QFETCH(bool, inEditor);
        QFETCH(int, key);
        QFETCH(QString, menu);
        TShellHost h;
        h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Alpha") });
        h.Cntr()->ShowDocEditor(true);
        TShellHost::Idle();
        auto* editor = h.Cntr()->findChild<TfrmDocEditor*>();
        QVERIFY(editor && editor->isVisible());
        QWidget* keys = inEditor ? static_cast<QWidget*>(editor->Editor()) : h.Canvas();
        keys->setFocus(Qt::OtherFocusReason);
        TShellHost::Idle();
        QCOMPARE(QApplication::focusWidget(), keys);
        // Pressed again and again, the same menu each time.
        QStringList opened;
        for (int press = 0; press < 3; ++press) {
            QTest::keyClick(keys, Qt::Key(key), Qt::AltModifier);
            TShellHost::Idle();
            QWidget* popup = QApplication::activePopupWidget();
            opened << MenuName(popup);
            if (popup)
                QTest::keyClick(popup, Qt::Key_Escape);
            TShellHost::Idle();
            QVERIFY(!QApplication::activePopupWidget());
            keys->setFocus(Qt::OtherFocusReason);
        }
        QCOMPARE(opened, QStringList({ menu, menu, menu }));
    }
};

BRC_TEST_MAIN_WIDGETS(TestMenuKeys)
#include "tst_menuKeys.moc"
