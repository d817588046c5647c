// Self-contained AES (FIPS-197) with ECB, CBC, CFB (full-block feedback) and
// OFB, and zero-byte, PKCS#7 or ISO padding.
#pragma once

#include <QByteArray>
#include <QObject>

class QAESEncryption : public QObject {
public:
    enum Aes { AES_128, AES_192, AES_256 };
    enum Mode { ECB, CBC, CFB, OFB };
    enum Padding { ZERO, PKCS7, ISO };

    QAESEncryption(Aes level, Mode mode, Padding padding = ISO);

    // Cipher text; empty for a missing or wrong-sized IV (all modes but ECB),
    // a key of another length than the level's, or an unknown mode.
    QByteArray EncryptData(const QByteArray &text, const QByteArray &key, const QByteArray &iv = QByteArray());
    // Plain text with the padding still on; the same failures give empty.
    QByteArray DecryptData(const QByteArray &cipherText, const QByteArray &key, const QByteArray &iv = QByteArray());
    QByteArray StripPadding(const QByteArray &text) const;
    QByteArray BuildKeySchedule(const QByteArray &key) const;

    static QByteArray EncryptOnce(Aes level, Mode mode, const QByteArray &text, const QByteArray &key,
                                  const QByteArray &iv = QByteArray(), Padding padding = ISO);
    static QByteArray DecryptOnce(Aes level, Mode mode, const QByteArray &text, const QByteArray &key,
                                  const QByteArray &iv = QByteArray(), Padding padding = ISO);
    static QByteArray KeyScheduleOnce(Aes level, Mode mode, const QByteArray &key);
    static QByteArray StripPaddingOnce(const QByteArray &text, Padding padding);

private:
    QByteArray padding(int length) const;
    void cipher(const QByteArray &schedule, unsigned char *state) const;
    void invCipher(const QByteArray &schedule, unsigned char *state) const;

    int m_nk, m_keyLen, m_nr;
    Mode m_mode;
    Padding m_padding;
    static constexpr int kBlock = 16;
};
