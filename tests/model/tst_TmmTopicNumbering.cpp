// Topic numbering: format lines, index texts by style, number texts and
// their propagation down the tree.

#include "BrcTest.h"
#include "mmTestTopicMap.h"

#include "platform/mtExceptions.h"

// A parent holds the style for its children (type, prefix, separator), either set directly or read
// from a format text with one line per level, and a child holds the finished number. The tests set
// a style on a parent, have the numbers generated and compare the texts, which end in a blank.
// ForceAllChildGetNumberingPropertiesFromAncestors() hands format lines down the tree,
// UpdateSelfAndChildNumberingString() renews a branch and GenNumberingString() a single topic. A
// style set after the children exist needs one of these calls before the numbers are read.
class TestTopicNumbering : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatOnTheRootNumbersTwoLevels()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* m1 = map.AddChild(root, QStringLiteral("m1"));
        TmmTopic* m2 = map.AddChild(root, QStringLiteral("m2"));
        TmmTopic* s1 = map.AddChild(m1, QStringLiteral("s1"));
        TmmTopic* s2 = map.AddChild(m1, QStringLiteral("s2"));
        // A line holds level, type, prefix and separator, divided by semicolons. Level 1 gets
        // digits with a dot, level 2 gets letters with a bracket, so the first subtopic of the
        // first main topic reads "1." + "A" + ")" and a blank.
        root->Numbering().SetChildNumberingFormat(QStringLiteral("1;1;;.\r\n2;2;;)\r\n"));
        // The root takes its own line first and reports whether it found one; the forced call then
        // passes the rest down to the levels below.
        QVERIFY(root->Numbering().GetChildNumberingPropertiesFromAncestors());
        root->Numbering().ForceAllChildGetNumberingPropertiesFromAncestors(true);
        QCOMPARE(root->Numbering().GetNumberingString(), QString());
        QCOMPARE(m1->Numbering().GetNumberingString(), QStringLiteral("1. "));
        QCOMPARE(m2->Numbering().GetNumberingString(), QStringLiteral("2. "));
        QCOMPARE(s1->Numbering().GetNumberingString(), QStringLiteral("1.A) "));
        QCOMPARE(s2->Numbering().GetNumberingString(), QStringLiteral("1.B) "));
        QVERIFY(m1->Numbering().GetNumberingStringWidth() > 0);
        // A topic inserted later takes its style and number.
        TmmTopic* s3 = map.AddChild(m1, QStringLiteral("s3"));
        // No generating call is needed here: adding the topic under a numbered parent already
        // gives it the third letter.
        QCOMPARE(s3->Numbering().GetNumberingString(), QStringLiteral("1.C) "));
    }

    void formatLines_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("separator");
        QTest::newRow("plain") << QStringLiteral("1;1;;.") << true << int(ns123) << QString()
                               << QStringLiteral(".");
        // The blank at the end of the prefix belongs to it and is not trimmed. Type 4 is the upper
        // case Roman style.
        QTest::newRow("prefix, Roman") << QStringLiteral("1;4;Part ;-") << true << int(nsIII)
                                       << QStringLiteral("Part ") << QStringLiteral("-");
        // formatLines() asks for level 1, so the first line is passed over and the second one
        // supplies type 2 and the bracket.
        QTest::newRow("second line, LF")
            << QStringLiteral("2;1;;.\n1;2;;)") << true << int(nsABC) << QString() << QStringLiteral(")");
        QTest::newRow("U+2029 ends a line") << QStringLiteral("2;1;;.\u20291;5;;:") << true << int(nsiii_)
                                            << QString() << QStringLiteral(":");
        // A level without a separator is numbered; an empty separator reads as ".".
        QTest::newRow("empty separator")
            << QStringLiteral("1;1;;") << true << 1 << QString() << QStringLiteral(".");
        // One semicolon at the end of the line is accepted, whereas a fifth field with content
        // makes the line invalid, as in the last row.
        QTest::newRow("line ending in a semicolon")
            << QStringLiteral("1;1;;.;") << true << 1 << QString() << QStringLiteral(".");
        QTest::newRow("type out of range")
            << QStringLiteral("1;9;;.") << false << 0 << QString() << QString();
        QTest::newRow("level not a number")
            << QStringLiteral("x;1;;.") << false << 0 << QString() << QString();
        QTest::newRow("other level") << QStringLiteral("2;1;;.") << false << 0 << QString() << QString();
        QTest::newRow("five fields") << QStringLiteral("1;1;;.;x") << false << 0 << QString() << QString();
    }
    void formatLines()
    {
        QFETCH(QString, format);
        QFETCH(bool, matches);
        QFETCH(int, type);
        QFETCH(QString, prefix);
        QFETCH(QString, separator);
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        // A marker that shows both outcomes: a matching line must replace it, even with an empty
        // prefix, and a failed parse must leave it untouched.
        t->Numbering().SetChildNumberingPrefix(QStringLiteral("keep"));
        QCOMPARE(t->Numbering().ParseNumberingFormatString(format, 1), matches);
        if (matches) {
            QCOMPARE(int(t->Numbering().GetChildNumberingType()), type);
            QCOMPARE(t->Numbering().GetChildNumberingPrefix(), prefix);
            QCOMPARE(t->Numbering().GetChildNumberingSeparater(), separator);
        } else {
            QCOMPARE(t->Numbering().GetChildNumberingType(), nsNone);
            QCOMPARE(t->Numbering().GetChildNumberingPrefix(), QStringLiteral("keep"));
        }
    }

    void indexTextByStyle_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("fourth");
        QTest::newRow("123") << int(ns123) << QStringLiteral("4. ");
        QTest::newRow("ABC") << int(nsABC) << QStringLiteral("D. ");
        QTest::newRow("abc") << int(nsabc_) << QStringLiteral("d. ");
        QTest::newRow("III") << int(nsIII) << QStringLiteral("IV. ");
        QTest::newRow("iii") << int(nsiii_) << QStringLiteral("iv. ");
        // This style yields no index text, so the whole number is the prefix "P", the dot and the
        // blank. The row already contains the prefix, which is why indexTextByStyle() does not add
        // it again.
        QTest::newRow("Chinese: prefix and separator only") << int(nsSimpChiNum) << QStringLiteral("P. ");
    }
    void indexTextByStyle()
    {
        QFETCH(int, type);
        QFETCH(QString, fourth);
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        root->Numbering().SetChildNumberingPrefix(QStringLiteral("P"));
        // Four children, because 4 is the first number with a subtractive Roman form, IV.
        for (int i = 0; i < 4; ++i)
            map.AddChild(root, QStringLiteral("c"));
        root->Numbering().SetChildNumberingType(TmmNumberingType(type));
        // The children were added before the type was set, so their numbers are generated here.
        root->Numbering().UpdateSelfAndChildNumberingString(false);
        const QString expected = type == nsSimpChiNum ? fourth : QStringLiteral("P") + fourth;
        QCOMPARE(root->GetLastChild(false)->Numbering().GetNumberingString(), expected);
    }

    void emptySeparatorReadsAsDot()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* c = map.AddChild(root, QStringLiteral("c"));
        root->Numbering().SetChildNumberingType(ns123);
        root->Numbering().SetChildNumberingSeparater(QString());
        // The getter replaces an empty separator by a dot, and the generated number uses the dot
        // as well.
        QCOMPARE(root->Numbering().GetChildNumberingSeparater(), QStringLiteral("."));
        c->Numbering().GenNumberingString();
        QCOMPARE(c->Numbering().GetNumberingString(), QStringLiteral("1. "));
        // A semicolon divides the fields of a format line, so a separator containing one could not
        // be read back and is refused.
        QVERIFY_THROWS_EXCEPTION(
            EAssertionFailed, root->Numbering().SetChildNumberingSeparater(QStringLiteral("a;b")));
    }

    void chineseStyleUnderANumberedParent()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* m = map.AddChild(root, QStringLiteral("m"));
        TmmTopic* s = map.AddChild(m, QStringLiteral("s"));
        root->Numbering().SetChildNumberingType(ns123);
        m->Numbering().SetChildNumberingType(nsSimpChiNum);
        root->Numbering().UpdateSelfAndChildNumberingString(false);
        QCOMPARE(m->Numbering().GetNumberingString(), QStringLiteral("1. "));
        // The parent contributes "1.", the index text of this style is empty, and the child's own
        // separator adds the second dot before the blank.
        QCOMPARE(s->Numbering().GetNumberingString(), QStringLiteral("1.. "));
    }

    void leftSideSubtopicsCountFromTheTop()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* m = map.AddChild(root, QStringLiteral("m"), msLeft);
        for (int i = 0; i < 4; ++i)
            map.AddChild(m, QStringLiteral("s"), msLeft);
        m->Numbering().SetChildNumberingType(ns123);
        m->Numbering().UpdateSelfAndChildNumberingString(false);
        // On the left side the child indexes run against the numbers: of four subtopics, index 0
        // is number 4 and index 2 is number 4 - 2 = 2.
        QCOMPARE(m->GetChildByIndex(2, true)->Numbering().GetIdxForNumbering(), QStringLiteral("2"));
        QCOMPARE(m->GetChildByIndex(2, true)->Numbering().GetNumberingString(), QStringLiteral("2. "));
        QCOMPARE(m->GetChildByIndex(0, true)->Numbering().GetNumberingString(), QStringLiteral("4. "));
        // Main topics count on from the right side into the left side.
        root->Numbering().SetChildNumberingType(ns123);
        // The right side has no main topic, so the count reaches the left side at 1. The index is
        // worked out on request, without renewing the number text.
        QCOMPARE(m->Numbering().GetIdxForNumbering(), QStringLiteral("1"));
    }

    void moveUnderAnUnnumberedParentDropsTheNumber()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* numbered = map.AddChild(root, QStringLiteral("numbered"));
        TmmTopic* plain = map.AddChild(root, QStringLiteral("plain"));
        numbered->Numbering().SetChildNumberingType(ns123);
        TmmTopic* c = map.AddChild(numbered, QStringLiteral("c"));
        QCOMPARE(c->Numbering().GetNumberingString(), QStringLiteral("1. "));
        // Measured with its number, to have a width to compare with after the move.
        c->CalcSize(true, true);
        const float numberedWidth = c->GetWidth();
        // The topic is taken out of its old parent before it is inserted under the new one.
        c->Remove(true, false, false);
        plain->InsertSubTopicBefore(c, nullptr);
        c->Numbering().GenNumberingString();
        QCOMPARE(c->Numbering().GetNumberingString(), QString());
        // The number's room goes with it.
        QVERIFY(c->GetWidth() < numberedWidth);
        QCOMPARE(c->Numbering().GetNumberingStringWidth(), 0.0f);
    }

    void checkIsNumberingLooksDown()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* m = map.AddChild(root, QStringLiteral("m"));
        TmmTopic* s = map.AddChild(m, QStringLiteral("s"));
        QVERIFY(!root->Numbering().CheckIsNumbering(true));
        // The number sits two levels below the root, so the check has to descend through the
        // unnumbered main topic.
        s->Numbering().SetNumberingString(QStringLiteral("1. "));
        QVERIFY(root->Numbering().CheckIsNumbering(false));
        s->Numbering().SetNumberingString(QString());
        m->Numbering().SetChildNumberingType(nsABC);
        // With the text gone only a child style is left on m. It counts when the argument is true
        // and is ignored when it is false.
        QVERIFY(!root->Numbering().CheckIsNumbering(false));
        QVERIFY(root->Numbering().CheckIsNumbering(true));
    }

    void hiddenBranchesKeepTheirStyleWhenForced()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* m = map.AddChild(root, QStringLiteral("m"));
        map.AddChild(m, QStringLiteral("s"));
        // Collapsed before the format is handed down, so s is hidden during the whole process.
        m->SetIsExpanded(false);
        root->Numbering().SetChildNumberingFormat(QStringLiteral("1;1;;.\r\n2;2;;)"));
        root->Numbering().GetChildNumberingPropertiesFromAncestors();
        root->Numbering().ForceAllChildGetNumberingPropertiesFromAncestors(true);
        // The forced call stores the level 2 style on the collapsed topic, which is numbered
        // itself because it is visible. Its hidden child gets no number text.
        QCOMPARE(m->Numbering().GetChildNumberingType(), nsABC);
        QCOMPARE(m->Numbering().GetNumberingString(), QStringLiteral("1. "));
        QCOMPARE(m->GetFirstChild()->Numbering().GetNumberingString(), QString());
    }
};

BRC_TEST_MAIN(TestTopicNumbering)
#include "tst_TmmTopicNumbering.moc"
