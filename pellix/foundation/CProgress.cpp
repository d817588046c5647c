#include "pellix/foundation/CProgress.h"
#include "pellix/foundation/CProgressBar.h"

#include <QLabel>
#include <QTimer>

#include <cmath>

namespace Pellix {

struct CProgress::Ui {
    QLabel* pProgressLabel = nullptr;
    CProgressBar* pProgressBar = nullptr;

    void setupUi(QWidget* form)
    {
        if (form->objectName().isEmpty()) {
            form->setObjectName(QStringLiteral("ProgressUi"));
        }
        form->resize(350, 96);
        pProgressLabel = new QLabel(form);
        pProgressLabel->setObjectName(QStringLiteral("pProgressLabel"));
        // Room above the bar for a line of any usual font: 16 px cut the
        // descenders, 181 px longer texts.
        pProgressLabel->setGeometry(20, 22, 311, 26);
        pProgressLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        pProgressLabel->setText(QString());
        pProgressBar = new CProgressBar(form);
        pProgressBar->setObjectName(QStringLiteral("pProgressBar"));
        pProgressBar->setGeometry(10, 50, 331, 23);
        pProgressBar->setValue(0);
        pProgressBar->setTextVisible(false);
        form->setWindowTitle(QStringLiteral("Form"));
    }
};

CProgress::CProgress(QWidget* parent) : CBaseDialogWithBottom(parent), m_pUi(new Ui)
{
    m_pUi->setupUi(GetSetUpUiWidget());
    // The form places its children by hand: keep its room in the dialog's grid.
    GetSetUpUiWidget()->setMinimumSize(350, 96);
    SetTitle(tr("Progress"));
    SetConfirmBtnVisible(false);
    setFixedSize(374, 184);
    connect(this, &QDialog::rejected, this, &CProgress::SignalCancel);
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(100);
    connect(m_pTimer, &QTimer::timeout, this, &CProgress::OnUpdateBar);
    m_pTimer->start();
}

CProgress::~CProgress() = default;

void CProgress::SetProgressText(const QString& text) { m_pUi->pProgressLabel->setText(text); }

void CProgress::OnProgressChanged(float fPercent)
{
    m_fPercent = fPercent;
    OnUpdateBar();
}

void CProgress::OnUpdateBar()
{
    CProgressBar* bar = m_pUi->pProgressBar;
    const float percent = std::isnan(m_fPercent) ? 0.0f : m_fPercent * 100;
    const int value = percent >= bar->maximum() ? bar->maximum() : qMax(bar->minimum(), static_cast<int>(percent));
    bar->setValue(value);
    if (value == bar->maximum()) {
        // Finish once: a running poll would accept (and signal) again and again.
        m_pTimer->stop();
        if (!m_bFinished) {
            m_bFinished = true;
            accept();
        }
    } else if (m_bFinished) {
        m_bFinished = false;  // fed again from the start: poll and finish anew
        m_pTimer->start();
    }
}

}  // namespace Pellix
