/*
 * Looks up language strings by key and formats them with arguments; a missing key or an argument
 * that doesn't fit gives an empty string.
 */
#include "BrcTest.h"
#include "common/MyUtilsLang.h"
#include "kz/KzLanguageManagerU.h"

class TestMyUtilsLang : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookups()
    {
        TKzLanguageManager::Instance().SetTranslation(
            { { QStringLiteral("s_Test"), QStringLiteral("Count %d") } });
        QCOMPARE(GetLangStr(QStringLiteral("s_Missing")), QString());
        QCOMPARE(GetLangStrFmt(QStringLiteral("s_Test"), { 3 }), QStringLiteral("Count 3"));
        // A format that does not fit its argument gives nothing, not an exception.
        QCOMPARE(GetLangStrFmt(QStringLiteral("s_Test"), { QStringLiteral("x") }), QString());
        QCOMPARE(GetLangStrFmt(QStringLiteral("s_Missing"), { 1 }), QString());
        // The manager is one shared instance, so the test translation is taken out again.
        TKzLanguageManager::Instance().ClearTranslation();
    }
};

BRC_TEST_MAIN(TestMyUtilsLang)
#include "tst_MyUtilsLang.moc"
