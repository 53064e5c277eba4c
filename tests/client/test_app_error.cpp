// The application's general error handler and the message interface.
#include "AppError.h"
#include "Messages.h"
#include "RecordingMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

// RaiseError leaves the callable passed to Guarded, so the line after it never runs. The error
// text is shown once through the message interface.
TEST(AppError, GuardShowsTheErrorTextAndSkipsTheRest) {
    RecordingMessages messages;
    bool rest = false;
    Guarded([&] {
        RaiseError(QStringLiteral("分数超出范围"));
        rest = true;
    });
    EXPECT_FALSE(rest);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("分数超出范围")});
}

// A standard exception is reported by its what() text, and any other thrown value by "未知错误". A
// callable that throws nothing shows nothing, so three calls yield two messages.
TEST(AppError, GuardReportsOtherErrorsToo) {
    RecordingMessages messages;
    Guarded([] { throw std::out_of_range("index 3"); });
    Guarded([] { throw 42; });
    Guarded([] {});
    EXPECT_EQ(messages.shown, (QStringList{QStringLiteral("index 3"), QStringLiteral("未知错误")}));
}

TEST(Messages, WithoutWindowsTheQuestionIsAnsweredCancel) {
    // Until the windows install their message boxes nobody can answer: a
    // submission must never be confirmed on its own.
    EXPECT_FALSE(Messages().askOkCancel(QStringLiteral("你确认提交你所提交的成绩吗??")));
}

// NumberOrRaise accepts a leading space and an exponent: " -2.5e1" gives -25. Its optional second
// argument is the text quoted in the error in place of the input.
TEST(AppError, ReadOrRaiseGivesTheValueOrTheConversionError) {
    EXPECT_DOUBLE_EQ(NumberOrRaise(QStringLiteral(" -2.5e1")), -25);
    EXPECT_EQ(IntegerOrRaise(QStringLiteral("42")), 42);
    const struct {
        const char* name;
        std::function<void()> read;
        QString error;
    } cases[] = {
        {"not a number", [] { NumberOrRaise(QStringLiteral("1.2.3")); },
         QStringLiteral("'1.2.3' is not a valid floating point value")},
        {"a number shown cut short",
         [] { NumberOrRaise(QStringLiteral("abcdef"), QStringLiteral("abc...")); },
         QStringLiteral("'abc...' is not a valid floating point value")},
        {"not a whole number", [] { IntegerOrRaise(QStringLiteral("2.5")); },
         QStringLiteral("'2.5' is not a valid integer value")},
        {"empty", [] { IntegerOrRaise(QString()); },
         QStringLiteral("'' is not a valid integer value")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder for each case, so each collects exactly the one error its read raises.
        RecordingMessages messages;
        Guarded(c.read);
        EXPECT_EQ(messages.shown, QStringList{c.error});
    }
}
