#pragma once
// Why a request never reached a readable reply, in the words a marker reads.
// A window shows such a failure as ConnectionFailedMessage(reason).

#include <QString>

// "无法连接到 " + the server's host:port (refused, unreachable, name not found).
QString CannotConnectReason(const QString& server);
// "服务器在30秒内没有回复", the seconds being those of the request limit.
QString NoReplyReason(int timeoutMs);
// "服务器返回错误 " + the HTTP status.
QString ErrorStatusReason(int status);
// "服务器的回复无法读取": cut short, empty, too large or not what was asked for.
QString UnreadableReplyReason();
// "服务器证书无法验证：" + the reason OpenSSL or the host-name check gives.
QString CertificateReason(const QString& why);

// "连接服务器失败：" + reason (the unreadable-reply reason when none is given).
QString ConnectionFailedMessage(const QString& reason);
