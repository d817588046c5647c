#include "pellix/dialogs/CPartModalDialog.h"

#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVariant>

namespace Pellix {

namespace {
QWidget* FindCoverWidget(const QString& propertyName, QWidget* widget)
{
    const QByteArray name = propertyName.toUtf8();
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(name.constData()).toBool()) {
            return w;
        }
    }
    return nullptr;
}
}  // namespace

CPartModalDialog::CPartModalDialog(QWidget* coverWidget) : QWidget(coverWidget ? coverWidget->parentWidget() : nullptr)
{
    Init(coverWidget);
}

CPartModalDialog::CPartModalDialog(const QString& propertyName, QWidget* widget) : QWidget(nullptr)
{
    QWidget* cover = FindCoverWidget(propertyName, widget);
    if (cover) {
        setParent(cover->parentWidget());
    } else {
        qWarning("CPartModalDialog: no widget carries the property \"%s\"; nothing is covered",
                 qPrintable(propertyName));
        // Owned by the widget it was asked about, so it does not leak.
        setParent(widget);
    }
    Init(cover);
}

CPartModalDialog::~CPartModalDialog()
{
    // A loop still waiting on this dialog must not outlive it.
    if (m_pLoop) {
        m_pLoop->quit();
    }
}

void CPartModalDialog::Init(QWidget* coverWidget)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_pLabel = new QLabel(this);
    auto* layout = new QHBoxLayout();
    layout->addWidget(m_pLabel, 0, Qt::AlignCenter);
    setLayout(layout);
    m_pCoverWidget = coverWidget;
    if (!coverWidget) {
        return;
    }
    setFixedSize(coverWidget->size());
    move(coverWidget->pos());
    coverWidget->installEventFilter(this);
}

bool CPartModalDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pCoverWidget) {
        if (event->type() == QEvent::Move) {
            move(m_pCoverWidget->pos());
        } else if (event->type() == QEvent::Resize) {
            setFixedSize(m_pCoverWidget->size());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CPartModalDialog::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    emit SignalMousePressed();
}

void CPartModalDialog::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Closing deletes the dialog: end a waiting Exec() first.
    if (event->isAccepted() && m_pLoop) {
        m_pLoop->quit();
    }
}

void CPartModalDialog::Exec()
{
    if (!m_pCoverWidget) {
        return;
    }
    if (m_pLoop) {
        return;  // already waiting
    }
    show();
    QEventLoop loop;
    m_pLoop = &loop;
    connect(this, &CPartModalDialog::SignalQuitEventLoop, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::AllEvents);
    // `this` may be gone here (closed and deleted during the loop); the
    // guarded pointer was cleared with it.
}

void CPartModalDialog::Quit() { emit SignalQuitEventLoop(); }

}  // namespace Pellix
