#include "MsgBoxPop.h"

#include "CProgramLauncher.h"
#include "CPublicConfig.h"
#include "NoticeSlide.h"
#include "PictureFiles.h"
#include "tressic/Tressic.h"
#include "ui_MsgBoxPop.h"
#include "win32/Process.h"
#include "win32/Screen.h"
#include "win32/ScreenScale.h"
#include "suite/FileNameLines.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyleOption>
#include <QTimer>
#include <QtMath>

namespace {

MsgBoxPop *g_instance = nullptr;

// The hidden notice waits here, at the right edge of the screen.
constexpr int kWaitingInset = 10;
// The name box holds two lines; the document's own measure may take a little
// more width than the font's.
constexpr int kNameLines = 2;
constexpr int kNameSlack = 2;

QString Viewer(int kind)
{
    const QString appDir = QString::fromStdString(win32::GetAppDir());
    return appDir +
           (kind == MsgBoxPop::kPicture ? QStringLiteral("/Imvara/Imvara") : QStringLiteral("/Players/Morvane"));
}

} // namespace

MsgBoxPop *MsgBoxPop::GetInstance()
{
    if (!g_instance)
        g_instance = new MsgBoxPop;
    return g_instance;
}

void MsgBoxPop::ReleaseInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

MsgBoxPop::MsgBoxPop()
    : QWidget(nullptr), m_pHideTimer(new QTimer(this)), ui(new Ui::MsgBoxPop), m_defaultLauncher(new CProgramLauncher),
      m_pLauncher(m_defaultLauncher.get())
{
    ui->setupUi(this);
    // The notice takes the sizes it is given (95 or 122 high, 0 wide while it
    // waits), whatever its rows would ask for; the rows are sized to fit
    // those heights: close 24, picture or two name lines and the buttons 58,
    // 6 below them, 5 at the bottom; the pager row's spacers ask for no
    // height, so the hidden pager takes none.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // Two lines of the name within the name box's 40 px.
    ui->m_fileNameLab->document()->setDocumentMargin(1);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CoverWindow);
    connect(m_pHideTimer, &QTimer::timeout, this, &MsgBoxPop::MsgShowTimeout);
    connect(ui->m_showNextBtn, &QToolButton::clicked, this, &MsgBoxPop::OnSngTurnBtnClicked);
    connect(ui->m_shwoLastBtn, &QToolButton::clicked, this, &MsgBoxPop::OnSngTurnBtnClicked);
    connect(ui->m_closeBtn, &QToolButton::clicked, this, &MsgBoxPop::MsgShowTimeout);
    connect(ui->m_openFileBtn, &QToolButton::clicked, this, &MsgBoxPop::OnSgnOpenFileBtnClicked);
    connect(ui->m_openFilePatnBtn, &QToolButton::clicked, this, &MsgBoxPop::OnSgnOpenFileBtnClicked);
    ui->m_fileNameLab->adjustSize();
    ui->m_fileNameLab->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The name's lines are its own: no wrapping elsewhere.
    ui->m_fileNameLab->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->m_fileNameLab->setLineWrapMode(QTextEdit::NoWrap);
    resize(0, kHeight);
    MoveToWaitingPlace();
    ui->m_closeBtn->setToolTip(tr("close"));
    CPublicConfig::GetInstance()->AddImageFormatsLibraryPath();
}

MsgBoxPop::~MsgBoxPop() = default;

void MsgBoxPop::SetLauncher(CProgramLauncher *launcher)
{
    m_pLauncher = launcher ? launcher : m_defaultLauncher.get();
}

void MsgBoxPop::MoveToWaitingPlace()
{
    move(win32::GetSystemMetrics(win32::SM_CXSCREEN) - kWaitingInset,
         win32::GetSystemMetrics(win32::SM_CYSCREEN) - height() - notice::kBottomGap);
}

void MsgBoxPop::ShowNotice(int kind, const QString &folder, const QString &fileName)
{
    if (folder.isEmpty())
        return;
    const stMsgBoxFile file{kind, folder, fileName, fileName};
    const bool starting = !isVisible();
    if (starting)
        m_listFiles.clear();
    else
        m_pHideTimer->stop();
    m_listFiles.append(file);
    SetPagingVisible(m_listFiles.size() >= 2);
    if (starting) {
        m_iCurIndex = 1;
        ShowCurrentFile();
        show();
        DynamicHide();
    }
    raise();
    m_pHideTimer->start(kShowMs);
}

void MsgBoxPop::SetPagingVisible(bool on)
{
    const std::initializer_list<QWidget *> pager = {ui->m_line, ui->m_showStateLab, ui->m_shwoLastBtn,
                                                    ui->m_showNextBtn};
    // A file that arrives during the slide-in: the slide would go on with the
    // height without the pager and leave the pager over the name.
    if (IsSliding()) {
        const int newHeight = on ? kPagedHeight : kHeight;
        QRect from = m_slide->startValue().toRect();
        from.setTop(from.bottom() + 1 - newHeight);
        const QRect to = SlideEnd(newHeight);
        m_slide->setStartValue(from);
        m_slide->setEndValue(to);
    }
    if (!on) {
        for (QWidget *widget : pager)
            widget->hide();
        resize(notice::kWidth, kHeight);
        return;
    }
    resize(notice::kWidth, kPagedHeight);
    for (QWidget *widget : pager)
        widget->show();
    ui->m_showStateLab->setText(QStringLiteral("%1/%2").arg(m_iCurIndex).arg(m_listFiles.size()));
    move(win32::GetSystemMetrics(win32::SM_CXSCREEN) - width() - 10,
         win32::GetSystemMetrics(win32::SM_CYSCREEN) - height() - notice::kBottomGap);
}

void MsgBoxPop::ShowCurrentFile()
{
    // Paging past either end only clamps the index; the shown file stays.
    if (m_iCurIndex <= 0) {
        m_iCurIndex = 1;
        return;
    }
    if (m_iCurIndex > m_listFiles.size()) {
        m_iCurIndex = m_listFiles.size();
        return;
    }
    ui->m_showStateLab->setText(QStringLiteral("%1/%2").arg(m_iCurIndex).arg(m_listFiles.size()));
    const stMsgBoxFile &file = m_listFiles.at(m_iCurIndex - 1);
    // Two lines broken only between the name's parts, so the time stays
    // whole; a longer name is elided in its middle, whole in the tip.
    QTextBrowser *name = ui->m_fileNameLab;
    const int margin = qCeil(name->document()->documentMargin());
    bool whole = true;
    name->setPlainText(suite::FileNameLines(file.fileName, QFontMetrics(name->font()),
                                            name->width() - 2 * margin - kNameSlack, kNameLines, &whole));
    name->setToolTip(whole ? QString() : file.fileName);
    const QString path = file.folder + QLatin1Char('/') + file.fileName;
    QPixmap picture;
    if (file.kind == kPicture) {
        m_strCurFile = path;
        picture.load(path);
    } else {
        picture.load(file.thumbnail);
    }
    if (!picture.isNull())
        picture = picture.scaled(ui->m_showPicLab->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ui->m_showPicLab->setPixmap(picture);
}

void MsgBoxPop::DynamicHide()
{
    setMaximumWidth(notice::kWidth);
    // Owned by the box too: one that is closed mid-slide takes it along.
    m_slide = new QPropertyAnimation(this, "geometry", this);
    m_slide->setStartValue(geometry());
    m_slide->setEndValue(SlideEnd(height()));
    m_slide->setDuration(kSlideMs);
    m_slide->start(QAbstractAnimation::DeleteWhenStopped);
}

bool MsgBoxPop::IsSliding() const
{
    return m_slide && m_slide->state() == QAbstractAnimation::Running;
}

QRect MsgBoxPop::SlideEnd(int height) const
{
    win32::HDC dc = win32::GetDC(nullptr);
    const int horzRes = win32::GetDeviceCaps(dc, win32::HORZRES);
    const int vertRes = win32::GetDeviceCaps(dc, win32::VERTRES);
    const double scale = win32::ScreenScaleFromDpi(win32::GetDeviceCaps(dc, win32::LOGPIXELSX),
                                                   win32::GetDeviceCaps(dc, win32::LOGPIXELSY));
    win32::ReleaseDC(nullptr, dc);
    TRESSIC_LOGF(TRESSIC_DEBUG, "vorla", "client_width= %d, client_height= %d", horzRes, vertRes);
    TRESSIC_LOGF(TRESSIC_DEBUG, "vorla", "dpi scale= %f", scale);
    return notice::SlideEndGeometry(scale, horzRes, win32::GetSystemMetrics(win32::SM_CXSCREEN),
                                    win32::GetSystemMetrics(win32::SM_CYSCREEN), height);
}

void MsgBoxPop::MsgShowTimeout()
{
    // A slide still running would pull the hidden notice back out.
    if (m_slide)
        m_slide->stop();
    close();
    m_pHideTimer->stop();
    resize(0, kWaitingHeight);
    MoveToWaitingPlace();
}

void MsgBoxPop::OnSngTurnBtnClicked()
{
    if (sender() == ui->m_shwoLastBtn)
        --m_iCurIndex;
    else
        ++m_iCurIndex;
    ShowCurrentFile();
}

void MsgBoxPop::OnSgnOpenFileBtnClicked()
{
    QObject *button = sender();
    if (!button || m_iCurIndex < 1 || m_iCurIndex > m_listFiles.size())
        return;
    const stMsgBoxFile &file = m_listFiles.at(m_iCurIndex - 1);
    if (button == ui->m_openFileBtn)
        OpenCurrentFile(file);
    else if (button == ui->m_openFilePatnBtn)
        m_pLauncher->OpenLocal(file.folder);
}

void MsgBoxPop::OpenCurrentFile(const stMsgBoxFile &file)
{
    const QString path = QDir::toNativeSeparators(file.folder + QLatin1Char('/') + file.fileName);
    const QString viewer = Viewer(file.kind);
    if (QFileInfo(viewer).isFile()) {
        const QString folder = QFileInfo(viewer).absolutePath();
        m_pLauncher->Start(QDir::toNativeSeparators(viewer), {path}, folder);
    } else {
        m_pLauncher->OpenLocal(path);
    }
}

void MsgBoxPop::enterEvent(QEvent *event)
{
    m_pHideTimer->stop();
    QWidget::enterEvent(event);
}

void MsgBoxPop::leaveEvent(QEvent *event)
{
    m_pHideTimer->start(kShowMs);
    QWidget::leaveEvent(event);
}

void MsgBoxPop::paintEvent(QPaintEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}
