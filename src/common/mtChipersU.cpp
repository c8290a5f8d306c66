/*
 * Turns text into Base64 of AES-256-CFB8 ciphertext and back, and supplies the key for interface
 * strings. The QString forms convert to bytes and call the Utf8 forms, which both end in RunCfb8;
 * that derives key and IV from the caller's key. DecryptUIString takes its key from the
 * mutex-guarded override or, when that is empty, from the built-in one. OpenSSL setup failures
 * surface as an Exception.
 */
#include "common/mtChipersU.h"

#include "platform/mtExceptions.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QMutexLocker>
#include <array>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

// The built-in UI-string key, shifted by SimpleEncrypt so that it does not
// appear as plain text in the program file.
const QString kDefaultUIKeyShifted = QStringLiteral("dTe9wkUvt");

QMutex gUIKeyLock;
QString gUIKeyOverride; // guarded by gUIKeyLock

struct TCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using TCtx = std::unique_ptr<EVP_CIPHER_CTX, TCtxFree>;

// Key and initialisation vector; wiped when the object goes.
struct TKeyMaterial {
    std::array<unsigned char, 32> Key {};
    std::array<unsigned char, 16> Iv {};
    ~TKeyMaterial()
    {
        OPENSSL_cleanse(Key.data(), Key.size());
        OPENSSL_cleanse(Iv.data(), Iv.size());
    }
};

[[noreturn]] void CipherFailed() { throw Exception(QStringLiteral("The cipher could not be initialised")); }

// SHA-256 brings a key of any length to the 32 bytes AES-256 needs. The IV follows from the key
// alone, so ciphertext carries no IV and both directions must derive it identically.
void MakeKeyMaterial(const QByteArray& aKey, TKeyMaterial& m)
{
    QByteArray digest = QCryptographicHash::hash(aKey, QCryptographicHash::Sha256);
    std::copy(digest.cbegin(), digest.cend(), m.Key.begin());
    OPENSSL_cleanse(digest.data(), size_t(digest.size()));
    // IV = AES-256-ECB(key, 16 zero bytes).
    TCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    const std::array<unsigned char, 16> zero {};
    // Padding is off so that 16 bytes in give exactly 16 out, which the length check confirms.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, m.Key.data(), nullptr) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1
        || EVP_EncryptUpdate(ctx.get(), m.Iv.data(), &len, zero.data(), int(zero.size())) != 1
        || len != int(m.Iv.size()))
        CipherFailed();
}

QByteArray RunCfb8(const QByteArray& aInput, const QByteArray& aKey, bool aEncrypt)
{
    if (aInput.isEmpty())
        return {};
    // Declared here so that its destructor wipes the key also when CipherFailed throws.
    TKeyMaterial m;
    MakeKeyMaterial(aKey, m);
    TCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx
        || EVP_CipherInit_ex(
               ctx.get(), EVP_aes_256_cfb8(), nullptr, m.Key.data(), m.Iv.data(), aEncrypt ? 1 : 0)
            != 1)
        CipherFailed();
    // CFB8 is a stream mode: the output has the input's length.
    QByteArray out(aInput.size(), Qt::Uninitialized);
    int len = 0;
    // One update call yields the whole output; a stream mode holds back no partial block, so no
    // final call follows.
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
            reinterpret_cast<const unsigned char*>(aInput.constData()), int(aInput.size()))
            != 1
        || len != aInput.size())
        CipherFailed();
    return out;
}

} // namespace

// The result is longer than the input: 5 bytes become 8 Base64 characters.
QByteArray TmtChiper::Encrypt_Utf8(const QByteArray& aStr, const QByteArray& aKey)
{
    return RunCfb8(aStr, aKey, true).toBase64();
}

QByteArray TmtChiper::Decrypt_Utf8(const QByteArray& aStr, const QByteArray& aKey)
{
    // Lenient decoding: characters outside the alphabet are skipped, so a damaged
    // text gives meaningless output rather than an error.
    return RunCfb8(QByteArray::fromBase64(aStr), aKey, false);
}

QString TmtChiper::Encrypt(const QString& aStr, const QString& aKey)
{
    return QString::fromLatin1(Encrypt_Utf8(aStr.toUtf8(), aKey.toUtf8()));
}

QString TmtChiper::Decrypt(const QString& aStr, const QString& aKey)
{
    return QString::fromUtf8(Decrypt_Utf8(aStr.toLatin1(), aKey.toUtf8()));
}

QString TmtChiper::DecryptUIString(const QString& aEncryptedStr)
{
    return Decrypt(aEncryptedStr, GetUIStringDecryptPW());
}

QString TmtChiper::GetUIStringDecryptPW()
{
    {
        QMutexLocker lock(&gUIKeyLock);
        // An empty override counts as none, so setting an empty key brings the built-in one back.
        if (!gUIKeyOverride.isEmpty())
            return gUIKeyOverride;
    }
    return SimpleDecrypt(kDefaultUIKeyShifted);
}

void TmtChiper::SetUIStringDecryptPW(const QString& aKey)
{
    QMutexLocker lock(&gUIKeyLock);
    gUIKeyOverride = aKey;
}

// Adds 2 to each UTF-16 unit, so "ab" becomes "cd"; the cast wraps at 16 bits, which lets
// SimpleDecrypt undo every value.
QString TmtChiper::SimpleEncrypt(const QString& aStr)
{
    QString r = aStr;
    for (QChar& c : r)
        c = QChar(char16_t(c.unicode() + 2));
    return r;
}

QString TmtChiper::SimpleDecrypt(const QString& aStr)
{
    QString r = aStr;
    for (QChar& c : r)
        c = QChar(char16_t(c.unicode() - 2));
    return r;
}
