// Paste with a clipboard that no program owns, in the real shell: on X11
// the clipboard then gives mime data without a single format, which ended
// the program in every text editor built on Qt 6.4's text widgets. Each
// editor of the program is opened as a person opens it (the canvas's
// caption editor by F2, the outline's by F2, the Notes pop-up by Ctrl+T and
// the Notes panel docked, the topic document editor by Ctrl+Y, the inbox's
// note editor and its quick-capture window) and gets every kind of paste:
// Ctrl+V, Shift+Insert, paste(), its context menu's Paste, the program's own
// Paste actions, a drop of nothing. Then every QTextEdit and QPlainTextEdit
// that the running program holds is walked: each must be one of the guarded
// editors (kz/widgets/mtTextEditsU.h), and each is pasted into once more.
// The program goes on and the map is as it was.

#include "BrcShellHost.h"

#include "kz/widgets/mtDockablePanel.h"
#include "kz/widgets/mtTextEditsU.h"
#include "model/topic/TmmTopicDocument.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/inbox/InboxNotesViewU.h"
#include "panels/inbox/InboxSidebarFormU.h"
#include "panels/notes/NotesSidebar.h"
#include "panels/notes/mtNotesEditorU.h"
#include "shell/chrome/mtDockAreasU.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextEdit>

using namespace ShellTest;

namespace PasteEmptyTest {

// The clipboard as X11 shows it when no program owns it.
void ClipboardOwnedByNoOne()
{
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    QVERIFY(QGuiApplication::clipboard()->mimeData());
    QVERIFY(QGuiApplication::clipboard()->mimeData()->formats().isEmpty());
}

bool Guarded(const QWidget* aEdit)
{
    return aEdit->inherits("TmtTextEdit") || aEdit->inherits("TmtPlainTextEdit");
}

bool IsTextEditor(const QWidget* aWidget)
{
    return qobject_cast<const QTextEdit*>(aWidget) || qobject_cast<const QPlainTextEdit*>(aWidget);
}

QString Name(const QWidget* aWidget)
{
    return QString::fromLatin1(aWidget->metaObject()->className()) + QLatin1Char(' ') + aWidget->objectName();
}

QWidget* Viewport(QWidget* aEdit) { return qobject_cast<QAbstractScrollArea*>(aEdit)->viewport(); }

// The text editor with the keys, or nullptr.
QWidget* FocusedEditor()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (IsTextEditor(w))
            return w;
    return nullptr;
}

// paste(), the standard context menu's Paste (triggered, disabled or not)
// and a drop of mime data with nothing in it.
void PasteWithoutKeys(QWidget* aEdit)
{
    std::unique_ptr<QMenu> menu;
    if (auto* e = qobject_cast<QTextEdit*>(aEdit)) {
        e->paste();
        menu.reset(e->createStandardContextMenu());
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(aEdit)) {
        p->paste();
        menu.reset(p->createStandardContextMenu());
    }
    if (menu)
        if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste")))
            paste->trigger();
    QMimeData empty;
    const QPoint at(4, 4);
    QDragEnterEvent enter(at, Qt::CopyAction, &empty, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(aEdit), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &empty, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(aEdit), &drop);
    TShellHost::Idle();
}

// The editor with the keys gets Ctrl+V and Shift+Insert as real key events,
// and the rest; answers its class name.
QString PasteEveryWay(const QString& aWhere)
{
    QWidget* edit = FocusedEditor();
    if (!edit) {
        const QWidget* f = QApplication::focusWidget();
        QTest::qFail(
            qPrintable(aWhere + u": no text editor has the keys but "_qs + (f ? Name(f) : u"nothing"_qs)),
            __FILE__, __LINE__);
        return QString();
    }
    ClipboardOwnedByNoOne();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    TShellHost::Idle();
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    TShellHost::Idle();
    PasteWithoutKeys(edit);
    return QString::fromLatin1(edit->metaObject()->className());
}

// Every text editor the program holds now: guarded, and each takes a paste
// of nothing. Answers their class names.
QStringList WalkEveryEditor()
{
    QStringList seen;
    ClipboardOwnedByNoOne();
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget* w : all) {
        if (!IsTextEditor(w))
            continue;
        // A read-only browser shows text and takes none.
        if (auto* b = qobject_cast<QTextBrowser*>(w); b && b->isReadOnly() && !Guarded(w))
            continue;
        if (!Guarded(w)) {
            QTest::qFail(qPrintable(u"not a guarded editor: "_qs + Name(w)), __FILE__, __LINE__);
            return seen;
        }
        seen << QString::fromLatin1(w->metaObject()->className());
    }
    // Pasted into after the walk: a paste may make or remove widgets.
    for (QWidget* w : QApplication::allWidgets())
        if (IsTextEditor(w) && Guarded(w) && all.contains(w))
            PasteWithoutKeys(w);
    return seen;
}

bool NotesAndDocumentsEmpty(TmmTopic* aTopic, QString& aWhy)
{
    if (!aTopic)
        return true;
    if (aTopic->HasExtraNotes()) {
        aWhy = Caption(aTopic) + u" has notes: "_qs + aTopic->GetExtraNotesText();
        return false;
    }
    if (const QByteArray* doc = aTopic->Document().GetDocContent(); doc && doc->contains("<t")) {
        aWhy = Caption(aTopic) + u" has a document: "_qs + QString::fromUtf8(*doc);
        return false;
    }
    for (TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling())
        if (!NotesAndDocumentsEmpty(c, aWhy))
            return false;
    return true;
}

TmtDockablePanel* Panel(TShellHost& aHost, const char* aId)
{
    return qobject_cast<TmtDockablePanel*>(aHost.Main->Docks()->Sidebar(QString::fromLatin1(aId)));
}

} // namespace PasteEmptyTest

using namespace PasteEmptyTest;

class TestPasteEmptyClipboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyEditorTakesNothing()
    {
        TShellHost h;
        TMindMap* map
            = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Alpha"), QStringLiteral("Beta") });
        QVERIFY(map);
        TmmTopic* alpha = TopicNamed(map->GetRootTopic(), QStringLiteral("Alpha"));
        QVERIFY(alpha);
        const QString tree = Tree(map->GetRootTopic());
        QStringList met;
        const auto selectAlpha = [&] {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(alpha);
        };

        // The canvas's caption editor; the program's Edit > Paste there too.
        selectAlpha();
        h.Canvas()->setFocus();
        h.Key(Qt::Key_F2);
        met << PasteEveryWay(u"caption editor"_qs);
        QVERIFY(FocusedEditor());
        h.Act("actEditPaste")->trigger();
        TShellHost::Idle();
        h.Key(Qt::Key_Escape);

        // The outline's caption editor.
        h.Key(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(h.Cntr()->IsOutlineViewActive());
        selectAlpha();
        TShellHost::Idle();
        h.Key(Qt::Key_F2);
        met << PasteEveryWay(u"outline editor"_qs);
        h.Key(Qt::Key_Escape);
        h.Key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(h.Cntr()->IsMindMapViewActive());
        h.Canvas()->setFocus();

        // The Notes pop-up (Ctrl+T) and its own menu's Paste.
        TmtDockablePanel* notes = Panel(h, NotesSidebarId);
        QVERIFY(notes);
        if (!notes->isFloating())
            notes->UndockItem()->trigger();
        notes->hide();
        selectAlpha();
        h.Canvas()->setFocus();
        h.Key(Qt::Key_T, Qt::ControlModifier);
        QTRY_VERIFY(notes->isVisible());
        TfrmNotesSidebar* notesForm = TfrmNotesSidebar::AccessInstance(0);
        QVERIFY(notesForm);
        notesForm->Editor()->setFocus();
        met << PasteEveryWay(u"notes pop-up"_qs);
        auto* menu = notesForm->Editor()->findChild<QMenu*>(QStringLiteral("pmEditor"));
        QVERIFY(menu);
        for (QAction* a : menu->actions())
            if (a->objectName() == u"actPaste" || a->objectName() == u"actPasteSpecial")
                a->trigger();
        QVERIFY(notesForm->ActionByName(QStringLiteral("actPaste")));
        notesForm->ActionByName(QStringLiteral("actPaste"))->trigger();
        TShellHost::Idle();
        // The Notes panel, docked.
        notes->DockItem()->trigger();
        notes->show();
        TShellHost::Idle();
        notesForm->Editor()->setFocus();
        met << PasteEveryWay(u"notes panel"_qs);
        notes->hide();

        // The topic's document editor (Ctrl+Y) and its own Paste commands.
        h.Canvas()->setFocus();
        selectAlpha();
        h.Key(Qt::Key_Y, Qt::ControlModifier);
        auto* docEditor = h.Cntr()->findChild<TfrmDocEditor*>();
        QTRY_VERIFY(docEditor && docEditor->isVisible());
        docEditor->Editor()->setFocus();
        met << PasteEveryWay(u"document editor"_qs);
        for (const char* name : { "actPaste", "actPasteAsText", "actPasteSpecial" })
            if (QAction* a = docEditor->Action(QString::fromLatin1(name)))
                a->trigger();
        TShellHost::Idle();
        QTest::keyClick(docEditor->Editor(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        TShellHost::Idle();

        // The inbox: a note's editor and the quick-capture window.
        h.Main->Docks()->ShowSidebar(QString::fromLatin1(InboxSidebarId), false);
        TShellHost::Idle();
        TfrmInboxSidebar* inbox = TfrmInboxSidebar::GetInst();
        QVERIFY(inbox);
        TfrmInboxSidebar::WaitForBackgroundLoad();
        TShellHost::Idle();
        QTRY_VERIFY(inbox->NotesTree()->model()->rowCount() > 0);
        const QModelIndex first = inbox->NotesTree()->model()->index(0, 0);
        inbox->NotesTree()->setCurrentIndex(first);
        inbox->NotesTree()->edit(first);
        TShellHost::Idle();
        QTRY_VERIFY(inbox->NotesTree()->findChild<TInboxNoteEditor*>());
        inbox->NotesTree()->findChild<TInboxNoteEditor*>()->setFocus();
        met << PasteEveryWay(u"inbox note editor"_qs);
        inbox->ShowInboxNoteCaptureForm();
        TShellHost::Idle();

        // Everything the program holds now, the windows just opened too.
        const QStringList walked = WalkEveryEditor();
        qInfo("opened: %s; walked: %s", qPrintable(met.join(u", "_qs)), qPrintable(walked.join(u", "_qs)));
        for (const char* cls : { "TmtCaptionEditor", "TOutlineEditLink", "TmtNotesEditor", "TmtDocTextEdit",
                 "TInboxNoteEditor" })
            QVERIFY2(met.contains(QString::fromLatin1(cls)),
                qPrintable(QString::fromLatin1(cls) + u" not met: "_qs + met.join(u", "_qs)));
        QVERIFY2(walked.size() >= 6, qPrintable(walked.join(u", "_qs)));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("TfrmInboxNoteCapture"))
                w->close();
        TShellHost::Idle();

        // The program went on; the map is as it was.
        QVERIFY(h.Map() == map);
        QCOMPARE(Tree(map->GetRootTopic()), tree);
        QString why;
        QVERIFY2(NotesAndDocumentsEmpty(map->GetRootTopic(), why), qPrintable(why));
    }
};

BRC_TEST_MAIN_WIDGETS(TestPasteEmptyClipboard)
#include "tst_pasteEmptyClipboard.moc"
