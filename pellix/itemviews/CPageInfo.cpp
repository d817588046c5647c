/*
 * A page selector that shows pages in groups of kGroupSize between Previous and Next buttons.
 * ShowSelectedPage finds the group that holds the page, labels the buttons with that group's
 * numbers, selects the page and emits SignalShowPage. Next and Previous jump to the first page of
 * the neighbouring group. A clicked button announces its page only when it differs from the
 * current page. ShowSelectedPage ignores any page above the count last given to SetPageInfo.
 */
#include "pellix/itemviews/CPageInfo.h"

#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/CSelfDrawnButton.h"

#include <QHBoxLayout>
#include <QSpacerItem>

#include <algorithm>

namespace Pellix {

namespace {

const int kArrowHeight = 20;
const int kPageButtonsHeight = 22;

// The host supplies these images; without them the style's plain button shows.
const char* const kButtonStyle =
    "QPushButton{border-image:url(:/Tarvix/Button/Images/Public/Control/Button/ButtonNormal.png); "
    "color: rgb(0, 0, 0);}"
    "QPushButton:focus{border-image:url(:/Tarvix/Button/Images/Public/Control/Button/ButtonNormalDis.png); "
    "color: rgb(0, 0, 0); }";

}  // namespace

CPageInfo::CPageInfo(QWidget* parent) : QFrame(parent)
{
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setContentsMargins(0, 2, 0, 2);
    m_pSpacer = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_pLayout->addItem(m_pSpacer);

    m_pPreviousButton = new CPushButton(tr("Previous"), this);
    m_pPreviousButton->setFixedHeight(kArrowHeight);
    m_pPreviousButton->setStyleSheet(QString::fromLatin1(kButtonStyle));
    m_pLayout->addWidget(m_pPreviousButton);
    connect(m_pPreviousButton, &QPushButton::clicked, this, &CPageInfo::ClickedPrior);

    // The buttons are made up front with placeholder texts 0 to kGroupSize − 1, which
    // ShowSelectedPage replaces.
    m_pPageButtons = new CSelfDrawnButton(int(kGroupSize), this, CSelfDrawnButton::DrawCurrent);
    QStringList digits;
    for (unsigned int i = 0; i < kGroupSize; ++i) {
        digits << QString::number(i);
    }
    m_pPageButtons->SetTextList(digits);
    m_pPageButtons->setFixedHeight(kPageButtonsHeight);
    m_pPageButtons->setStyleSheet(QString::fromLatin1(kButtonStyle));
    m_pLayout->addWidget(m_pPageButtons);
    connect(m_pPageButtons, &CSelfDrawnButton::SignalCurChanged, this, &CPageInfo::ClickPage);

    resize(464, 34);

    m_pNextButton = new CPushButton(tr("Next"), this);
    m_pNextButton->setFixedHeight(kArrowHeight);
    m_pNextButton->setStyleSheet(QString::fromLatin1(kButtonStyle));
    m_pLayout->addWidget(m_pNextButton);
    connect(m_pNextButton, &QPushButton::clicked, this, &CPageInfo::ClickedNext);

    // Nothing shows until a page is selected.
    HideAllPage();
}

CPageInfo::~CPageInfo() = default;

void CPageInfo::SetPageInfo(unsigned int count)
{
    // An unchanged count does nothing, so the shown buttons are not reset.
    if (count == m_uiPageCount) {
        return;
    }
    m_uiPageCount = count;
    m_pPageButtons->SetCurShowCount(int(std::min(count, kGroupSize)));
}

void CPageInfo::ShowSelectedPage(unsigned int page)
{
    if (page == 0) {
        HideAllPage();
        return;
    }
    // A page past the count is ignored, and the buttons stay as they are.
    if (page > m_uiPageCount) {
        return;
    }
    m_pPageButtons->hide();
    // Groups count from 0. Example: with a group size of 10 and 25 pages, page 13 lies in group 1
    // of groups 0 to 2. Both arrows show, the buttons read 11 to 20, and index 2 is selected.
    const unsigned int group = (page - 1) / kGroupSize;
    const unsigned int lastGroup = (m_uiPageCount - 1) / kGroupSize;
    m_pNextButton->setVisible(group < lastGroup);
    m_pPreviousButton->setVisible(group > 0);

    QStringList texts;
    const unsigned int first = group * kGroupSize + 1;
    const unsigned int last = std::min(first + kGroupSize - 1, m_uiPageCount);
    for (unsigned int number = first; number <= last; ++number) {
        texts << QString::number(number);
    }
    m_iIndexInGroup = int(page - first);
    m_pPageButtons->SetCurShowCount(texts.size());
    m_pPageButtons->SetTextList(texts);
    // Moving the selection runs ClickPage, which may already announce the page.
    m_pPageButtons->SetCurIndex(m_iIndexInGroup);
    m_pPageButtons->show();
    // The page is read back from the selected button, in step with what ClickPage may already have
    // set.
    m_uiCurrentPage = m_pPageButtons->GetCurSelText().toUInt();
    emit SignalShowPage(page);
}

void CPageInfo::HideAllPage()
{
    m_pPageButtons->hide();
    m_pPreviousButton->hide();
    m_pNextButton->hide();
}

void CPageInfo::ClickPage()
{
    const unsigned int page = m_pPageButtons->GetCurSelText().toUInt();
    // Only a change of page is announced, so the selection that ShowSelectedPage sets does not
    // announce the same page a second time.
    if (page == m_uiCurrentPage) {
        return;
    }
    m_uiCurrentPage = page;
    emit SignalShowPage(page);
}

// Goes to the first page of the next group. Example: with a group size of 10, page 13 goes to (12
// / 10 + 1) × 10 + 1 = 21.
void CPageInfo::ClickedNext() { ShowSelectedPage(((m_uiCurrentPage - 1) / kGroupSize + 1) * kGroupSize + 1); }

// Goes to the first page of the previous group. Example: with a group size of 10, page 13 goes to
// (12 / 10 − 1) × 10 + 1 = 1.
void CPageInfo::ClickedPrior() { ShowSelectedPage(((m_uiCurrentPage - 1) / kGroupSize - 1) * kGroupSize + 1); }

}  // namespace Pellix
