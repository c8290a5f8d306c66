#pragma once

// TfrmHotKeyEditor: the modal "Key Combination" dialog in which the user
// chooses a system-wide hot key: Ctrl, Shift, Alt and Win check boxes and a
// list of the keys the hot-key manager can grab. OK is refused while no
// modifier is checked. Values are packed hot keys (TmtHotKeyManager).

#include "view/base/BaseDlgForm.h"

#include <cstdint>

class QCheckBox;
class QComboBox;

class TfrmHotKeyEditor : public TfrmBaseDlg {
    Q_OBJECT
public:
    explicit TfrmHotKeyEditor(QWidget* aParent = nullptr);
    ~TfrmHotKeyEditor() override;

    // Shows aCurrent: its modifiers checked, its key selected (the first
    // entry when the list does not have it).
    void Prepare(uint32_t aCurrent);
    // The packed hot key of the checked modifiers and the selected key (0 when
    // no key is selected).
    uint32_t Chosen() const;
    // Prepare, run modally, and the chosen value on OK (0 when cancelled).
    uint32_t Execute(uint32_t aCurrent);

    QCheckBox* chkCtrl() const { return FChkCtrl; }
    QCheckBox* chkShift() const { return FChkShift; }
    QCheckBox* chkAlt() const { return FChkAlt; }
    QCheckBox* chkWin() const { return FChkWin; }
    QComboBox* cmbKeys() const { return FCmbKeys; }

protected:
    void done(int aResult) override;

private:
    QCheckBox* FChkCtrl;
    QCheckBox* FChkShift;
    QCheckBox* FChkAlt;
    QCheckBox* FChkWin;
    QComboBox* FCmbKeys;
};

// Runs the editor on aCurrent; the new packed hot key, 0 when cancelled.
uint32_t EditHotKey(uint32_t aCurrent, QWidget* aParent = nullptr);
