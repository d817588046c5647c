/*
 * Checks that CDesktopWidget maps a point to the screen containing it, or -1 outside every screen,
 * and that CWidgetLayoutMgr keeps its window maximum and the XML given to ReDisplay.
 */
#include "pellix/media/layouts/CDesktopWidget.h"
#include "pellix/media/layouts/CWidgetLayoutMgr.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace {

TEST(CDesktopWidget, ScreenUnderPoint)
{
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    Pellix::CDesktopWidget desktop;
    EXPECT_EQ(desktop.screenNumber(g.topLeft()), 0);
    EXPECT_EQ(desktop.screenNumber(g.bottomRight()), 0);
    // One pixel right of the primary screen's bottom-right corner; the test expects no screen
    // there.
    EXPECT_EQ(desktop.screenNumber(g.bottomRight() + QPoint(1, 0)), -1);
    EXPECT_EQ(Pellix::CDesktopWidget::ScreenNumberAt(QPoint(-5, -5)), -1);
}

TEST(CWidgetLayoutMgr, KeepsXmlAndMaximum)
{
    Pellix::CWidgetLayoutMgr manager;
    EXPECT_EQ(manager.GetMaxWndNum(), 64);
    manager.SetMaxWndNum(16);
    EXPECT_EQ(manager.GetMaxWndNum(), 16);
    // The layout text is kept even when it holds no layout.
    EXPECT_FALSE(manager.ReDisplay(Pellix::struSplitTypeData::SplitType(201), "<Layouts/>"));
    EXPECT_EQ(manager.GetXml(), "<Layouts/>");
}

}  // namespace
