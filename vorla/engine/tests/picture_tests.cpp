// File names, picture writes, the snapshot mask and elided texts.
#include "EngineTestEnv.h"
#include "PictureFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(PictureFiles, ValidFileNameTable)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"a b:c*d<e>f|g{h}i/j\\k", "abcdefghijk"},
        {"门口 摄像机:1", "门口摄像机1"},
        {"2026-01-01 12:00:00", "2026-01-01120000"},
        {"plain", "plain"},
        {"", ""},
        {"a?b", "a?b"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QString::fromUtf8(c.out), GetValidFileName(QString::fromUtf8(c.in))) << c.in;
}

TEST(PictureFiles, SaveWritesEveryByteOrFails)
{
    QTemporaryDir dir;
    const QByteArray bytes(5000, 'x');
    const QString path = dir.filePath("a.jpg");
    EXPECT_FALSE(SavePicture2File(path, nullptr, 10));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(SavePicture2File(dir.filePath("missing/a.jpg"), bytes.constData(), bytes.size()));
    ASSERT_TRUE(SavePicture2File(path, bytes.constData(), bytes.size()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, file.readAll());
    // A full device takes the open but not the bytes.
    EXPECT_FALSE(SavePicture2File("/dev/full", bytes.constData(), bytes.size()));
}

QImage TestPicture()
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(20, 20, 20));
    return image;
}

// Pixels that changed clearly between two pictures of one size.
int ChangedPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor ca = a.pixelColor(x, y), cb = b.pixelColor(x, y);
            count +=
                std::abs(ca.red() - cb.red()) + std::abs(ca.green() - cb.green()) + std::abs(ca.blue() - cb.blue()) >=
                30;
        }
    return count;
}

TEST(PictureFiles, MaskStampsTheSnapshotAlongTheDiagonal)
{
    InstantWaits waits;
    QTemporaryDir dir;
    const QString path = dir.filePath("snap.jpg");
    ASSERT_TRUE(TestPicture().save(path, "jpg", 100));
    const QImage before(path);
    addMaskByPath(path, QStringLiteral("测试用户 user01"));
    EXPECT_EQ(1, waits.count);
    EXPECT_EQ(200, waits.total);
    const QImage after(path);
    ASSERT_FALSE(after.isNull());
    EXPECT_EQ(before.size(), after.size());
    after.save(TestOutputDir() + "/masked-snapshot.png");
    EXPECT_GT(ChangedPixels(before, after), 200);
    // The marks start a third of the width in: the top-left corner is untouched.
    EXPECT_EQ(0, ChangedPixels(before.copy(0, 0, 100, 100), after.copy(0, 0, 100, 100)));
    EXPECT_EQ(1u, QDir(dir.path()).entryList(QDir::Files).size()); // no temporary left behind
}

TEST(PictureFiles, MaskThatCannotBeSavedKeepsTheOriginal)
{
    QTemporaryDir root;
    QDir(root.path()).mkdir("pics");
    const QString folder = root.filePath("pics");
    const QString path = folder + "/snap.jpg";
    ASSERT_TRUE(TestPicture().save(path, "jpg", 100));
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    // Between loading and saving the folder goes aside and a plain file takes
    // its place: the save cannot make its file there (whoever runs the test).
    const QString aside = root.filePath("aside");
    engine::SetWaitForTest([&](int) {
        ASSERT_TRUE(QDir().rename(folder, aside));
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    });
    addMaskByPath(path, "user");
    engine::SetWaitForTest({});
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(aside, folder));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, original.readAll());
    EXPECT_EQ(1u, QDir(folder).entryList(QDir::Files).size()) << "no temporary left behind";
    // A picture that cannot be loaded is left alone.
    const QString junk = root.filePath("junk.jpg");
    ASSERT_TRUE(SavePicture2File(junk, "nope", 4));
    addMaskByPath(junk, "user");
    EXPECT_EQ(4, QFileInfo(junk).size());
}

TEST(PictureFiles, ElidedTextTable)
{
    QFont font;
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    const QString shortText = "abc";
    const QString longText = QString("long text ").repeated(20);
    const int width = metrics.horizontalAdvance(shortText) + 10;
    EXPECT_EQ(shortText, GetElidedText(font, shortText, width));
    const QString elided = GetElidedText(font, longText, width);
    EXPECT_NE(longText, elided);
    EXPECT_TRUE(elided.endsWith(QChar(0x2026)));
    EXPECT_LE(metrics.horizontalAdvance(elided), width);
    // Exactly as wide as the limit is not narrower: elided.
    EXPECT_NE(shortText, GetElidedText(font, shortText, metrics.horizontalAdvance(shortText)));
}

} // namespace
