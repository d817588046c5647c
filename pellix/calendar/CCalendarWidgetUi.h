#pragma once

#include <QString>

class QFrame;
class QGridLayout;
class QHBoxLayout;

namespace Pellix {

class CCalendarView;
class CFrame;
class CIconStatusButton;
class CLabel;

// The calendar's form: navigation bar over the month grid, and the veil
// that holders lay over the grid while one of their choosers is open.
class CCalendarWidgetUi {
public:
    void setupUi(QFrame* calendar);

    QGridLayout* gridLayout = nullptr;
    CFrame* m_pNavBarFrame = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    CIconStatusButton* m_pPrevMonth = nullptr;
    CLabel* m_pYearLabel = nullptr;
    CLabel* m_pMonthLabel = nullptr;
    CIconStatusButton* m_pNextMonth = nullptr;
    CCalendarView* m_pView = nullptr;
    CFrame* m_pFrame = nullptr;
};

}  // namespace Pellix
