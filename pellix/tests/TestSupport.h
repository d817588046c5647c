#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace PellixTest {

// Routines a test can run in a second process of the test program:
// `pellix_tests --pellix-child=<name> [args...]` runs the routine and exits
// with its result instead of running the tests.
using ChildRoutine = std::function<int(const QStringList& args)>;

struct ChildRegistrar {
    ChildRegistrar(const char* name, ChildRoutine routine);
};

// Starts this test program as a child running `name`; returns its exit code
// (-1 when it could not run). Standard output goes to `output` when given.
int RunChild(const QString& name, const QStringList& args, QByteArray* output = nullptr);

}  // namespace PellixTest

#define PELLIX_TEST_CHILD(name, routine) static const PellixTest::ChildRegistrar pellixChild_##name(#name, routine)
