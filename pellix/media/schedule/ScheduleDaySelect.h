// Pop-up asking onto which days the selected day is copied: a box per day,
// an all-days box, OK and Cancel. A press outside closes it. GUI thread only.
#pragma once

#include <QFrame>

class QButtonGroup;

namespace Pellix {

class CCheckBox;
class CPushButton;

class ScheduleDaySelect : public QFrame {
    Q_OBJECT
public:
    static constexpr int kNoDay = -1;

    ScheduleDaySelect(QWidget* parent, bool bHoliday);
    ~ScheduleDaySelect() override;

    void SetCurrentDay(int iDay);
    QButtonGroup* Group() const { return m_pGroup; }
    CCheckBox* AllBox() const { return m_pAllChkBox; }
    CPushButton* OkButton() const { return m_pOkBtn; }

signals:
    void SignalCheckedDay(int iDay);

public slots:
    void OnClickOkBtn();
    void OnStateChanged(int);
    void OnAllChkStateChanged(int iState);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void BuildForm(bool bHoliday);

    int m_iCurDay = kNoDay;
    QButtonGroup* m_pGroup = nullptr;
    CCheckBox* m_pAllChkBox = nullptr;
    CPushButton* m_pOkBtn = nullptr;
};

}  // namespace Pellix
