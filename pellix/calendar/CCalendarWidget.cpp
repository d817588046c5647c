/*
 * Builds a month calendar from a navigation bar, the CCalendarView grid and a veil frame, and owns
 * the CCalendarModel that holds the shown month, the selected date or range, the limits and the
 * formats. View signals and bar buttons flow into handlers that change the model. Those handlers
 * then call ShowYearMonth, Update and UpdateBtnState, which rebuild the labels, the selection
 * model and the button states from the model; the date setters follow the same steps. Update
 * clears and re-selects from the model, so no selection state is kept elsewhere. Per-day marks,
 * text colours and backgrounds live in three lists here and are drawn by paintCell, which the
 * delegate calls after the standard painting.
 */
#include "pellix/calendar/CCalendarWidget.h"

#include "CCalendarModel.h"
#include "CCalendarView.h"
#include "CCalendarWidgetUi.h"
#include "pellix/foundation/CIconFontLoader.h"
#include "pellix/foundation/CIconStatusButton.h"
#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/GuiText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>

namespace Pellix {

namespace {
constexpr int kCalendarWidth = 240;
constexpr int kCalendarHeight = 202;
constexpr int kCellWidth = 34;
constexpr int kGridLines = 7;  // header row and six weeks, seven weekdays
// Seven rows share what the bar leaves of the calendar's fixed height.
constexpr int kCellHeight = (kCalendarHeight - CCalendarWidget::kTitleHeight) / kGridLines;
constexpr ushort kPrevMonthGlyph = 0xE64F;
constexpr ushort kNextMonthGlyph = 0xE650;
// Colour of today's number, applied in paintCell through a date format that lasts one paint.
const QColor kTodayTextColor(250, 50, 57);
const QColor kHeaderFill(250, 250, 250);
const char* const kTodayImage = ":/Public/Icon/selectday.png";
const char* const kSelectedTodayImage = ":/Public/Icon/select_white.png";
// Style sheets that OnPopup swaps onto m_pFrame: a translucent grey veil while a popup is open,
// transparent otherwise. The selector finds the frame by object name inside this class, with the
// namespace separator written as two dashes as Qt style sheets require.
const char* const kVeilShown =
    "Pellix--CCalendarWidget QFrame#m_pFrame{background-color: rgba(229, 229, 229, 0.8); border: none;}";
const char* const kVeilHidden = "Pellix--CCalendarWidget QFrame#m_pFrame{background: transparent; border: none;}";

// Erase-remove drops every record with the date, not just the first, so duplicates added by
// SetDayColor go too.
void RemoveDate(QVector<struDayColor>& list, const QDate& date)
{
    list.erase(std::remove_if(list.begin(), list.end(), [&](const struDayColor& c) { return c.date == date; }),
               list.end());
}

// Matches by QColor equality; every record of that colour is removed.
void RemoveColor(QVector<struDayColor>& list, const QColor& color)
{
    list.erase(std::remove_if(list.begin(), list.end(), [&](const struDayColor& c) { return c.color == color; }),
               list.end());
}
}  // namespace

// Builds the widgets in code: the bar in grid row 0, the view in row 1, and m_pFrame outside the
// layout, placed by hand and raised over the view.
void CCalendarWidgetUi::setupUi(QFrame* calendar)
{
    if (calendar->objectName().isEmpty()) {
        calendar->setObjectName(QStringLiteral("CCalendarWidgetUi"));
    }
    // The constructor's setFixedSize of 240 by 202 replaces this size.
    calendar->resize(240, 208);
    calendar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    calendar->setFocusPolicy(Qt::StrongFocus);
    calendar->setWindowTitle(QStringLiteral("Form"));
    calendar->setAutoFillBackground(true);

    gridLayout = new QGridLayout(calendar);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    // The bar's height is kTitleHeight, the same constant the row height is derived from, so the
    // bar and seven rows share the fixed 202 px.
    m_pNavBarFrame = new CFrame(calendar);
    m_pNavBarFrame->setObjectName(QStringLiteral("m_pNavBarFrame"));
    m_pNavBarFrame->setFixedHeight(CCalendarWidget::kTitleHeight);
    m_pNavBarFrame->setStyleSheet(QStringLiteral("#m_pNavBarFrame{border:none;}"));
    m_pNavBarFrame->setFrameShape(QFrame::NoFrame);
    m_pNavBarFrame->setFrameShadow(QFrame::Plain);
    horizontalLayout = new QHBoxLayout(m_pNavBarFrame);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    m_pPrevMonth = new CIconStatusButton(m_pNavBarFrame);
    m_pPrevMonth->setObjectName(QStringLiteral("m_pPrevMonth"));
    m_pPrevMonth->setFixedWidth(24);
    m_pPrevMonth->setMinimumHeight(24);
    m_pYearLabel = new CLabel(m_pNavBarFrame);
    m_pYearLabel->setObjectName(QStringLiteral("m_pYearLabel"));
    m_pYearLabel->setFixedWidth(60);
    m_pYearLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_pYearLabel->setAlignment(Qt::AlignCenter);
    m_pMonthLabel = new CLabel(m_pNavBarFrame);
    m_pMonthLabel->setObjectName(QStringLiteral("m_pMonthLabel"));
    // Long month names pass 60 px in many fonts: the label may grow into the bar's free space.
    m_pMonthLabel->setMinimumWidth(60);
    m_pMonthLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_pMonthLabel->setAlignment(Qt::AlignCenter);
    m_pNextMonth = new CIconStatusButton(m_pNavBarFrame);
    m_pNextMonth->setObjectName(QStringLiteral("m_pNextMonth"));
    m_pNextMonth->setFixedSize(24, 24);
    horizontalLayout->addWidget(m_pPrevMonth);
    horizontalLayout->addWidget(m_pYearLabel);
    horizontalLayout->addWidget(m_pMonthLabel);
    horizontalLayout->addWidget(m_pNextMonth);
    gridLayout->addWidget(m_pNavBarFrame, 0, 0);

    // Mouse tracking delivers moves with no button held, which the view uses to move the current
    // cell on hover.
    m_pView = new CCalendarView(calendar);
    m_pView->setObjectName(QStringLiteral("m_pView"));
    m_pView->setMouseTracking(true);
    m_pView->setStyleSheet(QString());
    m_pView->setFrameShape(QFrame::NoFrame);
    m_pView->setLineWidth(0);
    m_pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridLayout->addWidget(m_pView, 1, 0);

    // Left out of the layout so it can float over the grid. The constructor hides it, and OnPopup
    // positions and shows it.
    m_pFrame = new CFrame(calendar);
    m_pFrame->setObjectName(QStringLiteral("m_pFrame"));
    m_pFrame->setGeometry(0, 30, 240, 177);
    m_pFrame->setStyleSheet(QStringLiteral("#m_pFrame{background: transparent;border:none;}"));
    m_pFrame->setFrameShape(QFrame::StyledPanel);
    m_pFrame->setFrameShadow(QFrame::Raised);
    m_pFrame->raise();
}

CCalendarWidget::CCalendarWidget(QWidget* parent) : CFrame(parent), m_ui(std::make_unique<CCalendarWidgetUi>())
{
    // setupUi must come first, because everything below reaches widgets through m_ui.
    m_ui->setupUi(this);
    CIconFontLoader& loader = CUiSingleton<CIconFontLoader>::Instance();
    loader.SetIcon(m_ui->m_pPrevMonth, QChar(kPrevMonthGlyph), tr("Pre month"), true);
    loader.SetIcon(m_ui->m_pNextMonth, QChar(kNextMonthGlyph), tr("Next month"), true);
    // The host's icon-font glyphs are what the buttons show; the style's arrows
    // set by UpdateButtonIcons stay as the buttons' icons for styles that want them.
    m_ui->m_pPrevMonth->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_ui->m_pNextMonth->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // Fixed size; the cell constants above are derived from these two values.
    setFixedSize(kCalendarWidth, kCalendarHeight);
    m_ui->m_pFrame->hide();
    setFrameShape(QFrame::NoFrame);
    setBackgroundRole(QPalette::Window);
    // Month names in the bar come from this locale through locale().
    setLocale(GetGuiLocale());

    m_pModel = new CCalendarModel(this);
    // The model must be set before the sizing loop below: until the view has sections,
    // setColumnWidth and setRowHeight have nothing to resize.
    m_ui->m_pView->setModel(m_pModel);
    m_pModel->SetView(m_ui->m_pView);

    QHeaderView* horizontal = m_ui->m_pView->horizontalHeader();
    QHeaderView* vertical = m_ui->m_pView->verticalHeader();
    horizontal->setSectionResizeMode(QHeaderView::Fixed);
    // Rows share the grid's height: 24 px in the plain calendar, more where a
    // holder lifts its fixed size (the calendar with time).
    vertical->setSectionResizeMode(QHeaderView::Stretch);
    // The style's minimum follows the font and may pass a 34 px column.
    horizontal->setMinimumSectionSize(kCellWidth);
    vertical->setMinimumSectionSize(kCellHeight);
    // Seven serves both axes: seven weekday columns and seven rows.
    for (int i = 0; i < kGridLines; ++i) {
        m_ui->m_pView->setColumnWidth(i, kCellWidth);
        m_ui->m_pView->setRowHeight(i, kCellHeight);
    }
    vertical->setDefaultSectionSize(kCellHeight);
    horizontal->setSectionsClickable(false);
    vertical->setSectionsClickable(false);

    // Parented to this widget, so the calendar owns the delegate.
    m_ui->m_pView->setItemDelegate(new CCalendarDelegate(this, this));
    UpdateYearMonthLabel();
    // Focus given to the widget goes to the view, where moveCursor turns keys into dates.
    setFocusProxy(m_ui->m_pView);

    CCalendarView* view = m_ui->m_pView;
    // The view's SignalChangeDate reaches OnChangeDate before it is re-emitted: both connections
    // are direct on the GUI thread and run in connection order, so outside listeners see the model
    // already updated.
    connect(m_pModel, &CCalendarModel::SignalDateChanged, this, &CCalendarWidget::SignalDateChanged);
    connect(view, &CCalendarView::SignalShowDate, this, &CCalendarWidget::OnShowDate);
    connect(view, &CCalendarView::SignalChangeDate, this, &CCalendarWidget::OnChangeDate);
    connect(view, &CCalendarView::SignalChangeDate, this, &CCalendarWidget::SignalChangeDate);
    connect(view, &CCalendarView::SignalClicked, this, &CCalendarWidget::SignalClicked);
    connect(view, &CCalendarView::SignalSelectDate, this, &CCalendarWidget::OnSelectDate);
    connect(view, &CCalendarView::SignalEnterCalendar, this, &CCalendarWidget::SignalEnterCalendar);
    connect(m_ui->m_pPrevMonth, &CIconStatusButton::clicked, this, &CCalendarWidget::OnPrevMonthClicked);
    connect(m_ui->m_pNextMonth, &CIconStatusButton::clicked, this, &CCalendarWidget::OnNextMonthClicked);

    // The view starts in NoSelection, and SetSelectionMode here turns its input handling on.
    // Update, called last, selects the initial date's cell.
    SetHorizontalHeaderFormat(struCalendarData::HeaderNarrowDayNames);
    SetSelectionMode(SingleSelection);
    SetOtherDayShown(true);
    SetFirstDayOfWeek(QLocale::system().firstDayOfWeek());
    UpdateButtonIcons();
    UpdateBtnState();
    Update();
}

CCalendarWidget::~CCalendarWidget() = default;

QDate CCalendarWidget::GetSelectedDate() const { return m_pModel->m_dtSelected; }

void CCalendarWidget::GetSelectedDate(QDate& dtBegin, QDate& dtEnd) const
{
    dtBegin = m_pModel->m_dtBegin;
    dtEnd = m_pModel->m_dtEnd;
}

void CCalendarWidget::SetSelectedDate(const QDate& date)
{
    // Skipped when the date is invalid, or when it is both selected and already the current cell,
    // which avoids a redundant redraw and signal.
    if (!date.isValid() || (date == m_pModel->m_dtSelected && date == GetCurrentDate())) {
        return;
    }
    m_pModel->SetDate(date);
    Update();
    ShowYearMonth(m_pModel->m_dtSelected.year(), m_pModel->m_dtSelected.month());
    emit SignalSelectionChanged();
}

// If nothing changes, only the bar labels are set from labelDate, and they may then name a month
// other than the one in the grid.
void CCalendarWidget::SetSelectedDate(const QDate& labelDate, const QDate& /*unused*/, const QDate& date)
{
    if (date == m_pModel->m_dtSelected && date == GetCurrentDate()) {
        m_ui->m_pMonthLabel->setText(locale().standaloneMonthName(labelDate.month(), QLocale::LongFormat));
        m_ui->m_pYearLabel->setText(QString::number(labelDate.year()));
        return;
    }
    if (!date.isValid()) {
        return;
    }
    m_pModel->SetDate(date);
    Update();
    ShowYearMonth(m_pModel->m_dtSelected.year(), m_pModel->m_dtSelected.month());
    emit SignalSelectionChanged();
}

void CCalendarWidget::SetDateRange(const QDate& min, const QDate& max)
{
    // An invalid limit or an unchanged pair does nothing.
    if (!min.isValid() || !max.isValid() || (min == m_pModel->m_dtMinimum && max == m_pModel->m_dtMaximum)) {
        return;
    }
    // The model may clamp the selected date into the new range; only then is the grid moved and
    // redrawn and the change signalled. Button states follow the limits either way.
    const QDate old = m_pModel->m_dtSelected;
    m_pModel->SetDateLimits(min, max);
    UpdateBtnState();
    if (old != m_pModel->m_dtSelected) {
        Update();
        ShowYearMonth(m_pModel->m_dtSelected.year(), m_pModel->m_dtSelected.month());
        emit SignalSelectionChanged();
    }
}

void CCalendarWidget::SetCurrentYearMonth(int year, int month)
{
    // The day is clamped to the target month: 31 January moving to February 2024 gives 29
    // February. The target is not clamped to the limits, unlike in UpdateCurrentPage.
    const QDate current = NavigationDate();
    const int day = qMin(current.day(), QDate(year, month, 1).daysInMonth());
    ShowYearMonth(year, month);
    SetCurrentCell(QDate(year, month, day));
}

int CCalendarWidget::GetYearShown() const { return m_pModel->m_iShownYear; }
int CCalendarWidget::GetMonthShown() const { return m_pModel->m_iShownMonth; }

void CCalendarWidget::ShowNextMonth()
{
    const int month = GetMonthShown();
    // December rolls into January of the next year.
    SetCurrentYearMonth(month == 12 ? GetYearShown() + 1 : GetYearShown(), month == 12 ? 1 : month + 1);
}

void CCalendarWidget::ShowPreviousMonth()
{
    const int month = GetMonthShown();
    SetCurrentYearMonth(month == 1 ? GetYearShown() - 1 : GetYearShown(), month == 1 ? 12 : month - 1);
}

void CCalendarWidget::ShowNextYear() { SetCurrentYearMonth(GetYearShown() + 1, GetMonthShown()); }
void CCalendarWidget::ShowPreviousYear() { SetCurrentYearMonth(GetYearShown() - 1, GetMonthShown()); }

QDate CCalendarWidget::GetMinimumDate() const { return m_pModel->m_dtMinimum; }
QDate CCalendarWidget::GetMaximumDate() const { return m_pModel->m_dtMaximum; }

void CCalendarWidget::SetMinimumDate(const QDate& date)
{
    if (!date.isValid() || date == m_pModel->m_dtMinimum) {
        return;
    }
    const QDate old = m_pModel->m_dtSelected;
    m_pModel->SetMinimumDate(date);
    UpdateBtnState();
    if (old != m_pModel->m_dtSelected) {
        Update();
        ShowYearMonth(m_pModel->m_dtSelected.year(), m_pModel->m_dtSelected.month());
        emit SignalSelectionChanged();
    }
}

void CCalendarWidget::SetMaximumDate(const QDate& date)
{
    if (!date.isValid() || date == m_pModel->m_dtMaximum) {
        return;
    }
    const QDate old = m_pModel->m_dtSelected;
    m_pModel->SetMaximumDate(date);
    UpdateBtnState();
    if (old != m_pModel->m_dtSelected) {
        Update();
        ShowYearMonth(m_pModel->m_dtSelected.year(), m_pModel->m_dtSelected.month());
        emit SignalSelectionChanged();
    }
}

Qt::DayOfWeek CCalendarWidget::GetFirstDayOfWeek() const { return m_pModel->GetFirstDayOfWeek(); }

void CCalendarWidget::SetFirstDayOfWeek(Qt::DayOfWeek day)
{
    if (day == m_pModel->GetFirstDayOfWeek()) {
        return;
    }
    // Cells move with the week start, so Update re-selects the selected date's new cell.
    m_pModel->SetFirstDayOfWeek(day);
    Update();
}

CCalendarWidget::SelectionMode CCalendarWidget::GetSelectionMode() const
{
    return static_cast<SelectionMode>(m_ui->m_pView->selectionMode());
}

void CCalendarWidget::SetSelectionMode(SelectionMode mode)
{
    // The cast requires SelectionMode's values to equal QAbstractItemView's. Update then redraws
    // the selection under the new mode.
    m_ui->m_pView->setSelectionMode(static_cast<QAbstractItemView::SelectionMode>(mode));
    Update();
}

struCalendarData::HorizontalHeaderFormat CCalendarWidget::GetHorizontalHeaderFormat() const
{
    return static_cast<struCalendarData::HorizontalHeaderFormat>(m_pModel->m_eHeaderFormat);
}

void CCalendarWidget::SetHorizontalHeaderFormat(struCalendarData::HorizontalHeaderFormat format)
{
    if (format == m_pModel->m_eHeaderFormat) {
        return;
    }
    m_pModel->SetHorizontalHeaderFormat(format);
    RefreshView();
}

QTextCharFormat CCalendarWidget::GetHeaderTextFormat() const { return m_pModel->m_fmtHeader; }

void CCalendarWidget::SetHeaderTextFormat(const QTextCharFormat& format)
{
    m_pModel->m_fmtHeader = format;
    RefreshView();
}

QTextCharFormat CCalendarWidget::GetWeekdayTextFormat(Qt::DayOfWeek day) const
{
    return m_pModel->m_mapWeekdayFormats.value(day);
}

void CCalendarWidget::SetWeekdayTextFormat(Qt::DayOfWeek day, const QTextCharFormat& format)
{
    m_pModel->m_mapWeekdayFormats[day] = format;
    RefreshView();
}

QMap<QDate, QTextCharFormat> CCalendarWidget::GetDateTextFormat() const { return m_pModel->m_mapDateFormats; }

QTextCharFormat CCalendarWidget::GetDateTextFormat(const QDate& date) const
{
    return m_pModel->m_mapDateFormats.value(date);
}

void CCalendarWidget::SetDateTextFormat(const QDate& date, const QTextCharFormat& format)
{
    // A null date clears every per-date format.
    if (date.isNull()) {
        m_pModel->m_mapDateFormats.clear();
    } else {
        m_pModel->m_mapDateFormats[date] = format;
    }
    RefreshView();
}

int CCalendarWidget::GetTittleFrameHeight() const { return m_ui->m_pNavBarFrame->height(); }

QString CCalendarWidget::GetCurrentSelMonthName() const
{
    return locale().standaloneMonthName(GetMonthShown(), QLocale::ShortFormat);
}

void CCalendarWidget::SetOtherDayShown(bool shown)
{
    if (shown == m_pModel->IsOtherDayShown()) {
        return;
    }
    m_pModel->SetOtherDayShown(shown);
    m_ui->m_pView->viewport()->update();
}

void CCalendarWidget::SetDayMarkColor(const QDate& date, const QColor& color)
{
    // RemoveDayMark clears the date from all three lists, so setting a mark also drops the day's
    // text colour and background.
    RemoveDayMark(date);
    m_vecDayMarks.append({date, color});
    UpdateCell(date);
}

void CCalendarWidget::SetDayColor(const QDate& date, const QColor& color)
{
    // Appended without removing older records. Lookups return the first record, so an earlier
    // colour for the date keeps winning until RemoveDayMark.
    m_vecDayColors.append({date, color});
    UpdateCell(date);
}

void CCalendarWidget::SetDayBackgroundColor(const QDate& date, const QColor& color)
{
    // A background already set for the date is kept, and the new colour is ignored.
    if (FirstColorOf(m_vecDayBackgroundColors, date).isValid()) {
        return;
    }
    m_vecDayBackgroundColors.append({date, color});
    UpdateCell(date);
}

// Linear scan that returns the first record's colour for the date, or an invalid QColor, which
// paintCell treats as no colour.
QColor CCalendarWidget::FirstColorOf(const QVector<struDayColor>& list, const QDate& date)
{
    for (const struDayColor& record : list) {
        if (record.date == date) {
            return record.color;
        }
    }
    return QColor();
}

QColor CCalendarWidget::GetColorByTickType(const QDate& date) const { return FirstColorOf(m_vecDayMarks, date); }

QColor CCalendarWidget::GetDayColorByTickType(const QDate& date) const { return FirstColorOf(m_vecDayColors, date); }

QColor CCalendarWidget::GetBackgroundColorByTickType(const QDate& date) const
{
    return FirstColorOf(m_vecDayBackgroundColors, date);
}

void CCalendarWidget::RemoveAllDayMarkByColor(const QColor& color)
{
    RemoveColor(m_vecDayMarks, color);
    RemoveColor(m_vecDayColors, color);
    RemoveColor(m_vecDayBackgroundColors, color);
    // Which dates lost records is not known here, so the whole viewport repaints.
    m_ui->m_pView->viewport()->update();
}

void CCalendarWidget::RemoveDayMark(const QDate& date)
{
    RemoveDate(m_vecDayMarks, date);
    RemoveDate(m_vecDayColors, date);
    RemoveDate(m_vecDayBackgroundColors, date);
    UpdateCell(date);
}

// Clears only the marks list; day colours and backgrounds stay.
void CCalendarWidget::ClearAllDayMark()
{
    m_vecDayMarks.clear();
    m_ui->m_pView->viewport()->update();
}

void CCalendarWidget::ClearAllDayColor()
{
    m_vecDayColors.clear();
    m_ui->m_pView->viewport()->update();
}

void CCalendarWidget::ClearAllDayBackgroundColor()
{
    m_vecDayBackgroundColors.clear();
    m_ui->m_pView->viewport()->update();
}

QRect CCalendarWidget::GetMonthLabelRect() const { return m_ui->m_pMonthLabel->geometry(); }
QRect CCalendarWidget::GetYearLabelRect() const { return m_ui->m_pYearLabel->geometry(); }

// Draws over the standard cell in this order: today's images, the corner mark, the background
// colour, the day colour, and then, for the header row, the week images and header text. The fills
// come after the standard painting, so an opaque colour covers the day number.
void CCalendarWidget::paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect rect = option.rect;
    const QDate today = QDate::currentDate();
    if (m_pModel) {
        // Today's number is red on every paint; other date formats last one paint.
        QTextCharFormat todayFormat;
        todayFormat.setForeground(QBrush(kTodayTextColor));
        m_pModel->m_mapDateFormats.clear();
        m_pModel->m_mapDateFormats.insert(today, todayFormat);
        int todayRow = -1;
        int todayColumn = -1;
        // Comparing cells rather than dates matches nothing when CellForDate returns -1 because
        // today is not on the page.
        m_pModel->CellForDate(today, &todayRow, &todayColumn);
        const bool isTodayCell = index.row() == todayRow && index.column() == todayColumn;
        if (isTodayCell) {
            // The selected-today image is drawn on top of the plain today image.
            painter->drawPixmap(rect, QPixmap(QString::fromLatin1(kTodayImage)));
            if (today == m_pModel->m_dtSelected) {
                painter->drawPixmap(rect, QPixmap(QString::fromLatin1(kSelectedTodayImage)));
            }
        }
    }
    const QDate date = m_pModel ? m_pModel->DateForCell(index.row(), index.column()) : QDate();
    const QColor mark = GetColorByTickType(date);
    if (date.isValid() && mark.isValid()) {
        // The mark is a right triangle in the top-right corner whose legs are a third of the
        // cell's shorter side: a 34 by 24 cell gives 8 px.
        const int side = qMin(rect.width(), rect.height()) / 3;
        const QPolygon triangle({QPoint(rect.right(), rect.top() + 1), QPoint(rect.right(), rect.top() + side),
                                 QPoint(rect.right() - side, rect.top() + 1)});
        // save and restore keep the pen and brush changes from leaking into later drawing.
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(mark);
        painter->drawPolygon(triangle);
        painter->restore();
    }
    const QColor background = GetBackgroundColorByTickType(date);
    if (date.isValid() && background.isValid()) {
        painter->fillRect(rect, background);
    }
    const QColor dayColor = GetDayColorByTickType(date);
    if (date.isValid() && dayColor.isValid()) {
        painter->fillRect(rect, dayColor);
    }
    // Header images and fill belong to the header row only; without one, row 0 holds dates.
    if (!m_pModel || m_pModel->m_iRowOffset != 1 || index.row() != 0) {
        return;
    }
    const int lastColumn = m_pModel->columnCount() - 1;
    // The first and last columns get their own images for the row's two ends.
    const QPixmap& week = index.column() == 0            ? m_pixLeftWeek
                          : index.column() == lastColumn ? m_pixRightWeek
                                                         : m_pixMidWeek;
    if (!week.isNull()) {
        painter->drawPixmap(rect, week);
    }
    // With empty header text, nothing more is drawn.
    if (option.text.isEmpty()) {
        return;
    }
    // Disabled takes precedence over inactive, and the pen uses highlighted text for a selected
    // header cell.
    QPalette::ColorGroup group = QPalette::Active;
    if (!(option.state & QStyle::State_Enabled)) {
        group = QPalette::Disabled;
    } else if (!(option.state & QStyle::State_Active)) {
        group = QPalette::Inactive;
    }
    painter->save();
    painter->setPen(option.palette.color(group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                        : QPalette::Text));
    painter->fillRect(rect, kHeaderFill);
    if (option.state & QStyle::State_Editing) {
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->setFont(option.font);
    painter->drawText(rect, Qt::AlignCenter, option.text);
    painter->restore();
}

// Repaints only the date's cell. Invalid dates, dates not on the page and a hidden widget cause no
// repaint.
void CCalendarWidget::UpdateCell(const QDate& date)
{
    if (!date.isValid() || !isVisible()) {
        return;
    }
    int row = -1;
    int column = -1;
    m_pModel->CellForDate(date, &row, &column);
    if (row == -1 || column == -1) {
        return;
    }
    m_ui->m_pView->viewport()->update(m_ui->m_pView->visualRect(m_pModel->index(row, column)));
}

void CCalendarWidget::UpdateCells()
{
    if (isVisible()) {
        m_ui->m_pView->viewport()->update();
    }
}

void CCalendarWidget::UpdateButtonIcons()
{
    QIcon left = style()->standardIcon(QStyle::SP_ArrowLeft, nullptr, this);
    QIcon right = style()->standardIcon(QStyle::SP_ArrowRight, nullptr, this);
    // In right-to-left layouts the icons swap, so each button's arrow points the way the page
    // moves on screen.
    if (isRightToLeft()) {
        qSwap(left, right);
    }
    m_ui->m_pPrevMonth->setIcon(left);
    m_ui->m_pNextMonth->setIcon(right);
}

// Checks that each month button is disabled exactly when the shown month is the month of the
// matching limit. Outside MultiSelection, it also checks that at most one cell is selected and
// that it is the selected date's cell; an empty selection passes, as when the selected date is off
// the page.
bool CCalendarWidget::CheckInvariants() const
{
    if (!m_pModel->CheckInvariants()) {
        return false;
    }
    const QDate min = m_pModel->m_dtMinimum;
    const QDate max = m_pModel->m_dtMaximum;
    const int year = GetYearShown();
    const int month = GetMonthShown();
    const bool prevDisabled = min.year() == year && min.month() == month;
    const bool nextDisabled = max.year() == year && max.month() == month;
    if (m_ui->m_pPrevMonth->isEnabled() == prevDisabled || m_ui->m_pNextMonth->isEnabled() == nextDisabled) {
        return false;
    }
    if (GetSelectionMode() == MultiSelection) {
        return true;
    }
    // Single or no selection: at most the selected date's cell is selected.
    const QModelIndexList selected = m_ui->m_pView->selectionModel()->selectedIndexes();
    if (selected.size() > 1) {
        return false;
    }
    int row = -1;
    int column = -1;
    m_pModel->CellForDate(m_pModel->m_dtSelected, &row, &column);
    return selected.isEmpty() || (selected.first().row() == row && selected.first().column() == column);
}

void CCalendarWidget::OnPopup(bool isPopup)
{
    if (isPopup) {
        // Placed below the bar so the veil covers only the grid.
        m_ui->m_pFrame->move(0, GetTittleFrameHeight());
        m_ui->m_pFrame->show();
        m_ui->m_pFrame->setStyleSheet(QString::fromLatin1(kVeilShown));
    } else {
        m_ui->m_pFrame->hide();
        m_ui->m_pFrame->setStyleSheet(QString::fromLatin1(kVeilHidden));
    }
}

void CCalendarWidget::OnShowDate(const QDate& date) { UpdateCurrentPage(date); }

// ShowYearMonth moves the page to the model's date, which may have been clamped. The flag forces a
// redraw and signal even when the date stays the same, which collapses a drag selection back to
// one cell.
void CCalendarWidget::OnChangeDate(const QDate& date, bool bMultiSelectedDate)
{
    const QDate old = m_pModel->m_dtSelected;
    m_pModel->SetDate(date);
    ShowYearMonth(m_pModel->m_dtSelected.year(), m_pModel->m_dtSelected.month());
    if (old != m_pModel->m_dtSelected || bMultiSelectedDate) {
        Update();
        emit SignalSelectionChanged();
    }
}

void CCalendarWidget::OnSelectDate(const QDate& dtBegin, const QDate& dtEnd)
{
    // The range reaches the selection model only in MultiSelection; in other modes Update selects
    // just the selected date's cell.
    m_pModel->SetSelection(dtBegin, dtEnd);
    Update();
}

// Navigation starts from the current cell, or from the selected date when no cell is current, and
// UpdateCurrentPage clamps the result to the limits.
void CCalendarWidget::OnPrevMonthClicked() { UpdateCurrentPage(NavigationDate().addMonths(-1)); }
void CCalendarWidget::OnNextMonthClicked() { UpdateCurrentPage(NavigationDate().addMonths(1)); }
void CCalendarWidget::OnPrevYearClicked() { UpdateCurrentPage(NavigationDate().addYears(-1)); }
void CCalendarWidget::OnNextYearClicked() { UpdateCurrentPage(NavigationDate().addYears(1)); }

void CCalendarWidget::OnSelectedMonth(int iMonth)
{
    const QDate date = NavigationDate();
    // Moves by the difference in months so QDate keeps the day, clamped to the month: 31 March
    // with month 2 gives 28 or 29 February.
    UpdateCurrentPage(date.addMonths(iMonth - date.month()));
}

void CCalendarWidget::OnSelectedYear(int iYear)
{
    const QDate date = NavigationDate();
    UpdateCurrentPage(date.addYears(iYear - date.year()));
}

void CCalendarWidget::OnMonthChanged(const QString& text) { m_ui->m_pMonthLabel->setText(text); }
void CCalendarWidget::OnYearChanged(const QString& text) { m_ui->m_pYearLabel->setText(text); }

void CCalendarWidget::ShowYearMonth(int year, int month)
{
    // A month change updates the model, labels, geometry, selection and buttons, and emits the
    // signal. Otherwise only the labels are rewritten, replacing any text set by OnMonthChanged,
    // OnYearChanged or the three-date SetSelectedDate.
    if (year != m_pModel->m_iShownYear || month != m_pModel->m_iShownMonth) {
        m_pModel->SetShownYearMonth(year, month);
        UpdateYearMonthLabel();
        emit SignalYearMonthChanged(year, month);
        m_ui->m_pView->RefreshGeometries();
        Update();
        UpdateBtnState();
    } else {
        m_ui->m_pMonthLabel->setText(locale().standaloneMonthName(month, QLocale::LongFormat));
        m_ui->m_pYearLabel->setText(QString::number(year));
    }
}

// Rebuilds the selection from the model on every call.
void CCalendarWidget::Update()
{
    QItemSelectionModel* selection = m_ui->m_pView->selectionModel();
    if (!selection) {
        return;
    }
    selection->clear();
    if (GetSelectionMode() != MultiSelection) {
        int row = -1;
        int column = -1;
        m_pModel->CellForDate(m_pModel->m_dtSelected, &row, &column);
        if (row != -1 && column != -1) {
            // SelectCurrent selects the cell and makes it current in one step.
            selection->setCurrentIndex(m_pModel->index(row, column), QItemSelectionModel::SelectCurrent);
        }
        return;
    }
    const QDate end = m_pModel->m_dtEnd;
    // Walks the range one day at a time. An invalid bound gives no selection, and days that
    // CellForDate cannot place are skipped. The current cell ends on the last placed day.
    for (QDate d = m_pModel->m_dtBegin; d.isValid() && end.isValid() && d <= end; d = d.addDays(1)) {
        int row = -1;
        int column = -1;
        m_pModel->CellForDate(d, &row, &column);
        if (row != -1 && column != -1) {
            selection->setCurrentIndex(m_pModel->index(row, column), QItemSelectionModel::Select);
        }
    }
}

void CCalendarWidget::UpdateBtnState()
{
    const QDate min = m_pModel->m_dtMinimum;
    const QDate max = m_pModel->m_dtMaximum;
    const int year = GetYearShown();
    const int month = GetMonthShown();
    // A button is disabled while the shown month is the limit's month.
    m_ui->m_pPrevMonth->setEnabled(!(min.year() == year && min.month() == month));
    m_ui->m_pNextMonth->setEnabled(!(max.year() == year && max.month() == month));
}

void CCalendarWidget::UpdateYearMonthLabel()
{
    m_ui->m_pMonthLabel->setText(locale().standaloneMonthName(GetMonthShown(), QLocale::LongFormat));
    m_ui->m_pYearLabel->setText(QString::number(GetYearShown()));
}

void CCalendarWidget::UpdateCurrentPage(const QDate& date)
{
    QDate d = date;
    // Clamps to whichever limits are valid: with a minimum of 10 March, a request for 5 February
    // shows March with 10 March as the current cell.
    if (m_pModel->m_dtMinimum.isValid() && d < m_pModel->m_dtMinimum) {
        d = m_pModel->m_dtMinimum;
    }
    if (m_pModel->m_dtMaximum.isValid() && d > m_pModel->m_dtMaximum) {
        d = m_pModel->m_dtMaximum;
    }
    ShowYearMonth(d.year(), d.month());
    SetCurrentCell(d);
}

QDate CCalendarWidget::GetCurrentDate() const
{
    const QModelIndex current = m_ui->m_pView->currentIndex();
    return m_pModel->DateForCell(current.row(), current.column());
}

QDate CCalendarWidget::NavigationDate() const
{
    const QDate current = GetCurrentDate();
    // Uses the same fallback as the view's StartDate, so bar buttons and keys start from the same
    // date.
    return current.isValid() ? current : m_pModel->m_dtSelected;
}

void CCalendarWidget::SetCurrentCell(const QDate& date)
{
    int row = -1;
    int column = -1;
    m_pModel->CellForDate(date, &row, &column);
    if (row != -1 && column != -1) {
        // NoUpdate leaves the selection as it is and only moves the current cell.
        m_ui->m_pView->selectionModel()->setCurrentIndex(m_pModel->index(row, column), QItemSelectionModel::NoUpdate);
    }
}

void CCalendarWidget::RefreshView()
{
    // Repaints the cells for a format change; updateGeometry then asks the layout to re-read the
    // view's size hint.
    m_ui->m_pView->viewport()->update();
    m_ui->m_pView->updateGeometry();
}

}  // namespace Pellix
