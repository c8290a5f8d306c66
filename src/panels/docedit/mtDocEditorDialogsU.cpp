#include "panels/docedit/mtDocEditorDialogsU.h"

#include "common/MyUtilsLang.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>

namespace {

constexpr double kPointsPerPixel = 72.0 / 96.0;

QString Text(const char* aKey)
{
    const QString s = GetLangStr(QLatin1String(aKey));
    return s.isEmpty() ? QLatin1String(aKey) : s;
}

QDoubleSpinBox* PointsBox(QWidget* aParent, const char* aName, double aPixels, double aMin)
{
    auto* box = new QDoubleSpinBox(aParent);
    box->setObjectName(QLatin1String(aName));
    box->setRange(aMin, 1000);
    box->setDecimals(1);
    box->setSingleStep(6);
    box->setSuffix(QStringLiteral(" pt"));
    box->setValue(aPixels * kPointsPerPixel);
    return box;
}

QDialogButtonBox* Buttons(QDialog* aDialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, aDialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, aDialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, aDialog, &QDialog::reject);
    return buttons;
}

} // namespace

bool RunParagraphValuesDialog(QWidget* aParent, TmtParagraphValues& aValues)
{
    QDialog dlg(aParent);
    dlg.setObjectName(QStringLiteral("dlgDocParagraph"));
    dlg.setWindowTitle(Text("sDocEditorParagraphTitle"));
    auto* form = new QFormLayout(&dlg);
    QDoubleSpinBox* left = PointsBox(&dlg, "edtLeft", aValues.Left, 0);
    QDoubleSpinBox* right = PointsBox(&dlg, "edtRight", aValues.Right, 0);
    QDoubleSpinBox* first = PointsBox(&dlg, "edtFirst", aValues.First, -1000);
    QDoubleSpinBox* before = PointsBox(&dlg, "edtBefore", aValues.Before, 0);
    QDoubleSpinBox* after = PointsBox(&dlg, "edtAfter", aValues.After, 0);
    form->addRow(Text("sDocEditorParagraphLeft"), left);
    form->addRow(Text("sDocEditorParagraphRight"), right);
    form->addRow(Text("sDocEditorParagraphFirst"), first);
    form->addRow(Text("sDocEditorParagraphBefore"), before);
    form->addRow(Text("sDocEditorParagraphAfter"), after);
    form->addRow(Buttons(&dlg));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    aValues = { left->value() / kPointsPerPixel, right->value() / kPointsPerPixel,
        first->value() / kPointsPerPixel, before->value() / kPointsPerPixel,
        after->value() / kPointsPerPixel };
    return true;
}

bool RunTableSizeDialog(QWidget* aParent, int& aRows, int& aColumns)
{
    QDialog dlg(aParent);
    dlg.setObjectName(QStringLiteral("dlgDocTableSize"));
    dlg.setWindowTitle(Text("sDocEditorTableTitle"));
    auto* form = new QFormLayout(&dlg);
    auto* rows = new QSpinBox(&dlg);
    rows->setObjectName(QStringLiteral("edtRows"));
    rows->setRange(1, 500);
    rows->setValue(aRows);
    auto* cols = new QSpinBox(&dlg);
    cols->setObjectName(QStringLiteral("edtColumns"));
    cols->setRange(1, 64);
    cols->setValue(aColumns);
    form->addRow(Text("sDocEditorTableRows"), rows);
    form->addRow(Text("sDocEditorTableColumns"), cols);
    form->addRow(Buttons(&dlg));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    aRows = rows->value();
    aColumns = cols->value();
    return true;
}
