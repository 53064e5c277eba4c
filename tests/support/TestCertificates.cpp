/*
 * Makes test certificates by running the openssl command in a temporary folder, and points
 * OpenSSL's default trust paths at them. The constructor makes a self-signed CA as ca.key and
 * ca.pem. signedFor makes a key and a request and then signs the request with that CA, while
 * selfSigned makes its certificate in one step. Every run goes through openssl(), which records
 * the first failure in m_error and skips every later run, so a test can check error() once after
 * all its calls. TrustOnly sets SSL_CERT_FILE and SSL_CERT_DIR, and its destructor restores what
 * was there before.
 */
#include "TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Arguments shared by every req run: a new P-256 EC key written unencrypted (-nodes), so a server
// can load it without a pass phrase.
const QStringList kEcKey = {QStringLiteral("-newkey"), QStringLiteral("ec"),
                            QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"),
                            QStringLiteral("-nodes")};

// True only when the file opens and every byte is written.
bool WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

// The CA is valid for 30 days, and its key stays in the folder because signedFor signs with it.
TestCertificates::TestCertificates() {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + kEcKey +
            QStringList{QStringLiteral("-keyout"), m_dir.filePath(QStringLiteral("ca.key")),
                        QStringLiteral("-out"), caFile(), QStringLiteral("-days"),
                        QStringLiteral("30"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=Marking Test CA")});
}

// Output and errors are merged, so the message carries openssl's complaint. A run fails when it
// takes more than 30 s, crashes or exits non-zero, and the message reads "openssl req: ..." with
// the output.
bool TestCertificates::openssl(const QStringList& arguments) {
    if (!m_error.isEmpty())
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1: %2")
                      .arg(arguments.value(0), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

TestCertificates::Pair TestCertificates::signedFor(const QString& fileStem,
                                                   const QStringList& names, int days) {
    const Pair pair{m_dir.filePath(fileStem + QStringLiteral(".pem")),
                    m_dir.filePath(fileStem + QStringLiteral(".key"))};
    const QString request = m_dir.filePath(fileStem + QStringLiteral(".csr"));
    const QString extensions = m_dir.filePath(fileStem + QStringLiteral(".ext"));
    // A failed write sets m_error, which makes both openssl runs below do nothing.
    if (!WriteText(extensions, "subjectAltName=" + names.join(QLatin1Char(',')).toLatin1() + '\n'))
        m_error = QStringLiteral("cannot write %1").arg(extensions);
    openssl(QStringList{QStringLiteral("req")} + kEcKey +
            QStringList{QStringLiteral("-keyout"), pair.key, QStringLiteral("-out"), request,
                        QStringLiteral("-subj"), QStringLiteral("/CN=") + fileStem});
    // A negative number of days puts the end before the start: expired.
    openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
             QStringLiteral("-CA"), caFile(), QStringLiteral("-CAkey"),
             m_dir.filePath(QStringLiteral("ca.key")), QStringLiteral("-CAcreateserial"),
             QStringLiteral("-days"), QString::number(days), QStringLiteral("-extfile"), extensions,
             QStringLiteral("-out"), pair.cert});
    return pair;
}

TestCertificates::Pair TestCertificates::selfSigned(const QString& fileStem,
                                                    const QStringList& names) {
    const Pair pair{m_dir.filePath(fileStem + QStringLiteral(".pem")),
                    m_dir.filePath(fileStem + QStringLiteral(".key"))};
    openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + kEcKey +
            QStringList{QStringLiteral("-keyout"), pair.key, QStringLiteral("-out"), pair.cert,
                        QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=") + fileStem, QStringLiteral("-addext"),
                        QStringLiteral("subjectAltName=") + names.join(QLatin1Char(','))});
    return pair;
}

// Records whether each variable was set, so the destructor can tell an unset variable from an
// empty one.
TrustOnly::TrustOnly(const TestCertificates& certificates, bool asFolder)
    : m_file(qgetenv("SSL_CERT_FILE")), m_dir(qgetenv("SSL_CERT_DIR")),
      m_hadFile(qEnvironmentVariableIsSet("SSL_CERT_FILE")),
      m_hadDir(qEnvironmentVariableIsSet("SSL_CERT_DIR")) {
    const QString emptyFile = QDir(certificates.folder()).filePath(QStringLiteral("none.pem"));
    const QString hashed = QDir(certificates.folder()).filePath(QStringLiteral("trusted"));
    // The folder variable points at a path nothing creates, so no folder adds trust.
    if (!asFolder) {
        qputenv("SSL_CERT_FILE", QFile::encodeName(certificates.caFile()));
        // No folder of the system's either: the CA alone is trusted.
        qputenv("SSL_CERT_DIR", QFile::encodeName(hashed + QStringLiteral("-none")));
        return;
    }
    // A folder of CA files found by their hashed names, as
    // update-ca-certificates leaves /etc/ssl/certs.
    QDir().mkpath(hashed);
    QFile::copy(certificates.caFile(), QDir(hashed).filePath(QStringLiteral("ca.pem")));
    // m_ok reflects only whether the rehash succeeded.
    m_ok = QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("rehash"), hashed}) == 0;
    // An empty PEM file stands in for the default file, so only the folder adds trust.
    WriteText(emptyFile, QByteArray());
    qputenv("SSL_CERT_FILE", QFile::encodeName(emptyFile));
    qputenv("SSL_CERT_DIR", QFile::encodeName(hashed));
}

// A variable that was unset before is unset again, rather than left empty.
TrustOnly::~TrustOnly() {
    if (m_hadFile)
        qputenv("SSL_CERT_FILE", m_file);
    else
        qunsetenv("SSL_CERT_FILE");
    if (m_hadDir)
        qputenv("SSL_CERT_DIR", m_dir);
    else
        qunsetenv("SSL_CERT_DIR");
}
