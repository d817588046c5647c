// Encrypts texts the way the page does: RSA with the program's public key,
// PKCS#1 v1.5 padding, base64. Uses the openssl command line so the test does
// not share code with the program's own RSA layer.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <fstream>
#include <string>

class PageCipher {
public:
    // publicKeyBody: the base64 body the program hands to the page.
    explicit PageCipher(const std::string &publicKeyBody)
    {
        m_ok = m_dir.isValid();
        std::ofstream(Path("pub.pem")) << "-----BEGIN PUBLIC KEY-----\n"
                                       << publicKeyBody
                                       << (publicKeyBody.empty() || publicKeyBody.back() == '\n' ? "" : "\n")
                                       << "-----END PUBLIC KEY-----\n";
    }

    bool Ok() const { return m_ok; }

    // Base64 cipher text of the plain text; empty when openssl fails.
    QString Encrypt(const std::string &plain)
    {
        std::ofstream(Path("plain.txt"), std::ios::binary) << plain;
        QProcess p;
        p.start("openssl", {"pkeyutl", "-encrypt", "-pubin", "-inkey", QString::fromStdString(Path("pub.pem")),
                            "-pkeyopt", "rsa_padding_mode:pkcs1", "-in", QString::fromStdString(Path("plain.txt"))});
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QString();
        return QString::fromLatin1(p.readAllStandardOutput().toBase64());
    }

private:
    std::string Path(const char *name) const { return (m_dir.path() + "/" + name).toStdString(); }

    QTemporaryDir m_dir;
    bool m_ok = false;
};
