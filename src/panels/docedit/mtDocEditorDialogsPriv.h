#pragma once

// Building blocks of the document editor's dialogs: captions from the
// language file, OK and Cancel, and a dialog with a form layout.

#include "common/MyUtilsLang.h"
#include "kz/widgets/KzUiUtils.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace DocDialogs {

// The language text aKey ("sDocDlg..."; docedit.lng), the key itself without one.
inline QString Text(const char* aKey)
{
    const QString s = GetLangStr(QLatin1String(aKey));
    return s.isEmpty() ? QString::fromLatin1(aKey) : s;
}

// A modal dialog named aName with a title and a form; Run adds OK and Cancel.
class TFormDialog : public QDialog {
public:
    TFormDialog(QWidget* aParent, const char* aName, const QString& aTitle)
        : QDialog(aParent)
        , Form(new QFormLayout(this))
    {
        setObjectName(QLatin1String(aName));
        setWindowTitle(aTitle);
        // The window manager shows the whole title.
        KzFitWindowToTitleWhenShown(this);
    }
    template <class T> T* Add(const QString& aLabel, T* aWidget, const char* aName)
    {
        aWidget->setObjectName(QLatin1String(aName));
        if (aLabel.isEmpty())
            Form->addRow(aWidget);
        else
            Form->addRow(aLabel, aWidget);
        return aWidget;
    }
    QDoubleSpinBox* Number(const QString& aLabel, const char* aName, double aValue, double aMin, double aMax,
        const QString& aSuffix, int aDecimals = 1)
    {
        auto* box = new QDoubleSpinBox(this);
        box->setRange(aMin, aMax);
        box->setDecimals(aDecimals);
        box->setSuffix(aSuffix);
        box->setValue(aValue);
        return Add(aLabel, box, aName);
    }
    // A drop-down of aItems (their data: aValues) showing aCurrent's item.
    QComboBox* Choice(const QString& aLabel, const char* aName, const QStringList& aItems,
        const QList<int>& aValues, int aCurrent)
    {
        auto* box = new QComboBox(this);
        for (qsizetype i = 0; i < aItems.size(); ++i)
            box->addItem(aItems[i], i < aValues.size() ? aValues[i] : int(i));
        box->setCurrentIndex(std::max(0, box->findData(aCurrent)));
        return Add(aLabel, box, aName);
    }
    bool Run()
    {
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->setObjectName(QStringLiteral("btnsOkCancel"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        Form->addRow(buttons);
        return exec() == QDialog::Accepted;
    }

    QFormLayout* Form;
};

} // namespace DocDialogs
