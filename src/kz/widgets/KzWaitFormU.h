#pragma once

// Runs a procedure on a worker thread while a modal wait window shows a
// caption, a progress text, a spinning activity indicator and, once asked for,
// a progress bar. The progress operations may be called from the procedure: each
// is carried out on the GUI thread while the caller waits (on the GUI thread
// itself at once).
//
// Ownership: a TWait owns its window and itself. Start returns when the
// procedure has ended, and by then the TWait is deleted; hold it in a
// QPointer<TWait> (it is a QObject) when it must be referred to from elsewhere.

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>

class QLabel;
class QProgressBar;
class TActivityIndicator;

class TfrmWait : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWait(QWidget* aParent);

    QLabel* lblProgressText;
    QProgressBar* ProgressBar;
    TActivityIndicator* ActivityIndicator;

    // Closes the window; until then the user cannot close it (the work runs on).
    void Finish();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* aEvent) override;

private:
    bool FFinishing = false;
};

class TWait : public QObject {
    Q_OBJECT
public:
    // aPopupParent (may be nullptr) is the window the wait window is modal to.
    TWait(QWidget* aPopupParent, const QString& aFormCaption, const QString& aProgressText);
    // Closes and frees the window.
    ~TWait() override;

    // Runs aProc on a worker thread under the modal window and returns when it
    // has ended. An exception of aProc is shown to the user in an error box and
    // goes no further. Deletes this TWait before it returns. GUI thread.
    void Start(const std::function<void()>& aProc);
    // Creates a TWait and starts it with a procedure that receives it.
    static void Execute(QWidget* aPopupParent, const QString& aFormCaption, const QString& aProgressText,
        const std::function<void(TWait& aWait)>& aProc);

    void SetFormCaption(const QString& aCaption);
    TWait* SetProgressText(const QString& aContent);
    // Shows the bar and sets its maximum.
    void SetProgressBarMaxValue(int aMaxValue);
    // Shows the bar and adds aStep to its value.
    void StepProgressBar(int aStep);
    // The label's current text.
    QString Content() const;
    // The window's progress bar (GUI thread).
    QProgressBar* ProgressBar() const;
    TfrmWait* Form() const { return FForm; }

private:
    void OnGui(const std::function<void()>& aProc) const;
    QPointer<TfrmWait> FForm; // owned
};

// SetProgressText on a wait that may be nullptr (then nothing happens).
void UpdateProgressText(TWait* aWait, const QString& aText);
