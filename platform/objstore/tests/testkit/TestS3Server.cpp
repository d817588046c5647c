/*
 * Runs an S3-compatible server for tests as a child `node` process and tears it down again. Start
 * makes a private folder, has openssl create a test CA and a server certificate signed by it, then
 * spawns the launch script with the s3rver module folder, a data folder, the key, the certificate
 * and the bucket names. It then waits for the first output line, "LISTENING <port>". Stop closes
 * the child's stdin, sends SIGTERM, reaps the child and deletes the folder; the destructor calls
 * it. The free helpers RunProgram, ReadFile and WriteFile are shared with the tests.
 */
#include "TestS3Server.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include "suite/testing/TempName.h"

// POSIX leaves this declaration to the program; it is passed to posix_spawnp so children inherit
// this process's environment, PATH included.
extern char **environ;

namespace objstore_test {
namespace {

std::string SourceDir()
{
    // The test environment names the source tree; a direct run falls back to
    // the tree this was built from.
    const char *dir = std::getenv("SUITE_SOURCE_DIR");
    if (dir && *dir)
        return dir;
#ifdef OBJSTORE_TEST_SOURCE_DIR
    return OBJSTORE_TEST_SOURCE_DIR;
#else
    return "";
#endif
}

std::string FindInPath(const std::string &name)
{
    const char *path = std::getenv("PATH");
    // With no PATH set, the search falls back to the usual system folders.
    std::stringstream ss(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(ss, dir, ':')) {
        std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::string();
}

bool Exists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

std::string S3rverModuleDir()
{
    return SourceDir() + "/tools/node/node_modules/s3rver";
}

std::string LaunchScript()
{
    return SourceDir() + "/platform/objstore/tests/testkit/s3rver_launch.js";
}

// The pointers point into `args`, so `args` must outlive the returned vector; the trailing nullptr
// is the terminator posix_spawn needs.
std::vector<char *> Argv(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

} // namespace

std::string ReadFile(const std::string &path)
{
    // Binary mode, so the bytes come back exactly as stored.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WriteFile(const std::string &path, const std::string &data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
    // False when the file could not be opened or the write failed.
    return static_cast<bool>(out);
}

bool RunProgram(const std::vector<std::string> &args, std::string *output)
{
    int pipefd[2];
    // O_CLOEXEC keeps both ends out of children; the dup2 copies onto fds 1 and 2 do not carry the
    // flag, so only those reach the child.
    if (pipe2(pipefd, O_CLOEXEC) != 0)
        return false;
    suite::UniqueFd readEnd(pipefd[0]);
    suite::UniqueFd writeEnd(pipefd[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), 1);
    // stdout and stderr share one pipe, so `output` holds both, interleaved.
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), 2);
    pid_t pid = -1;
    auto argv = Argv(args);
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the write end goes first, so the read sees the end.
    writeEnd.Reset();
    std::string text;
    char buf[4096];
    ssize_t n;
    // Reads until end of file, retrying on EINTR. Draining before waitpid keeps a child with a lot
    // of output from blocking on a full pipe.
    while ((n = read(readEnd.Get(), buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            text.append(buf, static_cast<size_t>(n));
    }
    readEnd.Reset();
    if (output)
        *output = text;
    // A failed spawn leaves no child to wait for; the read above then ends at once, because the
    // only write end is already closed.
    if (rc != 0)
        return false;
    int status = 0;
    // Retries when a signal interrupts the wait, so the child is always reaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string TestS3Server::MissingTools()
{
    // Only the first missing tool is reported, checked in this order.
    std::string missing;
    if (SourceDir().empty())
        missing = "SUITE_SOURCE_DIR is not set";
    else if (FindInPath("node").empty())
        missing = "node is not installed";
    else if (!Exists(SourceDir() + "/tools/node/node_modules/.bin/s3rver") || !Exists(S3rverModuleDir()))
        missing = "s3rver is not installed under " + SourceDir() + "/tools/node";
    else if (FindInPath("openssl").empty())
        missing = "the openssl program is not installed";
    // An empty result must stay empty, since callers read empty as "all present"; the hint is
    // added only to a reason.
    if (missing.empty())
        return missing;
    return missing + " (run scripts/setup.sh; SUITE_WITHOUT_S3_SERVER=1 leaves the tests that need it out)";
}

bool TestS3Server::LeftOut()
{
    const char *without = std::getenv("SUITE_WITHOUT_S3_SERVER");
    // Only the exact value "1" counts; "true" or "0" do not.
    return without && std::string(without) == "1";
}

TestS3Server::~TestS3Server()
{
    Stop();
}

bool TestS3Server::MakeCertificates(std::string &error)
{
    const std::string ca = m_dir + "/ca";
    const std::string srv = m_dir + "/server";
    const std::string ext = m_dir + "/server.ext";
    std::string names = "IP:127.0.0.1";
    for (const std::string &name : m_dnsNames)
        names += ",DNS:" + name;
    WriteFile(ext, "subjectAltName=" + names +
                       "\nbasicConstraints=CA:FALSE\n"
                       "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    std::string out;
    // Three runs: a self-signed EC CA valid for two days, then a server key and signing request,
    // then the server certificate signed by that CA with the extension file. `||` stops at the
    // first failure, so `out` holds that run's output.
    if (!RunProgram({"openssl",
                     "req",
                     "-x509",
                     "-newkey",
                     "ec",
                     "-pkeyopt",
                     "ec_paramgen_curve:prime256v1",
                     "-nodes",
                     "-keyout",
                     ca + ".key",
                     "-out",
                     ca + ".pem",
                     "-days",
                     "2",
                     "-subj",
                     "/CN=objstore test CA",
                     "-addext",
                     "basicConstraints=critical,CA:TRUE",
                     "-addext",
                     "keyUsage=critical,keyCertSign,cRLSign"},
                    &out) ||
        !RunProgram({"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-keyout", srv + ".key", "-out", srv + ".csr", "-subj", "/CN=127.0.0.1"},
                    &out) ||
        !RunProgram({"openssl", "x509", "-req", "-in", srv + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
                     "-CAcreateserial", "-out", srv + ".pem", "-days", "2", "-extfile", ext},
                    &out)) {
        error = "openssl failed: " + out;
        return false;
    }
    // Set only on success, so CaFile stays empty when certificate creation fails.
    m_caFile = ca + ".pem";
    return true;
}

bool TestS3Server::Start(const std::vector<std::string> &buckets, std::string &error,
                         const std::vector<std::string> &dnsNames)
{
    // Must be set before MakeCertificates, which reads it.
    m_dnsNames = dnsNames;
    std::string tmpl = suite::TempName("objstore_s3rver");
    // mkdtemp fills in the template in place, so `tmpl` then names the new folder.
    if (!mkdtemp(tmpl.data())) {
        error = "mkdtemp failed";
        return false;
    }
    m_dir = tmpl;
    if (!MakeCertificates(error))
        return false;
    // The server's storage, passed to the script below.
    mkdir((m_dir + "/data").c_str(), 0700);

    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return false;
    }
    suite::UniqueFd inRead(in[0]);
    suite::UniqueFd inWrite(in[1]);
    if (pipe2(out, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return false;
    }
    suite::UniqueFd outRead(out[0]);
    suite::UniqueFd outWrite(out[1]);
    // The script gets its arguments in this order: module folder, data folder, key, certificate,
    // then one argument per bucket.
    std::vector<std::string> args = {"node",          LaunchScript(),        S3rverModuleDir(),
                                     m_dir + "/data", m_dir + "/server.key", m_dir + "/server.pem"};
    args.insert(args.end(), buckets.begin(), buckets.end());
    auto argv = Argv(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inRead.Get(), 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.Get(), 1);
    int rc = posix_spawnp(&m_pid, "node", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends, so `outRead` sees end of file if the child exits. The
    // write end of the child's stdin is kept in m_stdin for as long as the server runs.
    inRead.Reset();
    outWrite.Reset();
    m_stdin = std::move(inWrite);
    if (rc != 0) {
        // The spawn may have left m_pid unset; -1 keeps Stop from signalling anything.
        m_pid = -1;
        outRead.Reset();
        error = "cannot start node";
        return false;
    }

    std::string line;
    // One fixed deadline for the whole wait; the poll timeout is recomputed on each pass, so a
    // series of partial reads cannot stretch it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (line.find('\n') == std::string::npos) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{outRead.Get(), POLLIN, 0};
        // A timeout, poll error or end of file ends the wait with whatever arrived.
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        char buf[256];
        ssize_t n = read(outRead.Get(), buf, sizeof buf);
        if (n <= 0)
            break;
        line.append(buf, static_cast<size_t>(n));
    }
    outRead.Reset();
    // Example: "LISTENING 4569\n" passes, and atoi on "4569\n" stops at the newline and gives
    // 4569. Any other first line stops the child and removes the folder.
    if (line.compare(0, 10, "LISTENING ") != 0) {
        error = "the test server did not start: " + line;
        Stop();
        return false;
    }
    m_port = std::atoi(line.c_str() + 10);
    return m_port > 0;
}

void TestS3Server::Stop()
{
    // Stdin is closed before the child is signalled.
    m_stdin.Reset();
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
        // Clearing m_pid and m_dir makes a second Stop, such as the destructor's after an explicit
        // call, do nothing.
        m_pid = -1;
    }
    if (!m_dir.empty()) {
        RunProgram({"rm", "-rf", m_dir});
        m_dir.clear();
    }
}

} // namespace objstore_test
