/*
 * Message dialog with an icon, a text label and a check box hidden until asked for, built on a
 * base dialog with a bottom button bar. The static helpers each build a dialog on the stack,
 * configure it and return exec()'s result, blocking until it closes. Its size is set on each show
 * from the content layout's minimum size, with a floor of 350 by 210.
 */
#include "pellix/dialogs/CWarningDlg.h"

#include "pellix/foundation/CCheckBox.h"
#include "pellix/foundation/CPushButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QStyle>

namespace Pellix {

// The form "CWarnDlgClass", set up on the dialog's content widget.
struct CWarningDlg::Ui {
    QGridLayout* gridLayout = nullptr;
    QLabel* m_pIconLabel = nullptr;
    QLabel* m_pInfoLabel = nullptr;
    CCheckBox* ptr_check_box_ = nullptr;

    void setupUi(QWidget* root)
    {
        // The root settings of the form land on a content widget that the
        // dialog's layout already names and sizes, so only the children count.
        gridLayout = new QGridLayout(root);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setHorizontalSpacing(6);
        gridLayout->setVerticalSpacing(5);
        const QMargins def = gridLayout->contentsMargins();
        // 52 px on the left and right; top and bottom keep the layout's defaults.
        gridLayout->setContentsMargins(52, def.top(), 52, def.bottom());
        m_pIconLabel = new QLabel(root);
        m_pIconLabel->setObjectName(QStringLiteral("m_pIconLabel"));
        m_pIconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        gridLayout->addWidget(m_pIconLabel, 0, 0);
        m_pInfoLabel = new QLabel(root);
        m_pInfoLabel->setObjectName(QStringLiteral("m_pInfoLabel"));
        gridLayout->addWidget(m_pInfoLabel, 0, 1);
        ptr_check_box_ = new CCheckBox(root);
        ptr_check_box_->setObjectName(QStringLiteral("ptr_check_box_"));
        gridLayout->addWidget(ptr_check_box_, 1, 1);
    }
};

CWarningDlg::CWarningDlg(QWidget* parent, bool showBottom) : CBaseDialogWithBottom(parent), m_pUi(new Ui)
{
    m_pUi->setupUi(GetSetUpUiWidget());
    // Hidden until SetShowCheckBoxAddName shows it.
    m_pUi->ptr_check_box_->hide();
    if (!showBottom) {
        HideBottom();
    }
    SetIcon(QStringLiteral(":/Tarvix/Dialog/Images/Public/Control/Dialog/Info.png"));
    m_pUi->m_pInfoLabel->setStyleSheet(QStringLiteral("color:#000000;"));
}

CWarningDlg::~CWarningDlg() = default;

int CWarningDlg::ShowNotice(const QString& title, const QString& text, QWidget* parent, bool showBottom)
{
    CWarningDlg box(parent, showBottom);
    box.setWindowTitle(title);
    box.SetTitle(title);
    box.SetText(text);
    box.SetCloseBtnVisible(true);
    // Only the cancel button, labelled Close, and the title bar's close button remain.
    box.SetConfirmBtnVisible(false);
    box.SetCancelBtnText(tr("Close"));
    return box.exec();
}

int CWarningDlg::ShowMessageInfo(const QString& title, const QString& text, QWidget* parent)
{
    return ShowNotice(title, text, parent, true);
}

int CWarningDlg::ShowMessageInfo(const QString& title, const QStringList& lines, QWidget* parent)
{
    // The lines are joined with newlines into one text.
    return ShowMessageInfo(title, lines.join(QLatin1Char('\n')), parent);
}

int CWarningDlg::ShowMessageInfoWithoutBottom(const QString& title, const QString& text, QWidget* parent)
{
    return ShowNotice(title, text, parent, false);
}

// Unlike ShowNotice, the confirm button stays visible and no window title is set.
int CWarningDlg::CheckMessageInfo(const QString& title, const QString& text, QWidget* parent)
{
    CWarningDlg box(parent, true);
    box.SetTitle(title);
    box.SetText(text);
    box.SetCloseBtnVisible(true);
    return box.exec();
}

void CWarningDlg::SetText(const QString& text) { m_pUi->m_pInfoLabel->setText(text); }

QString CWarningDlg::GetText() const { return m_pUi->m_pInfoLabel->text(); }

void CWarningDlg::SetShowCheckBoxAddName(bool show, const QString& text)
{
    m_pUi->ptr_check_box_->setText(text);
    m_pUi->ptr_check_box_->setVisible(show);
}

CCheckBox* CWarningDlg::GetCheckBox() const { return m_pUi->ptr_check_box_; }

void CWarningDlg::SetIcon(const QString& path) { m_pUi->m_pIconLabel->setPixmap(QPixmap(path)); }

void CWarningDlg::showEvent(QShowEvent* event)
{
    // By the time showEvent runs the dialog already counts as visible, so the size is fixed before
    // the base handling.
    UpdateSize();
    QDialog::showEvent(event);
}

void CWarningDlg::UpdateSize()
{
    if (!isVisible()) {
        return;
    }
    QMargins margins;
    // Margins of the base dialog's grid, found by object name; zero if it is absent.
    if (auto* grid = findChild<QGridLayout*>(QStringLiteral("m_pGridBaseDialog"))) {
        margins = grid->contentsMargins();
    }
    // Without word wrap the minimum width covers the longest line in full.
    m_pUi->m_pInfoLabel->setWordWrap(false);
    QLayout* layout = m_pUi->gridLayout;
    layout->activate();
    // A layout minimum of 240 plus margins of 10 and 10 plus 50 gives 310, raised to 350 below.
    const int width = layout->totalMinimumSize().width() + margins.left() + margins.right() + 50;
    int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalMinimumSize().height();
    height += margins.top() + margins.bottom();
    // A 60 px content height plus 20 px of margins gives 80, raised to 210.
    setFixedSize(qMax(width, 350), qMax(height, 210));
}

}  // namespace Pellix
