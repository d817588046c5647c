/*
 * A pager with nine page segments, previous and next arrows, and a page-number box with a Go
 * button. For up to nine pages the segments show the pages themselves. For more, ChangePager picks
 * a start, middle or end layout with "..." gaps, the first page and the last page. Segment clicks
 * come through OnPageClicked, which records the page, lays out the segments again and emits
 * SignalShowPage; a gap click moves to the page just beyond its neighbour. The arrows only move
 * the selected segment, so their page change also comes through OnPageClicked. ShowSelectedPage
 * sets a page from outside.
 */
#include "pellix/itemviews/CPagerCtrl.h"

#include "CPagerCtrlUi.h"
#include "pellix/foundation/CLineEdit.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/CRegExpValidator.h"
#include "pellix/foundation/CSelfDrawnButton.h"

#include <algorithm>
#include <climits>

namespace Pellix {

namespace {

// Example of the nine segments in the middle layout: 1, ..., c−2 to c+2, ..., n.
const unsigned int kSegments = 9;
const int kSegmentsHeight = 22;
const QString kGap = QStringLiteral("...");
// In the middle and end layouts the gaps sit at these segments.
const int kLeftGapSegment = 1;
const int kRightGapSegment = 7;
const int kMiddleSegment = 4;

}  // namespace

CPagerCtrl::CPagerCtrl(QWidget* parent) : QFrame(parent), ui(new Ui)
{
    ui->setupUi(this);
    QStringList texts;
    for (unsigned int i = 1; i <= kSegments; ++i) {
        texts << QString::number(i);
    }
    // The segments read 1 to 9 until a count and a page arrive.
    ui->m_pPageBtn->SetButtonCount(int(kSegments));
    ui->m_pPageBtn->SetTextList(texts);
    ui->m_pPageBtn->setFixedHeight(kSegmentsHeight);

    connect(ui->m_pPageBtn, &CSelfDrawnButton::SignalCurChanged, this, &CPagerCtrl::OnPageClicked);
    connect(ui->m_pBtnPrevious, &QPushButton::clicked, this, &CPagerCtrl::OnBtnPreviousClicked);
    connect(ui->m_pBtnNext, &QPushButton::clicked, this, &CPagerCtrl::OnBtnNextClicked);
    connect(ui->m_pBtnGotoPage, &QPushButton::clicked, this, &CPagerCtrl::OnBtnGotoPageClicked);
    connect(ui->m_pEditPage, &QLineEdit::returnPressed, this, &CPagerCtrl::OnBtnGotoPageClicked);
}

CPagerCtrl::~CPagerCtrl() = default;

void CPagerCtrl::SetPageCount(unsigned int count)
{
    // An unchanged count keeps the typed text and the current validator.
    if (count == m_uiPageCount) {
        return;
    }
    m_uiPageCount = count;
    ui->m_pEditPage->clear();
    // One validator at a time: the previous count's goes.
    delete ui->m_pValidator;
    // The box accepts 1 up to the page count, capped at INT_MAX because the validator takes an
    // int.
    ui->m_pValidator = new CIntValidator(1, int(std::min<unsigned int>(count, INT_MAX)), this);
    ui->m_pEditPage->setValidator(ui->m_pValidator);
    // Fewer than nine pages show only that many segments.
    ui->m_pPageBtn->SetCurShowCount(int(std::min(count, kSegments)));
}

void CPagerCtrl::ShowSelectedPage(unsigned int page, bool force)
{
    // Page 0, or any page above the count, is ignored, so the count must be set first.
    if (page == 0 || page > m_uiPageCount) {
        return;
    }
    const unsigned int oldPage = m_uiCurrentPage;
    m_uiCurrentPage = page;
    UpdateArrows();
    ChangePager();
    // Emitted when forced or when the page is unchanged, so a caller can redisplay the page it
    // already had.
    if (force || page == oldPage) {
        emit SignalForceChangePage(int(page));
    }
}

void CPagerCtrl::ChangePager()
{
    const unsigned int c = m_uiCurrentPage;
    const unsigned int n = m_uiPageCount;
    if (c == 0) {
        return;
    }
    QStringList texts;
    int selected = 0;
    // Up to nine pages: segment i shows page i + 1, so page c is segment c − 1.
    if (n <= kSegments) {
        for (unsigned int i = 1; i <= kSegments; ++i) {
            texts << QString::number(i);
        }
        selected = int(c) - 1;
    } else if (c <= 5) {
        for (unsigned int i = 1; i <= 7; ++i) {
            texts << QString::number(i);
        }
        texts << kGap << QString::number(n);
        selected = int(c) - 1;
    } else if (c + 4 < n) {
        texts << QStringLiteral("1") << kGap;
        for (unsigned int i = c - 2; i <= c + 2; ++i) {
            texts << QString::number(i);
        }
        texts << kGap << QString::number(n);
        selected = kMiddleSegment;
    } else {
        texts << QStringLiteral("1") << kGap;
        for (unsigned int i = n - 6; i <= n; ++i) {
            texts << QString::number(i);
        }
        selected = int(c + 8 - n);
    }
    ui->m_pPageBtn->SetTextList(texts);
    // A moved selection runs OnPageClicked at once.
    ui->m_pPageBtn->SetCurIndex(selected);
}

void CPagerCtrl::OnPageClicked()
{
    const QString text = ui->m_pPageBtn->GetCurSelText();
    // A gap stands for the page just beyond its neighbouring number. Example: in 1 ... 8 9 10 11
    // 12 ... 20 the left gap gives 7 and the right gap gives 13. In the start layout the right gap
    // gives 8.
    if (text == kGap) {
        const int segment = ui->m_pPageBtn->GetCurIndex();
        QString neighbour;
        if (segment == kLeftGapSegment) {
            neighbour = ui->m_pPageBtn->GetButtonText(kLeftGapSegment + 1);
            if (!neighbour.isEmpty()) {
                m_uiCurrentPage = neighbour.toUInt() - 1;
            }
        } else if (segment == kRightGapSegment) {
            neighbour = ui->m_pPageBtn->GetButtonText(kRightGapSegment - 1);
            if (!neighbour.isEmpty()) {
                m_uiCurrentPage = neighbour.toUInt() + 1;
            }
        }
        if (!neighbour.isEmpty()) {
            // The new layout selects the page's own segment, which lands here again.
            ChangePager();
        }
        return;
    }
    bool isNumber = false;
    const unsigned int page = text.toUInt(&isNumber);
    // Text that is not a positive number selects nothing.
    if (!isNumber || page == 0) {
        return;
    }
    m_uiCurrentPage = page;
    UpdateArrows();
    ChangePager();
    emit SignalShowPage(m_uiCurrentPage);
}

void CPagerCtrl::OnBtnPreviousClicked()
{
    if (m_uiCurrentPage > 0) {
        --m_uiCurrentPage;
    }
    // Segment 0 has no left neighbour, so the selection stays there.
    const int segment = ui->m_pPageBtn->GetCurIndex() - 1;
    if (segment >= 0) {
        ui->m_pPageBtn->SetCurIndex(segment);
    }
}

void CPagerCtrl::OnBtnNextClicked()
{
    // Past the last shown segment there is no page to move to.
    const int segment = ui->m_pPageBtn->GetCurIndex() + 1;
    if (segment < ui->m_pPageBtn->GetButtonCount()) {
        ui->m_pPageBtn->SetCurIndex(segment);
    }
}

void CPagerCtrl::OnBtnGotoPageClicked()
{
    const QString text = ui->m_pEditPage->text().trimmed();
    if (text.isEmpty()) {
        return;
    }
    const unsigned int page = text.toUInt();
    // Typing the current page does nothing. Any other number is forced through ShowSelectedPage,
    // which drops a number above the count, and drops 0 from text that is not a number.
    if (page == m_uiCurrentPage) {
        return;
    }
    ShowSelectedPage(page, true);
}

void CPagerCtrl::UpdateArrows()
{
    // Previous hides on the first page and Next hides on the last.
    ui->m_pBtnPrevious->setHidden(m_uiCurrentPage == 1);
    ui->m_pBtnNext->setHidden(m_uiCurrentPage == m_uiPageCount);
}

}  // namespace Pellix
