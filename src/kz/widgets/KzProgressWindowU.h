#pragma once

// The window of long work (see kz/KzProgressU.h): a caption, the work's
// progress text, a progress bar (moving to and fro while the work has no
// measure) and Cancel. It is modal to the application, reads the progress
// ten times a second and asks the work to stop when Cancel is pressed, Esc
// typed or the window closed; the work ends the window, not the person.

#include "kz/KzProgressU.h"
#include "kz/widgets/KzKeysBackU.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

class QLabel;
class QProgressBar;
class QPushButton;

class TKzProgressWindow : public QDialog {
    Q_OBJECT
public:
    TKzProgressWindow(QWidget* aParent, const QString& aTitle, TKzProgress& aProgress);
    ~TKzProgressWindow() override;

    QLabel* lblText;
    QProgressBar* ProgressBar;
    QPushButton* btnCancel;

    // The factory to install with SetKzProgressViewFactory: a window over
    // the active window, shown at once, closed when the work ends.
    static TKzProgressViewFactory Factory();
    // Ends the window (the work is over).
    void Finish();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* aEvent) override;

private:
    void Refresh();
    TKzProgress& FProgress;
    QTimer FTimer;
    bool FEnding = false;
    // The window that was active when this one came up (the main window when
    // none was, right after a dialog closed) and its focused control: they
    // get the keys back at once when the work ends.
    TKzKeysBackMark FHandBack;
};
