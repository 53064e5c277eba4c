#pragma once
// Builds a request address: ServerUrl + "/" + command + "?" + name=value&...
// Values are percent-encoded as GBK bytes so that "&", "=", "#", "+" or "%"
// in a value can never change the query's meaning. The parameter order and
// the literal names are exactly as given by the caller.

#include <QByteArray>
#include <QString>

class RequestAddress {
public:
    RequestAddress(const QString& serverUrl, const QString& command);

    RequestAddress& add(const QString& name, const QString& value);
    RequestAddress& add(const QString& name, int value);

    // The address as it goes on the wire (ASCII only).
    QByteArray encoded() const;

private:
    QByteArray m_address;
    bool m_first = true;
};

// ServerUrl from the server address typed at sign-in. Text that begins with
// "http://" or "https://" (any letter case) is the whole address, with one
// trailing "/" dropped (a path after the host stays: a server behind a
// proxy); any other text follows "http://" exactly as typed. Nothing is
// trimmed.
QString ServerUrlFromTyped(const QString& typed);

// Encodes the server part of an address (ServerUrl as typed):
// a space becomes "%20", non-ASCII becomes percent-encoded GBK.
QByteArray EncodeServerUrl(const QString& serverUrl);
