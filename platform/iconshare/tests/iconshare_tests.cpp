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

#include <condition_variable>
#include <mutex>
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

// Parties wait at Arrive until the last one comes; then all go on. Reusable.
class Barrier {
public:
    explicit Barrier(int parties) : m_parties(parties) {}
    void Arrive()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const int round = m_round;
        if (++m_waiting == m_parties) {
            m_waiting = 0;
            ++m_round;
            m_arrived.notify_all();
            return;
        }
        m_arrived.wait(lock, [&] { return m_round != round; });
    }

private:
    const int m_parties;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    int m_waiting = 0;
    int m_round = 0;
};

// Threads that make icons of the same files at the same moment share one
// decoded copy of each file, which shows that file; when the last icon of a
// file goes, its copy goes.
TEST_F(IconShare, ThreadsMakeAndDropIconsOfTheSameFiles)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 50;
    const QString files[2] = {path, other};
    const QImage pictures[2] = {QPixmap(path).toImage(), QPixmap(other).toImage()};
    struct Seen {
        int file = 0;
        qint64 key = 0;
        QImage image;
    };
    std::vector<Seen> seen(kThreads);
    // The test thread looks while every thread holds its icon, and again once
    // every thread dropped it.
    Barrier barrier(kThreads + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const int file = (t + round) % 2;
                barrier.Arrive();
                {
                    const QIcon icon(files[file]);
                    const QPixmap pixmap = icon.pixmap(QSize(32, 32));
                    seen[t] = {file, pixmap.cacheKey(), pixmap.toImage()};
                    barrier.Arrive();
                    barrier.Arrive();
                }
                barrier.Arrive();
            }
        });
    }
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        barrier.Arrive();
        barrier.Arrive();
        EXPECT_EQ(SharedFileIconPlugin::SharedFiles(), 2);
        qint64 keyOf[2] = {0, 0};
        for (const Seen &s : seen) {
            EXPECT_EQ(s.image, pictures[s.file]) << "file " << s.file;
            if (keyOf[s.file] == 0)
                keyOf[s.file] = s.key;
            EXPECT_EQ(s.key, keyOf[s.file]) << "file " << s.file << " decoded twice";
        }
        EXPECT_NE(keyOf[0], keyOf[1]);
        barrier.Arrive();
        barrier.Arrive();
        EXPECT_EQ(SharedFileIconPlugin::SharedFiles(), 0);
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
