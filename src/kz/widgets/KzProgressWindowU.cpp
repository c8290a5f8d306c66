#include "kz/widgets/KzProgressWindowU.h"

#include "kz/KzLangUtilsU.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Owns the window for the run; the window may go earlier with its owner.
class TKzProgressViewHolder : public IKzProgressView {
public:
    explicit TKzProgressViewHolder(TKzProgressWindow* aWindow)
        : FWindow(aWindow)
    {
    }
    ~TKzProgressViewHolder() override
    {
        if (FWindow) {
            FWindow->Finish();
            delete FWindow.data();
        }
    }

private:
    QPointer<TKzProgressWindow> FWindow;
};

QWidget* ProgressOwner()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    // Right after a dialog closed (a file dialog before an import) no window
    // is active for a moment: the program's main window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

} // namespace

TKzProgressWindow::TKzProgressWindow(QWidget* aParent, const QString& aTitle, TKzProgress& aProgress)
    : QDialog(aParent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    , FProgress(aProgress)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(aTitle);
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    lblText = new QLabel(this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setTextFormat(Qt::PlainText);
    lblText->setWordWrap(true);
    lblText->setMinimumWidth(420);
    layout->addWidget(lblText);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 0);
    ProgressBar->setTextVisible(false);
    layout->addWidget(ProgressBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnCancel = new QPushButton(KzLangStr(QStringLiteral("lngCancelButton"), QStringLiteral("Cancel")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnCancel, &QPushButton::clicked, this, &TKzProgressWindow::reject);
    FTimer.setInterval(100);
    connect(&FTimer, &QTimer::timeout, this, &TKzProgressWindow::Refresh);
    Refresh();
    FTimer.start();
}

TKzProgressWindow::~TKzProgressWindow() = default;

TKzProgressViewFactory TKzProgressWindow::Factory()
{
    return [](const QString& aTitle, TKzProgress& aProgress) -> std::unique_ptr<IKzProgressView> {
        QWidget* owner = ProgressOwner();
        // The keys go back to the window that had them (or was to have them).
        TKzKeysBackMark handBack(owner);
        auto* w = new TKzProgressWindow(owner, aTitle, aProgress);
        w->FHandBack = handBack;
        w->show();
        return std::make_unique<TKzProgressViewHolder>(w);
    };
}

void TKzProgressWindow::Finish()
{
    FEnding = true;
    FTimer.stop();
    // The window that had the keys before this one may still have them: the
    // window system's activation of this window, asked for when it showed,
    // can come through only after the work (a short one) has ended. Either
    // way they go back to it, at once: under a window manager the manager
    // would otherwise pick a window itself (the main window under a pop-up).
    const bool hadKeys = KzHadKeys(this) || QApplication::activeWindow() == FHandBack.Window();
    hide();
    if (hadKeys)
        KzGiveKeysBack(FHandBack, this);
}

void TKzProgressWindow::Refresh()
{
    const TKzProgress::TState s = FProgress.State();
    if (s.Cancelled) {
        lblText->setText(KzLangStr(QStringLiteral("lngCancelling"), QStringLiteral("Cancelling...")));
        btnCancel->setEnabled(false);
    } else if (lblText->text() != s.Text)
        lblText->setText(s.Text);
    // The bar counts in steps of at most a million: a range of bytes fits.
    const double scale = s.Range > 1000000 ? double(s.Range) / 1000000 : 1.0;
    const int range = int(double(s.Range) / scale);
    if (ProgressBar->maximum() != range)
        ProgressBar->setRange(0, range);
    if (range > 0)
        ProgressBar->setValue(int(std::clamp<double>(double(s.Position) / scale, 0, range)));
}

void TKzProgressWindow::reject()
{
    if (FEnding) {
        QDialog::reject();
        return;
    }
    FProgress.Cancel();
    Refresh();
}

void TKzProgressWindow::closeEvent(QCloseEvent* aEvent)
{
    if (FEnding) {
        QDialog::closeEvent(aEvent);
        return;
    }
    aEvent->ignore();
    reject();
}
