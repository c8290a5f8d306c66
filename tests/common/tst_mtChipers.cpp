/*
 * Checks the TmtChiper text functions with Qt Test. Keyed encryption is tested as a round trip,
 * then against fixed OpenSSL results, which also catch a change made to both directions alike. The
 * remaining slots cover empty and malformed input, the unkeyed shift and the replaceable UI string
 * key. Qt Test runs a slot once per row of the function with the same name plus _data.
 */
#include "BrcTest.h"
#include "common/mtChipersU.h"

class TestMtChipers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("ascii") << QStringLiteral("https://example.org/support") << QStringLiteral("k1");
        QTest::newRow("non-ascii text and key") << QString::fromUtf8(
            "Gedankenkarten \xe2\x80\x94 \xe6\x80\x9d\xe7\xbb\xb4\xe5\xaf\xbc\xe5\x9b\xbe "
            "\xf0\x9f\x97\xba") << QString::fromUtf8("Schl\xc3\xbcssel");
        QTest::newRow("one character") << QStringLiteral("x") << QStringLiteral("key");
        QTest::newRow("empty key") << QStringLiteral("plain") << QString();
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        const QString enc = TmtChiper::Encrypt(text, key);
        QVERIFY(enc != text);
        QCOMPARE(TmtChiper::Decrypt(enc, key), text);
        // A wrong key is not reported as an error; decryption just yields different text.
        QVERIFY(TmtChiper::Decrypt(enc, key + u'x') != text);
    }

    // Computed once with the command line:
    //   KEY=$(printf %s 'Brindlecove key' | openssl dgst -sha256 -binary | xxd -p -c 64)
    //   IV=$(head -c 16 /dev/zero | openssl enc -aes-256-ecb -nopad -K $KEY | xxd -p -c 64)
    //   printf %s "$TEXT" | openssl enc -aes-256-cfb8 -K $KEY -iv $IV | base64 -w0
    void matchesOpensslCommandLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cipher");
        // The cipher keeps the byte count: 12 bytes of text give 12 encrypted bytes, hence 16
        // Base64 characters without padding.
        QTest::newRow("ascii") << QStringLiteral("Hello, world") << QStringLiteral("PvADWnYd0ofGyY//");
        QTest::newRow("utf-8") << QString::fromUtf8("Mind maps \xe2\x80\x94 Gedankenkarten "
                                                    "\xe6\x80\x9d\xe7\xbb\xb4\xe5\xaf\xbc\xe5\x9b\xbe")
                               << QStringLiteral("O5BIKmqmo1NSxSf9SP4dwLkSnxL81geLLHvKyg8E0nKdz4PtkvD/tcw=");
    }
    void matchesOpensslCommandLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, cipher);
        // Must match the string hashed in the command above, or both expected ciphers become
        // invalid.
        const QString key = QStringLiteral("Brindlecove key");
        QCOMPARE(TmtChiper::Encrypt(text, key), cipher);
        QCOMPARE(TmtChiper::Decrypt(cipher, key), text);
    }

    void emptyAndDamagedInput()
    {
        QCOMPARE(TmtChiper::Encrypt(QString(), QStringLiteral("k")), QString());
        QCOMPARE(TmtChiper::Decrypt(QString(), QStringLiteral("k")), QString());
        // Not Base64: meaningless text, no error.
        TmtChiper::Decrypt(QString::fromUtf8("%%% not base64 \xc3\xa9"), QStringLiteral("k"));
    }

    void simpleShift()
    {
        QCOMPARE(TmtChiper::SimpleEncrypt(QStringLiteral("abc")), QStringLiteral("cde"));
        // The literal is split before "e" because a hex escape takes every hex digit that follows,
        // so \x9fe would be read as one escape. 0xFFFF and 0 test both ends of the 16-bit range.
        const QString t = QString::fromUtf8("Stra\xc3\x9f"
                                            "e")
            + QChar(0xFFFF) + QChar(0);
        QCOMPARE(TmtChiper::SimpleDecrypt(TmtChiper::SimpleEncrypt(t)), t);
    }

    void uiStringKeyIsOverridable()
    {
        const QString builtIn = TmtChiper::GetUIStringDecryptPW();
        QCOMPARE(builtIn.size(), 9);
        const QString title = QStringLiteral("Brindlecove");
        QCOMPARE(TmtChiper::DecryptUIString(TmtChiper::Encrypt(title, builtIn)), title);

        // The override outlives this call, so the empty string set at the end is needed to bring
        // back the built-in key.
        TmtChiper::SetUIStringDecryptPW(QStringLiteral("another key"));
        QCOMPARE(TmtChiper::GetUIStringDecryptPW(), QStringLiteral("another key"));
        QCOMPARE(TmtChiper::DecryptUIString(TmtChiper::Encrypt(title, QStringLiteral("another key"))), title);
        TmtChiper::SetUIStringDecryptPW(QString());
        QCOMPARE(TmtChiper::GetUIStringDecryptPW(), builtIn);
    }
};

// The .moc include must follow because the Q_OBJECT class is defined in a .cpp file.
BRC_TEST_MAIN(TestMtChipers)
#include "tst_mtChipers.moc"
