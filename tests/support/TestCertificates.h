#pragma once
// Certificates for tests over real TLS, made with the openssl command in a
// temporary folder: a CA of the test's own and server certificates (EC
// P-256 keys), signed by it or self-signed, current or expired.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TestCertificates {
public:
    struct Pair {
        QString cert; // PEM file
        QString key;  // PEM file
    };

    TestCertificates(); // makes the CA
    // Empty when everything so far worked, else what openssl said.
    QString error() const { return m_error; }
    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString folder() const { return m_dir.path(); }

    // A server certificate for the subject alternative names `names`
    // ("IP:127.0.0.1", "DNS:localhost"), signed by the CA, valid from now
    // for `days` days; -1 makes one that has already expired.
    Pair signedFor(const QString& fileStem, const QStringList& names, int days = 30);
    // The same, signed by its own key: a certificate no CA vouches for.
    Pair selfSigned(const QString& fileStem, const QStringList& names);

private:
    bool openssl(const QStringList& arguments);

    QTemporaryDir m_dir;
    QString m_error;
};

// Sets SSL_CERT_FILE (or, with `asFolder`, SSL_CERT_DIR to a folder of
// hashed links) so that OpenSSL's default paths trust exactly the test CA,
// and restores both variables when it goes. Set it before the first TLS
// request of a client: the client reads its trust store once.
class TrustOnly {
public:
    explicit TrustOnly(const TestCertificates& certificates, bool asFolder = false);
    ~TrustOnly();
    TrustOnly(const TrustOnly&) = delete;
    TrustOnly& operator=(const TrustOnly&) = delete;
    bool ok() const { return m_ok; }

private:
    QByteArray m_file;
    QByteArray m_dir;
    bool m_hadFile = false;
    bool m_hadDir = false;
    bool m_ok = true;
};
