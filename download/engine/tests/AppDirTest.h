// A test whose application folder, which also holds the task databases, is a
// fresh temporary folder.
#pragma once

#include "download/engine/Appfun.h"
#include "download/engine/SqlMgr.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

class AppDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        UseFolder(dir.path());
    }
    void TearDown() override { UseFolder(QString()); }
    // The application folder and the databases' folder of the managers made from now on.
    static void UseFolder(const QString &folder)
    {
        Appfun::SetAppDirForTest(folder);
        SqlMgr::SetFolderForTest(folder);
    }

    QTemporaryDir dir;
};
