#pragma once

#include "pellix/foundation/CFrame.h"

#include <QDateTimeEdit>

class QGridLayout;
class QTableWidget;
class QTableWidgetItem;

namespace Pellix {

class CNewTableWidget;

// Writes value into the given section of time; other parts, milliseconds
// included, stay. Shared by the editors that take values from the grids.
QTime TimeWithSection(const QTime& time, QDateTimeEdit::Section section, int value);

// Clears the table's selection and makes every cell whose text is `text`
// current (the first match of each row). No match leaves nothing selected.
void SelectCellByText(QTableWidget* table, const QString& text);

// Gives the table `base`, made smaller where needed so that the widest cell
// text fits a cell `cellWidth` wide within the item delegate's text margins:
// a 38 px cell cannot hold "May" or "2026" in a 12 pt font.
void FitCellFont(QTableWidget* table, const QFont& base, int cellWidth);

// Grid of numbers a calendar lays over itself for one section of its time
// editor; a pressed (or entered) cell sends its number. Child frame, not a
// window. GUI thread only.
class CTimeGridPopup : public CFrame {
    Q_OBJECT
public:
    ~CTimeGridPopup() override;

    void SelectItemByText(const QString& text);
    CNewTableWidget* Table() const { return m_pTable; }

Q_SIGNALS:
    void SignalTimeChanged(int iTime);
    void SignalPopup(bool isPopup);

protected:
    struct Layout {
        const char* formName;
        int rows;
        int step;
        QSize fixedSize;
        QSize formSize;
        QMargins margins;
        bool fixedPolicy;
        bool tableLimits;
    };
    CTimeGridPopup(QWidget* parent, const Layout& layout);

private Q_SLOTS:
    void OnItemPressed(QTableWidgetItem* pItem);

private:
    QGridLayout* m_pGridLayout = nullptr;
    CNewTableWidget* m_pTable = nullptr;
};

// The 24 hours, four rows of six.
class CHourTimeEditPopup : public CTimeGridPopup {
    Q_OBJECT
public:
    explicit CHourTimeEditPopup(QWidget* parent = nullptr);
    ~CHourTimeEditPopup() override;
};

// Minutes or seconds 0 to 55 in steps of five, two rows of six.
class CMinuteTimeEditPopup : public CTimeGridPopup {
    Q_OBJECT
public:
    explicit CMinuteTimeEditPopup(QWidget* parent = nullptr);
    ~CMinuteTimeEditPopup() override;
};

// Table settings shared by the calendar's grids: no focus, no scrolling,
// no grid lines, hidden fixed headers.
void SetUpGridTable(CNewTableWidget* table, int horizontalSection, int verticalSection);

}  // namespace Pellix
