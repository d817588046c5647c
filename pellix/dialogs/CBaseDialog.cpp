/*
 * Builds a frameless dialog with its own title bar, a content frame under it, and minimize, size
 * and close buttons, all made in code by Ui::setupUi. The constructor places the buttons in the
 * title and wires them. Close calls close, minimize calls showMinimized, the size button imitates
 * a title double-click, and each size-status change of the title refreshes the size button. All
 * three buttons start hidden, and callers reveal them with the Set*BtnVisible methods. Maximize
 * picks full screen or maximized from the shared CWidgetMaximizeManager mode.
 */
#include "pellix/dialogs/CBaseDialog.h"
#include "CBaseDialogUi.h"
#include "pellix/foundation/CWidgetMaximizeManager.h"

#include <QKeyEvent>
#include <QStyle>
#include <QtGlobal>

namespace Pellix {

// The object name is set only when empty, so a name given earlier survives. Style sheets match
// these object names.
void CBaseDialog::Ui::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty()) {
        dialog->setObjectName(QStringLiteral("CBaseDialogClass"));
    }
    // The default size is 425 by 324. The minimum keeps at least 150 pixels of height for title
    // and content.
    dialog->resize(425, 324);
    dialog->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    dialog->setMinimumSize(0, 150);
    dialog->setWindowTitle(QString());
    gridLayout_2 = new QGridLayout(dialog);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(0);
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    m_pNoBottomWidget = new CWidget(dialog);
    m_pNoBottomWidget->setObjectName(QStringLiteral("m_pNoBottomWidget"));
    m_pNoBottomWidget->setStyleSheet(QString());
    m_pGridBaseDialog = new QGridLayout(m_pNoBottomWidget);
    m_pGridBaseDialog->setObjectName(QStringLiteral("m_pGridBaseDialog"));
    m_pGridBaseDialog->setVerticalSpacing(0);
    m_pGridBaseDialog->setContentsMargins(0, 0, 0, 0);
    m_pTitleWidget = new CTitleWidget(m_pNoBottomWidget);
    m_pTitleWidget->setObjectName(QStringLiteral("m_pTitleWidget"));
    m_pTitleWidget->setMinimumHeight(33);
    m_pTitleWidget->setStyleSheet(QString());
    m_pTitleWidget->setToolTip(QString());
    // Inside m_pGridBaseDialog the title takes row 0 and the content row 1. CBaseDialogWithBottom
    // adds its bottom bar at row 2.
    m_pGridBaseDialog->addWidget(m_pTitleWidget, 0, 0);
    m_pContentFrame = new CFrame(m_pNoBottomWidget);
    m_pContentFrame->setObjectName(QStringLiteral("m_pContentFrame"));
    m_pContentFrame->setFocusPolicy(Qt::NoFocus);
    m_pContentFrame->setStyleSheet(QString());
    m_pContentFrame->setFrameShape(QFrame::NoFrame);
    m_pContentFrame->setFrameShadow(QFrame::Plain);
    m_pGridBaseDialog->addWidget(m_pContentFrame, 1, 0);
    gridLayout_2->addWidget(m_pNoBottomWidget, 0, 0);

    // The buttons are parented to the title but put in no layout here. The constructor adds them
    // to the title, so their on-screen order is min, size, close, not the creation order.
    const auto makeButton = [this](const char* name) {
        auto* button = new CPushButton(m_pTitleWidget);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(30, 30);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFocusPolicy(Qt::NoFocus);
        button->setText(QString());
        return button;
    };
    m_pDialogCloseBtn = makeButton("m_pDialogCloseBtn");
    m_pDialogSizeBtn = makeButton("m_pDialogSizeBtn");
    m_pDialogMinBtn = makeButton("m_pDialogMinBtn");
}

CBaseDialog::CBaseDialog(QWidget* parent)
    : CDialog(parent, Qt::Window | Qt::FramelessWindowHint), CWidgetSizeFactory(), m_pUi(new Ui)
{
    m_pUi->setupUi(this);
    CTitleWidget* title = m_pUi->m_pTitleWidget;
    title->SetLayoutContentsMargins(0, 0, 5, 0);
    title->SetLayoutSpacing(1);
    // This extra row lets AddTitleWidget put caller widgets into the title. It is added to the
    // title before the three buttons.
    m_pTitleWidgetLayout = new QHBoxLayout;
    m_pTitleWidgetLayout->setSpacing(1);
    title->AddLayout(m_pTitleWidgetLayout);
    // Gives the size button its first object name, icon and tooltip from the window state at
    // construction.
    OnUpdateSizeBtnState();

    title->AddWidget(m_pUi->m_pDialogMinBtn);
    title->AddWidget(m_pUi->m_pDialogSizeBtn);
    m_pUi->m_pDialogMinBtn->hide();
    m_pUi->m_pDialogSizeBtn->hide();
    // The size button has no maximize logic of its own; the title's double-click handling decides
    // between maximize and restore.
    connect(m_pUi->m_pDialogSizeBtn, &QPushButton::clicked, title, &CTitleWidget::OnImitateDoubleClick);
    title->AddWidget(m_pUi->m_pDialogCloseBtn);
    m_pUi->m_pDialogCloseBtn->hide();
    connect(m_pUi->m_pDialogCloseBtn, &QPushButton::clicked, this, &QDialog::close);
    connect(m_pUi->m_pDialogMinBtn, &QPushButton::clicked, this, &QWidget::showMinimized);
    // Keeps the size button's icon and tooltip in step whenever the title reports a change of
    // window size state.
    connect(title, &CTitleWidget::SignalWndSizeStatusChanged, this, &CBaseDialog::OnUpdateSizeBtnState);

    // The pictures come from the host program's resources.
    CPushButton* close = m_pUi->m_pDialogCloseBtn;
    close->setIconSize(QSize(24, 24));
    close->setFocusPolicy(Qt::ClickFocus);
    close->setIcon(QIcon(QStringLiteral(":/Public/Icon/close_nor.svg")));
    close->setToolTip(tr("Close"));
    CPushButton* minimize = m_pUi->m_pDialogMinBtn;
    minimize->setIconSize(QSize(24, 24));
    minimize->setFocusPolicy(Qt::ClickFocus);
    minimize->setIcon(QIcon(QStringLiteral(":/Public/Icon/min_nor.svg")));
    minimize->setToolTip(tr("Minimize"));
    // The size button gets its icon from OnUpdateSizeBtnState, not here.
    m_pUi->m_pDialogSizeBtn->setIconSize(QSize(24, 24));
    m_pUi->m_pDialogSizeBtn->setFocusPolicy(Qt::ClickFocus);
}

CBaseDialog::~CBaseDialog() = default;

void CBaseDialog::SetTitle(const QString& title) { m_pUi->m_pTitleWidget->SetTitle(title); }

QString CBaseDialog::GetTitle() { return m_pUi->m_pTitleWidget->GetTitle(); }

void CBaseDialog::HideTitle() { m_pUi->m_pTitleWidget->hide(); }

void CBaseDialog::SetContentWnd(QWidget* widget)
{
    if (!widget) {
        qWarning("CBaseDialog::SetContentWnd: Attempt to insert null QWidget");
        return;
    }
    // The new layout puts the widget inside the content frame with zero margins, so it fills the
    // frame edge to edge.
    auto* layout = new QGridLayout(m_pUi->m_pContentFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
}

// Subclasses use this frame directly and put their own layout on it instead of calling
// SetContentWnd.
QWidget* CBaseDialog::GetSetUpUiWidget() const { return m_pUi->m_pContentFrame; }

// Widgets are added with stretch 0 to the title row made in the constructor.
void CBaseDialog::AddTitleWidget(QWidget* widget) { m_pTitleWidgetLayout->addWidget(widget, 0); }

void CBaseDialog::SetTitleDoubleClickEnable(bool enable) { m_pUi->m_pTitleWidget->SetOpenDoubleClickEnable(enable); }

CPushButton* CBaseDialog::GetCloseBtn() const { return m_pUi->m_pDialogCloseBtn; }

CPushButton* CBaseDialog::GetSizeBtn() const { return m_pUi->m_pDialogSizeBtn; }

void CBaseDialog::SetCloseBtnVisible(bool visible) { m_pUi->m_pDialogCloseBtn->setVisible(visible); }

void CBaseDialog::SetSizeBtnVisible(bool visible) { m_pUi->m_pDialogSizeBtn->setVisible(visible); }

void CBaseDialog::SetMinBtnVisible(bool visible) { m_pUi->m_pDialogMinBtn->setVisible(visible); }

void CBaseDialog::Maximize()
{
    // The mode is read from the singleton on every call, so a change of mode applies to the next
    // Maximize.
    if (CUiSingleton<CWidgetMaximizeManager>::Instance().GetWidgetMaximizeMode() == WidgetMaximizeFullScreen) {
        ShowFullScreen(this);
    } else {
        ShowMaximized(this);
    }
}

// Either state counts, so callers need not know which mode Maximize used.
bool CBaseDialog::IsMaximize() { return IsFullScreen(this) || IsMaximized(this); }

void CBaseDialog::OnUpdateSizeBtnState()
{
    CPushButton* button = m_pUi->m_pDialogSizeBtn;
    if (IsFullScreen(this) || IsMaximized(this)) {
        // The object name changes with the state so that name-based style rules match. The polish
        // at the end reapplies them, because renaming alone does not restyle the widget.
        button->setObjectName(QStringLiteral("m_pNormalSizeBtn"));
        button->setIcon(QIcon(QStringLiteral(":/Public/Icon/restore_nor.svg")));
        button->setToolTip(tr("Restore Down"));
    } else {
        button->setObjectName(QStringLiteral("m_pFullSizeBtn"));
        button->setIcon(QIcon(QStringLiteral(":/Public/Icon/max_nor.svg")));
        button->setToolTip(tr("Maximize"));
    }
    style()->polish(button);
    button->update();
}

void CBaseDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        return;  // never closes on Escape nor fires a default button
    default:
        // Every other key gets QDialog's normal handling.
        QDialog::keyPressEvent(event);
    }
}

void CBaseDialog::resizeEvent(QResizeEvent* event) { QDialog::resizeEvent(event); }

}  // namespace Pellix
