#pragma once

// TfrmDelDesktop: "Remove Windows Layout" lists the saved layouts (never the
// internal ones); "&Remove" is enabled while one is selected and asks before
// it closes the dialog with OK.

#include "view/base/BaseDlgForm.h"

class QListWidget;
class TmtDockAreas;

class TfrmDelDesktop : public TfrmBaseDlg {
    Q_OBJECT
public:
    explicit TfrmDelDesktop(QWidget* aParent = nullptr);
    ~TfrmDelDesktop() override;

    void Prepare(TmtDockAreas* aLayouts);
    // The selected layout ("" when none).
    QString Name() const;
    // Prepare, run modally; on OK aName becomes the selected layout.
    bool Execute(TmtDockAreas* aLayouts, QString& aName);

    QListWidget* lbDesktops() const { return FList; }

protected:
    void done(int aResult) override;

private:
    QListWidget* FList;
};
