/*
 * Tests CPageInfo and CPagerCtrl, two page-selection bars built from a CSelfDrawnButton of
 * numbered segments plus Previous and Next push buttons; CPagerCtrl also has a go-to edit and
 * button. Each test finds the parts as children, then drives them by calling ShowSelectedPage,
 * clicking buttons or setting a segment index. It compares the segment texts, the selected
 * segment, the arrow visibility and the page numbers carried by SignalShowPage and
 * SignalForceChangePage. CPageInfo shows pages in groups of ten, while CPagerCtrl shows nine
 * segments with "..." gaps around the current page.
 */
#include "pellix/foundation/CLineEdit.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/CSelfDrawnButton.h"
#include "pellix/itemviews/CPageInfo.h"
#include "pellix/itemviews/CPagerCtrl.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QValidator>

using namespace Pellix;

namespace {

// Texts of all the segments, from left to right.
QStringList Segments(const CSelfDrawnButton* button)
{
    QStringList out;
    for (int i = 0; i < button->GetButtonCount(); ++i) {
        out << button->GetButtonText(i);
    }
    return out;
}

// Decimal texts of first through last, inclusive; the list is empty when first is greater than
// last.
QStringList Numbers(int first, int last)
{
    QStringList out;
    for (int n = first; n <= last; ++n) {
        out << QString::number(n);
    }
    return out;
}

// The first argument of each emission, read as a page number, in emission order.
QList<unsigned int> Pages(const QSignalSpy& spy)
{
    QList<unsigned int> out;
    for (const QList<QVariant>& args : spy) {
        out << args.at(0).toUInt();
    }
    return out;
}

struct PageInfoParts {
    // CPageInfo's arrows are told apart by caption, so a button with any other text leaves them
    // null; the tests assert that they were found.
    explicit PageInfoParts(CPageInfo& bar)
    {
        pages = bar.findChild<CSelfDrawnButton*>();
        for (CPushButton* button : bar.findChildren<CPushButton*>()) {
            if (button->text() == QLatin1String("Previous")) {
                previous = button;
            } else if (button->text() == QLatin1String("Next")) {
                next = button;
            }
        }
    }
    CSelfDrawnButton* pages = nullptr;
    CPushButton* previous = nullptr;
    CPushButton* next = nullptr;
};

struct PagerParts {
    // CPagerCtrl's parts are looked up by object name; a missing one is null.
    explicit PagerParts(CPagerCtrl& pager)
        : pages(pager.findChild<CSelfDrawnButton*>(QStringLiteral("m_pPageBtn"))),
          previous(pager.findChild<CPushButton*>(QStringLiteral("m_pBtnPrevious"))),
          next(pager.findChild<CPushButton*>(QStringLiteral("m_pBtnNext"))),
          go(pager.findChild<CPushButton*>(QStringLiteral("m_pBtnGotoPage"))),
          edit(pager.findChild<CLineEdit*>(QStringLiteral("m_pEditPage")))
    {}
    CSelfDrawnButton* pages;
    CPushButton* previous;
    CPushButton* next;
    CPushButton* go;
    CLineEdit* edit;
};

}  // namespace

TEST(PageInfo, GroupsOfTen)
{
    CPageInfo bar;
    PageInfoParts parts(bar);
    ASSERT_TRUE(parts.pages && parts.previous && parts.next);
    // Before any page is shown, the segments and both arrows are hidden.
    EXPECT_TRUE(parts.pages->isHidden() && parts.previous->isHidden() && parts.next->isHidden());
    QSignalSpy shown(&bar, &CPageInfo::SignalShowPage);
    bar.SetPageInfo(25);

    // Page 13 of 25 shows its group of ten, pages 11 to 20, with both arrows.
    bar.ShowSelectedPage(13);
    EXPECT_EQ(Segments(parts.pages), Numbers(11, 20));
    EXPECT_EQ(parts.pages->GetCurSelText(), QStringLiteral("13"));
    EXPECT_FALSE(parts.previous->isHidden());
    EXPECT_FALSE(parts.next->isHidden());
    EXPECT_FALSE(parts.pages->isHidden());
    // Once from the moved selection, once at the end.
    EXPECT_EQ(Pages(shown), (QList<unsigned int>{13, 13}));

    shown.clear();
    // Next moves to the following group, 21 to 25, selects its first page and hides Next because
    // no group follows.
    parts.next->click();
    EXPECT_EQ(Segments(parts.pages), Numbers(21, 25));
    EXPECT_EQ(parts.pages->GetCurSelText(), QStringLiteral("21"));
    EXPECT_TRUE(parts.next->isHidden());
    EXPECT_EQ(Pages(shown).last(), 21u);

    shown.clear();
    // Previous goes back a group and selects its first page, 11, not the 13 chosen earlier.
    parts.previous->click();
    EXPECT_EQ(Segments(parts.pages), Numbers(11, 20));
    EXPECT_EQ(parts.pages->GetCurSelText(), QStringLiteral("11"));
    EXPECT_TRUE(parts.previous->isVisibleTo(&bar));
    EXPECT_EQ(Pages(shown).last(), 11u);

    shown.clear();
    bar.ShowSelectedPage(26);
    EXPECT_EQ(Segments(parts.pages), Numbers(11, 20)) << "a page above the count changes nothing";
    EXPECT_TRUE(shown.isEmpty());

    // Page 0 hides the whole bar and emits nothing.
    bar.ShowSelectedPage(0);
    EXPECT_TRUE(parts.pages->isHidden() && parts.previous->isHidden() && parts.next->isHidden());
    EXPECT_TRUE(shown.isEmpty());
}

TEST(PageInfo, ClickingASegmentAnnouncesItsPage)
{
    CPageInfo bar;
    PageInfoParts parts(bar);
    QSignalSpy shown(&bar, &CPageInfo::SignalShowPage);
    bar.SetPageInfo(4);
    bar.ShowSelectedPage(1);
    EXPECT_EQ(Segments(parts.pages), Numbers(1, 4));
    EXPECT_TRUE(parts.previous->isHidden() && parts.next->isHidden());
    shown.clear();
    // Segment indexes count from zero, so index 2 in the first group is page 3.
    parts.pages->SetCurIndex(2);
    EXPECT_EQ(Pages(shown), QList<unsigned int>{3});
}

TEST(PagerCtrl, LayoutFollowsTheCurrentPage)
{
    struct Case {
        unsigned int page;
        QStringList texts;
        int segment;
    };
    const QString gap = QStringLiteral("...");
    // Twenty pages in nine segments: near the start, pages 1 to 7, a gap and 20; near the end, 1,
    // a gap and 14 to 20; in between, 1, a gap, five pages centred on the current one, a gap and
    // 20. For page 6 that is 1 ... 4 5 6 7 8 ... 20, with the current page at index 4.
    const Case cases[] = {
        {1, Numbers(1, 7) << gap << "20", 0},
        {5, Numbers(1, 7) << gap << "20", 4},
        {6, QStringList{"1", gap} << Numbers(4, 8) << gap << "20", 4},
        {15, QStringList{"1", gap} << Numbers(13, 17) << gap << "20", 4},
        {16, QStringList{"1", gap} << Numbers(14, 20), 4},
        {17, QStringList{"1", gap} << Numbers(14, 20), 5},
        {20, QStringList{"1", gap} << Numbers(14, 20), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        CPagerCtrl pager;
        PagerParts parts(pager);
        pager.SetPageCount(20);
        QSignalSpy forced(&pager, &CPagerCtrl::SignalForceChangePage);
        pager.ShowSelectedPage(c.page, true);
        EXPECT_EQ(Segments(parts.pages), c.texts);
        // In the end layout the index is the page minus 12, so 17 gives 5 and 20 gives 8.
        EXPECT_EQ(parts.pages->GetCurIndex(), c.segment);
        EXPECT_EQ(parts.previous->isHidden(), c.page == 1);
        EXPECT_EQ(parts.next->isHidden(), c.page == 20);
        // A forced show emits SignalForceChangePage exactly once, carrying the page.
        ASSERT_EQ(forced.size(), 1);
        EXPECT_EQ(forced.at(0).at(0).toInt(), int(c.page));
    }
}

TEST(PagerCtrl, ArrowsAndGaps)
{
    CPagerCtrl pager;
    PagerParts parts(pager);
    pager.SetPageCount(20);
    pager.ShowSelectedPage(5, true);
    QSignalSpy shown(&pager, &CPagerCtrl::SignalShowPage);
    QSignalSpy forced(&pager, &CPagerCtrl::SignalForceChangePage);

    // Next from page 5 switches to the middle layout, with 6 at index 4.
    parts.next->click();
    // From the nested and the outer segment handling.
    EXPECT_EQ(Pages(shown), (QList<unsigned int>{6, 6}));
    EXPECT_EQ(parts.pages->GetCurIndex(), 4);
    EXPECT_EQ(parts.pages->GetCurSelText(), QStringLiteral("6"));

    shown.clear();
    // Unforced shows of 7 and 8 keep the current page in the middle segment and shift the window
    // to 6..10.
    pager.ShowSelectedPage(7, false);
    shown.clear();
    pager.ShowSelectedPage(8, false);
    EXPECT_TRUE(shown.isEmpty()) << "the segment stays at 4";
    EXPECT_TRUE(forced.isEmpty());
    EXPECT_EQ(parts.pages->GetButtonText(2), QStringLiteral("6"));
    EXPECT_EQ(parts.pages->GetButtonText(6), QStringLiteral("10"));

    parts.pages->SetCurIndex(1);  // the left "..."
    // The left gap goes to the page just below the window, 5 when the window shows 6 to 10, and
    // the layout returns to its start form with 5 at index 4.
    EXPECT_EQ(Pages(shown), QList<unsigned int>{5});
    EXPECT_EQ(Segments(parts.pages), Numbers(1, 7) << QStringLiteral("...") << QStringLiteral("20"));
    EXPECT_EQ(parts.pages->GetCurIndex(), 4);

    shown.clear();
    // Previous steps back one page, to 4.
    parts.previous->click();
    EXPECT_EQ(Pages(shown).last(), 4u);
    EXPECT_EQ(parts.pages->GetCurSelText(), QStringLiteral("4"));

    shown.clear();
    // At the last page, a Next click emits no page beyond 20.
    pager.ShowSelectedPage(20, false);
    parts.next->click();
    EXPECT_TRUE(shown.isEmpty() || Pages(shown).last() == 20u) << "no page past the last segment";
    EXPECT_EQ(parts.pages->GetCurSelText(), QStringLiteral("20"));
}

TEST(PagerCtrl, FewPages)
{
    CPagerCtrl pager;
    PagerParts parts(pager);
    // Before SetPageCount, the pager shows nine segments, 1 to 9, and both arrows.
    EXPECT_EQ(Segments(parts.pages), Numbers(1, 9));
    EXPECT_FALSE(parts.previous->isHidden() || parts.next->isHidden());
    pager.SetPageCount(5);
    // With five pages there are no gaps, and the last page hides Next.
    pager.ShowSelectedPage(5, true);
    EXPECT_EQ(Segments(parts.pages), Numbers(1, 5));
    EXPECT_TRUE(parts.next->isHidden());
    EXPECT_EQ(parts.pages->GetCurSelText(), QStringLiteral("5"));
    // Segments are as wide as their texts in the measuring font, whatever font that resolves to.
    EXPECT_GT(parts.pages->maximumWidth(), 5 * 6);
}

TEST(PagerCtrl, GoToPage)
{
    CPagerCtrl pager;
    PagerParts parts(pager);
    pager.SetPageCount(20);
    pager.ShowSelectedPage(3, true);
    QSignalSpy shown(&pager, &CPagerCtrl::SignalShowPage);
    QSignalSpy forced(&pager, &CPagerCtrl::SignalForceChangePage);

    // Zero, a page past 20, empty text and non-digits are each refused: the selection stays at 3
    // and neither signal fires.
    for (const char* text : {"0", "21", "", "abc", "3"}) {
        SCOPED_TRACE(text);
        parts.edit->setText(QString::fromLatin1(text));
        parts.go->click();
        EXPECT_EQ(parts.pages->GetCurSelText(), QStringLiteral("3"));
        EXPECT_TRUE(forced.isEmpty());
        EXPECT_TRUE(shown.isEmpty());
    }
    // Surrounding spaces are accepted; 12 forces the change and becomes the shown page.
    parts.edit->setText(QStringLiteral(" 12 "));
    parts.go->click();
    ASSERT_EQ(forced.size(), 1);
    EXPECT_EQ(forced.at(0).at(0).toInt(), 12);
    EXPECT_EQ(Pages(shown).last(), 12u);
    EXPECT_EQ(parts.pages->GetCurSelText(), QStringLiteral("12"));
}

TEST(PagerCtrl, OneValidatorPerCount)
{
    CPagerCtrl pager;
    PagerParts parts(pager);
    pager.SetPageCount(20);
    pager.SetPageCount(30);
    pager.SetPageCount(30);
    // Setting the count again, even to the same value, leaves a single validator child, and its
    // upper bound follows the latest count: 30 is acceptable and 31 is not.
    EXPECT_EQ(pager.findChildren<QValidator*>().size(), 1);
    int position = 0;
    QString text = QStringLiteral("30");
    EXPECT_EQ(parts.edit->validator()->validate(text, position), QValidator::Acceptable);
    text = QStringLiteral("31");
    EXPECT_NE(parts.edit->validator()->validate(text, position), QValidator::Acceptable);
}
