#pragma once
// A client of the demo server, in-process on a free loopback port over a
// fresh data folder: the program's shared objects (HTTP client, XML
// document, client state with ServerUrl pointing at the server), a recorder
// of message boxes, and Config.InI / Comment.TXT in a temporary folder for
// the life of the object. Tests sign in with a demo account (server/README.md
// lists them) and open windows on `state`.

#include "ClientFolder.h"
#include "HttpGet.h"
#include "InProcessDemo.h"
#include "RecordingMessages.h"
#include "UntPublic.h"
#include "XmlReply.h"

#include <gtest/gtest.h>

#include <memory>

class DemoClient : public ClientFolder {
public:
    // `students` of the demo's data; `http` the request layer the client
    // uses (a QtHttpGet with the real time-out when none is given).
    explicit DemoClient(int students = 6, std::unique_ptr<IHttpGet> http = nullptr)
        : demo(students), transport(http ? std::move(http) : std::make_unique<QtHttpGet>()) {
        state.ServerUrl = demo.serverUrl();
    }

    // Signs in as `user` ("t01" marks, "r01" reviews); says why not when the
    // server did not start or refused.
    ::testing::AssertionResult signIn(const QString& user,
                                      const QString& password = QStringLiteral("1")) {
        if (!demo.started())
            return ::testing::AssertionFailure()
                   << "demo server not started: " << demo.error().toStdString();
        if (!state.ValidateUser(user, password))
            return ::testing::AssertionFailure() << "sign-in of " << user.toStdString()
                                                 << " refused: " << state.LastMessage.toStdString();
        return ::testing::AssertionSuccess();
    }

    // Declared before the client's objects, so it stops after them: no
    // connection the client keeps open holds its stop up.
    InProcessDemo demo;
    RecordingMessages messages;
    std::unique_ptr<IHttpGet> transport;
    XmlReply xml;
    TPublicFuctionObject state{*transport, xml};
};
