/*
 * Lets the user choose one saved window layout and confirm its removal, but removes nothing
 * itself: the caller gets the chosen name back and acts on it. Execute fills the list through
 * Prepare, runs the dialog modally and reads the selection through Name, which done has already
 * used for its question.
 */
#include "shell/options/DelDesktopU.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "kz/mtUiServices.h"
#include "shell/chrome/mtDockAreasU.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDelDesktop::TfrmDelDesktop(QWidget* aParent)
    : TfrmBaseDlg(aParent)
    , FList(new QListWidget(ContentArea()))
{
    setObjectName(QStringLiteral("frmDelDesktop"));
    setWindowTitle(QStringLiteral("Remove Windows Layout"));
    FList->setObjectName(QStringLiteral("lbDesktops"));
    auto* layout = new QVBoxLayout(ContentArea());
    auto* label = new QLabel(QStringLiteral("Select the desktop you want to remove:"), ContentArea());
    label->setBuddy(FList);
    layout->addWidget(label);
    layout->addWidget(FList);
    btnOK()->setText(QStringLiteral("&Remove"));
    btnOK()->setObjectName(QStringLiteral("btnRemove"));
    // An item can be current without being selected, so both are tested; Name applies the same
    // test.
    connect(FList, &QListWidget::itemSelectionChanged, this,
        [this] { btnOK()->setEnabled(FList->currentItem() && FList->currentItem()->isSelected()); });
}

TfrmDelDesktop::~TfrmDelDesktop() = default;

void TfrmDelDesktop::Prepare(TmtDockAreas* aLayouts)
{
    FList->clear();
    if (aLayouts)
        FList->addItems(aLayouts->LayoutNames());
    // Set by hand, because filling the list selects nothing and need not emit a selection change.
    btnOK()->setEnabled(false);
}

QString TfrmDelDesktop::Name() const
{
    QListWidgetItem* item = FList->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void TfrmDelDesktop::done(int aResult)
{
    if (aResult == 1) {
        // Returning without the base call keeps the dialog open with its selection.
        const QString name = Name();
        if (name.isEmpty()
            || UiService().MessageBox(GetLangStrFmt(QStringLiteral("s_DelDesktopU_ConfirmDel"), { name }),
                   TmtAppPaths::AppTitle(), MB_YESNO | MB_ICONQUESTION)
                != mrYes)
            return;
    }
    TfrmBaseDlg::done(aResult);
}

bool TfrmDelDesktop::Execute(TmtDockAreas* aLayouts, QString& aName)
{
    Prepare(aLayouts);
    // Cleared before the run, so a cancelled dialog leaves the caller an empty name.
    aName.clear();
    if (exec() != 1)
        return false;
    aName = Name();
    return true;
}
