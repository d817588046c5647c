/*
 * Tests the snapshot dialog: loading a picture, dropping files, saving and drawing strokes.
 * SnapFixture shows the dialog and flushes events before each test. Its SaveTo() replaces the
 * save-path prompt with a fixed path and clicks "Save as". Picture loading is deferred, so tests
 * call processEvents() after SetSnapFile() before they read the label. Helpers write solid-colour
 * PNGs, read files back, draw a mouse stroke and count strongly red pixels in the label's
 * rendering.
 */
#include "pellix/dialogs/CInfoDlg.h"
#include "pellix/dialogs/CSnapShotDialog.h"
#include "pellix/foundation/CPaintableLabel.h"
#include "pellix/foundation/CPathComboBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <sys/resource.h>

namespace {

using Pellix::CSnapShotDialog;

QString WritePicture(const QTemporaryDir& dir, const QString& name, const QColor& color)
{
    // 64×32 is smaller than the label, so a shown pixmap wider than 64 proves the picture was
    // stretched.
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // An unreadable file yields an empty array, which the tests treat as "no file".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Red pixels in the label's rendering: the strokes the user drew.
int StrokePixels(QWidget* label)
{
    const QImage shown = label->grab().toImage();
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // A pixel counts only when it is strongly red with little green or blue. This keeps
            // the green, blue, white and yellow test pictures out of the count.
            count += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    }
    return count;
}

void DrawStroke(QWidget* label)
{
    auto send = [label](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // Moves report no changing button but keep Left in the held buttons, as a real drag does;
        // press and release report the left button.
        QMouseEvent event(type, at, label->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(label, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
    // Eighteen moves at y = 20 + x/4, for example x = 100 gives (100, 45), end at (200, 70), where
    // the release lands.
    for (int x = 30; x <= 200; x += 10) {
        send(QEvent::MouseMove, QPoint(x, 20 + x / 4), Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, QPoint(200, 70), Qt::NoButton);
}

struct SnapFixture {
    SnapFixture()
    {
        dialog.show();
        QApplication::processEvents();
    }
    // The save-path asker is static, so it is cleared after each test.
    ~SnapFixture() { CSnapShotDialog::SetSavePathAskerForTest(nullptr); }
    void SaveTo(const QString& path)
    {
        CSnapShotDialog::SetSavePathAskerForTest([path](QWidget*) { return path; });
        dialog.findChild<QPushButton*>("pSaveAsBtn")->click();
    }
    QTemporaryDir dir;
    CSnapShotDialog dialog;
};

TEST(SnapShotDialog, PictureIsStretchedOnceTheEventLoopRan)
{
    SnapFixture f;
    f.dialog.SetSnapFile(WritePicture(f.dir, "a.png", Qt::green));
    Pellix::CPaintableLabel* label = f.dialog.ImageLabel();
    // Right after SetSnapFile() the label is still empty; the picture shows only after the event
    // loop has run.
    EXPECT_TRUE(label->pixmap(Qt::ReturnByValue).isNull());
    QApplication::processEvents();
    const QPixmap shown = label->pixmap(Qt::ReturnByValue);
    ASSERT_FALSE(shown.isNull());
    // The shown pixmap takes the container's size, not the picture's 64×32.
    EXPECT_EQ(shown.size(), f.dialog.findChild<QWidget*>("pSnapShotWidgetContainer")->size());
    EXPECT_GT(shown.width(), 64);

    // A path that is no picture leaves the label empty.
    f.dialog.SetSnapFile(f.dir.filePath("missing.png"));
    QApplication::processEvents();
    // Loading a missing path clears the earlier picture; it does not keep it.
    EXPECT_TRUE(label->pixmap(Qt::ReturnByValue).isNull());
}

TEST(SnapShotDialog, DroppedFilesLeaveTheLast)
{
    SnapFixture f;
    const QList<QUrl> urls = {QUrl::fromLocalFile(WritePicture(f.dir, "1.png", Qt::red)),
                              QUrl::fromLocalFile(WritePicture(f.dir, "2.png", Qt::green)),
                              QUrl::fromLocalFile(WritePicture(f.dir, "3.png", Qt::blue))};
    QMimeData mime;
    mime.setUrls(urls);
    QWidget* label = f.dialog.ImageLabel();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &drop);
    QApplication::processEvents();
    // Three dropped files leave one entry: the last URL, whose blue picture is shown.
    EXPECT_EQ(f.dialog.PathComboBox()->count(), 1);
    EXPECT_EQ(f.dialog.PathComboBox()->currentText(), urls[2].toLocalFile());
    const QImage shown = f.dialog.ImageLabel()->pixmap(Qt::ReturnByValue).toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::blue));
}

TEST(SnapShotDialog, SavesJpegWhateverTheName)
{
    SnapFixture f;
    f.dialog.SetSnapFile(WritePicture(f.dir, "a.png", Qt::green));
    QApplication::processEvents();
    const QString target = f.dir.filePath("out.png");
    f.SaveTo(target);
    // The output starts with the JPEG start-of-image bytes although the target name ends in .png.
    EXPECT_TRUE(ReadAll(target).startsWith("\xFF\xD8"));
}

TEST(SnapShotDialog, NothingToSaveCreatesNoFile)
{
    SnapFixture f;
    const QString target = f.dir.filePath("empty.jpg");
    f.SaveTo(target);
    // With no picture loaded, saving writes nothing, not even an empty file.
    EXPECT_FALSE(QFile::exists(target));
}

TEST(SnapShotDialog, FailedSaveLeavesTheExistingFile)
{
    SnapFixture f;
    f.dialog.SetSnapFile(WritePicture(f.dir, "a.png", Qt::green));
    QApplication::processEvents();
    const QString target = f.dir.filePath("kept.jpg");
    // The target already holds a yellow picture; a failed save must leave these bytes as they are.
    const QByteArray before = ReadAll(WritePicture(f.dir, "kept.jpg", Qt::yellow));
    ASSERT_FALSE(before.isEmpty());
    QStringList told;
    // Tips are captured instead of shown, so no modal info box blocks the test.
    Pellix::CInfoDlg::SetTipRecorderForTest([&told](const Pellix::struInfoTipsData& tip) { told << tip.strInfo; });

    // Writes past a few hundred bytes fail (EFBIG), even for root.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Past the file-size limit the kernel sends SIGXFSZ, which would end the process. Ignoring it
    // makes the write fail with an error instead.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 300;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    f.SaveTo(target);
    // Limit and handler are restored right after the save, so the reads below and later tests
    // write without the 300-byte cap.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    Pellix::CInfoDlg::SetTipRecorderForTest(nullptr);

    EXPECT_EQ(ReadAll(target).size(), before.size());
    EXPECT_TRUE(ReadAll(target) == before);
    // The user is told, with the file that was not written.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(target)) << told[0].toStdString();

    // A save that works tells nothing.
    told.clear();
    Pellix::CInfoDlg::SetTipRecorderForTest([&told](const Pellix::struInfoTipsData& tip) { told << tip.strInfo; });
    f.SaveTo(target);
    Pellix::CInfoDlg::SetTipRecorderForTest(nullptr);
    EXPECT_TRUE(told.isEmpty());
    // Once the cap is lifted, the same target is overwritten and no tip is given.
    EXPECT_NE(ReadAll(target), before);
}

TEST(SnapShotDialog, StrokesGoWithANewPictureAndNeedEditMode)
{
    SnapFixture f;
    const QString path = WritePicture(f.dir, "a.png", Qt::white);
    f.dialog.SetSnapFile(path);
    QApplication::processEvents();
    QWidget* label = f.dialog.ImageLabel();
    DrawStroke(label);
    EXPECT_GT(StrokePixels(label), 20);

    f.dialog.SetSnapFile(path);
    QApplication::processEvents();
    // Loading a picture again, even the same file, drops the strokes drawn on it.
    EXPECT_EQ(StrokePixels(label), 0);

    f.dialog.SetOpenEditMode(false);
    DrawStroke(label);
    EXPECT_EQ(StrokePixels(label), 0);
    // At (100, 100) the stroke never passes, so the picture's white is still there, drawn while
    // edit mode is off.
    EXPECT_EQ(label->grab().toImage().pixelColor(100, 100), QColor(Qt::white));  // still paints
}

}  // namespace
