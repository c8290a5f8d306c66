/*
 * Answers a topic's questions about its map from plain public fields, so a test sets an input by
 * assigning a field and then calls the topic; such an assignment runs no code and tells no topic
 * of the change. Topics are made by NewTopic, which AddRoot and AddChild build on. GetRootTopic
 * answers null until AddRoot has run, and AddChild takes its parent from the caller, not from
 * Root.
 */
#pragma once

// A mind map for tests of a topic's geometry, contents, numbering, task data,
// hit tests and folding: a root, the map values a topic measures with (set
// directly by the test), and the auto-arrange switch.

#include "BrcTest.h"

#include "model/map/mmMindMapBaseU.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mtFont.h"

class TTopicTestMap : public TmmMindMapBase {
public:
    TTopicTestMap()
        : TmmMindMapBase(true)
    {
        TagsFont.SetName(BrcTest::TestFontFamily());
        TagsFont.SetSize(9);
        MarkersFont.SetName(BrcTest::TestFontFamily());
        MarkersFont.SetSize(7);
    }

    TmmTopic* Root = nullptr;
    bool AutoArrange = false;
    TmmTopic* MouseNear = nullptr;
    int IconSize = 16;
    float IconSpacing = 0;
    float TxtImgSpacing = 0;
    float TagHeight = 0.2f;
    TmtFont TagsFont;
    TmtFont MarkersFont;
    TmmTopicProps Hidden;
    float TempCustomTextWidth = -1;
    int SelectedIconIdx = -1;
    TmmTopicArea MouseOverArea = tapNone;
    // The four spacings differ from each other, so a result worked out with the wrong one shows a
    // different number.
    float MainSibling = 0.1f;
    float SubSibling = 0.05f;
    float MainParent = 0.5f;
    float SubParent = 0.3f;
    float HoursPerDay = 8;
    float DaysPerWeek = 5;

    // TmmMindMapBase
    TmmTopic* GetRootTopic() const override { return Root; }
    bool GetEnableAutoArrangeLayout() const override { return AutoArrange; }
    TmmTopic* GetMouseNearTopic() const override { return MouseNear; }
    void SetMouseNearTopic(TmmTopic* aValue) override { MouseNear = aValue; }
    void SelectNeighbourTopic(TmmTopic*) override { }
    TmmTopic* GetNearestTopic(TmmTopic*, TmmDirection) const override { return nullptr; }

    // ImmTopicMapServices
    int GetIconSize() const override { return IconSize; }
    float GetIconSpacing() const override { return IconSpacing; }
    float GetTxtImgSpacing() const override { return TxtImgSpacing; }
    float GetTagHeight() override { return TagHeight; }
    // Hands out the address of the member: a font changed later is seen through a pointer taken
    // earlier, and the pointer is good as long as the map lives.
    const TmtFont* GetTagsFont() const override { return &TagsFont; }
    const TmtFont* GetTextMarkersFont() const override { return &MarkersFont; }
    TmmTopicProps GetHiddenTopicProps() const override { return Hidden; }
    float GetTempCustomTextWidth() const override { return TempCustomTextWidth; }
    int GetSelectedIconIdxOfSelectedTopic() const override { return SelectedIconIdx; }
    TmmTopicArea GetMouseOverTopicArea() const override { return MouseOverArea; }
    void SetEnableAutoArrangeLayout(bool aValue) override { AutoArrange = aValue; }
    float GetMainTopicStdSiblingSpacing() const override { return MainSibling; }
    float GetSubTopicStdSiblingSpacing() const override { return SubSibling; }
    float GetMainTopicStdParentSpacing() const override { return MainParent; }
    float GetSubTopicStdParentSpacing() const override { return SubParent; }
    float GetWorkingHoursPerDay() const override { return HoursPerDay; }
    float GetWorkingDaysPerWeek() const override { return DaysPerWeek; }

    // A topic named aText in the test font, at (aLeft, aTop), 1 x 0.5 inch.
    TmmTopic* NewTopic(const QString& aText, float aLeft = 0, float aTop = 0)
    {
        TmtUpdateScope scope(this);
        auto* t = new TmmTopic(this);
        t->GetFont()->SetName(BrcTest::TestFontFamily());
        t->GetFont()->SetSize(10);
        t->SetShapeText(aText);
        // Place and size are set after font and text, so the fixed 1 x 0.5 inch replaces whatever
        // size the earlier setters left.
        t->SetLeft(aLeft);
        t->SetTop(aTop);
        t->SetWidth(1);
        t->SetHeight(0.5f);
        return t;
    }
    TmmTopic* AddRoot(const QString& aText = QStringLiteral("Root"))
    {
        // A second call points Root at the new topic and does nothing to the former one.
        Root = NewTopic(aText, 5, 5);
        Root->SetLevel(1);
        return Root;
    }
    // A child appended under aParent on aSide.
    TmmTopic* AddChild(TmmTopic* aParent, const QString& aText, TmmTopicSide aSide = msRight)
    {
        TmmTopic* t = NewTopic(aText);
        // The side is set before the insertion, so the parent already finds it when it links the
        // child. Children stand in the order of the calls, whatever their sides: a right child
        // added after a left one comes behind it.
        t->SetSide(aSide);
        aParent->InsertSubTopicBefore(t, nullptr);
        return t;
    }
};
