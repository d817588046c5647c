/*
 * Builds a frameless, hidden notice with a message label, a link label and a close button. The
 * constructor first builds the form, then reads the link address from the configuration. It
 * HTML-escapes the address and uses it as both the anchor's target and its text, or hides the link
 * label when the address is empty. The close button's click calls QWidget::close, which hides the
 * window, so the same instance can be shown again.
 */
#include "CExternLinks.h"

#include "CPublicConfig.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>

namespace {
const int kWidth = 499;
const int kHeight = 75;
const int kLeftMargin = 16;
} // namespace

CExternLinks::CExternLinks() : QWidget(nullptr)
{
    SetupForm();
    // Escaping keeps &, <, > and quotes in the setting from breaking out of the href attribute; an
    // empty address stays empty after escaping.
    const QString address = LinkAddress().toHtmlEscaped();
    if (address.isEmpty())
        m_label2->hide();
    else
        m_label2->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(address));
    setWindowFlags(Qt::FramelessWindowHint);
    connect(m_close, &QToolButton::clicked, this, &QWidget::close);
    hide();
}

QString CExternLinks::LinkAddress()
{
    // Whitespace around the setting is dropped, so a value of only spaces counts as no address.
    return CPublicConfig::GetInstance()
        ->ReadValue(QStringLiteral("Link"), QStringLiteral("GraphicsRuntimeUrl"))
        .trimmed();
}

void CExternLinks::SetupForm()
{
    setObjectName(QStringLiteral("ExternLinks"));
    resize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("鱼眼播放"));
    setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(kLeftMargin, 0, 0, 0);
    // The expanding spacer in column 0 pushes the close button to the right edge of row 0.
    grid->addItem(new QSpacerItem(463, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("tbtn_close"));
    m_close->setStyleSheet(
        QStringLiteral("border-image: url(:/image/image/ic_close_L.png); background-color: #feedea;"));
    grid->addWidget(m_close, 0, 1);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    QFont font(QStringLiteral("仿宋"));
    font.setPointSize(12);
    m_label->setFont(font);
    m_label->setText(QStringLiteral("鱼眼播放开启失败，请检查是否已安装directX_3d插件！"));
    m_label->setOpenExternalLinks(true);
    grid->addWidget(m_label, 1, 0);

    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("label_2"));
    QFont small = m_label2->font();
    small.setPointSize(10);
    m_label2->setFont(small);
    m_label2->setOpenExternalLinks(true);
    // The link spans both columns of row 2, under the message and the close button's column.
    grid->addWidget(m_label2, 2, 0, 1, 2);
}
