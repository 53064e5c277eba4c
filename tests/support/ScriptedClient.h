#pragma once
// A client against a scripted loopback server: the program's shared objects
// (HTTP client, XML document, client state with ServerUrl pointing at the
// server), a recorder of message boxes, and Config.InI / Comment.TXT in a
// temporary folder for the life of the object.

#include "ClientFolder.h"
#include "HttpGet.h"
#include "RecordingMessages.h"
#include "ScriptedServer.h"
#include "UntPublic.h"
#include "XmlReply.h"

class ScriptedClient : public ClientFolder {
public:
    ScriptedClient() { state.ServerUrl = QStringLiteral("http://") + server.address(); }

    RecordingMessages messages;
    ScriptedServer server;
    QtHttpGet http{5000};
    XmlReply xml;
    TPublicFuctionObject state{http, xml};
};
