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

namespace {

// The name with every run of line breaks and zero characters made one
// space: desktop.ini holds a layout as a section "[name]" on one line.
QString OneLineName(const QString& aName)
{
    QString out;
    out.reserve(aName.size());
    bool gap = false;
    for (const QChar c : aName) {
        if (c == u'\n' || c == u'\r' || c.unicode() == 0) {
            gap = true;
            continue;
        }
        if (gap && !out.isEmpty() && !out.back().isSpace() && !c.isSpace())
            out += u' ';
        gap = false;
        out += c;
    }
    return out.trimmed();
}

} // namespace

void TfrmSaveDesktop::done(int aResult)
{
    if (aResult == 1) {
        const QString typed = Name();
        const QString name = OneLineName(typed);
        FCmbName->setEditText(name);
        if (name.isEmpty())
            return;
        // A name of several lines is made one before anything is written;
        // the person sees it in the box and confirms it with OK again.
        if (name != typed) {
            UiService().MessageBox(GetLangStr(QStringLiteral("s_SaveDesktopU_OneLine")),
                TmtAppPaths::AppTitle(), MB_OK | MB_ICONINFORMATION);
            FCmbName->setFocus();
            FCmbName->lineEdit()->selectAll();
            return;
        }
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
