/*
 * Checks that a DPI set through BrcTest is what TmtScreenDpi reports on both axes, and that the
 * registered icon font really holds a glyph.
 */
#include "BrcTest.h"
#include "platform/mtIconFont.h"
#include "platform/mtScreenDpi.h"

#include <QFontDatabase>
#include <QRawFont>

class TestScreenDpi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void overrideWins()
    {
        BrcTest::SetDpi(130);
        QCOMPARE(TmtScreenDpi::PixPerInchX(), 130);
        QCOMPARE(TmtScreenDpi::PixPerInchY(), 130);
        // A second value shows that the reading follows each override and isn't kept from the
        // first call.
        BrcTest::SetDpi(96);
        QCOMPARE(TmtScreenDpi::PixPerInchX(), 96);
    }
    void iconFontHasItsGlyphs()
    {
        QVERIFY2(TmtIconFont::IsRegistered(), "the icon font from the setup script is missing");
        QFont f(TmtIconFont::FamilyName());
        QRawFont raw = QRawFont::fromFont(f);
        // 0xF0415 is the "plus" icon of the font.
        QVERIFY(raw.supportsCharacter(char32_t(0xF0415)));
    }
};

BRC_TEST_MAIN(TestScreenDpi)
#include "tst_mtScreenDpi.moc"
