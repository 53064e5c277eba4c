// Re-marking (F3): an earlier paper called back with the marks and scores
// submitted for it, and the history grid: filled for every paper shown,
// its rows, when the marker chooses one, redraw the marks of earlier
// marking turns.

#include "TurnHistory.h"
#include "UntMainWindow.h"

#include "AfterPainting.h"
#include "AppError.h"
#include "HistoryGrid.h"
#include "ImageView.h"
#include "MainWindowShared.h"
#include "Messages.h"
#include "PaperComposer.h"
#include "UntPublic.h"
#include "WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>

void TFrmMainWindow::ActCallBackExecute() {
    // A paper called back without the parameters would show none of its
    // regions, and its submission would overwrite its stored marks.
    if (!paramsInPlace())
        return;
    const WaitCursor waiting(marking::kWaitingForCallBack);
    const int serial = ComboBoxCallBackNumber->currentIndex() + 1;
    if (!m_state.CallBack(serial)) {
        if (!PaperLoaded)
            ActLoadPaper->setEnabled(true);
        return;
    }
    dropDrawTool();
    ActLoadPaper->setEnabled(false);
    showPaper(PaperOpening::CallBack);
}

bool TFrmMainWindow::callBackNamesPaper(ReportAfterPainting& after) {
    // The paper on screen, if any, is dropped before the reply is looked
    // at: a "none" or "error" leaves an empty window, fetching enabled.
    ClearPaperFromScreen();
    const QString& id = m_state.StudentId;
    if (id != QLatin1String("none") && id != QLatin1String("error")) {
        m_state.ResetPageSlots();
        return true;
    }
    ActLoadPaper->setEnabled(true);
    after.add({id == QLatin1String("none") ? marking::kNoPaper : marking::kFetchError});
    return false;
}

void TFrmMainWindow::StringGridHistSelectCell(int ACol, int ARow, bool& CanSelect) {
    Q_UNUSED(ACol);
    CanSelect = true;
    if (ARow >= 0 && ARow < HistRecords.size()) {
        // Another turn's marks come on screen: what was undoable is gone.
        forgetMarkChanges();
        DrawTag(HistRecords[ARow].TurnTag);
        // What a submission would now send.
        journalWork();
    }
}

void TFrmMainWindow::FillHistList() {
    const QList<paper::HistoryEntry> entries = paper::SplitHistory(m_state.AllTurnInfo);
    const int n = int(entries.size());
    // Only the marker's choice of a row redraws a turn, never this fill.
    const QSignalBlocker quiet(StringGridHist);
    // Rows left from an earlier paper are emptied, so a row that gets no
    // entry never shows another paper's history.
    StringGridHist->clearContents();
    StringGridHist->setRowCount(qMax(1, n));
    HistRecords = QList<THist>(n);
    for (int i = 0; i < n; ++i) {
        const paper::HistoryEntry& e = entries[i];
        if (!e.valid)
            continue;
        HistRecords[i] = THist{e.text1, e.text2, e.tag};
        StringGridHist->setItem(i, 0, new QTableWidgetItem(e.text1));
        StringGridHist->setItem(i, 1, new QTableWidgetItem(e.text2));
    }
}
