#pragma once
// ValidateUser replies of a scripted server: one that grants a teacher one
// permission, one that refuses the password.

#include <QString>

inline const QString kGranted =
    QStringLiteral("<User Name=\"张老师\" Descrip=\"\" Login=\"T\">"
                   "<P><PermissionId>0101</PermissionId><PermissionName>语文一</PermissionName>"
                   "<MarkConfig>|1|2|</MarkConfig></P></User>");
inline const QString kRefused =
    QStringLiteral("<User Name=\"张老师\" Descrip=\"密码错误 请重试\" Login=\"F\"></User>");
