/*
 * Builds three modal dialogs in code and gives each a free function that creates it, runs it and
 * hands back its outcome. The HTML box keeps its style sheet and message source in fields: a new
 * message is parsed against the current style sheet, and copying takes the source. In the
 * date-time picker the rows carry their format codes, the current-row signal keeps the chosen row
 * number, and the result is formatted from that code once the dialog has closed. Captions pass
 * through a language lookup with an English default, and the viewer and the picker scale their
 * sizes to the screen.
 */
#include "kz/widgets/KzUtilityDialogsU.h"

#include "kz/KzDateTimeUtilsU.h"
#include "kz/KzHtmlUtils.h"
#include "kz/KzIdledAction.h"
#include "kz/KzLangUtilsU.h"
#include "kz/KzSysUtils.h"
#include "kz/widgets/KzUiUtils.h"
#include "kz/widgets/mtTextEditsU.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Lng(const char* aKey, const char* aDefault)
{
    return KzLangStr(QLatin1String(aKey), QString::fromUtf8(aDefault));
}

// A size designed at 130 pixels per inch on this screen.
int Scaled(int aValue)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // 130 dpi leaves a value as it is; at 96 dpi 100 becomes 73.8, rounded to 74.
    return qRound(aValue * dpi / 130.0);
}

// aKey with no modifier (the keypad flag aside).
bool IsPlainKey(const QKeyEvent* aEvent, int aKey)
{
    // Keypad Enter carries KeypadModifier, so without the mask it would not count as plain; Shift,
    // Ctrl or Alt still rule a key out.
    return aEvent->key() == aKey && (aEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

// ================================================================== HTML message box

TfrmKzHtmlMsgBox::TfrmKzHtmlMsgBox(QWidget* aOwner)
    : QDialog(aOwner)
    , FCss(DefaultStyleSheet())
{
    setObjectName(QStringLiteral("frmKzHtmlMsgBox"));
    setWindowTitle(Lng("lngHtmlMsgBoxCaption", "Attention"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* root = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    auto* pnlIcons = new QWidget(this);
    pnlIcons->setObjectName(QStringLiteral("pnlIcons"));
    auto* iconLayout = new QVBoxLayout(pnlIcons);
    FImgShowIcon = new QLabel(pnlIcons);
    FImgShowIcon->setObjectName(QStringLiteral("imgShowIcon"));
    FImgShowIcon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    iconLayout->addWidget(FImgShowIcon);
    iconLayout->addStretch();
    body->addWidget(pnlIcons);

    FPnlMsg = new QTextBrowser(this);
    FPnlMsg->setObjectName(QStringLiteral("pnlMsg"));
    // The browser must not follow links itself, or a click would try to load the target in place
    // of the message; anchorClicked is still emitted and UrlClicked decides.
    FPnlMsg->setOpenLinks(false);
    FPnlMsg->setOpenExternalLinks(false);
    FPnlMsg->setToolTip(Lng("lngHtmlMsgBoxCopyHint", "[Ctrl + C] to copy the message to clipboard"));
    FPnlMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FPnlMsg->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FPnlMsg, &QTextBrowser::anchorClicked, this, &TfrmKzHtmlMsgBox::UrlClicked);
    body->addWidget(FPnlMsg, 1);
    root->addLayout(body, 1);

    FPmMsg = new QMenu(this);
    FPmMsg->setObjectName(QStringLiteral("pmMsg"));
    QAction* copy = FPmMsg->addAction(Lng("lngHtmlMsgBoxCopy", "&Copy Message"));
    copy->setObjectName(QStringLiteral("pmiCopyMessage"));
    connect(copy, &QAction::triggered, this, &TfrmKzHtmlMsgBox::CopyMessage);
    connect(FPnlMsg, &QWidget::customContextMenuRequested, this, [this](const QPoint& aPos) {
        RunItemsAfterClose(FPmMsg);
        FPmMsg->popup(FPnlMsg->viewport()->mapToGlobal(aPos));
    });

    auto* pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* buttons = new QHBoxLayout(pnlBottom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    auto* btnOK = new QPushButton(Lng("lngOK", "&OK"), pnlBottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    auto* btnCancel = new QPushButton(Lng("lngCancel", "&Cancel"), pnlBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addWidget(pnlBottom);

    QStyle* st = style();
    // One icon per notification type, in the order of TNotificationType.
    FIconList = { st->standardIcon(QStyle::SP_MessageBoxInformation),
        st->standardIcon(QStyle::SP_DialogApplyButton), st->standardIcon(QStyle::SP_MessageBoxCritical),
        st->standardIcon(QStyle::SP_MessageBoxWarning) };
    SetHtmlMessage(QStringLiteral("Your message text here."));
    resize(520, 300);
}

void TfrmKzHtmlMsgBox::SetHtmlMessage(const QString& aHtml)
{
    FHtmlMessage = aHtml;
    // Has to precede setHtml: a document applies its default style sheet only to HTML parsed
    // afterwards.
    FPnlMsg->document()->setDefaultStyleSheet(FCss);
    FPnlMsg->setHtml(aHtml);
}

int TfrmKzHtmlMsgBox::ShowHtmlMessage(QWidget* aParentForm, const QString& AHtmlMessage,
    TNotificationType aMsgType, const QString& aTitle, const QString& aCssCode, bool aCssCodeAppend,
    bool aShowBallonHint, TUrlClickHandler AUrlClickHandler, bool aForceStayOnTop)
{
    if (!aTitle.isEmpty())
        setWindowTitle(aTitle);
    AssignImageListIconToImage(FIconList, FImgShowIcon, int(aMsgType));
    // Must run before SetHtmlMessage, which reads FCss. The field is changed in place, so the
    // result also applies to later messages in this box.
    if (!aCssCode.isEmpty())
        FCss = aCssCodeAppend ? (FCss.isEmpty() ? aCssCode : FCss + QLatin1Char('\n') + aCssCode) : aCssCode;
    SetHtmlMessage(TKzHclUtils::RemoveControlCharactersFromHtml(AHtmlMessage, false, true));
    FUrlClickHandler = std::move(AUrlClickHandler);
    if (aShowBallonHint) {
        // Queued now because the modal call below does not return until the box closes. The
        // QPointer turns null if the browser is freed before the action runs.
        QPointer<QTextBrowser> panel = FPnlMsg;
        EnqueueIdleAction([panel] {
            if (!panel)
                return;
            const QString hint = panel->toolTip();
            panel->setToolTip(QString());
            QToolTip::showText(panel->mapToGlobal(QPoint(panel->width() / 2, 200)), hint, panel);
        });
    }
    return ShowModalEx(this, aParentForm, aForceStayOnTop);
}

void TfrmKzHtmlMsgBox::UrlClicked(const QUrl& aUrl)
{
    const QString href = aUrl.toString();
    if (FUrlClickHandler)
        FUrlClickHandler(href);
    else
        ShellOpen(href, true, true);
}

// Takes the stored source, so the clipboard gets the markup and not the displayed text.
void TfrmKzHtmlMsgBox::CopyMessage() { SetClipboardTextRetry(FHtmlMessage, 5, 200); }

void TfrmKzHtmlMsgBox::keyPressEvent(QKeyEvent* aEvent)
{
    // Ctrl+C with no other modifier copies the source, even with text selected.
    if (aEvent->key() == Qt::Key_C && (aEvent->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        CopyMessage();
        aEvent->accept();
        return;
    }
    QDialog::keyPressEvent(aEvent);
}

int ShowHtmlMsgBox(QWidget* aOwnerForm, const QString& aHtmlMessage, TNotificationType aMsgType,
    bool aStayOnTop, int aHeight, TUrlClickHandler aUrlClickHandler, bool aBalloonHint, bool aCssAppend,
    const QString& aCssCode, const QString& aTitle)
{
    auto* box = new TfrmKzHtmlMsgBox(aOwnerForm);
    // Set before the box is shown, because the centering in ShowModalEx uses this size. An aHeight
    // of 400 gives 520 x 400; 0 or less keeps the constructor's 300.
    if (aHeight > 0)
        box->resize(box->width(), aHeight);
    const int result = box->ShowHtmlMessage(aOwnerForm, aHtmlMessage, aMsgType, aTitle, aCssCode, aCssAppend,
        aBalloonHint, std::move(aUrlClickHandler), aStayOnTop);
    // Closing the dialog only hides it, so without the delete each call would leave a hidden box
    // behind.
    delete box;
    return result;
}

// ================================================================== text viewer

TfrmKzModalTextEditor::TfrmKzModalTextEditor(QWidget* aParent)
    : QDialog(aParent)
{
    setObjectName(QStringLiteral("frmKzModalTextEditor"));
    setWindowTitle(Lng("lngTextViewerCaption", "Text Viewer/Editor"));
    auto* root = new QVBoxLayout(this);
    FMemText = new TmtPlainTextEdit(this);
    FMemText->setObjectName(QStringLiteral("memText"));
    FMemText->setTabChangesFocus(false);
    FMemText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    root->addWidget(FMemText, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    FBtnCancel = new QPushButton(Lng("lngCancel", "&Cancel"), this);
    FBtnCancel->setObjectName(QStringLiteral("btnCancel"));
    FBtnCancel->setFlat(true);
    FBtnCancel->setMinimumWidth(Scaled(100));
    connect(FBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(FBtnCancel);
    root->addLayout(bar);
    // Each part is rounded by itself: at 96 dpi the height is 359 + 27 = 386, where scaling 522 at
    // once would give 385.
    resize(Scaled(784), Scaled(486) + Scaled(36));
}

void TfrmKzModalTextEditor::keyPressEvent(QKeyEvent* aEvent)
{
    if (IsPlainKey(aEvent, Qt::Key_Escape)) {
        // Goes through the button so that Esc and a mouse click share one path to reject.
        FBtnCancel->click();
        return;
    }
    QDialog::keyPressEvent(aEvent);
}

int ShowModalTextEditor(const QString& aText)
{
    // Lives on the stack, so edits made in the viewer are gone when the function returns; only the
    // dialog result comes out.
    TfrmKzModalTextEditor form;
    form.memText()->setPlainText(aText);
    return form.exec();
}

// ================================================================== date-time picker

const QStringList& TfrmKzDateTimeSelection::Formats()
{
    // Built once, on the first call. The order is the row order, and of two formats with the same
    // text the constructor keeps the earlier.
    static const QStringList formats { QStringLiteral("c"), QStringLiteral("tt"),
        QStringLiteral("hh:nn:ssampm"), QStringLiteral("dddddd"), QStringLiteral("ddddd"),
        QStringLiteral("ddd d mmm yyyy"), QStringLiteral("dd/mm/yy"), QStringLiteral("d/m/yyyy") };
    return formats;
}

TfrmKzDateTimeSelection::TfrmKzDateTimeSelection(QWidget* aParent)
    : QDialog(aParent)
{
    setObjectName(QStringLiteral("frmKzDateTimeSelection"));
    setWindowTitle(Lng("lngInsertDateTimeCaption", "Insert Date Time"));
    auto* root = new QVBoxLayout(this);
    FTreeList = new QTreeWidget(this);
    FTreeList->setObjectName(QStringLiteral("treeList"));
    FTreeList->setColumnCount(1);
    FTreeList->header()->hide();
    FTreeList->setRootIsDecorated(false);
    FTreeList->setUniformRowHeights(true);
    FTreeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTreeList->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(Scaled(28)));
    // Each row shows now in its format, so the user picks by example; a
    // format that shows the same as one above it (the locale's short date is
    // often "dd/mm/yy") is left out.
    const TDateTime now = Now();
    QStringList shown;
    for (const QString& f : Formats()) {
        // The rows share the one reading taken above; a clock tick between two rows could
        // otherwise let a duplicate through.
        const QString text = FormatDateTime(f, now);
        if (shown.contains(text))
            continue;
        shown << text;
        auto* item = new QTreeWidgetItem(FTreeList, { text });
        // The row carries its code because row numbers can differ from positions in Formats():
        // with only "dd/mm/yy" left out, "d/m/yyyy" moves from index 7 to row 6.
        item->setData(0, Qt::UserRole, f);
    }
    // Keeps FSelectedRow in step with the current row, -1 when there is none; SelectedFormat
    // relies on it after the dialog closes.
    connect(FTreeList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* aItem) {
        FSelectedRow = aItem ? FTreeList->indexOfTopLevelItem(aItem) : -1;
    });
    connect(FTreeList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* aItem) {
        if (FSelectedRow < 0 && aItem)
            FSelectedRow = FTreeList->indexOfTopLevelItem(aItem);
        if (FSelectedRow >= 0)
            accept();
    });
    root->addWidget(FTreeList, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    auto* btnOK = new QPushButton(Lng("lngOK", "&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    auto* btnCancel = new QPushButton(Lng("lngCancel", "&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(btnOK);
    bar->addWidget(btnCancel);
    root->addLayout(bar);
    resize(Scaled(492), Scaled(349));
}

void TfrmKzDateTimeSelection::showEvent(QShowEvent* aEvent)
{
    QDialog::showEvent(aEvent);
    FTreeList->setFocus();
    // Making the first row current fires currentItemChanged and so sets FSelectedRow to 0: Enter
    // pressed at once picks the first format. A row that is already current is kept.
    if (FTreeList->topLevelItemCount() > 0 && !FTreeList->currentItem())
        FTreeList->setCurrentItem(FTreeList->topLevelItem(0));
}

void TfrmKzDateTimeSelection::keyPressEvent(QKeyEvent* aEvent)
{
    // Main and keypad Enter have separate key codes. Both accept directly, without a default
    // button; with no row chosen the result is then an empty string.
    if (IsPlainKey(aEvent, Qt::Key_Return) || IsPlainKey(aEvent, Qt::Key_Enter)) {
        accept();
        return;
    }
    if (IsPlainKey(aEvent, Qt::Key_Escape)) {
        reject();
        return;
    }
    QDialog::keyPressEvent(aEvent);
}

QString TfrmKzDateTimeSelection::SelectedFormat() const
{
    const QTreeWidgetItem* item = FSelectedRow >= 0 ? FTreeList->topLevelItem(FSelectedRow) : nullptr;
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

QString TfrmKzDateTimeSelection::GetSelectedDateTimeFormatString() const
{
    const QString f = SelectedFormat();
    // Reads the clock anew, so a format with the time in it gives the time of this call, not the
    // one in the row: opened at 10:15 and confirmed at 10:17, it says 10:17.
    return f.isEmpty() ? QString() : FormatDateTime(f, Now());
}

QString SelectDateTimeFormat(QWidget* aOwnerForm)
{
    TfrmKzDateTimeSelection form(aOwnerForm);
    if (ShowModalEx(&form, aOwnerForm, aOwnerForm == nullptr) != QDialog::Accepted)
        return QString();
    // The form is closed but still alive here, so its row and format can be read.
    return form.GetSelectedDateTimeFormatString();
}
