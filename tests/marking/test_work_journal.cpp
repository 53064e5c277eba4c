// The journal of the open paper without a window: what it keeps and reads
// back, what it refuses to read, where its file lies, and when the file is
// written and removed.

#include "AppPaths.h"
#include "DurableFile.h"
#include "TagFormat.h"
#include "WorkJournal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using marking::PaperIdentity;
using marking::PaperWork;

namespace {

// User, permission and student ids: the three fields a journal has to match to fit the paper on
// screen.
const PaperIdentity kPaper{QStringLiteral("t01"), QStringLiteral("010101"),
                           QStringLiteral("260101")};

// Two sub-questions whose positions (120, 300) and (120, 420) match the score records in
// SomeWork's tag.
QList<TSubQuestion> TwoSubQuestions() {
    return {{QStringLiteral("1"), QStringLiteral("第1小题"), 0, 5, 120, 300},
            {QStringLiteral("2"), QStringLiteral("第2小题"), 0, 5, 120, 420}};
}

// One work with every field set: a scored first sub-question, an unscored second (index 1) with an
// empty edit, a cross, a comment and a non-zero exception.
PaperWork SomeWork() {
    PaperWork work;
    work.paper = kPaper;
    work.tag = QStringLiteral("0;120;300;3!0;120;420;0!2;380;334;X!2;200;500;好!");
    work.edits = {QStringLiteral("3"), QString()};
    work.unscored = {1};
    work.exception = 3;
    return work;
}

// Writes raw bytes over any earlier content, so a test can plant any file it likes.
void Store(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The EXPECT reports a pattern that is absent, so a row whose bytes were left unchanged points at
// its own text instead of just failing to be refused.
QByteArray Replaced(const QByteArray& bytes, const char* from, const char* to) {
    QByteArray out = bytes;
    EXPECT_TRUE(out.contains(from)) << from;
    return out.replace(from, to);
}

// Round trip for three works: an ordinary one, one full of awkward text, and a default-constructed
// one; each must decode equal to what was encoded.
TEST(WorkJournal, KeepsEveryPartOfTheWorkExactly) {
    PaperWork plain = SomeWork();
    // Texts the marker or the server may have put on the paper: Chinese,
    // a character GBK lacks, quotes, backslashes, line breaks, "%" and "&".
    PaperWork odd = SomeWork();
    odd.paper = {QStringLiteral("张 t&1"), QStringLiteral("a/../b"), QStringLiteral("S\"1\\")};
    // The 3000 X make the tag far longer than the rest of the journal.
    odd.tag = QStringLiteral("2;1;1;好😀\"'\\\r\n%&!") + QString(3000, QLatin1Char('X'));
    odd.edits = {QStringLiteral("2.5"), QStringLiteral("abc"), QString()};
    odd.unscored = {};
    odd.exception = 0;
    PaperWork empty;
    // The default PaperWork must round-trip too, so an empty work is still a valid journal.
    for (const PaperWork& work : {plain, odd, empty}) {
        const QByteArray bytes = marking::EncodeJournal(work);
        const std::optional<PaperWork> read = marking::DecodeJournal(bytes);
        ASSERT_TRUE(read.has_value()) << bytes.left(200).toStdString();
        EXPECT_EQ(*read, work);
    }
    // Never a password: the work has no place for one, and the file holds
    // nothing but the fields named here.
    const QByteArray bytes = marking::EncodeJournal(plain);
    // Compact JSON with the keys in alphabetical order, numbers as numbers and the comment
    // character as UTF-8 bytes; format and version are added by the encoder, since PaperWork holds
    // neither.
    EXPECT_EQ(bytes,
              QByteArrayLiteral("{\"edits\":[\"3\",\"\"],\"exception\":3,\"format\":\"marking-"
                                "journal\",\"permissionId\":\"010101\",\"studentId\":\"260101\","
                                "\"tag\":\"0;120;300;3!0;120;420;0!2;380;334;X!2;200;500;") +
                  QStringLiteral("好").toUtf8() +
                  QByteArrayLiteral("!\",\"unscored\":[1],\"userId\":\"t01\",\"version\":1}"));
}

// Decoding accepts only a JSON object with format "marking-journal", a numeric version 1 and every
// field of the right type and range; each row breaks one of these rules.
TEST(WorkJournal, AnythingButAWholeJournalOfThisVersionReadsAsNone) {
    const QByteArray good = marking::EncodeJournal(SomeWork());
    // ASSERT, so each row below is refused only because of its own change.
    ASSERT_TRUE(marking::DecodeJournal(good).has_value());
    // An edit of 1025 characters is refused, and so are 64 extra edits before the two; unscored
    // must hold unique non-negative numbers, and 64 is refused; exception accepts 3 and 0
    // elsewhere but not 5, -1 or 1.5, and 1e400 overflows a double; the nested arrays and the nul
    // bytes are not JSON objects.
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"empty", QByteArray()},
        {"not JSON", QByteArrayLiteral("0;120;300;3!")},
        {"cut short", good.left(good.size() - 5)},
        {"half", good.left(good.size() / 2)},
        {"an array", QByteArrayLiteral("[1,2,3]")},
        {"another format", Replaced(good, "marking-journal", "marking-jornal")},
        {"a later version", Replaced(good, "\"version\":1", "\"version\":2")},
        {"version as text", Replaced(good, "\"version\":1", "\"version\":\"1\"")},
        {"no version", Replaced(good, "\"version\":1", "\"versio\":1")},
        {"no tag", Replaced(good, "\"tag\"", "\"tog\"")},
        {"tag not text", Replaced(good, "\"tag\":\"", "\"tag\":[\"")},
        {"no student", Replaced(good, "\"studentId\"", "\"student\"")},
        {"student a number", Replaced(good, "\"studentId\":\"260101\"", "\"studentId\":260101")},
        {"exception 5", Replaced(good, "\"exception\":3", "\"exception\":5")},
        {"exception -1", Replaced(good, "\"exception\":3", "\"exception\":-1")},
        {"exception 1.5", Replaced(good, "\"exception\":3", "\"exception\":1.5")},
        {"exception huge", Replaced(good, "\"exception\":3", "\"exception\":1e400")},
        {"edits not a list", Replaced(good, "\"edits\":[\"3\",\"\"]", "\"edits\":\"3\"")},
        {"an edit a number", Replaced(good, "\"edits\":[\"3\",", "\"edits\":[3,")},
        {"an edit too long", Replaced(good, "\"edits\":[\"3\",",
                                      ("\"edits\":[\"" + QByteArray(1025, '1') + "\",").data())},
        {"too many edits", Replaced(good, "\"edits\":[\"3\",",
                                    ("\"edits\":[" + QByteArray("\"1\",").repeated(64)).data())},
        {"unscored twice", Replaced(good, "\"unscored\":[1]", "\"unscored\":[1,1]")},
        {"unscored negative", Replaced(good, "\"unscored\":[1]", "\"unscored\":[-1]")},
        {"unscored beyond", Replaced(good, "\"unscored\":[1]", "\"unscored\":[64]")},
        {"unscored text", Replaced(good, "\"unscored\":[1]", "\"unscored\":[\"1\"]")},
        {"an id too long", Replaced(good, "\"t01\"", ("\"" + QByteArray(1025, 't') + "\"").data())},
        {"deeply nested", QByteArray(100000, '[') + QByteArray(100000, ']')},
        {"nul bytes", QByteArray(64, '\0')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(marking::DecodeJournal(row.bytes).has_value());
    }
}

// Only a regular file no larger than kMaxJournalBytes is read; each path below must give none, and
// all five together within two seconds.
TEST(WorkJournal, ReadsOnlyAPlainFileOfBoundedSizeAndNeverHangs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("good.json"));
    Store(good, marking::EncodeJournal(SomeWork()));
    ASSERT_EQ(marking::ReadJournal(good), SomeWork());

    // One byte over the bound: refused before anything is read (a sparse
    // file, so the test writes nothing big).
    const QString huge = dir.filePath(QStringLiteral("huge.json"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(marking::kMaxJournalBytes + 1));
    }
    const QString folder = dir.filePath(QStringLiteral("folder.json"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A pipe nobody writes to: opening and reading it would wait for ever.
    const QString pipe = dir.filePath(QStringLiteral("pipe.json"));
    // A FIFO with mode 0600; ::mkfifo returns 0 on success.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = dir.filePath(QStringLiteral("zero.json"));
    // A link to /dev/zero, a device that yields zero bytes without end.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));

    QElapsedTimer timer;
    timer.start();
    // The last path does not exist at all.
    for (const QString& path : {huge, folder, pipe, device, dir.filePath(QStringLiteral("none"))}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(marking::ReadJournal(path).has_value());
    }
    // Two seconds: a read that blocked on the pipe or drained the device would take longer.
    EXPECT_LT(timer.elapsed(), 2000);
}

// WorkFits accepts a journal only for the same identity and number of score edits, with unscored
// indexes inside the sub-question list and a tag whose every record parses.
TEST(WorkJournal, FitsOnlyThePaperOnScreenWithATagThatReadsWhole) {
    const QList<TSubQuestion> subs = TwoSubQuestions();
    // Two edits, one for each sub-question.
    ASSERT_TRUE(marking::WorkFits(SomeWork(), kPaper, subs, 2));
    const auto changed = [](auto&& change) {
        PaperWork work = SomeWork();
        change(work);
        return work;
    };
    // With two sub-questions, index 2 is out of range; "1;5;5;20!" has too few fields,
    // "3;a;5;20;20!" a position that is not a number, and "2;5;5;!" a comment without text.
    const struct {
        const char* name;
        PaperWork work;
        int editCount;
    } rows[] = {
        {"another user", changed([](PaperWork& w) { w.paper.userId = "t02"; }), 2},
        {"another permission", changed([](PaperWork& w) { w.paper.permissionId = "010102"; }), 2},
        {"another paper", changed([](PaperWork& w) { w.paper.studentId = "260102"; }), 2},
        {"one edit more on screen", SomeWork(), 3},
        {"an unscored sub-question that is not there",
         changed([](PaperWork& w) { w.unscored = {2}; }), 2},
        {"a record too short", changed([](PaperWork& w) { w.tag += "1;5;5;20!"; }), 2},
        {"a position not a number", changed([](PaperWork& w) { w.tag += "3;a;5;20;20!"; }), 2},
        {"an empty comment", changed([](PaperWork& w) { w.tag += "2;5;5;!"; }), 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(marking::WorkFits(row.work, kPaper, subs, row.editCount));
    }
}

TEST(WorkJournal, UnscoredSubQuestionsComeBackAsQuestionMarks) {
    const QList<TSubQuestion> subs = TwoSubQuestions();
    imaging::VectorLayer layer;
    layer.add(paper::MakeSubQuestionScoreText(120, 300, QStringLiteral("3")));
    // The "?" of a sub-question that has no score yet.
    layer.add(paper::MakePlaceholderScoreText(120, 420));
    layer.add(paper::MakeSymbolText(200, 500, QStringLiteral("0")));
    const PaperWork work =
        marking::CaptureWork(kPaper, layer, subs, {QStringLiteral("3"), QString()}, 1);
    // The placeholder at sub-question index 1 is recorded in unscored, while the tag writes its
    // score as 0.
    EXPECT_EQ(work.unscored, QList<int>{1});
    // The comment "0" at (200, 500) gives a record of the same form, so only the unscored list
    // tells the two apart.
    EXPECT_EQ(work.tag, QStringLiteral("0;120;300;3!0;120;420;0!0;200;500;0!"));

    imaging::VectorLayer restored;
    paper::DrawTag(restored, subs, work.tag, {});
    // Must run after DrawTag, since the tag alone holds 0 for sub-question 1.
    marking::PutBackUnscored(restored, subs, work.unscored);
    QStringList texts;
    for (imaging::ObjectHandle h : restored.handles())
        texts << restored.object(h)->text;
    // The unscored one reads "?" again; a numeric comment "0" stays "0".
    EXPECT_EQ(texts, (QStringList{"3", "?", "0"}));
    // False because of that restored placeholder.
    EXPECT_FALSE(paper::AllScored(restored, subs));
}

// JournalPath gives one file per user and permission, directly in the config folder: the same name
// on every call, a distinct name for each row, and at most 255 UTF-8 bytes.
TEST(WorkJournal, OneFilePerUserAndPermissionInsideTheConfigurationFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetUserConfigDir(dir.path());
    // The rows pair inputs that a plain join would merge, such as "t0" with "1_010101" against
    // "t0_1" with "010101", take in path separators and an empty pair, and include two
    // 300-character users that differ only in the permission, so shortening a name must keep them
    // apart.
    const struct {
        QString user, permission;
    } rows[] = {
        {"t01", "010101"},
        {"t01", "010102"},
        {"t02", "010101"},
        {"t0", "1_010101"},
        {"t0_1", "010101"},
        {"../..", "/etc/passwd"},
        {"张老师", "第一题"},
        {"", ""},
        {"a%41", "b"},
        {"A", "b"},
        {QString(300, 'u'), "1"},
        {QString(300, 'u'), "2"},
    };
    QSet<QString> names;
    for (const auto& row : rows) {
        const QString path = JournalPath(row.user, row.permission);
        SCOPED_TRACE(path.toStdString());
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath(), QDir(dir.path()).absolutePath());
        // 255 bytes is the usual file name limit of Linux file systems.
        EXPECT_LE(info.fileName().toUtf8().size(), 255);
        EXPECT_FALSE(names.contains(info.fileName()));
        names.insert(info.fileName());
        EXPECT_EQ(JournalPath(row.user, row.permission), path); // the same every time
    }
    // Resets the config folder so later tests do not use this temporary one.
    SetUserConfigDir(QString());
}

// PaperJournal writes only when the noted work differs from what it last wrote, and removes the
// file only when it holds this paper.
TEST(WorkJournal, WritesOnlyChangesAndRemovesOnlyItsOwnPaper) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The test does not create the config folder itself.
    const QString path = dir.filePath(QStringLiteral("config/journal.json"));
    PaperWork opening = SomeWork();
    opening.tag.clear();
    opening.edits = {QString(), QString()};

    marking::PaperJournal journal;
    journal.open(path, opening);
    journal.note(opening); // nothing changed: nothing written
    journal.flush();
    EXPECT_FALSE(QFileInfo::exists(path));
    // hasWork stays false while the noted work equals the opening.
    EXPECT_FALSE(journal.hasWork());
    journal.note(SomeWork());
    EXPECT_TRUE(journal.hasWork());
    EXPECT_EQ(journal.saved(), SomeWork());

    // The same work again is not written again.
    QFile::remove(path);
    journal.note(SomeWork());
    journal.flush();
    // The file was removed above, so its absence after flush shows that no write was made.
    EXPECT_FALSE(QFileInfo::exists(path));
    journal.note(opening); // taken back: still a change
    // The comparison is with the last work written, not with the opening, so going back to the
    // opening is written.
    EXPECT_EQ(journal.saved(), opening);

    // Removes the file and the journal's work.
    journal.discard();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(journal.hasWork());

    // Another paper's journal survives this paper's discard, and this
    // paper's first change replaces it.
    PaperWork other = SomeWork();
    other.paper.studentId = QStringLiteral("260199");
    // A journal of another student at the same path.
    ASSERT_TRUE(marking::WriteJournal(path, other));
    journal.open(path, opening);
    // discard finds another paper's work in the file and leaves it there.
    journal.discard();
    EXPECT_EQ(marking::ReadJournal(path), other);
    // The first change overwrites the other paper's journal.
    journal.note(SomeWork());
    EXPECT_EQ(journal.saved(), SomeWork());
    // Closed, it writes nothing more.
    journal.close();
    // A note after close writes nothing, so saved() still holds SomeWork.
    journal.note(opening);
    EXPECT_EQ(journal.saved(), SomeWork());
}

// Changes come faster than the disk takes them: the last one always ends
// up in the file, and a discard never races a write still on its way.
TEST(WorkJournal, TheLastOfManyQuickChangesIsTheOneOnTheDisk) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("journal.json"));
    PaperWork opening;
    opening.paper = kPaper;
    marking::PaperJournal journal;
    journal.open(path, opening);
    PaperWork work = SomeWork();
    // 200 notes in a row, each with a new first edit.
    for (int i = 0; i < 200; ++i) {
        work.edits[0] = QString::number(i);
        journal.note(work);
    }
    // However many writes were skipped or merged, saved() ends equal to the last note.
    EXPECT_EQ(journal.saved(), work);
    for (int i = 0; i < 50; ++i) {
        work.edits[0] = QString::number(i);
        journal.note(work);
    }
    // A discard right after 50 more notes still leaves no file behind.
    journal.discard();
    EXPECT_FALSE(QFileInfo::exists(path));
    // Destroyed with a write asked for: the write is finished first.
    {
        marking::PaperJournal last;
        last.open(path, opening);
        // The journal is destroyed with this write pending; ReadJournal after the block finds the
        // whole work.
        last.note(SomeWork());
    }
    EXPECT_EQ(marking::ReadJournal(path), SomeWork());
}

TEST(DurableFile, ReplacesWholeOrLeavesTheOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("file"));
    // WriteFileDurably returns true when the file was replaced.
    ASSERT_TRUE(WriteFileDurably(path, "first"));
    ASSERT_TRUE(WriteFileDurably(path, "second, longer"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("second, longer"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"file"});

    // A folder that is a file: nothing can be written there, and the error
    // says why.
    QString error;
    EXPECT_FALSE(WriteFileDurably(path + QStringLiteral("/inside"), "x", &error));
    EXPECT_FALSE(error.isEmpty());

    EXPECT_TRUE(RemoveFileDurably(path));
    EXPECT_FALSE(QFileInfo::exists(path));
    // Removing a file that is already gone counts as success.
    EXPECT_TRUE(RemoveFileDurably(path)); // nothing left to remove
}

} // namespace
