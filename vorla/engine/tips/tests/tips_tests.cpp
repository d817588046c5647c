// The pop-up tip through the message-tip layer, offscreen; tip times are ended
// by the test, never waited out.
#include "ShowPopupTip.h"

#include "garrow/GarrowTestHooks.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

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
