#include "shell/options/SaveDesktopU.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "kz/mtUiServices.h"
#include "shell/chrome/mtDockAreasU.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSaveDesktop::TfrmSaveDesktop(QWidget* aParent)
    : TfrmBaseDlg(aParent)
    , FCmbName(new QComboBox(ContentArea()))
{
    setObjectName(QStringLiteral("frmSaveDesktop"));
    setWindowTitle(QStringLiteral("Save Windows Layout"));
    FCmbName->setObjectName(QStringLiteral("cmbDesktopName"));
    FCmbName->setEditable(true);
    FCmbName->setInsertPolicy(QComboBox::NoInsert);
    FCmbName->setMinimumWidth(ScaleControlSize(300));
    auto* layout = new QVBoxLayout(ContentArea());
    auto* label = new QLabel(QStringLiteral("Save Current Desktop As"), ContentArea());
    label->setBuddy(FCmbName);
    layout->addWidget(label);
    layout->addWidget(FCmbName);
    // The name is typed first and Enter saves it: the keys start in the box,
    // never on Cancel (the first button that can take them while OK waits
    // for a name), and the box comes first in the Tab order.
    setTabOrder(FCmbName, btnOK());
    setTabOrder(btnOK(), btnCancel());
    FCmbName->setFocus();
    connect(FCmbName, &QComboBox::editTextChanged, this,
        [this](const QString& aText) { btnOK()->setEnabled(!aText.trimmed().isEmpty()); });
}

TfrmSaveDesktop::~TfrmSaveDesktop() = default;

void TfrmSaveDesktop::Prepare(TmtDockAreas* aLayouts, const QString& aName)
{
    FNames = aLayouts ? aLayouts->LayoutNames() : QStringList();
    FCmbName->clear();
    FCmbName->addItems(FNames);
    const bool known = FNames.contains(aName);
    FCmbName->setEditText(known ? aName : QString());
    btnOK()->setEnabled(known);
}

QString TfrmSaveDesktop::Name() const { return FCmbName->currentText().trimmed(); }

void TfrmSaveDesktop::done(int aResult)
{
    if (aResult == 1) {
        const QString name = Name();
        FCmbName->setEditText(name);
        if (name.isEmpty())
            return;
        if (FNames.contains(name)
            && UiService().MessageBox(
                   GetLangStrFmt(QStringLiteral("s_SaveDesktopU_PromptOverwrite"), { name }),
                   TmtAppPaths::AppTitle(), MB_YESNO | MB_ICONQUESTION)
                != mrYes)
            return;
    }
    TfrmBaseDlg::done(aResult);
}

bool TfrmSaveDesktop::Execute(TmtDockAreas* aLayouts, QString& aName)
{
    Prepare(aLayouts, aName);
    if (exec() != 1)
        return false;
    aName = Name();
    return true;
}
