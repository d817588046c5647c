/*
 * Builds a frameless, always-on-top tool window with a 24 px title row that holds only a close
 * button, above a content row. The content row hosts either the form's placeholder widget or a
 * widget the caller supplies. SetContentWidget and SetContentMargin store their values and then
 * call ResetLayout, which adds the current content widget to the row if it is missing and
 * reapplies the stored margins. A CAutoShader, when one is given, is registered with the window
 * each time it is set.
 */
#include "pellix/dialogs/CFancyContainerWidget.h"

#include "pellix/dialogs/CAutoShader.h"
#include "pellix/foundation/CIconFontLoader.h"
#include "pellix/foundation/CPushButton.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Pellix {

// The form "AutoShadeContainer"; object names are addressed by style sheets.
struct CFancyContainerWidget::Ui {
    QWidget* ptr_title_widget = nullptr;
    CPushButton* ptr_btn_close = nullptr;
    QHBoxLayout* ptr_content_layout = nullptr;
    QWidget* ptr_content_widget = nullptr;

    void setupUi(QWidget* root)
    {
        if (root->objectName().isEmpty()) {
            root->setObjectName(QStringLiteral("AutoShadeContainer"));
        }
        root->resize(405, 113);
        root->setWindowTitle(QStringLiteral("Form"));
        auto* column = new QVBoxLayout(root);
        column->setObjectName(QStringLiteral("verticalLayout"));
        column->setSpacing(0);
        column->setContentsMargins(0, 0, 0, 0);
        ptr_title_widget = new QWidget(root);
        ptr_title_widget->setObjectName(QStringLiteral("ptr_title_widget"));
        ptr_title_widget->setMinimumSize(0, 24);
        ptr_title_widget->setMaximumSize(16777215, 24);
        auto* titleRow = new QHBoxLayout(ptr_title_widget);
        titleRow->setObjectName(QStringLiteral("horizontalLayout_2"));
        titleRow->setSpacing(0);
        titleRow->setContentsMargins(0, 0, 0, 0);
        titleRow->addItem(new QSpacerItem(361, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        ptr_btn_close = new CPushButton(ptr_title_widget);
        ptr_btn_close->setObjectName(QStringLiteral("ptr_btn_close"));
        ptr_btn_close->setFixedSize(24, 24);
        titleRow->addWidget(ptr_btn_close);
        column->addWidget(ptr_title_widget);
        // Created without a parent, this layout is owned by the column once it is added with
        // stretch 1, so the content row takes all the height left below the fixed 24 px title row.
        ptr_content_layout = new QHBoxLayout();
        ptr_content_layout->setObjectName(QStringLiteral("ptr_content_layout"));
        ptr_content_layout->setSpacing(0);
        ptr_content_widget = new QWidget(root);
        ptr_content_widget->setObjectName(QStringLiteral("ptr_content_widget"));
        ptr_content_widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        ptr_content_layout->addWidget(ptr_content_widget);
        column->addLayout(ptr_content_layout, 1);
    }
};

CFancyContainerWidget::CFancyContainerWidget(QWidget* parent, CAutoShader* shader)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_pUi(new Ui)
{
    m_pUi->setupUi(this);
    // Until SetContentWidget is called, the content widget is the form's placeholder, which
    // ResetLayout finds already in the row and does not add a second time.
    m_pContentWidget = m_pUi->ptr_content_widget;
    ResetLayout();
    SetAutoShader(shader);
    // The glyph alone: with the word beside it a 24 px button shows "Clo".
    CIconFontLoader::Instance().SetIcon(m_pUi->ptr_btn_close, QChar(0xE6E7), tr("Close"), true);
    connect(m_pUi->ptr_btn_close, &QAbstractButton::clicked, this, &CFancyContainerWidget::OnCloseBtnClicked);
}

CFancyContainerWidget::~CFancyContainerWidget() = default;

void CFancyContainerWidget::SetAutoShader(CAutoShader* shader)
{
    m_pShader = shader;
    if (shader) {
        shader->SetAutoShadeWidget(this);
    }
}

// Hides the whole title row rather than just the button, so the content row gains the 24 px the
// title row took.
void CFancyContainerWidget::SetCloseBtnVisible(bool visible) { m_pUi->ptr_title_widget->setVisible(visible); }

void CFancyContainerWidget::SetContentWidget(QWidget* widget)
{
    // The form's placeholder is never taken out of the row; only a widget a caller set earlier is
    // removed, and removeWidget only detaches it from the layout.
    if (m_pUi->ptr_content_layout && m_pContentWidget && m_pContentWidget != m_pUi->ptr_content_widget) {
        m_pUi->ptr_content_layout->removeWidget(m_pContentWidget);
    }
    m_pContentWidget = widget;
    ResetLayout();
}

void CFancyContainerWidget::SetContentMargin(int top, int left, int right, int bottom)
{
    // Arguments come top first, while ResetLayout hands them to Qt left first: SetContentMargin(1,
    // 2, 3, 4) gives left 2, top 1, right 3 and bottom 4.
    m_iTop = top;
    m_iLeft = left;
    m_iRight = right;
    m_iBottom = bottom;
    ResetLayout();
}

QWidget* CFancyContainerWidget::GetUiWidget() const { return m_pUi->ptr_content_widget; }

void CFancyContainerWidget::OnCloseBtnClicked() { close(); }

void CFancyContainerWidget::ResetLayout()
{
    QHBoxLayout* layout = m_pUi->ptr_content_layout;
    if (!layout) {
        return;
    }
    // indexOf keeps repeated calls from adding the same widget twice; a null content widget only
    // updates the margins.
    if (m_pContentWidget && layout->indexOf(m_pContentWidget) < 0) {
        layout->addWidget(m_pContentWidget);
    }
    layout->setContentsMargins(m_iLeft, m_iTop, m_iRight, m_iBottom);
}

}  // namespace Pellix
