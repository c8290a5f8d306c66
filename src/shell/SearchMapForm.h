#pragma once

// TfrmSearchMap: the find bar of one map, a strip at the top of the view
// container with a search box, Next and Previous, three options (case
// sensitive, search folded topics, search notes) and a close button.
//
// It searches the captions (and, with the option, the plain notes text) of
// the map's topics in map order, selects the match alone and scrolls it into
// view. The topic list is built once per opening: topics added while the bar
// is open are found after it is opened again. A search that finds nothing
// paints the box in the skin's error colour and leaves the selection alone.
//
// The box takes at most MaxFindLength characters (the box lays its text out
// whole on every key): a key beyond is refused and of a paste or an input
// method's text what fits is taken, with a notice.
//
// The bar frees itself when it closes (close button, Esc) and then tells its
// container to forget it and gives the focus back to the map.

#include "view/base/BaseForm.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QToolButton;
class QPushButton;
class TMindMap;
class TmmTopic;
class TmmTopicList;
class TfrmMMViewCntr;

class TfrmSearchMap : public TfrmBase {
    Q_OBJECT
public:
    static constexpr int MaxFindLength = 1000;

    explicit TfrmSearchMap(TfrmMMViewCntr* aContainer);
    ~TfrmSearchMap() override;

    // With a map: shows the bar, focuses the box and builds the topic list
    // (the map's topics in map order that the filter shows).
    void Execute();
    void FindNext();
    void FindPrevious();
    // Closes the bar (it frees itself later) and focuses the map.
    void CloseBar();
    void FocusSearchBox();

    QLineEdit* edtFind() const { return FEdtFind; }
    QPushButton* btnNext() const { return FBtnNext; }
    QPushButton* btnPrev() const { return FBtnPrev; }
    QCheckBox* chkCaseSensitive() const { return FChkCaseSensitive; }
    QCheckBox* chkSearchFolded() const { return FChkSearchFolded; }
    QCheckBox* chkSearchNotes() const { return FChkSearchNotes; }
    QToolButton* btnClose() const { return FBtnClose; }
    // The index of the current match in the topic list; -1 for none.
    int CurrentIndex() const { return FCurrIdx; }
    int TopicCount() const;
    // True while the box shows the error colour.
    bool ShowsError() const { return FShowsError; }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    // Searches from aStart in the current direction; on failure with
    // aMarkFailure the box turns to the error colour. True on a match.
    bool Search(int aStart, bool aMarkFailure);
    // Selects the first occurrence of aText in the notes sidebar's editor
    // (the notes of the selected topic), when the program has that sidebar.
    void SelectInNotes(const QString& aText);
    // aText as typed, aNeedle the same as searched for (lowercased once per
    // search when the case does not count).
    bool TestTopic(TmmTopic* aTopic, const QString& aText, const QString& aNeedle);
    void SetErrorColor(bool aError);
    void TextChanged(const QString& aText);
    void ShowInfo(const QString& aLangKey);
    // Says that the box took only what fits (once until the text is shorter again).
    void TellLimit();
    TMindMap* Map() const;

    TfrmMMViewCntr* FContainer;
    QLineEdit* FEdtFind;
    QPushButton* FBtnNext;
    QPushButton* FBtnPrev;
    QCheckBox* FChkCaseSensitive;
    QCheckBox* FChkSearchFolded;
    QCheckBox* FChkSearchNotes;
    QToolButton* FBtnClose;
    int FCurrIdx = -1;
    bool FForward = true;
    int FStartIdx = 0;
    std::unique_ptr<TmmTopicList> FTopics;
    bool FShowsError = false;
    bool FClosing = false;
    bool FToldLimit = false;
};
