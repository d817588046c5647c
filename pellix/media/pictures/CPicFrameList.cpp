/*
 * Picture list that fills a page grid with picture frames of a fixed size. Titles and row texts
 * are kept per serial, so frames created later by PutPicture receive them, and a frame that
 * already exists is updated at once. Each frame's selection signal is forwarded with the frame's
 * serial.
 */
#include "pellix/media/pictures/CPicFrameList.h"

#include "pellix/media/pictures/CPictureFrame.h"

#include <QGridLayout>

namespace Pellix {

CPicFrameList::CPicFrameList(unsigned int frameWidth, unsigned int frameHeight, QWidget* parent)
    : CPicLabelList(frameWidth, frameHeight, parent), m_uiFrameWidth(frameWidth), m_uiFrameHeight(frameHeight)
{}

CPicFrameList::~CPicFrameList() = default;

void CPicFrameList::SetPicTitle(unsigned int serial, const QString& title)
{
    // Storing before the lookup keeps the title even when no frame exists yet.
    m_mapTitles.insert(serial, title);
    if (CPicBaseLabel* frame = GetPicLabel(serial)) {
        frame->SetPicTitle(title);
    }
}

void CPicFrameList::AddRowTexts(unsigned int serial, const QStringList& titles, const QStringList& values)
{
    m_mapRowTitles.insert(serial, titles);
    m_mapRowValues.insert(serial, values);
    if (CPicBaseLabel* frame = GetPicLabel(serial)) {
        frame->AddRowTexts(titles, values);
    }
}

void CPicFrameList::OnPicFrameSelected(bool bSelected)
{
    // Only signals from a picture frame are forwarded; any other sender is ignored.
    if (auto* frame = qobject_cast<CPictureFrame*>(sender())) {
        Q_EMIT SignalPicFrameSelected(frame->GetPicLsh(), bSelected);
    }
}

// Goes straight to QWidget's handler rather than the list base's.
void CPicFrameList::mousePressEvent(QMouseEvent* event) { QWidget::mousePressEvent(event); }

void CPicFrameList::PutPicture(tagPicGroupInfo* record)
{
    PageGrid(5);
    for (int i = 0; i < record->iCount; ++i) {
        auto* frame = new CPictureFrame(this);
        m_listLabels.append(frame);
        connect(frame, &CPictureFrame::SignalFrameSelected, this, &CPicFrameList::OnPicFrameSelected);
        // Positions past the end of the serial list get kNoPic.
        const unsigned int serial = record->listLsh.value(i, kNoPic);
        frame->PutPicture(serial, PathOf(serial));
        // A serial with no stored title or rows gets empty ones from value()'s default.
        frame->SetPicTitle(m_mapTitles.value(serial));
        frame->AddRowTexts(m_mapRowTitles.value(serial), m_mapRowValues.value(serial));
        frame->setFixedSize(int(m_uiFrameWidth), int(m_uiFrameHeight));
        PlaceCell(frame, i, *record);
    }
    FinishPageGrid(*record);
}

}  // namespace Pellix
