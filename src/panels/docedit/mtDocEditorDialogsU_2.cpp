// Dialogs of the table, insert and paste commands.

#include "panels/docedit/mtDocEditorDialogsPriv.h"
#include "panels/docedit/mtDocEditorDialogsU.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

using namespace DocDialogs;

// Splits the signed Width into a kind and a size, which the form edits as two fields, and joins
// them again once the dialog is accepted. A Width of -100 shows as percent with 100 and comes back
// as -100.
bool RunTablePropertiesDialog(QWidget* aParent, TmtTableValues& aValues)
{
    TFormDialog dlg(aParent, "dlgDocTableProperties", Text("sDocDlgTableTitle"));
    const QString px = QStringLiteral(" px");
    QDoubleSpinBox* border = dlg.Number(Text("sDocDlgTableBorder"), "edtBorder", aValues.Border, 0, 20, px);
    auto* borderColor = dlg.Add(
        Text("sDocDlgTableBorderColor"), new TmtDocColorButton(aValues.BorderColor, &dlg), "btnBorderColor");
    QDoubleSpinBox* padding
        = dlg.Number(Text("sDocDlgTablePadding"), "edtPadding", aValues.Padding, 0, 100, px);
    QDoubleSpinBox* spacing
        = dlg.Number(Text("sDocDlgTableSpacing"), "edtSpacing", aValues.Spacing, 0, 100, px);
    // The sign alone picks the kind: 250 gives 2 (pixels), -50 gives 1 (percent) and 0 gives 0
    // (automatic).
    const int widthKind = aValues.Width > 0 ? 2 : aValues.Width < 0 ? 1 : 0;
    QComboBox* kind = dlg.Choice(Text("sDocDlgTableWidthKind"), "cmbWidthKind",
        { Text("sDocDlgTableWidthAuto"), Text("sDocDlgTableWidthPercent"), Text("sDocDlgTableWidthPixels") },
        { 0, 1, 2 }, widthKind);
    // An automatic width has no size of its own, so 100 stands ready for a user who switches to
    // percent or pixels. The minimum of 1 keeps either of those from coming back as 0, which would
    // mean automatic.
    QDoubleSpinBox* width = dlg.Number(Text("sDocDlgTableWidth"), "edtWidth",
        aValues.Width == 0 ? 100 : std::abs(aValues.Width), 1, 10000, QString(), 0);
    // Fits the size field to the chosen kind. Lowering the maximum also lowers the value: 500 px
    // turns into 100 % when percent is picked, and stays 100 if the user goes back to pixels.
    const auto sync = [kind, width] {
        width->setEnabled(kind->currentData().toInt() != 0);
        width->setSuffix(kind->currentData().toInt() == 1 ? QStringLiteral(" %") : QStringLiteral(" px"));
        width->setMaximum(kind->currentData().toInt() == 1 ? 100 : 10000);
    };
    // The signal reports only later changes, so the first state, suffix included, has to be set by
    // hand.
    sync();
    QObject::connect(kind, &QComboBox::currentIndexChanged, &dlg, sync);
    // The choices hold bare horizontal flags, so vertical flags are masked off before the
    // comparison. They are not put back: the result carries the horizontal flag alone.
    QComboBox* align = dlg.Choice(Text("sDocDlgTableAlign"), "cmbAlign",
        { Text("sDocDlgAlignLeft"), Text("sDocDlgAlignCenter"), Text("sDocDlgAlignRight") },
        { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight }, int(aValues.Align & Qt::AlignHorizontal_Mask));
    auto* back = dlg.Add(Text("sDocDlgBackground"), new TmtDocColorButton(aValues.Back, &dlg), "btnBack");
    auto* noBack = dlg.Add(QString(), new QPushButton(Text("sDocDlgNoBackground"), &dlg), "btnNoBack");
    // An invalid colour is how the values say "no background", so clearing the button is enough
    // for it to be read back below.
    QObject::connect(noBack, &QPushButton::clicked, back, [back] { back->SetColor(QColor()); });
    if (!dlg.Run())
        return false;
    aValues.Border = border->value();
    aValues.BorderColor = borderColor->Color();
    aValues.Padding = padding->value();
    aValues.Spacing = spacing->value();
    const int k = kind->currentData().toInt();
    aValues.Width = k == 0 ? 0 : k == 1 ? -width->value() : width->value();
    aValues.Align = Qt::Alignment(align->currentData().toInt());
    aValues.Back = back->Color();
    return true;
}

// A label that is blank after trimming counts as a cancel, since a caption needs one. The label is
// returned trimmed, the text exactly as typed, even when empty.
bool RunCaptionDialog(QWidget* aParent, QString& aLabel, QString& aText, bool& aAbove)
{
    TFormDialog dlg(aParent, "dlgDocCaption", Text("sDocDlgCaptionTitle"));
    auto* label = dlg.Add(Text("sDocDlgCaptionLabel"), new QComboBox(&dlg), "cmbLabel");
    // Must come before lineEdit() is used below: a combo box that is not editable has no line edit
    // and returns null.
    label->setEditable(true);
    label->addItems({ QStringLiteral("Figure"), QStringLiteral("Table"), QStringLiteral("Equation") });
    // In an editable box this also shows a label that is not among the three items, so the user's
    // own label survives reopening.
    label->setCurrentText(aLabel.isEmpty() ? QStringLiteral("Figure") : aLabel);
    label->lineEdit()->setMaxLength(64);
    auto* text = dlg.Add(Text("sDocDlgCaptionText"), new QLineEdit(aText, &dlg), "edtText");
    QComboBox* pos = dlg.Choice(Text("sDocDlgCaptionPosition"), "cmbPosition",
        { Text("sDocDlgCaptionAbove"), Text("sDocDlgCaptionBelow") }, { 1, 0 }, aAbove ? 1 : 0);
    if (!dlg.Run() || label->currentText().trimmed().isEmpty())
        return false;
    aLabel = label->currentText().trimmed();
    aText = text->text();
    aAbove = pos->currentData().toInt() == 1;
    return true;
}

// Ends through its own buttons: Add, Delete and Go each store their number in action and accept
// the dialog, while Close rejects it. The caller carries out the action; nothing is added or
// removed here.
bool RunBookmarkDialog(QWidget* aParent, const QStringList& aExisting, QString& aName, int& aAction)
{
    TFormDialog dlg(aParent, "dlgDocBookmark", Text("sDocDlgBookmarkTitle"));
    auto* name = dlg.Add(Text("sDocDlgBookmarkName"), new QLineEdit(aName, &dlg), "edtName");
    name->setMaxLength(40);
    name->setPlaceholderText(Text("sDocDlgBookmarkRule"));
    auto* list = dlg.Add(QString(), new QListWidget(&dlg), "lstBookmarks");
    list->addItems(aExisting);
    list->setMinimumHeight(120);
    // Picking a bookmark writes its name into the field, whose textChanged then runs sync and
    // enables Delete and Go. Typing does not move the selection in the list.
    QObject::connect(list, &QListWidget::currentTextChanged, name, &QLineEdit::setText);
    auto* row = new QWidget(&dlg);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The click handlers write here by reference, which works because they run inside exec(),
    // while this variable is still alive.
    int action = 0;
    // Makes one button of the row. The click handler copies aWhat, because the parameter is gone
    // by the time of a click.
    const auto button = [&](const char* aObject, const char* aKey, int aWhat) {
        auto* b = new QPushButton(Text(aKey), row);
        b->setObjectName(QLatin1String(aObject));
        layout->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, &dlg, [&action, aWhat, &dlg] {
            action = aWhat;
            dlg.accept();
        });
        return b;
    };
    QPushButton* add = button("btnAdd", "sDocDlgBookmarkAdd", 0);
    QPushButton* del = button("btnDelete", "sDocDlgBookmarkDelete", 1);
    QPushButton* go = button("btnGoTo", "sDocDlgBookmarkGoTo", 2);
    // Delete and Go need a name that matches an existing bookmark exactly, including case. Add
    // needs only a name that is not blank, so it stays enabled for a known one too.
    const auto sync = [&] {
        const bool known = aExisting.contains(name->text());
        add->setEnabled(!name->text().trimmed().isEmpty());
        del->setEnabled(known);
        go->setEnabled(known);
    };
    sync();
    QObject::connect(name, &QLineEdit::textChanged, &dlg, sync);
    // Enter in the name field thus presses Add, giving action 0.
    add->setDefault(true);
    dlg.Add(QString(), row, "rowButtons");
    auto* close = dlg.Add(QString(), new QPushButton(Text("sDocDlgClose"), &dlg), "btnClose");
    QObject::connect(close, &QPushButton::clicked, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    aName = name->text().trimmed();
    aAction = action;
    return !aName.isEmpty();
}

// Shows one block of characters at a time in a grid and collects the result in a text field. A
// click in the grid fills that field, but the user may also type there, which is how several
// characters are entered.
bool RunSymbolDialog(QWidget* aParent, QString& aText)
{
    TFormDialog dlg(aParent, "dlgDocSymbol", Text("sDocDlgSymbolTitle"));
    // Blocks of characters people look for, from Latin-1 on.
    const struct {
        const char* Key;
        // First code of the block; To is the last and is included. Sixteen bits are enough for
        // these blocks, so each symbol is a single QChar.
        char16_t From;
        char16_t To;
    } blocks[] = { { "sDocDlgSymLatin", 0x00A1, 0x00FF }, { "sDocDlgSymPunctuation", 0x2010, 0x205E },
        { "sDocDlgSymCurrency", 0x20A0, 0x20C0 }, { "sDocDlgSymArrows", 0x2190, 0x21FF },
        { "sDocDlgSymMath", 0x2200, 0x22FF }, { "sDocDlgSymGreek", 0x0391, 0x03C9 },
        { "sDocDlgSymShapes", 0x25A0, 0x25FF }, { "sDocDlgSymMisc", 0x2600, 0x26FF } };
    QStringList names;
    for (const auto& b : blocks)
        names << Text(b.Key);
    // The entries stand in the order of blocks, so the index of the combo box serves directly as
    // the index into that array.
    QComboBox* block = dlg.Choice(Text("sDocDlgSymBlock"), "cmbBlock", names, {}, 0);
    auto* grid = dlg.Add(QString(), new QTableWidget(&dlg), "tblSymbols");
    constexpr int kColumns = 16;
    grid->setColumnCount(kColumns);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(30);
    grid->verticalHeader()->setDefaultSectionSize(30);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setMinimumSize(30 * kColumns + 24, 30 * 7);
    QFont big = grid->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    grid->setFont(big);
    auto* text = dlg.Add(Text("sDocDlgSymText"), new QLineEdit(aText, &dlg), "edtText");
    text->setMaxLength(32);
    // Lays out a block row by row, rounding the row count up. Latin runs from 0xA1 to 0xFF, which
    // is 95 codes: (95 + 15) / 16 gives 6 rows, and the last code (i = 94) lands in row 5, column
    // 14. Clearing first removes old symbols from cells that a shorter block leaves unfilled.
    const auto fill = [&](int aIndex) {
        const auto& b = blocks[std::clamp(aIndex, 0, int(std::size(blocks)) - 1)];
        const int count = b.To - b.From + 1;
        grid->clearContents();
        grid->setRowCount((count + kColumns - 1) / kColumns);
        for (int i = 0; i < count; ++i) {
            const QChar ch(char16_t(b.From + i));
            // A code that cannot be printed, such as the unassigned U+03A2 among the Greek
            // letters, keeps its cell so that the others stay in place. Its empty text makes the
            // click handlers ignore it.
            auto* item = new QTableWidgetItem(ch.isPrint() ? QString(ch) : QString());
            item->setTextAlignment(Qt::AlignCenter);
            // Pads to four hexadecimal digits, so 0xA1 reads "U+00A1".
            item->setToolTip(QStringLiteral("U+%1").arg(int(b.From + i), 4, 16, QLatin1Char('0')).toUpper());
            grid->setItem(i / kColumns, i % kColumns, item);
        }
    };
    fill(0);
    QObject::connect(block, &QComboBox::currentIndexChanged, &dlg, fill);
    // Replaces the whole field instead of appending to it.
    QObject::connect(grid, &QTableWidget::itemClicked, text, [text](QTableWidgetItem* aItem) {
        if (aItem && !aItem->text().isEmpty())
            text->setText(aItem->text());
    });
    QObject::connect(grid, &QTableWidget::itemDoubleClicked, &dlg, [&](QTableWidgetItem* aItem) {
        if (aItem && !aItem->text().isEmpty()) {
            text->setText(aItem->text());
            dlg.accept();
        }
    });
    // Only an empty field counts as a cancel. The text is not trimmed, so a blank character can be
    // inserted as well.
    if (!dlg.Run() || text->text().isEmpty())
        return false;
    aText = text->text();
    return true;
}

// Offers the caller's counter names first, then the three usual ones not yet among them. A blank
// name counts as a cancel.
bool RunNumberDialog(QWidget* aParent, const QStringList& aNames, QString& aName, QString& aFormat)
{
    TFormDialog dlg(aParent, "dlgDocNumber", Text("sDocDlgNumberTitle"));
    auto* name = dlg.Add(Text("sDocDlgNumberName"), new QComboBox(&dlg), "cmbName");
    name->setEditable(true);
    QStringList names = aNames;
    // Also guarantees that names is not empty, which names.first() below relies on when aName is
    // empty. The comparison respects case, so "figure" does not keep "Figure" out.
    for (const QString& std :
        { QStringLiteral("Figure"), QStringLiteral("Table"), QStringLiteral("Equation") })
        if (!names.contains(std))
            names << std;
    name->addItems(names);
    name->setCurrentText(aName.isEmpty() ? names.first() : aName);
    name->lineEdit()->setMaxLength(64);
    // Must keep the same order as the samples shown in the combo box: the two lists are tied
    // together only by index.
    const QStringList formats = { QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("A"),
        QStringLiteral("i"), QStringLiteral("I") };
    // An unknown or empty aFormat is not found (-1) and is raised to 0, so the dialog starts with
    // "1, 2, 3".
    QComboBox* format = dlg.Choice(Text("sDocDlgNumberFormat"), "cmbFormat",
        { QStringLiteral("1, 2, 3"), QStringLiteral("a, b, c"), QStringLiteral("A, B, C"),
            QStringLiteral("i, ii, iii"), QStringLiteral("I, II, III") },
        {}, std::max(0, int(formats.indexOf(aFormat))));
    if (!dlg.Run() || name->currentText().trimmed().isEmpty())
        return false;
    aName = name->currentText().trimmed();
    aFormat = formats.value(format->currentIndex(), QStringLiteral("1"));
    return true;
}

// Users count columns from 1 and the caller from 0, so the number is shifted on the way in and
// back on the way out: aColumn 2 of 3 columns shows as 3 and returns as 2.
bool RunSortDialog(
    QWidget* aParent, int aColumns, int& aColumn, bool& aAscending, bool& aHeader, bool& aCaseSensitive)
{
    TFormDialog dlg(aParent, "dlgDocSort", Text("sDocDlgSortTitle"));
    auto* column = dlg.Add(Text("sDocDlgSortColumn"), new QSpinBox(&dlg), "edtColumn");
    // With no columns the upper end is still 1, which keeps the range valid here and in the clamp
    // below.
    column->setRange(1, std::max(1, aColumns));
    column->setValue(std::clamp(aColumn + 1, 1, std::max(1, aColumns)));
    QComboBox* order = dlg.Choice(Text("sDocDlgSortOrder"), "cmbOrder",
        { Text("sDocDlgSortAscending"), Text("sDocDlgSortDescending") }, { 1, 0 }, aAscending ? 1 : 0);
    auto* header = dlg.Add(QString(), new QCheckBox(Text("sDocDlgSortHeader"), &dlg), "chkHeader");
    header->setChecked(aHeader);
    auto* caseSens = dlg.Add(QString(), new QCheckBox(Text("sDocDlgSortCase"), &dlg), "chkCase");
    caseSens->setChecked(aCaseSensitive);
    if (!dlg.Run())
        return false;
    aColumn = column->value() - 1;
    aAscending = order->currentData().toInt() == 1;
    aHeader = header->isChecked();
    aCaseSensitive = caseSens->isChecked();
    return true;
}

// Returns the row picked as an index into aLabels, so the caller must keep its formats in the same
// order as the labels.
bool RunPasteSpecialDialog(QWidget* aParent, const QStringList& aLabels, int& aChoice)
{
    TFormDialog dlg(aParent, "dlgDocPasteSpecial", Text("sDocDlgPasteTitle"));
    auto* list = dlg.Add(Text("sDocDlgPasteAs"), new QListWidget(&dlg), "lstFormats");
    list->addItems(aLabels);
    list->setCurrentRow(std::clamp(aChoice, 0, int(aLabels.size()) - 1));
    // A double click on a format accepts the dialog without a press of a button.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
    // The order matters: with no labels the dialog is never shown, and the row is looked at only
    // after it has been accepted.
    if (aLabels.isEmpty() || !dlg.Run() || list->currentRow() < 0)
        return false;
    aChoice = list->currentRow();
    return true;
}
