/*
 * Tests CPicFrameList with three generated pictures on one page. Ticking a frame's check box
 * selects it and fires both the frame's and the list's selection signals. Titles and row texts set
 * on the list are picked up by the frames ShowPage builds, and later calls replace them. A press
 * and release on the list itself selects nothing. Frames are reached by serial through GetPicLabel
 * and cast to CPictureFrame.
 */
#include "PictureFixtures.h"
#include "pellix/foundation/CCheckBox.h"
#include "pellix/media/pictures/CPicFrameList.h"
#include "pellix/media/pictures/CPicLabel.h"
#include "pellix/media/pictures/CPictureFrame.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace Pellix;
using PictureFixtures::PictureDir;

// Texts of the frame's visible row labels, top to bottom.
QStringList RowTexts(CPictureFrame* frame)
{
    QStringList texts;
    // findChildren returns every QLabel below the frame. Only the title label is left out by name;
    // hidden or empty labels are left out by their state.
    for (QLabel* label : frame->findChildren<QLabel*>()) {
        if (label->objectName() != QLatin1String("m_pTitleLabel") && !label->isHidden() && !label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts;
}

class PicFrameListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            paths << dir.Make(QStringLiteral("frame %1.png").arg(i), QSize(200, 150),
                              QColor::fromHsv(i * 90, 200, 200));
        }
        // The size is set before AddPics, so the pages are laid out for 520 x 260.
        list.resize(520, 260);
        list.AddPics(paths);
    }
    CPictureFrame* Frame(unsigned int serial) { return qobject_cast<CPictureFrame*>(list.GetPicLabel(serial)); }

    PictureDir dir;
    QStringList paths;
    CPicFrameList list{242, 104};
};

TEST_F(PicFrameListTest, CheckBoxesSelectAndSignal)
{
    ASSERT_TRUE(list.ShowPage(1));
    ASSERT_NE(Frame(2), nullptr);
    QSignalSpy frameSpy(Frame(2), &CPictureFrame::SignalFrameSelected);
    QSignalSpy listSpy(&list, &CPicFrameList::SignalPicFrameSelected);
    // Checking and then unchecking gives two signals from the frame and two from the list. Each
    // list signal carries the serial and the new state.
    Frame(2)->GetCheckBox()->setChecked(true);
    EXPECT_TRUE(Frame(2)->IsSelected());
    Frame(2)->GetCheckBox()->setChecked(false);
    ASSERT_EQ(frameSpy.count(), 2);
    EXPECT_TRUE(frameSpy.at(0).at(0).toBool());
    EXPECT_FALSE(frameSpy.at(1).at(0).toBool());
    ASSERT_EQ(listSpy.count(), 2);
    EXPECT_EQ(listSpy.at(0).at(0).toUInt(), 2u);
    EXPECT_TRUE(listSpy.at(0).at(1).toBool());
    EXPECT_FALSE(listSpy.at(1).at(1).toBool());
    Frame(3)->GetCheckBox()->setChecked(true);
    // Frame 2 was unticked again, so only 3 remains. A null model pointer is accepted here.
    EXPECT_EQ(list.GetSelectedPics(nullptr), QList<unsigned int>{3});
}

TEST_F(PicFrameListTest, TitlesAndRowsSurviveRebuildsAndReplace)
{
    // The title and rows are set before ShowPage. The frame built for serial 1 takes them, and
    // each row shows its key and value joined by a space.
    list.SetPicTitle(1, QStringLiteral("Gate camera"));
    list.AddRowTexts(1, {QStringLiteral("Time"), QStringLiteral("Place")},
                     {QStringLiteral("12:00"), QStringLiteral("North")});
    ASSERT_TRUE(list.ShowPage(1));
    EXPECT_EQ(Frame(1)->findChild<QLabel*>(QStringLiteral("m_pTitleLabel"))->text(), QStringLiteral("Gate camera"));
    EXPECT_EQ(RowTexts(Frame(1)), (QStringList{QStringLiteral("Time 12:00"), QStringLiteral("Place North")}));

    // On screen: a second call replaces the rows; a missing value reads empty.
    list.AddRowTexts(1, {QStringLiteral("Size"), QStringLiteral("Kind")}, {QStringLiteral("2 MB")});
    // The second key has no value, so its row ends in a bare space.
    EXPECT_EQ(RowTexts(Frame(1)), (QStringList{QStringLiteral("Size 2 MB"), QStringLiteral("Kind ")}));
    // Empty lists clear every row from the frame on screen.
    list.AddRowTexts(1, {}, {});
    EXPECT_TRUE(RowTexts(Frame(1)).isEmpty());
    EXPECT_EQ(Frame(1)->GetPicPath(), paths[0]);
    EXPECT_EQ(Frame(1)->GetPicLabel()->size(), QSize(110, 95));
}

TEST_F(PicFrameListTest, PressSelectsNothing)
{
    ASSERT_TRUE(list.ShowPage(1));
    list.show();
    QSignalSpy changed(&list, &CPicLabelList::SignalPicSelectChanged);
    const QPoint centre = list.GetPicLabel(1)->geometry().center();
    // The press is on label 1 and the release is at (500, 250). For the plain CPicLabelList, such
    // a band selects the labels it crosses; this list must report neither a selection nor a
    // change.
    QTest::mousePress(&list, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::NoModifier, QPoint(500, 250));
    EXPECT_EQ(list.GetSelectedPicCount(), 0);
    EXPECT_EQ(changed.count(), 0);
}

}  // namespace
