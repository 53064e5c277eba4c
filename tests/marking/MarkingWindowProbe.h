/*
 * A view bound to a TFrmMainWindow's members by reference. Each pointer or list field is a
 * reference to the window's own member, so a probe made once, as in `const MarkingWindowProbe w =
 * probe()`, shows the window's current value after every later action, including replaced pointers
 * and refilled lists. The const references give read access only. A probe must not be used after
 * its window is destroyed, as window.reset() in the fixture does, because every field would then
 * dangle.
 */
#pragma once
// The one way tests look inside a marking window: its controls and commands
// (to drive them as a marker would and to observe them) and its marking
// state, read-only. Tests change the window only through its handlers,
// commands, keys and mouse.

#include "HistoryGrid.h"
#include "ImageView.h"
#include "UntMainWindow.h"
#include "WorkJournal.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

class MarkingWindowProbe {
public:
    // Each reference is bound to the member of the same name in w. Members are initialised in
    // declaration order, which this list follows.
    explicit MarkingWindowProbe(TFrmMainWindow& w)
        : window(w), ComboBoxCallBackNumber(w.ComboBoxCallBackNumber),
          ComboBoxException(w.ComboBoxException), ComboBoxText(w.ComboBoxText),
          ViewImageEnVect(w.ViewImageEnVect), pnlGroupBar(w.pnlGroupBar), ScorePanel(w.ScorePanel),
          GroupBox2(w.GroupBox2), StringGridHist(w.StringGridHist),
          GroupBoxInputEdits(w.GroupBoxInputEdits), MyImageEnView(w.MyImageEnView),
          LabelTeacher(w.LabelTeacher), LabelPermission(w.LabelPermission),
          LabelStatus(w.LabelStatus), LabelLineCount(w.LabelLineCount),
          LabelBoxCount(w.LabelBoxCount), LabelEllipseCount(w.LabelEllipseCount),
          WorkPageControl(w.WorkPageControl), PopupMenu(w.PopupMenu),
          ActionListView(w.ActionListView), ActLoadPaper(w.ActLoadPaper),
          ActSavePaper(w.ActSavePaper), ActViewPaperConfig(w.ActViewPaperConfig),
          ActViewOri(w.ActViewOri), ActCallBack(w.ActCallBack), ActSymbolX(w.ActSymbolX),
          ActSymbolTick(w.ActSymbolTick), ActSymbolLine(w.ActSymbolLine), ActPutBox(w.ActPutBox),
          ActPutEllipse(w.ActPutEllipse), ActPutText(w.ActPutText), ActSetAllZero(w.ActSetAllZero),
          ActSetFullMark(w.ActSetFullMark), ActSizeWidth(w.ActSizeWidth),
          ActSizeHeight(w.ActSizeHeight), ActSize100(w.ActSize100), ActSize50(w.ActSize50),
          ActSize150(w.ActSize150), ActSize200(w.ActSize200), ActSizeToSmall(w.ActSizeToSmall),
          ActSizeToLarge(w.ActSizeToLarge), ActExitSystem(w.ActExitSystem),
          ActStaticUser(w.ActStaticUser), ActChangePassword(w.ActChangePassword),
          ActUndo(w.ActUndo), ActRedo(w.ActRedo), PageSheets(w.PageSheets),
          HistRecords(w.HistRecords), DrawToolArmed(w.DrawToolArmed), PaperLoaded(w.PaperLoaded),
          LineCount(w.LineCount), BoxCount(w.BoxCount), EllipseCount(w.EllipseCount),
          PageViews(w.PageViews), ScoreMenuItems(w.ScoreMenuItems), ScoreEdits(w.ScoreEdits),
          ScoreLabels(w.ScoreLabels), FrmStaticUser(w.FrmStaticUser),
          FrmChangePassword(w.FrmChangePassword), FrmOriPaper(w.FrmOriPaper) {}

    // Reaches members beyond the listed fields, such as m_journal for flushJournal().
    TFrmMainWindow& window;

    // Returns once the journal of the open paper is on the disk (the window
    // writes it on a thread of its own).
    void flushJournal() const { window.m_journal->flush(); }

    // Controls.
    QComboBox* const& ComboBoxCallBackNumber;
    QComboBox* const& ComboBoxException;
    QComboBox* const& ComboBoxText;
    // The main answer view, whose layer() holds the placed marks and score texts.
    imaging::ImageView* const& ViewImageEnVect;
    QWidget* const& pnlGroupBar;
    QLabel* const& ScorePanel;
    QGroupBox* const& GroupBox2;
    HistoryGrid* const& StringGridHist;
    QGroupBox* const& GroupBoxInputEdits;
    // The call-back checks read this view's image as the thumbnail of the answer page.
    imaging::ImageView* const& MyImageEnView;
    QLabel* const& LabelTeacher;
    QLabel* const& LabelPermission;
    QLabel* const& LabelStatus;
    QLabel* const& LabelLineCount;
    QLabel* const& LabelBoxCount;
    QLabel* const& LabelEllipseCount;
    QTabWidget* const& WorkPageControl;
    QMenu* const& PopupMenu;

    // Commands.
    const QList<QAction*>& ActionListView;
    QAction* const& ActLoadPaper;
    QAction* const& ActSavePaper;
    QAction* const& ActViewPaperConfig;
    QAction* const& ActViewOri;
    QAction* const& ActCallBack;
    QAction* const& ActSymbolX;
    QAction* const& ActSymbolTick;
    QAction* const& ActSymbolLine;
    QAction* const& ActPutBox;
    QAction* const& ActPutEllipse;
    QAction* const& ActPutText;
    QAction* const& ActSetAllZero;
    QAction* const& ActSetFullMark;
    QAction* const& ActSizeWidth;
    QAction* const& ActSizeHeight;
    QAction* const& ActSize100;
    QAction* const& ActSize50;
    QAction* const& ActSize150;
    QAction* const& ActSize200;
    QAction* const& ActSizeToSmall;
    QAction* const& ActSizeToLarge;
    QAction* const& ActExitSystem;
    QAction* const& ActStaticUser;
    QAction* const& ActChangePassword;
    QAction* const& ActUndo;
    QAction* const& ActRedo;

    // Marking state.
    const QList<QWidget*>& PageSheets;
    const QList<THist>& HistRecords;
    // Set while a placing tool such as ActPutBox waits for a click; a call-back is expected to
    // clear it.
    const bool& DrawToolArmed;
    // The main loaded/not-loaded flag the fixture asserts on after F5 and call-backs.
    const bool& PaperLoaded;
    const qint32& LineCount;
    const qint32& BoxCount;
    const qint32& EllipseCount;
    // One view per page sheet, checked to be blank after a call-back finds no paper.
    const QList<imaging::ImageView*>& PageViews;
    const QList<QAction*>& ScoreMenuItems;
    // One edit per sub-question, in the order of the question's sub-questions; index 0 is the
    // first.
    const QList<QLineEdit*>& ScoreEdits;
    const QList<QLabel*>& ScoreLabels;
    // A QPointer, so these read null once the dialog object is deleted.
    const QPointer<QDialog>& FrmStaticUser;
    const QPointer<QDialog>& FrmChangePassword;
    const QPointer<QDialog>& FrmOriPaper;
};
