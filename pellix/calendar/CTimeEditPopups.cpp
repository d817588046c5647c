/*
 * Builds the number grids laid over a time editor: hours 0 to 23, and minutes or seconds 0 to 55
 * in fives. It also holds table helpers shared by the calendar's other grids. CTimeGridPopup's
 * constructor takes its sizes, row count and step from a Layout, fills a six-column table, fixes
 * the frame and table sizes, and links cell presses to OnItemPressed. A pressed or entered cell
 * emits SignalTimeChanged with its number, then SignalPopup(true). SelectItemByText marks the
 * value the editor already holds, and FitCellFont shrinks a table's font until its widest text
 * fits or a floor is reached.
 */
#include "CTimeEditPopups.h"

#include "pellix/itemviews/CNewTableWidget.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHeaderView>
#include <QStyle>

#include <algorithm>

namespace Pellix {

namespace {
constexpr int kColumns = 6;
constexpr int kCellWidth = 40;
constexpr int kCellHeight = 37;
// Floors for FitCellFont: shrinking stops at 6 pt or 8 px even if some text still overflows.
constexpr qreal kSmallestPoints = 6;
constexpr qreal kPointStep = 0.25;
constexpr int kSmallestPixels = 8;

// Widest advance in this font over every item's text; empty cells are skipped, and a table with no
// items gives 0.
qreal WidestText(const QTableWidget* table, const QFont& font)
{
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            if (const QTableWidgetItem* item = table->item(row, column)) {
                widest = std::max(widest, metrics.horizontalAdvance(item->text()));
            }
        }
    }
    return widest;
}
}  // namespace

void SelectCellByText(QTableWidget* table, const QString& text)
{
    table->clearSelection();
    if (!table->model()) {
        return;
    }
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            if (table->model()->index(row, column).data(Qt::DisplayRole).toString() == text) {
                table->setCurrentCell(row, column);
                // break leaves only the column loop, so the search goes on in the next row.
                break;
            }
        }
    }
}

void SetUpGridTable(CNewTableWidget* table, int horizontalSection, int verticalSection)
{
    table->setFocusPolicy(Qt::NoFocus);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setAutoScroll(false);
    table->setShowGrid(false);
    // Both headers get the same settings; only their default and minimum section sizes differ
    // below.
    for (QHeaderView* header : {table->horizontalHeader(), table->verticalHeader()}) {
        header->setVisible(false);
        header->setHighlightSections(false);
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setSectionsClickable(false);
    }
    table->horizontalHeader()->setDefaultSectionSize(horizontalSection);
    table->horizontalHeader()->setMinimumSectionSize(2);
    table->verticalHeader()->setDefaultSectionSize(verticalSection);
    table->verticalHeader()->setMinimumSectionSize(7);
}

void FitCellFont(QTableWidget* table, const QFont& base, int cellWidth)
{
    // The delegate keeps this margin on either side of a cell's text.
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    // Example: a metric of 2 gives a margin of 3, so a 40 px cell leaves 34 px for text.
    const qreal room = cellWidth - 2 * margin;
    QFont font = base;
    // A font set in pixels reports pointSizeF() as -1, so it is shrunk by whole pixels instead.
    if (font.pointSizeF() > 0) {
        // Each pass measures every cell again; from 12 pt, at most 24 steps of 0.25 reach the 6 pt
        // floor.
        while (WidestText(table, font) > room && font.pointSizeF() - kPointStep >= kSmallestPoints) {
            font.setPointSizeF(font.pointSizeF() - kPointStep);
        }
    } else {
        while (WidestText(table, font) > room && font.pixelSize() > kSmallestPixels) {
            font.setPixelSize(font.pixelSize() - 1);
        }
    }
    table->setFont(font);
}

CTimeGridPopup::CTimeGridPopup(QWidget* parent, const Layout& layout) : CFrame(parent)
{
    setObjectName(QString::fromLatin1(layout.formName));
    resize(layout.formSize);
    if (layout.fixedPolicy) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    setWindowTitle(QStringLiteral("Frame"));
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Sunken);
    m_pGridLayout = new QGridLayout(this);
    m_pGridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_pGridLayout->setSpacing(0);
    m_pGridLayout->setContentsMargins(layout.margins);
    m_pTable = new CNewTableWidget(this);
    m_pTable->setObjectName(QStringLiteral("tableWidget"));
    if (layout.tableLimits) {
        m_pTable->setMinimumSize(240, 152);
        m_pTable->setMaximumSize(240, 152);
    }
    // Both default section sizes are 37; the column widths are set to 40 further down.
    SetUpGridTable(m_pTable, kCellHeight, kCellHeight);
    m_pTable->setRowCount(layout.rows);
    m_pTable->setColumnCount(kColumns);
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // Cell text is (row * 6 + column) * step: row 1, column 2 reads 8 on the hour grid and
            // 40 on the minute grid.
            auto* item = new QTableWidgetItem(QString::number((row * kColumns + column) * layout.step));
            item->setTextAlignment(Qt::AlignCenter);
            m_pTable->setItem(row, column, item);
        }
    }
    m_pGridLayout->addWidget(m_pTable, 0, 0);

    // The frame holds the table and its margins: a frame as wide as the table
    // cut the last column by the margins.
    setFixedSize(layout.fixedSize.grownBy(layout.margins));
    // Lifts the limits that tableLimits set, so they do not bound the final size.
    m_pTable->setMinimumSize(0, 0);
    m_pTable->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_pTable->setFixedSize(layout.fixedSize);
    connect(m_pTable, &QTableWidget::itemPressed, this, &CTimeGridPopup::OnItemPressed);
    // Entering a cell also sends its number, so the value follows the pointer while it moves
    // across the grid.
    connect(m_pTable, &QTableWidget::itemEntered, this, &CTimeGridPopup::OnItemPressed);
    for (int column = 0; column < kColumns; ++column) {
        m_pTable->setColumnWidth(column, kCellWidth);
    }
    for (int row = 0; row < layout.rows; ++row) {
        m_pTable->setRowHeight(row, kCellHeight);
    }
}

CTimeGridPopup::~CTimeGridPopup() = default;

void CTimeGridPopup::SelectItemByText(const QString& text) { SelectCellByText(m_pTable, text); }

void CTimeGridPopup::OnItemPressed(QTableWidgetItem* pItem)
{
    if (!pItem) {
        return;
    }
    // The number sent is the cell's text, so the grid's labels must stay plain integers.
    emit SignalTimeChanged(pItem->text().toInt());
    emit SignalPopup(true);
}

// Hours: 4 rows with step 1. The frame is 246 x 150: the 242 x 150 table plus 2 px side margins.
CHourTimeEditPopup::CHourTimeEditPopup(QWidget* parent)
    : CTimeGridPopup(
          parent, {"HourTimeEditPopupClass", 4, 1, QSize(242, 150), QSize(240, 152), QMargins(2, 0, 2, 0), false, true})
{}

CHourTimeEditPopup::~CHourTimeEditPopup() = default;

// Minutes and seconds: 2 rows with step 5, a fixed size policy and no margins, so the frame and
// the table are both 242 x 76.
CMinuteTimeEditPopup::CMinuteTimeEditPopup(QWidget* parent)
    : CTimeGridPopup(
          parent, {"MinuteTimeEditPopupClass", 2, 5, QSize(242, 76), QSize(240, 87), QMargins(0, 0, 0, 0), true, false})
{}

CMinuteTimeEditPopup::~CMinuteTimeEditPopup() = default;

}  // namespace Pellix
