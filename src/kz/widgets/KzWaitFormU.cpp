/*
 * Shows a modal progress window on the GUI thread while a procedure runs on a worker thread.
 * Execute creates the wait object and starts it; the GUI thread then sits in the dialog's event
 * loop, which can serve the worker's requests for new text or progress. When the procedure ends, a
 * queued last step closes the dialog, the worker is joined and the object deletes itself.
 */
#include "kz/widgets/KzWaitFormU.h"

#include "kz/KzMainThreadCallU.h"
#include "kz/KzUtils.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/KzUiUtils.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <thread>

// A spinning ring of dots; it turns while active.
class TActivityIndicator : public QWidget {
public:
    explicit TActivityIndicator(QWidget* aParent)
        : QWidget(aParent)
    {
        // One step every 80 ms over 8 dots makes a full turn in 640 ms.
        FTimer.setInterval(80);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] {
            FStep = (FStep + 1) % kDots;
            update();
        });
    }
    bool Active() const { return FTimer.isActive(); }
    void SetActive(bool aActive)
    {
        if (aActive)
            FTimer.start();
        else
            FTimer.stop();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = std::min(width(), height()) / 2.0;
        // For a 64 pixel square r is 32 and dot is 6.4: the dots' centres lie 25.6 from the middle
        // and their radius is about 4.3, so the ring stays inside the widget.
        const double dot = r / 5.0;
        for (int i = 0; i < kDots; ++i) {
            const double a = 2 * M_PI * i / kDots;
            QColor c(0x0D, 0x8B, 0xF2);
            // The opacity rises from 1/8 at dot FStep to 1 at the dot before it: with FStep 3, dot
            // 3 gets 1/8 and dot 2 gets 8/8. Adding kDots keeps the left side of % from going
            // negative.
            c.setAlphaF(((i - FStep + kDots) % kDots + 1) / double(kDots));
            p.setBrush(c);
            p.setPen(Qt::NoPen);
            p.drawEllipse(
                QPointF(r + (r - dot) * std::cos(a), r + (r - dot) * std::sin(a)), dot / 1.5, dot / 1.5);
        }
    }

private:
    static constexpr int kDots = 8;
    int FStep = 0;
    QTimer FTimer;
};

namespace {

constexpr int kWaitFormDesignPpi = 130; // the window was designed at 130 pixels per inch

// At 96 pixels per inch the design width 757 becomes 757 * 96 / 130, rounded to 559.
int ScaledToPpi(int aValue, int aPpi)
{
    return int(std::nearbyint(double(aValue) * aPpi / kWaitFormDesignPpi));
}

} // namespace

TfrmWait::TfrmWait(QWidget* aParent)
    : QDialog(
        aParent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint)
{
    const int ppi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    setFixedSize(ScaledToPpi(757, ppi), ScaledToPpi(194, ppi));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    ActivityIndicator = new TActivityIndicator(this);
    ActivityIndicator->setObjectName(QStringLiteral("ActivityIndicator"));
    ActivityIndicator->setGeometry(
        ScaledToPpi(25, ppi), ScaledToPpi(35, ppi), ScaledToPpi(64, ppi), ScaledToPpi(64, ppi));

    lblProgressText = new QLabel(QStringLiteral("Progress Text..."), this);
    lblProgressText->setObjectName(QStringLiteral("lblProgressText"));
    lblProgressText->setWordWrap(true);
    lblProgressText->setTextFormat(Qt::PlainText);
    lblProgressText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblProgressText->setGeometry(
        ScaledToPpi(118, ppi), ScaledToPpi(43, ppi), ScaledToPpi(618, ppi), ScaledToPpi(108, ppi));
    QFont f = lblProgressText->font();
    f.setWeight(QFont::DemiBold);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    lblProgressText->setFont(f);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    // Relies on the fixed size set above to place the bar along the bottom edge. It stays hidden
    // until a maximum or a step is set.
    ProgressBar->setGeometry(0, height() - ScaledToPpi(31, ppi), width(), ScaledToPpi(31, ppi));
    ProgressBar->hide();
}

void TfrmWait::Finish()
{
    // Set first, because reject and closeEvent let a close through only when this flag is on.
    FFinishing = true;
    ActivityIndicator->SetActive(false);
    done(QDialog::Accepted);
}

// Escape in a dialog ends up here, so it has no effect while the work is running.
void TfrmWait::reject()
{
    if (FFinishing)
        QDialog::reject();
}

void TfrmWait::closeEvent(QCloseEvent* aEvent)
{
    if (FFinishing)
        QDialog::closeEvent(aEvent);
    else
        aEvent->ignore();
}

TWait::TWait(QWidget* aPopupParent, const QString& aFormCaption, const QString& aProgressText)
    : FForm(new TfrmWait(aPopupParent))
{
    FForm->setWindowModality(aPopupParent ? Qt::WindowModal : Qt::ApplicationModal);
    SetFormCaption(aFormCaption);
    SetProgressText(aProgressText);
    FForm->ProgressBar->setValue(FForm->ProgressBar->minimum());
}

TWait::~TWait()
{
    if (FForm) {
        FForm->Finish();
        delete FForm.data();
    }
}

void TWait::OnGui(const std::function<void()>& aProc) const
{
    // A request that cannot reach the GUI thread (it is blocked on workers or
    // shutting down) is dropped: progress is only information.
    KzRunOnMainThreadAndWait([&] {
        // Tested on the GUI thread, right before use. The call waits for the result, which is why
        // the callers' lambdas can capture their arguments by reference.
        if (FForm)
            aProc();
    });
}

void TWait::SetFormCaption(const QString& aCaption)
{
    OnGui([&] {
        FForm->setWindowTitle(aCaption);
        FForm->repaint();
    });
}

TWait* TWait::SetProgressText(const QString& aContent)
{
    OnGui([&] {
        FForm->lblProgressText->setText(aContent);
        FForm->lblProgressText->repaint();
    });
    return this;
}

void TWait::SetProgressBarMaxValue(int aMaxValue)
{
    OnGui([&] {
        FForm->ProgressBar->show();
        FForm->ProgressBar->setMaximum(aMaxValue);
        FForm->ProgressBar->repaint();
    });
}

void TWait::StepProgressBar(int aStep)
{
    OnGui([&] {
        FForm->ProgressBar->show();
        // Reading and writing in one GUI call keeps steps from several threads from overwriting
        // each other. QProgressBar ignores a value out of range: at 95 of 100, a step of 10 leaves
        // 95.
        FForm->ProgressBar->setValue(FForm->ProgressBar->value() + aStep);
        FForm->ProgressBar->repaint();
    });
}

QString TWait::Content() const
{
    QString s;
    OnGui([&] { s = FForm->lblProgressText->text(); });
    return s;
}

// Hands out the widget itself without going through OnGui, so it is for the GUI thread only.
QProgressBar* TWait::ProgressBar() const { return FForm ? FForm->ProgressBar : nullptr; }

// Must run on the GUI thread and on an object made with new, since it ends with delete this;
// nothing may touch the object afterwards.
void TWait::Start(const std::function<void()>& aProc)
{
    QPointer<TfrmWait> form = FForm;
    std::thread worker([aProc, form] {
        QString error;
        // An exception leaving a thread's function would end the program, so each one is turned
        // into text here. An empty text means success.
        try {
            aProc();
        } catch (const std::exception& e) {
            error = ExceptionMessage(e);
        } catch (...) {
            error = QStringLiteral("Unknown exception");
        }
        // The last step, queued: show the failure over the window, then close it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [form, error] {
                if (!error.isEmpty())
                    AppMessageBox(error, QString(), MB_ICONERROR);
                if (form)
                    form->Finish();
            },
            Qt::QueuedConnection);
    });
    // If the worker is already done by now, its queued step waits until exec processes events, so
    // the close request is not lost.
    FForm->ActivityIndicator->SetActive(true);
    FForm->exec();
    {
        // The worker has queued its last step; nothing it does now needs the GUI.
        TKzMainThreadBlockedScope blocked;
        // The procedure may hold a pointer to this object, so the thread has to end before the
        // delete below.
        worker.join();
    }
    delete this;
}

void TWait::Execute(QWidget* aPopupParent, const QString& aFormCaption, const QString& aProgressText,
    const std::function<void(TWait& aWait)>& aProc)
{
    auto* w = new TWait(aPopupParent, aFormCaption, aProgressText);
    w->Start([w, aProc] { aProc(*w); });
}

void UpdateProgressText(TWait* aWait, const QString& aText)
{
    // A null aWait is allowed, so the same code can run without a wait window.
    if (aWait)
        aWait->SetProgressText(aText);
}
