// What the user sees: the skin's packages, sheets and translations loaded as
// the program loads them, grabbed offscreen into PNG artifacts.
#include "LookTest.h"

#include "TaskFixtures.h"

#include "download/ui/CDownloadConfigWidget.h"
#include "download/ui/CSelectionWidget.h"
#include "pellix/foundation/CComboBox.h"
#include "pellix/foundation/CToolPushButton.h"
#include "download/ui/CTableViewHead.h"
#include "download/ui/CTaskStatusTableViewDelegate.h"
#include "download/ui/CTaskTableView.h"
#include "download/ui/CTaskTableViewModel.h"
#include "download/ui/ConfirmDialog.h"
#include "pellix/foundation/CFile.h"
#include "ui_Downloader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QResource>
#include <QTest>
#include <QTranslator>

#include <algorithm>

// Installs the Chinese translation from the folder named by SUITE_BIN_DIR for the whole
// application. It then joins three style sheet sources into one sheet and applies it to qApp, so
// every later test here runs translated and skinned.
void LookTest::initTestCase()
{
    m_bin = qEnvironmentVariable("SUITE_BIN_DIR");
    // Without the folder, the translation and skin paths below would be built from an empty
    // prefix, so the test stops here.
    QVERIFY2(!m_bin.isEmpty(), "SUITE_BIN_DIR names the program's output folder");
    m_translator = new QTranslator(this);
    QVERIFY(m_translator->load(m_bin + "/language/zh_CN/Downloader.qm"));
    QCoreApplication::installTranslator(m_translator);
    // The program's order: the toolkit hosts' sheet, the toolkit sheets, then
    // the skin's.
    QFile host(QStringLiteral(":/Pellix/Host.qss"));
    QVERIFY(host.open(QIODevice::ReadOnly));
    const QString toolkitDir = QStringLiteral(":/qss/Pellix/");
    const QString skinDir = m_bin + "/skin/redblack/qss/";
    // The order matters. In a Qt style sheet, later rules override earlier ones of equal
    // specificity, so the skin's sheets win over the toolkit's, and the toolkit's win over the
    // host sheet.
    const QString sheet = QString::fromUtf8(host.readAll()) +
                          Pellix::CFile::ReadAll(QDir(toolkitDir).entryList(QDir::Files), toolkitDir) +
                          Pellix::CFile::ReadAll(QDir(skinDir).entryList(QDir::Files), skinDir);
    // Checks that the joined sheet holds a name the tests rely on. An empty or unreadable skin
    // folder then fails here rather than in a later pixel check.
    QVERIFY(sheet.contains("DL_progress"));
    qApp->setStyleSheet(sheet);
}

void LookTest::cleanupTestCase()
{
    // Undoes both settings so that later test objects in the same run start without the skin and
    // without the translation.
    qApp->setStyleSheet(QString());
    QCoreApplication::removeTranslator(m_translator);
}

QString LookTest::Save(QWidget *widget, const QString &name)
{
    // DL_SCREENSHOT_DIR overrides the system temporary folder. mkpath creates any missing folders
    // and also succeeds when the folder already exists.
    const QString dir = qEnvironmentVariable("DL_SCREENSHOT_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    const QString path = dir + "/" + name + ".png";
    // The image format follows from the .png suffix. An empty return lets each caller wrap Save in
    // QVERIFY.
    if (!widget->grab().save(path))
        return QString();
    return path;
}

void LookTest::translationsGiveTheWindowTitle()
{
    // These keys resolve only through the installed .qm. An untranslated key comes back unchanged
    // and fails the compare.
    QCOMPARE(QObject::tr("zelm_client_dl_window_title"), QStringLiteral("下载中心"));
    QCOMPARE(QObject::tr("zelm_client_dl_pause"), QStringLiteral("暂停"));
    // A source text that is already Chinese must come back as it is, whether or not the file holds
    // an entry for it.
    QCOMPARE(QCoreApplication::translate("Downloader", "全部开始"), QStringLiteral("全部开始"));
}

void LookTest::everyPictureLoads()
{
    // The list lives in the source tree named by SUITE_SOURCE_DIR. Each line that is neither blank
    // nor starts with # names a picture in its first field.
    QFile list(QString::fromUtf8(qgetenv("SUITE_SOURCE_DIR")) + "/download/ui/resources/resources.txt");
    QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
    int count = 0;
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // The first space-separated field is taken, and SectionSkipEmpty ignores runs of spaces.
        const QString path = line.section(' ', 0, 0, QString::SectionSkipEmpty);
        QImageReader reader(path);
        // read() decodes the whole image, so a corrupt file fails as well as a missing one, and
        // errorString says why.
        QVERIFY2(!reader.read().isNull(), qPrintable(path + ": " + reader.errorString()));
        ++count;
    }
    // Requiring at least seven pictures means a list read as empty, or cut short, fails here.
    QVERIFY(count >= 7);
    QVERIFY(QFile::exists(":/qss/Pellix/Pellix.qss"));
}

// Builds the main window the way the program sets it up. It fills in the titles from the
// translation, fixes the sizes, and attaches a header, model and delegate. It then loads one task
// of each status and saves a screenshot.
void LookTest::taskTableWithTheSkin()
{
    QWidget window;
    Ui_Downloader ui;
    ui.setupUi(&window);
    ui.download_title_label->setText(QObject::tr("zelm_client_dl_window_title"));
    ui.dl_client_label->setText(QObject::tr("zelm_client_common_client_title"));
    ui.task_label->setText(QObject::tr("zelm_client_dl_task"));
    ui.dl_icon_label->setFixedSize(32, 20);
    ui.dl_spliter_label->setFixedSize(1, 16);
    ui.downloader_title_widget->setFixedHeight(48);
    ui.left_title_widget->setFixedHeight(48);
    for (auto *b : {ui.close_button, ui.max_restore_button, ui.minimize_button, ui.system_config_button})
        b->setFixedSize(32, 32);
    ui.system_config_button->hide();
    ui.testBtn_->hide();
    for (const char *key :
         {"zelm_client_dl_alltasks", "zelm_client_dl_downloadingtasks", "zelm_client_dl_completetasks"})
        ui.status_listWidget->addItem(QObject::tr(key));
    ui.search_line_edit_->setFixedSize(300, 32);

    auto *head = new CTableViewHead(Qt::Horizontal, &window);
    auto *model = new CTaskTableViewModel(&window);
    auto *delegate = new CTaskStatusTableViewDelegate(&window);
    CTaskTableView *table = ui.dl_task_tableView;
    table->setHorizontalHeader(head);
    table->setModel(model);
    // The view gets the model and the delegate both through Qt's setters and through its own.
    // namesOfOneChannelEndWithAnEllipsisInTheirCell sets up its table the same way.
    table->SetModel(model);
    table->SetDelegate(delegate);
    table->setItemDelegate(delegate);
    // Column 1 is hidden but stays in the model, so four header labels are still given.
    table->hideColumn(1);
    model->SetHorizontalHeaderLabels({QObject::tr("zelm_client_dl_task_name"), QObject::tr("zelm_client_dl_task_size"),
                                      QObject::tr("zelm_client_dl_task_status"),
                                      QObject::tr("zelm_client_common_operation")});
    head->setStretchLastSection(true);
    head->setFixedHeight(36);
    head->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->verticalHeader()->setDefaultSectionSize(56);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    model->SetTaskList(OneTaskOfEachStatus());
    window.resize(1100, 650);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The widths are computed after show, because the table's width is only final after layout.
    // For a 1000 px table, width is 900 and the sections get 385, 116 and 326 px. The stretched
    // last section takes the rest.
    const int width = table->width() - 100;
    head->resizeSection(0, int(width * 0.428));
    head->resizeSection(1, int(width * 0.129));
    head->resizeSection(2, int(width * 0.363));
    // Lets the resized sections lay out and repaint before anything is read or grabbed.
    QCoreApplication::processEvents();
    // OneTaskOfEachStatus is expected to yield seven tasks, one per row.
    QCOMPARE(model->rowCount(), 7);
    for (auto *b : {ui.close_button, ui.max_restore_button, ui.minimize_button})
        QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
    // The tool-row texts fit their buttons in the mapped CJK face.
    for (QPushButton *b : {ui.all_start_Button_, ui.all_stop_Button_, ui.all_clear_Button_})
        QVERIFY2(b->width() >= QFontMetrics(b->font()).horizontalAdvance(b->text()) + 24, qPrintable(b->objectName()));
    const QString path = Save(&window, "download_window_tasks");
    QVERIFY(!path.isEmpty());
    qInfo("screenshot: %s", qPrintable(path));
}

void LookTest::confirmDialogInBothModes()
{
    ConfirmDialog dialog;
    CONFIRM_INFO question;
    question.strText = QObject::tr("zelm_client_dl_delete_task_tip");
    question.nType = ConfirmDialog::TypeDeleteTask;
    question.bQuestion = true;
    // The same dialog is shown twice, first as a question and then as a notice, and each look is
    // saved separately.
    dialog.ShowConfirm(question);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!Save(&dialog, "confirm_question").isEmpty());
    CONFIRM_INFO notice;
    notice.strText = QStringLiteral("文件不存在或已被删除");
    notice.nType = ConfirmDialog::TypeNotice;
    notice.bQuestion = false;
    dialog.ShowConfirm(notice);
    QVERIFY(!Save(&dialog, "confirm_information").isEmpty());
}

void LookTest::settingsDialogLabelsFit()
{
    // Translated and untranslated, every row label fits its fixed 220 x 32.
    for (bool translated : {true, false}) {
        // The second pass runs without the translator. It is put back at the end of the pass so
        // later tests still see it. The inner block destroys the dialog first.
        if (!translated)
            QCoreApplication::removeTranslator(m_translator);
        {
            // The dialog is built inside the pass, so its texts come from whichever translation
            // state that pass set.
            CDownloadConfigWidget dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            const auto labels = dialog.findChildren<QLabel *>(QStringLiteral("config_index_label"));
            QCOMPARE(labels.size(), 5);
            for (QLabel *label : labels) {
                QCOMPARE(label->size(), QSize(220, 32));
                // Measuring inside a box 1000 px tall with word wrap gives the height the wrapped
                // text needs at 220 px width. Anything over 32 would be cut off.
                const QRect need = label->fontMetrics().boundingRect(
                    QRect(0, 0, 220, 1000), int(label->alignment()) | Qt::TextWordWrap, label->text());
                QVERIFY2(need.width() <= 220 && need.height() <= 32, qPrintable(label->text()));
            }
            // Switches show their picture: the knob at the side they are on.
            const auto switches =
                dialog.findChildren<Pellix::CToolPushButton *>(QStringLiteral("config_on_off_button"));
            QVERIFY(!switches.isEmpty());
            // Checking the first switch makes sure one switch is tested while on. The second, if
            // there is one, is tested in whatever state the dialog gave it.
            switches[0]->setChecked(true);
            for (Pellix::CToolPushButton *button : {switches[0], switches.size() > 1 ? switches[1] : nullptr}) {
                if (!button)
                    continue;
                const QImage look = button->grab().toImage();
                // Samples at one quarter and three quarters of the width, at mid-height; for a 44
                // px button that is x = 11 and x = 33. The side the switch is on must be white,
                // and the other side must be opaque and not white.
                const QColor left = look.pixelColor(11 * look.width() / 44, look.height() / 2);
                const QColor right = look.pixelColor(33 * look.width() / 44, look.height() / 2);
                const QColor knob = button->isChecked() ? right : left;
                const QColor track = button->isChecked() ? left : right;
                QCOMPARE(knob, QColor(Qt::white));
                QVERIFY2(track != QColor(Qt::white) && track.alpha() == 255, qPrintable(track.name()));
            }
            QVERIFY(!Save(&dialog, translated ? "download-settings" : "download-settings-untranslated").isEmpty());
        }
        if (!translated)
            QCoreApplication::installTranslator(m_translator);
    }
}

// Three names that share a long prefix must be cut with an ellipsis when column 0 is narrow and
// shown whole when it is wide. No text may be painted into the last pixels of the cell.
void LookTest::namesOfOneChannelEndWithAnEllipsisInTheirCell()
{
    // Three recordings of one channel: their names differ only at the end.
    const QStringList names = {QStringLiteral("旗舰店_大门1_2026-12-14230800_2026-12-14231800.mp4"),
                               QStringLiteral("旗舰店_大门1_2026-12-14231800_2026-12-14232800.mp4"),
                               QStringLiteral("旗舰店_大门1_2026-12-14232800_2026-12-14233800.mp4")};
    CTaskTableViewModel model;
    CTaskStatusTableViewDelegate delegate;
    CTaskTableView table;
    table.setModel(&model);
    table.SetModel(&model);
    table.SetDelegate(&delegate);
    table.setItemDelegate(&delegate);
    table.verticalHeader()->setDefaultSectionSize(56);
    table.verticalHeader()->hide();
    table.setShowGrid(false);
    table.hideColumn(1);
    QList<quol_downloader::ptr_task_info> tasks;
    for (const QString &name : names)
        tasks << MakeTask(2, name, 0.3, 300.0 * 1024, 60u << 20, 18u << 20);
    model.SetTaskList(tasks);
    table.resize(900, 240);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // These metrics are what the elided text is measured against, so the check uses the same font
    // the delegate paints with.
    const QFontMetrics metrics(delegate.NameFont());
    // The skin's 14 px face, not the default font the cut was measured in.
    QCOMPARE(delegate.NameFont().pixelSize(), 14);

    struct Case {
        const char *what;
        int column;
        bool whole;
    } cases[] = {{"narrow: cut with an ellipsis", 300, false}, {"wide: whole names", 520, true}};
    for (const Case &c : cases) {
        table.horizontalHeader()->resizeSection(0, c.column);
        // The status column is 230 px in both cases, so only the name column's width changes.
        table.horizontalHeader()->resizeSection(2, 230);
        QCoreApplication::processEvents();
        QStringList shown;
        for (int row = 0; row < names.size(); ++row) {
            const QRect cell = table.visualRect(model.index(row, 0));
            const QRect text = delegate.NameRect(cell);
            const QString elided = delegate.ElidedName(cell, names[row]);
            QVERIFY2(text.right() <= cell.right(), c.what);
            QVERIFY2(metrics.horizontalAdvance(elided) <= text.width(), qPrintable(elided));
            if (c.whole)
                QCOMPARE(elided, names[row]);
            else
                QVERIFY2(elided.endsWith(QChar(0x2026)) && elided.size() < names[row].size(), qPrintable(elided));
            shown << elided;
        }
        if (c.whole)
            QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), 3);
        // Nothing of the name is painted past its cell: the cell's last
        // pixels hold only the background.
        const QImage look = table.viewport()->grab().toImage();
        for (int row = 0; row < names.size(); ++row) {
            const QRect cell = table.visualRect(model.index(row, 0));
            // For each cell, checks the last four pixel columns over a 16-pixel band starting 20
            // px below the cell's top. A lightness above 200 counts as background.
            for (int x = cell.right() - 3; x <= cell.right(); ++x)
                for (int y = cell.top() + 20; y < cell.top() + 36; ++y)
                    QVERIFY2(look.pixelColor(x, y).lightness() > 200, qPrintable(QString("%1,%2").arg(x).arg(y)));
        }
        QVERIFY(!Save(&table, c.whole ? "download-names-wide" : "download-names-narrow").isEmpty());
    }
}

void LookTest::settingsListIsFlatAndPackSizeDisabled()
{
    CDownloadConfigWidget dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The list: a light one-pixel frame and no dark drop-down button.
    const QImage list = dialog.MaxList()->grab().toImage();
    const int w = list.width();
    const int h = list.height();
    // The first and last pixel columns at mid-height must be light, which means the frame is light
    // on both sides.
    QVERIFY2(list.pixelColor(0, h / 2).lightness() > 180, qPrintable(list.pixelColor(0, h / 2).name()));
    QVERIFY2(list.pixelColor(w - 1, h / 2).lightness() > 180, qPrintable(list.pixelColor(w - 1, h / 2).name()));
    int darkest = 255;
    // Scans the rightmost 23 columns inside the frame, from x = w - 24 to w - 2, without the top
    // and bottom rows. The darkest pixel there must be grey: a value of 200 or more would mean no
    // arrow, and 90 or less something near black.
    for (int x = w - 24; x < w - 1; ++x)
        for (int y = 1; y < h - 1; ++y)
            darkest = std::min(darkest, list.pixelColor(x, y).lightness());
    QVERIFY2(darkest > 90 && darkest < 200, qPrintable(QString::number(darkest))); // the grey arrow, nothing black
    // The pack size has no effect here: shown disabled, and the tip says why.
    QVERIFY(!dialog.PackSelector()->isEnabled());
    // The tool tip must match exactly, so a change to its wording breaks this test.
    QCOMPARE(dialog.PackSelector()->toolTip(), QStringLiteral("暂不分包：每段录像保存为一个文件"));
    // Only the pack selector is disabled; the list and the three switches must stay enabled.
    QVERIFY(dialog.MaxList()->isEnabled() && dialog.AutoSwitch()->isEnabled() && dialog.RingSwitch()->isEnabled() &&
            dialog.DeleteSwitch()->isEnabled());
    QVERIFY(!Save(&dialog, "download-settings-flat").isEmpty());
}
