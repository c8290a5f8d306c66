/*
 * Shows the formatting at the caret as a tree of named groups, each holding rows of a property and
 * its value. Inspect takes a ready-made state, throws the old rows away and builds new ones, so
 * nothing is carried over from one call to the next. Style numbers found in the formats are looked
 * up in the map-wide sheet to give them names, lengths are turned from pixels into points, and
 * labels come from the language texts. Lines reads the finished tree back as plain text, so it
 * returns what the last Inspect put there.
 */
#include "panels/docedit/mtDocInspectStylesU.h"

#include "common/MyUtilsLang.h"
#include "panels/docedit/mtDocEditorCommandsU.h"
#include "panels/richtext/mtDocStyleSheetU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A language text without its access key ("&").
QString InspectText(const char* aKey)
{
    // A key without a language text is shown as the key itself, so a row never loses its label.
    // The menu texts of the editor's actions are reused here, hence the removal: "&Bold" becomes
    // "Bold".
    const QString s = GetLangStr(QLatin1String(aKey));
    return s.isEmpty() ? QString::fromLatin1(aKey) : QString(s).remove(QLatin1Char('&'));
}

// Formats hold lengths in pixels at 96 to the inch, and a point is 1/72 inch: 20 pixels give 20 *
// 72 / 96 = "15.0 pt".
QString Pt(double aPixels) { return QString::number(aPixels * 72.0 / 96.0, 'f', 1) + QStringLiteral(" pt"); }

QString InspectColorText(const QBrush& aBrush)
{
    // A format without a colour of its own returns a brush of style NoBrush, whose colour would
    // read as black; it is named as no colour instead. A set colour reads like "#FF0000".
    return aBrush.style() == Qt::NoBrush ? InspectText("sDocDlgNoColor") : aBrush.color().name().toUpper();
}

} // namespace

// Qt::Tool makes this a window of its own although it has a parent, which still owns it. The sheet
// is only pointed to, so it must outlive the window or be null.
TfrmDocInspectStyles::TfrmDocInspectStyles(const TmtDocStyleSheet* aSheet, QWidget* aParent)
    : QWidget(aParent, Qt::Tool)
    , FSheet(aSheet)
{
    setObjectName(QStringLiteral("frmDocInspectStyles"));
    setWindowTitle(InspectText("sDocDlgInspectTitle"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("treeStyles"));
    FTree->setColumnCount(2);
    FTree->setHeaderLabels({ InspectText("sDocDlgInspectProperty"), InspectText("sDocDlgInspectValue") });
    FTree->setRootIsDecorated(true);
    FTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout->addWidget(FTree);
    resize(400, 420);
}

void TfrmDocInspectStyles::Inspect(const TmtDocEditState& aState)
{
    FTree->clear();
    // Giving the tree as the parent adds the item at the top level and hands it to the tree, so
    // the clear() of the next Inspect deletes it with its rows.
    const auto group = [this](const char* aKey) {
        auto* g = new QTreeWidgetItem(FTree, { InspectText(aKey) });
        g->setExpanded(true);
        return g;
    };
    const auto row = [](QTreeWidgetItem* aGroup, const char* aKey, const QString& aValue) {
        new QTreeWidgetItem(aGroup, { InspectText(aKey), aValue });
    };
    const QTextCharFormat& c = aState.Char;
    QTreeWidgetItem* text = group("sDocDlgInspectText");
    // intProperty gives 0 for a property that is not set, and 0 is also the number of a style, so
    // its presence is asked first.
    if (c.hasProperty(TmmDocXml::kTextStyleNoProperty)) {
        const int no = c.intProperty(TmmDocXml::kTextStyleNoProperty);
        // A number past the end of the sheet, or no sheet at all, still gives a row: the number
        // with an empty name.
        row(text, "sDocDlgInspectStyle",
            QStringLiteral("%1 %2").arg(no).arg(
                FSheet && no < FSheet->TextStyles.size() ? FSheet->TextStyles.at(no).StyleName : QString()));
    }
    row(text, "sDocDlgInspectFont", aState.Font.family());
    row(text, "sDocDlgInspectSize", QString::number(aState.Font.pointSizeF()) + QStringLiteral(" pt"));
    QStringList styles;
    // Weights above Bold count as bold too; a DemiBold text is not listed.
    if (c.fontWeight() >= QFont::Bold)
        styles << InspectText("sDocEdit_actBold");
    if (c.fontItalic())
        styles << InspectText("sDocEdit_actItalic");
    if (c.fontUnderline())
        styles << InspectText("sDocEdit_actUnderline");
    if (c.fontStrikeOut())
        styles << InspectText("sDocEdit_actStrikeOut");
    row(text, "sDocDlgInspectEffects", styles.join(QStringLiteral(", ")));
    row(text, "sDocDlgInspectColor", InspectColorText(c.foreground()));
    row(text, "sDocDlgInspectBack", InspectColorText(c.background()));
    // An anchor that is only a named target has no address and gets no row.
    if (c.isAnchor() && !c.anchorHref().isEmpty())
        row(text, "sDocDlgInspectLink", c.anchorHref());

    const QTextBlockFormat& b = aState.Block;
    QTreeWidgetItem* para = group("sDocDlgInspectParagraph");
    if (b.hasProperty(TmmDocXml::kParaStyleNoProperty)) {
        const int no = b.intProperty(TmmDocXml::kParaStyleNoProperty);
        QString name;
        if (FSheet && no < FSheet->ParaStyles.size()) {
            name = FSheet->ParaStyles.at(no).StyleName;
            if (const TmtDocStyleTemplate* t
                = FSheet->TemplateById(FSheet->ParaStyles.at(no).StyleTemplateId))
                name += QStringLiteral(" (") + t->Name + QLatin1Char(')');
        }
        row(para, "sDocDlgInspectStyle", QStringLiteral("%1 %2").arg(no).arg(name));
    }
    // The vertical bits are masked off, so that only the horizontal alignment decides below.
    const Qt::Alignment h = b.alignment() & Qt::AlignHorizontal_Mask;
    // Distributed text is marked by a property of its own, not by a Qt alignment, so it is asked
    // before the alignment bits. What matches nothing is shown as left.
    row(para, "sDocDlgInspectAlign",
        b.boolProperty(TmmDocXml::kDistributeProperty) ? InspectText("sDocEdit_actAlignDistribute")
            : h & Qt::AlignJustify                     ? InspectText("sDocEdit_actAlignJustify")
            : h & Qt::AlignHCenter                     ? InspectText("sDocEdit_actAlignCenter")
            : h & Qt::AlignRight                       ? InspectText("sDocEdit_actAlignRight")
                                                       : InspectText("sDocEdit_actAlignLeft"));
    // Left, right and first line, in this order. A hanging indent shows as a negative last value:
    // margins of 48 and 0 pixels with a text indent of -24 read "36.0 pt / 0.0 pt / -18.0 pt".
    row(para, "sDocDlgInspectIndents",
        QStringLiteral("%1 / %2 / %3").arg(Pt(b.leftMargin()), Pt(b.rightMargin()), Pt(b.textIndent())));
    row(para, "sDocDlgInspectSpacing",
        QStringLiteral("%1 / %2").arg(Pt(b.topMargin()), Pt(b.bottomMargin())));
    row(para, "sDocDlgInspectLineSpacing",
        b.lineHeightType() == QTextBlockFormat::ProportionalHeight
            ? QString::number(b.lineHeight()) + QLatin1Char('%')
            : QStringLiteral("100%"));
    row(para, "sDocDlgInspectBack", InspectColorText(b.background()));
    if (aState.ListStyle != 0)
        row(para, "sDocDlgInspectList", QString::number(aState.ListStyle));
    // The cell format is read only when the state says the caret is in a table.
    if (aState.Table) {
        QTreeWidgetItem* cell = group("sDocDlgInspectCell");
        row(cell, "sDocDlgInspectBack", InspectColorText(aState.Cell.background()));
        row(cell, "sDocDlgInspectRotation",
            QString::number(aState.Cell.intProperty(TmmDocXml::kCellRotationProperty)));
    }
    FTree->expandAll();
}

// Relies on the tree having exactly two levels, groups and rows. The group titles are left out, so
// the same name can come up several times: the background is listed for text, paragraph and cell,
// in that order.
QStringList TfrmDocInspectStyles::Lines() const
{
    QStringList out;
    for (int g = 0; g < FTree->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = FTree->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            out << group->child(i)->text(0) + QStringLiteral(": ") + group->child(i)->text(1);
    }
    return out;
}

void TfrmDocInspectStyles::closeEvent(QCloseEvent* aEvent)
{
    QWidget::closeEvent(aEvent);
    Q_EMIT Closed();
}

// A plain hide() sends no close event, so Closed is emitted here as well. Closing the visible
// window passes through both handlers: whoever listens must bear being told twice.
void TfrmDocInspectStyles::hideEvent(QHideEvent* aEvent)
{
    QWidget::hideEvent(aEvent);
    Q_EMIT Closed();
}
