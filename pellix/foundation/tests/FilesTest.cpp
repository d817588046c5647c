/*
 * Checks small file and event helpers inside a QTemporaryDir. CFile::ReadAll reads one file or
 * joins several under a base path, and CDir creates folders relative to the current directory.
 * CEvent has a fixed event type. CFileDragFilter, installed as an event filter, accepts a drag
 * only when it carries local files, and signals their paths on drop.
 */
#include "pellix/foundation/CDir.h"
#include "pellix/foundation/CEvent.h"
#include "pellix/foundation/CFile.h"
#include "pellix/foundation/CFileDragFilter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <sys/stat.h>

namespace {

using namespace Pellix;

// An ASSERT in a void helper returns only from the helper, so the calling test goes on even if the
// open failed.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(CFile, ReadAllConcatenatesAndStopsAtNul)
{
    QTemporaryDir dir;
    Write(dir.filePath("a.qss"), "A{}");
    // Eight bytes with a NUL inside; ReadAll is expected to return only the "B{}" before it.
    Write(dir.filePath("b.qss"), QByteArray("B{}\0tail", 8));
    EXPECT_EQ(CFile::ReadAll(dir.filePath("b.qss")), "B{}");
    EXPECT_EQ(CFile::ReadAll({"a.qss", "b.qss"}, dir.path()), "A{}B{}");
    // A missing file in the list is skipped and the rest still join. A trailing slash on the base
    // path gives the same result.
    EXPECT_EQ(CFile::ReadAll({"a.qss", "missing.qss", "a.qss"}, dir.path() + "/"), "A{}A{}");
    EXPECT_EQ(CFile::ReadAll(dir.filePath("missing")), "");
}

TEST(CDir, MkDirAndMkPath)
{
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_TRUE(CDir::MkDir("one"));
    // MkDir fails on a folder that exists and on a missing parent, while MkPath creates the
    // parents.
    EXPECT_FALSE(CDir::MkDir("one"));
    EXPECT_FALSE(CDir::MkDir("a/b"));
    EXPECT_TRUE(CDir::MkPath("a/b"));
    EXPECT_TRUE(QDir(dir.filePath("a/b")).exists());

    // The new folder keeps the user's default mode: never writable by others.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("one")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IWOTH, 0u);
    QDir::setCurrent(saved);
}

// The type is expected to be 1000, which is QEvent::User, and a copy keeps it.
TEST(CEvent, HasFirstUserType)
{
    CEvent event;
    EXPECT_EQ(int(event.type()), 1000);
    CEvent copy(event);
    EXPECT_EQ(int(copy.type()), 1000);
}

TEST(CFileDragFilter, AcceptsOnlyLocalFilesAndSignalsDrops)
{
    QWidget target;
    target.setAcceptDrops(true);
    CFileDragFilter filter;
    target.installEventFilter(&filter);
    QSignalSpy dropped(&filter, &CFileDragFilter::SignalDragFileList);

    QMimeData web;
    web.setUrls({QUrl("https://example.com/page")});
    QDragEnterEvent webEnter(QPoint(1, 1), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    // Starts unaccepted, so the check shows the filter did not accept a drag that holds no local
    // file.
    webEnter.setAccepted(false);
    QCoreApplication::sendEvent(&target, &webEnter);
    EXPECT_FALSE(webEnter.isAccepted());

    QMimeData files;
    // A mixed list: the non-file URL is left out of the signalled paths, and the file order is
    // kept.
    files.setUrls({QUrl::fromLocalFile("/tmp/one.png"), QUrl("https://x/y"), QUrl::fromLocalFile("/tmp/two.png")});
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toStringList(), (QStringList{"/tmp/one.png", "/tmp/two.png"}));
}

}  // namespace
