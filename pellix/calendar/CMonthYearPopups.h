#pragma once

#include "pellix/foundation/CFrame.h"

class QTableWidgetItem;

namespace Pellix {

class CIconStatusButton;
class CNewTableWidget;

// The twelve months in two rows, laid by a calendar under its title row; a
// pressed month is sent as its short name and its number. GUI thread only.
class CMonthTimeEditPopup : public CFrame {
    Q_OBJECT
public:
    static constexpr int kMonthItemType = 1000;  // item type = 1000 + month

    explicit CMonthTimeEditPopup(QWidget* parent = nullptr);
    ~CMonthTimeEditPopup() override;

    void SelectItemByText(const QString& text);
    CNewTableWidget* Table() const { return m_pTable; }

Q_SIGNALS:
    void SignalMonthChanged(const QString& strText);
    void SignalSelectedMonth(int iType);
    void SignalPopup(bool isPopup);

private Q_SLOTS:
    void OnItemPressed(QTableWidgetItem* pItem);

private:
    CNewTableWidget* m_pTable = nullptr;
};

// One decade of years in two rows, with buttons paging ten years back or on.
// GUI thread only.
class CYearTimeEditPopup : public CFrame {
    Q_OBJECT
public:
    static constexpr int kYearItemType = 1100;  // item type = 1100 + place in the decade

    explicit CYearTimeEditPopup(QWidget* parent = nullptr);
    ~CYearTimeEditPopup() override;

    // Shows the decade of the year given as decimal text and selects it.
    void SetYear(const QString& year);
    int FirstYear() const { return m_iFirstYear; }
    CNewTableWidget* Table() const { return m_pTable; }

Q_SIGNALS:
    void SignalYearChanged(const QString& strText);
    void SignalSelectedYear(int iType);
    void SignalPopup(bool isPopup);

private Q_SLOTS:
    void OnItemPressed(QTableWidgetItem* pItem);
    void OnPrevClicked();
    void OnNextClicked();

private:
    void UpdateYearItems();
    CIconStatusButton* MakePageButton(const char* name, const char* layoutName, int column);

    CNewTableWidget* m_pTable = nullptr;
    CIconStatusButton* m_pPrev = nullptr;
    CIconStatusButton* m_pNext = nullptr;
    int m_iFirstYear = -1;
};

}  // namespace Pellix
