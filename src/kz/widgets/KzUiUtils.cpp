// Message boxes, input boxes and the command-links dialog of KzUiUtils.

#include "kz/widgets/KzUiUtils.h"

#include "kz/KzMainThreadCallU.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/KzMessageBoxFitU.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

QString AppTitle(const QString& aCaption)
{
    return aCaption.isEmpty() ? QGuiApplication::applicationDisplayName() : aCaption;
}

QWidget* OwnerWindow()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

QMessageBox::StandardButtons ButtonsOf(unsigned aFlags)
{
    switch (aFlags & 0x0F) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_ABORTRETRYIGNORE:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    case MB_RETRYCANCEL:
        return QMessageBox::Retry | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(unsigned aFlags)
{
    switch (aFlags & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int ResultOf(QMessageBox::StandardButton aButton)
{
    switch (aButton) {
    case QMessageBox::Ok:
        return mrOk;
    case QMessageBox::Abort:
        return mrAbort;
    case QMessageBox::Retry:
        return mrRetry;
    case QMessageBox::Ignore:
        return mrIgnore;
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    default:
        return mrCancel;
    }
}

void PrintUnshown(const QString& aCaption, const QString& aText)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(aCaption), qUtf8Printable(aText));
}

// A box is the child of the window it comes over, and that window can go
// while the box is up: one that closes itself on an event the box's own loop
// delivers takes its children with it. So the box lives on the heap, watched,
// never on this stack (which the owner would then free), and what it answers
// is taken from its signals while it lives.
template <class T> class TOwnedBox {
public:
    template <class... A>
    explicit TOwnedBox(A&&... aArgs)
        : FBox(new T(std::forward<A>(aArgs)...))
    {
    }
    ~TOwnedBox() { delete FBox.data(); }
    TOwnedBox(const TOwnedBox&) = delete;
    TOwnedBox& operator=(const TOwnedBox&) = delete;
    T* operator->() const { return FBox.data(); }
    T* get() const { return FBox.data(); }
    bool Alive() const { return !FBox.isNull(); }

private:
    QPointer<T> FBox;
};

} // namespace

int AppMessageBox(const QString& aText, const QString& aCaption, unsigned aFlags)
{
    // The keys go back to the control that had them once the box is answered.
    TKzFocusReturn focus;
    QWidget* owner = OwnerWindow();
    TOwnedBox<QMessageBox> box(IconOf(aFlags), AppTitle(aCaption), QString(), ButtonsOf(aFlags), owner);
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    // Within the screen, whatever the text quotes: the buttons stay in reach.
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    box->setText(screen ? KzFitMessageText(aText, box->font(), screen->availableGeometry()) : aText);
    int result = mrCancel;
    QMessageBox* const shown = box.get();
    QObject::connect(shown, &QMessageBox::buttonClicked, shown,
        [&result, shown](QAbstractButton* aButton) { result = ResultOf(shown->standardButton(aButton)); });
    // A box that comes while work shows the wait cursor (a failed save or
    // open tells of it before its scope ends) asks for an answer: the
    // pointer is the ordinary one over it, and the wait cursor comes back
    // after, for as long as the work goes on.
    const bool waiting = QGuiApplication::overrideCursor() != nullptr;
    if (waiting)
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    const auto arrow = qScopeGuard([waiting] {
        if (waiting)
            QGuiApplication::restoreOverrideCursor();
    });
    box->exec();
    if (box.Alive()) {
        QAbstractButton* clicked = box->clickedButton();
        result = clicked ? ResultOf(box->standardButton(clicked)) : mrCancel;
    }
    focus.Restore();
    return result;
}

int MsgBox(const QString& aMsg, const QString& aWindowCaption, bool aShow, unsigned aOptions)
{
    if (!aShow)
        return 0;
    int result = mrCancel;
    if (!KzRunOnMainThreadAndWait([&] { result = AppMessageBox(aMsg, aWindowCaption, aOptions); }))
        PrintUnshown(AppTitle(aWindowCaption), aMsg);
    return result;
}

void MsgBoxErr(const QString& aMsg, const QString& aWindowCaption, bool aShow)
{
    MsgBox(aMsg, aWindowCaption, aShow, MB_ICONERROR);
}

bool MsgBoxConfirm(const QString& aMsg, const QString& aWindowCaption)
{
    return AppMessageBox(aMsg, aWindowCaption, MB_ICONWARNING | MB_OKCANCEL) == mrOk;
}

bool MsgBoxYesNo(const QString& aMsg, const QString& aWindowCaption)
{
    return AppMessageBox(aMsg, aWindowCaption, MB_ICONQUESTION | MB_YESNO) == mrYes;
}

int KzWindowTitleWidth(const QWidget* aWindow)
{
    if (!aWindow)
        return 0;
    QString title = aWindow->windowTitle();
    const QString app = QGuiApplication::applicationDisplayName();
    if (!app.isEmpty() && !title.endsWith(app))
        title += (title.isEmpty() ? QString() : QStringLiteral(" \u2014 ")) + app;
    QFont font = QApplication::font();
    font.setBold(true);
    // Icon, the gaps, and the three buttons of a common title bar.
    constexpr int kTitleBarChrome = 110;
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarChrome;
}

namespace {
// Fits its window to the title again when the window is shown: a dialog lays
// itself out at its first show, which can take back a width given before.
class TKzTitleFitter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* aObj, QEvent* aEvent) override
    {
        if (aEvent->type() == QEvent::Show && aObj->isWidgetType())
            KzFitWindowToTitle(static_cast<QWidget*>(aObj));
        return false;
    }
};
} // namespace

void KzFitWindowToTitleWhenShown(QWidget* aWindow)
{
    static const QString kName = QStringLiteral("brcTitleFitter");
    if (!aWindow || aWindow->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly))
        return;
    auto* fitter = new TKzTitleFitter(aWindow);
    fitter->setObjectName(kName);
    aWindow->installEventFilter(fitter);
    KzFitWindowToTitle(aWindow);
}

void KzFitWindowToTitle(QWidget* aWindow)
{
    if (!aWindow || !aWindow->isWindow())
        return;
    int need = KzWindowTitleWidth(aWindow);
    if (const QScreen* s = aWindow->screen())
        need = std::min(need, s->availableGeometry().width());
    // A minimum width set here replaces the one the window's layout gives:
    // the content's own minimum stays (a dialog narrower than its fields
    // cut their last letters off).
    if (QLayout* layout = aWindow->layout())
        need = std::max(need, layout->totalMinimumSize().width());
    if (aWindow->width() < need)
        aWindow->resize(need, aWindow->height());
    if (aWindow->minimumWidth() < need)
        aWindow->setMinimumWidth(need);
}

bool InputBoxEx(const QString& aCaption, const QString& aPrompt, QString& aValue, bool aPassword)
{
    bool ok = false;
    QString text = aValue; // the GUI thread works on its own copy
    const bool ran = KzRunOnMainThreadAndWait([&] {
        TKzFocusReturn focus;
        TOwnedBox<QInputDialog> dlg(OwnerWindow());
        dlg->setWindowModality(Qt::ApplicationModal);
        dlg->setInputMode(QInputDialog::TextInput);
        dlg->setWindowTitle(AppTitle(aCaption));
        dlg->setLabelText(aPrompt);
        dlg->setTextEchoMode(aPassword ? QLineEdit::Password : QLineEdit::Normal);
        dlg->setTextValue(text);
        KzFitWindowToTitleWhenShown(dlg.get());
        QInputDialog* const shown = dlg.get();
        QObject::connect(shown, &QDialog::finished, shown, [&ok, &text, shown](int aResult) {
            ok = aResult == QDialog::Accepted;
            if (ok)
                text = shown->textValue();
        });
        dlg->exec();
    });
    if (!ran) {
        PrintUnshown(AppTitle(aCaption), aPrompt);
        return false;
    }
    if (ok)
        aValue = text;
    return ok;
}

int ShowCommandLinksDialog(const QString& aTitle, const QString& aText, bool& aVerificationChecked,
    const QStringList& aCaptions, const QStringList& aHints, int aDefaultIndex, const QString& aCaption,
    const QString& aVerificationText)
{
    TOwnedBox<QDialog> box(OwnerWindow());
    QDialog* const dlg = box.get();
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->setWindowTitle(AppTitle(aCaption));
    auto* layout = new QVBoxLayout(dlg);
    if (!aTitle.isEmpty()) {
        auto* title = new QLabel(aTitle, dlg);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        layout->addWidget(title);
    }
    if (!aText.isEmpty()) {
        auto* text = new QLabel(aText, dlg);
        text->setWordWrap(true);
        text->setOpenExternalLinks(true); // hyperlinks in the text work
        layout->addWidget(text);
    }
    for (int i = 0; i < aCaptions.size(); ++i) {
        auto* link = new QCommandLinkButton(aCaptions[i], dlg);
        if (i < aHints.size())
            link->setDescription(aHints[i]);
        link->setDefault(i == aDefaultIndex);
        link->setAutoDefault(i == aDefaultIndex);
        const int result = -(i + 1);
        QObject::connect(link, &QAbstractButton::clicked, dlg, [dlg, result] { dlg->done(result); });
        layout->addWidget(link);
    }
    bool checked = false;
    if (!aVerificationText.isEmpty()) {
        auto* verify = new QCheckBox(aVerificationText, dlg);
        verify->setChecked(aVerificationChecked);
        checked = aVerificationChecked;
        QObject::connect(verify, &QCheckBox::toggled, dlg, [&checked](bool aOn) { checked = aOn; });
        layout->addWidget(verify);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, dlg);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    layout->addWidget(buttons);

    // A dialog that went with its owner answers Cancel.
    const int r = dlg->exec();
    aVerificationChecked = checked;
    // A rejected dialog (Cancel, Esc, closed) answers Cancel.
    return r < 0 ? r : mrCancel;
}
