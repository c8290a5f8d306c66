#pragma once

// Cipher for the few user-interface texts that the program keeps enciphered
// (application title, web and support addresses, copyright line, server
// settings), plus a trivial character shift.
//
// Cipher: AES-256 in 8-bit cipher-feedback mode (CFB8). The key is the SHA-256
// digest of the key text; the initialisation vector is the AES-256 (ECB)
// encryption of a block of 16 zero bytes under that key. Key text and plain text
// are taken as UTF-8 bytes, so any text round-trips. Cipher texts are Base64
// (standard alphabet, "=" padding).
//
// A cipher text that is not Base64 or was made with another key deciphers to
// meaningless text, not an error. The routines keep no state between calls and
// may run on any thread.

#include <QByteArray>
#include <QString>

class TmtChiper {
public:
    TmtChiper() = delete;

    // aStr and aKey are UTF-8 bytes; the result is the Base64 text of the cipher bytes.
    static QByteArray Encrypt_Utf8(const QByteArray& aStr, const QByteArray& aKey);
    // aStr is Base64 text; the result is the deciphered bytes.
    static QByteArray Decrypt_Utf8(const QByteArray& aStr, const QByteArray& aKey);
    static QString Encrypt(const QString& aStr, const QString& aKey);
    // Invalid UTF-8 in the deciphered bytes (a wrong key) becomes U+FFFD.
    static QString Decrypt(const QString& aStr, const QString& aKey);

    // Decrypt with the UI-string key.
    static QString DecryptUIString(const QString& aEncryptedStr);
    // The UI-string key: the value set with SetUIStringDecryptPW, else the
    // built-in default (9 characters, kept shifted by SimpleEncrypt).
    static QString GetUIStringDecryptPW();
    // Replaces the UI-string key for the whole process (from a setting or a
    // build option); an empty text restores the built-in default.
    static void SetUIStringDecryptPW(const QString& aKey);

    // Every UTF-16 code unit plus 2 / minus 2 (wrapping within 16 bits).
    static QString SimpleEncrypt(const QString& aStr);
    static QString SimpleDecrypt(const QString& aStr);
};
