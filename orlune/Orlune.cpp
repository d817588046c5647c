/*
 * Builds the installation notice's form in code, colours it, places it relative to the primary
 * screen and ties its button to quitting the application. The constructor runs SetupUi first, so
 * the button exists when it is connected. The window flags are set before the window is ever
 * shown.
 */
#include "Orlune.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFont FormFont(const char *family, int points)
{
    QFont f(QString::fromUtf8(family));
    f.setPointSize(points);
    return f;
}

} // namespace

Orlune::Orlune(QWidget *parent) : QWidget(parent)
{
    SetupUi();
    setAutoFillBackground(true);
    setStyleSheet("background-color:#cfd6e5;border - color: #131517;border:2px; ");
    QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen an empty rectangle is used, which gives a corner of (-300, -100).
    move(PositionFor(screen ? screen->availableGeometry() : QRect()));
    // Set before show, because changing the flags of a visible widget hides it.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Queued, so quit runs from the event loop after the click has been handled.
    connect(m_pConfrim, &QToolButton::clicked, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

QPoint Orlune::PositionFor(const QRect &available)
{
    return {available.width() / 2 - 300, available.height() / 2 - 100};
}

void Orlune::SetupUi()
{
    setObjectName("OrluneClass");
    setWindowTitle("Orlune");
    resize(401, 189);

    auto *verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setContentsMargins(11, 11, 11, 11);
    auto *verticalLayout = new QVBoxLayout();
    verticalLayout->setSpacing(6);
    verticalLayout_2->addLayout(verticalLayout);

    m_pLabel = new QLabel(QString::fromUtf8("安装已完成，请刷新浏览器！"), this);
    m_pLabel->setObjectName("label");
    // Right-to-left direction together with centred alignment keeps the text in the middle of the
    // label.
    m_pLabel->setLayoutDirection(Qt::RightToLeft);
    m_pLabel->setAlignment(Qt::AlignCenter);
    QFont labelFont = FormFont("微软雅黑", 12);
    labelFont.setBold(true);
    m_pLabel->setFont(labelFont);
    // The blue text stands on a dark panel: on the window's grey-blue (or on
    // white) it could hardly be read.
    m_pLabel->setStyleSheet("color:rgb(0, 170, 255);background-color:#1f2329;border:none;border-radius:2px;");

    auto *horizontalLayout_4 = new QHBoxLayout();
    horizontalLayout_4->setSpacing(6);
    // Equal expanding spacers on both sides keep the button centred at its minimum 96 by 32.
    horizontalLayout_4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pConfrim = new QToolButton(this);
    m_pConfrim->setObjectName("confrim");
    m_pConfrim->setMinimumSize(96, 32);
    QFont buttonFont = FormFont("微软雅黑", 10);
    buttonFont.setBold(true);
    m_pConfrim->setFont(buttonFont);
    m_pConfrim->setStyleSheet("QToolButton{border:none;background-color:#e96e3a;color:#ffffff;}"
                              "QToolButton:hover{background-color:#d45d2b;}");
    m_pConfrim->setText(QString::fromUtf8("确定"));
    horizontalLayout_4->addWidget(m_pConfrim);
    horizontalLayout_4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // Stretch 9 against 3 gives the label three quarters of the height and the button row one
    // quarter.
    verticalLayout->addWidget(m_pLabel, 9);
    verticalLayout->addLayout(horizontalLayout_4, 3);
}
