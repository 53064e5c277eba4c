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
    explicit InProcessDemo(int students = 6) {
        ServerOptions options;
        options.port = 0;
        options.dataDir = m_data.path();
        options.students = students;
        m_server = std::make_unique<DemoServer>(options);
        m_started = m_data.isValid() && m_server->start();
    }

    bool started() const { return m_started; }
    QString error() const { return m_server->error(); }
    // What a marker types into the sign-in window, and what ServerUrl then holds.
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server->port()); }
    QString serverUrl() const { return QStringLiteral("http://") + address(); }
    // For the faults and delays a test injects.
    DemoServer& server() { return *m_server; }

private:
    QTemporaryDir m_data;
    std::unique_ptr<DemoServer> m_server;
    bool m_started = false;
};
