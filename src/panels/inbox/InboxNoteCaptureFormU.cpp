#include "panels/inbox/InboxNoteCaptureFormU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "panels/inbox/InboxNotesViewU.h"
#include "panels/inbox/InboxSidebarFormU.h"
#include "view/base/BaseForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The text box of the window: it takes what the editor of a card takes (a
// line of hundreds of thousands of characters would be laid out anew on every
// key), with the same notice when more is typed or pasted, but keeps its
// place in the window and leaves Tab to the text.
class TCaptureNoteEditor : public TInboxNoteEditor {
public:
    explicit TCaptureNoteEditor(QWidget* aParent)
        : TInboxNoteEditor(aParent)
    {
        // A card's editor grows over the list; this one stays in its layout.
        disconnect(document(), &QTextDocument::contentsChanged, this, nullptr);
        setFrameShape(QFrame::StyledPanel);
        setTabChangesFocus(false);
    }
};

} // namespace

TfrmInboxNoteCapture::TfrmInboxNoteCapture()
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmInboxNoteCapture"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(GetLangStr(QStringLiteral("s_InboxNoteCapture_Caption")));
    auto* layout = new QVBoxLayout(this);
    auto* editor = new TCaptureNoteEditor(this);
    edtNotes = editor;
    edtNotes->setObjectName(QStringLiteral("edtNotes"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(TmtFormSupport::ScaleFontSize(16));
    edtNotes->setFont(font);
    edtNotes->setTabChangesFocus(false);
    edtNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edtNotes->clear();
    edtNotes->installEventFilter(this);
    layout->addWidget(edtNotes, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(GetLangStr(QStringLiteral("s_InboxNoteCapture_OK")), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(GetLangStr(QStringLiteral("s_InboxNoteCapture_Cancel")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(TmtFormSupport::ScaleControlSize(520), TmtFormSupport::ScaleControlSize(300));
    connect(btnOK, &QPushButton::clicked, this, [this] { Accept(); });
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(editor, &TInboxNoteEditor::EditCancelled, this, &QWidget::close);
}

TfrmInboxNoteCapture::~TfrmInboxNoteCapture()
{
    if (TfrmInboxSidebar* inbox = TfrmInboxSidebar::AccessInstance(0))
        inbox->InboxNoteCaptureFormFreed();
}

void TfrmInboxNoteCapture::ShowAndActivate()
{
    // A dialog of the program that waits for its answer would block the box
    // like every other window: no key, not even Esc, and no close button
    // would reach it (a dialog the person may not even see, its main window
    // minimised). Opened over such a dialog, the box waits for its own answer
    // first.
    const bool shown = isVisible();
    const QPoint at = pos();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        if (shown)
            hide();
        setWindowModality(Qt::ApplicationModal);
        // While it waits for its answer it offers no minimise button, as a
        // dialog does (see changeEvent).
        setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    }
    if (shown)
        move(at); // where it was, with its text and its caret
    else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    show();
    raise();
    activateWindow();
    edtNotes->setFocus();
}

bool TfrmInboxNoteCapture::BlockedByAnother() const
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == this)
        return false;
    // A message of this window (a note that cannot be stored) is answered first.
    for (const QWidget* w = modal; w; w = w->parentWidget())
        if (w == this)
            return false;
    for (const QWindow* w = modal->windowHandle(); w; w = w->transientParent())
        if (w == windowHandle())
            return false;
    return true;
}

bool TfrmInboxNoteCapture::event(QEvent* aEvent)
{
    // A dialog of the program that waits for its answer opened while the
    // window shows (from the program's window, by a key or a click there):
    // it would block this window too, Esc, its buttons and its close button
    // included, and with the program's window minimised the dialog is not
    // even on the screen. The window waits for its own answer first, as
    // when it opens over such a dialog; the dialog comes next.
    if (aEvent->type() == QEvent::WindowBlocked && !FOverDialogPending) {
        FOverDialogPending = true;
        QTimer::singleShot(0, this, [this] {
            FOverDialogPending = false;
            if (isVisible() && BlockedByAnother())
                ShowAndActivate();
        });
    }
    return QWidget::event(aEvent);
}

bool TfrmInboxNoteCapture::Accept()
{
    const QString text = edtNotes->toPlainText().trimmed();
    if (!text.isEmpty()) {
        try {
            TfrmInboxSidebar::GetInst()->HandleNewNoteCaptured(text);
        } catch (const std::exception& e) {
            // Nothing typed is lost: the window stays open with the text.
            mtHelper->MsgBoxErr(QString::fromUtf8(e.what()));
            return false;
        }
    }
    close();
    return true;
}

bool TfrmInboxNoteCapture::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched == edtNotes
        && (aEvent->type() == QEvent::KeyPress || aEvent->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(aEvent);
        const bool ctrlEnter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & Qt::ControlModifier);
        if (ctrlEnter) {
            // Stored once per key stroke, on the press (some X servers report
            // the release without the modifier); no line break either way.
            if (aEvent->type() == QEvent::KeyPress && !key->isAutoRepeat())
                Accept();
            return true;
        }
    }
    return QWidget::eventFilter(aWatched, aEvent);
}

void TfrmInboxNoteCapture::keyPressEvent(QKeyEvent* aEvent)
{
    if (aEvent->key() == Qt::Key_Escape && aEvent->modifiers() == Qt::NoModifier) {
        if (!aEvent->isAutoRepeat())
            FEscapePressed = true;
        aEvent->accept();
        return;
    }
    QWidget::keyPressEvent(aEvent);
}

void TfrmInboxNoteCapture::keyReleaseEvent(QKeyEvent* aEvent)
{
    if (aEvent->key() == Qt::Key_Escape && aEvent->modifiers() == Qt::NoModifier) {
        // Only an Esc pressed in this window closes it: the release of the
        // Esc that answered a message over it would drop the typed note.
        if (FEscapePressed && !aEvent->isAutoRepeat()) {
            FEscapePressed = false;
            close();
        }
        aEvent->accept();
        return;
    }
    QWidget::keyReleaseEvent(aEvent);
}

void TfrmInboxNoteCapture::changeEvent(QEvent* aEvent)
{
    QWidget::changeEvent(aEvent);
    // Waiting for its answer, the window blocks every other window of the
    // program: minimised (by a window manager that minimises it all the
    // same), it would leave nothing that takes a click or a key, and
    // nothing on the screen to say why. It comes back at once, with its text.
    if (aEvent->type() == QEvent::WindowStateChange && windowModality() != Qt::NonModal && isMinimized())
        QTimer::singleShot(0, this, [this] {
            if (!isMinimized())
                return;
            showNormal();
            raise();
            activateWindow();
        });
}

void TfrmInboxNoteCapture::closeEvent(QCloseEvent* aEvent)
{
    if (TfrmInboxSidebar* inbox = TfrmInboxSidebar::AccessInstance(0))
        inbox->InboxNoteCaptureFormFreed();
    QWidget::closeEvent(aEvent);
}
