// The checks a paper passes before it is handed back, the Submarks text and
// the values gathered for SaveSymbol, over a vector layer and edit texts.
#include "Submission.h"

#include "AppError.h"
#include "RecordingMessages.h"
#include "TagFormat.h"

#include <gtest/gtest.h>

using namespace marking;
using namespace paper;
using imaging::VectorLayer;

namespace {

// Sub-questions "1", "2", ... at (120, 300 + 120 i), range 0..highest.
QList<TSubQuestion> SubQuestions(int n, double highest = 10) {
    QList<TSubQuestion> list;
    for (int i = 0; i < n; ++i) {
        TSubQuestion q;
        q.SubQuestionId = QString::number(i + 1);
        q.LowestMark = 0;
        q.HighestMark = highest;
        q.PosX = 120;
        q.PosY = 300 + 120 * i;
        list.append(q);
    }
    return list;
}

// One score text per sub-question with the given texts.
void AddScores(VectorLayer& layer, const QList<TSubQuestion>& subQuestions,
               const QStringList& scores) {
    // The loop runs over scores, not subQuestions, so scores must not be longer than subQuestions;
    // a shorter list leaves the later sub-questions with no score text at all.
    for (int i = 0; i < scores.size(); ++i)
        layer.add(MakeScoreText(subQuestions[i].PosX, subQuestions[i].PosY, scores[i]));
}

// One row of the parameterised suite; the layer's score texts and the edit texts are given apart
// so a case can make them disagree, as EmptyEditFailsTheRangeCheckAndGoesOn does with 2 on the
// layer and an empty edit.
struct CheckCase {
    const char* name;
    QStringList scores; // score texts on the layer
    QStringList edits;  // score edit texts
    QString comment;    // a free text placed away from the scores ("" = none)
    double fullScore;
    // Compared with the whole recorded list, so any extra or reordered message fails the case.
    QStringList messages; // shown, in order
    bool accepted;
    // Submarks and mark are only checked when accepted is true; refused cases carry "" and 0 as
    // fillers.
    QString submarks; // when accepted
    double mark;      // when accepted
};

class SubmissionChecks : public ::testing::TestWithParam<CheckCase> {};

} // namespace

TEST_P(SubmissionChecks, RunInOrderWithTheirMessages) {
    const CheckCase& c = GetParam();
    // Every case has two sub-questions of range 0..10 at (120, 300) and (120, 420), so each scores
    // list holds at most two texts.
    const QList<TSubQuestion> subQuestions = SubQuestions(2);
    VectorLayer layer;
    AddScores(layer, subQuestions, c.scores);
    // The comment at (400, 700) is off both score positions; NumericCommentRaisesTheTotal expects
    // a "3" here to be counted: 5 + 5 + 3 = 13 > 10 is refused.
    if (!c.comment.isEmpty())
        layer.add(MakeSymbolText(400, 700, c.comment));

    SubmissionInput input;
    input.layer = &layer;
    input.subQuestions = &subQuestions;
    input.editTexts = c.edits;
    input.FullScore = c.fullScore;
    // Declared before CheckAndGather so that the messages shown during the checks land in
    // messages.shown.
    RecordingMessages messages;
    SubmissionValues values;
    // Both the result and the messages are checked because a message does not mean refusal:
    // EmptyEditFailsTheRangeCheckAndGoesOn expects a message and acceptance together.
    EXPECT_EQ(CheckAndGather(input, &values), c.accepted);
    EXPECT_EQ(messages.shown, c.messages);
    if (c.accepted) {
        EXPECT_EQ(values.Submarks, c.submarks);
        EXPECT_DOUBLE_EQ(values.Mark, c.mark);
        // The tag is compared with BuildTag over the same layer rather than a literal, so this
        // only checks that the gathered tag is the one BuildTag makes.
        EXPECT_EQ(values.Tag, BuildTag(layer, subQuestions));
    }
}

// EditsOutOfRangeListed uses a full score of 30 so that only the range check fails (11 > 10, -1 <
// 0) and both one-based numbers appear; RoundingResidueIsNotAboveFullScore expects 0.1 + 0.2, a
// double just above 0.3, to pass a full score of 0.3; the lambda names each case after its name
// field.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubmissionChecks,
    ::testing::Values(
        CheckCase{
            "AllScoredInRange", {"5", "2.5"}, {"5", "2.5"}, "", 10, {}, true, "1:5|2:2.5|", 7.5},
        CheckCase{"TotalEqualToFullScorePasses",
                  {"5", "5"},
                  {"5", "5"},
                  "",
                  10,
                  {},
                  true,
                  "1:5|2:5|",
                  10},
        CheckCase{
            "UnscoredRefused", {"5", "?"}, {"5", ""}, "", 10, {"每道题必须打分!!"}, false, "", 0},
        CheckCase{"PointAloneRefusedAsUnscored",
                  {"5", "."},
                  {"5", "."},
                  "",
                  10,
                  {"每道题必须打分!!"},
                  false,
                  "",
                  0},
        CheckCase{"EditsOutOfRangeListed",
                  {"5", "5"},
                  {"11", "-1"},
                  "",
                  30,
                  {"第1,2知识点打分不满足其知识点的上下限制!"},
                  false,
                  "",
                  0},
        CheckCase{"EmptyEditFailsTheRangeCheckAndGoesOn",
                  {"5", "2"},
                  {"5", ""},
                  "",
                  10,
                  {"判断本题知识点打分出错"},
                  true,
                  "1:5|2:2|",
                  7},
        CheckCase{"TotalAboveFullScoreRefused",
                  {"5", "5.5"},
                  {"5", "5.5"},
                  "",
                  10,
                  {"本题分数上限为10"},
                  false,
                  "",
                  0},
        CheckCase{"NumericCommentRaisesTheTotal",
                  {"5", "5"},
                  {"5", "5"},
                  "3",
                  10,
                  {"本题分数上限为10"},
                  false,
                  "",
                  0},
        CheckCase{"RoundingResidueIsNotAboveFullScore",
                  {"0.1", "0.2"},
                  {"0.1", "0.2"},
                  "",
                  0.3,
                  {},
                  true,
                  "1:0.1|2:0.2|",
                  0.1 + 0.2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SubmissionChecks, TagLimitCountsGbkBytes) {
    const QList<TSubQuestion> subQuestions = SubQuestions(1);
    // "0;120;300;5!" (12 bytes) + "2;200;500;" (10) + comment + "!" (1):
    // 238 Chinese characters make 499 bytes in 262 characters.
    const QString chinese = QString(238, QChar(0x597D)); // 好
    struct {
        QString comment;
        bool accepted;
    } const cases[] = {{chinese, true}, {chinese + QLatin1Char('a'), false}};
    // The two cases straddle the limit by one byte: 499 GBK bytes pass and the extra 'a' makes
    // 500, which is refused with the too-many-marks message.
    for (const auto& c : cases) {
        VectorLayer layer;
        AddScores(layer, subQuestions, {QStringLiteral("5")});
        // This position is where the "2;200;500;" prefix counted above comes from.
        layer.add(MakeSymbolText(200, 500, c.comment));
        SubmissionInput input;
        input.layer = &layer;
        input.subQuestions = &subQuestions;
        input.editTexts = {QStringLiteral("5")};
        input.FullScore = 10;
        RecordingMessages messages;
        SubmissionValues values;
        // Streaming the comment's length, 238 or 239, tells the two cases apart in a failure
        // report.
        EXPECT_EQ(CheckAndGather(input, &values), c.accepted) << c.comment.size();
        if (c.accepted)
            EXPECT_TRUE(messages.shown.isEmpty());
        else
            EXPECT_EQ(messages.shown,
                      QStringList{QStringLiteral(
                          "您的标记大于系统所能承受的最大数,请删除一些无用的标记!!")});
    }
}

TEST(SubmissionChecks, ExceptionChoiceGivesDescriptionAndFlag) {
    struct {
        int index;
        QString text;
        QString description;
        QString exceptional;
    } const cases[] = {
        {-1, QString(), QString(), QStringLiteral("0")},
        {0, QStringLiteral("无异常"), QString(), QStringLiteral("0")},
        {1, QStringLiteral("典型考卷"), QStringLiteral("典型考卷"), QStringLiteral("0")},
        {2, QStringLiteral("答错位置"), QStringLiteral("答错位置"), QStringLiteral("1")},
        {3, QStringLiteral("切割问题"), QStringLiteral("切割问题"), QStringLiteral("1")},
        {4, QStringLiteral("其他情况"), QStringLiteral("其他情况"), QStringLiteral("1")},
    };
    // The description is empty for -1 and for index 0 even though 0 has a text; the flag is "0"
    // for indices up to 1 and "1" from 2 on.
    for (const auto& c : cases) {
        const ExceptionChoice choice = ExceptionFor(c.index, c.text);
        EXPECT_EQ(choice.Description, c.description) << c.index;
        EXPECT_EQ(choice.IsExceptional, c.exceptional) << c.index;
    }
}

TEST(Submarks, ReformatsNumbersAndSkipsWhatHasNoScore) {
    const QList<TSubQuestion> subQuestions = SubQuestions(4);
    VectorLayer layer;
    // Sub-question 3 has no score text; 4 holds a text that is no number.
    layer.add(MakeScoreText(120, 300, QStringLiteral("05")));
    layer.add(MakeScoreText(120, 420, QStringLiteral("2.50")));
    layer.add(MakeScoreText(120, 780, QStringLiteral(".")));
    // Each entry is id, colon, reformatted score and '|', so "05" becomes 5 and "2.50" becomes
    // 2.5; sub-question 3 has no text and is left out.
    EXPECT_EQ(BuildSubmarks(layer, subQuestions), QStringLiteral("1:5|2:2.5|"));

    VectorLayer unscored;
    unscored.add(MakePlaceholderScoreText(120, 300));
    // A placeholder score text is written as 0 instead of being left out.
    EXPECT_EQ(BuildSubmarks(unscored, subQuestions), QStringLiteral("1:0|"));
}

TEST(OutOfRangeList, ListsOneBasedNumbersWithBoundsIncluded) {
    QList<TSubQuestion> subQuestions = SubQuestions(5, 5);
    subQuestions[3].LowestMark = 1;
    // Bounds are inclusive: 0 and 5 pass, and sub-question 4's 1 equals its raised lowest mark;
    // 5.5 and 9 fail, giving "2,5".
    EXPECT_EQ(OutOfRangeList(subQuestions, {"0", "5.5", "5", "1", "9"}), QStringLiteral("2,5"));
    EXPECT_EQ(OutOfRangeList(subQuestions, {"0", "5", "2", "1", "3"}), QString());
    // Only as many sub-questions as there are edits are checked; 0.5 is below sub-question 4's
    // lowest mark of 1.
    EXPECT_EQ(OutOfRangeList(subQuestions, {"0", "5", "2", "0.5"}), QStringLiteral("4"));
    // An empty edit throws here; the check suite expects a range-check message for that input and
    // still accepts the paper.
    EXPECT_THROW(OutOfRangeList(subQuestions, {"0", ""}), EAppError);
}
