/*
 * Builds the Chinese failure reasons a request can end with, and the message that wraps one for
 * display.
 */
#include "FailureReason.h"

#include "GbkText.h"

QString CannotConnectReason(const QString& server) {
    return QStringLiteral("无法连接到 ") + server;
}

QString NoReplyReason(int timeoutMs) {
    // Milliseconds become seconds through FormatNumber, so 30000 gives "30" and 2500 gives "2.5".
    return QStringLiteral("服务器在%1秒内没有回复").arg(FormatNumber(timeoutMs / 1000.0));
}

QString ErrorStatusReason(int status) {
    return QStringLiteral("服务器返回错误 %1").arg(status);
}

QString UnreadableReplyReason() {
    return QStringLiteral("服务器的回复无法读取");
}

QString CertificateReason(const QString& why) {
    return QStringLiteral("服务器证书无法验证：") + why;
}

QString ConnectionFailedMessage(const QString& reason) {
    return QStringLiteral("连接服务器失败：") +
           (reason.isEmpty() ? UnreadableReplyReason() : reason);
}
