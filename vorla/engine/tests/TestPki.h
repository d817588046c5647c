// A test CA, a server certificate of it (for 127.0.0.1 and localhost) and
// one of a CA nobody trusts, made with openssl in a scratch folder.
#pragma once

#include "TestTools.h"

#include <gtest/gtest.h>

#include <string>

// Make must run before Path is used; until then dir is empty and Path answers names under the
// root.
struct TestPki {
    std::string dir;
    bool Make()
    {
        dir = testtools::ScratchDir("engine_pki").string();
        // One output buffer is shared by every openssl run and is reported when any of them fails.
        std::string out;
        auto ca = [&](const std::string &name) {
            return testtools::RunCommand(
                       "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                       "-subj /CN=" +
                           name + " -keyout " + dir + "/" + name + ".key -out " + dir + "/" + name + ".pem",
                       &out) == 0;
        };
        auto leaf = [&](const std::string &name, const std::string &caName) {
            testtools::WriteFile(dir + "/" + name + ".ext",
                                 "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
            return testtools::RunCommand(
                       "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" + name +
                           " -keyout " + dir + "/" + name + ".key -out " + dir + "/" + name + ".csr",
                       &out) == 0 &&
                   testtools::RunCommand("openssl x509 -req -days 2 -in " + dir + "/" + name + ".csr -CA " + dir + "/" +
                                             caName + ".pem -CAkey " + dir + "/" + caName +
                                             ".key -CAcreateserial -out " + dir + "/" + name + ".pem -extfile " + dir +
                                             "/" + name + ".ext",
                                         &out) == 0;
        };
        // Both CAs must exist before the leaves are signed, and && stops at the first failing
        // step; "stranger" has the same SAN as "server" and differs only in its issuer.
        const bool ok = ca("ca") && ca("otherca") && leaf("server", "ca") && leaf("stranger", "otherca");
        if (!ok)
            ADD_FAILURE() << out;
        return ok;
    }
    // Only joins the name to the folder, so the caller gives the extension, e.g. "server.pem" or
    // "ca.pem".
    std::string Path(const std::string &name) const { return dir + "/" + name; }
};
