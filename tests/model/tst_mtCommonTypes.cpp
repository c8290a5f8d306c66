/*
 * Checks the small shared types of the model: scaling by screen resolution, the text forms of icon
 * group types and map states, the tag list, and the icon lists with the pictures drawn for them
 * from a font. The cases build their own objects and do not depend on each other's results. What
 * they share is the process-wide screen resolution, which some of them change through
 * BrcTest::SetDpi and which is put back after every case. Cases with a partner ending in _data run
 * once for each row that the partner adds, and fetch the columns by name.
 */
#include "BrcTest.h"

#include "kz/KzLangUtilsDkLangProviderU.h"
#include "model/types/mtCommonTypesU.h"
#include "platform/mtIconFont.h"

class TestCommonTypes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the first case, so the string lookup is in place by the time a
    // caption is read.
    void initTestCase() { InstallDkLangStrLookup(); }
    // Runs after each case and each data row, even a failed one, so a resolution set by one case
    // does not leak into the next.
    void cleanup() { BrcTest::SetDpi(96); }

    // The result is value * dpi / 130, rounded to the nearest integer and then raised to the
    // minimum. 13 at 96 gives 9.6, hence 10; 13 at 192 gives 19.2, hence 19; 4 at 96 gives 2.95,
    // hence 3, which the minimum lifts to 5.
    void scaleForScreenDpi_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("expected");
        QTest::newRow("130 identity") << 130 << 13 << 0 << 13;
        QTest::newRow("96 rounds 9.6 up") << 96 << 13 << 0 << 10;
        QTest::newRow("192 rounds 19.2 down") << 192 << 13 << 0 << 19;
        QTest::newRow("96 raised to minimum") << 96 << 4 << 5 << 5;
        // A minimum of 0 means no minimum at all: -9.6 becomes -10 and is not lifted to 0.
        QTest::newRow("96 negative rounds away from zero") << 96 << -13 << 0 << -10;
    }
    void scaleForScreenDpi()
    {
        QFETCH(int, dpi);
        QFETCH(int, value);
        QFETCH(int, minimum);
        QFETCH(int, expected);
        BrcTest::SetDpi(dpi);
        QCOMPARE(ScaleForScreenDpi(value, uint16_t(minimum)), expected);
    }

    void scaleForScreenDpiFloat()
    {
        BrcTest::SetDpi(96);
        // Mind the order of the arguments: the float overload takes the minimum first and the
        // value second, the other way round from the integer one. Here 0.4 scales to about 0.295,
        // and nothing is rounded to a whole number.
        QCOMPARE(ScaleForScreenDpi(0.0f, 0.4f), float(96.0 * double(0.4f) / 130.0));
        // The scaled 0.295 lies below the minimum of 0.5, so the minimum is returned.
        QCOMPARE(ScaleForScreenDpi(0.5f, 0.4f), 0.5f);
        BrcTest::SetDpi(130);
        QCOMPARE(ScaleForScreenDpi(0.0f, 0.4f), 0.4f);
    }

    void scaleSizeBy13To9()
    {
        QCOMPARE(ScaleSizeBy13To9(9), 13);
        // 10 * 13 / 9 is 14.44, which becomes 14.
        QCOMPARE(ScaleSizeBy13To9(10), 14);
    }

    void groupTypeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::newRow("exact") << QStringLiteral("igtStar") << int(igtStar);
        // Names are matched with their exact capitals; anything else, the empty text included,
        // gives igtUndefined instead of an error.
        QTest::newRow("capitals") << QStringLiteral("IGTSTAR") << int(igtUndefined);
        QTest::newRow("last member") << QStringLiteral("igtMisc1") << int(igtMisc1);
        QTest::newRow("empty") << QString() << int(igtUndefined);
    }
    void groupTypeText()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QCOMPARE(int(StrToUserIconGroupType(text)), type);
    }

    // Walks the enum by number, which relies on its values running from 0 to
    // UserIconGroupTypeCount - 1 without a gap. A new type needs its text in both directions to
    // pass here.
    void groupTypeTextRoundTrip()
    {
        for (int i = 0; i < UserIconGroupTypeCount; ++i)
            QCOMPARE(int(StrToUserIconGroupType(UserIconGroupTypeToStr(TmmUserIconGroupType(i)))), i);
    }

    void groupTypeCaptionAndImage()
    {
        QCOMPARE(GetUserIconGroupTypeCaption(igtDigit), QStringLiteral("Priority"));
        QCOMPARE(GetUserIconGroupTypeCaption(igtAlphabet), QStringLiteral("Category"));
        QCOMPARE(GetUserIconGroupTypeCaption(igtLegacy), QStringLiteral("Legacy"));
        QCOMPARE(UserIconGroupTypeToImageIndex(igtFlag), 0);
        QCOMPARE(UserIconGroupTypeToImageIndex(igtMisc1), 8);
        // -1 stands for a type without a picture, so the result must be checked before it is used
        // as an index.
        QCOMPARE(UserIconGroupTypeToImageIndex(igtIndicatorIcon), -1);
    }

    void mapMiscStates()
    {
        // Unknown words in the list are skipped without an error. They are also lost when the set
        // is written back, as the text below holds only the known state.
        const TMapMiscStates s = StrToMapMiscStates(QStringLiteral("mmsSpaceholder,other"));
        QVERIFY(s.test(mmsSpaceholder));
        QCOMPARE(s.count(), size_t(1));
        QCOMPARE(MapMiscStatesToStr(s), QStringLiteral("mmsSpaceholder"));
        QCOMPARE(MapMiscStatesToStr(TMapMiscStates()), QString());
        QVERIFY(StrToMapMiscStates(QString()).none());
    }

    void tagListPrefixAndDuplicates()
    {
        THashedTagList tags;
        tags.AddStrings({ QStringLiteral("Home"), QStringLiteral("Project"), QStringLiteral("prototype") });
        // The search ignores case and takes the first match in list order: both "Project" and
        // "prototype" start with "pro", and "Project" comes first.
        QCOMPARE(tags.FindFirstByPrefix(QStringLiteral("pro")), QStringLiteral("Project"));
        QCOMPARE(tags.FindFirstByPrefix(QStringLiteral("x")), QString());
        // The return value is the position of the entry already there, here "Home" at 0, so a
        // caller cannot tell from it alone whether something was added.
        QCOMPARE(tags.Add(QStringLiteral("HOME")), 0); // case-insensitive duplicate ignored
        QCOMPARE(tags.Count(), 3);
        QVERIFY(tags.ContainsTag(QStringLiteral("project")));
        tags.Delete(0);
        QCOMPARE(tags.IndexOf(QStringLiteral("Project")), 0); // look-up follows the deletion
        QVERIFY(!tags.ContainsTag(QStringLiteral("home")));
    }

    void tagListText()
    {
        THashedTagList tags;
        // Both kinds of line end are accepted on input, and "A" is dropped as a duplicate of "a".
        // On output every line, the last one too, ends in a carriage return and line feed.
        tags.SetText(QStringLiteral("a\r\nb\nA\r\n"));
        QCOMPARE(tags.ToStringList(), QStringList({ QStringLiteral("a"), QStringLiteral("b") }));
        QCOMPARE(tags.Text(), QStringLiteral("a\r\nb\r\n"));
    }

    void tagStatisticsSorted()
    {
        THashedTagList stats(false, dupIgnore, true);
        stats.Add(QStringLiteral("zeta"), 1);
        stats.Add(QStringLiteral("Alpha"), 2);
        stats.Add(QStringLiteral("mid"), 3);
        QCOMPARE(stats.ToStringList(),
            QStringList({ QStringLiteral("Alpha"), QStringLiteral("mid"), QStringLiteral("zeta") }));
        // The number given to Add moves with its tag when the list is sorted: "Alpha" was added
        // second with 2 and now stands first, still with 2.
        QCOMPARE(stats.Data(stats.IndexOf(QStringLiteral("ALPHA"))), 2);
        // A sorted list decides on positions itself, so inserting at a chosen one is refused with
        // an exception.
        QVERIFY_THROWS_EXCEPTION(Exception, stats.Insert(0, QStringLiteral("x")));
    }

    void iconItemListCycling()
    {
        TmmIconItemList list;
        // With no icons there is no next one, so callers must be ready for a null pointer.
        QCOMPARE(list.GetNextIconByIconName(QStringLiteral("x"), false), nullptr);
        list.Add(new TmmIconItem(0, 0xF0131, 0, QStringLiteral("To Do")));
        list.Add(new TmmIconItem(1, 0xF0856, 0, QStringLiteral("Doing")));
        list.Add(new TmmIconItem(2, 0xF0C52, 0, QStringLiteral("Done")));
        // The step after the last icon wraps round to the first. A name that is not in the list
        // also leads to the first icon, so an unknown icon starts the cycle anew.
        QCOMPARE(
            list.GetNextIconByIconName(QStringLiteral("done"), false)->IconName(), QStringLiteral("To Do"));
        QCOMPARE(
            list.GetNextIconByIconName(QStringLiteral("nope"), false)->IconName(), QStringLiteral("To Do"));
        QCOMPARE(
            list.GetNextIconByIconName(QStringLiteral("To Do"), false)->IconName(), QStringLiteral("Doing"));
        // Passing true makes the case count, so "doing" does not match "Doing".
        QCOMPARE(list.IndexOfIconName(QStringLiteral("doing"), true), -1);
        QCOMPARE(list.IndexOfIconCode(0xF0C52, true), 2);
        list.Exchange(0, 2);
        // Each item stores its own index, which has to be renumbered after items change places.
        // "Done" was created with index 2 and reports 0 once it stands first.
        list.UpdateIconIndexes();
        QCOMPARE(list.FindByIconName(QStringLiteral("Done"), true)->Index(), 0);
    }

    void iconGroupList()
    {
        TmmIconGroupList groups;
        groups.Add(new TmmIconGroup(igtFlag, QStringLiteral("Flag")));
        groups.Add(new TmmIconGroup(igtIndicatorIcon, QStringLiteral("Ind")));
        groups.Add(new TmmIconGroup(igtTask, QStringLiteral("Task")));
        groups.FindByGroupType(igtFlag)->Icons().Add(
            new TmmIconItem(0, 0xF0240, 0x163DFF, QStringLiteral("Red Flag")));
        // Turns the order of insertion, Flag, Ind, Task, into Ind, Task, Flag. Positions taken
        // before the sort no longer hold, so groups are better looked up by type.
        groups.SortByIconGroupType();
        QCOMPARE(int(groups[0]->GroupType()), int(igtIndicatorIcon));
        QCOMPARE(int(groups[2]->GroupType()), int(igtFlag));
        QVERIFY(groups.FindIconInGroups(igtFlag, QStringLiteral("red flag")));
        // Only the group of the given type is searched, so a name held by another group is not
        // found.
        QCOMPARE(groups.FindIconInGroups(igtStar, QStringLiteral("Red Flag")), nullptr);
        QCOMPARE(groups.GetGroupName(igtTask), QStringLiteral("Task"));
        QCOMPARE(groups.GetGroupName(igtPin), QString());
    }

    void imageListFollowsGroup()
    {
        TmmIconGroup group(igtFlag, QStringLiteral("Flag"));
        // The picture list does not exist until EnsureImageListItemsAreCreated is called.
        QVERIFY(!group.HasSmallImageList());
        group.Icons().Add(new TmmIconItem(0, 0xF0240, 0x0000FF, QStringLiteral("Red Flag")));
        group.Icons().Add(new TmmIconItem(1, 0xF0240, 0xFF0000, QStringLiteral("Blue Flag")));
        group.EnsureImageListItemsAreCreated(24, false, false);
        TmtIconFontImageList& list = group.SmallImageList();
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.Size(), 24);
        group.Icons()[1]->SetIconName(QStringLiteral("Navy Flag"));
        group.EnsureImageListItemsAreCreated(24, false, false); // same count and size: untouched
        QCOMPARE(list.Item(1)->Name, QStringLiteral("Blue Flag"));
        // The third argument forces a rebuild. A renamed icon alters neither the count nor the
        // size, so without it the list would keep the old entry.
        group.EnsureImageListItemsAreCreated(24, false, true);
        QCOMPARE(list.Item(1)->Name, QStringLiteral("Navy Flag"));
    }

    void glyphRendering()
    {
        if (!TmtIconFont::IsRegistered())
            QSKIP("icon font not installed");
        // Red (0x0000FF in blue-green-red order) flag glyph.
        const QImage img = TmtIconFontImageList::RenderGlyph(
            0xF0240, 0x0000FF, 24, QString::fromLatin1(IconFontDesktopName));
        QCOMPARE(img.size(), QSize(24, 24));
        int opaque = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const QColor c = img.pixelColor(x, y);
                // Only fully opaque pixels are compared, since the soft edge of a glyph has partly
                // transparent pixels whose colour may be off by rounding.
                if (c.alpha() == 255) {
                    ++opaque;
                    QCOMPARE(c.red(), 255);
                    QCOMPARE(c.blue(), 0);
                }
            }
        // Without this count a blank picture would pass, because the colour checks above would
        // never run.
        QVERIFY(opaque > 50);
        // At least one of two opposite corners must be clear, which rules out a filled square in
        // place of a glyph.
        QVERIFY(img.pixelColor(0, 0).alpha() == 0 || img.pixelColor(23, 23).alpha() == 0);
        // A code point the font lacks draws nothing.
        const QImage none
            = TmtIconFontImageList::RenderGlyph(0x10FFFD, 0, 24, QString::fromLatin1(IconFontDesktopName));
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                QCOMPARE(none.pixelColor(x, y).alpha(), 0);
    }
};

BRC_TEST_MAIN(TestCommonTypes)
#include "tst_mtCommonTypes.moc"
