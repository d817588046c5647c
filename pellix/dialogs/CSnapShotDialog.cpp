/*
 * Shows one picture, picked in the path combo box, set by SetSnapFile or dropped onto the image
 * label, stretched to fill the picture area, and saves what the label renders as a JPEG. Every
 * source ends as a combo box item; the index change queues OnComboBoxChanged, which loads and
 * scales the file, sets the label's pixmap and emits SignalPreviewChanged, which reaches the
 * label's OnPreviewChanged. With open-edit mode off, the dialog's filter swallows mouse, key,
 * wheel, menu and hover events on the label, while a drop filter installed after it still delivers
 * files.
 */
#include "pellix/dialogs/CSnapShotDialog.h"

#include "pellix/dialogs/CInfoDlg.h"
#include "pellix/foundation/CCommandButton.h"
#include "pellix/foundation/CFileDragFilter.h"
#include "pellix/foundation/CPaintableLabel.h"
#include "pellix/foundation/CPathComboBox.h"
#include "pellix/foundation/CWidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QImage>
#include <QSaveFile>
#include <QSpacerItem>

namespace Pellix {

namespace {

// Translates in the "SnapshotDialogUi" context, not this class's.
QString FormTr(const char* text) { return QCoreApplication::translate("SnapshotDialogUi", text); }

// Process-wide hook; while it holds a function, Save As asks it for the path instead of opening
// the file dialog.
CSnapShotDialog::SavePathAsker& SavePathAskerForTest()
{
    static CSnapShotDialog::SavePathAsker s_asker;
    return s_asker;
}

// Events that draw on the picture or act on it; with open-edit mode off the
// dialog holds them back and lets painting, sizing and drops through.
bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Enter:
    case QEvent::Leave:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Row 0 holds the path combo box, the Save As button and a stretching spacer; row 1 holds the
// picture container spanning all three columns, with the label filling it edge to edge.
struct CSnapShotDialog::Ui {
    QGridLayout* gridLayout = nullptr;
    CPathComboBox* m_pPathComboBox = nullptr;
    CCommandButton* pSaveAsBtn = nullptr;
    CWidget* pSnapShotWidgetContainer = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    CPaintableLabel* m_pImageLabel = nullptr;

    void setupUi(QWidget* root)
    {
        if (root->objectName().isEmpty()) {
            root->setObjectName(QStringLiteral("SnapshotDialogUi"));
        }
        root->resize(416, 309);
        root->setWindowTitle(FormTr("Form"));
        gridLayout = new QGridLayout(root);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));

        m_pPathComboBox = new CPathComboBox(root);
        m_pPathComboBox->setObjectName(QStringLiteral("m_pPathComboBox"));
        m_pPathComboBox->setMinimumSize(280, 0);
        m_pPathComboBox->setMaximumSize(16777215, 30);
        gridLayout->addWidget(m_pPathComboBox, 0, 0);

        pSaveAsBtn = new CCommandButton(root);
        pSaveAsBtn->setObjectName(QStringLiteral("pSaveAsBtn"));
        pSaveAsBtn->setMinimumSize(100, 30);
        pSaveAsBtn->setText(FormTr("Save As"));
        gridLayout->addWidget(pSaveAsBtn, 0, 1);
        gridLayout->addItem(new QSpacerItem(93, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);

        pSnapShotWidgetContainer = new CWidget(root);
        pSnapShotWidgetContainer->setObjectName(QStringLiteral("pSnapShotWidgetContainer"));
        pSnapShotWidgetContainer->setMinimumSize(0, 0);
        // The picture area takes the dialog's free height, not the title bar.
        pSnapShotWidgetContainer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        gridLayout_2 = new QGridLayout(pSnapShotWidgetContainer);
        gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
        gridLayout_2->setContentsMargins(0, 0, 0, 0);
        m_pImageLabel = new CPaintableLabel(pSnapShotWidgetContainer);
        m_pImageLabel->setObjectName(QStringLiteral("m_pImageLabel"));
        m_pImageLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_pImageLabel->setMinimumSize(0, 0);
        m_pImageLabel->setAcceptDrops(true);
        // Scaled contents stretch whatever pixmap is set to the label's full size.
        m_pImageLabel->setScaledContents(true);
        m_pImageLabel->setAlignment(Qt::AlignCenter);
        gridLayout_2->addWidget(m_pImageLabel, 0, 0);
        gridLayout->addWidget(pSnapShotWidgetContainer, 1, 0, 1, 3);
    }
};

CSnapShotDialog::CSnapShotDialog(QWidget* parent) : CBaseDialog(parent), m_pUi(new Ui)
{
    setFixedSize(800, 600);
    SetTitle(tr("Snapshot"));
    SetCloseBtnVisible(true);
    m_pUi->setupUi(GetSetUpUiWidget());

    CPathComboBox* paths = m_pUi->m_pPathComboBox;
    paths->SetFileMode(QFileDialog::ExistingFile);
    paths->SetTitle(tr("Select File"));
    paths->SetFilter(tr("Image Files(*.png *.jpg *jpeg *.bmp)"));
    // The text as it was at the change, handled once the change is done.
    connect(paths, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, paths](int index) {
        // itemText(-1) is empty, so clearing a non-empty box queues a load of "" which clears the
        // label.
        const QString path = paths->itemText(index);
        QMetaObject::invokeMethod(
            this, [this, path] { OnComboBoxChanged(path); }, Qt::QueuedConnection);
    });

    m_pUi->m_pImageLabel->installEventFilter(this);
    connect(m_pUi->pSaveAsBtn, &QPushButton::clicked, this, &CSnapShotDialog::OnSaveAsBtnClicked);
    connect(this, SIGNAL(SignalPreviewChanged(QString)), m_pUi->m_pImageLabel, SLOT(OnPreviewChanged()));

    // Installed last, so it runs first: dropped files arrive whatever the mode.
    auto* drops = new CFileDragFilter(this);
    m_pUi->m_pImageLabel->installEventFilter(drops);
    connect(drops, &CFileDragFilter::SignalDragFileList, this, &CSnapShotDialog::OnDragFile);
}

CSnapShotDialog::~CSnapShotDialog() = default;

void CSnapShotDialog::SetSavePathAskerForTest(SavePathAsker asker) { SavePathAskerForTest() = std::move(asker); }

CPaintableLabel* CSnapShotDialog::ImageLabel() const { return m_pUi->m_pImageLabel; }

CPathComboBox* CSnapShotDialog::PathComboBox() const { return m_pUi->m_pPathComboBox; }

void CSnapShotDialog::SetSnapFile(const QString& path)
{
    m_pUi->m_pImageLabel->clear();
    // Clearing a non-empty box fires an index change to -1 and adding fires one to 0, so two loads
    // are queued in order: "" clears the label, then the path is loaded.
    m_pUi->m_pPathComboBox->clear();
    m_pUi->m_pPathComboBox->addItem(path, QVariant());
}

bool CSnapShotDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pUi->m_pImageLabel && !m_bOpenEditMode && IsUserInput(event->type())) {
        // Returning true drops the event before the label sees it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CSnapShotDialog::OnComboBoxChanged(const QString& path)
{
    CPaintableLabel* label = m_pUi->m_pImageLabel;
    if (path.isEmpty()) {
        label->clear();
        return;
    }
    // A missing, unreadable or unsupported file gives a null image, which clears the label.
    const QImage image(path);
    if (image.isNull()) {
        label->clear();
        return;
    }
    // Laying out first makes the container's size current before it is measured.
    m_pUi->gridLayout->activate();
    const QSize size = m_pUi->pSnapShotWidgetContainer->size();
    label->hide();
    // Pinning the label to the container's size keeps it from taking the new pixmap's size.
    label->setFixedSize(size);
    label->show();
    // Aspect ratio is ignored: a 1600 by 900 file in a 780 by 500 area becomes exactly 780 by 500.
    const QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!scaled.isNull()) {
        label->setPixmap(QPixmap::fromImage(scaled));
        emit SignalPreviewChanged(path);
    }
}

void CSnapShotDialog::OnDragFile(const QStringList& strFileList)
{
    // Each path clears the box first, so only the last of several dropped files stays; its queued
    // load runs last and wins.
    for (const QString& path : strFileList) {
        m_pUi->m_pPathComboBox->clear();
        m_pUi->m_pPathComboBox->addItem(path);
    }
}

void CSnapShotDialog::OnSaveAsBtnClicked()
{
    const SavePathAsker& asker = SavePathAskerForTest();
    const QString path = asker ? asker(this)
                               : QFileDialog::getSaveFileName(this, tr("Save as"), QStringLiteral("."),
                                                              tr("Image Files") + QStringLiteral(" (*.jpg)"), nullptr,
                                                              QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) {
        return;
    }
    // Nothing to save creates no file; the picture is written beside the
    // target and moved over it only once complete, so a failed save leaves an
    // existing file as it was.
    CPaintableLabel* label = m_pUi->m_pImageLabel;
    const QPixmap shown = label->pixmap(Qt::ReturnByValue);
    const QRect rect(QPoint(0, 0), shown.size());
    if (shown.isNull() || rect.isNull()) {
        return;
    }
    // Grabs the label's rendering over the pixmap's size rather than the stored pixmap itself.
    const QPixmap grabbed = label->grab(rect);
    QSaveFile file(path);
    // Flushed by hand: commit() alone would keep a file whose buffered tail
    // failed to write.
    if (!file.open(QIODevice::WriteOnly) || !grabbed.save(&file, "jpg", -1) || !file.flush()) {
        file.cancelWriting();
        ShowSaveFailed(path);
        return;
    }
    if (!file.commit()) {
        ShowSaveFailed(path);
    }
}

// The old file is kept; the user learns that the picture did not go there,
// the way the toolkit's other saves tell it.
void CSnapShotDialog::ShowSaveFailed(const QString& path)
{
    struInfoTipsData tip;
    tip.strInfo = tr("Failed to save the picture to %1.").arg(QDir::toNativeSeparators(path));
    tip.pFollowWidget = window();
    CInfoDlg::ShowInformationAtScreenRightBottom_V3(tip);
}

}  // namespace Pellix
