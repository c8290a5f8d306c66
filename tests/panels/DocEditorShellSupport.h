#pragma once

// The topic document editor inside the real shell: a map with two topics,
// the document editor shown beside the map, and the second topic's document
// loaded from stored form by selecting that topic, as a person does. Keys go
// to the editor as real key events once its window is active.

#include "BrcShellHost.h"

#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocEditorCommandsU.h"
#include "panels/docedit/mtDocEditorSupportU.h"
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <QTimer>
#include <QUrl>

namespace DocShell {

// A screenshot file in <build>/tests/artifacts.
inline QString ArtifactPath(const QString& aName)
{
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("artifacts"));
    return dir.filePath(QStringLiteral("artifacts/") + aName);
}

// A small picture in stored form (base64 PNG): 24 x 16, green.
inline QString PicturePng()
{
    QImage img(24, 16, QImage::Format_RGB32);
    img.fill(QColor(0x30, 0x90, 0x40));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QString::fromLatin1(png.toBase64());
}

class TEditorHost {
public:
    ShellTest::TShellHost H;
    TMindMap* Map = nullptr;
    TmmTopic* A = nullptr;
    TmmTopic* B = nullptr;

    TEditorHost()
    {
        Map = H.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A"), QStringLiteral("B") });
        for (TmmTopic* t = Map->GetRootTopic()->GetFirstChild(); t; t = t->GetNextSibling())
            (ShellTest::Caption(t) == QLatin1String("A") ? A : B) = t;
    }

    TfrmDocEditor* Editor() const { return H.Cntr()->findChild<TfrmDocEditor*>(); }
    QTextEdit* Edit() const { return Editor() ? Editor()->Editor() : nullptr; }
    QTextDocument* Doc() const { return Edit()->document(); }
    QAction* Act(const QString& aName) const { return Editor()->Action(aName); }

    void Select(TmmTopic* aTopic)
    {
        TmtUpdateScope scope(Map);
        Map->SelectSingleGlyph(aTopic);
    }

    // B's document becomes aXml; the editor shows it, with the focus.
    void Load(const QByteArray& aXml)
    {
        H.Cntr()->ShowDocEditor(true);
        ShellTest::TShellHost::Idle();
        Select(A);
        ShellTest::TShellHost::Idle();
        {
            TmtUpdateScope scope(Map);
            B->Document().EnsureDocContentObjectIsCreated();
            *B->Document().GetDocContent() = aXml;
        }
        Select(B);
        ShellTest::TShellHost::Idle();
        Focus();
    }

    void Focus()
    {
        H.Main->activateWindow();
        (void)QTest::qWaitForWindowActive(H.Main);
        Edit()->setFocus(Qt::OtherFocusReason);
        ShellTest::TShellHost::Idle();
    }

    // The document as the editor writes it into the topic now.
    QByteArray Saved() const
    {
        Editor()->SaveToTopic(true);
        return B->Document().GetDocContent() ? *B->Document().GetDocContent() : QByteArray();
    }

    // A real key press on the editor.
    void Key(const QKeySequence& aKey)
    {
        const QKeyCombination k = aKey[0];
        QTest::keyClick(Edit(), k.key(), k.keyboardModifiers());
        ShellTest::TShellHost::Idle();
    }

    // The position of the first occurrence of aText in the document, -1 if none.
    int Find(const QString& aText) const
    {
        const QTextCursor c = Doc()->find(aText);
        return c.isNull() ? -1 : c.selectionStart();
    }

    void Caret(int aPosition)
    {
        QTextCursor c(Doc());
        c.setPosition(aPosition);
        Edit()->setTextCursor(c);
    }

    void SelectRange(int aFrom, int aTo)
    {
        QTextCursor c(Doc());
        c.setPosition(aFrom);
        c.setPosition(aTo, QTextCursor::KeepAnchor);
        Edit()->setTextCursor(c);
    }

    QTextTable* Table(int aIndex = 0) const
    {
        int n = 0;
        for (QTextFrame* f : Doc()->rootFrame()->childFrames())
            if (auto* t = qobject_cast<QTextTable*>(f); t && n++ == aIndex)
                return t;
        return nullptr;
    }
};

// Answers the first modal dialog that shows: saves its picture into the
// artifacts as docedit_<object name>.png, then runs aAnswer on it (which
// closes it). Without an answer the dialog is cancelled.
class TDialogAnswer {
public:
    explicit TDialogAnswer(std::function<void(QWidget*)> aAnswer)
    {
        BrcTest::Watch(
            FTimer, BrcTest::TWatchMode::Once, [] { return BrcTest::ActiveModal<QWidget>(); },
            [this, aAnswer](QWidget* w) {
                Seen = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                 : w->objectName();
                w->grab().save(ArtifactPath(QStringLiteral("docedit_") + Seen + QStringLiteral(".png")));
                if (aAnswer)
                    aAnswer(w);
                else if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
            });
    }
    QString Seen;

private:
    QTimer FTimer;
};

// Drops aMime's content on aEdit at its caret, as another program does: the
// drop's events only (what the drop leaves for later has not run yet).
inline void DropMime(QTextEdit* aEdit, const QMimeData& aMime)
{
    const QPoint at = aEdit->cursorRect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &aMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aEdit->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &aMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aEdit->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &aMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aEdit->viewport(), &drop);
}

// Drops aFiles on the editor at its caret, as a file manager does, and lets
// the reading run (it returns when the content is in, refused or cancelled).
inline void DropFiles(QTextEdit* aEdit, const QStringList& aFiles)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& f : aFiles)
        urls.append(QUrl::fromLocalFile(f));
    mime.setUrls(urls);
    DropMime(aEdit, mime);
    ShellTest::TShellHost::Idle();
}

} // namespace DocShell
