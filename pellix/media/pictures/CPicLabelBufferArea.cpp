#include "pellix/media/pictures/CPicLabelBufferArea.h"

#include "pellix/media/pictures/CPicLabelBufferList.h"

#include <QScrollBar>

namespace Pellix {

CPicLabelBufferArea::CPicLabelBufferArea(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("CPicLabelBufferArea"));
}

CPicLabelBufferArea::CPicLabelBufferArea(unsigned int viewWidth, unsigned int viewHeight, unsigned int picWidth,
                                         unsigned int picHeight, QWidget* parent)
    : CPicLabelBufferArea(parent)
{
    InitBufferArea(viewWidth, viewHeight, picWidth, picHeight);
}

// The hosted list is the scroll area's widget and goes with it, but only in
// QWidget's destructor: by then this area is no longer whole, so the list's
// signals must not reach it any more.
CPicLabelBufferArea::~CPicLabelBufferArea()
{
    if (m_pList) {
        disconnect(m_pList, nullptr, this, nullptr);
    }
}

void CPicLabelBufferArea::InitBufferArea(unsigned int viewWidth, unsigned int viewHeight, unsigned int picWidth,
                                         unsigned int picHeight)
{
    m_uiPicWidth = picWidth;
    m_uiPicHeight = picHeight;
    m_uiRowStep = picHeight + 5;
    verticalScrollBar()->setSingleStep(int(m_uiRowStep));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedSize(int(viewWidth), int(viewHeight) + 5);
    viewport()->setFixedSize(qMax(0, int(viewWidth) - 20), int(viewHeight));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CPicLabelBufferArea::OnSrcollValueChanged,
            Qt::UniqueConnection);
}

void CPicLabelBufferArea::SetPicLabelList(CPicLabelBufferList* list)
{
    if (!list) {
        return;
    }
    m_pList = list;
    connect(this, &CPicLabelBufferArea::SignalViewRowChanged, list, &CPicLabelBufferList::OnCurrentRowChanged);
    connect(list, &CPicLabelBufferList::SignalLoadStart, this, &CPicLabelBufferArea::OnLoadStart);
    connect(list, &CPicLabelBufferList::SignalLoadFinished, this, &CPicLabelBufferArea::OnLoadFinished);
    // A list deleted in the middle of a pass never finishes it.
    connect(list, &QObject::destroyed, this, [this] { m_bLoading = false; });
    setWidget(list);
    update();
}

CPicLabelBufferList* CPicLabelBufferArea::GetPicLabelList() const { return m_pList; }

void CPicLabelBufferArea::OnSrcollValueChanged(int iValue)
{
    // Before InitBufferArea there is no row step to turn the value into rows.
    if (m_bLoading || m_uiRowStep == 0) {
        return;
    }
    Q_EMIT SignalViewRowChanged(unsigned(qMax(0, iValue)) / m_uiRowStep + 1);
}

void CPicLabelBufferArea::OnLoadStart() { m_bLoading = true; }

void CPicLabelBufferArea::OnLoadFinished()
{
    m_bLoading = false;
    // Catches up a scroll made during the pass (or a row the host set);
    // when the list already shows this row, another report would only start
    // another pass.
    const int value = verticalScrollBar()->value();
    if (!m_pList || m_uiRowStep == 0 || unsigned(qMax(0, value)) / m_uiRowStep + 1 != m_pList->GetFirstViewRow()) {
        OnSrcollValueChanged(value);
    }
}

}  // namespace Pellix
