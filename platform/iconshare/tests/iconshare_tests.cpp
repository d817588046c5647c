// Icons of the same PNG file share one decoded copy, show what Qt's own
// engine shows, and keep their own additions to themselves.
#include "iconshare/SharedFileIconPlugin.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtPlugin>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

Q_IMPORT_PLUGIN(SharedFileIconPlugin)

namespace {

class IconShare : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(4, 4, 20, 12, QColor(250, 50, 57));
        painter.fillRect(10, 18, 16, 10, QColor(40, 160, 255, 128));
        painter.end();
        path = dir.filePath(QStringLiteral("pic.png"));
        other = dir.filePath(QStringLiteral("other.png"));
        ASSERT_TRUE(image.save(path));
        ASSERT_TRUE(image.mirrored().save(other));
    }
    void TearDown() override { EXPECT_EQ(SharedFileIconPlugin::SharedFiles(), 0) << "a file is still held"; }

    QTemporaryDir dir;
    QString path;
    QString other;
};

TEST_F(IconShare, IconsOfOneFileShareItsPixels)
{
    {
        const QIcon a(path), b(path), c(other);
        EXPECT_EQ(a.pixmap(QSize(32, 32)).cacheKey(), b.pixmap(QSize(32, 32)).cacheKey());
        EXPECT_NE(a.pixmap(QSize(32, 32)).cacheKey(), c.pixmap(QSize(32, 32)).cacheKey());
        EXPECT_EQ(SharedFileIconPlugin::SharedFiles(), 2);
    }
    EXPECT_EQ(SharedFileIconPlugin::SharedFiles(), 0);
}

TEST_F(IconShare, ShowsWhatQtsOwnEngineShows)
{
    const QIcon shared(path);
    QIcon own;
    own.addPixmap(QPixmap(path));
    const struct {
        QSize size;
        QIcon::Mode mode;
        QIcon::State state;
    } cases[] = {
        {{32, 32}, QIcon::Normal, QIcon::Off},  {{16, 16}, QIcon::Normal, QIcon::Off},
        {{48, 20}, QIcon::Active, QIcon::Off},  {{32, 32}, QIcon::Disabled, QIcon::Off},
        {{24, 24}, QIcon::Selected, QIcon::On},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " mode " << c.mode << " state "
                                        << c.state);
        EXPECT_EQ(shared.actualSize(c.size, c.mode, c.state), own.actualSize(c.size, c.mode, c.state));
        EXPECT_EQ(shared.pixmap(c.size, c.mode, c.state).toImage(), own.pixmap(c.size, c.mode, c.state).toImage());
        EXPECT_EQ(shared.availableSizes(c.mode, c.state), own.availableSizes(c.mode, c.state));
        // Painted into a larger rectangle: the same place and pixels.
        QImage a(60, 40, QImage::Format_ARGB32_Premultiplied), b(a.size(), a.format());
        a.fill(Qt::white);
        b.fill(Qt::white);
        QPainter pa(&a), pb(&b);
        shared.paint(&pa, QRect(QPoint(3, 2), c.size), Qt::AlignCenter, c.mode, c.state);
        own.paint(&pb, QRect(QPoint(3, 2), c.size), Qt::AlignCenter, c.mode, c.state);
        pa.end();
        pb.end();
        EXPECT_EQ(a, b);
    }
    EXPECT_FALSE(shared.isNull());
}

// As Qt's own engine has it (which a file of another kind gets).
TEST_F(IconShare, MissingFileAsQtsOwnEngine)
{
    const QIcon missing(dir.filePath(QStringLiteral("none.png")));
    const QIcon own(dir.filePath(QStringLiteral("none.bmp")));
    EXPECT_EQ(missing.isNull(), own.isNull());
    EXPECT_TRUE(missing.pixmap(QSize(16, 16)).isNull());
    EXPECT_TRUE(missing.availableSizes().isEmpty());
}

// A state added to one icon stays its own; the other icons of the file keep
// the shared copy.
TEST_F(IconShare, AdditionsStayWithTheirIcon)
{
    QIcon a(path);
    const QIcon b(path);
    a.addFile(other, QSize(), QIcon::Normal, QIcon::On);
    QIcon c = b;
    c.addPixmap(QPixmap(other), QIcon::Active, QIcon::Off);
    EXPECT_EQ(a.pixmap(QSize(32, 32), QIcon::Normal, QIcon::On).toImage(), QPixmap(other).toImage());
    EXPECT_EQ(b.pixmap(QSize(32, 32), QIcon::Normal, QIcon::On).toImage(), QPixmap(path).toImage());
    EXPECT_EQ(b.pixmap(QSize(32, 32), QIcon::Active, QIcon::Off).toImage(), QPixmap(path).toImage());
    EXPECT_EQ(c.pixmap(QSize(32, 32), QIcon::Active, QIcon::Off).toImage(), QPixmap(other).toImage());
    EXPECT_EQ(SharedFileIconPlugin::SharedFiles(), 1); // b and c's first file
}

TEST_F(IconShare, ThreadsMakeAndDropIconsOfTheSameFiles)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 200; ++i) {
                const QIcon icon((i + t) % 2 ? path : other);
                QIcon copy = icon;
                EXPECT_FALSE(copy.isNull());
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
