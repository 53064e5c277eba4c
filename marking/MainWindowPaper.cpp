// The marking window's paper display: fetching and composing a paper, the
// tag reader on the main view, the zoom commands and the zoom memory in
// Config.InI. The history list is filled with the history grid
// (MainWindowCallBack.cpp).

#include "PaperView.h"
#include "UntMainWindow.h"

#include "AfterPainting.h"
#include "AppError.h"
#include "AppPaths.h"
#include "GbkText.h"
#include "ImageView.h"
#include "IniFile.h"
#include "MainWindowShared.h"
#include "Messages.h"
#include "PaperComposer.h"
#include "ScoreTexts.h"
#include "TagFormat.h"
#include "UntPublic.h"
#include "WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

void TFrmMainWindow::connectViewHandlers() {
    imaging::ImageView* view = ViewImageEnVect;
    connect(view, &imaging::ImageView::viewChanged, this,
            [this](int change) { Guarded([&] { ViewImageEnVectViewChange(change); }); });
    connect(view, &imaging::ImageView::newObject, this,
            [this](imaging::ObjectHandle h) { Guarded([&] { ViewImageEnVectNewObject(h); }); });
    connect(view, &imaging::ImageView::objectOver, this,
            [this](imaging::ObjectHandle h) { Guarded([&] { ViewImageEnVectObjectOver(h); }); });
    connect(view, &imaging::ImageView::mouseDown, this, [this](Qt::MouseButton button, QPoint pos) {
        Guarded([&] { ViewImageEnVectMouseDown(button, pos); });
    });
    connect(view, &imaging::ImageView::mouseUp, this, [this](Qt::MouseButton button, QPoint pos) {
        Guarded([&] { ViewImageEnVectMouseUp(button, pos); });
    });
}

namespace {

const QString kNoParams = QStringLiteral("评卷参数未能取得，请按F2重新设置!!");

} // namespace

bool TFrmMainWindow::paramsInPlace() {
    // Without the parameters of the permission being marked there are no
    // regions to show nor sub-questions to score: a paper fetched now would
    // be submitted unseen with mark 0.
    if (m_state.ParamsPermissionId == m_state.PermissionId && !m_state.PermissionId.isEmpty())
        return true;
    Messages().showMessage(kNoParams);
    return false;
}

void TFrmMainWindow::ActLoadPaperExecute() {
    if (!paramsInPlace())
        return;
    const WaitCursor waiting(marking::kWaitingForPaper);
    m_state.ResetPageSlots();
    ComboBoxException->setCurrentIndex(0);
    if (!m_state.GetQuestion())
        return;
    dropDrawTool();

    const QString id = m_state.StudentId;
    if (id == QStringLiteral("none") || TrimCtl(id).isEmpty()) {
        paper::ClearView(*MyImageEnView);
        Messages().showMessage(marking::kNoPaper);
        return;
    }
    if (id == QStringLiteral("error")) {
        paper::ClearView(*MyImageEnView);
        Messages().showMessage(marking::kFetchError);
        return;
    }
    showPaper(PaperOpening::Fetch);
}

void TFrmMainWindow::showPaper(PaperOpening how) {
    ReportAfterPainting after;
    QString timingText;
    bool opened = false;
    {
        const marking::ViewsHeld held({ViewImageEnVect, MyImageEnView});
        opened = how == PaperOpening::Fetch || callBackNamesPaper(after);
        if (opened)
            timingText = putPaperOnScreen(how, after);
    }
    // A fetch ends where the marks of the last turn failed to draw; a
    // call-back always shows its timing (empty when no paper came).
    if (how == PaperOpening::CallBack || !after.failed())
        LabelStatus->setText(timingText);
    if (opened)
        ++m_papersOpened;
    // Once the paper shows: its journal, and work left by a crash offered back.
    startJournal();
    if (opened) {
        // Whatever had the keyboard before (the history grid, the comment
        // box, the restore question), the marker's next digits score the
        // new paper.
        keyboardToFirstScore();
    }
    after.report();
}

QString TFrmMainWindow::putPaperOnScreen(PaperOpening how, ReportAfterPainting& after) {
    setPaperCommands();
    PaperLoaded = true;
    const paper::ComposeOutcome outcome = composePaper();
    // A bad tag must not hide the failed-picture message: the messages and
    // the error are reported once painting has resumed.
    after.add(paper::ComposeMessages(outcome));
    if (how == PaperOpening::CallBack) {
        // The tag brings the scores and marks submitted for the paper.
        after.run([&] { DrawTag(m_state.CallBackTag); });
        GroupBox2->setVisible(marking::ShowsHistory(m_state));
        return outcome.timingText;
    }
    paper::AddPlaceholders(*ViewImageEnVect, m_state.SubQuestions);
    for (int i = 0; i < m_state.SubQuestions.size() && i < ScoreEdits.size(); ++i)
        ScoreEdits[i]->clear();
    after.run([&] {
        if (marking::ShowsHistory(m_state)) {
            if (!HistRecords.isEmpty())
                DrawTag(HistRecords.last().TurnTag);
            GroupBox2->show();
        } else {
            GroupBox2->hide();
        }
        ViewImageEnVect->setScroll(0, 0);
    });
    return outcome.timingText;
}

void TFrmMainWindow::setPaperCommands() {
    ActLoadPaper->setEnabled(false);
    ActSavePaper->setEnabled(true);
    ActViewOri->setEnabled(true);
}

void TFrmMainWindow::dropDrawTool() {
    // A tool armed on the paper before is disarmed with its flag, so the
    // next click on the new paper places nothing.
    DrawToolArmed = false;
    ViewImageEnVect->setTool(imaging::ImageView::Tool::Select);
    showArmedTool();
}

paper::ComposeOutcome TFrmMainWindow::composePaper() {
    forgetMarkChanges();
    const paper::ComposeOutcome outcome =
        paper::ComposeAnswerImage(m_state, PageViews, *ViewImageEnVect);
    paper::ClearView(*MyImageEnView);
    paper::MakeThumbnail(*ViewImageEnVect, *MyImageEnView);
    paper::ApplyZoomSetting(*ViewImageEnVect, m_state.ZoomSetting);
    ViewImageEnVect->layerChanged();
    ViewImageEnVect->setEnabled(true);
    FillHistList();
    return outcome;
}

void TFrmMainWindow::DrawTag(const QString& tag) {
    if (!PaperLoaded || ViewImageEnVect->imageHeight() <= 0)
        return;
    imaging::ImageView* view = ViewImageEnVect;
    paper::TagReaderHooks hooks;
    hooks.suspendPainting = [view] { view->suspendPainting(); };
    hooks.resumePainting = [view] {
        view->layerChanged();
        view->resumePainting();
    };
    // The reader has recounted the rebuilt layer: show what it counted.
    hooks.refreshStatus = [this](double total, const paper::MarkCounts& counts) {
        showStatus(total, counts);
    };
    // Score texts are drawn half transparent.
    view->setTransparencyRendering(true);
    paper::DrawTagOnView(
        view->layer(), m_state.SubQuestions, tag,
        [this](int index, const QString& text) {
            if (index >= 0 && index < ScoreEdits.size())
                ScoreEdits[index]->setText(text);
        },
        hooks);
}

void TFrmMainWindow::RefreshStatus() {
    paper::MarkCounts counts;
    const double total = paper::RecountMarks(ViewImageEnVect->layer(), &counts);
    showStatus(total, counts);
}

void TFrmMainWindow::showStatus(double total, const paper::MarkCounts& counts) {
    ScorePanel->setText(FormatNumber(total));
    showCounts(counts);
}

void TFrmMainWindow::showCounts(const paper::MarkCounts& counts) {
    LineCount = counts.LineCount;
    BoxCount = counts.BoxCount;
    EllipseCount = counts.EllipseCount;
    LabelLineCount->setText(QString::number(LineCount));
    LabelBoxCount->setText(QString::number(BoxCount));
    LabelEllipseCount->setText(QString::number(EllipseCount));
}

// --- Zoom --------------------------------------------------------------------

void TFrmMainWindow::ViewImageEnVectViewChange(int change) {
    if (change != imaging::ImageView::kZoomChanged)
        return;
    m_state.ZoomSetting = paper::ZoomSettingText(ViewImageEnVect->zoom());
    IniFile(ConfigIniPath())
        .writeString(QStringLiteral("ViewPaper"), QStringLiteral("Vidio"), m_state.ZoomSetting);
}

void TFrmMainWindow::zoomTo(double percent) {
    ViewImageEnVect->setZoom(percent);
    ScorePanel->update();
}

void TFrmMainWindow::ActSizeToLargeExecute() {
    if (PaperLoaded)
        zoomTo(ViewImageEnVect->zoom() * 1.1);
}

void TFrmMainWindow::ActSizeToSmallExecute() {
    if (PaperLoaded)
        zoomTo(ViewImageEnVect->zoom() * 0.9);
}

void TFrmMainWindow::ActSize100Execute() {
    zoomTo(100);
}

void TFrmMainWindow::ActSize50Execute() {
    zoomTo(50);
}

void TFrmMainWindow::ActSize150Execute() {
    zoomTo(150);
}

void TFrmMainWindow::ActSize200Execute() {
    zoomTo(200);
}

void TFrmMainWindow::ActSizeWidthExecute() {
    zoomTo(ViewImageEnVect->zoomForFitWidth());
}

void TFrmMainWindow::ActSizeHeightExecute() {
    zoomTo(ViewImageEnVect->zoomForFitHeight());
}
