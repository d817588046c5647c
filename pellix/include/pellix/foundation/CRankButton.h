#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CPushButton.h"

#include <QStringList>

class QStyleOptionButton;

namespace Pellix {

// A row of equally wide rank segments filled from the left up to the
// current rank, which a left click on a segment sets.
class PELLIX_EXPORT CRankButton : public CPushButton {
    Q_OBJECT
public:
    explicit CRankButton(QWidget* parent = nullptr);
    ~CRankButton() override;

    void SetRankCount(int count);
    int GetRankCount() const { return m_iRankCount; }
    // Outside 1..rank count the rank is kept.
    void SetCurrentRank(int rank);
    unsigned int GetCurrentRank() const { return static_cast<unsigned int>(m_iCurrentRank); }
    void SetRankTextList(const QStringList& texts);

    // Segment i (0-based) within a `width` wide button.
    QRect SegmentRect(int index, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    virtual void initStyleOption(QStyleOptionButton* option) const;

private:
    int SegmentAt(const QPoint& pos) const;

    int m_iRankCount = 3;
    int m_iCurrentRank = 1;
    QStringList m_listRankText;
};

}  // namespace Pellix
