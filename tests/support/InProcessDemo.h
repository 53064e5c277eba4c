#pragma once
// The demo server in-process on a free loopback port over a fresh data
// folder, for tests that run the program end to end against it. Declare it
// before the client's objects: it then stops after them, so no connection
// the client keeps open holds its stop up.

#include "DemoServer.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class InProcessDemo {
public:
    // Over HTTPS when given a certificate and its key (PEM files).
    explicit InProcessDemo(int students = 6, const QString& tlsCert = QString(),
                           const QString& tlsKey = QString())
        : m_tls(!tlsCert.isEmpty()) {
        ServerOptions options;
        options.port = 0;
        options.dataDir = m_data.path();
        options.students = students;
        options.tlsCert = tlsCert;
        options.tlsKey = tlsKey;
        options.recordRequests = true; // what the client sent, for the tests to compare
        m_server = std::make_unique<DemoServer>(options);
        m_started = m_data.isValid() && m_server->start();
    }

    bool started() const { return m_started; }
    QString error() const { return m_server->error(); }
    // What a marker types into the sign-in window, and what ServerUrl then holds.
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server->port()); }
    QString serverUrl() const {
        return (m_tls ? QStringLiteral("https://") : QStringLiteral("http://")) + address();
    }
    // For the faults and delays a test injects, and the requests received.
    DemoServer& server() { return *m_server; }

private:
    QTemporaryDir m_data;
    bool m_tls = false;
    std::unique_ptr<DemoServer> m_server;
    bool m_started = false;
};
