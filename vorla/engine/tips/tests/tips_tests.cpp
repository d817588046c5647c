// The pop-up tip through the message-tip layer, offscreen; tip times are ended
// by the test, never waited out.
#include "ShowPopupTip.h"

#include "garrow/GarrowTestHooks.h"
#include "win32/Profile.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class PopupTipTest : public ::testing::Test {
protected:
    void SetUp() override { garrow_test::ClearTipHistory(); }
    void TearDown() override
    {
        garrow_test::ExpireVisibleTips();
        garrow_test::ClearTipHistory();
    }
};

TEST_F(PopupTipTest, ShowsTheTextAsAnInfoTipForTheTime)
{
    ShowPopupTip(QStringLiteral("未定义的错误!"), 3000);
    const auto history = garrow_test::TipHistory();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].kind, 6);
    // Both texts above the message are empty, so the message stands alone.
    EXPECT_EQ(history[0].text, QStringLiteral("未定义的错误!"));
    EXPECT_EQ(history[0].milliseconds, 3000);
    EXPECT_EQ(garrow_test::VisibleTips().size(), 1u);
    garrow_test::ExpireVisibleTips();
    EXPECT_TRUE(garrow_test::VisibleTips().empty());
}

TEST_F(PopupTipTest, AFailureShowsInTheFailureLook)
{
    ShowFailureTip(QStringLiteral("保存失败"), 3000);
    const auto history = garrow_test::TipHistory();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].kind, 2);
    EXPECT_EQ(history[0].text, QStringLiteral("保存失败"));
    EXPECT_EQ(history[0].milliseconds, 3000);
}

TEST_F(PopupTipTest, LaterCallsUseTheKeptInterface)
{
    // One interface shows one tip at a time: a second tip replaces the first.
    ShowPopupTip(QStringLiteral("first"), 3000);
    ShowPopupTip(QStringLiteral("second"), 2000);
    EXPECT_EQ(garrow_test::TipHistory().size(), 2u);
    const auto visible = garrow_test::VisibleTips();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].text, QStringLiteral("second"));
}

// A refused setting is said by the file's name and a reason the user can
// act on, whatever folders the file is in; the technical reason is not shown.
TEST_F(PopupTipTest, ARefusedSettingIsSaidByTheFilesNameAndAReasonOfItsKind)
{
    using Kind = win32::ProfileRefusalKind;
    const std::string file = "/home/店长/程序 目录/Vorla.ini";
    const std::string why = "may not be written by this account: Permission denied";
    struct Row {
        const char *name;
        win32::ProfileRefusal refusal;
        QString said;
    } rows[] = {
        {"read-only",
         {Kind::ReadOnly, file, why},
         QStringLiteral("设置未能保存：\nVorla.ini 为只读，或当前账户无权写入")},
        {"held by another program",
         {Kind::HeldByOwnProgram, file, why},
         QStringLiteral("设置未能保存：\nVorla.ini 正被当前账户的另一个程序占用")},
        {"held by another account",
         {Kind::HeldByOtherAccount, file, why},
         QStringLiteral("设置未能保存：\nVorla.ini 的锁文件被其他账户占用")},
        {"a planted link",
         {Kind::UnsafeLink, file, why},
         QStringLiteral("设置未能保存：\nVorla.ini 的链接来历不明，已拒绝写入")},
        // Named, as it is what the user may remove.
        {"a lock its writers did not leave",
         {Kind::StrayLock, file + ".lock", why},
         QStringLiteral("设置未能保存：\n锁文件 Vorla.ini.lock 来历不明，可将其删除")},
        {"shared through a group this account is not in",
         {Kind::GroupShared, file, why},
         QStringLiteral("设置未能保存：\nVorla.ini 由用户组共用，当前账户不在该组中")},
        {"anything else", {Kind::Failed, file, why}, QStringLiteral("设置未能保存：\nVorla.ini 无法写入")},
        {"no file named",
         {Kind::Failed, "", "no group or no file named"},
         QStringLiteral("设置未能保存：\n设置文件无法写入")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        garrow_test::ClearTipHistory();
        ShowSettingNotSavedAt(nullptr, row.refusal);
        const auto history = garrow_test::TipHistory();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].kind, 2) << "the failure look";
        EXPECT_EQ(history[0].text.toStdString(), row.said.toStdString());
        garrow_test::ExpireVisibleTips();
    }
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    {
        // Before any application exists there is no interface to have: the
        // call shows nothing and does not fail.
        ShowPopupTip(QStringLiteral("no screen"), 1000);
        if (!garrow_test::TipHistory().empty()) {
            fprintf(stderr, "a tip was shown without an application\n");
            return 1;
        }
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
