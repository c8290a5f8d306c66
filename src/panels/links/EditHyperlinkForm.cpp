/*
 * A modal dialog that edits one link through its own controls: Fill copies the caption, address
 * and default flag in, and the getters hand them back, so the link passed in is only read. The
 * file chooser, the folder chooser, the history menu and drops of URLs write the address and the
 * caption together, while a plain text drop writes the address alone. The choosers and URL drops
 * also add to the hyperlink history, with the full path even when the field shows a relative one.
 * Closing with OK goes through done(), which keeps the dialog open while the address is blank.
 */
#include "panels/links/EditHyperlinkForm.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "kz/mtUiServices.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmHyperlinkU.h"
#include "panels/links/mtLinkPanelHooksU.h"
#include "panels/richtext/mtRichTextUiU.h"

#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

constexpr int icHistory = 0xF02DA;

// cleanPath runs first because fileName() is empty for a path that ends in a slash: "/data/plans/"
// becomes "/data/plans" and gives "plans". A root such as "/" still has no file name, so the path
// itself is returned and the caption is not left blank.
QString LeafOf(const QString& aPath)
{
    QString p = QDir::cleanPath(aPath);
    const QString leaf = QFileInfo(p).fileName();
    return leaf.isEmpty() ? p : leaf;
}

// A browser's link drop: the page title, when the data carries one.
QString DroppedTitle(const QMimeData* aData)
{
    const QString text = aData->text().trimmed();
    // Text of several lines, or text that itself parses as a strict URL, is not taken as a title.
    // The caller then gets an empty string.
    if (!text.isEmpty() && !text.contains(u'\n') && !QUrl(text, QUrl::StrictMode).isValid())
        return text;
    return QString();
}

} // namespace

TfrmEditHyperlink::TfrmEditHyperlink(QWidget* aOwner, TmmTopic* aTopic)
    : TfrmBaseDlg(aOwner)
    , FTopic(aTopic)
{
    setObjectName(QStringLiteral("frmEditHyperlink"));
    setWindowTitle(GetLangStr(QStringLiteral("s_EditHyperlink_Caption")));
    setAcceptDrops(true);

    QWidget* area = ContentArea();
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);

    grid->addWidget(new QLabel(GetLangStr(QStringLiteral("s_EditHyperlink_Desc")), area), 0, 0, 1, 3);
    edtCaption = new QLineEdit(area);
    edtCaption->setObjectName(QStringLiteral("edtCaption"));
    grid->addWidget(edtCaption, 1, 0, 1, 3);

    grid->addWidget(new QLabel(GetLangStr(QStringLiteral("s_EditHyperlink_Url")), area), 2, 0, 1, 3);
    // An address holds a line as long as a caption's, with a notice beyond
    // (every key lays the line out whole).
    edtUrl = new TmtLineBoundTextEdit(area);
    edtUrl->setObjectName(QStringLiteral("edtUrl"));
    // Without this the multi-line edit would insert a tab character into the address, and the tab
    // chain set up below would stop here.
    edtUrl->setTabChangesFocus(true);
    edtUrl->setFixedHeight(ScaleControlSize(64));
    grid->addWidget(edtUrl, 3, 0, 1, 3);

    chkDefault = new QCheckBox(GetLangStr(QStringLiteral("s_EditHyperlink_IsDefault")), area);
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    grid->addWidget(chkDefault, 4, 0);

    auto* buttons = new QHBoxLayout;
    btnOpenFile = new QPushButton(GetLangStr(QStringLiteral("s_EditHyperlink_OpenFile")), area);
    btnOpenFile->setObjectName(QStringLiteral("btnOpenFile"));
    btnOpenFile->setToolTip(GetLangStr(QStringLiteral("s_EditHyperlink_OpenFileHint")));
    // Push buttons in a dialog are auto-default unless told otherwise, which would let this one
    // take over Enter from OK when it has the focus.
    btnOpenFile->setAutoDefault(false);
    btnSelectFolder = new QPushButton(GetLangStr(QStringLiteral("s_EditHyperlink_SelectFolder")), area);
    btnSelectFolder->setObjectName(QStringLiteral("btnSelectFolder"));
    btnSelectFolder->setToolTip(GetLangStr(QStringLiteral("s_EditHyperlink_SelectFolderHint")));
    btnSelectFolder->setAutoDefault(false);
    btnHistory = new QToolButton(area);
    btnHistory->setObjectName(QStringLiteral("btnHistory"));
    btnHistory->setIcon(RichTextUi::Icon(icHistory));
    btnHistory->setToolTip(GetLangStr(QStringLiteral("s_HistoryButtonHint")));
    btnHistory->setPopupMode(QToolButton::InstantPopup);
    pmHistory = new QMenu(btnHistory);
    pmHistory->setObjectName(QStringLiteral("pmHistory"));
    btnHistory->setMenu(pmHistory);
    buttons->addWidget(btnOpenFile);
    buttons->addWidget(btnSelectFolder);
    buttons->addWidget(btnHistory);
    buttons->addStretch(1);
    grid->addLayout(buttons, 5, 0, 1, 3);

    lblTip = new QLabel(GetLangStr(QStringLiteral("s_EditHyperlink_Tip")), area);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setWordWrap(true);
    lblTip->setEnabled(false);
    grid->addWidget(lblTip, 6, 0, 1, 3);

    connect(btnOpenFile, &QPushButton::clicked, this, &TfrmEditHyperlink::ChooseFile);
    connect(btnSelectFolder, &QPushButton::clicked, this, &TfrmEditHyperlink::ChooseFolder);
    // The menu is filled each time just before it opens, so it shows the history as it stands at
    // that moment.
    connect(pmHistory, &QMenu::aboutToShow, this, &TfrmEditHyperlink::FillHistoryMenu);
    for (QWidget* w : std::initializer_list<QWidget*> { edtCaption, edtUrl, chkDefault })
        w->installEventFilter(this);
    // A text edit takes drops itself and would insert the text at the cursor. With both the edit
    // and its viewport refusing, a drop over the address passes up to the dialog, where TakeDrop
    // replaces the whole address.
    edtUrl->viewport()->setAcceptDrops(false);
    edtUrl->setAcceptDrops(false);
    // Tab goes as the controls stand: the fields, the buttons beside the
    // address, then OK and Cancel.
    const QWidget* chain[]
        = { edtCaption, edtUrl, chkDefault, btnOpenFile, btnSelectFolder, btnHistory, btnOK(), btnCancel() };
    // Each call links one neighbouring pair, so the eight controls need seven calls, and i + 1
    // keeps the last one inside the array. The pairs must be linked from first to last, since each
    // builds on the order the one before has set.
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i)
        setTabOrder(const_cast<QWidget*>(chain[i]), const_cast<QWidget*>(chain[i + 1]));
    setMinimumWidth(ScaleControlSize(480));
    resize(ScaleControlSize(480), sizeHint().height());
}

// Without a topic the result is an empty string, which callers pass on to LinkPathRelativeToMap as
// the map's file name.
QString TfrmEditHyperlink::MapFile() const { return FTopic ? FTopic->GetMindMapFilePath() : QString(); }

// A disabled check box still holds the link's flag, so GetIsDefault returns it unchanged when
// editing the flag is not allowed.
void TfrmEditHyperlink::Fill(const TmmHyperLink& aLink, bool aAllowEditIsDefault)
{
    edtCaption->setText(aLink.Caption());
    edtUrl->setPlainText(aLink.Url());
    chkDefault->setChecked(aLink.IsDefault());
    chkDefault->setEnabled(aAllowEditIsDefault);
}

bool TfrmEditHyperlink::EditHyperlink(const TmmHyperLink& aLink, bool aAllowEditIsDefault)
{
    Fill(aLink, aAllowEditIsDefault);
    return exec() == 1;
}

// The text is written back only when cleaning changed it, because setPlainText resets the cursor
// and the undo history. Spaces at the ends stay, so callers that need them gone trim the result
// themselves.
QString TfrmEditHyperlink::GetUrl()
{
    const QString s = WithoutLineBreaks(edtUrl->toPlainText());
    if (s != edtUrl->toPlainText())
        edtUrl->setPlainText(s);
    return s;
}

QString TfrmEditHyperlink::GetCaption()
{
    const QString s = WithoutLineBreaks(edtCaption->text());
    if (s != edtCaption->text())
        edtCaption->setText(s);
    return s;
}

bool TfrmEditHyperlink::GetIsDefault() const { return chkDefault->isChecked(); }

// Both accept() and reject() of QDialog end here. Only result 1 (OK) is checked, so Cancel works
// with an empty address. Returning without the base call is what keeps the dialog open. An address
// of spaces counts as empty.
void TfrmEditHyperlink::done(int aResult)
{
    if (aResult == 1 && GetUrl().trimmed().isEmpty()) {
        mtHelper->MsgBox(GetLangStr(QStringLiteral("s_EditHyperlinkForm_MustInputUrl")));
        edtUrl->setFocus(Qt::OtherFocusReason);
        return;
    }
    TfrmBaseDlg::done(aResult);
}

void TfrmEditHyperlink::showEvent(QShowEvent* aEvent)
{
    TfrmBaseDlg::showEvent(aEvent);
    // With the stored address selected, the first typed character replaces it.
    if (!edtUrl->toPlainText().isEmpty())
        edtUrl->selectAll();
    // The focus is set on the next pass of the event loop, after the show handling is done, so
    // that handling cannot move it elsewhere. The edit is the timer's context object, so the call
    // is dropped if the edit is destroyed first.
    QTimer::singleShot(0, edtUrl, [this] { edtUrl->setFocus(Qt::OtherFocusReason); });
}

bool TfrmEditHyperlink::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(aEvent);
        // Return and the keypad's Enter are treated alike. Ctrl and Alt combinations pass through
        // to the base class, but Shift+Enter is caught too, since it would otherwise break the
        // line in the address.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Enter in the description moves on to the address; in the
            // address and on the check box it presses OK. It never breaks
            // the address.
            if (aWatched == edtCaption)
                edtUrl->setFocus(Qt::TabFocusReason);
            else
                btnOK()->click();
            return true;
        }
    }
    return TfrmBaseDlg::eventFilter(aWatched, aEvent);
}

// The field gets the path relative to this map where possible, but the history gets it as given. A
// history entry can therefore be made relative again to whichever map it is later picked for.
void TfrmEditHyperlink::SetPath(const QString& aPath, const QString& aCaption)
{
    edtCaption->setText(aCaption);
    edtUrl->setPlainText(LinkPathRelativeToMap(aPath, MapFile()));
    AddLinkHistory(ImtLinkPanelServices::hHyperlinks, aPath);
}

void TfrmEditHyperlink::ChooseFile()
{
    const QString current = GetUrl().trimmed();
    // The chooser starts from the current address only when that names an existing file; a web
    // address or a blank field gives an empty start.
    const QString start = QFileInfo(current).isFile() ? current : QString();
    const QString file = UiService().GetOpenFileName(
        GetLangStr(QStringLiteral("s_EditHyperlink_OpenFileHint")), start, QStringLiteral("*"));
    // An empty answer, or a name that is no existing file, leaves both fields and the history as
    // they were.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    SetPath(file, LeafOf(file));
}

void TfrmEditHyperlink::ChooseFolder()
{
    const QString current = GetUrl().trimmed();
    const QString start = QFileInfo(current).isDir() ? current : QString();
    const QString folder = UiService().GetExistingDirectory(
        GetLangStr(QStringLiteral("s_EditHyperlink_SelectFolderTitle")), start);
    if (folder.isEmpty())
        return;
    SetPath(folder, LeafOf(folder));
}

// The leading :: picks the free function, as the plain name would find this method. The callback
// sets the fields itself instead of calling SetPath, so picking an entry does not add it to the
// history again.
void TfrmEditHyperlink::FillHistoryMenu()
{
    ::FillHistoryMenu(pmHistory, ImtLinkPanelServices::hHyperlinks, [this](const QString& aEntry) {
        edtCaption->setText(LeafOf(aEntry));
        edtUrl->setPlainText(LinkPathRelativeToMap(aEntry, MapFile()));
    });
}

// URLs are looked at before text because a dragged browser link usually carries both. Only the
// first URL is used, as the dialog edits one link.
bool TfrmEditHyperlink::TakeDrop(const QMimeData* aData)
{
    if (!aData)
        return false;
    // constFirst() needs a non-empty list, hence the second test.
    if (aData->hasUrls() && !aData->urls().isEmpty()) {
        const QUrl url = aData->urls().constFirst();
        if (url.isLocalFile()) {
            const QString file = url.toLocalFile();
            SetPath(file, LeafOf(file));
        } else {
            const QString address = url.toString();
            edtUrl->SetWholeText(address);
            // Without a usable title this empties the caption, so the old link's description does
            // not stay beside the new address.
            edtCaption->setText(DroppedTitle(aData));
            AddLinkHistory(ImtLinkPanelServices::hHyperlinks, address);
        }
        return true;
    }
    // Plain text replaces only the address; the caption and the history are left alone.
    if (aData->hasText() && !aData->text().trimmed().isEmpty()) {
        edtUrl->SetWholeText(WithoutLineBreaks(aData->text().trimmed()));
        return true;
    }
    return false;
}

// A drag that is not accepted here gets no drop event. The action is forced to copy so that the
// source does not remove what it offered.
void TfrmEditHyperlink::dragEnterEvent(QDragEnterEvent* aEvent)
{
    if (aEvent->mimeData()->hasUrls() || aEvent->mimeData()->hasText()) {
        aEvent->setDropAction(Qt::CopyAction);
        aEvent->accept();
    }
}

void TfrmEditHyperlink::dropEvent(QDropEvent* aEvent)
{
    if (TakeDrop(aEvent->mimeData())) {
        aEvent->setDropAction(Qt::CopyAction);
        aEvent->accept();
    }
}
