/*
 * Edits a numbering format as a grid with one row per level and turns it into the format string.
 * The cells hold the visible item texts, not codes: a text's position in TypeItems or
 * SeparatorItems selects the entry of FTypeCodes or FSeparatorCodes, so each pair of lists must
 * keep the same order. The level spin box drives the number of rows through SetRowCount, and a
 * predefined scheme sets the spin box first and then fills the rows. Removing the numbering also
 * closes with 1, so IsRemoveNumbering has to be asked before the format string is used.
 */
#include "shell/dialogs/NumberingForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kNumberingColLevel = 0;
constexpr int kNumberingColType = 1;
constexpr int kNumberingColSeparator = 2;
// Upper limit of the level spin box and of the levels read from a scheme.
constexpr int kNumberingMaxLevels = 10;

// A drop-down list as the editor of a grid cell: the cell shows the chosen item's text.
class TNumberingListDelegate : public QStyledItemDelegate {
public:
    TNumberingListDelegate(QStringList aItems, QObject* aParent)
        : QStyledItemDelegate(aParent)
        , FItems(std::move(aItems))
    {
    }

    // The list is a child of the view's aParent. Its activated signal commits at once; otherwise
    // the choice would reach the cell only when the editor closes, and a format string built
    // before that would miss it.
    QWidget* createEditor(QWidget* aParent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* cmb = new QComboBox(aParent);
        cmb->addItems(FItems);
        cmb->setMaxVisibleItems(int(FItems.size()));
        // A choice is taken as soon as it is made.
        connect(cmb, &QComboBox::activated, this, [this, cmb] {
            // createEditor is const, but emitting commitData needs a non-const delegate.
            auto* self = const_cast<TNumberingListDelegate*>(this);
            Q_EMIT self->commitData(cmb);
        });
        return cmb;
    }
    void setEditorData(QWidget* aEditor, const QModelIndex& aIndex) const override
    {
        auto* cmb = static_cast<QComboBox*>(aEditor);
        // The search is exact and case-sensitive, which keeps "A, B, C" apart from "a, b, c ". A
        // text that is not in the list shows the first item.
        const int i = cmb->findText(aIndex.data(Qt::EditRole).toString());
        cmb->setCurrentIndex(i < 0 ? 0 : i);
    }
    void setModelData(QWidget* aEditor, QAbstractItemModel* aModel, const QModelIndex& aIndex) const override
    {
        aModel->setData(aIndex, static_cast<QComboBox*>(aEditor)->currentText(), Qt::EditRole);
    }

private:
    QStringList FItems;
};

} // namespace

// The position is what counts: 0 to 4 lead to the codes "1" to "5" and follow the characters
// "1AaIi" in cmbSchemaChange. The texts are looked up whole, trailing spaces included, so a
// changed text must come from here everywhere.
QStringList TfrmNumbering::TypeItems()
{
    return { QStringLiteral("1, 2, 3"), QStringLiteral("A, B, C"), QStringLiteral("a, b, c "),
        QStringLiteral("I, II, III"), QStringLiteral("i, ii, iii ") };
}

// Twelve texts in the order of FSeparatorCodes. Position 2, the period, is also the default that
// SetRowCount gives a new row.
QStringList TfrmNumbering::SeparatorItems()
{
    return { QStringLiteral("No separator"), QStringLiteral("Space"), QStringLiteral(". Period"),
        QStringLiteral(") Right parenthesis"), QStringLiteral("( Left parenthesis"),
        QStringLiteral("] Right bracket"), QStringLiteral("[ Left bracket"), QStringLiteral("- Hyphen"),
        QStringLiteral(": Colon"), QStringLiteral(", Comma"), QStringLiteral("/ Forward slash"),
        QStringLiteral("_ Underscore") };
}

// Each scheme is ten pairs of a type character and a separator character, 20 characters in all.
// cmbSchemaChange reads them by position, so an entry needs both characters for each level.
QStringList TfrmNumbering::Schemes()
{
    return { QStringLiteral("1.1.1.1.1.1.1.1.1.1."), QStringLiteral("1)1)1)1)1)1)1)1)1)1)"),
        QStringLiteral("A.A.A.A.A.A.A.A.A.A."), QStringLiteral("A)A)A)A)A)A)A)A)A)A)"),
        QStringLiteral("a.a.a.a.a.a.a.a.a.a."), QStringLiteral("a)a)a)a)a)a)a)a)a)a)"),
        QStringLiteral("I.I.I.I.I.I.I.I.I.I."), QStringLiteral("I)I)I)I)I)I)I)I)I)I)"),
        QStringLiteral("i.i.i.i.i.i.i.i.i.i."), QStringLiteral("i)i)i)i)i)i)i)i)i)i)"),
        QStringLiteral("1.A.a.I.i.1.A.a.I.i."), QStringLiteral("1.A.a.1.1.1.1.1.1.1.") };
}

TfrmNumbering::TfrmNumbering(QWidget* aParent)
    : TfrmBaseDlg(aParent)
{
    setObjectName(QStringLiteral("frmNumbering"));
    setWindowTitle(tr("Numbering for current selected topics"));
    FTypeCodes = { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
        QStringLiteral("5") };
    // None of the separators is a semicolon, which GetNumberingFormatString uses between its
    // fields.
    FSeparatorCodes = { QString(), QStringLiteral(" "), QStringLiteral("."), QStringLiteral(")"),
        QStringLiteral("("), QStringLiteral("]"), QStringLiteral("["), QStringLiteral("-"),
        QStringLiteral(":"), QStringLiteral(","), QStringLiteral("/"), QStringLiteral("_") };

    auto* lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(0, 0, 0, 0);
    auto* form = new QFormLayout;
    FCmbSchema = new QComboBox(ContentArea());
    FCmbSchema->setObjectName(QStringLiteral("cmbSchema"));
    FCmbSchema->addItems(Schemes());
    // Adding items to an empty combo box selects the first one. Going back to -1 shows no scheme,
    // so that picking the first scheme counts as a change.
    FCmbSchema->setCurrentIndex(-1);
    FCmbSchema->setMaxVisibleItems(12);
    form->addRow(tr("Predefined Schema"), FCmbSchema);
    FSpinLevel = new QSpinBox(ContentArea());
    FSpinLevel->setObjectName(QStringLiteral("spinLevel"));
    FSpinLevel->setRange(1, kNumberingMaxLevels);
    FSpinLevel->setValue(1);
    form->addRow(tr("Level to Apply"), FSpinLevel);
    lay->addLayout(form);

    lay->addWidget(new QLabel(tr("Numbering settings for each level"), ContentArea()));
    FGrdSettings = new QTableWidget(0, 3, ContentArea());
    FGrdSettings->setObjectName(QStringLiteral("grdSettings"));
    FGrdSettings->setHorizontalHeaderLabels({ tr("Level"), tr("Type"), tr("Separator") });
    FGrdSettings->verticalHeader()->hide();
    FGrdSettings->verticalHeader()->setDefaultSectionSize(
        FGrdSettings->fontMetrics().height() + ScaleControlSize(10));
    FGrdSettings->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrdSettings->setSelectionBehavior(QAbstractItemView::SelectItems);
    // A single click opens the list of a cell, without a double click or a key first.
    FGrdSettings->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The view does not take ownership of a column delegate, so the dialog is made its parent.
    FGrdSettings->setItemDelegateForColumn(kNumberingColType, new TNumberingListDelegate(TypeItems(), this));
    FGrdSettings->setItemDelegateForColumn(
        kNumberingColSeparator, new TNumberingListDelegate(SeparatorItems(), this));
    FGrdSettings->horizontalHeader()->setSectionResizeMode(kNumberingColLevel, QHeaderView::ResizeToContents);
    FGrdSettings->horizontalHeader()->setSectionResizeMode(kNumberingColType, QHeaderView::Stretch);
    FGrdSettings->horizontalHeader()->setSectionResizeMode(kNumberingColSeparator, QHeaderView::Stretch);
    FGrdSettings->setMinimumHeight(ScaleControlSize(260));
    lay->addWidget(FGrdSettings, 1);

    FBtnRemoveNumbering = new QPushButton(tr("Remove Numbering"), ContentArea());
    FBtnRemoveNumbering->setObjectName(QStringLiteral("btnRemoveNumbering"));
    // In a dialog a push button can otherwise become the one that Enter presses, which would
    // remove the numbering.
    FBtnRemoveNumbering->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(FBtnRemoveNumbering);
    row->addStretch(1);
    lay->addLayout(row);

    // Connected only after the controls have their first values, so filling them does not run the
    // handlers; the first row is therefore made by the explicit SetRowCount below.
    connect(FSpinLevel, &QSpinBox::valueChanged, this, [this](int aValue) { SetRowCount(aValue); });
    connect(FCmbSchema, &QComboBox::currentIndexChanged, this, [this](int i) { cmbSchemaChange(i); });
    connect(FBtnRemoveNumbering, &QPushButton::clicked, this, [this] {
        // Set before done, so the flag is in place when exec returns. Nothing sets it back, and it
        // stays true for the life of the dialog.
        FIsRemoveNumbering = true;
        done(1);
    });
    SetRowCount(FSpinLevel->value());
    resize(ScaleControlSize(440), ScaleControlSize(440));
}

TfrmNumbering::~TfrmNumbering() = default;

// A new table row has no items, so the item is made on first use; setItem hands it to the table,
// which deletes it with the row.
void TfrmNumbering::SetCell(int aRow, int aColumn, const QString& aText)
{
    QTableWidgetItem* item = FGrdSettings->item(aRow, aColumn);
    if (!item) {
        item = new QTableWidgetItem;
        FGrdSettings->setItem(aRow, aColumn, item);
    }
    item->setText(aText);
}

// Adds or removes rows at the end only, so the remaining rows keep their settings. Going from 3
// levels to 1 and back to 3 leaves row 1 as it was and gives rows 2 and 3 the defaults "1, 2, 3"
// and ". Period".
void TfrmNumbering::SetRowCount(int aCount)
{
    aCount = std::max(aCount, 0);
    while (FGrdSettings->rowCount() < aCount) {
        const int row = FGrdSettings->rowCount();
        FGrdSettings->insertRow(row);
        auto* level = new QTableWidgetItem(QString::number(row + 1));
        // Enabled but neither selectable nor editable: the level number is a label, and the edit
        // triggers must not open an editor on it.
        level->setFlags(Qt::ItemIsEnabled);
        level->setTextAlignment(Qt::AlignCenter);
        FGrdSettings->setItem(row, kNumberingColLevel, level);
        SetCell(row, kNumberingColType, TypeItems().at(0));
        SetCell(row, kNumberingColSeparator, SeparatorItems().at(2));
    }
    while (FGrdSettings->rowCount() > aCount)
        FGrdSettings->removeRow(FGrdSettings->rowCount() - 1);
}

// Example with "1.A.a.I.i.1.A.a.I.i.": 20 characters give 10 levels. For i = 1 the type character
// is "A", position 1 in the type characters, which sets "A, B, C"; the separator is ".", position
// 2, which sets ". Period".
void TfrmNumbering::cmbSchemaChange(int aIndex)
{
    const QString scheme = FCmbSchema->itemText(aIndex);
    if (aIndex < 0 || scheme.isEmpty())
        return;
    const int levels = std::clamp(int(scheme.size() / 2), 1, kNumberingMaxLevels);
    FSpinLevel->setValue(levels); // resizes the grid
    // When the spin box already has this value it emits nothing; this call makes sure that the
    // rows exist before they are filled.
    SetRowCount(levels);
    static const QString kTypeChars = QStringLiteral("1AaIi");
    for (int i = 0; i < levels; ++i) {
        const int type = int(kTypeChars.indexOf(scheme.at(2 * i)));
        // A character that is not in the list leaves the cell as it is.
        if (type >= 0)
            SetCell(i, kNumberingColType, TypeItems().at(type));
        const int sep = int(FSeparatorCodes.indexOf(QString(scheme.at(2 * i + 1))));
        if (sep >= 0)
            SetCell(i, kNumberingColSeparator, SeparatorItems().at(sep));
    }
}

QString TfrmNumbering::TypeText(int aRow) const
{
    const QTableWidgetItem* item = FGrdSettings->item(aRow, kNumberingColType);
    return item ? item->text() : QString();
}

QString TfrmNumbering::SeparatorText(int aRow) const
{
    const QTableWidgetItem* item = FGrdSettings->item(aRow, kNumberingColSeparator);
    return item ? item->text() : QString();
}

// A second row with "A, B, C" and ". Period" gives "2;2;;." and CR LF. The semicolons are written
// even when a text is not found, so each line keeps its four fields and only the field in question
// stays empty.
QString TfrmNumbering::GetNumberingFormatString() const
{
    const QStringList types = TypeItems();
    const QStringList seps = SeparatorItems();
    QString result;
    for (int row = 0; row < FGrdSettings->rowCount(); ++row) {
        result += QString::number(row + 1) + u';';
        const int type = int(types.indexOf(TypeText(row)));
        if (type >= 0)
            result += FTypeCodes.at(type);
        result += QStringLiteral(";;");
        const int sep = int(seps.indexOf(SeparatorText(row)));
        if (sep >= 0)
            result += FSeparatorCodes.at(sep);
        result += QStringLiteral("\r\n");
    }
    return result;
}
