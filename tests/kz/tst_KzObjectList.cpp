/*
 * Tests an object list that may or may not own its items: ownership, copying and moving between
 * lists, reordering, synchronising, lookup by property and cloning. Items are named by single
 * letters, so the order of a list can be compared as one short string. TItem counts its live
 * instances, which shows whether the list freed, kept or handed over an object, and TLoggedList
 * records the notifications in order. Lists built with false do not own their items, which lets
 * them share objects with an owning list.
 */
#include "BrcTest.h"
#include "kz/KzObjectList.h"

namespace {

// A plain item; counts live instances so tests see what the list frees.
struct TItem {
    explicit TItem(QString aName)
        : Name(std::move(aName))
    {
        ++Alive;
    }
    // The apostrophe tells a clone from its original: a copy of a is named a'.
    TItem(const TItem& aOther)
        : Name(aOther.Name + QStringLiteral("'"))
    {
        ++Alive;
    }
    ~TItem() { --Alive; }
    QString Name;
    static inline int Alive = 0;
};

// Supplies property texts for the plain item, which has no Qt meta-object to read them from. An
// unknown property name gives an empty string.
QString KzPropValue(const TItem& aItem, const QString& aPropName)
{
    return aPropName == QLatin1String("Name") ? aItem.Name : QString();
}

// Records every notification as "<action><name>".
class TLoggedList : public TKzObjectList<TItem> {
public:
    using TKzObjectList::TKzObjectList;
    // Clearing must happen here: once the base destructor runs, Log is gone and virtual calls no
    // longer reach this Notify.
    ~TLoggedList() override { Clear(); }
    QStringList Log;

protected:
    void Notify(TItem* aObj, TKzListNotification aAction) override
    {
        // The action is used as an index, so the marks must keep the order of the enum values:
        // added, extracted, deleted.
        static const char* const kActions[] = { "+", "x", "-" };
        Log.append(QLatin1String(kActions[aAction]) + aObj->Name);
    }
};

using TItemList = TKzObjectList<TItem>;

// Fills aList with items named by the letters of aNames.
void Fill(TItemList& aList, const QString& aNames)
{
    for (const QChar c : aNames)
        aList.Add(new TItem(QString(c)));
}

QString ItemNames(const TItemList& aList)
{
    QString s;
    // Lists can hold null entries; these show up as an underscore.
    for (const TItem* it : aList)
        s += it ? it->Name : QStringLiteral("_");
    return s;
}

TItem* ByName(const TItemList& aList, const QString& aName)
{
    return aList.GetObjectByStringPropValue(QStringLiteral("Name"), aName, true);
}

} // namespace

class TQItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int size MEMBER FSize)
public:
    // Being invokable, this constructor can be called through the meta-object, with the parent as
    // its argument.
    Q_INVOKABLE explicit TQItem(QObject* aParent = nullptr)
        : QObject(aParent)
    {
    }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& a) { FCaption = a; }
    QString FCaption;
    int FSize = 0;
};

class TestKzObjectList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function, so each one counts live items from zero.
    void init() { TItem::Alive = 0; }

    void ownership()
    {
        {
            TLoggedList list;
            Fill(list, QStringLiteral("abc"));
            TItem* b = list[1];
            QCOMPARE(list.Extract(b), b);
            QCOMPARE(TItem::Alive, 3); // extracted, not freed
            // Extracting hands ownership to the caller, who has to delete the item.
            delete b;
            // The list now holds a and c, so index 0 frees a and leaves c as the one live item.
            list.Delete(0);
            QCOMPARE(TItem::Alive, 1);
            QCOMPARE(list.Log, QStringLiteral("+a +b +c xb -a").split(u' '));
            // One item is left, which makes 1 the first index past the end.
            QVERIFY_THROWS_EXCEPTION(EListError, list.Items(1));
            QVERIFY_THROWS_EXCEPTION(EListError, list.Items(-1));
        }
        QCOMPARE(TItem::Alive, 0);
        {
            TItem a(QStringLiteral("a"));
            // The item lives on the stack, so the list must be a non-owning one; clearing it just
            // forgets the pointer.
            TItemList notOwning(false);
            notOwning.Add(&a);
            notOwning.Clear();
        }
        QCOMPARE(TItem::Alive, 0);
    }

    void copyFromLeft()
    {
        TItemList src;
        Fill(src, QStringLiteral("abcd"));
        TItemList dst;
        // Asking for 5 of 4 items must raise before anything moves, leaving both lists as they
        // were.
        QVERIFY_THROWS_EXCEPTION(Exception, dst.CopyFromLeft(5, src, true));
        QCOMPARE(ItemNames(src), QStringLiteral("abcd"));
        QVERIFY(dst.IsEmpty());
        dst.CopyFromLeft(4, src, true);
        QCOMPARE(ItemNames(dst), QStringLiteral("abcd"));
        QVERIFY(src.IsEmpty());
        // With extraction the same four objects change lists; none is copied or freed.
        QCOMPARE(TItem::Alive, 4);
    }

    void copyFromRight()
    {
        TItemList src;
        Fill(src, QStringLiteral("abcd"));
        TItemList dst;
        dst.CopyFromRight(3, src, true);
        // The first three items are taken, walking from index 2 down to 0, so abc arrives as cba
        // and d stays behind.
        QCOMPARE(ItemNames(dst), QStringLiteral("cba"));
        QCOMPARE(ItemNames(src), QStringLiteral("d"));
        // The view must not own its items, because dst keeps them and would free them a second
        // time.
        TItemList view(false); // without extraction both lists hold the objects
        view.CopyFromRight(2, dst, false);
        QCOMPARE(ItemNames(view), QStringLiteral("bc"));
        QCOMPARE(dst.Count(), 3);
    }

    void addRange()
    {
        TItemList src;
        Fill(src, QStringLiteral("ab"));
        TItemList clones;
        QCOMPARE(clones.AddRange(src, true), 2);
        // Cloning goes through the copy constructor, and src keeps its originals.
        QCOMPARE(ItemNames(clones), QStringLiteral("a'b'"));
        TItemList view(false);
        QCOMPARE(view.AddRange(src, false), 2);
        QCOMPARE(view[0], src[0]);
    }

    void moveObject_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("expected");
        // The target index counts after the item is taken out: removing a leaves bcd, and
        // inserting at 2 gives bcad.
        QTest::newRow("0 to 2") << 0 << 2 << true << QStringLiteral("bcad");
        QTest::newRow("3 to 0") << 3 << 0 << true << QStringLiteral("dabc");
        QTest::newRow("to last") << 0 << 3 << true << QStringLiteral("bcda");
        // False means that nothing moved, whether the position is unchanged or an index lies
        // outside 0 to 3.
        QTest::newRow("same") << 1 << 1 << false << QStringLiteral("abcd");
        QTest::newRow("invalid source") << 4 << 0 << false << QStringLiteral("abcd");
        QTest::newRow("invalid target") << 0 << -1 << false << QStringLiteral("abcd");
    }
    void moveObject()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, moved);
        QFETCH(QString, expected);
        TItemList list;
        Fill(list, QStringLiteral("abcd"));
        QCOMPARE(list.MoveObject(from, to), moved);
        QCOMPARE(ItemNames(list), expected);
    }

    void moveObjectsToPosition()
    {
        TItemList list;
        Fill(list, QStringLiteral("abcd"));
        TItemList sel(false);
        sel.Add(ByName(list, QStringLiteral("d")));
        sel.Add(ByName(list, QStringLiteral("a")));
        // Items move one by one in the order of sel: d goes to 1 and gives adbc, then a goes to 2
        // and gives dbac. Taking a out shifts d to the front, so the block does not end up
        // starting at 1.
        QCOMPARE(list.MoveObjectsToPosition(1, sel), 2);
        QCOMPARE(ItemNames(list), QStringLiteral("dbac"));
        // Position 4 is past the last index, so no item is moved.
        QCOMPARE(list.MoveObjectsToPosition(4, sel), 0);
    }

    void updateByList()
    {
        TLoggedList list;
        Fill(list, QStringLiteral("abc"));
        TItem* c = list[2];
        TItem* d = new TItem(QStringLiteral("d"));
        TItemList wanted(false);
        wanted.Add(c);
        wanted.Add(d);
        // Drops the entries made by Fill, so that the log shows the update alone.
        list.Log.clear();
        QVERIFY(list.UpdateByList(wanted));
        QCOMPARE(ItemNames(list), QStringLiteral("cd"));
        QCOMPARE(TItem::Alive, 2); // a and b freed by the owning list
        // Unwanted items go first, from back to front, and the new one is added afterwards. The
        // kept item c causes no notification.
        QCOMPARE(list.Log, QStringLiteral("-b -a +d").split(u' '));
        // The contents already match, so the second call reports no change.
        QVERIFY(!list.UpdateByList(wanted));
    }

    void each()
    {
        TItemList list;
        Fill(list, QStringLiteral("abc"));
        QString seen;
        list.Each([&](TItem* it) { seen += it->Name; });
        QCOMPARE(seen, QStringLiteral("abc"));
        int calls = 0;
        // The result tells whether the walk reached the end: stopping at the first item gives
        // false after one call, and the full walk below adds three more.
        QVERIFY(!list.Each([&](TItem*, bool& stop) {
            ++calls;
            stop = true;
        }));
        QCOMPARE(calls, 1);
        QVERIFY(list.Each([&](TItem*, bool&) { ++calls; }));
        QCOMPARE(calls, 4);
    }

    void lookups()
    {
        TItemList list;
        Fill(list, QStringLiteral("aAb"));
        QCOMPARE(ByName(list, QStringLiteral("A")), list[1]);
        // Ignoring case, the first match wins, which is a at index 0.
        QCOMPARE(
            list.GetObjectByStringPropValue(QStringLiteral("Name"), QStringLiteral("A"), false), list[0]);
        QCOMPARE(ByName(list, QStringLiteral("z")), nullptr);
        QStringList names { QStringLiteral("first") };
        // Values are appended, so the entry already in the list stays in front.
        QVERIFY(list.FillStringListWithFieldValue(names, QStringLiteral("Name")));
        QCOMPARE(names, QStringLiteral("first a A b").split(u' '));
        QCOMPARE(list.GetOneFieldValueForAllObjectsAsCSV(QStringLiteral("Name"), QStringLiteral(", ")),
            QStringLiteral("a, A, b"));
        TItemList empty;
        QStringList none;
        QVERIFY(!empty.FillStringListWithFieldValue(none, QStringLiteral("Name")));
        QCOMPARE(
            empty.GetOneFieldValueForAllObjectsAsCSV(QStringLiteral("Name"), QStringLiteral(",")), QString());
    }

    void indexes()
    {
        TItemList list;
        QCOMPARE(list.GetNextIndex(0, true), -1);
        int idx = 5;
        list.EnsureIndexInRange(idx);
        QCOMPARE(idx, 5); // empty list: left alone
        Fill(list, QStringLiteral("abc"));
        list.EnsureIndexInRange(idx);
        // An index past the end is pulled back to the last item, and a negative one is raised to
        // 0.
        QCOMPARE(idx, 2);
        idx = -3;
        list.EnsureIndexInRange(idx);
        QCOMPARE(idx, 0);
        QCOMPARE(list.GetNextIndex(0, false), 1);
        // With true the last index wraps round to the first; with false it stays where it is.
        QCOMPARE(list.GetNextIndex(2, true), 0);
        QCOMPARE(list.GetNextIndex(2, false), 2);
        QVERIFY(list.IsIndexValid(2) && !list.IsIndexValid(3) && !list.IsIndexValid(-1));
        // A bad index yields null here, whereas Items raises an error for it.
        QCOMPARE(list.ExtractByIndex(3), nullptr);
        // The extracted item belongs to the caller again, hence the smart pointer.
        std::unique_ptr<TItem> b(list.ExtractByIndex(1));
        QCOMPARE(b->Name, QStringLiteral("b"));
        QVERIFY(!list.Contains(b.get()));
    }

    void freeAllItems()
    {
        TItem* a = new TItem(QStringLiteral("a"));
        TItemList list(false);
        list.Add(a);
        list.Add(new TItem(QStringLiteral("b")));
        list.Add(a); // listed twice, freed once
        // Deletes the items although the list does not own them.
        list.FreeAllItems();
        QVERIFY(list.IsEmpty());
        QCOMPARE(TItem::Alive, 0);
    }

    void cloneQObjects()
    {
        // Declared first and so destroyed last: the owning list deletes the clone before the
        // parent deletes its remaining child, the original.
        QObject parent;
        auto* item = new TQItem(&parent);
        item->setObjectName(QStringLiteral("first"));
        item->SetCaption(QStringLiteral("Hello"));
        item->FSize = 7;
        TKzObjectList<TQItem> src(false);
        src.Add(item);
        TKzObjectList<TQItem> list;
        list.CloneFrom(src);
        // A null source is accepted and adds a null entry, which makes the count 2.
        list.ClonePublishedPropsAndAdd(nullptr);
        QCOMPARE(list.Count(), 2);
        TQItem* clone = list[0];
        QVERIFY(clone != item);
        // The clone gets the same parent as its original.
        QCOMPARE(clone->parent(), &parent);
        QCOMPARE(clone->Caption(), QStringLiteral("Hello"));
        QCOMPARE(clone->FSize, 7);
        QCOMPARE(clone->objectName(), QString()); // siblings keep distinct names
        QCOMPARE(list.GetObjectByStringPropValue(QStringLiteral("caption"), QStringLiteral("HELLO"), false),
            clone);
        QCOMPARE(list[1], nullptr);
    }
};

BRC_TEST_MAIN(TestKzObjectList)
#include "tst_KzObjectList.moc"
