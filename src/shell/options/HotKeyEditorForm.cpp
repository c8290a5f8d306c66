/*
 * Edits a hot key packed into one 32-bit value: the low byte holds the key code and the modifier
 * flags of TmmAppSetting are ORed onto it. Prepare unpacks a value into the check boxes and the
 * key list, Chosen packs them again, and Execute joins the two around a modal run. EditHotKey does
 * all of it with a temporary dialog.
 */
#include "shell/options/HotKeyEditorForm.h"

#include "model/settings/AppSettingU.h"
#include "shell/globals/mtHotKeyManagerU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TfrmHotKeyEditor::TfrmHotKeyEditor(QWidget* aParent)
    : TfrmBaseDlg(aParent)
    , FChkCtrl(new QCheckBox(QStringLiteral("Ctrl"), ContentArea()))
    , FChkShift(new QCheckBox(QStringLiteral("Shift"), ContentArea()))
    , FChkAlt(new QCheckBox(QStringLiteral("Alt "), ContentArea()))
    , FChkWin(new QCheckBox(QStringLiteral("Win "), ContentArea()))
    , FCmbKeys(new QComboBox(ContentArea()))
{
    setObjectName(QStringLiteral("frmHotKeyEditor"));
    setWindowTitle(QStringLiteral("Key Combination"));
    FChkCtrl->setObjectName(QStringLiteral("chkCtrl"));
    FChkShift->setObjectName(QStringLiteral("chkShift"));
    FChkAlt->setObjectName(QStringLiteral("chkAlt"));
    FChkWin->setObjectName(QStringLiteral("chkWin"));
    FCmbKeys->setObjectName(QStringLiteral("cmbKeys"));
    FCmbKeys->setMaxVisibleItems(12);
    auto* grid = new QGridLayout(ContentArea());
    grid->addWidget(FChkCtrl, 0, 0);
    grid->addWidget(FChkShift, 0, 1);
    grid->addWidget(FChkAlt, 0, 2);
    grid->addWidget(FChkWin, 0, 3);
    auto* label = new QLabel(QStringLiteral("&Key:"), ContentArea());
    label->setBuddy(FCmbKeys);
    grid->addWidget(label, 1, 0);
    grid->addWidget(FCmbKeys, 1, 1, 1, 3);

    // The keys the manager has a name for, in code order.
    const auto addRange = [this](int aFrom, int aTo) {
        // The code is kept as item data, so Chosen reads a number and never has to parse the name.
        for (int vk = aFrom; vk <= aTo; ++vk)
            if (const QString name = TmtHotKeyManager::KeyName(vk); !name.isEmpty())
                FCmbKeys->addItem(name, vk);
    };
    // Codes outside these ranges, such as 16 to 18, are left out even if the manager has a name
    // for them.
    addRange(8, 9);
    addRange(13, 13);
    addRange(20, 145);
    addRange(186, 255);
    FCmbKeys->setCurrentIndex(0);
    // Taken last, because the size hint depends on the filled key list.
    setFixedSize(sizeHint());
}

TfrmHotKeyEditor::~TfrmHotKeyEditor() = default;

void TfrmHotKeyEditor::Prepare(uint32_t aCurrent)
{
    FChkCtrl->setChecked(aCurrent & TmmAppSetting::HotKeyCtrl);
    FChkShift->setChecked(aCurrent & TmmAppSetting::HotKeyShift);
    FChkAlt->setChecked(aCurrent & TmmAppSetting::HotKeyAlt);
    FChkWin->setChecked(aCurrent & TmmAppSetting::HotKeyWin);
    // The lookup goes by name, not by code, so of two codes with the same name the first entry
    // would be selected.
    const int index = FCmbKeys->findText(TmtHotKeyManager::KeyName(int(aCurrent & 0xFF)));
    FCmbKeys->setCurrentIndex(index >= 0 ? index : 0);
}

uint32_t TfrmHotKeyEditor::Chosen() const
{
    if (FCmbKeys->currentIndex() < 0)
        return 0;
    // Key code 65 with only Ctrl checked gives 65 | HotKeyCtrl.
    uint32_t value = uint32_t(FCmbKeys->currentData().toInt()) & 0xFF;
    if (FChkCtrl->isChecked())
        value |= TmmAppSetting::HotKeyCtrl;
    if (FChkShift->isChecked())
        value |= TmmAppSetting::HotKeyShift;
    if (FChkAlt->isChecked())
        value |= TmmAppSetting::HotKeyAlt;
    if (FChkWin->isChecked())
        value |= TmmAppSetting::HotKeyWin;
    return value;
}

void TfrmHotKeyEditor::done(int aResult)
{
    // A hot key needs a modifier: OK does nothing without one.
    if (aResult == 1 && !FChkCtrl->isChecked() && !FChkShift->isChecked() && !FChkAlt->isChecked()
        && !FChkWin->isChecked())
        return;
    TfrmBaseDlg::done(aResult);
}

uint32_t TfrmHotKeyEditor::Execute(uint32_t aCurrent)
{
    Prepare(aCurrent);
    // The controls keep their state after exec returns, so Chosen can still read them.
    return exec() == 1 ? Chosen() : 0;
}

uint32_t EditHotKey(uint32_t aCurrent, QWidget* aParent)
{
    TfrmHotKeyEditor editor(aParent);
    return editor.Execute(aCurrent);
}
