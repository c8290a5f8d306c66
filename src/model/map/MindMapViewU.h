#pragma once

// Saved map views: a named way of looking at a map (a grouping property with
// its sort direction, and topic parts to hide), their owning list, and the
// built-in default view that every map shows.

#include "kz/KzObjectList.h"
#include "model/types/mmBasicTypes.h"

#include <QString>

class TmmMapView {
public:
    TmmMapView() = default;
    virtual ~TmmMapView() = default;
    TmmMapView(const TmmMapView&) = delete;
    TmmMapView& operator=(const TmmMapView&) = delete;

    virtual TmmRestructProp GetGroupBy() const;
    virtual QString GetViewName() const;

    void SetGroupBy(const TmmRestructProp& aValue) { FGroupBy = aValue; }
    TmmTopicProps GetHiddenTopicProps() const { return FHiddenTopicProps; }
    void SetHiddenTopicProps(TmmTopicProps aValue);
    void SetViewName(const QString& aValue);

protected:
    TmmRestructProp FGroupBy;
    TmmTopicProps FHiddenTopicProps;
    QString FViewName;
};

// The default view: no grouping, named by the interface language ("Original").
// One per process, reached through Instance().
class TmmMapViewOriginal : public TmmMapView {
public:
    static TmmMapViewOriginal* Instance();
    static void ReleaseInstance();
    // The bookkeeping behind Instance: 0 reads, 1 creates when missing, 2
    // forgets (without freeing); any other request raises
    // "Illegal request %d in AccessInstance".
    static TmmMapViewOriginal* AccessInstance(int aRequest);

    ~TmmMapViewOriginal() override;
    TmmRestructProp GetGroupBy() const override;
    QString GetViewName() const override;

private:
    TmmMapViewOriginal() = default;
};

// An owning list of views.
class TmmMapViewList : public TKzObjectList<TmmMapView> {
public:
    TmmMapViewList()
        : TKzObjectList<TmmMapView>(true)
    {
    }
};
