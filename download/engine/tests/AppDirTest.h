// A test whose application folder is a fresh temporary folder.
#pragma once

#include "download/engine/Appfun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

class AppDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Appfun::SetAppDirForTest(dir.path());
    }
    void TearDown() override { Appfun::SetAppDirForTest(QString()); }

    QTemporaryDir dir;
};
