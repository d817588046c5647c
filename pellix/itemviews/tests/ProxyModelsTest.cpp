/*
 * Drives four filtering proxies over small tables built by MakeTable and checks which first-column
 * texts survive each filter setup. Each proxy gets a ModelCheck before its source is set.
 * ExerciseSource then pushes inserts, edits, removals and a reset through the source, so the
 * checker can record inconsistent proxy signals, which EXPECT_NO_TESTER_FAILURES reports.
 * Table-driven tests build a fresh source and proxy for every case, so no filter state carries
 * from one case to the next.
 */
#include "ModelCheck.h"
#include "PagedModelSupport.h"
#include "pellix/itemviews/CMutilColumnFilterProxyModel.h"
#include "pellix/itemviews/CSecondarySortFilterModel.h"
#include "pellix/itemviews/CSortFilterModel.h"
#include "pellix/itemviews/CSortFilterProxyModel.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>

using namespace Pellix;
using PellixItemViewsTest::ColumnTexts;
using PellixItemViewsTest::MakeTable;
using PellixItemViewsTest::ModelCheck;

namespace {

// Fails with every message the checker recorded, one per line, so one expectation shows all the
// problems at once.
#define EXPECT_NO_TESTER_FAILURES()                                                                                    \
    EXPECT_TRUE(ModelCheck::Failures().isEmpty()) << ModelCheck::Failures().join('\n').toStdString()

// Three cameras: name, place, state; row 1 has an empty place.
std::unique_ptr<CTreeViewModel> Cameras()
{
    // Row 1 alone has a blank place and a lowercase state, so the filter cases can single it out
    // through either column.
    return MakeTable({{"North gate", "Yard", "Online"}, {"South gate", "", "offline"}, {"Lobby", "Hall", "Online"}}, 3);
}

// Inserts, changes, removes and resets the source so the tester attached to a proxy sees every signal.
void ExerciseSource(CTreeViewModel& source)
{
    auto* item = new CTreeViewItem;
    item->SetText(0, QStringLiteral("Inserted gate"));
    item->SetText(1, QStringLiteral("Yard"));
    item->SetText(2, QStringLiteral("Online"));
    // Inserted at row 1, giving North gate, Inserted gate, South gate, Lobby before the edits
    // below.
    source.insertRow(item, 1);
    source.setData(source.index(0, 2), QStringLiteral("offline"), Qt::DisplayRole);
    // Writes WhatsThisRole, the role the page-key test stores its keys in, so page data also
    // changes under the proxy.
    source.setData(source.index(0, 0), QStringLiteral("Page002"), Qt::WhatsThisRole);
    // Removes the first two rows, the original North gate and the inserted one, so the proxy has
    // to drop mapped rows as well.
    source.removeRows(0, 2);
    // Ends with a full reset, the last kind of signal the checker sees.
    source.Clear();
}

}  // namespace

TEST(SortFilterProxyModel, PageKeyMustMatchWhole)
{
    auto source = MakeTable({{"a"}, {"b"}, {"c"}}, 1);
    // The keys are an exact match, a longer string with the key as its prefix, and a case variant.
    // Only row "a" passing shows the comparison is whole-string and case-sensitive.
    const char* keys[] = {"Page002", "Page0020", "page002"};
    for (int r = 0; r < 3; ++r) {
        source->setData(source->index(r, 0), QString::fromLatin1(keys[r]), Qt::WhatsThisRole);
    }
    CSortFilterProxyModel proxy;
    // The checker is attached before setSourceModel, so it also sees the source being installed.
    ModelCheck check(&proxy);
    proxy.setSourceModel(source.get());
    proxy.SetPageRole(true, QStringLiteral("Page002"));
    // Re-runs the filter with the new page settings; every change below is followed by the same
    // call.
    proxy.invalidate();
    EXPECT_EQ(ColumnTexts(proxy), QStringList{"a"});
    // An empty key keeps the last one; the switch alone turns the test off.
    proxy.SetPageRole(false, QString());
    proxy.invalidate();
    EXPECT_EQ(proxy.rowCount(), 3);
    proxy.SetPageRole(true, QString());
    proxy.invalidate();
    EXPECT_EQ(proxy.GetPageKey(), QStringLiteral("Page002"));
    // One row again, because the kept key "Page002" still matches only row "a".
    EXPECT_EQ(proxy.rowCount(), 1);
    ExerciseSource(*source);
    EXPECT_NO_TESTER_FAILURES();
}

TEST(SortFilterProxyModel, GroupAndTextModes)
{
    // groups and skip are indexed by column, column 0's group is one "|"-separated string, and
    // expected lists the surviving first-column texts in order.
    struct Case {
        const char* name;
        CSortFilterProxyModel::FilterMode mode;
        QList<QStringList> groups;
        QList<bool> skip;
        QString pattern;
        int columnNum;  // -1: SetColumnNum not called
        QStringList expected;
    };
    // Worked case two: column 2's group "ONLINE" keeps North gate and Lobby, whose state reads
    // "Online". Column 1 is skipped, and column 0's string names all three rows.
    const Case cases[] = {
        {"column 0 by substring of the first string",
         CSortFilterProxyModel::FilterByTextGroup,
         {{"North gate|Lobby"}, {}, {}},
         {false, true, true},
         {},
         -1,
         {"North gate", "Lobby"}},
        {"other columns ignore case",
         CSortFilterProxyModel::FilterByTextGroup,
         {{"North gate|South gate|Lobby"}, {}, {"ONLINE"}},
         {false, true, false},
         {},
         -1,
         {"North gate", "Lobby"}},
        {"an empty cell passes as (Blank)",
         CSortFilterProxyModel::FilterByTextGroup,
         {{"North gate|South gate|Lobby"}, {"(Blank)"}, {}},
         {false, false, true},
         {},
         -1,
         {"South gate"}},
        {"column 0 blank needs (Blank) in its string",
         CSortFilterProxyModel::FilterByTextGroup,
         {{"Lobby"}, {}, {}},
         {false, true, true},
         {},
         -1,
         {"Lobby"}},
        {"columns without group or flag are passed over",
         CSortFilterProxyModel::FilterByTextGroup,
         {{"South gate"}},
         {false},
         {},
         -1,
         {"South gate"}},
        {"skipped columns are not tested",
         CSortFilterProxyModel::FilterByTextGroup,
         {{"North gate|South gate|Lobby"}, {"nothing"}, {"nothing"}},
         {false, true, true},
         {},
         -1,
         {"North gate", "South gate", "Lobby"}},
        {"text in any tested column", CSortFilterProxyModel::FilterByRegExp, {}, {}, "hall", -1, {"Lobby"}},
        {"text beyond the column count is not seen", CSortFilterProxyModel::FilterByRegExp, {}, {}, "hall", 1, {}},
        {"wildcard over words", CSortFilterProxyModel::FilterByRegExp, {}, {}, "north*gate", -1, {"North gate"}},
        {"no filter", CSortFilterProxyModel::NoFilter, {}, {}, "zzz", -1, {"North gate", "South gate", "Lobby"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = Cameras();
        CSortFilterProxyModel proxy;
        ModelCheck check(&proxy);
        proxy.setSourceModel(source.get());
        // A negative columnNum leaves the column count alone. The case with 1 limits the text
        // search to column 0, so "hall" in column 1 finds nothing.
        if (c.columnNum >= 0) {
            proxy.SetColumnNum(c.columnNum);
        }
        proxy.SetTextGroups(c.groups);
        proxy.SetSkipColumns(c.skip);
        // Wildcard syntax lets "north*gate" match "North gate" across the space, and every pattern
        // ignores case.
        const QRegExp expression(c.pattern, Qt::CaseInsensitive, QRegExp::Wildcard);
        // The mode and expression go to SetCoustomFilter, and the expression also goes to the
        // inherited setFilterRegExp. In NoFilter mode, "zzz" still keeps every row.
        proxy.SetCoustomFilter(c.mode, expression);
        proxy.setFilterRegExp(expression);
        EXPECT_EQ(ColumnTexts(proxy), c.expected);
        ExerciseSource(*source);
        EXPECT_NO_TESTER_FAILURES();
    }
}

TEST(MutilColumnFilterProxyModel, AnyColumnMatches)
{
    auto source = Cameras();
    CMutilColumnFilterProxyModel proxy;
    ModelCheck check(&proxy);
    proxy.setSourceModel(source.get());
    EXPECT_EQ(proxy.rowCount(), 3) << "an empty expression matches every text";
    // "^off" is case-sensitive and matches only South gate's "offline" state in column 2, showing
    // that any column may supply the match.
    proxy.SetCoustomFilter(QRegExp(QStringLiteral("^off")));
    proxy.invalidate();
    EXPECT_EQ(ColumnTexts(proxy), QStringList{"South gate"});
    ExerciseSource(*source);
    EXPECT_NO_TESTER_FAILURES();

    // A source with rows but no columns yields no rows, since there is no cell for even the empty
    // expression to match.
    CTreeViewModel noColumns;
    noColumns.insertRows(0, 2);
    CMutilColumnFilterProxyModel empty;
    empty.setSourceModel(&noColumns);
    EXPECT_EQ(empty.rowCount(), 0);
}

TEST(SortFilterModel, IncludeAndExcludeModes)
{
    struct Case {
        const char* name;
        // keyColumn -1 tests every column. mode is a plain int, so out-of-range values such as 5
        // and -1 can be passed.
        int keyColumn;
        int role;
        int mode;
        QString pattern;
        QStringList expected;
    };
    // Worked key-column cases: Yard and Hall both contain an "a" while South gate's place is
    // empty, so include keeps North gate and Lobby. Exclude with "yard" keeps the other two.
    const Case cases[] = {
        {"all columns, include",
         -1,
         Qt::DisplayRole,
         CSortFilterModel::IncludeMatched,
         "online",
         {"North gate", "Lobby"}},
        {"all columns, exclude", -1, Qt::DisplayRole, CSortFilterModel::ExcludeMatched, "online", {"South gate"}},
        {"no data for the role: include rejects", -1, Qt::ToolTipRole, CSortFilterModel::IncludeMatched, "x", {}},
        {"no data for the role: exclude accepts",
         -1,
         Qt::ToolTipRole,
         CSortFilterModel::ExcludeMatched,
         "x",
         {"North gate", "South gate", "Lobby"}},
        {"key column, include", 1, Qt::DisplayRole, CSortFilterModel::IncludeMatched, "a", {"North gate", "Lobby"}},
        {"key column, exclude", 1, Qt::DisplayRole, CSortFilterModel::ExcludeMatched, "yard", {"South gate", "Lobby"}},
        {"key column without data accepts",
         1,
         Qt::ToolTipRole,
         CSortFilterModel::IncludeMatched,
         "zzz",
         {"North gate", "South gate", "Lobby"}},
        {"other modes accept", -1, Qt::DisplayRole, 5, "zzz", {"North gate", "South gate", "Lobby"}},
        {"a negative mode accepts", 1, Qt::DisplayRole, -1, "zzz", {"North gate", "South gate", "Lobby"}},
        {"empty expression accepts",
         -1,
         Qt::DisplayRole,
         CSortFilterModel::IncludeMatched,
         "",
         {"North gate", "South gate", "Lobby"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = Cameras();
        CSortFilterModel proxy;
        ModelCheck check(&proxy);
        proxy.setSourceModel(source.get());
        proxy.SetFilterMode(c.mode);
        proxy.setFilterKeyColumn(c.keyColumn);
        proxy.setFilterRole(c.role);
        // Patterns ignore case, so "online" matches "Online" but not the lowercase "offline" row.
        proxy.setFilterRegExp(QRegExp(c.pattern, Qt::CaseInsensitive));
        EXPECT_EQ(ColumnTexts(proxy), c.expected);
        ExerciseSource(*source);
        EXPECT_NO_TESTER_FAILURES();
    }
}

TEST(SortFilterModel, SortsIgnoringCase)
{
    // Mixed-case input: a case-sensitive sort would put "Alpha" and "Gamma" ahead of the lowercase
    // names.
    auto source = MakeTable({{"beta"}, {"Alpha"}, {"alpha2"}, {"Gamma"}}, 1);
    CSortFilterModel proxy;
    proxy.setSourceModel(source.get());
    proxy.sort(0);
    EXPECT_EQ(ColumnTexts(proxy), (QStringList{"Alpha", "alpha2", "beta", "Gamma"}));
}

TEST(SecondarySortFilterModel, SecondFilterAfterTheFirst)
{
    struct Case {
        const char* name;
        int column;
        CSortFilterModel::FilterMode mode;
        QString pattern;
        QStringList expected;
    };
    // Only North gate and Lobby pass the first filter, so every expectation is a subset of those
    // two. Column -1 with "Yard" keeps nothing, because only column 0 is tested and no name
    // contains Yard.
    const Case cases[] = {
        {"column -1 tests column 0 only", -1, CSortFilterModel::IncludeMatched, "Yard", {}},
        {"column -1 include", -1, CSortFilterModel::IncludeMatched, "gate", {"North gate"}},
        {"column -1 exclude", -1, CSortFilterModel::ExcludeMatched, "North", {"Lobby"}},
        {"key column include", 1, CSortFilterModel::IncludeMatched, "Hall", {"Lobby"}},
        {"key column exclude", 1, CSortFilterModel::ExcludeMatched, "Hall", {"North gate"}},
        {"empty secondary accepts", 1, CSortFilterModel::IncludeMatched, "", {"North gate", "Lobby"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = Cameras();
        CSecondarySortFilterModel proxy;
        ModelCheck check(&proxy);
        proxy.setSourceModel(source.get());
        // The first filter keeps the online cameras.
        proxy.setFilterKeyColumn(2);
        proxy.setFilterRegExp(QRegExp(QStringLiteral("^Online$")));
        proxy.SetSecondaryFilterMode(c.mode);
        proxy.SetSecondaryFilterKeyColumn(c.column);
        proxy.SetSecondaryFilterRegExp(c.pattern);
        EXPECT_EQ(ColumnTexts(proxy), c.expected);
        ExerciseSource(*source);
        EXPECT_NO_TESTER_FAILURES();
    }
}

TEST(SecondarySortFilterModel, NoColumnsRejectWithColumnMinusOne)
{
    CTreeViewModel noColumns;
    noColumns.insertRows(0, 2);
    CSecondarySortFilterModel proxy;
    proxy.setSourceModel(&noColumns);
    EXPECT_EQ(proxy.rowCount(), 2);
    // Before a secondary expression is set, both rows pass. With "x" and the secondary key column
    // untouched, both rows are dropped, since there is no column 0 cell to test.
    proxy.SetSecondaryFilterRegExp(QStringLiteral("x"));
    EXPECT_EQ(proxy.rowCount(), 0);
}
