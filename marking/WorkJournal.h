#pragma once
// The journal of the open paper: the marker's work on it, written to a file
// in the user's configuration folder after every change, so that a crash, a
// killed process or a power cut loses none of it. When the same paper opens
// again, the work is offered back.
//
// The file is a small JSON document in UTF-8:
//   {"format": "marking-journal", "version": 1,
//    "userId": "t01", "permissionId": "010101", "studentId": "260101",
//    "tag": "0;120;300;3!...", "edits": ["3", ""], "unscored": [1],
//    "exception": 0}
// UTF-8 rather than the GBK of the server's files: no other program reads
// this file, and UTF-8 holds every character the marker may have put on the
// paper exactly, so the restored paper is the one that was on screen (GBK
// would turn a character it lacks into "?" before the submission does).
// The password is never part of it. Writes are durable (WriteFileDurably)
// and made on a thread of their own (JournalWriter).
//
// Reading is bounded and distrustful: a file larger than kMaxJournalBytes is
// not read, and anything but a document of this format and version with
// every field of the right type and within its bounds reads as no journal.

#include "ScoreTexts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace marking {

// Which paper: the signed-in user, the permission and the paper's id.
struct PaperIdentity {
    QString userId;
    QString permissionId;
    QString studentId;
    bool operator==(const PaperIdentity&) const = default;
};

// The marker's work on one paper, as the journal keeps it.
struct PaperWork {
    PaperIdentity paper;
    // The tag as the tag writer writes it, however long (the 499-byte limit
    // is the submission's).
    QString tag;
    // Every score edit's text, in order.
    QStringList edits;
    // Sub-questions whose score text read "?": the tag writes them as "0",
    // which must not come back as a score the marker never gave.
    QList<int> unscored;
    // The exception choice (index in ComboBoxException).
    int exception = 0;
    bool operator==(const PaperWork&) const = default;
};

// A file larger than this is not read (a tag of 100,000 marks is about
// 2.5 MB).
constexpr qint64 kMaxJournalBytes = 8 * 1024 * 1024;
// The exception choice is one of this many items.
constexpr int kExceptionChoices = 5;
// Longest id and score edit text a journal may hold.
constexpr qsizetype kMaxJournalIdLength = 1024;
constexpr qsizetype kMaxJournalEditLength = 1024;

// The work on the layer and in the score edits now.
PaperWork CaptureWork(const PaperIdentity& paper, const imaging::VectorLayer& layer,
                      const QList<TSubQuestion>& subQuestions, const QStringList& edits,
                      int exception);

QByteArray EncodeJournal(const PaperWork& work);
// The work of a journal's bytes; nullopt for anything else.
std::optional<PaperWork> DecodeJournal(const QByteArray& bytes);

// The journal file's work; nullopt when there is none, when it is not a
// plain file (a folder, a device, a pipe that would never end), when it is
// larger than kMaxJournalBytes, or when it does not decode.
std::optional<PaperWork> ReadJournal(const QString& path);
// Replaces the journal file durably; false when it could not be written.
bool WriteJournal(const QString& path, const PaperWork& work);

// True when `work` can be put back on `paper` as it is on screen: the same
// user, permission and paper, one edit text per score edit, unscored
// sub-questions that exist, and a tag whose every record reads (a tag that
// would stop the tag reader part-way is a damaged journal).
bool WorkFits(const PaperWork& work, const PaperIdentity& paper,
              const QList<TSubQuestion>& subQuestions, int editCount);

// After the tag reader has drawn `work`'s tag: the score texts of the
// unscored sub-questions read "?" again.
void PutBackUnscored(imaging::VectorLayer& layer, const QList<TSubQuestion>& subQuestions,
                     const QList<int>& unscored);

// Writes journal files on a thread of its own, so that a change costs the
// window no wait for the disk (a durable write takes milliseconds: the
// flushes of the file and of its folder). Writes happen in the order asked;
// one asked for while another waits replaces it, since a journal holds the
// latest work only. Finishes what was asked before it is destroyed.
class JournalWriter {
public:
    JournalWriter();
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    void write(const QString& path, const QByteArray& bytes);
    // Returns once everything asked so far is on the disk (or has failed).
    void flush();
    // Files whose write failed since the last call.
    QStringList takeFailures();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The journal of the paper on screen: opened with the paper's work as it
// came on screen, it writes the work whenever it differs from what was last
// seen, so keys that change nothing write nothing. A journal of another
// paper in the file stays until this paper's first change replaces it.
class PaperJournal {
public:
    // A paper came on screen with `opening` as its work.
    void open(const QString& path, const PaperWork& opening);
    // The paper left the screen; nothing is written any more.
    void close();
    bool isOpen() const { return m_open; }
    const QString& path() const { return m_path; }
    const PaperWork& opening() const { return m_opening; }

    // The work now; written when it differs from the last work seen.
    void note(const PaperWork& work);
    // The work now, written whatever it is, and counted as the marker's
    // (the work put back from the journal).
    void keep(const PaperWork& work);
    // True once the marker changed something on this paper (or took work
    // back from the journal).
    bool hasWork() const { return m_open && m_changed; }

    // The work in the file once every write asked for is done; nullopt as
    // ReadJournal gives it.
    std::optional<PaperWork> saved();
    // Returns once every write asked for is on the disk.
    void flush();

    // The paper was submitted or given up: the file goes when it holds
    // this paper's work; a journal of another paper stays. Nothing counts
    // as the marker's work any more.
    void discard();

private:
    void write(const PaperWork& work);
    // A failed write is told once per file and session, on the window's
    // thread.
    void reportFailures();

    JournalWriter m_writer;
    QString m_path;
    PaperWork m_opening;
    PaperWork m_last;
    bool m_open = false;
    bool m_changed = false;
};

} // namespace marking
