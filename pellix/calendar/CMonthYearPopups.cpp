/*
 * Builds the two choosers a calendar opens from its title row. The first is a fixed two-by-six
 * grid of month names. The second is a two-by-five grid showing one decade of years, with a page
 * button on either side. Each cell's item type carries its value as an offset from kMonthItemType
 * or kYearItemType, so a press handler reads the number straight back and emits the text, then the
 * number, then SignalPopup(false). The year chooser keeps m_iFirstYear, the first year of the
 * shown decade. The constructor, SetYear and the page buttons each move it to a multiple of ten
 * and rebuild all ten items through UpdateYearItems.
 */
#include "CMonthYearPopups.h"

#include "CTimeEditPopups.h"
#include "pellix/foundation/CIconFontLoader.h"
#include "pellix/foundation/CIconStatusButton.h"
#include "pellix/itemviews/CNewTableWidget.h"

#include <QCoreApplication>
#include <QDate>
#include <QGridLayout>
#include <QHeaderView>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Pellix {

namespace {
constexpr int kMonthColumns = 6;
constexpr int kYearColumns = 5;
constexpr int kYearTableBorder = 1;
constexpr int kRows = 2;
// Both tables use 38 px rows and columns; six month columns take 6 × 38 = 228 px of the 240 px
// table.
constexpr int kCellSize = 38;
constexpr int kYearsPerPage = 10;
// Icon-font code points drawn on the year chooser's back and forward page buttons.
constexpr ushort kPrevGlyph = 0xE64F;
constexpr ushort kNextGlyph = 0xE650;
}  // namespace

CMonthTimeEditPopup::CMonthTimeEditPopup(QWidget* parent) : CFrame(parent)
{
    setObjectName(QStringLiteral("MonthTimeEditPopupClass"));
    resize(240, 87);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowTitle(QStringLiteral("Frame"));
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Sunken);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    grid->setContentsMargins(0, 0, 0, 0);
    m_pTable = new CNewTableWidget(this);
    m_pTable->setObjectName(QStringLiteral("tableWidget"));
    m_pTable->setColumnCount(kMonthColumns);
    m_pTable->setRowCount(kRows);
    m_pTable->setMinimumSize(240, 0);
    m_pTable->setMaximumWidth(240);
    m_pTable->setStyleSheet(QStringLiteral("border:1px solid #d2d2d2;"));
    m_pTable->setLineWidth(0);
    SetUpGridTable(m_pTable, 37, 37);
    grid->addWidget(m_pTable, 0, 0);

    // These fixed sizes come last, so they override the earlier resize and the table's minimum and
    // maximum; the table keeps 76 px of the frame's 85 px height.
    setFixedSize(240, 85);
    m_pTable->setFixedSize(240, 76);
    connect(m_pTable, &QTableWidget::itemPressed, this, &CMonthTimeEditPopup::OnItemPressed);

    const QString names[] = {tr("Jan"), tr("Feb"), tr("Mar"), tr("Apr"), tr("May"), tr("Jun"),
                             tr("Jul"), tr("Aug"), tr("Sep"), tr("Oct"), tr("Nov"), tr("Dec")};
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kMonthColumns; ++column) {
            // Months run left to right, then down. For example, row 1, column 2 gives 1 × 6 + 2 +
            // 1 = 9, which is "Sep".
            const int month = row * kMonthColumns + column + 1;
            m_pTable->setColumnWidth(column, kCellSize);
            // The item type stores the month as 1000 + month, so OnItemPressed recovers 1 to 12 by
            // subtracting kMonthItemType.
            auto* item = new QTableWidgetItem(names[month - 1], kMonthItemType + month);
            item->setTextAlignment(Qt::AlignCenter);
            m_pTable->setItem(row, column, item);
        }
        m_pTable->setRowHeight(row, kCellSize);
    }
    // The font is fitted to the 38 px column width set in the loop above.
    FitCellFont(m_pTable, font(), m_pTable->columnWidth(0));
}

CMonthTimeEditPopup::~CMonthTimeEditPopup() = default;

void CMonthTimeEditPopup::SelectItemByText(const QString& text) { SelectCellByText(m_pTable, text); }

void CMonthTimeEditPopup::OnItemPressed(QTableWidgetItem* pItem)
{
    if (!pItem) {
        return;
    }
    // Listeners get the name and number before the request to close the chooser.
    emit SignalMonthChanged(pItem->text());
    emit SignalSelectedMonth(pItem->type() - kMonthItemType);
    emit SignalPopup(false);
}

CYearTimeEditPopup::CYearTimeEditPopup(QWidget* parent) : CFrame(parent)
{
    setObjectName(QStringLiteral("YearTimeEditPopupClass"));
    resize(244, 95);
    setWindowTitle(QCoreApplication::translate("YearTimeEditPopupClass", "Frame"));
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Sunken);
    setStyleSheet(QStringLiteral("border:1px solid #d2d2d2;"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(4, 4, 4, 4);
    // The back button goes in grid column 0 beside the table in column 1. MakePageButton needs the
    // grid above to be installed already.
    m_pPrev = MakePageButton("m_pPrev", "verticalLayout_2", 0);
    m_pPrev->setStyleSheet(QString());
    m_pPrev->setIconSize(QSize(16, 16));
    m_pTable = new CNewTableWidget(this);
    m_pTable->setObjectName(QStringLiteral("tableWidget"));
    m_pTable->setRowCount(kRows);
    m_pTable->setColumnCount(kYearColumns);
    m_pTable->setMinimumSize(190, 85);
    m_pTable->setMaximumSize(190, 85);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->setStyleSheet(QStringLiteral("border:1px;\nborder-color: rgb(255, 255, 255);\npadding-left: -1px;\n"
                                           "padding-top: -1px;\nbackground-clip: padding;"));
    SetUpGridTable(m_pTable, 38, 37);
    m_pTable->setTextElideMode(Qt::ElideNone);  // four digits fill a 38 px cell
    // The table's border takes two pixels of its 190: the five columns share what is left.
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->addWidget(m_pTable, 0, 1);
    // The forward button sits in column 3; nothing is placed in column 2.
    m_pNext = MakePageButton("m_pNext", "verticalLayout", 3);
    // The form gives the page buttons no picture; the calendar's arrow glyphs serve.
    CIconFontLoader& loader = CUiSingleton<CIconFontLoader>::Instance();
    loader.SetIcon(m_pPrev, QChar(kPrevGlyph), tr("Previous"), true);
    loader.SetIcon(m_pNext, QChar(kNextGlyph), tr("Next"), true);

    setFixedSize(240, 85);
    m_pTable->setFixedSize(190, 76);
    connect(m_pTable, &QTableWidget::itemPressed, this, &CYearTimeEditPopup::OnItemPressed);
    connect(m_pPrev, &CIconStatusButton::clicked, this, &CYearTimeEditPopup::OnPrevClicked);
    connect(m_pNext, &CIconStatusButton::clicked, this, &CYearTimeEditPopup::OnNextClicked);

    const int year = QDate::currentDate().year();
    // The page starts at the decade of the current year. For example, 2024 − 4 = 2020, so the
    // cells show 2020 to 2029.
    m_iFirstYear = year - year % kYearsPerPage;
    UpdateYearItems();
}

CYearTimeEditPopup::~CYearTimeEditPopup() = default;

CIconStatusButton* CYearTimeEditPopup::MakePageButton(const char* name, const char* layoutName, int column)
{
    auto* box = new QVBoxLayout;
    box->setObjectName(QString::fromLatin1(layoutName));
    box->setSpacing(0);
    auto* button = new CIconStatusButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(16, 76);
    button->setMaximumSize(16, 76);
    // The equal expanding spacers above and below keep the 76 px button centred in its column.
    box->addItem(new QSpacerItem(16, 18, QSizePolicy::Minimum, QSizePolicy::Expanding));
    box->addWidget(button);
    box->addItem(new QSpacerItem(16, 18, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // This cast relies on the constructor having set a QGridLayout on the frame before any page
    // button is made.
    static_cast<QGridLayout*>(layout())->addLayout(box, 0, column);
    return button;
}

void CYearTimeEditPopup::SetYear(const QString& year)
{
    // QString::toInt gives 0 for text that is not a number, which shows the decade 0 to 9.
    const int y = year.toInt();
    m_iFirstYear = y - y % kYearsPerPage;
    UpdateYearItems();
    // Selection comes after the rebuild, because UpdateYearItems replaces every item in the table.
    SelectCellByText(m_pTable, year);
}

void CYearTimeEditPopup::UpdateYearItems()
{
    // With the table fixed at 190 px, the font fit below works on (190 − 2) / 5 = 37 px per cell.
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kYearColumns; ++column) {
            // k is the cell's place in the decade, 0 to 9. For example, row 1, column 3 gives k =
            // 8, which shows m_iFirstYear + 8, such as 2028 with type 1108.
            const int k = row * kYearColumns + column;
            m_pTable->setColumnWidth(column, kCellSize);
            // setItem gives the new item to the table, which drops the item that held that cell
            // before.
            auto* item = new QTableWidgetItem(QString::number(m_iFirstYear + k), kYearItemType + k);
            item->setTextAlignment(Qt::AlignCenter);
            m_pTable->setItem(row, column, item);
        }
        m_pTable->setRowHeight(row, kCellSize);
    }
    // The five stretched columns share the table's width inside the 1 px
    // border of its style sheet; the narrowest gets the rounded-down share.
    FitCellFont(m_pTable, font(), (m_pTable->width() - 2 * kYearTableBorder) / kYearColumns);
}

void CYearTimeEditPopup::OnItemPressed(QTableWidgetItem* pItem)
{
    if (!pItem) {
        return;
    }
    // k is 0 to 9 again, so the emitted year matches the text of the pressed cell.
    const int k = pItem->type() - kYearItemType;
    emit SignalYearChanged(pItem->text());
    emit SignalSelectedYear(m_iFirstYear + k);
    emit SignalPopup(false);
}

void CYearTimeEditPopup::OnPrevClicked()
{
    // Selection marks a cell, not a year; without clearing it, the same cell in the next decade
    // would look chosen.
    m_pTable->clearSelection();
    if (m_iFirstYear != -1) {
        m_iFirstYear -= kYearsPerPage;
        UpdateYearItems();
    }
}

// Moves the page ten years on, for example from 2020–2029 to 2030–2039.
void CYearTimeEditPopup::OnNextClicked()
{
    m_pTable->clearSelection();
    if (m_iFirstYear != -1) {
        m_iFirstYear += kYearsPerPage;
        UpdateYearItems();
    }
}

}  // namespace Pellix
