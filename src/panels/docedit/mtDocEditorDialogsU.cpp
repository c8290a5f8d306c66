// Dialogs of the paragraph, list, style, page and picture commands.

#include "panels/docedit/mtDocEditorDialogsU.h"
#include "kz/mtUiServices.h"
#include "panels/docedit/mtDocEditorDialogsPriv.h"
#include "panels/docedit/mtDocImportU.h"
#include "panels/richtext/EditorGlobalsModuleU.h"
#include "platform/mtPictureReaderU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QTextFrameFormat>
#include <QTextListFormat>

using namespace DocDialogs;

namespace {

// 72 points and 96 pixels to the inch, so 40 px are 30 pt. The paragraph dialog multiplies by it
// to show a value and divides by it to store one.
constexpr double kPointsPerPixel = 72.0 / 96.0;

// Draws the small icon of a colour button. An invalid colour stands for no colour and shows as a
// white field with a diagonal line.
QIcon Swatch(const QColor& aColor)
{
    QPixmap p(24, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    if (aColor.isValid()) {
        // The fill is 23 by 15 pixels because the outline drawn last, with a pen one pixel wide,
        // takes in the remaining column and row of the 24 by 16 pixmap.
        painter.fillRect(QRect(0, 0, 23, 15), aColor);
    } else {
        painter.fillRect(QRect(0, 0, 23, 15), Qt::white);
        painter.drawLine(0, 15, 23, 0);
    }
    painter.drawRect(QRect(0, 0, 23, 15));
    return QIcon(p);
}

} // namespace

// ------------------------------------------------------------------ colour button

TmtDocColorButton::TmtDocColorButton(const QColor& aColor, QWidget* aParent)
    : QToolButton(aParent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Goes through SetColor so that icon and text are set from the start. The signal it emits
    // finds no listener yet, as nobody can connect before the constructor is done.
    SetColor(aColor);
    connect(this, &QToolButton::clicked, this, [this] {
        TdmEditorGlobals::PrepareColorDialog(nullptr);
        // Without a colour the dialog opens on black. It returns an invalid colour on Cancel, so
        // the old one stays; this also means that no colour cannot be chosen here, and the dialogs
        // below add a button of their own that calls SetColor with an empty QColor.
        const QColor c = QColorDialog::getColor(FColor.isValid() ? FColor : QColor(Qt::black), this);
        if (c.isValid())
            SetColor(c);
    });
}

// The one place where the colour changes, so that value, icon and text agree. The signal is
// emitted even if the new colour equals the old.
void TmtDocColorButton::SetColor(const QColor& aColor)
{
    FColor = aColor;
    setIcon(Swatch(aColor));
    // The text is the hexadecimal form in capitals, #FF0000 for pure red, without the alpha part.
    setText(aColor.isValid() ? aColor.name().toUpper() : Text("sDocDlgNoColor"));
    Q_EMIT ColorChanged(aColor);
}

// ------------------------------------------------------------------ paragraph

bool RunParagraphValuesDialog(QWidget* aParent, TmtParagraphValues& aValues)
{
    // Shows the paragraph's indents and spacings in points, while aValues holds pixels. As in the
    // other dialogs here, the caller's values are written after OK and stay untouched on Cancel.
    TFormDialog dlg(aParent, "dlgDocParagraph", Text("sDocEditorParagraphTitle"));
    const QString pt = QStringLiteral(" pt");
    QDoubleSpinBox* left
        = dlg.Number(Text("sDocEditorParagraphLeft"), "edtLeft", aValues.Left * kPointsPerPixel, 0, 1000, pt);
    QDoubleSpinBox* right = dlg.Number(
        Text("sDocEditorParagraphRight"), "edtRight", aValues.Right * kPointsPerPixel, 0, 1000, pt);
    // The first line may be negative, for a hanging indent; the other four start at zero.
    QDoubleSpinBox* first = dlg.Number(
        Text("sDocEditorParagraphFirst"), "edtFirst", aValues.First * kPointsPerPixel, -1000, 1000, pt);
    QDoubleSpinBox* before = dlg.Number(
        Text("sDocEditorParagraphBefore"), "edtBefore", aValues.Before * kPointsPerPixel, 0, 1000, pt);
    QDoubleSpinBox* after = dlg.Number(
        Text("sDocEditorParagraphAfter"), "edtAfter", aValues.After * kPointsPerPixel, 0, 1000, pt);
    for (QDoubleSpinBox* box : { left, right, first, before, after })
        box->setSingleStep(6);
    if (!dlg.Run())
        return false;
    // The values go in as left, right, first, before, after, so this order has to match that of
    // the structure's fields. 30 pt come back as 40 px.
    aValues = { left->value() / kPointsPerPixel, right->value() / kPointsPerPixel,
        first->value() / kPointsPerPixel, before->value() / kPointsPerPixel,
        after->value() / kPointsPerPixel };
    return true;
}

// Asks for the size of a new table. aRows and aColumns give the preset and receive the answer.
bool RunTableSizeDialog(QWidget* aParent, int& aRows, int& aColumns)
{
    TFormDialog dlg(aParent, "dlgDocTableSize", Text("sDocEditorTableTitle"));
    auto* rows = dlg.Add(Text("sDocEditorTableRows"), new QSpinBox(&dlg), "edtRows");
    // The range has to come before the value: a spin box starts out with 0 to 99 and would cut a
    // larger preset to that.
    rows->setRange(1, 500);
    rows->setValue(aRows);
    auto* cols = dlg.Add(Text("sDocEditorTableColumns"), new QSpinBox(&dlg), "edtColumns");
    cols->setRange(1, 64);
    cols->setValue(aColumns);
    if (!dlg.Run())
        return false;
    aRows = rows->value();
    aColumns = cols->value();
    return true;
}

// Edits border and background of a paragraph. An invalid Back colour means no background.
bool RunParaBorderDialog(QWidget* aParent, TmtParaBorderValues& aValues)
{
    TFormDialog dlg(aParent, "dlgDocBorders", Text("sDocDlgBordersTitle"));
    QDoubleSpinBox* width
        = dlg.Number(Text("sDocDlgBorderWidth"), "edtWidth", aValues.Width, 0, 20, QStringLiteral(" px"));
    auto* color = dlg.Add(Text("sDocDlgBorderColor"), new TmtDocColorButton(aValues.Color, &dlg), "btnColor");
    // Choice looks the current style up among the item data, so a pen style that is not offered
    // shows as the first item, the solid line.
    QComboBox* style = dlg.Choice(Text("sDocDlgBorderStyle"), "cmbStyle",
        { Text("sDocDlgPenSolid"), Text("sDocDlgPenDash"), Text("sDocDlgPenDot"), Text("sDocDlgPenDashDot") },
        { Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine }, aValues.PenStyle);
    QDoubleSpinBox* padding = dlg.Number(
        Text("sDocDlgBorderPadding"), "edtPadding", aValues.Padding, 0, 100, QStringLiteral(" px"));
    auto* sidesRow = new QWidget(&dlg);
    auto* sidesLayout = new QHBoxLayout(sidesRow);
    sidesLayout->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* Name;
        const char* Key;
        // Sides is a mask of these bits: left and bottom together are 1 + 8 = 9.
        int Bit;
    } sideDefs[] = { { "chkLeft", "sDocDlgSideLeft", 1 }, { "chkTop", "sDocDlgSideTop", 2 },
        { "chkRight", "sDocDlgSideRight", 4 }, { "chkBottom", "sDocDlgSideBottom", 8 } };
    QList<QCheckBox*> sides;
    for (const auto& s : sideDefs) {
        auto* box = new QCheckBox(Text(s.Key), sidesRow);
        box->setObjectName(QLatin1String(s.Name));
        box->setChecked(aValues.Sides & s.Bit);
        sidesLayout->addWidget(box);
        // The boxes are added in the order of sideDefs, because the loop after OK uses one index
        // for both.
        sides.append(box);
    }
    dlg.Add(Text("sDocDlgBorderSides"), sidesRow, "rowSides");
    auto* back = dlg.Add(Text("sDocDlgBackground"), new TmtDocColorButton(aValues.Back, &dlg), "btnBack");
    auto* noBack = dlg.Add(QString(), new QPushButton(Text("sDocDlgNoBackground"), &dlg), "btnNoBack");
    QObject::connect(noBack, &QPushButton::clicked, back, [back] { back->SetColor(QColor()); });
    if (!dlg.Run())
        return false;
    aValues.Width = width->value();
    aValues.Color = color->Color();
    aValues.PenStyle = style->currentData().toInt();
    aValues.Padding = padding->value();
    // The mask is built up from zero, or sides that were unticked would stay set.
    aValues.Sides = 0;
    for (int i = 0; i < sides.size(); ++i)
        if (sides[i]->isChecked())
            aValues.Sides |= sideDefs[i].Bit;
    aValues.Back = back->Color();
    return true;
}

// ------------------------------------------------------------------ lists and styles

bool RunBulletsDialog(QWidget* aParent, int& aStyle, QString& aPrefix, QString& aSuffix)
{
    // Lets the user pick a list style and the text before and after the number. Each list item
    // carries its style as user data, so the rows can be reordered without a change to how the
    // answer is read.
    TFormDialog dlg(aParent, "dlgDocBullets", Text("sDocDlgBulletsTitle"));
    auto* list = dlg.Add(QString(), new QListWidget(&dlg), "lstStyles");
    const struct {
        const char* Key;
        // Zero stands for no list. Qt's own list styles are negative numbers, so the two do not
        // clash.
        int Style;
    } styles[] = { { "sDocDlgListNone", 0 }, { "sDocDlgListDisc", QTextListFormat::ListDisc },
        { "sDocDlgListCircle", QTextListFormat::ListCircle },
        { "sDocDlgListSquare", QTextListFormat::ListSquare },
        { "sDocDlgListDecimal", QTextListFormat::ListDecimal },
        { "sDocDlgListLowerAlpha", QTextListFormat::ListLowerAlpha },
        { "sDocDlgListUpperAlpha", QTextListFormat::ListUpperAlpha },
        { "sDocDlgListLowerRoman", QTextListFormat::ListLowerRoman },
        { "sDocDlgListUpperRoman", QTextListFormat::ListUpperRoman } };
    for (const auto& s : styles) {
        auto* item = new QListWidgetItem(Text(s.Key), list);
        item->setData(Qt::UserRole, s.Style);
        if (s.Style == aStyle)
            list->setCurrentItem(item);
    }
    // A style that is not offered leaves the list without a current item; the disc in row 1 is
    // then preselected.
    if (!list->currentItem())
        list->setCurrentRow(1);
    // Room for the nine entries of styles without scrolling. The 9 has to follow when an entry is
    // added or removed.
    list->setMinimumHeight(list->sizeHintForRow(0) * 9 + 8);
    auto* prefix = dlg.Add(Text("sDocDlgListPrefix"), new QLineEdit(aPrefix, &dlg), "edtPrefix");
    auto* suffix = dlg.Add(Text("sDocDlgListSuffix"), new QLineEdit(aSuffix, &dlg), "edtSuffix");
    for (QLineEdit* e : { prefix, suffix })
        e->setMaxLength(16);
    // A double click on a style closes the dialog as OK does.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
    if (!dlg.Run() || !list->currentItem())
        return false;
    aStyle = list->currentItem()->data(Qt::UserRole).toInt();
    aPrefix = prefix->text();
    aSuffix = suffix->text();
    return true;
}

// Asks for the name of a new style and whether it applies to characters or to paragraphs.
bool RunAddStyleDialog(QWidget* aParent, QString& aName, bool& aCharacterOnly)
{
    TFormDialog dlg(aParent, "dlgDocAddStyle", Text("sDocDlgAddStyleTitle"));
    auto* name = dlg.Add(Text("sDocDlgStyleName"), new QLineEdit(aName, &dlg), "edtName");
    name->setMaxLength(64);
    // The two radio buttons share the dialog as parent, which makes them exclude each other
    // without a button group.
    auto* para = dlg.Add(QString(), new QRadioButton(Text("sDocDlgStyleParagraph"), &dlg), "rbParagraph");
    auto* chars = dlg.Add(QString(), new QRadioButton(Text("sDocDlgStyleCharacter"), &dlg), "rbCharacter");
    (aCharacterOnly ? chars : para)->setChecked(true);
    // A name of blanks alone counts as none, and the caller gets the same false as on Cancel.
    if (!dlg.Run() || name->text().trimmed().isEmpty())
        return false;
    aName = name->text().trimmed();
    aCharacterOnly = chars->isChecked();
    return true;
}

// ------------------------------------------------------------------ page

bool RunBackgroundDialog(QWidget* aParent, QColor& aColor, QImage& aPicture, int& aStyle)
{
    // Edits the page background: a colour, a picture and how the picture is laid out. An invalid
    // colour and a null picture each mean none.
    TFormDialog dlg(aParent, "dlgDocBackground", Text("sDocDlgBackgroundTitle"));
    auto* color = dlg.Add(Text("sDocDlgBackColor"), new TmtDocColorButton(aColor, &dlg), "btnColor");
    auto* noColor = dlg.Add(QString(), new QPushButton(Text("sDocDlgNoBackground"), &dlg), "btnNoColor");
    QObject::connect(noColor, &QPushButton::clicked, color, [color] { color->SetColor(QColor()); });
    // A working copy. The buttons change this one, so Cancel leaves aPicture as it was.
    QImage picture = aPicture;
    auto* preview = dlg.Add(Text("sDocDlgBackPicture"), new QLabel(&dlg), "lblPicture");
    preview->setFixedSize(160, 90);
    preview->setFrameShape(QFrame::StyledPanel);
    preview->setAlignment(Qt::AlignCenter);
    // Captures picture by reference, so each call shows what the buttons have put there since.
    const auto show = [preview, &picture] {
        // The picture is fitted into 156 by 86 pixels, 4 less than the label each way, with its
        // proportions kept. A label shows a pixmap or a text and setting one replaces the other,
        // so without a picture the text has to come last.
        preview->setPixmap(picture.isNull() ? QPixmap()
                                            : QPixmap::fromImage(picture.scaled(preview->size() - QSize(4, 4),
                                                Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        preview->setText(picture.isNull() ? Text("sDocDlgNoPicture") : QString());
    };
    show();
    auto* buttons = new QWidget(&dlg);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    auto* choose = new QPushButton(Text("sDocDlgChoosePicture"), buttons);
    choose->setObjectName(QStringLiteral("btnChoosePicture"));
    auto* clear = new QPushButton(Text("sDocDlgClearPicture"), buttons);
    clear->setObjectName(QStringLiteral("btnClearPicture"));
    row->addWidget(choose);
    row->addWidget(clear);
    dlg.Add(QString(), buttons, "rowPictureButtons");
    // Capturing the locals by reference works because the slot runs while dlg.Run() is still on
    // the stack.
    QObject::connect(choose, &QPushButton::clicked, &dlg, [&] {
        const QString file = UiService().GetOpenFileName(Text("sDocDlgChoosePicture"), QString(),
            QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
        if (file.isEmpty())
            return;
        // The limits of the stored form, checked before the pixels are decoded.
        const QImage img = TmtPictureReader::ReadFile(file, MtDocImportLimits().MaxFileBytes,
            TmmDocXml::kMaxPictureSide, TmmDocXml::kMaxPicturePixels, {});
        // A file that cannot be read or goes beyond the limits gives a null image. The user gets a
        // message and the picture chosen before stays.
        if (img.isNull()) {
            UiService().MessageBox(GetLangStrFmt(QStringLiteral("sDocEditorPictureFailed"), { file }),
                QString(), MB_OK | MB_ICONERROR);
            return;
        }
        picture = img;
        show();
    });
    QObject::connect(clear, &QPushButton::clicked, &dlg, [&] {
        picture = QImage();
        show();
    });
    QComboBox* style = dlg.Choice(Text("sDocDlgBackStyle"), "cmbStyle",
        { Text("sDocDlgBackTile"), Text("sDocDlgBackCenter"), Text("sDocDlgBackStretch") }, { 0, 1, 2 },
        aStyle);
    if (!dlg.Run())
        return false;
    aColor = color->Color();
    aPicture = picture;
    aStyle = style->currentData().toInt();
    return true;
}

// Asks for a fill colour and what it applies to. aTarget is 0 for the text, 1 for the paragraph, 2
// for the cell and 3 for the table.
bool RunFillColorDialog(QWidget* aParent, QColor& aColor, int& aTarget, bool aInTable)
{
    TFormDialog dlg(aParent, "dlgDocFillColor", Text("sDocDlgFillTitle"));
    auto* color = dlg.Add(Text("sDocDlgFillColor"), new TmtDocColorButton(aColor, &dlg), "btnColor");
    auto* none = dlg.Add(QString(), new QPushButton(Text("sDocDlgNoBackground"), &dlg), "btnNoColor");
    QObject::connect(none, &QPushButton::clicked, color, [color] { color->SetColor(QColor()); });
    QStringList targets = { Text("sDocDlgFillText"), Text("sDocDlgFillParagraph") };
    // The last two targets are offered just inside a table. Choice goes by the items, so the
    // values 2 and 3 are ignored without them, and an aTarget of 2 then finds no item and falls
    // back to the text.
    if (aInTable)
        targets << Text("sDocDlgFillCell") << Text("sDocDlgFillTable");
    QComboBox* target
        = dlg.Choice(Text("sDocDlgFillApplyTo"), "cmbApplyTo", targets, { 0, 1, 2, 3 }, aTarget);
    if (!dlg.Run())
        return false;
    aColor = color->Color();
    aTarget = target->currentData().toInt();
    return true;
}

// ------------------------------------------------------------------ pictures

bool RunObjectPositionDialog(QWidget* aParent, int& aPosition, int& aVAlign)
{
    // Chooses how a picture sits in the text. The items carry Qt's own enum values, so both
    // answers can be used as a frame position and a vertical alignment without translation.
    TFormDialog dlg(aParent, "dlgDocObjectPosition", Text("sDocDlgPositionTitle"));
    QComboBox* pos = dlg.Choice(Text("sDocDlgPosition"), "cmbPosition",
        { Text("sDocDlgPosInline"), Text("sDocDlgPosLeft"), Text("sDocDlgPosRight") },
        { QTextFrameFormat::InFlow, QTextFrameFormat::FloatLeft, QTextFrameFormat::FloatRight }, aPosition);
    // Wide enough for its longest item ("In line with the text").
    pos->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The minimum keeps the form from squeezing the box below its size hint.
    pos->setMinimumWidth(pos->sizeHint().width());
    QComboBox* valign = dlg.Choice(Text("sDocDlgVAlign"), "cmbVAlign",
        { Text("sDocDlgVAlignBaseline"), Text("sDocDlgVAlignTop"), Text("sDocDlgVAlignMiddle"),
            Text("sDocDlgVAlignBottom") },
        { QTextCharFormat::AlignNormal, QTextCharFormat::AlignTop, QTextCharFormat::AlignMiddle,
            QTextCharFormat::AlignBottom },
        aVAlign);
    if (!dlg.Run())
        return false;
    aPosition = pos->currentData().toInt();
    aVAlign = valign->currentData().toInt();
    return true;
}

// Asks for a picture's size in whole pixels. While the ratio box is ticked, each field sets the
// other from the proportions of aNatural, not from those of the present size.
bool RunPictureSizeDialog(QWidget* aParent, double& aWidth, double& aHeight, const QSizeF& aNatural)
{
    TFormDialog dlg(aParent, "dlgDocPictureSize", Text("sDocDlgPictureTitle"));
    const QString px = QStringLiteral(" px");
    // A width or height of zero or less counts as not set and is replaced by the natural one.
    const double w0 = aWidth > 0 ? aWidth : aNatural.width();
    const double h0 = aHeight > 0 ? aHeight : aNatural.height();
    QDoubleSpinBox* width = dlg.Number(Text("sDocDlgPictureWidth"), "edtWidth", w0, 1, 16384, px, 0);
    QDoubleSpinBox* height = dlg.Number(Text("sDocDlgPictureHeight"), "edtHeight", h0, 1, 16384, px, 0);
    auto* keep = dlg.Add(QString(), new QCheckBox(Text("sDocDlgKeepRatio"), &dlg), "chkKeepRatio");
    keep->setChecked(true);
    auto* natural = dlg.Add(QString(), new QPushButton(Text("sDocDlgNaturalSize"), &dlg), "btnNatural");
    // Height by width, so 400 by 300 gives 0.75 and a width of 200 sets the height to 150. Zero
    // marks an unknown natural size and turns the coupling off, which also keeps the division
    // below from meeting a zero.
    const double ratio
        = aNatural.width() > 0 && aNatural.height() > 0 ? aNatural.height() / aNatural.width() : 0;
    // Set while one field changes the other, whose own signal would otherwise write back a rounded
    // value. With a natural size of 1000 by 100, a width of 104 gives a height of 10, and that
    // would pull the width back to 100.
    bool busy = false;
    // Connected after the fields got their first values, so a picture that is already out of
    // proportion opens with its real size.
    QObject::connect(width, &QDoubleSpinBox::valueChanged, &dlg, [&](double v) {
        if (keep->isChecked() && ratio > 0 && !busy) {
            busy = true;
            height->setValue(v * ratio);
            busy = false;
        }
    });
    QObject::connect(height, &QDoubleSpinBox::valueChanged, &dlg, [&](double v) {
        if (keep->isChecked() && ratio > 0 && !busy) {
            busy = true;
            width->setValue(v / ratio);
            busy = false;
        }
    });
    QObject::connect(natural, &QPushButton::clicked, &dlg, [&] {
        // Holds for both calls, so that each field takes its natural value and neither is worked
        // out from the other.
        busy = true;
        width->setValue(aNatural.width());
        height->setValue(aNatural.height());
        busy = false;
    });
    if (!dlg.Run())
        return false;
    aWidth = width->value();
    aHeight = height->value();
    return true;
}
