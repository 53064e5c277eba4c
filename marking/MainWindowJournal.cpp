// Never losing a marker's work: the journal of the open paper follows every
// change of its scores, marks and exception choice; a paper that comes on
// screen again after a crash offers its journal back; closing the window
// with unsubmitted work asks first.

#include "UntMainWindow.h"

#include "AppError.h"
#include "AppPaths.h"
#include "ImageView.h"
#include "Messages.h"
#include "UntPublic.h"
#include "WorkJournal.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

const QString kRestoreQuestion = QStringLiteral("本试卷有上次未提交的评卷结果，是否恢复?");
const QString kCloseQuestion = QStringLiteral("当前试卷尚未提交，确定退出吗?");

} // namespace

marking::PaperWork TFrmMainWindow::captureWork(const marking::PaperIdentity& paper) const {
    QStringList edits;
    for (const QLineEdit* edit : ScoreEdits)
        edits.append(edit ? edit->text() : QString());
    return marking::CaptureWork(paper, ViewImageEnVect->layer(), m_state.SubQuestions, edits,
                                qMax(0, ComboBoxException->currentIndex()));
}

void TFrmMainWindow::startJournal() {
    m_journal->close();
    if (!PaperLoaded)
        return;
    const marking::PaperIdentity paper{m_state.UserId, m_state.PermissionId, m_state.StudentId};
    m_journal->open(JournalPath(paper.userId, paper.permissionId), captureWork(paper));
    offerRestore();
}

void TFrmMainWindow::journalWork() {
    if (PaperLoaded && m_journal->isOpen())
        m_journal->note(captureWork(m_journal->opening().paper));
}

void TFrmMainWindow::offerRestore() {
    // The tag reader draws nothing on a paper without a picture.
    if (ViewImageEnVect->imageHeight() <= 0)
        return;
    // A damaged or foreign journal, or one of another paper, is left alone
    // without a word.
    const std::optional<marking::PaperWork> saved = m_journal->saved();
    if (!saved || !marking::WorkFits(*saved, m_journal->opening().paper, m_state.SubQuestions,
                                     int(ScoreEdits.size())))
        return;
    if (!Messages().askOkCancel(kRestoreQuestion)) {
        m_journal->discard();
        return;
    }
    restoreWork(*saved);
}

void TFrmMainWindow::restoreWork(const marking::PaperWork& work) {
    {
        const QSignalBlocker quiet(ComboBoxException);
        ComboBoxException->setCurrentIndex(work.exception);
    }
    // As a call-back draws a tag: marks, score texts, score edits, total.
    DrawTag(work.tag);
    marking::PutBackUnscored(ViewImageEnVect->layer(), m_state.SubQuestions, work.unscored);
    for (int i = 0; i < ScoreEdits.size() && i < work.edits.size(); ++i)
        ScoreEdits[i]->setText(work.edits[i]);
    ViewImageEnVect->layerChanged();
    RefreshStatus();
    forgetMarkChanges();
    m_journal->keep(captureWork(m_journal->opening().paper));
}

bool TFrmMainWindow::confirmClose() {
    if (!PaperLoaded || !m_journal->hasWork())
        return true;
    if (!Messages().askOkCancel(kCloseQuestion))
        return false;
    // The marker gives the work up: it is not offered back next time.
    m_journal->discard();
    m_journal->close();
    return true;
}

void TFrmMainWindow::closeEvent(QCloseEvent* event) {
    bool closing = true;
    Guarded([&] { closing = confirmClose(); });
    if (!closing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
