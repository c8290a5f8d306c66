// The document editor's commands that ask the user first: each opens its
// dialog with the values at the caret and runs the operation on OK.

#include "common/MyUtilsLang.h"
#include "kz/KzClipboardReadU.h"
#include "kz/mtUiServices.h"
#include "panels/docedit/mtDocClipboardU.h"
#include "panels/docedit/mtDocEditorCommandsU.h"
#include "panels/docedit/mtDocEditorDialogsU.h"
#include "panels/docedit/mtDocImportU.h"
#include "panels/docedit/mtDocInspectStylesU.h"
#include "panels/richtext/EditorGlobalsModuleU.h"
#include "panels/richtext/mtDocStyleSheetU.h"
#include "platform/mtPictureReaderU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace {

// Runs the dialogs behind the editor's commands. Each method reads starting values from the caret,
// the selection or the document, passes them to a dialog that edits them in place, and calls the
// matching operation only if the user confirms. Operations that can fail report back with a
// result, which is turned into a message here. The color commands share the last color used per
// target; the target numbers below index both those colors and the list of command names, so their
// order must stay the same in each.
enum TRunColorTarget : int { rcText = 0, rcTextBack = 1, rcParaBack = 2 };

// A command's caption as the title of the window it opens: no access-key
// ampersand and no trailing dots ("&Picture..." titles "Picture").
QString WindowTitleOf(QString aCaption)
{
    aCaption.remove(QLatin1Char('&'));
    // Handles three single dots as well as the one ellipsis character. The trim comes last, to
    // remove a space that stood before the dots.
    while (aCaption.endsWith(QLatin1Char('.')) || aCaption.endsWith(QChar(0x2026)))
        aCaption.chop(1);
    return aCaption.trimmed();
}

} // namespace

// Starts from white if there is no valid color to start from. Cancelling returns an invalid color,
// which callers must test before applying it.
QColor TmtDocEditorCommands::AskColor(const QColor& aStart, const QString& aTitle)
{
    TdmEditorGlobals::PrepareColorDialog(nullptr);
    // Titled as the command that opens it, without its dots ("Text Color").
    return QColorDialog::getColor(
        aStart.isValid() ? aStart : QColor(Qt::white), FForm, WindowTitleOf(aTitle));
}

void TmtDocEditorCommands::ApplyColor(int aWhich, const QColor& aColor)
{
    // An invalid color is still passed on to the setter below, but it is not remembered, so the
    // next dialog starts from the last real color.
    if (aColor.isValid())
        FLastColor[aWhich] = aColor;
    if (aWhich == rcText)
        SetTextColor(aColor);
    else if (aWhich == rcTextBack)
        SetTextBackColor(aColor);
    else
        SetParagraphBackColor(aColor);
    UpdateState();
}

void TmtDocEditorCommands::RunColorDialog(int aWhich)
{
    // In the order of the color targets: 0 is the text, 1 its background, 2 the paragraph's
    // background.
    const char* names[] = { "actTextColor", "actTextBackColor", "actParaBackColor" };
    const QColor c
        = AskColor(FLastColor[aWhich], Caption(QLatin1String(names[aWhich])).remove(QLatin1Char('&')));
    if (c.isValid())
        ApplyColor(aWhich, c);
}

void TmtDocEditorCommands::RunFontDialog()
{
    bool ok = false;
    // Starts from the font at the caret; ok stays false when the user cancels, and the returned
    // font is then ignored.
    const QFont font = QFontDialog::getFont(&ok, FEdit->currentFont(), FForm);
    if (!ok)
        return;
    // Each run's format is edited in place and only its font attributes are written, so colors and
    // links within the selection stay.
    ModifyCharFormats([&](QTextCharFormat& f) {
        f.setFontFamilies({ font.family() });
        // A font sized in pixels reports -1 points, and the runs then keep the sizes they have.
        if (font.pointSizeF() > 0)
            f.setFontPointSize(font.pointSizeF());
        f.setFontWeight(font.weight());
        f.setFontItalic(font.italic());
        f.setFontUnderline(font.underline());
        f.setFontStrikeOut(font.strikeOut());
    });
}

void TmtDocEditorCommands::RunParagraphDialog()
{
    const QTextBlockFormat f = FEdit->textCursor().blockFormat();
    // Filled by position, so the order here must match the fields of the struct: left, right,
    // first line, before, after.
    TmtParagraphValues v { f.leftMargin(), f.rightMargin(), f.textIndent(), f.topMargin(), f.bottomMargin() };
    if (::RunParagraphValuesDialog(FForm, v))
        SetParagraphSpacing(v.Left, v.Right, v.First, v.Before, v.After);
}

void TmtDocEditorCommands::RunBordersDialog()
{
    const QTextBlockFormat f = FEdit->textCursor().blockFormat();
    TmtParaBorderValues v;
    // A width above zero is what marks a paragraph as having a border. Without one, the dialog
    // starts from the defaults of the values struct instead of from zeros read out of missing
    // properties.
    if (f.doubleProperty(TmmDocXml::kBorderWidthProperty) > 0) {
        v.Width = f.doubleProperty(TmmDocXml::kBorderWidthProperty);
        v.Color = f.colorProperty(TmmDocXml::kBorderColorProperty);
        v.PenStyle = f.intProperty(TmmDocXml::kBorderStyleProperty);
        v.Padding = f.doubleProperty(TmmDocXml::kBorderPaddingProperty);
        v.Sides = f.intProperty(TmmDocXml::kBorderSidesProperty);
    }
    // A brush without a style still reports a color, so the style is checked before the color is
    // taken as the paragraph's background.
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        v.Back = f.background().color();
    if (::RunParaBorderDialog(FForm, v))
        SetParagraphBorder(v.Width, v.Color, v.PenStyle, v.Padding, v.Sides, v.Back);
}

void TmtDocEditorCommands::RunBulletsDialog()
{
    const QTextList* list = FEdit->textCursor().currentList();
    // Outside a list the dialog starts with style 0 and no prefix or suffix.
    int style = list ? int(list->format().style()) : 0;
    QString prefix = list ? list->format().numberPrefix() : QString();
    QString suffix = list && list->format().hasProperty(QTextFormat::ListNumberSuffix)
        ? list->format().numberSuffix()
        : QString();
    // The leading colons are needed: the method has the same name as the dialog function and would
    // hide it, so the call would look for a match among the class's own members.
    if (::RunBulletsDialog(FForm, style, prefix, suffix))
        ApplyListStyle(style, prefix, suffix);
}

void TmtDocEditorCommands::RunAddStyleDialog()
{
    QString name;
    // Proposes a character style when the selection stays within one paragraph, and a paragraph
    // style otherwise. Qt puts a paragraph separator in the selected text wherever the selection
    // crosses into another paragraph.
    bool chars = FEdit->textCursor().hasSelection()
        && !FEdit->textCursor().selectedText().contains(QChar::ParagraphSeparator);
    if (!::RunAddStyleDialog(FForm, name, chars))
        return;
    // False means the style was not added, and the user is told that the name exists already.
    if (!AddStyleTemplate(name, chars))
        UiService().MessageBox(GetLangStrFmt(QStringLiteral("sDocEditorStyleExists"), { name }), QString(),
            MB_OK | MB_ICONWARNING);
}

void TmtDocEditorCommands::ToggleInspectStyles()
{
    // The window is created on first use and then only hidden and shown. Its Closed signal
    // refreshes the command states, so the command does not go on showing it as open.
    if (!FInspector) {
        FInspector = new TfrmDocInspectStyles(FSheet, FForm);
        connect(FInspector, &TfrmDocInspectStyles::Closed, this, [this] { UpdateState(); });
    }
    // While it shows, the state pass after every caret, selection and
    // format change refreshes it.
    if (FInspector->isVisible()) {
        FInspector->hide();
    } else {
        // Filled before it is shown, because the state pass skips it while hidden and it would
        // come up with old values.
        FInspector->Inspect(CurrentState());
        FInspector->show();
    }
}

void TmtDocEditorCommands::RunBackgroundDialog()
{
    // The page background is kept on the document's root frame, whose format holds the color, the
    // picture and the style. Without a picture property the image is null.
    const QTextFrameFormat f = FEdit->document()->rootFrame()->frameFormat();
    QColor color = f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush
        ? f.background().color()
        : QColor();
    QImage picture = f.property(TmmDocXml::kBackgroundPictureProperty).value<QImage>();
    int style = f.intProperty(TmmDocXml::kBackgroundStyleProperty);
    if (::RunBackgroundDialog(FForm, color, picture, style))
        SetBackground(color, picture, style);
}

void TmtDocEditorCommands::RunBackgroundColorDialog()
{
    const QTextFrameFormat f = FEdit->document()->rootFrame()->frameFormat();
    // With no background set, the dialog opens on white; cancelling gives an invalid color and
    // leaves the background alone.
    const QColor c
        = AskColor(f.background().style() != Qt::NoBrush ? f.background().color() : QColor(Qt::white),
            Caption(QStringLiteral("actBackgroundColor")).remove(QLatin1Char('&')));
    if (c.isValid())
        SetBackgroundColor(c);
}

void TmtDocEditorCommands::RunFillColorDialog()
{
    const bool inTable = FEdit->textCursor().currentTable() != nullptr;
    QColor color = FLastColor[rcParaBack];
    // A table wins over a selection: inside one the target starts as 2 even with text selected.
    // Elsewhere it is 0 with a selection and 1 without.
    int target = inTable ? 2 : FEdit->textCursor().hasSelection() ? 0 : 1;
    if (::RunFillColorDialog(FForm, color, target, inTable))
        SetFillColor(target, color);
}

void TmtDocEditorCommands::RunObjectPositionDialog()
{
    const int pos = SelectedPicture();
    if (pos < 0)
        return;
    QTextCursor at(FEdit->document());
    at.setPosition(pos + 1);
    // In the line of text unless the picture's format leads to a frame object, which is where a
    // floating picture keeps its side.
    int position = QTextFrameFormat::InFlow;
    const QTextBlock b = FEdit->document()->findBlock(pos);
    QTextCharFormat img;
    // Finds the run that covers the picture's character, since the format belongs to the run and
    // not to the position.
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().position() <= pos && pos < it.fragment().position() + it.fragment().length())
            img = it.fragment().charFormat();
    if (const QTextObject* o = FEdit->document()->objectForFormat(img))
        position = o->format().toFrameFormat().position();
    // A missing alignment is shown as the normal one, and SetPicturePosition turns normal back
    // into a missing property, so OK without changes leaves it unset.
    int valign = img.hasProperty(QTextFormat::TextVerticalAlignment) ? int(img.verticalAlignment())
                                                                     : int(QTextCharFormat::AlignNormal);
    if (::RunObjectPositionDialog(FForm, position, valign))
        SetPicturePosition(position, valign);
}

// Serves pictures and tables: a selected picture comes first, otherwise the table around the
// caret, otherwise nothing opens.
void TmtDocEditorCommands::RunObjectPropertiesDialog()
{
    const int pos = SelectedPicture();
    if (pos >= 0) {
        QTextCursor at(FEdit->document());
        // One past the picture, because a cursor reports the format of the character before it.
        at.setPosition(pos + 1);
        const QTextImageFormat f = at.charFormat().toImageFormat();
        const QImage image
            = FEdit->document()->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
        // Zero stands for a side that is not set. SetPictureProperties reads zero the same way, so
        // an untouched side stays unset. The picture's real size goes along to the dialog.
        double w = f.hasProperty(QTextFormat::ImageWidth) ? f.width() : 0;
        double h = f.hasProperty(QTextFormat::ImageHeight) ? f.height() : 0;
        if (::RunPictureSizeDialog(FForm, w, h, QSizeF(image.size())))
            SetPictureProperties(w, h);
        return;
    }
    if (FEdit->textCursor().currentTable())
        RunTablePropertiesDialog();
}

void TmtDocEditorCommands::RunInsertCaptionDialog()
{
    // Follows the choice InsertCaption makes: a selected picture counts before the table around
    // it. Tables start with the caption above, pictures with it below.
    QString label = FEdit->textCursor().currentTable() && SelectedPicture() < 0 ? QStringLiteral("Table")
                                                                                : QStringLiteral("Figure");
    QString text;
    bool above = label == QLatin1String("Table");
    if (::RunCaptionDialog(FForm, label, text, above))
        InsertCaption(label, text, above);
}

void TmtDocEditorCommands::RunPasteSpecialDialog()
{
    // Another program's clipboard is read once, within a bound, as a copy;
    // this program's own is Qt's, read again after anything that runs events.
    const unsigned want = kcwText | kcwPicture | kcwRich;
    TKzClipboardSnapshot clip = KzClipboardForPaste(want);
    // The program's own copy with all its forms, to offer what it holds.
    if (clip.Answered && !clip.Copy) {
        // The program's own copy may still be producing its forms. If the wait fails the command
        // ends; otherwise the clipboard is read anew, because waiting may have changed what the
        // first snapshot pointed to.
        if (!TmtDocClipData::WaitForForms(clip.Data, this))
            return;
        clip = KzClipboardForPaste(want);
    }
    if (!clip.Answered) {
        MtDocClipboardDidNotAnswer();
        return;
    }
    const QMimeData* data = clip.Data;
    if (!data)
        return;
    QStringList labels;
    QStringList formats;
    // Adds the label and its format together, so both lists stay in step and the chosen row is
    // also the index of the format. With only HTML and text present, row 1 is text/plain.
    const auto offer = [&](bool aHas, const char* aKey, const char* aFormat) {
        if (aHas) {
            labels << GetLangStr(QLatin1String(aKey));
            formats << QLatin1String(aFormat);
        }
    };
    offer(data->hasHtml(), "sDocDlgPasteHtml", "text/html");
    offer(data->hasFormat(QStringLiteral("text/rtf")) || data->hasFormat(QStringLiteral("application/rtf")),
        "sDocDlgPasteRtf", "text/rtf");
    offer(data->hasText(), "sDocDlgPasteText", "text/plain");
    offer(MtClipboardHasPicture(*data), "sDocDlgPasteImage", "image");
    int choice = 0;
    // The dialog runs events, during which this object can be destroyed. The guarded pointer is
    // tested right after it, before any member is touched again.
    const QPointer<TmtDocEditorCommands> self(this);
    if (!::RunPasteSpecialDialog(FForm, labels, choice) || !self)
        return;
    // The dialog runs events: the program's own clipboard is read again.
    if (!clip.Copy) {
        clip = KzClipboardForPaste(want);
        if (!clip.Answered) {
            MtDocClipboardDidNotAnswer();
            return;
        }
    }
    // If the clipboard changed meanwhile, the chosen format may be gone; PasteAs checks for what
    // is there.
    PasteAs(clip.Data, formats.value(choice));
}

void TmtDocEditorCommands::RunInsertTableDialog()
{
    // Offers 2 rows by 3 columns. InsertTable applies the upper limits, so a large answer needs no
    // check here.
    int rows = 2, cols = 3;
    if (::RunTableSizeDialog(FForm, rows, cols))
        InsertTable(rows, cols);
}

void TmtDocEditorCommands::RunInsertPicture()
{
    const QString file
        = UiService().GetOpenFileName(WindowTitleOf(Caption(QStringLiteral("actInsertPicture"))), QString(),
            QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.svg)"));
    // Cancelling the file dialog gives no name, which is not an error and shows no message.
    if (file.isEmpty())
        return;
    // The limits of the stored form, checked before the pixels are decoded.
    const QImage img = TmtPictureReader::ReadFile(
        file, MtDocImportLimits().MaxFileBytes, TmmDocXml::kMaxPictureSide, TmmDocXml::kMaxPicturePixels, {});
    // A file over the limits and one that cannot be read both come back as a null image and share
    // one message.
    if (img.isNull()) {
        UiService().MessageBox(GetLangStrFmt(QStringLiteral("sDocEditorPictureFailed"), { file }), QString(),
            MB_OK | MB_ICONERROR);
        return;
    }
    InsertPicture(img);
}

void TmtDocEditorCommands::RunInsertHyperlink()
{
    const QTextCursor c = FEdit->textCursor();
    // Starts with the address of the link at the caret, so the same command edits links. Clearing
    // the field and confirming removes the link, as InsertHyperlink does for an empty address.
    QString url = c.charFormat().isAnchor() ? c.charFormat().anchorHref() : QString();
    if (!UiService().InputQuery(WindowTitleOf(Caption(QStringLiteral("actInsertHyperlink"))),
            GetLangStr(QStringLiteral("sDocEditorLinkPrompt")), url))
        return;
    InsertHyperlink(url);
}

void TmtDocEditorCommands::RunBookmarkDialog()
{
    QStringList names;
    for (const auto& [name, pos] : Bookmarks())
        names << name;
    // Proposes the first bookmark on the character before the caret, if it has one.
    const QStringList at = FEdit->textCursor().charFormat().anchorNames();
    QString name = at.isEmpty() ? QString() : at.first();
    int action = 0;
    if (!::RunBookmarkDialog(FForm, names, name, action))
        return;
    // The dialog's action decides: 1 deletes the name, 2 goes to it, and anything else sets it at
    // the caret.
    if (action == 1) {
        DeleteBookmark(name);
    } else if (action == 2) {
        // Looked up again after the dialog, so the position is the current one. A name that is not
        // in the list leaves the caret where it is.
        for (const auto& [n, pos] : Bookmarks())
            if (n == name) {
                QTextCursor c(FEdit->document());
                c.setPosition(pos);
                FEdit->setTextCursor(c);
                FEdit->ensureCursorVisible();
            }
    } else if (!InsertBookmark(name)) {
        UiService().MessageBox(GetLangStrFmt(QStringLiteral("sDocEditorBookmarkInvalid"), { name }),
            QString(), MB_OK | MB_ICONWARNING);
    }
}

void TmtDocEditorCommands::RunSymbolDialog()
{
    // Static, so editors in this process share the last symbol, and it lasts until the program
    // ends. Cancelling leaves it as it was.
    static QString last;
    QString text = last;
    if (!::RunSymbolDialog(FForm, text))
        return;
    last = text;
    InsertSymbol(text);
}

void TmtDocEditorCommands::RunNumberDialog()
{
    QStringList names;
    // Collects the names of the sequence fields in the document, once each and in reading order.
    // The first one is proposed, so a new number tends to continue a sequence already in use.
    for (QTextBlock b = FEdit->document()->begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (TmmDocXml::IsField(f) && f.intProperty(TmmDocXml::kFieldKindProperty) == dfkSequence
                && !names.contains(f.stringProperty(TmmDocXml::kFieldNameProperty)))
                names << f.stringProperty(TmmDocXml::kFieldNameProperty);
        }
    QString name = names.value(0);
    QString format = QStringLiteral("1");
    if (::RunNumberDialog(FForm, names, name, format))
        InsertField(dfkSequence, name, format);
}

void TmtDocEditorCommands::RunTablePropertiesDialog()
{
    QTextTable* t = FEdit->textCursor().currentTable();
    if (!t)
        return;
    const QTextTableFormat f = t->format();
    TmtTableValues v;
    v.Border = f.border();
    v.Padding = f.cellPadding();
    v.Spacing = f.cellSpacing();
    // One number holds both kinds of width: percentages are negative, fixed widths positive and 0
    // means automatic. A table at 80 percent gives -80, one fixed at 300 gives 300.
    // SetTableProperties gets the number in this same form.
    v.Width = f.width().type() == QTextLength::PercentageLength ? -f.width().rawValue()
        : f.width().type() == QTextLength::FixedLength          ? f.width().rawValue()
                                                                : 0;
    v.Align = f.alignment();
    v.Back = f.background().style() != Qt::NoBrush ? f.background().color() : QColor();
    // Without a border brush black is proposed, the color InsertTable uses.
    v.BorderColor = f.borderBrush().style() != Qt::NoBrush ? f.borderBrush().color() : QColor(Qt::black);
    if (::RunTablePropertiesDialog(FForm, v))
        SetTableProperties(v.Border, v.Padding, v.Spacing, v.Width, v.Align, v.Back, v.BorderColor);
}

void TmtDocEditorCommands::RunSortDialog()
{
    QTextTable* t = FEdit->textCursor().currentTable();
    if (!t)
        return;
    // Proposes the column the caret is in, ascending, with no header row and ignoring case.
    int column = t->cellAt(FEdit->textCursor()).column();
    bool ascending = true;
    bool header = false;
    bool caseSensitive = false;
    if (!::RunSortDialog(FForm, t->columns(), column, ascending, header, caseSensitive))
        return;
    // SortTable refuses by returning false, and the message then names merged cells as the reason.
    if (!SortTable(column, ascending, header, caseSensitive))
        UiService().MessageBox(
            GetLangStr(QStringLiteral("sDocEditorSortMerged")), QString(), MB_OK | MB_ICONWARNING);
}
