/*
 * Shows dark notices at the bottom-right of a screen. A notice holds either a text, or a file's
 * picture and name with a button that opens the file's folder, and a page bar appears once several
 * tips are stacked. Two shared instances exist, each held in a function-local QPointer and rebuilt
 * after destruction: one for stacked tips that close themselves after g_autoCloseMs, and one for a
 * single tip with no timer. Each tip passes through SetTextandPic, which picks the layout by tip
 * type, while SetFileName and FitFileName break a file name into lines that fit the text area and
 * refit it on every viewport resize. PlaceAtCorner keeps the notice at a screen corner and runs
 * again when a watched window moves or resizes.
 */
#include "pellix/dialogs/CInfoDlg.h"

#include "pellix/dialogs/CFileLocator.h"
#include "pellix/foundation/CIconFontLoader.h"
#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/CTextBrowser.h"
#include "pellix/foundation/CToolButton.h"
#include "pellix/foundation/Utility.h"
#include "suite/FileNameLines.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QScrollBar>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QtMath>

#include <algorithm>

namespace Pellix {

namespace {

// Milliseconds a stacked notice waits before OnClose runs; SetAutoCloseInterval changes it for
// every notice.
int g_autoCloseMs = 3000;

// %1 is replaced by each button's object name, so each copy of these rules styles that one button
// only.
const char kPageButtonSheet[] =
    "#%1\n{\n\tborder: none;\n\tbackground: transparent;\n\tcolor: #cccccc\n}\n"
    "#%1:hover\n{\n    border: none;\n\tbackground : transparent;\n    color : white\n}\n"
    "#%1:disabled\n{\n    border: none;\n\tbackground : transparent;\n    color : #666666\n}\n\n";

CPushButton* MakePageButton(QWidget* parent, const char* name, int width, bool iconSize)
{
    auto* button = new CPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(width, 24);
    // Only the first-page and last-page buttons get a 24 x 24 icon size.
    if (iconSize) {
        button->setIconSize(QSize(24, 24));
    }
    button->setStyleSheet(QString::fromLatin1(kPageButtonSheet).arg(QLatin1String(name)));
    return button;
}

// Room the document's own measure may take beyond the font's.
constexpr int kWidthSlack = 2;

}  // namespace

// The form "CUiSnapshotInfoWnd", built in code; object names are the ones the
// host's style sheets address.
struct CInfoDlg::Ui {
    CToolButton* m_pCloseBtn = nullptr;
    CFrame* m_pPicFrame = nullptr;
    CLabel* m_pLabelPic = nullptr;
    CTextBrowser* m_pLabelPath = nullptr;
    CToolButton* m_pEditBtn = nullptr;
    CToolButton* m_pOpenBtn = nullptr;
    CFrame* widget = nullptr;
    CPushButton* pHomePageBtn = nullptr;
    CPushButton* pPreviousBtn = nullptr;
    CLabel* m_pLabelPage = nullptr;
    CPushButton* pNextBtn = nullptr;
    CPushButton* pLastPageBtn = nullptr;

    void setupUi(CFrame* root)
    {
        if (root->objectName().isEmpty()) {
            root->setObjectName(QStringLiteral("CUiSnapshotInfoWnd"));
        }
        root->resize(240, 155);
        root->setMinimumSize(240, 110);
        root->setWindowTitle(QStringLiteral("Form"));
        // Qt's style sheets only know the colour function in lower case.
        root->setStyleSheet(
            QStringLiteral("Pellix--CInfoDlg#CUiSnapshotInfoWnd\n{\n\tbackground: rgb(31,31,31); \n}\n"));
        // grid6 stacks four rows: close button, picture and text, an expanding filler, and the
        // page bar.
        auto* grid6 = new QGridLayout(root);
        grid6->setObjectName(QStringLiteral("gridLayout_6"));
        grid6->setVerticalSpacing(2);
        grid6->setContentsMargins(0, 0, 0, 0);

        // Row 0: close button at the right.
        auto* grid = new QGridLayout();
        grid->setObjectName(QStringLiteral("gridLayout"));
        grid->setSpacing(0);
        const QMargins def = grid->contentsMargins();
        grid->setContentsMargins(def.left(), 0, 5, 0);
        grid->addItem(new QSpacerItem(758, 28, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
        m_pCloseBtn = new CToolButton(root);
        m_pCloseBtn->setObjectName(QStringLiteral("m_pCloseBtn"));
        m_pCloseBtn->setFixedSize(45, 24);
        m_pCloseBtn->setIconSize(QSize(24, 24));
        m_pCloseBtn->setStyleSheet(QStringLiteral(
            // The notice is dark: the glyph rests light, as the page buttons do.
            "#m_pCloseBtn\n{\n    border: none;\n\tbackground : transparent;\n\tcolor: #cccccc\n}\n\n"
            "#m_pCloseBtn:hover\n{\n    border: none;\n\tbackground : transparent;\n    color : white\n}\n"));
        grid->addWidget(m_pCloseBtn, 0, 1);
        grid6->addLayout(grid, 0, 0);

        // Row 1: picture at the left, text and buttons at the right.
        auto* frame = new CFrame(root);
        frame->setObjectName(QStringLiteral("frame"));
        frame->setFrameShape(QFrame::NoFrame);
        frame->setFrameShadow(QFrame::Plain);
        frame->setLineWidth(0);
        auto* grid5 = new QGridLayout(frame);
        grid5->setObjectName(QStringLiteral("gridLayout_5"));
        grid5->setSpacing(0);
        grid5->setContentsMargins(0, 0, 0, 0);

        m_pPicFrame = new CFrame(frame);
        m_pPicFrame->setObjectName(QStringLiteral("m_pPicFrame"));
        m_pPicFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_pPicFrame->setFrameShape(QFrame::NoFrame);
        m_pPicFrame->setFrameShadow(QFrame::Raised);
        auto* grid3 = new QGridLayout(m_pPicFrame);
        grid3->setObjectName(QStringLiteral("gridLayout_3"));
        grid3->setContentsMargins(18, 0, 18, 10);
        m_pLabelPic = new CLabel(m_pPicFrame);
        m_pLabelPic->setObjectName(QStringLiteral("m_pLabelPic"));
        // Scaled contents stretch any picture to the fixed 84 x 64 label, whatever the picture's
        // own size.
        m_pLabelPic->setFixedSize(84, 64);
        m_pLabelPic->setFrameShape(QFrame::NoFrame);
        m_pLabelPic->setLineWidth(0);
        m_pLabelPic->setScaledContents(true);
        grid3->addWidget(m_pLabelPic, 0, 0);
        grid3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
        grid5->addWidget(m_pPicFrame, 0, 0);

        auto* frame4 = new CFrame(frame);
        frame4->setObjectName(QStringLiteral("frame_4"));
        frame4->setFrameShape(QFrame::NoFrame);
        frame4->setFrameShadow(QFrame::Raised);
        auto* grid2 = new QGridLayout(frame4);
        grid2->setObjectName(QStringLiteral("gridLayout_2"));
        grid2->setVerticalSpacing(0);
        grid2->setContentsMargins(0, 0, 0, 0);
        m_pLabelPath = new CTextBrowser(frame4);
        m_pLabelPath->setObjectName(QStringLiteral("m_pLabelPath"));
        m_pLabelPath->setMinimumSize(100, 20);
        m_pLabelPath->setFocusPolicy(Qt::NoFocus);
        m_pLabelPath->setFrameShape(QFrame::NoFrame);
        // The notice only shows what it is given: a link in a tip opens nothing.
        m_pLabelPath->setOpenLinks(false);
        m_pLabelPath->setOpenExternalLinks(false);
        QFont font(QStringLiteral("SimSun"));
        font.setPointSize(9);
        m_pLabelPath->document()->setDefaultFont(font);
        m_pLabelPath->setStyleSheet(QStringLiteral(
            "QTextBrowser#m_pLabelPath\n{\n\tbackground: rgb(31, 31, 31);\n\tcolor: rgb(255, 255, 255);\n}\n"
            "QScrollBar:vertical\n{\n\tbackground: rgb(31, 31, 31);\n}\n"
            "QScrollBar::handle:vertical\n{\n\tbackground-color: rgb(255, 255, 255);\n\tmargin:0px 5px 0px 5px; \n"
            "\tborder-radius: 2px;\n}\n"
            "QScrollBar::add-line:vertical,\nQScrollBar::sub-line:vertical,\nQScrollBar::up-arrow:vertical,\n"
            "QScrollBar::down-arrow:vertical\n{\n     width: 0px; \n\t height: 0px;\n\t border: none;\n}\n"
            "QScrollBar::add-page:vertical, \nQScrollBar::sub-page:vertical\n{\n     background: rgb(31, 31, "
            "31);\n}\n"));
        grid2->addWidget(m_pLabelPath, 0, 0);
        m_pEditBtn = new CToolButton(frame4);
        m_pEditBtn->setObjectName(QStringLiteral("m_pEditBtn"));
        m_pEditBtn->setFixedHeight(24);
        m_pEditBtn->setCursor(Qt::PointingHandCursor);
        m_pEditBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_pEditBtn->setStyleSheet(QStringLiteral(
            "#m_pEditBtn\n{\n    border: none;\n\tcolor: rgb(0, 150, 255);\n\tbackground : transparent;\n}\n"));
        grid2->addWidget(m_pEditBtn, 1, 0);
        m_pOpenBtn = new CToolButton(frame4);
        m_pOpenBtn->setObjectName(QStringLiteral("m_pOpenBtn"));
        m_pOpenBtn->setFixedHeight(24);
        m_pOpenBtn->setCursor(Qt::PointingHandCursor);
        m_pOpenBtn->setLayoutDirection(Qt::LeftToRight);
        m_pOpenBtn->setCheckable(false);
        m_pOpenBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_pOpenBtn->setStyleSheet(QStringLiteral(
            "#m_pOpenBtn\n{\n    border: none;\n\tcolor: rgb(255, 255, 255);\n\tbackground : transparent;\n}\n"));
        grid2->addWidget(m_pOpenBtn, 2, 0);
        grid5->addWidget(frame4, 0, 1);
        grid6->addWidget(frame, 1, 0);

        // Row 2: filler.
        grid6->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);

        // Row 3: the page bar.
        widget = new CFrame(root);
        widget->setObjectName(QStringLiteral("widget"));
        widget->setFixedHeight(28);
        widget->setStyleSheet(QStringLiteral("background: rgb(51,51,51);\n\n"));
        widget->setFrameShape(QFrame::NoFrame);
        widget->setFrameShadow(QFrame::Raised);
        auto* grid4 = new QGridLayout(widget);
        grid4->setObjectName(QStringLiteral("gridLayout_4"));
        grid4->setHorizontalSpacing(10);
        grid4->setContentsMargins(0, 0, 0, 0);
        // The two expanding spacers at columns 0 and 6 centre the page buttons and the page label.
        grid4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
        pHomePageBtn = MakePageButton(widget, "pHomePageBtn", 40, true);
        grid4->addWidget(pHomePageBtn, 0, 1);
        pPreviousBtn = MakePageButton(widget, "pPreviousBtn", 50, false);
        grid4->addWidget(pPreviousBtn, 0, 2);
        m_pLabelPage = new CLabel(widget);
        m_pLabelPage->setObjectName(QStringLiteral("m_pLabelPage"));
        m_pLabelPage->setFixedWidth(40);
        m_pLabelPage->setMaximumHeight(25);
        m_pLabelPage->setAlignment(Qt::AlignCenter);
        m_pLabelPage->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));
        m_pLabelPage->setText(QStringLiteral("1/1"));
        grid4->addWidget(m_pLabelPage, 0, 3);
        pNextBtn = MakePageButton(widget, "pNextBtn", 50, false);
        grid4->addWidget(pNextBtn, 0, 4);
        pLastPageBtn = MakePageButton(widget, "pLastPageBtn", 40, true);
        grid4->addWidget(pLastPageBtn, 0, 5);
        grid4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 6);
        grid6->addWidget(widget, 3, 0);

        m_pEditBtn->setText(QCoreApplication::translate("CUiSnapshotInfoWnd", "Edit..."));
        m_pOpenBtn->setText(QCoreApplication::translate("CUiSnapshotInfoWnd", "Open Folder..."));
        pHomePageBtn->setText(QCoreApplication::translate("CUiSnapshotInfoWnd", "首页"));
        pPreviousBtn->setText(QCoreApplication::translate("CUiSnapshotInfoWnd", "上一页"));
        pNextBtn->setText(QCoreApplication::translate("CUiSnapshotInfoWnd", "下一页"));
        pLastPageBtn->setText(QCoreApplication::translate("CUiSnapshotInfoWnd", "尾页"));
    }
};

CInfoDlg::CInfoDlg(QWidget* parent)
    : CFrame(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint), m_pUi(new Ui)
{
    m_pUi->setupUi(this);

    CIconFontLoader& icons = CIconFontLoader::Instance();
    icons.SetIcon(m_pUi->m_pCloseBtn, QChar(0xE6E7), tr("Close"), true);
    icons.SetIcon(m_pUi->pHomePageBtn, QChar(0xE64E), QStringLiteral("首页"), true);
    icons.SetIcon(m_pUi->pPreviousBtn, QChar(0xE64F), QStringLiteral("上一页"), true);
    icons.SetIcon(m_pUi->pNextBtn, QChar(0xE650), QStringLiteral("下一页"), true);
    icons.SetIcon(m_pUi->pLastPageBtn, QChar(0xE651), QStringLiteral("尾页"), true);

    // Starts as a single-tip notice: 312 x 112, with no picture, no page bar, and every page
    // button disabled until a second tip arrives.
    setFixedSize(312, 112);
    SetPixLabelVisible(false);
    SetPageFrameVisible(false);
    m_pUi->pHomePageBtn->setEnabled(false);
    m_pUi->pPreviousBtn->setEnabled(false);
    m_pUi->pNextBtn->setEnabled(false);
    m_pUi->pLastPageBtn->setEnabled(false);

    m_pCloseTimer = new QTimer(this);
    // Single shot: each expiry calls OnClose once, and OnClose either closes the notice or starts
    // the timer again.
    m_pCloseTimer->setSingleShot(true);
    m_pCloseTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pCloseTimer, &QTimer::timeout, this, &CInfoDlg::OnClose);
    connect(m_pUi->m_pCloseBtn, &QAbstractButton::clicked, this, &CInfoDlg::OnCloseClicked);
    // Queued: ReStartTime only posts a request, and the timer starts when the event loop delivers
    // it to OnReStartTime.
    connect(this, &CInfoDlg::SignalReStartTime, this, &CInfoDlg::OnReStartTime, Qt::QueuedConnection);
    connect(m_pUi->pHomePageBtn, &QAbstractButton::clicked, this, &CInfoDlg::OnHomePageClicked);
    connect(m_pUi->pPreviousBtn, &QAbstractButton::clicked, this, &CInfoDlg::OnPreviousBtnClicked);
    connect(m_pUi->pNextBtn, &QAbstractButton::clicked, this, &CInfoDlg::OnNextBtnClicked);
    connect(m_pUi->pLastPageBtn, &QAbstractButton::clicked, this, &CInfoDlg::OnLastPageBtnClicked);
    connect(this, &CInfoDlg::SignalPageChanged, this, &CInfoDlg::OnPageChanged);
    connect(m_pUi->m_pOpenBtn, &QAbstractButton::clicked, this, &CInfoDlg::OnOpenBtnClicked);
    connect(m_pUi->m_pEditBtn, &QAbstractButton::clicked, this, &CInfoDlg::OnEditPlayBtnClicked);
    // A file name is fitted again whenever its area changes size.
    m_pUi->m_pLabelPath->viewport()->installEventFilter(this);
}

CInfoDlg::~CInfoDlg()
{
    // Only a followed window that still exists is reached here, since OnFollowWindowDestroyed
    // nulls the pointer when the window goes first.
    if (m_pFollowWindow) {
        m_pFollowWindow->removeEventFilter(this);
    }
}

namespace {
QPointer<CInfoDlg>& ProcessNotice()
{
    static QPointer<CInfoDlg> s_notice;
    return s_notice;
}
QPointer<CInfoDlg>& OnceNotice()
{
    static QPointer<CInfoDlg> s_notice;
    return s_notice;
}
// Empty by default; once set, each stacked tip that reaches the end of
// ShowInformationAtScreenRightBottom_V3 is passed to it, and the notice is reset at once.
CInfoDlg::TipRecorder& TipRecorderForTest()
{
    static CInfoDlg::TipRecorder s_recorder;
    return s_recorder;
}
}  // namespace

void CInfoDlg::SetTipRecorderForTest(TipRecorder recorder) { TipRecorderForTest() = std::move(recorder); }

// Null before the first stacked tip and again after that notice is destroyed.
CInfoDlg* CInfoDlg::CurrentNotice() { return ProcessNotice().data(); }

CInfoDlg* CInfoDlg::CurrentOnceNotice() { return OnceNotice().data(); }

// Zero or negative values fall back to 3000, so SetAutoCloseInterval(0) and
// SetAutoCloseInterval(-5) both give 3000 ms.
void CInfoDlg::SetAutoCloseInterval(int ms) { g_autoCloseMs = ms > 0 ? ms : 3000; }

int CInfoDlg::AutoCloseInterval() { return g_autoCloseMs; }

void CInfoDlg::ShowInformationAtScreenRightBottom_V3(struInfoTipsData& tip)
{
    QPointer<CInfoDlg>& notice = ProcessNotice();
    if (!notice) {
        notice = new CInfoDlg(nullptr);
        notice->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    }
    CInfoDlg* dlg = notice.data();
    // A follow widget places the notice through SetFollowWindow. Without one, a notice that has
    // never been placed goes to the primary screen's corner, and later tips leave it where it is.
    if (!dlg->m_pAnchorScreen && !tip.pFollowWidget) {
        // Never placed yet: start in the primary screen's corner rather than
        // wherever the window system puts a new window.
        dlg->PlaceAtCorner(nullptr);
    }
    dlg->SetFollowWindow(tip.pFollowWidget, tip.bFollowFlag);
    dlg->show();
    // The new tip is displayed and page 1 selected before the list is touched, because the list
    // keeps the newest tip first.
    dlg->SetTextandPic(tip);
    dlg->m_iCurrentPage = 1;

    if (dlg->m_listTips.isEmpty()) {
        dlg->SetPageFrameVisible(false);
        dlg->m_iPageCount = 1;
        dlg->m_listTips.append(tip);
        dlg->show();
    } else {
        const struInfoTipsData& newest = dlg->m_listTips.first();
        // A tip equal to the newest one in text, mark and type is dropped: no page is added, the
        // timer is not restarted and the recorder is not called.
        if (newest.strInfo == tip.strInfo && newest.bMark == tip.bMark && newest.iType == tip.iType) {
            return;
        }
        dlg->SetPageFrameVisible(true);
        dlg->show();
        // Prepending makes the new tip page 1. With two tips stored, a third gives a page count of
        // 3 and the label "1/3", with first and previous disabled and next and last enabled.
        dlg->m_listTips.prepend(tip);
        dlg->m_pUi->pHomePageBtn->setEnabled(false);
        dlg->m_pUi->pPreviousBtn->setEnabled(false);
        dlg->m_pUi->pNextBtn->setEnabled(true);
        dlg->m_pUi->pLastPageBtn->setEnabled(true);
        ++dlg->m_iPageCount;
        dlg->UpdatePageLabel();
    }
    // Every accepted tip restarts the full interval, so the timer closes the notice no earlier
    // than g_autoCloseMs after the last accepted tip.
    dlg->ReStartTime();
    if (const TipRecorder& recorder = TipRecorderForTest()) {
        recorder(tip);
        dlg->Reset();
    }
}

void CInfoDlg::ShowInformationOnce(struInfoTipsData& tip, bool show)
{
    QPointer<CInfoDlg>& notice = OnceNotice();
    // Hiding keeps the notice and its content, and a later call with show set reuses both.
    if (!show) {
        if (notice) {
            notice->hide();
        }
        return;
    }
    if (!notice) {
        notice = new CInfoDlg(nullptr);
        notice->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        // The filter is installed only when the notice is created, so a follow widget passed in
        // later calls is not watched for moves.
        if (tip.pFollowWidget) {
            tip.pFollowWidget->installEventFilter(notice.data());
        }
    }
    CInfoDlg* dlg = notice.data();
    // Placed on every call, at the follow widget's screen or at the primary screen when there is
    // none; this notice has no timer and stays until it is hidden or its close button is clicked.
    dlg->PlaceAtCorner(tip.pFollowWidget);
    dlg->SetPageFrameVisible(false);
    dlg->m_iPageCount = 1;
    dlg->m_iCurrentPage = 1;
    dlg->SetTextandPic(tip);
    dlg->show();
}

void CInfoDlg::PlaceAtCorner(const QWidget* reference)
{
    // Falls back to the primary screen when the reference is null or reports no screen; with no
    // screen at all, the notice is neither moved nor anchored.
    QScreen* screen = reference ? reference->screen() : nullptr;
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return;
    }
    // Remembered so SetPageFrameVisible can keep the bottom edge in place when the height changes.
    m_pAnchorScreen = screen;
    const QRect area = screen->availableGeometry();
    move(area.right() - width(), area.bottom() - height());
}

void CInfoDlg::SetFollowWindow(QWidget* widget, bool flag)
{
    // The flag is stored even when no widget is given.
    m_bFollowFlag = flag;
    if (!widget) {
        return;
    }
    QWidget* window = GetIndependentWindow(widget, nullptr);
    if (!window) {
        return;
    }
    PlaceAtCorner(window);
    // Moving to another window swaps both the event filter and the destroyed connection, so only
    // one followed window at a time repositions the notice.
    if (window != m_pFollowWindow) {
        if (m_pFollowWindow) {
            m_pFollowWindow->removeEventFilter(this);
            disconnect(m_pFollowWindow, &QObject::destroyed, this, &CInfoDlg::OnFollowWindowDestroyed);
        }
        m_pFollowWindow = window;
        m_pFollowWindow->installEventFilter(this);
        connect(m_pFollowWindow, &QObject::destroyed, this, &CInfoDlg::OnFollowWindowDestroyed);
    }
}

bool CInfoDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Resizes of the text viewport refit the file name; any other watched widget that moves or
    // resizes sends the notice to that widget's screen corner.
    if (watched == m_pUi->m_pLabelPath->viewport()) {
        if (event->type() == QEvent::Resize) {
            FitFileName();
        }
        return CFrame::eventFilter(watched, event);
    }
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched->isWidgetType()) {
        PlaceAtCorner(static_cast<QWidget*>(watched));
    }
    return CFrame::eventFilter(watched, event);
}

void CInfoDlg::SetTextandPic(struInfoTipsData& tip)
{
    // Lifts any earlier height cap on the text area before the new tip is laid out.
    m_pUi->m_pLabelPath->setMaximumHeight(16777215);
    const QString fileName = QFileInfo(tip.strInfo).fileName();
    // Every text goes in as plain text: tips and file names are never markup.
    switch (tip.iType) {
    // Type 0 is plain text only: there is no file name to fit, the cursor goes back to the
    // document start, the text wraps and scrolls, and the picture and open button are hidden.
    case 0:
        m_pUi->m_pEditBtn->hide();
        m_strVideoPath.clear();
        SetFileName(QString());
        m_pUi->m_pLabelPath->setTextCursor(QTextCursor(m_pUi->m_pLabelPath->document()));
        m_pUi->m_pLabelPath->setPlainText(tip.strInfo);
        SetPixLabelVisible(false);
        break;
    // Type 1 shows the file itself as the picture, or a built-in picture when nothing exists at
    // that path; the open button reveals that path.
    case 1:
        SetPixLabelVisible(true);
        m_pUi->m_pEditBtn->hide();
        m_strDisplayedPath = tip.strInfo;
        m_strVideoPath.clear();
        SetFileName(fileName);
        m_pUi->m_pLabelPic->setMinimumWidth(84);
        m_pUi->m_pLabelPic->setPixmap(QFileInfo::exists(tip.strInfo)
                                          ? QPixmap(tip.strInfo)
                                          : QPixmap(QStringLiteral(":images/Import/importStream.png")));
        break;
    // Type 2 is a video: the open button reveals the video, while the picture is a thumbnail named
    // by replacing the last ".mp4" with ".jpg", so "clips/a.mp4" shows "clips/a.jpg". A missing
    // thumbnail leaves the picture empty, and a path with no file-name part is shown whole.
    case 2: {
        SetPixLabelVisible(true);
        m_pUi->m_pEditBtn->hide();
        m_strVideoPath = tip.strInfo;
        QString thumb = tip.strInfo;
        const int at = thumb.lastIndexOf(QLatin1String(".mp4"));
        if (at >= 0) {
            thumb.replace(at, 4, QStringLiteral(".jpg"));
        }
        m_strDisplayedPath = thumb;
        SetFileName(fileName.isEmpty() ? tip.strInfo : fileName);
        m_pUi->m_pLabelPic->setMinimumWidth(84);
        m_pUi->m_pLabelPic->setPixmap(QFileInfo::exists(thumb) ? QPixmap(thumb) : QPixmap());
        break;
    }
    // Types 3 and 4 show fixed CSV and PDF pictures; a path with no file-name part keeps whatever
    // name was shown before.
    case 3:
    case 4:
        SetPixLabelVisible(true);
        m_pUi->m_pEditBtn->hide();
        m_strDisplayedPath = tip.strInfo;
        m_strVideoPath.clear();
        if (!fileName.isEmpty()) {
            SetFileName(fileName);
        }
        m_pUi->m_pLabelPic->setPixmap(QPixmap(tip.iType == 3 ? QStringLiteral(":/Public/BasicFrame/report_csv.svg")
                                                             : QStringLiteral(":/Public/BasicFrame/report_pdf.svg")));
        break;
    // Any other type changes nothing except lifting the height cap.
    default:
        break;
    }
}

void CInfoDlg::SetFileName(const QString& name)
{
    m_strFileName = name;
    CTextBrowser* text = m_pUi->m_pLabelPath;
    // A name has lines of its own: neither wrapped elsewhere nor scrolled.
    const Qt::ScrollBarPolicy bars = name.isEmpty() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    text->setVerticalScrollBarPolicy(bars);
    text->setHorizontalScrollBarPolicy(bars);
    text->setLineWrapMode(name.isEmpty() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    // Cleared here; FitFileName sets it again when the name does not fit.
    text->setToolTip(QString());
    FitFileName();
}

void CInfoDlg::FitFileName()
{
    // Only names set through SetFileName are fitted; plain-text tips are left as they are.
    if (m_strFileName.isEmpty()) {
        return;
    }
    CTextBrowser* text = m_pUi->m_pLabelPath;
    const QFontMetrics metrics(text->document()->defaultFont());
    const int margin = qCeil(text->document()->documentMargin());
    // With a 4 px document margin and a 200 x 40 px viewport, width is 200 - 8 - 2 = 190, and at
    // 12 px line spacing, lines is (40 - 8) / 12 = 2; a viewport shorter than one line still gets
    // 1.
    const int width = text->viewport()->width() - 2 * margin - kWidthSlack;
    const int lines = std::max(1, (text->viewport()->height() - 2 * margin) / metrics.lineSpacing());
    bool fits = true;
    const QString shown = suite::FileNameLines(m_strFileName, metrics, width, lines, &fits);
    // When fits comes back false, the full name becomes the tooltip.
    text->setToolTip(fits ? QString() : m_strFileName);
    // Text is only replaced when it changes, so a resize that yields the same lines leaves the
    // document alone.
    if (text->toPlainText() != shown) {
        text->setPlainText(shown);
    }
}

void CInfoDlg::ReStartTime() { emit SignalReStartTime(); }

void CInfoDlg::SetPixLabelVisible(bool visible)
{
    // The open button follows the picture's visibility, so it appears only for tips that show a
    // file.
    m_pUi->m_pPicFrame->setVisible(visible);
    m_pUi->m_pLabelPic->setVisible(visible);
    m_pUi->m_pOpenBtn->setVisible(visible);
}

void CInfoDlg::SetPageFrameVisible(bool visible)
{
    m_pUi->widget->setVisible(visible);
    // The page bar adds 28 px: the notice is 112 high without it and 140 with it, and an unchanged
    // size returns before any move.
    const QSize size(312, visible ? 140 : 112);
    if (size == this->size()) {
        return;
    }
    setFixedSize(size);
    // Growing by the page bar must not push the notice below the work area.
    if (m_pAnchorScreen) {
        const QRect area = m_pAnchorScreen->availableGeometry();
        move(area.right() - width(), area.bottom() - height());
    }
}

void CInfoDlg::Reset()
{
    // Leaves the stacked notice empty, so the next tip takes the single-tip branch again.
    m_listTips.clear();
    m_iPageCount = 0;
    m_iCurrentPage = 0;
    m_pCloseTimer->stop();
    hide();
}

void CInfoDlg::OnClose()
{
    // While the cursor is over the notice, it stays open and waits another full interval.
    if (rect().contains(mapFromGlobal(QCursor::pos()))) {
        ReStartTime();
        return;
    }
    Reset();
}

void CInfoDlg::OnCloseClicked() { Reset(); }

void CInfoDlg::OnReStartTime() { m_pCloseTimer->start(g_autoCloseMs); }

void CInfoDlg::OnHomePageClicked()
{
    m_iCurrentPage = 1;
    emit SignalPageChanged();
}

void CInfoDlg::OnPreviousBtnClicked()
{
    // The buttons are disabled at the ends of the range, and OnPageChanged checks the index before
    // reading the list.
    --m_iCurrentPage;
    emit SignalPageChanged();
}

void CInfoDlg::OnNextBtnClicked()
{
    ++m_iCurrentPage;
    emit SignalPageChanged();
}

void CInfoDlg::OnLastPageBtnClicked()
{
    m_iCurrentPage = m_iPageCount;
    emit SignalPageChanged();
}

void CInfoDlg::UpdatePageLabel()
{
    m_pUi->m_pLabelPage->setText(QStringLiteral("%1/%2").arg(m_iCurrentPage).arg(m_iPageCount));
}

void CInfoDlg::OnPageChanged()
{
    // Page 1 is the newest tip, so first and previous are off there, and next and last are off on
    // the oldest; with one page, all four are off.
    m_pUi->pHomePageBtn->setEnabled(m_iCurrentPage != 1);
    m_pUi->pPreviousBtn->setEnabled(m_iCurrentPage != 1);
    m_pUi->pNextBtn->setEnabled(m_iCurrentPage != m_iPageCount);
    m_pUi->pLastPageBtn->setEnabled(m_iCurrentPage != m_iPageCount);
    UpdatePageLabel();
    // An index outside the list leaves the shown tip unchanged instead of reading past m_listTips.
    if (m_iCurrentPage >= 1 && m_iCurrentPage <= m_listTips.size()) {
        SetTextandPic(m_listTips[m_iCurrentPage - 1]);
    }
}

void CInfoDlg::OnOpenBtnClicked()
{
    // The file manager is asked over its own interface; the path never
    // becomes part of a command line.
    CFileLocator::ShowInFolder(m_strVideoPath.isEmpty() ? m_strDisplayedPath : m_strVideoPath);
}

void CInfoDlg::OnEditPlayBtnClicked() {}

// Cleared so the destructor and SetFollowWindow never touch a destroyed window.
void CInfoDlg::OnFollowWindowDestroyed() { m_pFollowWindow = nullptr; }

}  // namespace Pellix
