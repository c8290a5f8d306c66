/*
 * Fills the panel from one topic and writes the user's edits straight back to that topic's
 * document. Map notifications arrive in OnMindMapViewStateChanged, which passes the current map to
 * ShowSelection, or sets FStale while the panel is hidden so that showEvent does it later.
 * ShowSelection goes through ShowTopicMetadata, which sets FTopic, the pointer that the edit
 * handlers, the count colours and the totals work on. An edit takes the other way: it changes the
 * document first and then calls ReportChange. Totals are summed at once or through a zero-interval
 * timer, depending on whether the topic is new to the panel.
 */
#include "panels/docedit/DocPropertiesSidebarFormU.h"

#include "kz/KzDateTimeUtilsU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzStrUtils.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/TmmTopicWalk.h"
#include "model/types/mtColorU.h"
#include "view/base/AppSkinsU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

namespace {

QLineEdit* NewEdit(QWidget* aParent, const char* aName, const char* aHint, bool aReadOnly = true)
{
    auto* e = new QLineEdit(aParent);
    e->setObjectName(QLatin1String(aName));
    e->setToolTip(QString::fromUtf8(aHint));
    e->setReadOnly(aReadOnly);
    e->setMinimumWidth(20);
    return e;
}

// A date of 0 stands for no date and gives an empty field instead of the calendar's zero day.
QString DateText(TDateTime aUtc)
{
    if (aUtc == 0)
        return QString();
    return TKzDateTimeUtils::DateTimeToUserFriendlyStr(TKzDateTimeUtils::UtcToLocal(aUtc, true), false);
}

// The normal colour comes from the parent's palette, because the edit's own palette may still hold
// the error colour from an earlier call.
void SetFontColor(QLineEdit* aEdit, bool aError)
{
    QPalette pal = aEdit->palette();
    pal.setColor(QPalette::Text,
        aError ? WinColorToQColor(TAppSkin::Inst().GetFontColorForErrorMessage())
               : aEdit->parentWidget()->palette().color(QPalette::Text));
    aEdit->setPalette(pal);
}

} // namespace

TfrmDocPropertiesSidebar::TfrmDocPropertiesSidebar()
    : TfrmBaseSidebar(nullptr)
{
    setObjectName(QStringLiteral("frmDocPropertiesSidebar"));
    setWindowTitle(QStringLiteral("Metadata"));
    // Single shot with interval 0: the timeout comes when control is back in the event loop.
    // Starting it again while it is pending merely restarts it, so a burst of notifications ends
    // in one sum.
    FTotalsTimer = new QTimer(this);
    FTotalsTimer->setSingleShot(true);
    FTotalsTimer->setInterval(0);
    connect(FTotalsTimer, &QTimer::timeout, this, [this] {
        // An exception must not leave a slot called by Qt's event loop, so it is reported here.
        try {
            UpdateTotals();
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TfrmDocPropertiesSidebar.Totals"));
        }
    });
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    int row = 0;
    // Places the label in column 0 of the current row without moving on; the last widget added to
    // a row advances the counter with row++. "Created" and its edit both land in row 0, and
    // "Modified" then starts in row 1.
    auto label = [&](const char* aText) {
        auto* l = new QLabel(QString::fromUtf8(aText), this);
        grid->addWidget(l, row, 0);
        return l;
    };
    label("Created");
    edtCreatedDate = NewEdit(this, "edtCreatedDate", "The time the topic was created");
    grid->addWidget(edtCreatedDate, row++, 1, 1, 2);
    label("Modified");
    edtEditedDate = NewEdit(this, "edtEditedDate", "The time the document was edited");
    grid->addWidget(edtEditedDate, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral(" "), this), row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Total"), this), row++, 2);
    label("Words");
    edtWords = NewEdit(this, "edtWords", "Word count of the document");
    edtTotalWords = NewEdit(this, "edtTotalWords", "Total word count of all subtopics");
    grid->addWidget(edtWords, row, 1);
    grid->addWidget(edtTotalWords, row++, 2);
    label("Target Words");
    edtTargetWords = NewEdit(this, "edtTargetWords", "Target word count", false);
    edtTotalTargetWords = NewEdit(this, "edtTotalTargetWords", "Total target word count of all subtopics");
    grid->addWidget(edtTargetWords, row, 1);
    grid->addWidget(edtTotalTargetWords, row++, 2);
    label("Target Chars.");
    edtTargetChars = NewEdit(this, "edtTargetChars", "Target character count", false);
    edtTotalTargetChars
        = NewEdit(this, "edtTotalTargetChars", "Total target character count of all subtopics");
    grid->addWidget(edtTargetChars, row, 1);
    grid->addWidget(edtTotalTargetChars, row++, 2);
    label("Characters");
    edtChars = NewEdit(this, "edtChars", "Character count of the document");
    edtTotalChars = NewEdit(this, "edtTotalChars", "Total character count of all subtopics");
    grid->addWidget(edtChars, row, 1);
    grid->addWidget(edtTotalChars, row++, 2);
    lblPublish = label("Publish");
    chkPublish = new QCheckBox(this);
    chkPublish->setObjectName(QStringLiteral("chkPublish"));
    chkPublish->setToolTip(QStringLiteral("Include in document output?"));
    grid->addWidget(chkPublish, row++, 1);
    QLabel* lblBreak = label("(invisible) Break Before");
    cmbBreakBefore = new QComboBox(this);
    cmbBreakBefore->setObjectName(QStringLiteral("cmbBreakBefore"));
    // The handler below casts the item's index to TDocBreakType and ShowTopicMetadata casts back,
    // so the items must stay in the order of the enum's values.
    cmbBreakBefore->addItems({ QStringLiteral("No Break"), QStringLiteral("Page Break"),
        QStringLiteral("Section Break - Next Page"), QStringLiteral("Section Break - Continuous") });
    grid->addWidget(cmbBreakBefore, row++, 1, 1, 2);
    // Hidden explicitly, not just along with the panel: ShowTopicMetadata asks isVisibleTo(this)
    // and so leaves this combo box alone.
    lblBreak->hide();
    cmbBreakBefore->hide();
    lblPageBreakBefore = label("Page Break Before");
    chkPageBreakBefore = new QCheckBox(this);
    chkPageBreakBefore->setObjectName(QStringLiteral("chkPageBreakBefore"));
    chkPageBreakBefore->setToolTip(
        QStringLiteral("Insert page break before this document when merging/publishing"));
    grid->addWidget(chkPageBreakBefore, row++, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    // The empty row after the last one takes the spare height, which keeps the fields together at
    // the top.
    grid->setRowStretch(row, 1);
    // A QLabel has no clicked signal; eventFilter turns a mouse release on these two labels into a
    // click on their check box.
    lblPublish->installEventFilter(this);
    lblPageBreakBefore->installEventFilter(this);

    // textEdited comes from the user's typing and not from setText(), and clicked below does not
    // come from setChecked(). Filling the panel therefore never writes back into the topic; a
    // switch to textChanged or toggled would lose that.
    connect(edtTargetWords, &QLineEdit::textEdited, this, [this] { TargetEdited(true); });
    connect(edtTargetChars, &QLineEdit::textEdited, this, [this] { TargetEdited(false); });
    connect(chkPublish, &QCheckBox::clicked, this, [this](bool aOn) {
        if (!FTopic)
            return;
        FTopic->Document().SetPublishOrNot(aOn);
        ReportChange();
    });
    connect(chkPageBreakBefore, &QCheckBox::clicked, this, [this](bool aOn) {
        if (!FTopic)
            return;
        FTopic->Document().SetBreakType(aOn ? dbtPageBreak : dbtNoBreak);
        ReportChange();
    });
    connect(cmbBreakBefore, &QComboBox::activated, this, [this](int aIndex) {
        if (!FTopic || aIndex < 0)
            return;
        FTopic->Document().SetBreakType(TDocBreakType(aIndex));
        ReportChange();
    });
    // With nullptr this just empties the texts, so the fields the user can edit are locked
    // separately below until ShowSelection finds a selected topic.
    ShowTopicMetadata(nullptr);
    edtTargetWords->setReadOnly(true);
    edtTargetChars->setReadOnly(true);
    chkPublish->setEnabled(false);
    chkPageBreakBefore->setEnabled(false);
}

TfrmDocPropertiesSidebar::~TfrmDocPropertiesSidebar() { Forget(this); }

bool TfrmDocPropertiesSidebar::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aEvent->type() == QEvent::MouseButtonRelease) {
        // click() rather than setChecked(), since it emits clicked and so runs the handler that
        // writes to the document. The event is still passed on to the base class.
        if (aWatched == lblPublish && chkPublish->isEnabled())
            chkPublish->click();
        else if (aWatched == lblPageBreakBefore && chkPageBreakBefore->isEnabled())
            chkPageBreakBefore->click();
    }
    return TfrmBaseSidebar::eventFilter(aWatched, aEvent);
}

void TfrmDocPropertiesSidebar::OnMindMapViewStateChanged(
    TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc)
{
    TfrmBaseSidebar::OnMindMapViewStateChanged(aStatus, relatedGlyphs, aDoc);
    auto* map = dynamic_cast<TMindMap*>(aDoc);
    // Notifications about other maps are ignored, with one exception: when a map has closed and no
    // current map is left, the panel is emptied so that FTopic does not go on pointing into a
    // closed map.
    if (!map || map != CurrentMindMap()) {
        if (aStatus.Contains(ustAfterClose) && !CurrentMindMap())
            ClearSidebar();
        return;
    }
    if (aStatus.ContainsAny({ ustTopicSelectionChanged, ustGlyphVisualPropModified, ustBecomeActive,
            ustAfterMapOpened, ustDocContentChanged })) {
        // Hidden, the sidebar shows nothing: it reads the topic (and sums
        // its branch) when it shows again.
        if (!isVisible()) {
            FStale = true;
            return;
        }
        ShowSelection(map);
    } else if (aStatus.Contains(ustAfterClose)) {
        ClearSidebar();
    }
}

void TfrmDocPropertiesSidebar::ShowSelection(TMindMap* aMap)
{
    FStale = false;
    ShowTopicMetadata(aMap->LastSelectedTopic());
    // The facts follow the last selected topic, while the right to edit them depends on whether
    // the map has a selection now.
    const bool any = aMap->HasSelectedTopic();
    edtTargetWords->setReadOnly(!any);
    edtTargetChars->setReadOnly(!any);
    chkPublish->setEnabled(any);
    chkPageBreakBefore->setEnabled(any);
    cmbBreakBefore->setEnabled(any);
}

void TfrmDocPropertiesSidebar::showEvent(QShowEvent* aEvent)
{
    TfrmBaseSidebar::showEvent(aEvent);
    // Without a current map FStale stays set, so a later show tries again.
    if (FStale)
        if (TMindMap* map = CurrentMindMap())
            ShowSelection(map);
}

void TfrmDocPropertiesSidebar::ClearSidebar()
{
    // With FTopic null the edit handlers return early, and stopping the timer drops a sum still
    // pending for the old topic.
    FTopic = nullptr;
    FTotalsTimer->stop();
    for (QLineEdit* e : { edtCreatedDate, edtEditedDate, edtWords, edtTargetWords, edtChars, edtTargetChars,
             edtTotalWords, edtTotalTargetWords, edtTotalChars, edtTotalTargetChars }) {
        const QSignalBlocker block(e);
        e->clear();
    }
}

void TfrmDocPropertiesSidebar::ShowTopicMetadata(TmmTopic* aTopic)
{
    // The totals walk the topic's whole branch (the whole map for the
    // central topic). A new topic shows them at once; the same topic again
    // (one action notifies several times: the change, the re-arrangement)
    // sums once, when the event loop comes back.
    const bool sameTopic = aTopic && aTopic == FTopic;
    // Must come after the sameTopic comparison, which needs the previous topic, and before
    // UpdateCountColors and UpdateTotals, which read FTopic.
    FTopic = aTopic;
    if (!aTopic) {
        ClearSidebar();
        return;
    }
    edtCreatedDate->setText(DateText(aTopic->GetCreatedDateUtc()));
    edtEditedDate->setText(DateText(aTopic->Document().GetDocEditedDateUtc()));
    edtWords->setText(FormatThousands(aTopic->Document().GetDocWordCount()));
    edtChars->setText(FormatThousands(aTopic->Document().GetDocCharCount()));
    {
        const QSignalBlocker b1(edtTargetWords);
        const QSignalBlocker b2(edtTargetChars);
        // A target below 1 means that none is set and shows as an empty field, not as 0.
        edtTargetWords->setText(aTopic->Document().GetTargetWordCount() < 1
                ? QString()
                : FormatThousands(aTopic->Document().GetTargetWordCount()));
        edtTargetChars->setText(aTopic->Document().GetTargetCharCount() < 1
                ? QString()
                : FormatThousands(aTopic->Document().GetTargetCharCount()));
    }
    UpdateCountColors();
    if (sameTopic)
        FTotalsTimer->start();
    else
        UpdateTotals();
    const QSignalBlocker b3(chkPublish);
    const QSignalBlocker b4(chkPageBreakBefore);
    const QSignalBlocker b5(cmbBreakBefore);
    chkPublish->setChecked(aTopic->Document().GetPublishOrNot());
    // The box distinguishes a page break from everything else: a document with a section break
    // shows it unchecked.
    chkPageBreakBefore->setChecked(aTopic->Document().GetBreakType() == dbtPageBreak);
    if (cmbBreakBefore->isVisibleTo(this))
        cmbBreakBefore->setCurrentIndex(int(aTopic->Document().GetBreakType()));
}

void TfrmDocPropertiesSidebar::UpdateCountColors()
{
    if (!FTopic)
        return;
    SetFontColor(edtWords, FTopic->Document().TargetWordCountIsSetButNotAchieved());
    SetFontColor(edtChars, FTopic->Document().TargetCharCountIsSetButNotAchieved());
}

void TfrmDocPropertiesSidebar::UpdateTotals()
{
    // The sums are made now, so a pending timer would only walk the branch a second time.
    FTotalsTimer->stop();
    // For a topic without children the totals would repeat its own counts, so they stay empty.
    if (!FTopic || !FTopic->GetFirstChild()) {
        for (QLineEdit* e : { edtTotalWords, edtTotalTargetWords, edtTotalChars, edtTotalTargetChars })
            e->clear();
        return;
    }
    // The four sums of the topic and its whole branch, in one walk.
    qint64 words = FTopic->Document().GetDocWordCount();
    qint64 targetWords = FTopic->Document().GetTargetWordCount();
    qint64 chars = FTopic->Document().GetDocCharCount();
    qint64 targetChars = FTopic->Document().GetTargetCharCount();
    // Each sum starts with the topic's own count and the walk adds the rest: 100 words here and 40
    // and 60 in two children make 200. The sums are 64-bit because a large branch can add up to
    // more than an int holds.
    MmForEachDescendant(FTopic, true, [&](const TmmTopic* t) {
        words += t->Document().GetDocWordCount();
        targetWords += t->Document().GetTargetWordCount();
        chars += t->Document().GetDocCharCount();
        targetChars += t->Document().GetTargetCharCount();
    });
    edtTotalWords->setText(FormatThousands(words));
    edtTotalTargetWords->setText(FormatThousands(targetWords));
    edtTotalChars->setText(FormatThousands(chars));
    edtTotalTargetChars->setText(FormatThousands(targetChars));
    // Sums are compared, not single topics, so a surplus in one document makes up for a shortfall
    // in another. 200 words against targets of 300 and 0 show the error colour; 300 against 300 do
    // not.
    SetFontColor(edtTotalWords, words < targetWords);
    SetFontColor(edtTotalChars, chars < targetChars);
}

// Runs at each change the user types in either target field; aWords tells which one. The value is
// stored before ReportChange so that observers read the new target, and colours and totals are
// then worked out from it at once, without the timer.
void TfrmDocPropertiesSidebar::TargetEdited(bool aWords)
{
    if (!FTopic)
        return;
    // Only the currency symbol is removed: a thousand separator makes the text no number (0).
    const int value = CurrencyStrToIntDef((aWords ? edtTargetWords : edtTargetChars)->text());
    if (aWords)
        FTopic->Document().SetTargetWordCount(value);
    else
        FTopic->Document().SetTargetCharCount(value);
    ReportChange();
    UpdateCountColors();
    UpdateTotals();
}

void TfrmDocPropertiesSidebar::ReportChange()
{
    if (FTopic)
        FTopic->Changed(false);
}
