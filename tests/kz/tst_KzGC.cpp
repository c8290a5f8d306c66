/*
 * Tests scope-bound guards, muted change signals, access to properties and methods by name, and
 * window lookup. TEditLike supplies one property for each kind of value the lookups must turn into
 * text or a number, plus a signal to count. What a scope end does is judged from outside the
 * block, by a live-object counter or by the number of signals received. Each test builds its own
 * objects, so the tests share no state and need no order.
 */
#include "BrcTest.h"
#include "kz/KzFastRttiUtilsU.h"
#include "kz/KzGC.h"
#include "kz/KzSuspendEvent.h"

#include <QWindow>

namespace {

// Keeps the caller's counter by reference, so the int must outlive the object. Only this
// constructor counts up; a copy would lower the count without having raised it.
struct TCounted {
    explicit TCounted(int& aAlive)
        : Alive(aAlive)
    {
        ++Alive;
    }
    ~TCounted() { --Alive; }
    int& Alive;
};

} // namespace

// A control-like object with a change signal.
class TEditLike : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY textChanged)
    Q_PROPERTY(Qt::Alignment alignment MEMBER FAlignment)
    Q_PROPERTY(Qt::CheckState state MEMBER FState)
    Q_PROPERTY(qint64 id MEMBER FId)
    Q_PROPERTY(double ratio MEMBER FRatio)
    Q_PROPERTY(bool flag MEMBER FFlag)
public:
    QString Text() const { return FText; }
    void SetText(const QString& a)
    {
        // An equal text emits nothing, so a test that expects a signal must pass a text different
        // from the current one.
        if (a == FText)
            return;
        // Stored before the signal goes out, so a slot that calls Text() reads the new value. The
        // text also changes while the signal is suspended.
        FText = a;
        Q_EMIT textChanged(a);
    }
    // Q_INVOKABLE puts it into the meta-object, where a lookup by name can find it. It clears the
    // text without emitting textChanged.
    Q_INVOKABLE void Reset() { FText.clear(); }
    QString FText;
    Qt::Alignment FAlignment = Qt::AlignHCenter | Qt::AlignTop;
    Qt::CheckState FState = Qt::PartiallyChecked;
    // 2^40 = 1099511627776 needs more than 32 bits; cut to 32 bits it would read as 0.
    qint64 FId = qint64(1) << 40;
    double FRatio = 0.5;
    bool FFlag = true;
Q_SIGNALS:
    void textChanged(const QString& aText);
};

class TestKzGC : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void guardFreesAtScopeEnd()
    {
        int alive = 0;
        {
            auto g = GC(new TCounted(alive));
            QCOMPARE(alive, 1);
            QVERIFY(g.get());
        }
        QCOMPARE(alive, 0);
        // nullptr gives the template nothing to deduce from, so the type is spelled out.
        auto none = GC<TCounted>(nullptr);
        QVERIFY(!none);
    }

    void suspendEventSurvivesException()
    {
        TEditLike edit;
        int changes = 0;
        connect(&edit, &TEditLike::textChanged, this, [&] { ++changes; });
        try {
            auto g = GC(new TKzSuspendEvent(&edit, QStringLiteral("textChanged")));
            edit.SetText(QStringLiteral("quiet"));
            // Unwinding destroys g before the handler is entered, so the signal must be live again
            // after the catch.
            throw Exception(QStringLiteral("boom"));
        } catch (const Exception&) {
        }
        QCOMPARE(changes, 0);
        QCOMPARE(edit.Text(), QStringLiteral("quiet"));
        edit.SetText(QStringLiteral("loud"));
        QCOMPARE(changes, 1);
    }

    void suspendEventNests()
    {
        TEditLike edit;
        int changes = 0;
        connect(&edit, &TEditLike::textChanged, this, [&] { ++changes; });
        {
            TKzSuspendEvent outer(&edit, QStringLiteral("textChanged"));
            {
                TKzSuspendEvent inner(&edit, QStringLiteral("textChanged"));
            }
            // The inner suspension has ended but the outer one still holds. If the inner end
            // switched signals back on, changes would be 1 here.
            edit.SetText(QStringLiteral("still quiet"));
        }
        QCOMPARE(changes, 0);
        edit.SetText(QStringLiteral("loud"));
        QCOMPARE(changes, 1);
        // The name must be that of a signal. The constructor throws, so no destructor will run to
        // undo anything, and the next line checks that no block stays behind.
        QVERIFY_THROWS_EXCEPTION(EPropertyError, TKzSuspendEvent(&edit, QStringLiteral("OnChange")));
        QVERIFY(!edit.signalsBlocked());
        // The object may go before the suspension ends.
        auto* gone = new TEditLike;
        TKzSuspendEvent s(gone, QStringLiteral("textChanged"));
        // s lives until the closing brace, so its destructor runs when its target is already
        // deleted.
        delete gone;
    }

    void propValues_data()
    {
        QTest::addColumn<QString>("prop");
        QTest::addColumn<QString>("text");
        // -1 stands for "no ordinal value": the string, the fraction and the missing property give
        // it when raising is switched off.
        QTest::addColumn<qint64>("ordinal");
        QTest::newRow("string") << QStringLiteral("text") << QStringLiteral("abc") << qint64(-1);
        QTest::newRow("enum") << QStringLiteral("state") << QStringLiteral("PartiallyChecked") << qint64(1);
        QTest::newRow("flags") << QStringLiteral("alignment") << QStringLiteral("AlignHCenter,AlignTop")
                               << qint64(Qt::AlignHCenter | Qt::AlignTop);
        QTest::newRow("int64") << QStringLiteral("id") << QStringLiteral("1099511627776")
                               << (qint64(1) << 40);
        QTest::newRow("float") << QStringLiteral("ratio") << QStringLiteral("0.5") << qint64(-1);
        QTest::newRow("bool") << QStringLiteral("flag") << QStringLiteral("True") << qint64(1);
        // The empty text also marks the property as absent, since propValues derives the expected
        // HasPublishedProp result from it. A row for an existing property with empty text would
        // fail there.
        QTest::newRow("missing") << QStringLiteral("nope") << QString() << qint64(-1);
    }
    void propValues()
    {
        QFETCH(QString, prop);
        QFETCH(QString, text);
        QFETCH(qint64, ordinal);
        TEditLike edit;
        edit.SetText(QStringLiteral("abc"));
        QCOMPARE(TKzFastRttiUtils::HasPublishedProp(&edit, prop), !text.isEmpty());
        QCOMPARE(TKzFastRttiUtils::GetPublishedPropValue(&edit, prop), text);
        QCOMPARE(TKzFastRttiUtils::GetPublishedInt64PropertyValue(&edit, prop, false), ordinal);
    }

    void int64PropReRaises()
    {
        TEditLike edit;
        // The two failures differ by type: an unknown name raises EPropertyError, an existing
        // property whose text is no number raises EConvertError.
        QVERIFY_THROWS_EXCEPTION(EPropertyError,
            TKzFastRttiUtils::GetPublishedInt64PropertyValue(&edit, QStringLiteral("nope"), true));
        QVERIFY_THROWS_EXCEPTION(EConvertError,
            TKzFastRttiUtils::GetPublishedInt64PropertyValue(&edit, QStringLiteral("text"), true));
    }

    void callMethodByName()
    {
        TEditLike edit;
        edit.SetText(QStringLiteral("x"));
        QVERIFY(TKzFastRttiUtils::CallMethodByName(&edit, QStringLiteral("Reset")));
        QCOMPARE(edit.Text(), QString());
        QVERIFY(!TKzFastRttiUtils::CallMethodByName(&edit, QStringLiteral("Missing")));
        QVERIFY(TKzFastRttiUtils::HasPublishedEvent(&edit, QStringLiteral("textChanged")));
        // Reset can be called by name but is no signal, so it does not count as an event.
        QVERIFY(!TKzFastRttiUtils::HasPublishedEvent(&edit, QStringLiteral("Reset")));
    }

    void cloneWithoutConstructorRaises()
    {
        TEditLike edit; // no invokable constructor
        QVERIFY_THROWS_EXCEPTION(Exception, TKzFastRttiUtils::CloneObjectByRtti(&edit));
    }

    void windows()
    {
        QWindow top;
        QWindow mid(&top);
        QWindow leaf(&mid);
        QCOMPARE(GetTopLevelWindow(&leaf), &top);
        QCOMPARE(GetTopLevelWindow(&top), &top);
        QCOMPARE(GetWndClassName(&top), QStringLiteral("QWindow"));

        QObject root;
        QObject plain(&root); // not a window: skipped
        auto* a = new QWindow();
        // QWindow::setParent takes a QWindow and hides the QObject version, so the qualified call
        // is needed to hang a window under a plain QObject. root then owns and deletes it.
        a->QObject::setParent(&root);
        auto* b = new TEditLike(); // not a window either
        b->setParent(&root);
        auto* c = new QWindow();
        c->QObject::setParent(&root);
        auto* inner = new QWindow(a);
        QCOMPARE(FindChildWindowByClassName(&root, QString(), false), a);
        // The search resumes after a and skips b, which is no window. With false, "Window" matches
        // inside "QWindow".
        QCOMPARE(FindChildWindowByClassName(&root, QStringLiteral("Window"), false, a), c);
        QCOMPARE(FindChildWindowByClassName(&root, QStringLiteral("TEdit"), true), nullptr);
        // With true, the leading part "QWin" is enough to match "QWindow".
        QCOMPARE(FindChildWindowByClassName(a, QStringLiteral("QWin"), true), inner);
        QCOMPARE(
            FindChildWindowByClassName(&root, QStringLiteral("window"), true), nullptr); // case-sensitive
    }
};

BRC_TEST_MAIN(TestKzGC)
#include "tst_KzGC.moc"
