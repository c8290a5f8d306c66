#pragma once

// TfrmSaveDesktop: "Save Windows Layout" asks for the name under which the
// window layout is saved (an editable list of the saved layouts). OK is
// enabled while the trimmed name is not empty; an existing name is
// overwritten only after the user agrees. TfrmDelDesktop (DelDesktopU.h) is
// its counterpart for deleting.

#include "view/base/BaseDlgForm.h"

class QComboBox;
class TmtDockAreas;

class TfrmSaveDesktop : public TfrmBaseDlg {
    Q_OBJECT
public:
    explicit TfrmSaveDesktop(QWidget* aParent = nullptr);
    ~TfrmSaveDesktop() override;

    // Fills the list from aLayouts (internal layouts are never listed) and
    // shows aName when it is a saved layout.
    void Prepare(TmtDockAreas* aLayouts, const QString& aName);
    // The name the dialog confirmed (trimmed).
    QString Name() const;
    // Prepare, run modally; on OK aName becomes the confirmed name.
    bool Execute(TmtDockAreas* aLayouts, QString& aName);

    QComboBox* cmbDesktopName() const { return FCmbName; }

protected:
    void done(int aResult) override;

private:
    QComboBox* FCmbName;
    QStringList FNames;
};
