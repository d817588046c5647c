#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CFrame.h"

#include <QColor>
#include <QDate>
#include <QMap>
#include <QPixmap>
#include <QStyleOptionViewItem>
#include <QTextCharFormat>
#include <QVector>

#include <memory>

namespace Pellix {

class CCalendarModel;
class CCalendarWidgetUi;

struct PELLIX_EXPORT struCalendarData {
    // Weekday header row: 0 none, 1 narrow weekday names, any other value a
    // header row without texts (the calendar paints its week images there).
    enum HorizontalHeaderFormat { HeaderNone = 0, HeaderNarrowDayNames = 1 };
};

// One colour record of a date; a list may hold several of one date, the first counts.
struct struDayColor {
    QDate date;
    QColor color;
};

// Month calendar: a bar (previous month, year, month, next month) over a grid
// of weekday names and six weeks. Offers three selection modes, a begin/end
// range dragged with the mouse, corner marks, day and background colours per
// date, header images and a veil laid over the grid while a holder's month,
// year or time chooser is open. GUI thread only.
class PELLIX_EXPORT CCalendarWidget : public CFrame {
    Q_OBJECT
    Q_PROPERTY(QDate GetSelectedDate READ GetSelectedDate WRITE SetSelectedDate)
    Q_PROPERTY(QDate GetMinimumDate READ GetMinimumDate WRITE SetMinimumDate)
    Q_PROPERTY(QDate GetMaximumDate READ GetMaximumDate WRITE SetMaximumDate)
    Q_PROPERTY(Qt::DayOfWeek GetFirstDayOfWeek READ GetFirstDayOfWeek WRITE SetFirstDayOfWeek)
    Q_PROPERTY(SelectionMode GetSelectionMode READ GetSelectionMode WRITE SetSelectionMode)
    Q_PROPERTY(QPixmap m_pixLeftWeek READ GetLeftWeekPixmap WRITE SetLeftWeekPixmap)
    Q_PROPERTY(QPixmap m_pixMidWeek READ GetMidWeekPixmap WRITE SetMidWeekPixmap)
    Q_PROPERTY(QPixmap m_pixRightWeek READ GetRightWeekPixmap WRITE SetRightWeekPixmap)
public:
    enum SelectionMode { NoSelection = 0, SingleSelection = 1, MultiSelection = 2 };
    Q_ENUM(SelectionMode)

    static constexpr int kTitleHeight = 34;

    explicit CCalendarWidget(QWidget* parent = nullptr);
    ~CCalendarWidget() override;

    QDate GetSelectedDate() const;
    void SetSelectedDate(const QDate& date);
    void GetSelectedDate(QDate& dtBegin, QDate& dtEnd) const;
    void SetSelectedDate(const QDate& labelDate, const QDate& unused, const QDate& date);
    void SetDateRange(const QDate& min, const QDate& max);
    CCalendarModel* GetModel() { return m_pModel; }

    void SetCurrentYearMonth(int year, int month);
    int GetYearShown() const;
    int GetMonthShown() const;
    void ShowNextMonth();
    void ShowPreviousMonth();
    void ShowNextYear();
    void ShowPreviousYear();

    QDate GetMinimumDate() const;
    void SetMinimumDate(const QDate& date);
    QDate GetMaximumDate() const;
    void SetMaximumDate(const QDate& date);
    Qt::DayOfWeek GetFirstDayOfWeek() const;
    void SetFirstDayOfWeek(Qt::DayOfWeek day);
    SelectionMode GetSelectionMode() const;
    void SetSelectionMode(SelectionMode mode);
    struCalendarData::HorizontalHeaderFormat GetHorizontalHeaderFormat() const;
    void SetHorizontalHeaderFormat(struCalendarData::HorizontalHeaderFormat format);
    QTextCharFormat GetHeaderTextFormat() const;
    void SetHeaderTextFormat(const QTextCharFormat& format);
    QTextCharFormat GetWeekdayTextFormat(Qt::DayOfWeek day) const;
    void SetWeekdayTextFormat(Qt::DayOfWeek day, const QTextCharFormat& format);
    QMap<QDate, QTextCharFormat> GetDateTextFormat() const;
    QTextCharFormat GetDateTextFormat(const QDate& date) const;
    void SetDateTextFormat(const QDate& date, const QTextCharFormat& format);
    int GetTittleFrameHeight() const;
    QString GetCurrentSelMonthName() const;
    void SetOtherDayShown(bool shown);

    void SetLeftWeekPixmap(const QPixmap& pixmap) { m_pixLeftWeek = pixmap; }
    QPixmap GetLeftWeekPixmap() const { return m_pixLeftWeek; }
    void SetMidWeekPixmap(const QPixmap& pixmap) { m_pixMidWeek = pixmap; }
    QPixmap GetMidWeekPixmap() const { return m_pixMidWeek; }
    void SetRightWeekPixmap(const QPixmap& pixmap) { m_pixRightWeek = pixmap; }
    QPixmap GetRightWeekPixmap() const { return m_pixRightWeek; }

    void SetDayMarkColor(const QDate& date, const QColor& color);
    void SetDayColor(const QDate& date, const QColor& color);
    void SetDayBackgroundColor(const QDate& date, const QColor& color);
    QColor GetColorByTickType(const QDate& date) const;
    QColor GetDayColorByTickType(const QDate& date) const;
    QColor GetBackgroundColorByTickType(const QDate& date) const;
    void RemoveAllDayMarkByColor(const QColor& color);
    void RemoveDayMark(const QDate& date);
    void ClearAllDayMark();
    void ClearAllDayColor();
    void ClearAllDayBackgroundColor();

    QRect GetMonthLabelRect() const;
    QRect GetYearLabelRect() const;

    virtual void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void UpdateCell(const QDate& date);
    void UpdateCells();
    void UpdateButtonIcons();

    // False when the view's selection or the buttons disagree with the model.
    bool CheckInvariants() const;

public Q_SLOTS:
    void OnPopup(bool isPopup);

Q_SIGNALS:
    void SignalSelectionChanged();
    void SignalClicked(const QDate& date);
    void SignalDateChanged(const QDate& dtBegin, const QDate& dtEnd);
    void SignalYearMonthChanged(int iYear, int iMonth);
    void SignalEnterCalendar();
    void SignalMonthLabelClicked();
    void SignalMonthChanged(QString string);
    void SignalChangeDate(const QDate& date, bool bMultiSelectedDate);

protected Q_SLOTS:
    void OnShowDate(const QDate& date);
    void OnChangeDate(const QDate& date, bool bMultiSelectedDate);
    void OnSelectDate(const QDate& dtBegin, const QDate& dtEnd);
    void OnPrevMonthClicked();
    void OnSelectedMonth(int iMonth);
    void OnSelectedYear(int iYear);
    void OnNextMonthClicked();
    void OnPrevYearClicked();
    void OnNextYearClicked();
    void OnMonthChanged(const QString& text);
    void OnYearChanged(const QString& text);

private:
    void ShowYearMonth(int year, int month);
    void Update();
    void UpdateBtnState();
    void UpdateYearMonthLabel();
    void UpdateCurrentPage(const QDate& date);
    QDate GetCurrentDate() const;
    // The current date, or the selected date while no cell is current.
    QDate NavigationDate() const;
    void SetCurrentCell(const QDate& date);
    void RefreshView();
    static QColor FirstColorOf(const QVector<struDayColor>& list, const QDate& date);

    std::unique_ptr<CCalendarWidgetUi> m_ui;
    QPixmap m_pixLeftWeek;
    QPixmap m_pixMidWeek;
    QPixmap m_pixRightWeek;
    QVector<struDayColor> m_vecDayMarks;
    QVector<struDayColor> m_vecDayColors;
    QVector<struDayColor> m_vecDayBackgroundColors;
    CCalendarModel* m_pModel = nullptr;
};

}  // namespace Pellix
