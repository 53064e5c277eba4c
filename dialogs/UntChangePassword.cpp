/*
 * Builds the password dialog by hand: a white panel covering the fixed-size window holds two
 * labelled hash-echo edits and two buttons, each given the object name its member carries. Clicks
 * pass through Guarded to BtnSaveClick, which compares the entries and sends the new password
 * through the client state, or to BtnExitClick, which only hides the dialog. hideEvent then queues
 * a reactivation of the owner, so the keyboard returns to it once the dialog is gone.
 */
#include "UntChangePassword.h"

#include "AccessibleNames.h"
#include "AppError.h"
#include "Messages.h"
#include "PasswordEcho.h"
#include "UntPublic.h"
#include "WaitCursor.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

const QColor kNavy(0, 0, 128);

QLabel* MakeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    label->setFont(font);
    QPalette navy = label->palette();
    navy.setColor(QPalette::WindowText, kNavy);
    label->setPalette(navy);
    return label;
}

QLineEdit* MakePasswordEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // No length limit of its own: Qt's default (32767 characters) lies far
    // beyond anything a request address carries.
    ShowAsHashes(edit);
    return edit;
}

QPushButton* MakeButton(const char* name, const QString& caption, const QString& hint,
                        QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    return button;
}

} // namespace

TFrmChangePassword::TFrmChangePassword(TPublicFuctionObject& state, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_state(state) {
    setWindowTitle(QStringLiteral("密码修改"));
    setFixedSize(256, 99);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    // rect() is read after setFixedSize, so the panel covers the whole 256 by 99 dialog.
    panel->setGeometry(rect());
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);

    QLabel* labelOne = MakeLabel(QStringLiteral("用户新密码"), panel);
    labelOne->setGeometry(16, 12, 72, 20);
    OneNewPassWord = MakePasswordEdit("OneNewPassWord", panel);
    OneNewPassWord->setGeometry(92, 10, 148, 22);
    labelOne->setBuddy(OneNewPassWord);
    QLabel* labelTwo = MakeLabel(QStringLiteral("确认新密码"), panel);
    labelTwo->setGeometry(16, 40, 72, 20);
    TwoNewPassWord = MakePasswordEdit("TwoNewPassWord", panel);
    TwoNewPassWord->setGeometry(92, 38, 148, 22);
    labelTwo->setBuddy(TwoNewPassWord);

    BtnSave = MakeButton("BtnSave", QStringLiteral("确认"), QStringLiteral("修改密码"), panel);
    BtnSave->setGeometry(92, 68, 70, 24);
    BtnExit = MakeButton("BtnExit", QStringLiteral("退出"), QStringLiteral("退出模块"), panel);
    BtnExit->setGeometry(170, 68, 70, 24);
    // Enter presses "确认" from either edit (a button that has the keyboard
    // answers Enter itself); Escape hides the dialog as "退出" and the close
    // box do, the entries kept.
    BtnSave->setDefault(true);

    // The dialog is the context of each connection, so the handlers stop running once the dialog
    // is destroyed.
    connect(BtnSave, &QPushButton::clicked, this, [this] { Guarded([this] { BtnSaveClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { Guarded([this] { BtnExitClick(); }); });
    NameControls(this);

    // The dialog's centre, taken from its fixed size, is moved onto the centre of the primary
    // screen's available area. With no primary screen, the dialog stays where Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmChangePassword::BtnSaveClick() {
    const QString newPassword = OneNewPassWord->text();
    // The comparison is exact, with case and spaces included. Two empty entries are equal and are
    // sent as an empty password.
    if (newPassword != TwoNewPassWord->text()) {
        Messages().showMessage(
            QStringLiteral("第一次输入的新密码与第二次确认密码不一样，请重新输入!!"));
        return;
    }
    bool changed = false;
    {
        // The wait cursor lives only in this block, so it is gone before the result message
        // appears.
        const WaitCursor waiting;
        changed = m_state.ChangePassword(newPassword);
    }
    Messages().showMessage(changed ? QStringLiteral("密码修改成功!!")
                                   : QStringLiteral("密码修改失败!!"));
}

void TFrmChangePassword::BtnExitClick() {
    hide();
}

void TFrmChangePassword::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Once the dialog is gone: the window system may otherwise hand the
    // keyboard to nobody as it takes the dialog away.
    QPointer<QWidget> owner = parentWidget();
    // Only hides the program asks for reactivate the owner; spontaneous ones that come from the
    // window system leave the focus alone.
    if (event->spontaneous() || !owner)
        return;
    // The call is queued so it runs after the hide has finished. The QPointer becomes null if the
    // owner is destroyed in the meantime, and an owner that is hidden is not activated.
    QMetaObject::invokeMethod(
        owner,
        [owner] {
            if (owner && owner->isVisible())
                owner->activateWindow();
        },
        Qt::QueuedConnection);
}
