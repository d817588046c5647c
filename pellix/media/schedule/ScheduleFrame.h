// Week editor of the schedule template dialog: one day bar per row, Monday
// to Sunday and optionally a holiday row. Loads and reads back a week,
// tracks the selected day, shows a time tip while a segment is dragged and
// copies a day onto others. GUI thread only.
#pragma once

#include "pellix/media/schedule/ScheduleData.h"

#include <QFrame>
#include <QMap>
#include <QTime>

#include <vector>

class QAbstractButton;
class QFormLayout;

namespace Pellix {

class CGraphicsView;
class CLineEdit;
class ScheduleDayScene;

class ScheduleFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWeekDays = 7;
    static constexpr int kHolidayRow = 7;

    explicit ScheduleFrame(QWidget* parent);
    ~ScheduleFrame() override;

    void AddHolidayRow();
    void SetData(ScheduleWeek mapData);
    ScheduleWeek GetData() const;
    void ClearAll();
    void DeselectAllDays();
    void SelectDay(ScheduleDayScene* pScene);
    bool IsModified() const;
    void SetMaxItemNum(int iNum);
    void SetEditable(bool bEditable);
    bool IsEditable() const { return m_bEditable; }
    void SetViewsCursor(const QCursor& cursor);
    void SetMoveStep(int iSeconds);
    void SetResizeStep(int iSeconds);
    void SetReadOnly(bool bReadOnly);
    int GetCurrentDayId() const { return m_iCurDay + 1; }

    int RowCount() const { return m_listScenes.size(); }
    ScheduleDayScene* Day(int row) const { return m_listScenes.value(row); }
    CGraphicsView* Bar(int row) const { return m_listViews.value(row); }
    QAbstractButton* DayButton(int row) const { return m_listDayBtns.value(row); }
    CLineEdit* TimeTip() const { return m_pTimeTip; }
    QString CheckInvariants() const;

signals:
    void SignalTypeChange(Pellix::ScheduleData::ScheduleItemType type);
    void SignalDeleteSelectItem();
    void SignalScenceSelected(bool bSel);

public slots:
    void OnCheckdDay(int iDay);
    void OnTimeItemDeleteSelect();
    void OnTimeItemChange(QTime timeStart, QTime timeStop, QPoint ptMouse);
    void OnCopy(int iForm, int iTo);
    void OnBtnClickedDay();
    void OnSceneSelectChaned(bool bSelected);

private:
    void AddRow(int row);
    void MarkButton(int row, bool bSelected);

    QList<QAbstractButton*> m_listDayBtns;
    QList<ScheduleDayScene*> m_listScenes;
    QList<CGraphicsView*> m_listViews;
    CLineEdit* m_pTimeTip = nullptr;
    int m_iCurDay = -1;
    int m_iMaxItemNum = 8;
    bool m_bEditable = false;
    QFormLayout* m_pFormLayout = nullptr;
    ScheduleWeek m_mapData;
    int m_iMoveStep = 1800;
    int m_iResizeStep = 1800;
};

}  // namespace Pellix
