/*
 * Keeps the marker's work on one paper in a small JSON file, and reads it back only when every
 * field passes its bounds. CaptureWork takes the work from the layer and the score edits,
 * EncodeJournal and DecodeJournal turn it into bytes and back, and WorkFits with PutBackUnscored
 * decide whether and how it returns to the screen. PaperJournal holds the open paper's path,
 * opening work and last work, and hands encoded bytes to JournalWriter, whose thread writes the
 * latest request durably while the caller goes on. Reads flush first, so the file holds every
 * write asked for.
 */
#include "WorkJournal.h"

#include "AppError.h"
#include "AppPaths.h"
#include "DurableFile.h"
#include "PaperLimits.h"
#include "TagFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace marking {

namespace {

// With kVersion, the only format and version pair DecodeJournal accepts.
const QString kFormat = QStringLiteral("marking-journal");
constexpr int kVersion = 1;

const QString kFormatKey = QStringLiteral("format");
const QString kVersionKey = QStringLiteral("version");
const QString kUserKey = QStringLiteral("userId");
const QString kPermissionKey = QStringLiteral("permissionId");
const QString kStudentKey = QStringLiteral("studentId");
const QString kTagKey = QStringLiteral("tag");
const QString kEditsKey = QStringLiteral("edits");
const QString kUnscoredKey = QStringLiteral("unscored");
const QString kExceptionKey = QStringLiteral("exception");

// A whole number in [0, limit) stored as a JSON number; -1 otherwise.
int SmallIndex(const QJsonValue& value, int limit) {
    if (!value.isDouble())
        return -1;
    const double d = value.toDouble();
    // NaN fails the range test because every comparison with it is false; 2.5 with a limit of 5
    // passes the range, but its floor is 2, so -1.
    if (!(d >= 0 && d < limit) || std::floor(d) != d)
        return -1;
    return int(d);
}

// An empty string passes; a missing key reads as undefined, which is not a string.
std::optional<QString> BoundedString(const QJsonValue& value, qsizetype longest) {
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString();
    if (text.size() > longest)
        return std::nullopt;
    return text;
}

std::optional<PaperIdentity> ReadIdentity(const QJsonObject& o) {
    const auto user = BoundedString(o.value(kUserKey), kMaxJournalIdLength);
    const auto permission = BoundedString(o.value(kPermissionKey), kMaxJournalIdLength);
    const auto student = BoundedString(o.value(kStudentKey), kMaxJournalIdLength);
    // One id that is absent, not a string or longer than kMaxJournalIdLength refuses the whole
    // identity.
    if (!user || !permission || !student)
        return std::nullopt;
    return PaperIdentity{*user, *permission, *student};
}

std::optional<QStringList> ReadEdits(const QJsonValue& value) {
    // The count is checked before any element is read.
    if (!value.isArray() || value.toArray().size() > kMaxSubQuestionCount)
        return std::nullopt;
    QStringList edits;
    for (const QJsonValue& edit : value.toArray()) {
        const auto text = BoundedString(edit, kMaxJournalEditLength);
        if (!text)
            return std::nullopt;
        edits.append(*text);
    }
    return edits;
}

std::optional<QList<int>> ReadUnscored(const QJsonValue& value) {
    if (!value.isArray() || value.toArray().size() > kMaxSubQuestionCount)
        return std::nullopt;
    QList<int> unscored;
    for (const QJsonValue& index : value.toArray()) {
        const int i = SmallIndex(index, int(kMaxSubQuestionCount));
        // A repeated index makes the whole list, and so the journal, unreadable.
        if (i < 0 || unscored.contains(i))
            return std::nullopt;
        unscored.append(i);
    }
    return unscored;
}

} // namespace

PaperWork CaptureWork(const PaperIdentity& paper, const imaging::VectorLayer& layer,
                      const QList<TSubQuestion>& subQuestions, const QStringList& edits,
                      int exception) {
    PaperWork work;
    work.paper = paper;
    work.tag = paper::BuildTag(layer, subQuestions);
    work.edits = edits;
    // A sub-question whose score text is not found on the layer is never counted as unscored.
    for (int i = 0; i < subQuestions.size(); ++i) {
        const TSubQuestion& q = subQuestions[i];
        const imaging::ObjectHandle h = paper::FindScoreText(layer, q.PosX, q.PosY);
        if (h != imaging::kNoObject && layer.object(h)->text == QStringLiteral("?"))
            work.unscored.append(i);
    }
    work.exception = exception;
    return work;
}

QByteArray EncodeJournal(const PaperWork& work) {
    QJsonArray unscored;
    for (int i : work.unscored)
        unscored.append(i);
    const QJsonObject o{{kFormatKey, kFormat},
                        {kVersionKey, kVersion},
                        {kUserKey, work.paper.userId},
                        {kPermissionKey, work.paper.permissionId},
                        {kStudentKey, work.paper.studentId},
                        {kTagKey, work.tag},
                        {kEditsKey, QJsonArray::fromStringList(work.edits)},
                        {kUnscoredKey, unscored},
                        {kExceptionKey, work.exception}};
    // Compact output keeps the file small; DecodeJournal reads any spacing.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<PaperWork> DecodeJournal(const QByteArray& bytes) {
    // Refused before parsing, so an oversized buffer is never parsed.
    if (bytes.size() > kMaxJournalBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    // SmallIndex with limit kVersion + 1 accepts 0..kVersion, and the comparison keeps only
    // kVersion: a stored 1 passes, while 0, 2 or the string "1" do not.
    if (o.value(kFormatKey) != kFormat ||
        SmallIndex(o.value(kVersionKey), kVersion + 1) != kVersion)
        return std::nullopt;
    const std::optional<PaperIdentity> paper = ReadIdentity(o);
    // The tag has no length of its own; only the file limit bounds it.
    const std::optional<QString> tag = BoundedString(o.value(kTagKey), kMaxJournalBytes);
    const std::optional<QStringList> edits = ReadEdits(o.value(kEditsKey));
    const std::optional<QList<int>> unscored = ReadUnscored(o.value(kUnscoredKey));
    // With five choices the stored value must be a whole number from 0 to 4.
    const int exception = SmallIndex(o.value(kExceptionKey), kExceptionChoices);
    // Every field is read first and checked once; any single failure gives no journal.
    if (!paper || !tag || !edits || !unscored || exception < 0)
        return std::nullopt;
    return PaperWork{*paper, *tag, *edits, *unscored, exception};
}

std::optional<PaperWork> ReadJournal(const QString& path) {
    const QFileInfo info(path);
    // A missing path fails isFile as well; the size test spares opening a file already known to be
    // too large.
    if (!info.isFile() || info.size() > kMaxJournalBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file may have grown since it was looked at: one byte more than
    // allowed is enough to refuse it.
    const QByteArray bytes = file.read(kMaxJournalBytes + 1);
    // When the extra byte arrives, DecodeJournal's size check refuses the bytes.
    return DecodeJournal(bytes);
}

bool WriteJournal(const QString& path, const PaperWork& work) {
    // Only WriteFileDurably's result is returned; the outcome of mkpath is not checked.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return WriteFileDurably(path, EncodeJournal(work));
}

bool WorkFits(const PaperWork& work, const PaperIdentity& paper,
              const QList<TSubQuestion>& subQuestions, int editCount) {
    if (work.paper != paper || work.edits.size() != editCount)
        return false;
    // Only the upper bound is tested; indices from DecodeJournal are never negative.
    for (int i : work.unscored) {
        if (i >= subQuestions.size())
            return false;
    }
    // The tag must read to its end, as the tag reader will read it.
    imaging::VectorLayer trial;
    try {
        // The scratch layer is thrown away; only whether DrawTag throws matters.
        paper::DrawTag(trial, subQuestions, work.tag, {});
    } catch (const EAppError&) {
        return false;
    }
    return true;
}

void PutBackUnscored(imaging::VectorLayer& layer, const QList<TSubQuestion>& subQuestions,
                     const QList<int>& unscored) {
    for (int i : unscored) {
        // Indices outside the sub-questions are skipped rather than refused.
        if (i < 0 || i >= subQuestions.size())
            continue;
        const TSubQuestion& q = subQuestions[i];
        const imaging::ObjectHandle h = paper::FindScoreText(layer, q.PosX, q.PosY);
        // Only the "0" the tag writer made of "?" goes back.
        if (h != imaging::kNoObject && layer.object(h)->text == QStringLiteral("0"))
            layer.object(h)->text = QStringLiteral("?");
    }
}

// path, bytes and pending form one slot guarded by mutex: a second write before the thread takes
// the first replaces it.
struct JournalWriter::Impl {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    QString path;
    QByteArray bytes;
    bool pending = false;
    bool busy = false;
    bool stopping = false;
    QStringList failures;
    std::thread thread;

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            // While pending is set the loop writes even after stopping, so a stop never drops the
            // last request.
            wake.wait(lock, [this] { return pending || stopping; });
            if (!pending)
                return;
            // Copies are taken under the lock, so write() may refill the slot during the disk
            // write.
            const QString file = path;
            const QByteArray content = bytes;
            pending = false;
            // busy lets flush wait for a write already taken out of the slot.
            busy = true;
            lock.unlock();
            QDir().mkpath(QFileInfo(file).absolutePath());
            const bool written = WriteFileDurably(file, content);
            lock.lock();
            busy = false;
            // Each failed path is listed once until takeFailures empties the list.
            if (!written && !failures.contains(file))
                failures.append(file);
            // Woken after every write, so flush rechecks its condition.
            idle.notify_all();
        }
    }
};

JournalWriter::JournalWriter() : m_impl(std::make_unique<Impl>()) {
    // A raw pointer is safe to hold here: the destructor joins the thread before m_impl is
    // destroyed.
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->run(); });
}

JournalWriter::~JournalWriter() {
    {
        std::lock_guard lock(m_impl->mutex);
        // Set under the lock, so run's wait predicate cannot miss it.
        m_impl->stopping = true;
    }
    m_impl->wake.notify_all();
    // join returns only after any pending write has been made.
    m_impl->thread.join();
}

void JournalWriter::write(const QString& path, const QByteArray& bytes) {
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->path = path;
        m_impl->bytes = bytes;
        m_impl->pending = true;
    }
    m_impl->wake.notify_all();
}

void JournalWriter::flush() {
    std::unique_lock lock(m_impl->mutex);
    // Returns when the slot is empty and no write is under way.
    m_impl->idle.wait(lock, [this] { return !m_impl->pending && !m_impl->busy; });
}

QStringList JournalWriter::takeFailures() {
    std::lock_guard lock(m_impl->mutex);
    // The list is emptied as it is taken, so each failure is reported once.
    return std::exchange(m_impl->failures, QStringList());
}

void PaperJournal::open(const QString& path, const PaperWork& opening) {
    // What was asked for the last paper is on the disk before this one's
    // file is looked at.
    flush();
    m_path = path;
    m_opening = opening;
    // m_last starts as the opening work, so noting unchanged work writes nothing.
    m_last = opening;
    m_open = true;
    m_changed = false;
}

void PaperJournal::close() {
    // Writes already queued still complete; only later ones stop.
    m_open = false;
    m_changed = false;
}

void PaperJournal::note(const PaperWork& work) {
    // The defaulted operator== compares every field, edits and unscored included.
    if (!m_open || work == m_last)
        return;
    m_changed = true;
    m_last = work;
    write(work);
}

void PaperJournal::keep(const PaperWork& work) {
    if (!m_open)
        return;
    // Unlike note, keep writes even when the work equals the last one seen.
    m_changed = true;
    m_last = work;
    write(work);
}

std::optional<PaperWork> PaperJournal::saved() {
    // After flush the file holds the last requested write or the result of its failure.
    flush();
    return ReadJournal(m_path);
}

void PaperJournal::flush() {
    m_writer.flush();
    reportFailures();
}

void PaperJournal::discard() {
    if (!m_open)
        return;
    // Only this paper's work goes: the file may hold it from this session
    // or from an earlier one that was never put back; another paper's work
    // (this paper's could not be written over it) stays.
    const std::optional<PaperWork> work = saved();
    if (work && work->paper == m_opening.paper)
        RemoveFileDurably(m_path);
    // m_changed is cleared even when the file held another paper's work and stays.
    m_changed = false;
}

void PaperJournal::write(const PaperWork& work) {
    m_writer.write(m_path, EncodeJournal(work));
    // Failures reported here are those of earlier writes; this one has only been queued.
    reportFailures();
}

void PaperJournal::reportFailures() {
    // Each path is named in the message shown to the user.
    for (const QString& path : m_writer.takeFailures())
        ReportLocalFileWriteFailure(path, QStringLiteral("无法写入文件 %1").arg(path));
}

} // namespace marking
