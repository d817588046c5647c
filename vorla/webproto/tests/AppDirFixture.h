// A temporary application folder, so that the configuration singleton reads
// and writes its settings file there, and a helper to set the page's switches.
#pragma once

#include "CPublicConfig.h"
#include "stInitParam.h"
#include "suite/testing/TestAppFolder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>

// A suite with its own application folder (and the application object the
// configuration needs).
class TemporaryAppDir : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "webproto_tests";
            static char *argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
        s_dir = std::make_unique<suite::TestAppFolder<CPublicConfig>>();
        ASSERT_TRUE(s_dir->IsValid());
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static inline std::unique_ptr<suite::TestAppFolder<CPublicConfig>> s_dir;
};

// Every switch of the page on around each test.
class AppDirFixture : public TemporaryAppDir {
protected:
    void SetUp() override { SetSwitches(true, true, true); }
    void TearDown() override { SetSwitches(true, true, true); }

    static void SetSwitches(bool pick, bool changeLog, bool newPos)
    {
        stInitParam p;
        p.supportPick = pick;
        p.supportChangLog = changeLog;
        p.supportNewPos = newPos;
        CPublicConfig::GetInstance()->SetInitParam(p);
    }
};
