// Gallery page: the base dialog and the dialog with a bottom bar, embedded.
#include "GalleryPage.h"

#include "pellix/dialogs/CBaseDialog.h"
#include "pellix/dialogs/CBaseDialogWithBottom.h"
#include "pellix/foundation/CPushButton.h"

#include <QGridLayout>
#include <QLabel>

namespace {

using namespace Pellix;

// Builds the page that the registrar below hands to the gallery. Every widget made here has the
// page, or a widget under it, as its Qt parent.
QWidget* MakeBaseDialogPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    // Rules match widgets by object name and by class name. Qt style sheets write a namespaced
    // class such as Pellix::CCommandButton with "--" in place of "::".
    page->setStyleSheet(QStringLiteral(
        "#m_pTitleWidget { background: #e3e8ef; color: #1f2933; max-height: 40px; }"
        "#m_pTitleWidget QLabel { color: #1f2933; }"
        "#m_pDialogCloseBtn, #m_pDialogMinBtn, #m_pFullSizeBtn, #m_pNormalSizeBtn { border: none; background: "
        "transparent; }"
        "#m_pDialogCloseBtn:hover, #m_pDialogMinBtn:hover, #m_pFullSizeBtn:hover, #m_pNormalSizeBtn:hover"
        " { background: #cfd6e0; }"
        "#m_pContentFrame, #m_pWithBottomFrame { background: #f4f6fa; }"
        "#m_pBottomFrame { background: #f4f6fa; }"
        "Pellix--CCommandButton { background: #3478f6; color: white; border-radius: 3px; }"
        "Pellix--CSecondCommandButton { background: white; border: 1px solid #b8c6dc; border-radius: 3px; }"));
    auto* grid = new QGridLayout(page);

    grid->addWidget(new QLabel(QStringLiteral("CBaseDialog: extra title widget, minimise, size, close"), page), 0, 0);
    auto* plain = new CBaseDialog(page);
    plain->setWindowFlags(Qt::Widget);  // embedded instead of its own window
    plain->SetTitle(QStringLiteral("Device settings"));
    plain->AddTitleWidget(new QLabel(QStringLiteral("[online]"), plain));
    plain->SetMinBtnVisible(true);
    plain->SetSizeBtnVisible(true);
    plain->SetCloseBtnVisible(true);
    plain->SetContentWnd(new QLabel(QStringLiteral("Content placed with SetContentWnd"), plain));
    plain->setFixedSize(400, 200);
    grid->addWidget(plain, 1, 0, Qt::AlignLeft | Qt::AlignTop);

    grid->addWidget(new QLabel(QStringLiteral("CBaseDialogWithBottom: Yes accepts, No rejects"), page), 0, 1);
    auto* bottom = new CBaseDialogWithBottom(page);
    bottom->setWindowFlags(Qt::Widget);
    bottom->SetTitle(QStringLiteral("Delete the layout?"));
    bottom->SetCloseBtnVisible(true);
    bottom->SetYesAndNoText();
    bottom->SetLeftBtnVisible(true);
    bottom->setFixedSize(400, 200);
    bottom->SetContentWnd(new QLabel(QStringLiteral("  The layout and its windows are removed."), bottom));
    grid->addWidget(bottom, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    auto* result = new QLabel(QStringLiteral("Result: none yet"), page);
    // Accepting or rejecting goes through QDialog::done, which emits finished with the result code
    // and hides the dialog. The handler reports the code and shows the dialog again, so the
    // embedded preview stays on the page for another try.
    QObject::connect(bottom, &QDialog::finished, result, [result, bottom](int code) {
        result->setText(code == QDialog::Accepted ? QStringLiteral("Result: accepted")
                                                  : QStringLiteral("Result: rejected"));
        bottom->show();
    });
    grid->addWidget(result, 2, 1);
    // An empty row 3 with stretch takes the spare height, so rows 0 to 2 stay packed at the top.
    grid->setRowStretch(3, 1);
    return page;
}

// A static registrar object: its construction during static initialisation hands the title, the
// number and the page factory to the gallery.
const GalleryPageRegistrar registrar("Base dialogs", 32, &MakeBaseDialogPage);

}  // namespace
