// One day of the schedule editor: a 576 x 14 scene in which the user draws,
// selects, moves, stretches and deletes time segments. Segments never
// overlap and stay inside the day. GUI thread only.
#pragma once

#include "pellix/media/schedule/ScheduleData.h"

#include <QGraphicsScene>
#include <QTime>

#include <vector>

namespace Pellix {

class ScheduleTimeItem;

class ScheduleDayScene : public QGraphicsScene {
    Q_OBJECT
public:
    static constexpr int kMaxItemLimit = 8;

    ScheduleDayScene(double x, double y, double width, double height, QObject* parent);
    ~ScheduleDayScene() override;

    void AddTimeItem(const QTime& start, const QTime& end, int type);
    void SetEditable(bool bEditable);
    void SetSelectedItemType(int type);
    void SetDaySelected(bool bSelected);
    bool IsDaySelected() const { return m_bDaySelected; }
    void SetModified(bool bModified);
    bool IsModified() const { return m_bModified; }
    void SetMaxItemNum(int iNum);
    int GetMaxItemNum() const { return m_iMaxItemNum; }
    int SetMoveStep(int iSeconds);
    int SetResizeStep(int iSeconds);
    int TimeToPos(const QTime& time) const;
    int SecsPerPixel() const { return m_iSecsPerPixel; }

    // The segments as the schedule stores them, in the order they were added.
    std::vector<ScheduleData> Segments() const;
    // The segments sorted by position.
    QList<ScheduleTimeItem*> TimeItems() const;
    // Free pixels [*left, *right] around x for a segment, leaving out that one.
    void FreeSpan(const ScheduleTimeItem* item, int x, int* left, int* right) const;
    QString CheckInvariants() const;

signals:
    void SignalTimeItemChange(QTime timeStart, QTime timeStop, QPoint ptMouse);
    void SignalTimeItemDeleteSelect();
    void SceneSelectChaned();
    void SetSaveBtnEnable(bool bEnabled);
    void SignalScenceSelect(bool bSelected);

public slots:
    void OnTimeItemSelectChange();
    void OnTypeChange(Pellix::ScheduleData::ScheduleItemType type);
    void OnTimeItemModify();
    void DeleteSelectItem();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    ScheduleTimeItem* NewItem(int type);
    QPointF DrawingClamp(const QPointF& p) const;

    bool m_bDrawing = false;
    bool m_bEditable = true;
    QRectF m_rcScene;
    ScheduleTimeItem* m_pDrawingItem = nullptr;
    QPointF m_ptPress;
    int m_eType = ScheduleData::TypeContinuous;
    bool m_bDaySelected = false;
    bool m_bModified = false;
    int m_iMaxItemNum = kMaxItemLimit;
    int m_iSecsPerPixel = 0;
    int m_iMoveStep = 0;
    int m_iResizeStep = 0;
};

}  // namespace Pellix
