/*
 * Checks how TKzUIScaleHelper applies a user factor to font and control sizes, and how it takes
 * that factor from an INI file at construction. The tests that build a helper give it a path in a
 * fresh temporary directory, so a factor set in one row cannot reach the next. The size table sets
 * the factor directly, while the stored-factor rows write the file first. The last test looks at
 * the default file path and one default value instead.
 */
#include "BrcTest.h"
#include "kz/KzUIScaleHelperU.h"
#include "platform/mtIniFileU.h"

#include <QTemporaryDir>

class TestKzUIScaleHelper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scaling_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("minSize");
        QTest::addColumn<int>("font");
        QTest::addColumn<int>("control");
        QTest::newRow("1.25 x 9") << 1.25f << 9 << 0 << 11 << 11;
        QTest::newRow("1.25 x 13") << 1.25f << 13 << 0 << 16 << 16;
        QTest::newRow("1.5 x 9 half to even") << 1.5f << 9 << 0 << 14 << 14;
        // Ties go to the even neighbour: 1.5 x 11 = 16.5 gives 16, where rounding half up would
        // give 17. The 13.5 of the row before becomes 14 either way, so this row tells the two
        // apart.
        QTest::newRow("1.5 x 11 half to even") << 1.5f << 11 << 0 << 16 << 16;
        // The minimum goes to ScaleControlSize alone: 0.5 x 20 = 10 stays 10 for the font but is
        // lifted to 12 for the control.
        QTest::newRow("0.5 raised to minimum") << 0.5f << 20 << 12 << 10 << 12;
        QTest::newRow("0.5 no minimum") << 0.5f << 20 << 0 << 10 << 10;
        QTest::newRow("factor 1") << 1.0f << 9 << 0 << 9 << 9;
        // Multiplying by 0 would shrink 9 to 0; the factor has to act like 1 here.
        QTest::newRow("factor 0 leaves sizes") << 0.0f << 9 << 0 << 9 << 9;
    }
    void scaling()
    {
        QFETCH(float, factor);
        QFETCH(int, size);
        QFETCH(int, minSize);
        QFETCH(int, font);
        QFETCH(int, control);
        QTemporaryDir dir;
        TKzUIScaleHelper h(9, 13, dir.filePath(QStringLiteral("Params.ini")));
        h.SetUserCustomScale(factor);
        QCOMPARE(h.ScaleFontSize(size), font);
        QCOMPARE(h.ScaleControlSize(size, quint16(minSize)), control);
    }

    void readsStoredFactor_data()
    {
        QTest::addColumn<QString>("stored"); // null: no Params.ini at all
        QTest::addColumn<float>("factor");
        QTest::newRow("missing file") << QString() << 1.0f;
        QTest::newRow("dot") << QStringLiteral("1.25") << 1.25f;
        QTest::newRow("comma") << QStringLiteral("1,5") << 1.5f;
        QTest::newRow("garbage") << QStringLiteral("big") << 1.0f;
    }
    void readsStoredFactor()
    {
        QFETCH(QString, stored);
        QFETCH(float, factor);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Params.ini"));
        if (!stored.isNull()) {
            TmtIniFile ini(file);
            ini.WriteString(KzParamsSection(), QStringLiteral("confCustomUiScale"), stored);
            ini.UpdateFile();
        }
        TKzUIScaleHelper h(9, 13, file);
        QCOMPARE(h.UserCustomScale(), factor);
        QCOMPARE(h.ScaledFontSizeInPoint(), int(std::nearbyint(factor * 9)));
        // The HTML size stays at the constructor's 13 whatever factor was stored.
        QCOMPARE(h.ScaledHtmlFontSizePt(), 13);
    }

    void settingFactorKeepsHtmlSize()
    {
        QTemporaryDir dir;
        TKzUIScaleHelper h(9, 13, dir.filePath(QStringLiteral("Params.ini")));
        h.SetUserCustomScale(2.0f);
        QCOMPARE(h.ScaledFontSizeInPoint(), 18);
        QCOMPARE(h.ScaledHtmlFontSizePt(), 13);
        QCOMPARE(h.DesignTimeFontSizePt(), 9);
    }

    void paramsFileLocation()
    {
        const QString f = KzParamsIniFileName();
        QVERIFY(f.endsWith(QStringLiteral("/Params.ini")));
        QVERIFY(f.contains(QStringLiteral("/brc_tests_kz/"))); // named after the program file
        QCOMPARE(KzParamDefault(QStringLiteral("confUIFontScale")), QStringLiteral("1"));
    }
};

BRC_TEST_MAIN(TestKzUIScaleHelper)
#include "tst_KzUIScaleHelper.moc"
