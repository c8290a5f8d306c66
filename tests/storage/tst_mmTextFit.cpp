// Text sizes stored in a map file against this machine's fonts: sizes measured
// here come back exactly as saved; sizes too small for the text here (a map
// made on a machine with narrower fonts) are measured again at open.

#include "BrcTest.h"

#include "kz/KzLangUtilsDkLangProviderU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mtFont.h"
#include "storage/mmXmlStorerU.h"

#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>

namespace {

// A map whose central topic shows aText in the bundled font at 10 points,
// bold when asked, wrapped at aWrapWidth inches when that is not -1, in a
// rectangular frame (a margin of 0.04 inches), measured here as the program
// measures a topic it shows.
std::unique_ptr<TMindMap> TextFitMap(const QString& aText, bool aBold, float aWrapWidth)
{
    auto map = std::make_unique<TMindMap>(true, true);
    TmtUpdateScope scope(map.get());
    TmmTopic* root = map->AddRootTopic();
    root->SetShapeText(aText);
    root->GetFont()->SetName(BrcTest::TestFontFamily());
    root->GetFont()->SetSize(10);
    root->GetFont()->SetStyle(aBold ? TFontStyles(fsBold) : TFontStyles(0));
    if (aWrapWidth != -1)
        root->SetCustomTextWidth(aWrapWidth);
    root->SetFrameType(sftRect);
    root->CalcMarginAndSize();
    return map;
}

// The font the topic's text is drawn in, at the test resolution (96 dpi).
QFontMetrics TextFitMetrics(bool aBold)
{
    static QImage device = [] {
        QImage d(1, 1, QImage::Format_ARGB32_Premultiplied);
        d.setDotsPerMeterX(3780); // 96 dpi
        d.setDotsPerMeterY(3780);
        return d;
    }();
    QFont font(BrcTest::TestFontFamily());
    font.setPointSize(10);
    font.setBold(aBold);
    return QFontMetrics(font, &device);
}

} // namespace

class TestMmTextFit : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    TmtScriptedUiService FUi;
    std::unique_ptr<TmtUiServiceGuard> FGuard;

    std::unique_ptr<TMindMap> SaveAndOpen(TMindMap* aMap, const QString& aName)
    {
        const QString file = FDir.filePath(aName);
        if (!TmmXmlStorer().SaveToFile(aMap, file, 5))
            return nullptr;
        return TmmXmlStorer().LoadFromFile(file, QString());
    }

private Q_SLOTS:
    void initTestCase()
    {
        InstallDkLangStrLookup();
        FGuard = std::make_unique<TmtUiServiceGuard>(&FUi);
    }

    // A topic measured here opens with the very sizes it was saved with,
    // whatever its text: kerned pairs, several lines, a tab, scripts that
    // shaping joins or another font draws, a wrap width.
    void sizesMeasuredHereStay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<float>("wrapWidth");
        QTest::newRow("plain") << QStringLiteral("Topic 17 of the map") << false << -1.0f;
        QTest::newRow("kerned pairs") << QStringLiteral("AVAWAY To Te Yo LT") << false << -1.0f;
        QTest::newRow("bold two lines")
            << QStringLiteral("Project kick-off\r\nPlan for the year 2024") << true << -1.0f;
        QTest::newRow("empty middle line") << QStringLiteral("a\r\n\r\nb") << false << -1.0f;
        QTest::newRow("tab") << QStringLiteral("Cost\t12 EUR") << false << -1.0f;
        QTest::newRow("accents and Cyrillic") << QStringLiteral("Déjà vu – Привет мир") << false << -1.0f;
        QTest::newRow("combining mark") << QStringLiteral("Cafe\u0301 noir") << false << -1.0f;
        QTest::newRow("Chinese") << QStringLiteral("思维导图 plan") << false << -1.0f;
        QTest::newRow("Arabic") << QStringLiteral("خريطة ذهنية") << false << -1.0f;
        QTest::newRow("wrapped") << QStringLiteral(
            "A long caption that wraps over several lines at its width")
                                 << false << 1.0f;
        QTest::newRow("wrap wider than text") << QStringLiteral("Short") << false << 3.0f;
    }
    void sizesMeasuredHereStay()
    {
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(float, wrapWidth);
        std::unique_ptr<TMindMap> map = TextFitMap(text, bold, wrapWidth);
        const TmmTopic* saved = map->GetRootTopic();
        std::unique_ptr<TMindMap> opened = SaveAndOpen(map.get(), QStringLiteral("here.vbrk"));
        QVERIFY(opened);
        const TmmTopic* root = opened->GetRootTopic();
        QCOMPARE(root->GetText(), saved->GetText());
        // Exactly: a map saved here must save again alike.
        QVERIFY(root->GetTextWidth_NoAutoWordWrap() == saved->GetTextWidth_NoAutoWordWrap());
        QVERIFY(root->GetTextHeight() == saved->GetTextHeight());
        QVERIFY(root->GetCustomTextWidth() == saved->GetCustomTextWidth());
        QVERIFY(root->GetWidth() == saved->GetWidth());
        QVERIFY(root->GetHeight() == saved->GetHeight());
    }

    // Sizes stored by a machine with narrower fonts (written by hand, in
    // inches): here the topic's text area holds the longest line and every
    // line once the map is open.
    void sizesTooSmallHereAreMeasuredAgain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<float>("storedWidth");
        QTest::addColumn<float>("storedHeight");
        QTest::addColumn<QString>("longest");
        QTest::addColumn<int>("lines");
        // "Plan for the year 2024" in bold takes about 1.6 inches here, a line about 0.17.
        QTest::newRow("too narrow") << QStringLiteral("Project kick-off\r\nPlan for the year 2024") << true
                                    << 1.2f << 0.5f << QStringLiteral("Plan for the year 2024") << 2;
        QTest::newRow("too low") << QStringLiteral("Project kick-off\r\nPlan for the year 2024") << true
                                 << 3.0f << 0.17f << QStringLiteral("Plan for the year 2024") << 2;
        QTest::newRow("narrow and low, plain") << QStringLiteral("Budget review") << false << 0.5f << 0.1f
                                               << QStringLiteral("Budget review") << 1;
        QTest::newRow("never measured") << QStringLiteral("Topic from a generator") << false << 0.0f << 0.0f
                                        << QStringLiteral("Topic from a generator") << 1;
        QTest::newRow("Cyrillic too narrow")
            << QStringLiteral("Привет мир") << false << 0.3f << 0.3f << QStringLiteral("Привет мир") << 1;
    }
    void sizesTooSmallHereAreMeasuredAgain()
    {
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(float, storedWidth);
        QFETCH(float, storedHeight);
        QFETCH(QString, longest);
        QFETCH(int, lines);
        std::unique_ptr<TMindMap> map = TextFitMap(text, bold, -1);
        {
            TmtUpdateScope scope(map.get());
            map->GetRootTopic()->SetTextWidth_NoAutoWordWrap(storedWidth);
            map->GetRootTopic()->SetTextHeight(storedHeight);
        }
        const QFontMetrics fm = TextFitMetrics(bold);
        const int needWidth = fm.horizontalAdvance(longest);
        const int needHeight = lines * fm.height();
        // The stored sizes really are too small here.
        QVERIFY(storedWidth * 96 < needWidth || storedHeight * 96 < needHeight);

        std::unique_ptr<TMindMap> opened = SaveAndOpen(map.get(), QStringLiteral("narrow.vbrk"));
        QVERIFY(opened);
        const TmmTopic* root = opened->GetRootTopic();
        QVERIFY2(root->GetTextWidth() * 96 >= needWidth - 1,
            qPrintable(QStringLiteral("%1 px < %2 px").arg(root->GetTextWidth() * 96).arg(needWidth)));
        QVERIFY2(root->GetTextHeight() * 96 >= needHeight - 1,
            qPrintable(QStringLiteral("%1 px < %2 px").arg(root->GetTextHeight() * 96).arg(needHeight)));
        // The frame grew with the text.
        QVERIFY(root->GetWidth() * 96 > needWidth);
        QVERIFY(root->GetHeight() * 96 > needHeight);
    }

    // Sizes that hold the text here stay as stored: a machine with wider
    // fonts, or a line a few pixels taller than stored, which stays inside
    // the margin of the rectangular frame (0.04 inches above and below).
    void sizesThatHoldTheTextStay_data()
    {
        QTest::addColumn<float>("storedWidth");
        QTest::addColumn<float>("storedHeight");
        QTest::newRow("wider fonts") << 2.5f << 0.4f;
        QTest::newRow("a little lower, within the margin") << 2.5f << 0.13f;
    }
    void sizesThatHoldTheTextStay()
    {
        QFETCH(float, storedWidth);
        QFETCH(float, storedHeight);
        std::unique_ptr<TMindMap> map = TextFitMap(QStringLiteral("Budget review"), false, -1);
        {
            TmtUpdateScope scope(map.get());
            map->GetRootTopic()->SetTextWidth_NoAutoWordWrap(storedWidth);
            map->GetRootTopic()->SetTextHeight(storedHeight);
        }
        // One line of this font fits the stored height with both margins.
        const int line = TextFitMetrics(false).height();
        QVERIFY(line <= (storedHeight + 0.08f) * 96);
        std::unique_ptr<TMindMap> opened = SaveAndOpen(map.get(), QStringLiteral("wide.vbrk"));
        QVERIFY(opened);
        QCOMPARE(opened->GetRootTopic()->GetTextWidth_NoAutoWordWrap(), storedWidth);
        QCOMPARE(opened->GetRootTopic()->GetTextHeight(), storedHeight);
    }
};

BRC_TEST_MAIN(TestMmTextFit)

#include "tst_mmTextFit.moc"
