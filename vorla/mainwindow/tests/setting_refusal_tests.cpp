// A setting the user changes by hand that the settings file refuses is said
// where the user acted, in the failure look, with the file and the reason;
// the file keeps its value, and the program reads that value again. The
// file refuses every write here because its lock cannot be had (a folder
// stands where the lock file goes), as it does for any account.
#include "MainWindowTestBase.h"

#include "CMainToolBar.h"
#include "ConfigPath.h"
#include "CSinglePlayWnd.h"
#include "CplaybackToolBar.h"
#include "QtDigZoomInTip.h"
#include "brantel/CDialogWithBottom.h"
#include "suite/testing/SpinUntil.h"
#include "ui_ConfigPath.h"
#include "win32/Profile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMainWindowSettingRefusalTest : public CMainWindowTestBase {
protected:
    static CPublicConfig *Config() { return CPublicConfig::GetInstance(); }
    void TearDown() override
    {
        garrow_test::ExpireVisibleTips();
        CMainWindowTestBase::TearDown();
        QDir().rmdir(QString::fromStdString(win32::ProfileWriteLockPath(IniPath().toStdString())));
    }
    // Every later write of the file is refused.
    static void RefuseWrites()
    {
        Config()->FlushPendingWrites();
        const QString lock = QString::fromStdString(win32::ProfileWriteLockPath(IniPath().toStdString()));
        QFile::remove(lock);
        ASSERT_TRUE(QDir().mkdir(lock));
    }
    // What the file holds, not what the program would read.
    static std::string Stored(const char *group, const char *key)
    {
        std::string value;
        return win32::ReadProfileValue(IniPath().toStdString(), group, key, &value) ? value : "<none>";
    }

    // ---- Where the user acts ----

    QWidget *BarButton(const char *name) { return W().BarButton(name); }
    void ClickBarButton(const char *name)
    {
        auto *button = qobject_cast<QAbstractButton *>(BarButton(name));
        ASSERT_TRUE(button) << name;
        button->click();
        QCoreApplication::processEvents(); // the bar hands its clicks on queued
    }
    void ChooseLayout(int kind) { W().SlotSetPlayerLayout(kind); }
    void DoubleClickWnd() { W().SlotDoubleClick(true); }
    void TalkModeReported(int index, int mode)
    {
        W().SlotTalkModeChanged(index, TAG_TALK_MODE(mode), TALK_STATUS_STARTED);
    }
    void AnswerSoundQuestion(bool on) { on ? W().SlotOpenSoundDlg_Ok() : W().SlotOpenSoundDlg_Cancel(); }
    void OpenSettings()
    {
        W().OnConfigPath();
        QCoreApplication::processEvents();
    }
    Brantel::CDialogWithBottom *SettingsDialog() { return W().m_pConfigDlg; }
    Ui::ConfigPath *Form() { return W().m_pConfigPath->Form(); }
    void SaveSettings(const std::function<void()> &change)
    {
        OpenSettings();
        change();
        W().SlotConfigOk();
    }
    void SetPlaybackMode() { W().webChangeMode(1); }
    // The page's alarm overlay on, with one alarm type to choose.
    void OfferAlarmType(const QString &type)
    {
        W().m_bPlayBackAlarmOverlying = true;
        W().m_vecAlarmTypes = {{type, QStringLiteral("报警1")}};
    }
    QCheckBox *AlarmBox(const QString &type) { return W().m_pConfigPath->findChild<QCheckBox *>(type); }
    // The tip a play window's bar shows when digital zoom is turned on.
    void ShowZoomTip()
    {
        m_zoomTip = std::make_unique<QtDigZoomInTip>();
        m_zoomTip->move(W().geometry().center());
        m_zoomTip->show();
    }
    QAbstractButton *ZoomTipButton(const char *name) { return m_zoomTip->findChild<QAbstractButton *>(name); }

    // The window as the user sees it, its tips over it.
    QImage ShotWithTips()
    {
        QImage shot = W().grab().toImage();
        QPainter painter(&shot);
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("GarrowTip") && top->isVisible())
                painter.drawImage(top->geometry().topLeft() - W().geometry().topLeft(), top->grab().toImage());
        QDir().mkpath(QDir::currentPath() + "/screenshots");
        return shot;
    }

    std::unique_ptr<QtDigZoomInTip> m_zoomTip;
};

namespace {

QRect OnScreen(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The tips that say a setting was not saved (a talk, say, has tips of its own).
std::vector<garrow_test::ShownTip> Refusals()
{
    std::vector<garrow_test::ShownTip> found;
    for (const garrow_test::ShownTip &tip : garrow_test::TipHistory())
        if (tip.text.startsWith(QStringLiteral("设置未能保存")))
            found.push_back(tip);
    return found;
}

} // namespace

TEST_F(CMainWindowSettingRefusalTest, ARefusedSettingIsSaidWhereTheUserChangedIt)
{
    // On the screen whole, as the host shows it.
    W().setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    W().show();
    const QString folders =
        QDir::tempPath() + QStringLiteral("/refused-settings-%1").arg(QCoreApplication::applicationPid());
    struct Row {
        const char *place;
        const char *group, *key;
        QString stored;               // before the change, and after its refusal
        std::function<void()> before; // after the refusal is set up
        std::function<void()> act;
        std::function<QWidget *()> where;
        std::function<QString()> shown; // what the program shows or reads afterwards
        const char *shot = nullptr;     // a picture of the window with its tip, for a look
    };
    CMultiPlayWndManger *grid = W().Grid();
    const Row rows[] = {
        {"layout, in a bar's pop-up", "Layout", "Preview", "3", [] {}, [this] { ChooseLayout(KindWith(4)); },
         [this] { return BarButton("tBtn_ChgLayout"); }, [] { return QString::number(Config()->GetLayout(false)); }},
        {"layout, by a double click on a window", "Layout", "Preview", "3", [this] { Layout(4); },
         [this] { DoubleClickWnd(); }, [grid]() -> QWidget * { return grid; },
         [] { return QString::number(Config()->GetLayout(false)); }},
        {"talk mode, at a window's talk", "Ability", "talkMode", "0", [] {}, [this] { TalkModeReported(0, 1); },
         [grid]() -> QWidget * { return grid->Wnd(0); }, [] { return QString::number(Config()->GetTalkMode()); }},
        {"sound, in the start-up question", "Ability", "openSound", "0", [] {}, [this] { AnswerSoundQuestion(true); },
         [this] { return &W(); }, [] { return QString::number(Config()->IsOpenSound()); }},
        {"recording folder, in the settings dialog", "Path", "RecordPath", folders + "/record", [] {},
         [this, folders] { SaveSettings([this, folders] { Form()->lineEditVedio->setText(folders + "/chosen"); }); },
         [this] { return SettingsDialog(); },
         [this] {
             OpenSettings();
             return Form()->lineEditVedio->text();
         },
         "settings-not-saved-tip.png"},
        {"snapshot folder, in the settings dialog", "Path", "SnapPath", folders + "/snap", [] {},
         [this, folders] { SaveSettings([this, folders] { Form()->lineEditPic->setText(folders + "/chosen"); }); },
         [this] { return SettingsDialog(); },
         [this] {
             OpenSettings();
             return Form()->lineEditPic->text();
         }},
        {"sound, in the settings dialog", "Ability", "openSound", "0", [] {},
         [this] { SaveSettings([this] { Form()->rBtnOpen->setChecked(true); }); }, [this] { return SettingsDialog(); },
         [this] {
             OpenSettings();
             return QString::number(Form()->rBtnOpen->isChecked());
         }},
        {"recording format, in the settings dialog", "Record", "standartmp4", "1", [] {},
         [this] { SaveSettings([this] { Form()->rBtnVELFormat->setChecked(true); }); },
         [this] { return SettingsDialog(); },
         [this] {
             OpenSettings();
             return QString::number(Form()->rBtnCheckStandMp4->isChecked());
         }},
        {"alarm types, in the settings dialog", "Alarmtype", "chk0", "0",
         [this] { OfferAlarmType(QStringLiteral("101")); },
         [this] { SaveSettings([this] { AlarmBox(QStringLiteral("101"))->setChecked(true); }); },
         [this] { return SettingsDialog(); }, [] { return Config()->ReadValue("Alarmtype", "chk0"); }},
        {"the digital zoom tip's \"不再提示\"", "Tips", "DigZoomIn", "1", [this] { ShowZoomTip(); },
         [this] { ZoomTipButton("pBtnNoTip")->click(); }, [this]() -> QWidget * { return m_zoomTip.get(); },
         [] { return QString::number(Config()->IsDigZoomInTip()); }},
        // Last: the layout rows above are live view's.
        {"record type, on the playback bar", "Record", "RecordType", "1", [this] { SetPlaybackMode(); },
         [this] { ClickBarButton("tBtn_Cloud"); }, [this] { return BarButton("tBtn_Cloud"); },
         [] { return Config()->ReadConfigFile("Record", "RecordType", "-1"); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.place);
        ASSERT_TRUE(win32::WritePrivateProfileString(row.group, row.key, row.stored.toUtf8().constData(),
                                                     IniPath().toUtf8().constData()));
        ASSERT_NO_FATAL_FAILURE(RefuseWrites());
        row.before();
        QCoreApplication::processEvents();
        garrow_test::ClearTipHistory();
        row.act();
        ASSERT_TRUE(suite::SpinUntil([] { return !Refusals().empty(); })) << "nothing said";
        Config()->FlushPendingWrites();
        QCoreApplication::processEvents();
        const auto tips = Refusals();
        ASSERT_EQ(tips.size(), 1u) << "one tip for what the user did";
        EXPECT_EQ(tips[0].kind, 2) << "the failure look";
        const QString said = QStringLiteral("设置未能保存：settings file %1: ").arg(IniPath());
        EXPECT_TRUE(tips[0].text.startsWith(said)) << tips[0].text.toStdString();
        EXPECT_TRUE(tips[0].text.contains("lock")) << tips[0].text.toStdString();
        const QWidget *where = row.where();
        ASSERT_TRUE(where);
        EXPECT_TRUE(tips[0].geometry.contains(OnScreen(where).center()))
            << "not over " << where->objectName().toStdString();
        if (row.shot) {
            EXPECT_TRUE(ShotWithTips().save(QDir::currentPath() + "/screenshots/" + row.shot));
        }
        EXPECT_EQ(Stored(row.group, row.key), row.stored.toStdString()) << "the file keeps its value";
        EXPECT_EQ(row.shown().toStdString(), row.stored.toStdString()) << "shown or read after the refusal";
        garrow_test::ExpireVisibleTips();
        if (SettingsDialog())
            SettingsDialog()->hide();
        QDir().rmdir(QString::fromStdString(win32::ProfileWriteLockPath(IniPath().toStdString())));
    }
    QDir(folders).removeRecursively();
}
