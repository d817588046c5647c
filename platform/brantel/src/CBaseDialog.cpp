/*
 * Builds a frameless dialog with its own title bar (a label and a close button) above a host
 * widget that holds one swappable content widget. The user moves the dialog by dragging that title
 * bar. The constructor stacks the title bar on top of a body layout that stretches the host.
 * SetContentWnd swaps the hosted widget. The title bar's mouse events pass through eventFilter,
 * which keeps the drag offset from press until release.
 */
#include "brantel/CBaseDialog.h"

#include "BrantelImages.h"
#include "brantel/CPushButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace Brantel {

CBaseDialog::CBaseDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_pTitleBar(new QWidget(this)),
      m_pTitleLabel(new QLabel(m_pTitleBar)), m_pCloseBtn(new CPushButton(m_pTitleBar)),
      m_pSetUpUiWidget(new QWidget(this)), m_pBodyLayout(new QVBoxLayout)
{
    // Registers the images first so the close icon path below can load.
    InitBrantelImages();
    setAttribute(Qt::WA_StyledBackground);
    m_pTitleBar->setObjectName(QStringLiteral("m_pTitleBar"));
    m_pTitleBar->setAttribute(Qt::WA_StyledBackground);
    m_pTitleBar->setFixedHeight(kDefaultTitleHeight);
    // The dialog watches its own title bar so that a left press there starts a drag.
    m_pTitleBar->installEventFilter(this);
    m_pTitleLabel->setObjectName(QStringLiteral("m_pTitleLabel"));
    m_pCloseBtn->setObjectName(QStringLiteral("m_pCloseBtn"));
    m_pCloseBtn->setFixedSize(24, 24);
    m_pCloseBtn->setIcon(QIcon(QStringLiteral(":/brantel/image/close.svg")));
    m_pCloseBtn->setIconSize(QSize(12, 12));
    m_pCloseBtn->setFlat(true);
    m_pCloseBtn->setFocusPolicy(Qt::NoFocus);
    // The close button rejects the dialog, so exec() returns QDialog::Rejected.
    connect(m_pCloseBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *titleLayout = new QHBoxLayout(m_pTitleBar);
    titleLayout->setContentsMargins(16, 0, 10, 0);
    titleLayout->addWidget(m_pTitleLabel);
    titleLayout->addStretch(1);
    titleLayout->addWidget(m_pCloseBtn);

    m_pSetUpUiWidget->setObjectName(QStringLiteral("m_pSetUpUiWidget"));
    auto *hostLayout = new QVBoxLayout(m_pSetUpUiWidget);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->setSpacing(0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pTitleBar);
    layout->addLayout(m_pBodyLayout, 1);
    m_pBodyLayout->setContentsMargins(0, 0, 0, 0);
    m_pBodyLayout->setSpacing(0);
    m_pBodyLayout->addWidget(m_pSetUpUiWidget, 1);
}

void CBaseDialog::SetTitle(const QString &title)
{
    m_pTitleLabel->setText(title);
    setWindowTitle(title);
}

QString CBaseDialog::Title() const
{
    return m_pTitleLabel->text();
}

void CBaseDialog::setTitleHeight(int height)
{
    // A negative height is clamped to 0, which collapses the bar.
    m_pTitleBar->setFixedHeight(qMax(0, height));
}

void CBaseDialog::SetCloseBtnVisible(bool visible)
{
    m_pCloseBtn->setVisible(visible);
}

void CBaseDialog::SetContentWnd(QWidget *content)
{
    if (!content || content == m_pContent)
        return;
    // The previous content is only taken out of the layout and hidden. It stays a child of the
    // host, so it dies with the dialog unless the caller reparents it.
    if (m_pContent) {
        m_pSetUpUiWidget->layout()->removeWidget(m_pContent);
        m_pContent->hide();
    }
    m_pContent = content;
    if (content->parentWidget() != m_pSetUpUiWidget)
        content->setParent(m_pSetUpUiWidget);
    m_pSetUpUiWidget->layout()->addWidget(content);
    content->show();
}

// Dragging the title bar moves the frameless dialog.
bool CBaseDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_pTitleBar)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton) {
            m_dragging = true;
            // This is the offset from the frame's top left to the cursor. A press at (500,300)
            // with the frame at (400,280) gives (100,20). Each move puts the frame at the cursor
            // minus that offset, so it doesn't jump.
            m_dragOffset = press->globalPos() - frameGeometry().topLeft();
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragging)
            move(static_cast<QMouseEvent *>(event)->globalPos() - m_dragOffset);
        break;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    default:
        break;
    }
    // Events are never consumed, so the title bar's own handling still runs.
    return QDialog::eventFilter(watched, event);
}

} // namespace Brantel
