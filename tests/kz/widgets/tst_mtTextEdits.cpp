// The guarded text editors (kz/widgets/mtTextEditsU): mime data with no
// format, what the X11 clipboard gives when no program owns it and what
// ends the program in Qt 6.4's own widgets, is refused quietly by every way
// of pasting (paste(), Ctrl+V, Shift+Insert, the context menu's Paste, a
// drop), while content still goes in. And no source of the program makes or
// derives from Qt's QTextEdit or QPlainTextEdit, or calls their
// insertFromMimeData, past the guard: a new editor is guarded by
// construction.

#include "BrcTest.h"
#include "kz/widgets/KzUiUtils.h"
#include "kz/widgets/mtTextEditsU.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <memory>

namespace TextEditsTest {

// The clipboard as X11 shows it when no program owns it: mime data without
// a single format.
void ClipboardOwnedByNoOne()
{
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    QVERIFY(md);
    QVERIFY(md->formats().isEmpty());
}

std::unique_ptr<QWidget> MakeEditor(const QString& aKind)
{
    if (aKind == u"plain text edit")
        return std::make_unique<TmtPlainTextEdit>(QStringLiteral("keep"));
    auto e = std::make_unique<TmtTextEdit>(QStringLiteral("keep"));
    e->setAcceptRichText(aKind == u"rich text edit");
    return e;
}

QString TextOf(QWidget* aEdit)
{
    if (auto* e = qobject_cast<QTextEdit*>(aEdit))
        return e->toPlainText();
    return qobject_cast<QPlainTextEdit*>(aEdit)->toPlainText();
}

QWidget* ViewportOf(QWidget* aEdit) { return qobject_cast<QAbstractScrollArea*>(aEdit)->viewport(); }

void Paste(QWidget* aEdit)
{
    if (auto* e = qobject_cast<QTextEdit*>(aEdit))
        e->paste();
    else
        qobject_cast<QPlainTextEdit*>(aEdit)->paste();
}

QMenu* StandardMenu(QWidget* aEdit)
{
    if (auto* e = qobject_cast<QTextEdit*>(aEdit))
        return e->createStandardContextMenu();
    return qobject_cast<QPlainTextEdit*>(aEdit)->createStandardContextMenu();
}

void Drop(QWidget* aEdit, const QMimeData* aMime)
{
    QWidget* vp = ViewportOf(aEdit);
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, aMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, aMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, aMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &drop);
    QApplication::processEvents();
}

// The program's sources without comments and string literals (a comment
// may name what the code must not do).
QString CodeOf(const QString& aFile)
{
    QFile f(aFile);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString s = QString::fromUtf8(f.readAll());
    static const QRegularExpression strip(
        QStringLiteral("//[^\\n]*|/\\*.*?\\*/|\"(?:\\\\.|[^\"\\\\\\n])*\"|'(?:\\\\.|[^'\\\\\\n])*'"),
        QRegularExpression::DotMatchesEverythingOption);
    return s.replace(strip, QStringLiteral(" "));
}

// What no source outside the guard's unit may do, each with its name.
QList<QPair<QString, QRegularExpression>> UnguardedRules()
{
    const QString edit = QStringLiteral("Q(?:Plain)?TextEdit");
    const auto rule = [&](const char* aPattern) {
        const QString pattern = QString::fromLatin1(aPattern);
        return QRegularExpression(pattern.contains(u"%1"_qs) ? pattern.arg(edit) : pattern);
    };
    return {
        { u"makes Qt's editor"_qs, rule("\\bnew\\s+%1\\b") },
        { u"makes Qt's editor"_qs, rule("\\bmake_(?:unique|shared)\\s*<\\s*%1\\s*>") },
        { u"holds Qt's editor as a value"_qs, rule("\\b%1\\s+[A-Za-z_]\\w*\\s*[;({=]") },
        // A base class (or its constructor in a list of initialisers).
        { u"derives from Qt's editor"_qs,
            rule("(?:\\b(?:public|protected|private)\\s+(?:virtual\\s+)?|:\\s*)%1\\b(?!\\s*(?:::|\\*|&))") },
        { u"passes the guard by"_qs, rule("\\b%1\\s*::\\s*(?:can)?[iI]nsertFromMimeData\\b") },
        { u"asks with Qt's multi-line input"_qs,
            rule("\\bgetMultiLineText\\b|\\bUsePlainTextEditForTextInput\\b") },
    };
}

// The names of the rules aLine breaks.
QStringList Broken(const QString& aLine)
{
    QStringList out;
    for (const auto& [what, rule] : UnguardedRules())
        if (rule.match(aLine).hasMatch())
            out << what;
    return out;
}

// A text edit whose paste waits with the window answering, as the program's
// long pastes do: what was posted meanwhile runs, deferred deletions too.
class TWaitingTextEdit : public TmtTextEdit {
public:
    using TmtTextEdit::TmtTextEdit;

protected:
    void insertFromMimeData(const QMimeData* aSource) override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        TmtTextEdit::insertFromMimeData(aSource);
    }
};

// The right-click menu that shows over aEdit after a right-click at aAt
// (viewport coordinates).
QMenu* RightClick(QWidget* aEdit, const QPoint& aAt)
{
    QWidget* vp = ViewportOf(aEdit);
    QContextMenuEvent ev(QContextMenuEvent::Mouse, aAt, vp->mapToGlobal(aAt));
    QApplication::sendEvent(vp, &ev);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The entry of aMenu whose caption (without its "&") is aCaption.
QAction* Entry(QMenu* aMenu, const QString& aCaption)
{
    for (QAction* a : aMenu->actions())
        if (QString(a->text()).remove(u'&').section(u'\t', 0, 0) == aCaption)
            return a;
    return nullptr;
}

} // namespace TextEditsTest

using namespace TextEditsTest;

class TestmtTextEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mimeHasContent()
    {
        QVERIFY(!MtMimeHasContent(nullptr));
        QMimeData empty;
        QVERIFY(!MtMimeHasContent(&empty));
        QMimeData text;
        text.setText(QString());
        QVERIFY(MtMimeHasContent(&text)); // a format, even empty: Qt takes it
        QMimeData other;
        other.setData(QStringLiteral("application/x-unknown"), "x");
        QVERIFY(MtMimeHasContent(&other));
    }

    void nothingRefusedEveryWay_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("rich text edit") << u"rich text edit"_qs;
        QTest::newRow("text edit without rich text") << u"text edit"_qs;
        QTest::newRow("plain text edit") << u"plain text edit"_qs;
    }
    void nothingRefusedEveryWay()
    {
        QFETCH(QString, kind);
        std::unique_ptr<QWidget> edit = MakeEditor(kind);
        edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(edit.get()));
        edit->setFocus();
        ClipboardOwnedByNoOne();
        Paste(edit.get());
        QTest::keyClick(edit.get(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(edit.get(), Qt::Key_Insert, Qt::ShiftModifier);
        {
            std::unique_ptr<QMenu> menu(StandardMenu(edit.get()));
            QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
            QVERIFY(paste);
            QVERIFY(!paste->isEnabled());
            paste->trigger(); // what a menu of the program's own might do
        }
        QMimeData empty;
        Drop(edit.get(), &empty);
        QCOMPARE(TextOf(edit.get()), u"keep"_qs);
    }

    void contentStillGoesIn_data() { nothingRefusedEveryWay_data(); }
    void contentStillGoesIn()
    {
        QFETCH(QString, kind);
        std::unique_ptr<QWidget> edit = MakeEditor(kind);
        edit->show();
        QGuiApplication::clipboard()->setText(QStringLiteral(" pasted"));
        QTest::keyClick(edit.get(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(edit.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(TextOf(edit.get()), u"keep pasted"_qs);
        Paste(edit.get());
        QCOMPARE(TextOf(edit.get()), u"keep pasted pasted"_qs);
        auto* html = new QMimeData;
        html->setHtml(QStringLiteral("<b>!</b>"));
        html->setText(QStringLiteral("!"));
        QGuiApplication::clipboard()->setMimeData(html);
        Paste(edit.get());
        QCOMPARE(TextOf(edit.get()), u"keep pasted pasted!"_qs);
    }

    // An entry of the right-click menu chosen by Return or by a click runs
    // its command once the menu has closed: a paste that waits with the
    // window answering (the menu deletes itself once closed) takes the
    // clipboard's text once, and the menu is gone.
    void menuEntryRunsOnceClosed_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("Return") << false;
        QTest::newRow("click") << true;
    }
    void menuEntryRunsOnceClosed()
    {
        QFETCH(bool, byMouse);
        QWidget window;
        auto* edit = new TWaitingTextEdit(QStringLiteral("keep"), &window);
        edit->resize(300, 200);
        window.resize(320, 220);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(QStringLiteral(" pasted"));

        QPointer<QMenu> menu = RightClick(edit, QPoint(40, 40));
        QVERIFY(menu);
        QAction* paste = Entry(menu, QStringLiteral("Paste"));
        QVERIFY(paste);
        QVERIFY(paste->isEnabled());
        if (byMouse) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
        } else {
            menu->setActiveAction(paste);
            QTest::keyClick(menu, Qt::Key_Return);
        }
        QTRY_COMPARE(edit->toPlainText(), u"keep pasted"_qs);
        QTRY_VERIFY(!menu);
        QVERIFY(!QApplication::activePopupWidget());
        // Once: nothing of the menu runs again.
        QCoreApplication::processEvents();
        QCOMPARE(edit->toPlainText(), u"keep pasted"_qs);
    }

    // A menu that lasts (a panel's, filled once with addAction) keeps its
    // entries after one was chosen: its owner goes on using them, and the
    // entry runs again the next time.
    void lastingMenuKeepsItsEntries()
    {
        QWidget window;
        window.resize(200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* menu = new QMenu(&window);
        int runs = 0;
        const QPointer<QAction> remove = menu->addAction(QStringLiteral("Delete"));
        QObject::connect(remove, &QAction::triggered, &window, [&runs] { ++runs; });
        RunItemsAfterClose(menu);
        for (int round = 1; round <= 2; ++round) {
            QVERIFY(remove);
            remove->setVisible(true); // as the panel does before it shows the menu
            menu->popup(window.mapToGlobal(QPoint(10, 10)));
            QTRY_VERIFY(menu->isVisible());
            QAction* entry = Entry(menu, QStringLiteral("Delete"));
            QVERIFY(entry);
            menu->setActiveAction(entry);
            QTest::keyClick(menu, Qt::Key_Return);
            QTRY_COMPARE(runs, round);
            QVERIFY(!menu->isVisible());
        }
        QVERIFY(remove);
    }

    // No source makes a text editor of Qt's own or passes the guard by.
    void everyEditorOfTheProgramGuarded()
    {
        const QString src = QDir::cleanPath(QStringLiteral(BRC_TEST_DATA_DIR "/../../src"));
        QVERIFY(QFileInfo(src + QStringLiteral("/kz/widgets/mtTextEditsU.h")).exists());
        const auto rules = UnguardedRules();
        QStringList found;
        int files = 0;
        QDirIterator it(src, { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (QFileInfo(file).completeBaseName() == u"mtTextEditsU")
                continue;
            ++files;
            const QString code = CodeOf(file);
            for (const auto& [what, rule] : rules) {
                QRegularExpressionMatchIterator m = rule.globalMatch(code);
                while (m.hasNext()) {
                    const QRegularExpressionMatch hit = m.next();
                    const int line = int(code.left(hit.capturedStart()).count(QLatin1Char('\n'))) + 1;
                    found << QStringLiteral("%1:%2: %3: %4")
                                 .arg(QDir(src).relativeFilePath(file))
                                 .arg(line)
                                 .arg(what, hit.captured().simplified());
                }
            }
        }
        QVERIFY(files > 100);
        for (const QString& f : found)
            qWarning("%s", qPrintable(f));
        QVERIFY2(found.isEmpty(),
            qPrintable(u"use TmtTextEdit or TmtPlainTextEdit (kz/widgets/mtTextEditsU.h):\n"_qs
                + found.join(QLatin1Char('\n'))));
    }

    // The scan above finds what it looks for.
    void scanFindsUnguardedEditors()
    {
        const QStringList bad {
            u"auto* e = new QTextEdit(this);"_qs,
            u"auto* e = new QPlainTextEdit;"_qs,
            u"auto e = std::make_unique<QTextEdit>();"_qs,
            u"QPlainTextEdit edit;"_qs,
            u"class A : public QTextEdit {"_qs,
            u"class A : public QWidget, protected QPlainTextEdit {"_qs,
            u"A::A(QWidget* p)\n    : QTextEdit(p)"_qs,
            u"    QTextEdit::insertFromMimeData(s);"_qs,
            u"QInputDialog::getMultiLineText(this, t, l);"_qs,
        };
        for (const QString& line : bad)
            QVERIFY2(!Broken(line).isEmpty(), qPrintable(line));
        const QStringList good {
            u"QTextEdit* e = Editor();"_qs,
            u"connect(e, &QTextEdit::textChanged, this, f);"_qs,
            u"e->setLineWrapMode(QTextEdit::NoWrap);"_qs,
            u"TmtTextEdit::insertFromMimeData(s);"_qs,
            u"class A : public TmtPlainTextEdit {"_qs,
            u"QTextEdit::keyPressEvent(e);"_qs,
            u"private:\n    QTextEdit* FEdit;"_qs,
            u"public:\n    QPlainTextEdit& Edit();"_qs,
            u"class QTextEdit;"_qs,
        };
        for (const QString& line : good)
            QVERIFY2(Broken(line).isEmpty(), qPrintable(line + u": "_qs + Broken(line).join(u", "_qs)));
    }
};

BRC_TEST_MAIN_WIDGETS(TestmtTextEdits)
#include "tst_mtTextEdits.moc"
