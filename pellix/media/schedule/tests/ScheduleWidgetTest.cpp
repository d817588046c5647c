/*
 * Exercises the schedule dialog, including its template slots, the options that pick slot names,
 * editing rights and type buttons, and the OK, close and save-as flows. DialogFixture records the
 * info tips the dialog would show, so a test can read them instead of waiting for them.
 * QuestionAnswerer closes the modal question box the dialog opens, from a zero-delay timer that
 * runs inside that box's own event loop. Most steps are followed by CheckInvariants, and a seeded
 * fuzz run mixes all the actions.
 */
#include "ScheduleTestSupport.h"

#include "../ScheduleFrame.h"

#include "pellix/dialogs/CInfoDlg.h"
#include "pellix/dialogs/CWarningDlg.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/CRadioEditComb.h"
#include "pellix/foundation/GuiText.h"
#include "pellix/media/schedule/ScheduleWidget.h"
#include "suite/testing/TestSeed.h"

#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <random>

namespace {

using Pellix::CRadioEditComb;
using Pellix::CWarningDlg;
using Pellix::ScheduleData;
using Pellix::ScheduleWeek;
using Pellix::ScheduleWidget;

// Builds one segment from two hour/minute pairs; without a type it is continuous.
ScheduleData Seg(int h1, int m1, int h2, int m2, ScheduleData::ScheduleItemType type = ScheduleData::TypeContinuous)
{
    return ScheduleData(QTime(h1, m1), QTime(h2, m2), type);
}

// Every day from 0 to days-1 gets an empty list before Monday is set, so the week compares equal
// to one the dialog reads back with empty days. With days 0 the result still holds day 0.
ScheduleWeek Week(int days, std::vector<ScheduleData> monday)
{
    ScheduleWeek week;
    for (int day = 0; day < days; ++day) {
        week[day] = {};
    }
    week[0] = std::move(monday);
    return week;
}

// Answers the next modal question box once its exec() has started: 1 yes, 0 no.
// Counts the questions so a test can tell that one was (or was not) asked.
struct QuestionAnswerer {
    int asked = 0;
    QString lastText;
    // This must be called before the click that opens the box. The timer fires only once the modal
    // exec() is spinning its loop, and done() ends that exec with the result.
    void Answer(int result)
    {
        QTimer::singleShot(0, [this, result] {
            auto* box = qobject_cast<CWarningDlg*>(QApplication::activeModalWidget());
            // If no modal box is up, this ASSERT returns from the lambda only: asked stays
            // unchanged and the test sees the shortfall.
            ASSERT_NE(box, nullptr);
            ++asked;
            lastText = box->GetText();
            box->done(result);
        });
    }
};

// The dialog under test with the notice's tips recorded instead of waited for.
struct DialogFixture {
    // The dialog gets 1800-second move and resize steps and an optional holiday row.
    explicit DialogFixture(ScheduleWidget::Options options = ScheduleWidget::RecordSchedule, bool holiday = false)
        : dialog(options, 1800, 1800, holiday, nullptr)
    {
        // The recorder stays in place for the fixture's lifetime and is removed in the destructor,
        // so later tests never call into a destroyed fixture. Every tip must be of type 0.
        Pellix::CInfoDlg::SetTipRecorderForTest([this](const Pellix::struInfoTipsData& tip) {
            tips << tip.strInfo;
            EXPECT_EQ(tip.iType, 0);
        });
        dialog.show();
    }
    ~DialogFixture() { Pellix::CInfoDlg::SetTipRecorderForTest(nullptr); }

    void Check() const { ASSERT_EQ(dialog.CheckInvariants(), QString()); }

    // Draws a segment on `row` of the week editor from pixel `from` to `to`.
    void Draw(int row, int from, int to)
    {
        // These are raw viewport pixels, not scene positions mapped through the view as in
        // DayFixture::At.
        QWidget* port = dialog.WeekEditor()->Bar(row)->viewport();
        ScheduleTest::SendMouse(port, QEvent::MouseButtonPress, QPoint(from, 7), Qt::LeftButton);
        ScheduleTest::SendMouse(port, QEvent::MouseMove, QPoint(to, 7), Qt::LeftButton);
        ScheduleTest::SendMouse(port, QEvent::MouseButtonRelease, QPoint(to, 7), Qt::NoButton);
        Check();
    }

    // Clicks slot `index`'s radio button or focuses its name, as the user chooses it.
    void Choose(int index)
    {
        // The signal is emitted directly with the slot's own id, with no mouse event involved.
        emit dialog.Slot(index)->SignalSelected(dialog.Slot(index)->GetId());
        Check();
    }

    ScheduleWidget dialog;
    QStringList tips;
};

TEST(ScheduleWidget, OptionsDecideSlotsEditingAndTypeButtons)
{
    // In the editable lists, 1000 is the custom week's id.
    const struct {
        int options;
        QStringList names;  // slots 0 to 3 and 10
        QList<int> editable;
        bool typesShown;
        bool commandShown;
        QString continuousText;
    } cases[] = {
        {0,
         {"Day Template", "Business Day", "Event Template", "Template01", "Template08"},
         {3, 4, 10, 1000},
         true,
         true,
         "Continuous"},
        {1,
         {"Day Template", "Business Day", "Event Template", "Template01", "Template08"},
         {3, 4, 10, 1000},
         true,
         false,
         "Schedule Capture"},
        {2,
         {"Day Template", "Business Day", "Template01", "Template02", "Template09"},
         {2, 3, 4, 10, 1000},
         false,
         false,
         "Continuous"},
        {7,
         {"Day Template", "Business Day", "Event Template", "Template01", "Template08"},
         {},
         true,
         true,
         "Continuous"},
    };
    // Options 2 drops the event template, so slot 2 becomes a user slot (Template01) and is
    // editable. Options 7 leaves nothing editable. The command button is shown only under options
    // 0 and 7.
    for (const auto& c : cases) {
        SCOPED_TRACE("options " + std::to_string(c.options));
        DialogFixture f(ScheduleWidget::Options(c.options));
        const QStringList names = {f.dialog.Slot(0)->GetText(), f.dialog.Slot(1)->GetText(),
                                   f.dialog.Slot(2)->GetText(), f.dialog.Slot(3)->GetText(),
                                   f.dialog.Slot(10)->GetText()};
        EXPECT_EQ(names, c.names);
        EXPECT_FALSE(f.dialog.Slot(11)->isVisible());
        // Ids that name no slot, such as 1000 or 57, all read back as "Custom".
        EXPECT_EQ(f.dialog.GetTempTextByIndex(1000), "Custom");
        EXPECT_EQ(f.dialog.GetTempTextByIndex(57), "Custom");
        EXPECT_EQ(f.dialog.GetCurrentTemplate(), -1);
        EXPECT_EQ(f.dialog.ToolButton("m_pBtnContinuous")->isVisible(), c.typesShown);
        EXPECT_EQ(f.dialog.ToolButton("m_pBtnCommand")->isVisible(), c.commandShown);
        EXPECT_EQ(f.dialog.ToolButton("m_pBtnContinuous")->text(), c.continuousText);
        f.Check();
        // The template is switched before each draw, so a Monday segment appears only in the week
        // of an editable template. The Remove button stays disabled because nothing is selected.
        for (int id : {0, 1, 2, 3, 4, 10}) {
            f.dialog.SetCurrentTemplate(id);
            f.Check();
            SCOPED_TRACE("template " + std::to_string(id));
            const bool editable = c.editable.contains(id);
            EXPECT_EQ(f.dialog.WeekEditor()->IsEditable(), editable);
            EXPECT_EQ(f.dialog.ToolButton("m_pBtnEmpty")->isEnabled(), editable);
            EXPECT_FALSE(f.dialog.ToolButton("m_pBtnRemove")->isEnabled());
            f.Draw(0, 100, 200);
            EXPECT_EQ(f.dialog.GetRecordParameters().value(0).size(), editable ? 1u : 0u);
        }
    }
}

TEST(ScheduleWidget, EventOptionDrawsEvents)
{
    DialogFixture f(ScheduleWidget::EventSchedule);
    // Template 2 is drawn on here; under this option a drawn segment is an event, not continuous.
    f.dialog.SetCurrentTemplate(2);
    f.Draw(0, 100, 200);
    const auto monday = f.dialog.GetRecordParameters().value(0);
    ASSERT_EQ(monday.size(), 1u);
    EXPECT_EQ(monday[0].GetType(), ScheduleData::TypeEvent);
}

TEST(ScheduleWidget, SwitchingTemplatesKeepsEditsAndOkReportsThem)
{
    DialogFixture f;
    QSignalSpy templatesSaved(&f.dialog, &ScheduleWidget::SignalSaveTemplateModified);
    QSignalSpy namesSaved(&f.dialog, &ScheduleWidget::SignalSaveTempNameModified);
    QSignalSpy accepted(&f.dialog, &QDialog::accepted);
    f.Choose(5);
    // Tuesday is drawn on in slot 5.
    f.Draw(1, 100, 200);
    const ScheduleWeek edited = f.dialog.GetRecordParameters();
    // Slot 6 shows its own empty week, and going back to slot 5 brings the edit back, so edits are
    // kept per slot until OK.
    f.Choose(6);
    EXPECT_TRUE(f.dialog.GetRecordParameters().value(1).empty());
    f.Choose(5);
    EXPECT_EQ(f.dialog.GetRecordParameters(), edited);
    EXPECT_TRUE(f.dialog.Slot(5)->IsSelected());
    EXPECT_EQ(f.dialog.Slot(5)->objectName(), "SelectRadioEditComb");
    EXPECT_EQ(f.dialog.Slot(6)->objectName(), "RadioEditComb");

    // OK accepts once and sends one template-saved signal but no name signal, because no name
    // changed.
    f.dialog.GetConfirmBtn()->click();
    f.Check();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(templatesSaved.count(), 1);
    EXPECT_EQ(namesSaved.count(), 0);
    QList<ScheduleWeek> templates;
    QList<bool> modified;
    f.dialog.GetModifiedTempData(&templates, &modified);
    // One flag per slot, 0 to 11; only slot 5 is flagged, and it holds the edited week.
    ASSERT_EQ(modified.size(), 12);
    EXPECT_EQ(modified.indexOf(true), 5);
    EXPECT_EQ(modified.lastIndexOf(true), 5);
    EXPECT_EQ(templates[5], edited);
    EXPECT_EQ(f.dialog.GetCurrentTemplate(), 5);
}

TEST(ScheduleWidget, BadNamesKeepTheDialogOpen)
{
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"duplicate", "Template05"},
        {"blank", "   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogFixture f;
        QSignalSpy accepted(&f.dialog, &QDialog::accepted);
        f.Choose(3);
        // Slot 4 is renamed to either an existing slot's name or to spaces only.
        f.dialog.Slot(4)->SetText(c.text);
        f.dialog.GetConfirmBtn()->click();
        EXPECT_EQ(accepted.count(), 0);
        // Focus goes back to the bad name's editor, or to no widget when none has focus.
        EXPECT_TRUE(f.dialog.Slot(4)->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == nullptr);
        QList<QString> names;
        f.dialog.GetModifiedTempName(&names);
        // The bad name is not stored, and slot 4 keeps its default name.
        EXPECT_EQ(names.value(4), "Template02");
        f.Check();
    }
}

TEST(ScheduleWidget, RenamedTemplateIsReportedOnOk)
{
    DialogFixture f;
    QSignalSpy namesSaved(&f.dialog, &ScheduleWidget::SignalSaveTempNameModified);
    // Index 3 in the list renames slot 3.
    f.dialog.SetTemplateName({"", "", "", "Weekdays"});
    EXPECT_EQ(f.dialog.Slot(3)->GetText(), "Weekdays");
    f.Choose(4);
    f.dialog.Slot(4)->SetText("Nights");
    f.dialog.GetConfirmBtn()->click();
    EXPECT_EQ(namesSaved.count(), 1);
    QList<QString> names;
    f.dialog.GetModifiedTempName(&names);
    // Both the name given through the setter and the one typed by the user are reported in their
    // slots.
    EXPECT_EQ(names.mid(3, 2), (QList<QString>{"Weekdays", "Nights"}));
}

TEST(ScheduleWidget, CloseAsksOnlyWhenSomethingChanged)
{
    const struct {
        const char* name;
        bool rename;
        bool draw;
        int answer;
        int questions;
        bool closed;
    } cases[] = {
        {"nothing changed", false, false, 0, 0, true},
        {"renamed, stay", true, false, 0, 1, false},
        {"renamed, leave", true, false, 1, 1, true},
        {"drawn, stay", false, true, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogFixture f;
        QSignalSpy rejected(&f.dialog, &QDialog::rejected);
        f.Choose(3);
        if (c.rename) {
            // Renaming a slot other than the current one also counts as a change.
            f.dialog.Slot(5)->SetText("Renamed");
        }
        if (c.draw) {
            f.Draw(2, 50, 150);
        }
        QuestionAnswerer answerer;
        // An answer is scheduled only when a question is expected; the "nothing changed" case
        // closes without one.
        if (c.questions) {
            answerer.Answer(c.answer);
        }
        f.dialog.GetCloseBtn()->click();
        EXPECT_EQ(answerer.asked, c.questions);
        EXPECT_EQ(rejected.count(), c.closed ? 1 : 0);
    }
}

TEST(ScheduleWidget, SaveAsStoresTheCustomWeekOnce)
{
    DialogFixture f;
    QList<ScheduleWeek> templates;
    for (int i = 0; i < 12; ++i) {
        templates << Week(7, {});
    }
    // Slots 1 and 2 stay empty; they are fixed slots, which the first save below skips.
    templates[0] = Week(7, {Seg(0, 0, 23, 59)});
    templates[3] = Week(7, {Seg(8, 0, 9, 0)});
    f.dialog.AddScheduleTemplate(templates);
    QSignalSpy saved(&f.dialog, &ScheduleWidget::SignalSaveTemplateModified);

    // Loading with id 1000 makes the week custom. That shows Save As, hides slot 0 and sets the
    // title.
    f.dialog.SetRecordParameters(1000, Week(7, {Seg(8, 0, 9, 0)}));
    f.Check();
    EXPECT_EQ(f.dialog.GetCurrentTemplate(), 1000);
    EXPECT_TRUE(f.dialog.ToolButton("m_pBtnSaveAs")->isVisible());
    EXPECT_FALSE(f.dialog.Slot(0)->isVisible());
    EXPECT_EQ(f.dialog.GetTitle(), "Customized Schedule");

    // Equal to template 3: nothing stored.
    f.dialog.ToolButton("m_pBtnSaveAs")->click();
    EXPECT_EQ(f.tips, QStringList{"The same template is existed."});
    EXPECT_EQ(saved.count(), 0);

    // A new week goes to the first empty user slot (4), never to a fixed one.
    f.Draw(3, 300, 400);
    f.dialog.ToolButton("m_pBtnSaveAs")->click();
    EXPECT_EQ(f.tips.last(), "The customized template has been saved as Template02.");
    EXPECT_EQ(saved.count(), 1);
    QList<bool> modified;
    f.dialog.GetModifiedTempData(&templates, &modified);
    EXPECT_EQ(modified.indexOf(true), 4);
    EXPECT_EQ(templates[4], f.dialog.GetRecordParameters());
    f.Check();
}

TEST(ScheduleWidget, SaveAsWithoutAnEmptyUserSlotAsksFirst)
{
    for (int answer : {0, 1}) {
        SCOPED_TRACE("answer " + std::to_string(answer));
        DialogFixture f;
        QList<ScheduleWeek> templates;
        for (int i = 0; i < 12; ++i) {
            // The start minute i keeps each of the twelve weeks different, so none equals the
            // custom week.
            templates << Week(7, {Seg(1, i, 2, 0)});
        }
        templates[1] = Week(7, {});  // an empty fixed slot takes nothing
        f.dialog.AddScheduleTemplate(templates);
        f.dialog.SetRecordParameters(1000, Week(7, {Seg(5, 0, 6, 0)}));
        f.Draw(2, 10, 60);
        QuestionAnswerer answerer;
        answerer.Answer(answer);
        // With no empty user slot, Save As asks first. Yes overwrites slot 3, the first user slot
        // (Template01); no changes nothing and shows no tip.
        f.dialog.ToolButton("m_pBtnSaveAs")->click();
        EXPECT_EQ(answerer.asked, 1);
        QList<ScheduleWeek> after;
        QList<bool> modified;
        f.dialog.GetModifiedTempData(&after, &modified);
        // Fixed slot 1 stays as loaded after either answer.
        EXPECT_EQ(after[1], templates[1]);
        if (answer) {
            EXPECT_EQ(modified.indexOf(true), 3);
            EXPECT_EQ(after[3], f.dialog.GetRecordParameters());
            EXPECT_EQ(f.tips, QStringList{"The customized template has been saved as Template01."});
        } else {
            EXPECT_EQ(modified.indexOf(true), -1);
            EXPECT_EQ(after.mid(0, 11), templates.mid(0, 11));
            EXPECT_TRUE(f.tips.isEmpty());
        }
        f.Check();
    }
}

TEST(ScheduleWidget, OkOnAModifiedCustomWeekOffersSaveAs)
{
    DialogFixture f;
    f.dialog.SetRecordParameters(1000, Week(7, {}));
    f.Draw(0, 10, 100);
    QuestionAnswerer answerer;
    answerer.Answer(1);
    QSignalSpy accepted(&f.dialog, &QDialog::accepted);
    // OK on an edited custom week asks whether to keep it as a template. Yes saves it and still
    // accepts the dialog.
    f.dialog.GetConfirmBtn()->click();
    EXPECT_EQ(answerer.asked, 1);
    EXPECT_EQ(answerer.lastText, "Customized template was modified, do you want to save as schedule template?");
    EXPECT_EQ(accepted.count(), 1);
    QList<ScheduleWeek> templates;
    QList<bool> modified;
    f.dialog.GetModifiedTempData(&templates, &modified);
    // Both slot 3, the first empty user slot, and slot 11 end up holding the same saved week.
    EXPECT_TRUE(modified[3]);
    EXPECT_TRUE(modified[11]);
    EXPECT_EQ(templates[3], templates[11]);
}

TEST(ScheduleWidget, HostWeeksAreCutToTheDialogsDays)
{
    DialogFixture f;
    ScheduleWeek eight = Week(8, {Seg(1, 0, 2, 0)});
    eight[7] = {Seg(3, 0, 4, 0)};
    // The holiday day 7 is dropped: the dialog without a holiday row keeps seven days.
    f.dialog.SetRecordParameters(1000, eight);
    const ScheduleWeek shown = f.dialog.GetRecordParameters();
    EXPECT_EQ(shown.size(), 7);
    EXPECT_EQ(shown.value(0), eight.value(0));
    f.Check();
    // Ids that name no template change nothing.
    for (int id : {-1, 11, 999, 1001}) {
        // Each of these ids is ignored, and the custom week set above stays current.
        f.dialog.SetRecordParameters(id, eight);
        EXPECT_EQ(f.dialog.GetCurrentTemplate(), 1000);
    }
}

TEST(ScheduleWidget, HolidayDialogKeepsEightDaysAndTheSteps)
{
    // With the holiday row the dialog has eight rows and a fixed 885×570 size.
    DialogFixture f(ScheduleWidget::RecordSchedule, true);
    EXPECT_EQ(f.dialog.WeekEditor()->RowCount(), 8);
    EXPECT_EQ(f.dialog.size(), QSize(885, 570));
    f.dialog.SetCurrentTemplate(3);
    // The 4-pixel drag is shorter than a step, yet the segment still ends exactly 1800 seconds
    // after its start.
    f.Draw(7, 96, 100);  // a short drag from 04:00 still draws one 30-minute step
    const auto holiday = f.dialog.GetRecordParameters().value(7);
    ASSERT_EQ(holiday.size(), 1u);
    EXPECT_EQ(holiday[0].GetStartTime().secsTo(holiday[0].GetEndTime()), 1800);
    f.Check();
}

TEST(ScheduleWidget, FixedTemplatesAreNeverWritten)
{
    DialogFixture f;
    QList<ScheduleWeek> templates;
    for (int i = 0; i < 12; ++i) {
        templates << Week(7, {Seg(2, 0, 3, 0)});
    }
    f.dialog.AddScheduleTemplate(templates);
    // Template 1 is a fixed slot, so its days are read-only.
    f.dialog.SetCurrentTemplate(1);
    f.dialog.OnBtnEmpty();  // marks even read-only days modified
    f.Choose(4);
    f.dialog.SetCurrentTemplate(1);
    // Coming back to template 1 shows its loaded week, and no slot is flagged modified, so the
    // emptying above was never written.
    EXPECT_EQ(f.dialog.GetRecordParameters(), templates[1]);
    QList<ScheduleWeek> after;
    QList<bool> modified;
    f.dialog.GetModifiedTempData(&after, &modified);
    EXPECT_EQ(after, templates);
    EXPECT_FALSE(modified.contains(true));
    f.Check();
}

TEST(ScheduleWidget, FuzzedSessionsKeepInvariants)
{
    const unsigned seed = suite::TestSeed();
    SCOPED_TRACE(suite::SeedNote(seed));
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // A random option from 0 to 2 and a random holiday flag are chosen once for the whole run.
    DialogFixture f(ScheduleWidget::Options(pick(0, 2)), pick(0, 1) == 1);
    for (int round = 0; round < 150 && !::testing::Test::HasFailure(); ++round) {
        // Drawing has two of the six cases, so it comes up twice as often as each other action.
        switch (pick(0, 5)) {
        case 0:
            f.Choose(pick(0, 10));
            break;
        case 1:
        case 2:
            f.Draw(pick(0, f.dialog.WeekEditor()->RowCount() - 1), pick(0, 575), pick(-20, 600));
            break;
        case 3:
            // A day is selected first so that Remove has something to delete.
            f.dialog.WeekEditor()->DayButton(pick(0, f.dialog.WeekEditor()->RowCount() - 1))->click();
            f.dialog.ToolButton("m_pBtnRemove")->click();
            break;
        case 4:
            f.dialog.ToolButton("m_pBtnEmpty")->click();
            break;
        default:
            f.dialog.SetCurrentTemplate(pick(0, 10));
            break;
        }
        f.Check();
    }
}

}  // namespace
