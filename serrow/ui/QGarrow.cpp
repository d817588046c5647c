/*
 * A frameless popup message window with a title bar, an icon, wrapped text and two buttons, whose
 * message is switched in place by showMsgBox. The constructor builds the widgets in SetupUi,
 * resizes to 340x175, connects each button to its slot with queued connections and starts hidden.
 * ShowFailed and ShowNotInstalled reuse a kind's look and then overwrite the text with the
 * program's name. Only the ok button reaches sig_doReset, through doResetServer, which hides the
 * window first; cancle and close only close it. A mouse press anywhere on the window hands the
 * move to the window system.
 */
#include "QGarrow.h"

#include "CWindowDrag.h"
#include "SerrowResources.h"

#include "tressic/Tressic.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every log line of this window carries this module name; the log test filters on it.
const char *const kModule = "CVorla";

QFont FormFont(const char *family, int points)
{
    QFont f(QString::fromUtf8(family));
    f.setPointSize(points);
    return f;
}

QToolButton *ImageButton(QWidget *parent, const char *name, const char *image)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setMinimumSize(24, 24);
    b->setStyleSheet("border:none;");
    b->setIcon(QIcon(image));
    b->setIconSize(QSize(24, 24));
    return b;
}

} // namespace

QGarrow::QGarrow(QWidget *parent) : QWidget(parent)
{
    // Runs before SetupUi, which loads its icons and images from ":/" resource paths.
    InitSerrowResources();
    SetupUi();
    // Overrides the 481x223 that SetupUi sets, so the window always starts at 340x175.
    resize(340, 175);
    // Queued, so each slot runs only after the click returns to the event loop; a spy sees nothing
    // right after a synthetic click.
    connect(m_pMin, &QToolButton::clicked, this, &QGarrow::MyMin, Qt::QueuedConnection);
    connect(m_pClose, &QToolButton::clicked, this, &QGarrow::MyClose, Qt::QueuedConnection);
    connect(m_pOk, &QToolButton::clicked, this, &QGarrow::doResetServer, Qt::QueuedConnection);
    connect(m_pCancle, &QToolButton::clicked, this, &QWidget::close, Qt::QueuedConnection);
    // Popup together with frameless gives a borderless window that closes when the user clicks
    // elsewhere.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Popup);
    hide();
}

void QGarrow::SetupUi()
{
    setObjectName("Garrow");
    setWindowTitle(tr("Form"));
    resize(481, 223);
    setStyleSheet("border-color:#131517;border:2px;background-color:rgb(198, 198, 198);");

    auto *verticalLayout_3 = new QVBoxLayout(this);
    verticalLayout_3->setContentsMargins(1, 0, 1, 0);
    auto *verticalLayout = new QVBoxLayout();
    verticalLayout->setSpacing(0);
    verticalLayout_3->addLayout(verticalLayout);
    auto *verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setSpacing(0);
    verticalLayout_3->addLayout(verticalLayout_2);

    auto *widget = new QWidget(this);
    widget->setObjectName("widget");
    widget->setMinimumSize(175, 30);
    widget->setStyleSheet("background-color:#e96e3a;");
    auto *horizontalLayoutWidget = new QWidget(widget);
    horizontalLayoutWidget->setObjectName("horizontalLayoutWidget");
    // A fixed 341x32 strip inside the title widget, placed by hand rather than by the outer
    // layouts.
    horizontalLayoutWidget->setGeometry(0, 0, 341, 32);
    auto *horizontalLayout_4 = new QHBoxLayout(horizontalLayoutWidget);
    horizontalLayout_4->setSpacing(5);
    horizontalLayout_4->setContentsMargins(5, 1, 5, 1);
    auto *label = new QLabel(QString::fromUtf8("提示"), horizontalLayoutWidget);
    label->setObjectName("label");
    label->setFont(FormFont("新宋体", 12));
    label->setStyleSheet("color:#ffffff;");
    horizontalLayout_4->addWidget(label);
    horizontalLayout_4->addItem(new QSpacerItem(40, 30, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pMin = ImageButton(horizontalLayoutWidget, "min", ":/toolimage/res/mini.png");
    m_pClose = ImageButton(horizontalLayoutWidget, "close", ":/toolimage/res/close.png");
    horizontalLayout_4->addWidget(m_pMin);
    horizontalLayout_4->addWidget(m_pClose);
    // Kept hidden: a minimised popup could not be brought back.
    m_pMin->hide();

    auto *horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, -1, 0, -1);
    m_pMsgIcon = new QLabel(this);
    m_pMsgIcon->setObjectName("msgIcon");
    m_pMsgIcon->setStyleSheet("image: url(:/toolimage/res/Icon_tips.png);background-color:#ffffff;");
    m_pMessageInfo = new QLabel(QString::fromUtf8("确认要恢复吗？"), this);
    m_pMessageInfo->setObjectName("messageInfo");
    m_pMessageInfo->setFont(FormFont("新宋体", 11));
    // The orange of the title bar is too light for text on white.
    m_pMessageInfo->setStyleSheet("background-color:#ffffff;color:#b5441a;padding-right:12px;");
    m_pMessageInfo->setWordWrap(true);
    // With stretches 2 and 4, the icon takes a third of the row's width and the text two thirds.
    horizontalLayout_2->addWidget(m_pMsgIcon, 2);
    horizontalLayout_2->addWidget(m_pMessageInfo, 4);

    auto *horizontalLayout = new QHBoxLayout();
    horizontalLayout->setSpacing(5);
    horizontalLayout->setContentsMargins(-1, 5, 10, 5);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pOk = new QToolButton(this);
    m_pOk->setObjectName("ok");
    m_pOk->setMinimumSize(60, 32);
    m_pOk->setFont(FormFont("微软雅黑", 10));
    m_pOk->setStyleSheet("border:none;background-color:#e96e3a;color:#ffffff;");
    m_pOk->setText(QString::fromUtf8("确认"));
    m_pCancle = new QToolButton(this);
    m_pCancle->setObjectName("cancle");
    m_pCancle->setMinimumSize(64, 32);
    m_pCancle->setFont(FormFont("微软雅黑", 10));
    m_pCancle->setStyleSheet("border:none;background-color:rgb(227, 227, 227);color:#1a1a1a;");
    m_pCancle->setText(QString::fromUtf8("取消"));
    horizontalLayout->addWidget(m_pOk);
    horizontalLayout->addWidget(m_pCancle);

    // Stretches 1, 5 and 2 share the height between the title bar, the message and the buttons.
    verticalLayout_2->addWidget(widget, 1);
    verticalLayout_2->addLayout(horizontalLayout_2, 5);
    verticalLayout_2->addLayout(horizontalLayout, 2);
}

void QGarrow::showMsgBox(int kind, bool show)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "....showMsgBox...");
    // Visibility is set before the content; with show false the texts still change but the window
    // stays hidden. For a kind outside the four, only visibility changes and the previous content
    // stays.
    setVisible(show);
    if (kind == kConfirm) {
        m_pMsgIcon->setStyleSheet("image: url(:/toolimage/res/Icon_tips.png);background-color:#ffffff;");
        m_pMessageInfo->setText(QString::fromUtf8("当前视频将关闭，确认要一键修复吗？"));
        m_pOk->show();
        m_pCancle->setText(QString::fromUtf8("取消"));
    } else if (kind == kSuccess) {
        m_pMsgIcon->setStyleSheet("image: url(:/toolimage/res/Icon_success.png);background-color:#ffffff;");
        m_pMessageInfo->setText(QString::fromUtf8("修复成功，请刷新浏览器！"));
        m_pOk->hide();
        m_pCancle->setText(QString::fromUtf8("关闭"));
    } else if (kind == kFailed) {
        m_pMsgIcon->setStyleSheet("image: url(:/toolimage/res/Icon_tips.png);background-color:#ffffff;");
        m_pMessageInfo->setText(QString::fromUtf8("修复失败：程序未能启动，请稍后重试！"));
        m_pOk->hide();
        m_pCancle->setText(QString::fromUtf8("关闭"));
    } else if (kind == kNotInstalled) {
        m_pMsgIcon->setStyleSheet("image: url(:/toolimage/res/Icon_tips.png);background-color:#ffffff;");
        m_pMessageInfo->setText(QString::fromUtf8("程序未安装，\n无法一键修复！"));
        m_pOk->hide();
        m_pCancle->setText(QString::fromUtf8("关闭"));
    }
}

void QGarrow::ShowFailed(const QString &program)
{
    showMsgBox(kFailed, true);
    // Overwrites the fixed text that showMsgBox just set, so the program's name takes the place of
    // the generic word.
    m_pMessageInfo->setText(QString::fromUtf8("修复失败：%1 未能启动，请稍后重试！").arg(program));
}

void QGarrow::ShowNotInstalled(const QString &program)
{
    showMsgBox(kNotInstalled, true);
    m_pMessageInfo->setText(QString::fromUtf8("%1 未安装，\n无法一键修复！").arg(program));
}

// A negative width or height keeps the current one; e.g. (10, 20, 400, -1) on a 340x175 window
// gives 400x175 at (10, 20). When both are negative, the window is only moved.
void QGarrow::PlaceAt(int x, int y, int width, int height)
{
    if (width < 0 && height < 0) {
        move(x, y);
        return;
    }
    setGeometry(x, y, width < 0 ? this->width() : width, height < 0 ? this->height() : height);
}

void QGarrow::doResetServer()
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "....doResetServer...");
    // Hides before emitting, so a directly connected handler that shows the window again, for
    // instance with a tip, is not undone afterwards.
    hide();
    emit sig_doReset();
}

void QGarrow::MyMin()
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "....MyMin...");
    showMinimized();
}

void QGarrow::MyClose()
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "....MyClose...");
    close();
}

void QGarrow::mousePressEvent(QMouseEvent *event)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "....press...");
    CWindowDrag::Start(this);
    // Marked ignored, so the press is not treated as consumed here.
    event->ignore();
}

void QGarrow::showEvent(QShowEvent *event)
{
    // Marks the widget as mapped as soon as it is shown, rather than waiting for the window system
    // to report it.
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}
