/*
 * Checks the generated Downloader form and the autostart entry text. The form tests each build a
 * fresh QWidget and Ui_Downloader and call setupUi before reading any member, because the members
 * are only pointers until then. They check that the members come in declaration order with the
 * expected names and parents, that sizes and cursors hold once the window is shown, that
 * retranslateUi blanks the title bar but labels the tool row, and that setupUi keeps a name
 * already given to the form. The last test feeds program paths to CAutoStart::EntryText and reads
 * back its Exec line.
 */
#include "FormTest.h"

#include "download/ui/CAutoStart.h"

#include "ui_Downloader.h"

#include <QTest>

namespace {
// The members of Ui_Downloader in declaration order, by what they point to.
QStringList MemberNames(const Ui_Downloader &ui)
{
    // This lambda assumes a non-null pointer; only the spacer members go through the second
    // lambda, which turns a null into an empty string so a missing spacer shows up as a mismatch.
    auto name = [](QObject *o) { return o->objectName(); };
    // QSpacerItem is not a QObject and has no object name, so each non-null spacer is recorded as
    // the fixed word "spacer".
    auto spacer = [](QSpacerItem *s) { return s ? QStringLiteral("spacer") : QString(); };
    // The order here must match the expected list in membersInOrder entry for entry, since
    // comparing QStringList values is order-sensitive.
    return {name(ui.gridLayout_2),         name(ui.w),
            name(ui.gridLayout_3),         name(ui.widget_2),
            name(ui.verticalLayout),       name(ui.downloader_title_widget),
            name(ui.horizontalLayout_2),   name(ui.dl_icon_label),
            spacer(ui.horizontalSpacer_3), name(ui.dl_client_label),
            spacer(ui.horizontalSpacer_4), name(ui.dl_spliter_label),
            spacer(ui.horizontalSpacer_5), name(ui.download_title_label),
            spacer(ui.horizontalSpacer),   name(ui.system_config_button),
            name(ui.minimize_button),      name(ui.max_restore_button),
            name(ui.close_button),         name(ui.content_widget),
            name(ui.verticalLayout_2),     name(ui.central_widget),
            name(ui.horizontalLayout_3),   name(ui.left_widget),
            name(ui.verticalLayout_3),     name(ui.download_left_widget),
            name(ui.verticalLayout_5),     name(ui.left_title_widget),
            name(ui.verticalLayout_7),     name(ui.task_label),
            name(ui.status_listWidget),    name(ui.right_widget),
            name(ui.verticalLayout_6),     name(ui.download_right_widget),
            name(ui.verticalLayout_4),     name(ui.widget),
            name(ui.gridLayout),           name(ui.horizontalLayout_5),
            name(ui.all_start_Button_),    name(ui.all_stop_Button_),
            name(ui.all_clear_Button_),    name(ui.testBtn_),
            spacer(ui.horizontalSpacer_2), name(ui.search_line_edit_),
            name(ui.dl_task_tableView)};
}
} // namespace

void FormTest::membersInOrder()
{
    QWidget form;
    Ui_Downloader ui;
    ui.setupUi(&form);
    const QStringList expected = {"gridLayout_2",
                                  "w",
                                  "gridLayout_3",
                                  "widget_2",
                                  "verticalLayout",
                                  "downloader_title_widget",
                                  "horizontalLayout_2",
                                  "dl_icon_label",
                                  "spacer",
                                  "dl_client_label",
                                  "spacer",
                                  "dl_spliter_label",
                                  "spacer",
                                  "download_title_label",
                                  "spacer",
                                  "system_config_button",
                                  "minimize_button",
                                  "max_restore_button",
                                  "close_button",
                                  "content_widget",
                                  "verticalLayout_2",
                                  "central_widget",
                                  "horizontalLayout_3",
                                  "left_widget",
                                  "verticalLayout_3",
                                  "download_left_widget",
                                  "verticalLayout_5",
                                  "left_title_widget",
                                  "verticalLayout_7",
                                  "task_label",
                                  "status_listWidget",
                                  "right_widget",
                                  "verticalLayout_6",
                                  "download_right_widget",
                                  "verticalLayout_4",
                                  "widget",
                                  "gridLayout",
                                  "horizontalLayout_5",
                                  "all_start_Button_",
                                  "all_stop_Button_",
                                  "all_clear_Button_",
                                  "testBtn_",
                                  "spacer",
                                  "search_line_edit_",
                                  "dl_task_tableView"};
    // Keeps the literal list in step with the 45 pointers checked next, so that an entry added to
    // or dropped from the list fails here.
    QCOMPARE(expected.size(), 45);
    // Every member is declared, and no other: the struct is 45 pointers.
    QCOMPARE(sizeof(Ui_Downloader), size_t(45) * sizeof(void *));
    // Comparing the names, and not only the count, also catches two members that swapped places.
    QCOMPARE(MemberNames(ui), expected);
    // setupUi gives an unnamed form the name "Downloader"; existingObjectNameIsKept covers a form
    // that already has a name.
    QCOMPARE(form.objectName(), QStringLiteral("Downloader"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Downloader"));
    // The tool-row widgets are children of ui.widget. The close button sits in the title widget,
    // and the static_cast gives both sides of QCOMPARE the same pointer type.
    QCOMPARE(ui.all_start_Button_->parentWidget(), ui.widget);
    QCOMPARE(ui.search_line_edit_->parentWidget(), ui.widget);
    QCOMPARE(ui.close_button->parentWidget(), static_cast<QWidget *>(ui.downloader_title_widget));
}

void FormTest::minimumSizes()
{
    QWidget form;
    Ui_Downloader ui;
    ui.setupUi(&form);
    // This is read before show, when the size is the one setupUi set. After the window is laid
    // out, widgets may grow, so most later checks are lower bounds. The search box is compared
    // exactly.
    QCOMPARE(form.size(), QSize(948, 650));
    form.show();
    // Widget geometry is only final once the window is exposed and its layouts have run.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(ui.download_left_widget->width() >= 198);
    QVERIFY(ui.widget->height() >= 47);
    QCOMPARE(ui.search_line_edit_->size(), QSize(300, 32));
    // Each of the three tool-row buttons must be at least 90 x 31, show the pointing-hand cursor
    // and use 24 x 24 icons; the object name tells which one failed.
    for (QPushButton *b : {ui.all_start_Button_, ui.all_stop_Button_, ui.all_clear_Button_}) {
        QVERIFY2(b->width() >= 90 && b->height() >= 31, qPrintable(b->objectName()));
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(b->iconSize(), QSize(24, 24));
    }
    QVERIFY(ui.downloader_title_widget->height() >= 32);
}

void FormTest::retranslateBlanksTheTitleBar()
{
    QWidget form;
    Ui_Downloader ui;
    ui.setupUi(&form);
    // The texts are set to non-empty values first, so an empty result proves that retranslateUi
    // overwrote them rather than that they were never set.
    ui.download_title_label->setText("下载中心");
    ui.close_button->setText("x");
    ui.task_label->setText("任务");
    ui.retranslateUi(&form);
    for (QLabel *l :
         {ui.dl_icon_label, ui.dl_client_label, ui.dl_spliter_label, ui.download_title_label, ui.task_label})
        QVERIFY2(l->text().isEmpty(), qPrintable(l->objectName()));
    // The static_casts give the initializer list one element type, because the four buttons have
    // different classes.
    for (QAbstractButton *b :
         {static_cast<QAbstractButton *>(ui.system_config_button), static_cast<QAbstractButton *>(ui.minimize_button),
          static_cast<QAbstractButton *>(ui.max_restore_button), static_cast<QAbstractButton *>(ui.close_button)})
        QVERIFY2(b->text().isEmpty(), qPrintable(b->objectName()));
    // Unlike the title bar, retranslateUi fills in the tool-row buttons with fixed texts.
    QCOMPARE(ui.all_start_Button_->text(), QStringLiteral("全部开始"));
    QCOMPARE(ui.all_stop_Button_->text(), QStringLiteral("全部暂停"));
    QCOMPARE(ui.all_clear_Button_->text(), QStringLiteral("清空"));
    QCOMPARE(ui.testBtn_->text(), QStringLiteral("test"));
}

void FormTest::existingObjectNameIsKept()
{
    QWidget form;
    // The name is set before setupUi, which must then leave it alone.
    form.setObjectName("mine");
    Ui_Downloader ui;
    ui.setupUi(&form);
    QCOMPARE(form.objectName(), QStringLiteral("mine"));
}

// EntryText returns UTF-8 bytes, and an empty result means no entry was made. For x"y, the quote
// first gets a backslash, giving x\"y, and the backslash is then doubled to x\\"y. For a\b, the
// backslash first becomes a\\b and then a\\\\b.
void FormTest::autostartEntryQuotesTheProgram()
{
    // Inside the quotes the characters " ` $ and the backslash take a backslash, and the entry's own rules
    // then double every backslash.
    struct Case {
        QString program;
        // The last case puts a newline in the path, which would otherwise start a second Exec
        // line, so it must produce no entry at all.
        QString exec; // empty: no entry
    } cases[] = {
        {"/opt/suite/Downloader", R"("/opt/suite/Downloader")"},
        {"/opt/my suite/Downloader", R"("/opt/my suite/Downloader")"},
        {R"(/opt/x"y/Downloader)", R"("/opt/x\\"y/Downloader")"},
        {"/opt/$HOME/Downloader", R"("/opt/\\$HOME/Downloader")"},
        {R"(/opt/a\b/Downloader)", R"("/opt/a\\\\b/Downloader")"},
        {"/opt/a\nExec=/bin/evil", QString()},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(CAutoStart::EntryText(c.program));
        if (c.exec.isEmpty()) {
            QVERIFY2(text.isEmpty(), qPrintable(c.program));
            continue;
        }
        // The newlines on both sides make this match a whole line. The next check rules out a
        // second Exec key anywhere in the text.
        QVERIFY2(text.contains("\nExec=" + c.exec + "\n"), qPrintable(text));
        QCOMPARE(text.count("Exec="), 1);
    }
}
