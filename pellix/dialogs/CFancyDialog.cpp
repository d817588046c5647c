/*
 * Shows a short toast using one shared CFancyDialog that is reused across calls, with an optional
 * 48 px icon beside word-wrapped text. ShowEffect creates the dialog on first use, positions its
 * CAutoShader relative to a reference window, applies the display mode, sets the icon and text,
 * then shows the dialog and starts the shader. The instance is held in a function-local QPointer,
 * so the pointer becomes null once the dialog is destroyed and the next call builds a new one.
 */
#include "pellix/dialogs/CFancyDialog.h"

#include "pellix/dialogs/CAutoShader.h"
#include "pellix/foundation/Utility.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>

namespace Pellix {

// The form "FancyDialogUI", built inside the container's content widget.
struct CFancyDialog::Ui {
    QWidget* ptr_content_widget = nullptr;
    QLabel* ptr_icon_label = nullptr;
    QLabel* ptr_info_label = nullptr;

    void setupUi(QWidget* root)
    {
        auto* column = new QVBoxLayout(root);
        column->setObjectName(QStringLiteral("verticalLayout"));
        column->setSpacing(0);
        column->setContentsMargins(0, 0, 0, 0);
        ptr_content_widget = new QWidget(root);
        ptr_content_widget->setObjectName(QStringLiteral("ptr_content_widget"));
        column->addWidget(ptr_content_widget);
        auto* row = new QHBoxLayout(ptr_content_widget);
        row->setObjectName(QStringLiteral("horizontalLayout"));
        row->setSpacing(16);
        row->setContentsMargins(48, 8, 10, 32);
        ptr_icon_label = new QLabel(ptr_content_widget);
        ptr_icon_label->setObjectName(QStringLiteral("ptr_icon_label"));
        ptr_icon_label->setFixedSize(48, 48);
        row->addWidget(ptr_icon_label);
        ptr_info_label = new QLabel(ptr_content_widget);
        ptr_info_label->setObjectName(QStringLiteral("ptr_info_label"));
        ptr_info_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        ptr_info_label->setWordWrap(true);
        ptr_info_label->setText(QCoreApplication::translate("FancyDialogUI", "TextLabel"));
        row->addWidget(ptr_info_label);
    }
};

CFancyDialog::CFancyDialog(QWidget* parent) : CFancyContainerWidget(parent, nullptr), m_pUi(new Ui)
{
    setFixedSize(312, 112);
    // The form is built inside the container's placeholder content widget; the shader is created
    // afterwards and parented to the dialog, since the base constructor received none.
    m_pUi->setupUi(GetUiWidget());
    m_pIconLabel = m_pUi->ptr_icon_label;
    m_pInfoLabel = m_pUi->ptr_info_label;
    SetAutoShader(new CAutoShader(this));
}

CFancyDialog::~CFancyDialog() { delete m_pUi; }

namespace {
QPointer<CFancyDialog>& Toast()
{
    static QPointer<CFancyDialog> s_toast;
    return s_toast;
}
}  // namespace

CFancyDialog* CFancyDialog::CurrentEffect() { return Toast().data(); }

void CFancyDialog::ShowEffect(const QString& text, QWidget* parent, const QString& iconPath, const DisPlayMode& mode)
{
    QPointer<CFancyDialog>& toast = Toast();
    if (!toast) {
        // parent only matters when the toast is first created; later calls reuse the dialog under
        // that first parent.
        toast = new CFancyDialog(parent);
    }
    CFancyDialog* dlg = toast.data();

    QWidget* reference = nullptr;
    if (parent) {
        reference = parent->isModal() ? parent : GetIndependentWindow(parent, nullptr);
    }
    dlg->GetAutoShader()->SetShadeWidgetPos(QPoint(0, 0), reference);
    dlg->hide();
    dlg->SetDisPlayMode(mode);

    const QPixmap pixmap(iconPath);
    // A missing or unreadable file clears the old picture and hides the label; a valid image is
    // stretched to exactly 48 x 48 whatever its aspect ratio.
    if (pixmap.isNull()) {
        dlg->m_pIconLabel->setPixmap(pixmap);
        dlg->m_pIconLabel->hide();
    } else {
        dlg->m_pIconLabel->setPixmap(pixmap.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        dlg->m_pIconLabel->show();
    }

    QString shown = dlg->m_pInfoLabel->text();
    if (mode == ReplaceMode) {
        shown = text;
    } else if (mode == AppendMode) {
        shown += text;
        // Appending across toasts would otherwise grow without end.
        if (shown.size() > kMaxTextLength) {
            // right keeps the newest characters: if the joined text is 5 characters over
            // kMaxTextLength, its first 5 characters are dropped.
            shown = shown.right(kMaxTextLength);
        }
    }
    dlg->m_pInfoLabel->setText(shown);

    // Centred over the reference window, or on the primary screen.
    dlg->GetAutoShader()->InitShadeWidgetShow();
    dlg->show();
    dlg->GetAutoShader()->StartAutoShade();
}

void CFancyDialog::SetDisPlayMode(const DisPlayMode& mode)
{
    // Switching modes starts from an empty label, so appended text never continues text shown
    // under another mode, and any other mode then shows nothing.
    if (mode != m_eMode) {
        m_pInfoLabel->clear();
    }
    m_eMode = mode;
}

}  // namespace Pellix
