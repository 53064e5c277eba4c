/*
 * The sign-in dialog builds a fixed 400×248 form of four captioned rows (server address, account,
 * password, system choice) with 登录 and 退出 buttons, centres itself on its screen and paints its own
 * gradient and title. 登录 stores the typed address in the shared state and asks the state to
 * validate the user while a wait cursor shows. On success it hands the chosen system to
 * m_openSystem, which starts as OpenSystemWindow and runs that window modally. On failure it shows
 * the state's LastMessage, trimmed, if anything is left of it.
 */
#include "UntLogin.h"

#include "AccessibleNames.h"
#include "AppError.h"
#include "GbkText.h"
#include "Messages.h"
#include "PasswordEcho.h"
#include "RequestAddress.h"
#include "UntMainWindow.h"
#include "UntPublic.h"
#include "UntViewTeach.h"
#include "WaitCursor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

// The labels are disabled buttons with blue text in 宋体.
QPushButton* MakeCaption(const QString& text, QWidget* parent) {
    // Being disabled, the caption never takes clicks.
    auto* caption = new QPushButton(text, parent);
    caption->setEnabled(false);
    caption->setFocusPolicy(Qt::NoFocus);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    caption->setFont(font);
    // Without this rule a disabled button draws its text in the style's greyed colour.
    caption->setStyleSheet(QStringLiteral("QPushButton:disabled { color: blue; }"));
    return caption;
}

} // namespace

TFrmLogin::TFrmLogin(TPublicFuctionObject& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_state(state),
      m_openSystem(&TFrmLogin::OpenSystemWindow) {
    setWindowTitle(QStringLiteral("请登录"));
    setFixedSize(400, 248);

    // Each row is rowH - 4 = 22 px high and rows sit 32 px apart from y = 62, so they land at 62,
    // 94, 126 and 158, and y ends at 190. The buttons then go at 194 to 222, inside the 248 px
    // height.
    const int captionX = 70, editX = 160, rowH = 26, width = 170;
    int y = 62;
    // The lambda captures y by reference and advances it, so rows appear in the order they are
    // added.
    auto row = [&](const QString& caption, QWidget* field) {
        MakeCaption(caption, this)->setGeometry(captionX, y, 80, rowH - 4);
        field->setGeometry(editX, y, width, rowH - 4);
        // The caption beside it is a button, not a label that could stand
        // for the field: the field takes its text as its name.
        field->setAccessibleName(caption);
        y += rowH + 6;
    };

    ServerIP = new QLineEdit(this);
    ServerIP->setObjectName(QStringLiteral("ServerIP"));
    // Room for any host name with a port and a path ("https://" included).
    ServerIP->setMaxLength(255);
    row(QStringLiteral("服务器IP"), ServerIP);

    edtUserName = new QLineEdit(this);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtUserName->setMaxLength(10);
    row(QStringLiteral("用户帐号"), edtUserName);

    edtPassWord = new QLineEdit(this);
    edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    ShowAsHashes(edtPassWord);
    row(QStringLiteral("用户密码"), edtPassWord);

    ComboBoxSystem = new QComboBox(this);
    ComboBoxSystem->setObjectName(QStringLiteral("ComboBoxSystem"));
    ComboBoxSystem->addItems({QStringLiteral("评卷系统"), QStringLiteral("点评系统")});
    ComboBoxSystem->setCurrentIndex(0);
    row(QStringLiteral("登陆系统"), ComboBoxSystem);

    // The & makes Alt+L (and Alt+C below) press the button from anywhere in the dialog.
    btnLogin = new QPushButton(QStringLiteral("&L.登录"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setGeometry(110, y + 4, 80, 28);
    // As the default button, 登录 takes Enter pressed in any of the fields.
    btnLogin->setDefault(true);
    btnLogin->setAutoDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&C.退出"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(210, y + 4, 80, 28);
    // A focused button takes Enter itself, as on the desktop the markers know:
    // Enter on 退出 quits, it does not sign in.
    btnCancel->setAutoDefault(true);

    connect(btnLogin, &QPushButton::clicked, this, &TFrmLogin::btnLoginClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmLogin::btnCancelClick);

    // Tab moves upward, from the buttons through the system, password and account fields to the
    // server address, the reverse of their order on screen.
    setTabOrder(btnLogin, btnCancel);
    setTabOrder(btnCancel, ComboBoxSystem);
    setTabOrder(ComboBoxSystem, edtPassWord);
    setTabOrder(edtPassWord, edtUserName);
    setTabOrder(edtUserName, ServerIP);
    // Focus starts on 登录, so Enter signs in at once with the fields as they stand.
    btnLogin->setFocus();
    NameControls(this);

    // Moves the dialog so its centre falls on the centre of the screen's available area. With no
    // screen the dialog keeps its position.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmLogin::btnLoginClick() {
    // The server URL is stored in the state before ValidateUser runs.
    Guarded([&] {
        m_state.ServerUrl = ServerUrlFromTyped(ServerIP->text());
        const QString password = edtPassWord->text();
        const QString userId = edtUserName->text();
        bool validated = false;
        {
            // The WaitCursor lives only inside this block, so it is gone before a system window
            // opens or a message is shown.
            const WaitCursor waiting;
            validated = m_state.ValidateUser(userId, password);
        }
        if (validated) {
            // Index 0 is 评卷系统 and opens MarkingSystem; any other index opens ReviewSystem. This
            // call returns only after that window has closed, and the return then skips the
            // failure message.
            m_openSystem(ComboBoxSystem->currentIndex() == 0 ? MarkingSystem : ReviewSystem,
                         m_state, this);
            return;
        }
        const QString message = TrimCtl(m_state.LastMessage);
        if (!message.isEmpty())
            Messages().showMessage(message);
    });
}

void TFrmLogin::btnCancelClick() {
    close();
}

// exec() blocks until the window closes. Each window is a local, so it is destroyed when its
// branch ends.
void TFrmLogin::OpenSystemWindow(System system, TPublicFuctionObject& state, QWidget* parent) {
    // Each sign-in gets a fresh window, destroyed when it closes.
    if (system == MarkingSystem) {
        TFrmMainWindow window(state, parent);
        window.exec();
    } else {
        TFrmViewTech window(state, parent);
        window.exec();
    }
}

void TFrmLogin::paintEvent(QPaintEvent* event) {
    // The background picture: a calm gradient with the product name.
    QPainter painter(this);
    // The gradient runs top to bottom over the dialog's height, from pale blue to near white.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0xD6, 0xE6, 0xF7));
    gradient.setColorAt(1, QColor(0xF7, 0xFA, 0xFE));
    painter.fillRect(rect(), gradient);
    QFont title(QStringLiteral("宋体"));
    title.setPixelSize(22);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(0x1F, 0x4E, 0x8C));
    // The title fills the band from y 12 to 52, above the first row at 62. QDialog's own painting
    // follows it.
    painter.drawText(QRect(0, 12, width(), 40), Qt::AlignCenter, QStringLiteral("网上评卷系统"));
    QDialog::paintEvent(event);
}
