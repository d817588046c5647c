/*
 * Tests CTabView and CTabWidget. They check that resizing the view gives its scene a rectangle,
 * that style-sheet properties reach the view and then the tabs at the next layout, and that the
 * tab widget's bar elides a long title at a fixed tab size.
 */
#include "TabSceneSupport.h"
#include "pellix/dialogs/tabs/CTabWidget.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTabBar>

namespace {

using namespace TabTest;
using Pellix::CTabScene;
using Pellix::CTabView;
using Pellix::CTabWidget;

TEST(TabViewTest, ResizeHandsTheSceneItsRectangle)
{
    ShownBar bar(300, 40);
    // A 300 by 40 view gives a 297 by 38 scene rectangle, and the background spans its full width.
    EXPECT_EQ(bar.scene.sceneRect(), QRectF(0, 0, 297, 38));
    EXPECT_EQ(bar.scene.BackgroundItem()->boundingRect().width(), 297);
}

TEST(TabViewTest, StyleSheetPicturesReachTheTabsAtNextLayout)
{
    const QString path = QDir::temp().filePath(QStringLiteral("pellix-tab-sel.png"));
    // The selected-tab picture is written to a temporary file so the style sheet can load it
    // through url().
    ASSERT_TRUE(Solid(Qt::magenta, 8).save(path));
    ShownBar bar(300, 40);
    bar.scene.AddTab(QStringLiteral("Styled"));
    bar.view.setStyleSheet(QStringLiteral("Pellix--CTabView { qproperty-m_pmSel: url(%1); qproperty-m_colorTabText: "
                                          "#123456; }")
                               .arg(path));
    bar.view.ensurePolished();
    EXPECT_FALSE(bar.view.GetSelPixmap().isNull());
    EXPECT_EQ(bar.view.GetTabTextColor(), QColor(QStringLiteral("#123456")));
    // The resize forces a new layout, which is when the tab takes the view's picture; the first
    // pixel must be magenta.
    bar.view.resize(320, 40);
    QApplication::processEvents();
    EXPECT_EQ(bar.scene.TabItem(0)->SelPixmap().toImage().pixelColor(0, 0), QColor(Qt::magenta));
    QFile::remove(path);
}

TEST(TabViewTest, TabWidgetElidesLongTitlesAtTheRight)
{
    CTabWidget widget;
    EXPECT_FALSE(widget.TabBar()->expanding()) << "before show";
    widget.addTab(new QWidget, QStringLiteral("A title much longer than one hundred pixels"));
    widget.resize(400, 200);
    widget.show();
    QApplication::processEvents();
    QTabBar* bar = widget.TabBar();
    EXPECT_EQ(bar->elideMode(), Qt::ElideRight);
    EXPECT_FALSE(bar->expanding());
    // The long title still gets a 100 by 30 tab rectangle, elided at the right, with expanding
    // left off both before and after show.
    EXPECT_EQ(bar->tabRect(0).size(), QSize(100, 30));
}

}  // namespace
