/*
 * Runs the find bar of a map container: it walks a list of the map's topics and selects the first
 * one whose caption or notes hold the typed text. Execute has to run first, since it takes the
 * list and resets the position; typing, Enter, F3 and the buttons then lead to Search, which hands
 * topics to TestTopic. On a match TestTopic also changes the selection, the view and the notes
 * panel. FCurrIdx is the topic tested last, from which Next and Previous go on, while FStartIdx is
 * where the last search began, so edited text is searched from there again.
 */
#include "shell/SearchMapForm.h"

#include "common/MyUtilsLang.h"
#include "common/MyUtilsText.h"
#include "controller/mtControllerU.h"
#include "controller/mtPanelIntfU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "model/types/mtColorU.h"
#include "shell/MMViewCntrU.h"
#include "view/base/AppSkinsU.h"
#include "view/canvas/MMViewForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMetaObject>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

// Keys of the box that belong to the box, not to the window's shortcuts.
bool IsBoxKey(const QKeyEvent* aEvent)
{
    // The listed keys count whatever modifiers are held, so Ctrl+Left is the box's too. Other keys
    // need a printable first character and neither Ctrl nor Alt: Shift+A belongs to the box,
    // Ctrl+F does not.
    switch (aEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_F3:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        return !aEvent->text().isEmpty() && aEvent->text().at(0).isPrint()
            && !(aEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    }
}

} // namespace

TfrmSearchMap::TfrmSearchMap(TfrmMMViewCntr* aContainer)
    : TfrmBase(aContainer)
    , FContainer(aContainer)
{
    setObjectName(QStringLiteral("frmSearchMap"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedHeight(ScaleControlSize(42));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    FEdtFind = new QLineEdit(this);
    FEdtFind->setObjectName(QStringLiteral("edtFind"));
    FEdtFind->setPlaceholderText(GetLangStr(QStringLiteral("s_SearchMap_Prompt")));
    FEdtFind->setClearButtonEnabled(true); // shown only while the box is not empty
    FEdtFind->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
    FEdtFind->setMinimumWidth(ScaleControlSize(220));
    FEdtFind->setMaxLength(MaxFindLength);
    FEdtFind->installEventFilter(this);
    FBtnNext = new QPushButton(GetLangStr(QStringLiteral("s_SearchMap_Next")), this);
    FBtnNext->setObjectName(QStringLiteral("btnNext"));
    FBtnPrev = new QPushButton(GetLangStr(QStringLiteral("s_SearchMap_Prev")), this);
    FBtnPrev->setObjectName(QStringLiteral("btnPrev"));
    FChkCaseSensitive = new QCheckBox(GetLangStr(QStringLiteral("s_SearchMap_CaseSensitive")), this);
    FChkCaseSensitive->setObjectName(QStringLiteral("chkCaseSensitive"));
    FChkSearchFolded = new QCheckBox(GetLangStr(QStringLiteral("s_SearchMap_SearchFolded")), this);
    FChkSearchFolded->setObjectName(QStringLiteral("chkSearchFolded"));
    FChkSearchNotes = new QCheckBox(GetLangStr(QStringLiteral("s_SearchMap_SearchNotes")), this);
    FChkSearchNotes->setObjectName(QStringLiteral("chkSearchNotes"));
    FBtnClose = new QToolButton(this);
    FBtnClose->setObjectName(QStringLiteral("btnClose"));
    FBtnClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    FBtnClose->setAutoRaise(true);
    // None of these controls takes the focus by click or Tab, so the keys keep going to the box
    // and through its event filter.
    for (QWidget* w : std::initializer_list<QWidget*> {
             FBtnNext, FBtnPrev, FChkCaseSensitive, FChkSearchFolded, FChkSearchNotes, FBtnClose })
        w->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(FEdtFind, 1);
    layout->addWidget(FBtnNext);
    layout->addWidget(FBtnPrev);
    layout->addWidget(FChkCaseSensitive);
    layout->addWidget(FChkSearchFolded);
    layout->addWidget(FChkSearchNotes);
    layout->addStretch();
    layout->addWidget(FBtnClose);

    connect(FEdtFind, &QLineEdit::textChanged, this, &TfrmSearchMap::TextChanged);
    // A key beyond the limit, or a paste or an input method's text cut to it.
    connect(FEdtFind, &QLineEdit::inputRejected, this, &TfrmSearchMap::TellLimit);
    connect(FBtnNext, &QPushButton::clicked, this, [this] {
        FindNext();
        FocusSearchBox();
    });
    connect(FBtnPrev, &QPushButton::clicked, this, [this] {
        FindPrevious();
        FocusSearchBox();
    });
    // Changing an option starts no search; the boxes are read when the next one runs.
    for (QCheckBox* c : { FChkCaseSensitive, FChkSearchFolded, FChkSearchNotes })
        connect(c, &QCheckBox::clicked, this, [this] { FocusSearchBox(); });
    connect(FBtnClose, &QToolButton::clicked, this, &TfrmSearchMap::CloseBar);
}

TfrmSearchMap::~TfrmSearchMap() = default;

// Null without a container, so callers check the result before using it.
TMindMap* TfrmSearchMap::Map() const { return FContainer ? FContainer->MindMapPtr() : nullptr; }

// Zero until Execute has taken a list. The loops in Search then have no index to visit and do not
// touch FTopics.
int TfrmSearchMap::TopicCount() const { return FTopics ? static_cast<int>(FTopics->Count()) : 0; }

void TfrmSearchMap::Execute()
{
    TMindMap* map = Map();
    if (!map)
        return;
    show();
    FocusSearchBox();
    // The list is taken once per Execute and later searches walk the same one, which is why
    // TestTopic asks the map whether a topic still belongs to it.
    FTopics = map->GetTopicList(voInFilter, false, true, true, false, false, false);
    // With -1 no topic has been tested yet, so Next starts at index 0 and Previous at the last
    // index.
    FCurrIdx = -1;
    FForward = true;
    FStartIdx = 0;
}

void TfrmSearchMap::FocusSearchBox()
{
    FEdtFind->setFocus(Qt::OtherFocusReason);
    FEdtFind->selectAll();
}

void TfrmSearchMap::CloseBar()
{
    // A call that comes back in while the bar is being closed returns here, so the steps below run
    // once.
    if (FClosing)
        return;
    FClosing = true;
    hide();
    if (FContainer)
        FContainer->ToggleInplaceSearchMode(false);
    // Held in a local so that the last step does not read a member of the bar after close().
    TfrmMMViewCntr* container = FContainer;
    close(); // frees the bar later (WA_DeleteOnClose)
    if (container)
        container->FocusActiveView();
}

// ------------------------------------------------------------------ searching

void TfrmSearchMap::SetErrorColor(bool aError)
{
    FShowsError = aError;
    QPalette pal = FEdtFind->palette();
    if (aError)
        pal.setColor(QPalette::Base, WinColorToQColor(TAppSkin::Inst().GetBackColorForErrorStateEditBox()));
    else
        pal = QPalette();
    // A default QPalette sets no colours of its own, so the box returns to the inherited ones.
    FEdtFind->setPalette(pal);
}

// Tests topics from aStart in the direction of FForward and stops at the first match. FCurrIdx
// ends on the match or, without one, on the last topic tested. Callers that will try a second pass
// give False for aMarkFailure, so the error colour does not appear too early.
bool TfrmSearchMap::Search(int aStart, bool aMarkFailure)
{
    const QString text = FEdtFind->text();
    if (text.isEmpty()) {
        SetErrorColor(false);
        return false;
    }
    const int count = TopicCount();
    int start = aStart;
    // Brings a start outside the list back into it: with 10 topics, 10 becomes 0, and -1 becomes 9
    // going backward or 0 going forward. In an empty list a backward start of -1 stays -1, which
    // skips the loop.
    if (start >= count)
        start = 0;
    else if (start < 0)
        start = FForward ? 0 : count - 1;
    FStartIdx = start;
    // Lowercased once, not again for every topic.
    const QString needle = FChkCaseSensitive->isChecked() ? text : text.toLower();
    bool found = false;
    if (FForward) {
        for (int i = start; i < count && !found; ++i) {
            FCurrIdx = i;
            found = TestTopic(FTopics->Items(i), text, needle);
        }
    } else {
        for (int i = start; i >= 0 && !found; --i) {
            FCurrIdx = i;
            found = TestTopic(FTopics->Items(i), text, needle);
        }
    }
    if (!found && aMarkFailure)
        SetErrorColor(true);
    return found;
}

// True means the topic is already selected and shown, so callers have nothing left to do with it.
// aNeedle is used for comparing; aText is the text as typed, passed on to SelectInNotes.
bool TfrmSearchMap::TestTopic(TmmTopic* aTopic, const QString& aText, const QString& aNeedle)
{
    TMindMap* map = Map();
    if (!aTopic || !map || !map->Contains(aTopic))
        return false; // removed since the list was built
    const bool caseSensitive = FChkCaseSensitive->isChecked();
    // As TmtHelperText::WideContainsStr compares, with aNeedle lowercased already.
    const auto holds = [&](const QString& aWhere) {
        return caseSensitive ? aWhere.contains(aNeedle) : aWhere.toLower().contains(aNeedle);
    };
    const bool notesMatch = FChkSearchNotes->isChecked() && holds(aTopic->GetExtraNotesText());
    // Without the option, a topic that is not visible is passed over even when its notes match.
    if (!FChkSearchFolded->isChecked() && !aTopic->GetIsVisible())
        return false;
    // The newline keeps a match from spanning two caption lines: "ab" above "cd" is not found by
    // "bc".
    const bool captionMatch = holds(aTopic->GetText().join(QLatin1Char('\n')));
    if (!captionMatch && !notesMatch)
        return false;
    {
        // The scope covers both expanding and selecting, and ends with this block, before the view
        // is asked to scroll.
        TmtUpdateScope scope(map);
        if (FChkSearchFolded->isChecked())
            aTopic->EnsureAllParentIsExpanded();
        map->SelectSingleGlyph(aTopic);
    }
    // The found topic is shown well inside the map view, where the eye looks
    // for it, not at an edge; the outline scrolls its row into view.
    if (FContainer && FContainer->GetMindMapView()
        && FContainer->GetActiveView() == static_cast<TfrmBaseMMView*>(FContainer->GetMindMapView()))
        FContainer->GetMindMapView()->ShowLastSelectedTopicWellInside();
    else if (FContainer)
        FContainer->EnsureLastSelectedTopicVisibleInCurrentView();
    if (IAppMainForm* main = TmtApp::Instance().Services().MainForm) {
        // The panel is shown without taking the focus, so typing goes on in the box. A match in
        // the caption alone needs no notes, so a floating panel is put away.
        if (notesMatch) {
            main->ShowNotesPanel(true, false);
            SelectInNotes(aText);
        } else
            main->HideNotesPanel_WhenFloating();
    }
    SetErrorColor(false);
    return true;
}

// Relies on TestTopic having selected the topic, because the sidebar reads its notes from the
// selection.
void TfrmSearchMap::SelectInNotes(const QString& aText)
{
    IAppSidebars* sidebars = TmtApp::Instance().Services().Sidebars;
    INotesSidebar* notes = sidebars ? sidebars->NotesSidebar() : nullptr;
    if (!notes)
        return;
    notes->ReadNotesFromSelectedTopic(true);
    ImtEditControl* editor = notes->NotesEditor();
    if (!editor)
        return;
    // Searches the editor's own text, so the position fits the editor. If the text is not found
    // there, the selection stays as it is.
    const int pos = editor->GetText().indexOf(
        aText, 0, FChkCaseSensitive->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (pos >= 0)
        editor->SetSelection(pos, static_cast<int>(aText.size()));
}

void TfrmSearchMap::ShowInfo(const QString& aLangKey)
{
    const QString msg = GetLangStr(aLangKey);
    if (IAppGlobalData* global = TmtApp::Instance().Services().GlobalData)
        global->ShowInfo(msg, QString(), 1);
    else
        UiService().ShowNotification(msg, ntInfo, 1000);
}

// Makes up to two passes. With 10 topics and FCurrIdx at 6, the first tests 7 to 9 and the second
// starts at 0, and may come round to 6 again. The message appears only when the second pass finds
// something; otherwise the box takes the error colour.
void TfrmSearchMap::FindNext()
{
    if (FEdtFind->text().isEmpty())
        return;
    FForward = true;
    if (FCurrIdx >= 0 && FCurrIdx < TopicCount()) {
        if (!Search(FCurrIdx + 1, false) && Search(0, true))
            ShowInfo(QStringLiteral("SearchReachEndStartOver"));
    } else {
        Search(0, true);
    }
}

// The mirror of FindNext: from 6 it tests 5 down to 0, then starts again at the last topic.
void TfrmSearchMap::FindPrevious()
{
    if (FEdtFind->text().isEmpty())
        return;
    FForward = false;
    if (FCurrIdx >= 0 && FCurrIdx < TopicCount()) {
        if (!Search(FCurrIdx - 1, false) && Search(TopicCount() - 1, true))
            ShowInfo(QStringLiteral("SearchReachBeginningStartFromEnd"));
    } else {
        Search(TopicCount() - 1, true);
    }
}

void TfrmSearchMap::TellLimit()
{
    // Each further key at the limit is rejected too, so the flag keeps the notice from repeating.
    if (FToldLimit)
        return;
    FToldLimit = true;
    UiService().ShowNotification(
        GetLangStr(QStringLiteral("s_SearchMap_TooLong")).arg(QLocale().toString(MaxFindLength)), ntWarning,
        6000);
}

void TfrmSearchMap::TextChanged(const QString& aText)
{
    // Text shorter than the limit arms the notice again. A paste cut to the limit has exactly
    // MaxFindLength characters and does not.
    if (aText.size() < MaxFindLength)
        FToldLimit = false;
    if (aText.isEmpty()) {
        SetErrorColor(false);
        return;
    }
    // One typed character is too little to search for.
    if (aText.size() > 1) {
        // Searches from the old start, not from behind the current match. If "ab" from index 0
        // found topic 4, adding "c" tests from 0 again and stays on 4 when it holds "abc". Typing
        // searches forward even after Previous.
        FForward = true;
        Search(FStartIdx, true);
    }
}

bool TfrmSearchMap::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched != FEdtFind)
        return TfrmBase::eventFilter(aWatched, aEvent);
    if (aEvent->type() == QEvent::ShortcutOverride) {
        // The box's keys must not reach the window's shortcuts (Enter inserts a topic there).
        auto* ke = static_cast<QKeyEvent*>(aEvent);
        if (IsBoxKey(ke)) {
            // An accepted override makes Qt deliver the key as an ordinary key press, which the
            // code below or the line edit then handles.
            ke->accept();
            return true;
        }
        return false;
    }
    if (aEvent->type() != QEvent::KeyPress)
        return false;
    auto* ke = static_cast<QKeyEvent*>(aEvent);
    switch (ke->key()) {
    case Qt::Key_F3:
        FindNext();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter repeats the search from the same start instead of moving to the next match. It
        // also searches for a single character, which TextChanged leaves alone.
        FForward = true;
        Search(FStartIdx, true);
        return true;
    case Qt::Key_Escape:
        CloseBar();
        return true;
    case Qt::Key_Backspace:
        if (ke->modifiers() & Qt::ControlModifier) {
            // The box is cleared from the event loop, after this key press is done with; returning
            // True keeps the line edit from handling Ctrl+Backspace itself.
            QMetaObject::invokeMethod(
                this, [this] { FEdtFind->clear(); }, Qt::QueuedConnection);
            return true;
        }
        return false;
    default:
        return false;
    }
}
