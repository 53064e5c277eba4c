// The command list (ActionListView) with captions, hints, short-cut keys and
// initial states, and the tool-bar buttons that run the commands.

#include "UntMainWindow.h"

#include "AppError.h"

#include <QAction>
#include <QComboBox>
#include <QToolBar>
#include <QToolButton>

namespace {

// The settings command's hint; the tool-bar button shows the same lines
// with a shorter first one. Lines are joined by a carriage return.
const QString kConfigHintLines = QStringLiteral("1、可以更换到另外一道题或者本题的另外一个轮次。") +
                                 QChar(13) +
                                 QStringLiteral("2、可以设置是否提交一份试卷后自动获取下一份试卷") +
                                 QChar(13) + QStringLiteral("(快捷键为F2)");
const QString kConfigHint =
    QStringLiteral("点此按钮可以更改当前评卷参数：") + QChar(13) + kConfigHintLines;
const QString kConfigButtonHint =
    QStringLiteral("更改当前评卷参数：") + QChar(13) + kConfigHintLines;

} // namespace

// One command of the list: its control, caption, hint, key (named in the
// hint), state when the window opens and handler. A tool command is checked
// while its tool is armed.
struct TFrmMainWindow::CommandEntry {
    QAction* TFrmMainWindow::*action;
    const char* name;
    QString caption;
    QString hint;
    QKeySequence key;
    bool enabled;
    void (TFrmMainWindow::*execute)();
    bool tool = false;
    QKeySequence alsoKey = QKeySequence(); // a second key, not named in the hint
};

void TFrmMainWindow::buildCommands() {
    for (const auto& table : {paperCommands(), markCommands(), viewCommands(), windowCommands()})
        for (const CommandEntry& c : table)
            addCommand(c);
}

// Fetching, submitting, re-marking, the settings and the full sheet.
QList<TFrmMainWindow::CommandEntry> TFrmMainWindow::paperCommands() {
    using W = TFrmMainWindow;
    return {
        {&W::ActLoadPaper, "ActLoadPaper", QStringLiteral("[F5]获取试题"),
         QStringLiteral("点此按钮可以获取一份新的试卷,快捷键为F5"), Qt::Key_F5, true,
         &W::ActLoadPaperExecute},
        {&W::ActSavePaper, "ActSavePaper", QStringLiteral("[F8]提交分数"),
         QStringLiteral("点此按钮可以将当前已经批阅完毕的试卷返回试卷库,快捷键为F8"), Qt::Key_F8,
         false, &W::ActSavePaperExecute},
        {&W::ActViewPaperConfig, "ActViewPaperConfig", QStringLiteral("评卷设置"), kConfigHint,
         Qt::Key_F2, true, &W::ActViewPaperConfigExecute},
        {&W::ActViewOri, "ActViewOri", QStringLiteral("全卷显示"),
         QStringLiteral("点此按钮可以查看原试卷,快捷键F6"), Qt::Key_F6, false,
         &W::ActViewOriExecute},
        {&W::ActCallBack, "ActCallBack", QStringLiteral("[F3]回评试卷"),
         QStringLiteral("回评上一份试卷,快捷键F3"), Qt::Key_F3, true, &W::ActCallBackExecute},
    };
}

// The marking tools and the two fills of every score.
QList<TFrmMainWindow::CommandEntry> TFrmMainWindow::markCommands() {
    using W = TFrmMainWindow;
    const bool tool = true;
    return {
        {&W::ActSymbolX, "ActSymbolX", QStringLiteral("打叉"),
         QStringLiteral("在图上打叉,快捷键Ctrl+1"), Qt::CTRL | Qt::Key_1, true,
         &W::ActSymbolXExecute, tool},
        {&W::ActSymbolTick, "ActSymbolTick", QStringLiteral("打勾"),
         QStringLiteral("在图上打勾,快捷键Ctrl+2"), Qt::CTRL | Qt::Key_2, true,
         &W::ActSymbolTickExecute, tool},
        {&W::ActSymbolLine, "ActSymbolLine", QStringLiteral("画线"),
         QStringLiteral("在图上画线,快捷键Ctrl+3"), Qt::CTRL | Qt::Key_3, true,
         &W::ActSymbolLineExecute, tool},
        {&W::ActPutBox, "ActPutBox", QStringLiteral("画框"),
         QStringLiteral("在图上画框,快捷键Ctrl+4"), Qt::CTRL | Qt::Key_4, true,
         &W::ActPutBoxExecute, tool},
        {&W::ActPutEllipse, "ActPutEllipse", QStringLiteral("画圆"),
         QStringLiteral("在图上画圆,快捷键Ctrl+5"), Qt::CTRL | Qt::Key_5, true,
         &W::ActPutEllipseExecute, tool},
        {&W::ActPutText, "ActPutText", QStringLiteral("在试卷上批注"),
         QStringLiteral("在试卷上批注,快捷键Ctrl+6"), Qt::CTRL | Qt::Key_6, true,
         &W::ActPutTextExecute, tool},
        {&W::ActSetAllZero, "ActSetAllZero", QStringLiteral("全零"),
         QStringLiteral("全零,快捷键Ctrl+Alt+0"), Qt::CTRL | Qt::ALT | Qt::Key_0, true,
         &W::ActSetAllZeroExecute},
        {&W::ActSetFullMark, "ActSetFullMark", QStringLiteral("满分"),
         QStringLiteral("满分,快捷键Ctrl+Alt+9"), Qt::CTRL | Qt::ALT | Qt::Key_9, true,
         &W::ActSetFullMarkExecute},
    };
}

// The zoom of the main view.
QList<TFrmMainWindow::CommandEntry> TFrmMainWindow::viewCommands() {
    using W = TFrmMainWindow;
    const QKeySequence none;
    return {
        {&W::ActSizeWidth, "ActSizeWidth", QStringLiteral("按宽度显示"),
         QStringLiteral("按宽度显示"), none, true, &W::ActSizeWidthExecute},
        {&W::ActSizeHeight, "ActSizeHeight", QStringLiteral("按高度显示"),
         QStringLiteral("按高度显示"), none, true, &W::ActSizeHeightExecute},
        {&W::ActSize100, "ActSize100", QStringLiteral("按原图显示"),
         QStringLiteral("按原图显示,快捷键Ctrl+0"), Qt::CTRL | Qt::Key_0, true,
         &W::ActSize100Execute},
        {&W::ActSize50, "ActSize50", QStringLiteral("按 50%显示"), QString(), none, true,
         &W::ActSize50Execute},
        {&W::ActSize150, "ActSize150", QStringLiteral("按150%显示"), QString(), none, true,
         &W::ActSize150Execute},
        {&W::ActSize200, "ActSize200", QStringLiteral("按200%显示"), QString(), none, true,
         &W::ActSize200Execute},
        {&W::ActSizeToSmall, "ActSizeToSmall", QStringLiteral("将图片缩小"),
         QStringLiteral("将图片缩小,快捷键Ctrl+-"), Qt::CTRL | Qt::Key_Minus, true,
         &W::ActSizeToSmallExecute},
        // Ctrl++ as well: the same key with Shift, or the keypad's plus.
        {&W::ActSizeToLarge, "ActSizeToLarge", QStringLiteral("将图片放大"),
         QStringLiteral("将图片放大,快捷键Ctrl+="), Qt::CTRL | Qt::Key_Equal, true,
         &W::ActSizeToLargeExecute, false, Qt::CTRL | Qt::Key_Plus},
    };
}

// Leaving, the windows opened from here, the key list and taking marks back.
QList<TFrmMainWindow::CommandEntry> TFrmMainWindow::windowCommands() {
    using W = TFrmMainWindow;
    const QKeySequence none;
    return {
        {&W::ActExitSystem, "ActExitSystem", QStringLiteral("退出系统"),
         QStringLiteral("点此按钮可以退出网上评卷客户端,快捷键F4"), Qt::Key_F4, true,
         &W::ActExitSystemExecute},
        {&W::ActStaticUser, "ActStaticUser", QStringLiteral("用户统计"),
         QStringLiteral("点此按钮可以查看实时统计"), none, true, &W::ActStaticUserExecute},
        {&W::ActChangePassword, "ActChangePassword", QStringLiteral("修改密码"),
         QStringLiteral("点此按钮可以修改密码"), none, true, &W::ActChangePasswordExecute},
        {&W::ActShowKeys, "ActShowKeys", QStringLiteral("快捷键"),
         QStringLiteral("列出评卷窗口的全部按键,快捷键F1"), Qt::Key_F1, true,
         &W::ActShowKeysExecute},
        // Keys and enabled state: buildUndo.
        {&W::ActUndo, "ActUndo", QStringLiteral("撤销"), QString(), none, false,
         &W::ActUndoExecute},
        {&W::ActRedo, "ActRedo", QStringLiteral("恢复"), QString(), none, false,
         &W::ActRedoExecute},
    };
}

void TFrmMainWindow::addCommand(const CommandEntry& c) {
    auto* action = new QAction(c.caption, this);
    action->setObjectName(QString::fromLatin1(c.name));
    action->setToolTip(c.hint.isEmpty() ? c.caption : c.hint);
    action->setStatusTip(c.hint);
    if (!c.key.isEmpty()) {
        QList<QKeySequence> keys = {c.key};
        if (!c.alsoKey.isEmpty())
            keys.append(c.alsoKey);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    action->setEnabled(c.enabled);
    action->setCheckable(c.tool);
    // A disabled QAction ignores its key and its buttons: trigger() does
    // nothing then. A tool command checks itself when triggered; whether
    // its tool is armed is shown again once it has run.
    const auto execute = c.execute;
    connect(action, &QAction::triggered, this, [this, execute] {
        Guarded([&] { (this->*execute)(); });
        showArmedTool();
    });
    addAction(action);
    this->*(c.action) = action;
    ActionListView.append(action);
}

namespace {

// A button that runs `action` with its own caption and hint; it follows the
// command's enabled state, and a tool command's checked state.
QToolButton* commandButton(QToolBar* bar, QAction* action, const QString& caption,
                           const QString& hint) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("Btn") + action->objectName());
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::NoFocus);
    button->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::enabledChanged, button, &QToolButton::setEnabled);
    if (action->isCheckable()) {
        button->setCheckable(true);
        button->setChecked(action->isChecked());
        QObject::connect(action, &QAction::toggled, button, &QToolButton::setChecked);
    }
    QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
    bar->addWidget(button);
    return button;
}

QToolButton* commandButton(QToolBar* bar, QAction* action) {
    return commandButton(bar, action, action->text(), action->toolTip());
}

void groove(QToolBar* bar) {
    bar->addSeparator();
}

} // namespace

void TFrmMainWindow::buildToolbars() {
    auto* logo = new QToolButton(RzToolbar1);
    logo->setObjectName(QStringLiteral("RzToolButton1"));
    logo->setText(QStringLiteral("网上评卷系统"));
    logo->setFocusPolicy(Qt::NoFocus);
    RzToolbar1->addWidget(logo);
    RzToolbar1->addSeparator();
    commandButton(RzToolbar1, ActExitSystem, QStringLiteral("退出"),
                  QStringLiteral("退出网上评卷客户端,快捷键F4"));
    commandButton(RzToolbar1, ActViewPaperConfig, QStringLiteral("设置"), kConfigButtonHint);
    commandButton(RzToolbar1, ActStaticUser, QStringLiteral("统计"),
                  QStringLiteral("查看实时统计"));
    commandButton(RzToolbar1, ActChangePassword, ActChangePassword->text(),
                  QStringLiteral("修改用户登陆密码"));

    QToolBar* bar = RzToolbar2;
    commandButton(bar, ActSizeToLarge);
    commandButton(bar, ActSizeToSmall);
    commandButton(bar, ActSize100);
    commandButton(bar, ActSizeWidth);
    commandButton(bar, ActSizeHeight);
    commandButton(bar, ActViewOri, ActViewOri->text(), QStringLiteral("查看原试卷,快捷键F6"));
    groove(bar);
    commandButton(bar, ActLoadPaper, QStringLiteral("[F5]提卷"),
                  QStringLiteral("获取一份新的试题,快捷键为F5"));
    groove(bar);
    bar->addWidget(ComboBoxCallBackNumber);
    commandButton(bar, ActCallBack);
    groove(bar);
    bar->addWidget(ComboBoxException);
    commandButton(bar, ActSavePaper, QStringLiteral("[F8]交卷"),
                  QStringLiteral("将当前已经批阅完毕的试卷返回试卷库,快捷键为F8"));
    groove(bar);
    commandButton(bar, ActSymbolLine);
    commandButton(bar, ActSymbolX);
    commandButton(bar, ActSymbolTick);
    commandButton(bar, ActPutEllipse);
    groove(bar);
    commandButton(bar, ActPutBox);
    bar->addWidget(ComboBoxText);
    commandButton(bar, ActPutText);
    groove(bar);
    commandButton(bar, ActSetAllZero);
    commandButton(bar, ActSetFullMark);
}
