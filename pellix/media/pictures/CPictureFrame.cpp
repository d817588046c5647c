/*
 * Builds a selectable picture cell: a fixed-size CPicLabel with a CCheckBox over its corner, a
 * title beside it, and optional rows of title and value text below the title. The check box and
 * OnPicLabelClicked both set m_bSelected and emit SignalFrameSelected. Pictures and animation
 * states are passed on to the inner label.
 */
#include "pellix/media/pictures/CPictureFrame.h"

#include "pellix/foundation/CCheckBox.h"
#include "pellix/media/pictures/CPicLabel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>

namespace Pellix {

// Holds pointers to the child widgets, each parented to the frame or to its picture label, so Qt
// deletes them with the frame.
struct CPictureFrame::Ui {
    QGridLayout* gridLayout_2 = nullptr;
    QGridLayout* m_pGridLayout = nullptr;
    CPicLabel* m_pPicLabel = nullptr;
    CCheckBox* m_pCheckBox = nullptr;
    QLabel* m_pTitleLabel = nullptr;
    QLabel* m_pLabelFirstRow = nullptr;
    // Row labels after the first, from the last AddRowTexts.
    QList<QLabel*> extraRows;

    void setupUi(CPictureFrame* frame)
    {
        frame->setObjectName(QStringLiteral("PictureFrame"));
        frame->resize(242, 104);
        frame->setFrameShape(QFrame::NoFrame);
        frame->setFrameShadow(QFrame::Plain);
        frame->setLineWidth(0);
        frame->setWindowTitle(QCoreApplication::translate("PictureFrame", "Frame"));
        gridLayout_2 = new QGridLayout(frame);
        gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
        gridLayout_2->setHorizontalSpacing(4);
        gridLayout_2->setContentsMargins(0, 0, 0, 0);
        m_pGridLayout = new QGridLayout;
        m_pGridLayout->setObjectName(QStringLiteral("m_pGridLayout"));
        gridLayout_2->addLayout(m_pGridLayout, 0, 0);

        m_pPicLabel = new CPicLabel(frame);
        m_pPicLabel->setObjectName(QStringLiteral("m_pPicLabel"));
        m_pPicLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_pPicLabel->setMinimumSize(100, 96);
        m_pPicLabel->setMaximumSize(100, 96);
        m_pPicLabel->setFrameShape(QFrame::NoFrame);
        m_pPicLabel->setFrameShadow(QFrame::Plain);
        m_pPicLabel->setLineWidth(0);
        // The picture spans three rows of the inner grid: the title is in row 0, the first text
        // row in row 1 and a spacer in row 2.
        m_pGridLayout->addWidget(m_pPicLabel, 0, 0, 3, 1);

        // Parented to the picture label and not placed in a layout, so it stays at a fixed spot
        // over the picture.
        m_pCheckBox = new CCheckBox(m_pPicLabel);
        m_pCheckBox->setObjectName(QStringLiteral("m_pCheckBox"));
        m_pCheckBox->setGeometry(2, 3, 18, 18);
        m_pCheckBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

        m_pTitleLabel = new QLabel(frame);
        m_pTitleLabel->setObjectName(QStringLiteral("m_pTitleLabel"));
        m_pTitleLabel->setMinimumSize(0, 40);
        m_pTitleLabel->setMaximumSize(16777215, 50);
        m_pGridLayout->addWidget(m_pTitleLabel, 0, 1, 1, 2);

        m_pGridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1, 1, 2);

        m_pLabelFirstRow = new QLabel(frame);
        m_pLabelFirstRow->setObjectName(QStringLiteral("m_pLabelFirstRow"));
        m_pLabelFirstRow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_pLabelFirstRow->setFixedHeight(27);
        m_pGridLayout->addWidget(m_pLabelFirstRow, 1, 1, 1, 2);
    }
};

CPictureFrame::CPictureFrame(QWidget* parent) : CPicBaseLabel(parent), ui(new Ui)
{
    ui->setupUi(this);
    // The first text row stays hidden until AddRowTexts gives it text.
    ui->m_pLabelFirstRow->hide();
    connect(ui->m_pCheckBox, &QCheckBox::stateChanged, this, &CPictureFrame::OnCheckBoxStateChanged);
}

CPictureFrame::~CPictureFrame() = default;

CPicLabel* CPictureFrame::GetPicLabel() const { return ui->m_pPicLabel; }

CCheckBox* CPictureFrame::GetCheckBox() const { return ui->m_pCheckBox; }

void CPictureFrame::PutPicture(unsigned int serial, QString path)
{
    // Replaces the 100 by 96 size set in setupUi before loading.
    ui->m_pPicLabel->setFixedSize(110, 95);
    ui->m_pPicLabel->PutPicture(serial, path);
    CPicBaseLabel::PutPicture(serial, path);
}

void CPictureFrame::SetPicTitle(const QString& title) { ui->m_pTitleLabel->setText(title); }

// Replaces all rows on each call. The first pair goes to the fixed first-row label, and each later
// pair to a new label at grid row i + 1. A missing value yields the title followed by a space.
void CPictureFrame::AddRowTexts(const QStringList& titles, const QStringList& values)
{
    qDeleteAll(ui->extraRows);
    ui->extraRows.clear();
    ui->m_pLabelFirstRow->clear();
    ui->m_pLabelFirstRow->setToolTip(QString());
    ui->m_pLabelFirstRow->hide();
    for (int i = 0; i < titles.size(); ++i) {
        const QString text = titles.at(i) + QLatin1Char(' ') + values.value(i);
        if (i == 0) {
            ui->m_pLabelFirstRow->setText(text);
            ui->m_pLabelFirstRow->setToolTip(text);
            ui->m_pLabelFirstRow->show();
            continue;
        }
        auto* row = new QLabel(text, this);
        row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->setMinimumWidth(80);
        ui->m_pGridLayout->addWidget(row, i + 1, 1);
        ui->extraRows << row;
    }
    ui->m_pGridLayout->setContentsMargins(0, 0, 0, 0);
}

void CPictureFrame::SetAnimationState(int state) { ui->m_pPicLabel->SetAnimationState(state); }

void CPictureFrame::OnCheckBoxStateChanged(int iState)
{
    // A partly checked box counts as not selected.
    m_bSelected = iState == Qt::Checked;
    Q_EMIT SignalFrameSelected(m_bSelected);
}

void CPictureFrame::OnPicLabelClicked()
{
    // Only selects: a click on a frame that is already selected does nothing, and the check box is
    // not changed.
    if (m_bSelected) {
        return;
    }
    m_bSelected = true;
    ui->m_pPicLabel->update();
    Q_EMIT SignalFrameSelected(true);
}

}  // namespace Pellix
