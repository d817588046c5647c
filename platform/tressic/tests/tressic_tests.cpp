#include "ConsoleWriter.h"
#include "rellik/Rellik.h"
#include "suite/testing/ChildWait.h"
#include "suite/testing/NoFileGrowth.h"
#include "suite/testing/ScopedEnvironment.h"
#include "tressic/PrivateDir.h"
#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"

#include <gtest/gtest.h>
#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <pthread.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct MaskCase {
    const char *input;
    const char *expected;
};

void PrintTo(const MaskCase &c, std::ostream *os)
{
    *os << c.input;
}

class MaskSecretsTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskSecretsTest, MasksOnlySecretValues)
{
    EXPECT_EQ(tressic::MaskSecrets(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MaskSecretsTest,
    ::testing::Values(
        MaskCase{"", ""}, MaskCase{"plain text", "plain text"},
        MaskCase{R"({"appKey":"abc123","strDeviceSerial":"D1"})", R"({"appKey":"***","strDeviceSerial":"D1"})"},
        MaskCase{R"({"quvexToken" : "t.x.y", "n":1})", R"({"quvexToken" : "***", "n":1})"},
        MaskCase{R"({"accessToken":"a\"b","x":2})", R"({"accessToken":"***","x":2})"},
        MaskCase{R"({"pwd":12345,"a":1})", R"({"pwd":***,"a":1})"}, MaskCase{R"({"key":"cb-1"})", R"({"key":"cb-1"})"},
        MaskCase{R"({"funcName":"Init","arguments":"{\"appKey\":\"k1\",\"iChannelNo\":1}"})",
                 R"({"funcName":"Init","arguments":"{\"appKey\":\"***\",\"iChannelNo\":1}"})"},
        MaskCase{"url?serial=D1&accessToken=abc&x=1", "url?serial=D1&accessToken=***&x=1"},
        MaskCase{"Authorization: Bearer abc\nHost: h", "Authorization: ***\\nHost: h"},
        MaskCase{"verifyCode=ABCDEF", "verifyCode=***"}, MaskCase{R"({"iKeyFrame":1})", R"({"iKeyFrame":1})"},
        MaskCase{R"({"secret":")", R"({"secret":")"},
        MaskCase{R"({"securityToken":"unterminated)", R"({"securityToken":"***)"},
        MaskCase{"password='p w'&x=1", "password='***'&x=1"},
        MaskCase{"see https://host/a?b=1", "see https://host/a?b=1"}, MaskCase{"50% done, 100%", "50% done, 100%"},
        MaskCase{R"({"app\u004bey":"X1","n":1})", R"({"app\u004bey":"***","n":1})"},
        MaskCase{R"({"token":["X1","X2"],"n":1})", R"({"token":[***],"n":1})"},
        MaskCase{R"({"credentials":{"v":"X1","w":[1]},"n":1})", R"({"credentials":{***},"n":1})"},
        MaskCase{"a=token%2525253DX1", "a=token=***"}, MaskCase{"x=1&token+=+X1&y=2", "x=1&token+=+***&y=2"},
        MaskCase{"get https://user:X1@host/p?q=1", "get https://user:***@host/p?q=1"},
        MaskCase{"see https://host:8080/a@b", "see https://host:8080/a@b"},
        MaskCase{R"({"auth":"X1","author":"me"})", R"({"auth":"***","author":"me"})"},
        MaskCase{R"({"headers":"Authorization:\tBearer X1"})", R"({"headers":"Authorization:\t***"})"},
        MaskCase{R"({"headers":"Authorization:\t\tX1","n":1})", R"({"headers":"Authorization:\t\t***","n":1})"},
        MaskCase{R"({"h":"Bearer X1.y-z=","n":1})", R"({"h":"Bearer ***","n":1})"},
        MaskCase{R"({"h":"a\tbearer  X1/+~"})", R"({"h":"a\tbearer  ***"})"},
        MaskCase{"X-Forward: Bearer X1\nnext", "X-Forward: Bearer ***\\nnext"},
        MaskCase{R"({"word":"Bearer","n":"Bearers X1"})", R"({"word":"Bearer","n":"Bearers X1"})"},
        // Whatever blank follows "Bearer" or the header's colon: escaped in
        // JSON (one level or nested), a no-break space, percent-encoded.
        MaskCase{R"({"h":"Bearer\tX1","n":1})", R"({"h":"Bearer\t***","n":1})"},
        MaskCase{R"({"headers":"Authorization: Bearer\tX1","n":1})", R"({"headers":"Authorization: ***","n":1})"},
        MaskCase{R"({"Authorization": Bearer\tX1, "n":1})", R"({"Authorization": ***, "n":1})"},
        MaskCase{R"({"a":"{\"h\":\"Authorization:\\tBearer X1\"}"})",
                 R"({"a":"{\"h\":\"Authorization:\\tBearer ***\"}"})"},
        MaskCase{R"({"headers":"Authorization:\u0009Bearer X1"})", R"({"headers":"Authorization:\u0009***"})"},
        MaskCase{R"({"h":"X-Forward:\u0009Bearer X1"})", R"({"h":"X-Forward:\u0009Bearer ***"})"},
        MaskCase{"Authorization=Bearer X1&y=2", "Authorization=***&y=2"},
        MaskCase{"auth=Bearer%20X1&y=2", "auth=***&y=2"}, MaskCase{"auth=Bearer+X1&y=2", "auth=***&y=2"},
        MaskCase{"x Bearer\xc2\xa0X1 y", "x Bearer\xc2\xa0*** y"},
        MaskCase{R"({"h":"Bearer\u00a0X1","n":1})", R"({"h":"Bearer\u00a0***","n":1})"},
        MaskCase{R"({"h":"Bearer\u00A0X1"})", R"({"h":"Bearer\u00A0***"})"},
        MaskCase{"h=Bearer%C2%A0X1&y=2", "h=Bearer\xc2\xa0***&y=2"},
        MaskCase{"h=Bearer%A0X1&y=2", "h=Bearer\\xA0***&y=2"},
        // Every scheme's credential under a secret name, not only a bearer's.
        MaskCase{"Authorization=Basic ZT18&y=2", "Authorization=***&y=2"},
        MaskCase{"Authorization=Token X1&y=2", "Authorization=***&y=2"},
        MaskCase{"Authorization=Digest X1&y=2", "Authorization=***&y=2"},
        MaskCase{"Authorization=OSS id:X1&y=2", "Authorization=***&y=2"},
        MaskCase{"auth=Basic%20X1&y=2", "auth=***&y=2"}, MaskCase{"auth = Basic\tX1", "auth = ***"},
        MaskCase{R"({"Authorization": Basic\tX1, "n":1})", R"({"Authorization": ***, "n":1})"},
        MaskCase{R"({"headers":"Authorization: Digest\tX1","n":1})", R"({"headers":"Authorization: ***","n":1})"},
        MaskCase{"mode=Basic view", "mode=Basic view"}, MaskCase{"x Basic ZT18 y", "x Basic ZT18 y"},
        // The other blanks a header can carry: narrow no-break, figure,
        // ideographic and en space, raw, escaped in JSON and percent-encoded.
        MaskCase{"x Bearer\u202FX1 y", "x Bearer\u202F*** y"}, MaskCase{"x Bearer\u2007X1 y", "x Bearer\u2007*** y"},
        MaskCase{"x Bearer\u3000X1 y", "x Bearer\u3000*** y"}, MaskCase{"x Bearer\u2002X1 y", "x Bearer\u2002*** y"},
        MaskCase{"Authorization=Basic\u3000X1&y=2", "Authorization=***&y=2"},
        MaskCase{"Authorization:\u202FBearer\u202FX1", "Authorization:\u202F***"},
        MaskCase{R"({"h":"Bearer\u202fX1","n":1})", R"({"h":"Bearer\u202f***","n":1})"},
        MaskCase{R"({"h":"Bearer\u3000X1","n":1})", R"({"h":"Bearer\u3000***","n":1})"},
        MaskCase{R"({"h":"X:\u2002Bearer X1"})", R"({"h":"X:\u2002Bearer ***"})"},
        MaskCase{"h=Bearer%E2%80%87X1&y=2", "h=Bearer\u2007***&y=2"},
        MaskCase{"x Bearer\u2010X1 y", "x Bearer\u2010X1 y"}));

std::string PercentEncode(const std::string &in)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : in) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Each form a secret arrives in, through each command that carries page
// text, plain and percent-encoded once and twice: no secret gets through.
TEST(MaskSecrets, NoPlantedSecretLeaksWhateverItsFormCommandOrEncoding)
{
    const std::vector<std::string> forms = {
        R"({"headers":"Authorization: Bearer SECRET"})",  // header inside a JSON string
        R"({"note":"token = SECRET; next"})",             // blanks around '='
        R"({"Authorization": Bearer SECRET, "n":1})",     // unquoted header value
        R"({"appKey":"SECRET","strDeviceSerial":"D1"})",  // plain JSON field
        R"(Authorization: Bearer SECRET\r\nHost: h)",     // header line in a JSON string
        "accessToken=SECRET&serial=D1",                   // query string
        R"({"a":"{\"verifyCode\":\"SECRET\"}"})",         // JSON inside a JSON string
        R"({"headers":"Authorization:\tBearer SECRET"})", // escaped tab after the colon
        R"({"h":"Bearer SECRET"})",                       // a bearer value under any name
        R"({"h":"Bearer\tSECRET"})",                      // escaped tab after "Bearer"
        R"({"h":"Authorization:\u0009Bearer SECRET"})",   // tab escaped by its code
        "Authorization=Bearer SECRET&serial=D1",          // a bearer value as a parameter
        "h=Bearer\xc2\xa0SECRET&serial=D1",               // a no-break space after "Bearer"
        R"({"h":"Bearer\u00a0SECRET"})",                  // the same, escaped in JSON
        "Authorization=Basic SECRET&serial=D1",           // another scheme as a parameter
        "x Bearer\u3000SECRET y",                         // an ideographic space after "Bearer"
        R"({"h":"Bearer\u202fSECRET"})",                  // a narrow no-break space, escaped
    };
    const std::vector<std::string> commands = {"init", "preview", "playback", "snap", "request", "frame"};
    int planted = 0;
    for (const std::string &command : commands) {
        for (size_t f = 0; f < forms.size(); ++f) {
            for (int rounds = 0; rounds <= 2; ++rounds) {
                const std::string secret = "s3cr3t" + command + std::to_string(f) + "x" + std::to_string(rounds);
                std::string form = forms[f];
                form.replace(form.find("SECRET"), 6, secret);
                std::string args = form;
                for (int r = 0; r < rounds; ++r)
                    args = PercentEncode(args);
                const std::string text = R"({"funcName":")" + command + R"(","arguments":")" + args + "\"}";
                const std::string masked = tressic::MaskSecrets(text);
                ++planted;
                EXPECT_EQ(masked.find(secret), std::string::npos) << text << "\n -> " << masked;
                EXPECT_NE(masked.find(command), std::string::npos) << masked;
            }
        }
    }
    EXPECT_EQ(planted, 306);
}

struct EscapeCase {
    std::string input;
    std::string expected;
};

// Values from outside are logged on one line whatever bytes they hold.
TEST(MaskSecrets, EscapesControlBytesAndInvalidUtf8)
{
    const EscapeCase cases[] = {
        {"a\nfake line", "a\\nfake line"},
        {"a\r\n2026-01-01 INFO forged", "a\\r\\n2026-01-01 INFO forged"},
        {"tab\there", "tab\\there"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"esc\x1b[31m", "esc\\x1B[31m"},
        {"del\x7f", "del\\x7F"},
        {"bad \xff\xfe", "bad \\xFF\\xFE"},
        {"cut \xe4\xb8", "cut \\xE4\\xB8"},
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
        {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
        {"\xe9\x97\xa8\xe5\xba\x97 \xf0\x9f\x93\xb7 ok", "\xe9\x97\xa8\xe5\xba\x97 \xf0\x9f\x93\xb7 ok"},
        {"token=a\nb", "token=***\\nb"},
        {"x%0Ay", "x%0Ay"},
        {"token%3Dab%0Ac", "token=***\\nc"},
    };
    for (const EscapeCase &c : cases)
        EXPECT_EQ(tressic::MaskSecrets(c.input), c.expected) << c.input;
}

// Outside values (a channel name, a device serial, a platform id) reach the
// log through any format: none can start a line of its own.
TEST(Tressic, NoValueStartsALine)
{
    const struct {
        const char *format;
        std::string value;
        std::string shown;
    } cases[] = {
        {"channel %s started", "ch1\n2026-01-01 INFO forged", "channel ch1\\n2026-01-01 INFO forged started"},
        {"stop %s", "SN\r\nERROR x", "stop SN\\r\\nERROR x"},
        {"platformId=%s", "p\x1b[2Jq", "platformId=p\\x1B[2Jq"},
        {"bad %s", "\xff\xfe", "bad \\xFF\\xFE"},
        {"plain %s\n", "value", "plain value"},
        {"%s", "\xe9\x97\xa8 ok\tx", "\xe9\x97\xa8 ok\\tx"},
    };
    suite::LogCapture log;
    for (const auto &c : cases)
        TressicLog(TRESSIC_INFO, "test", c.format, c.value.c_str());
    log.Stop();
    const std::vector<std::string> seen = log.Texts();
    // The next tests set the log up themselves.
    TressicShutdown();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], cases[i].shown) << cases[i].format;
}

TEST(FunctionName, TakesClassAndMethod)
{
    EXPECT_EQ(tressic::FunctionName("void CFoo::Bar(int) const"), "CFoo::Bar");
    EXPECT_EQ(tressic::FunctionName("int main()"), "main");
    EXPECT_EQ(tressic::FunctionName("static std::map<int, int> ns::C::Get(std::string)"), "ns::C::Get");
    EXPECT_EQ(tressic::FunctionName("bool* CA::Make()"), "CA::Make");
    EXPECT_EQ(tressic::FunctionName(nullptr), "");
}

TEST(Tressic, WritesToDefaultRollingFileAndFromProperties)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("tressic-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const suite::ScopedEnvironment logDir("TRESSIC_LOG_DIR", dir.c_str());
    EXPECT_FALSE(TressicInit((dir / "missing.properties").c_str()));
    TressicLog(TRESSIC_INFO, "CVorla", "[%s (%d)] : hello %s", "T::f", 7, "world");
    TRESSIC_LOGF(TRESSIC_ERROR, "CVorla", "long %s", std::string(5000, 'x').c_str());
    TressicShutdown();
    bool found = false;
    for (auto &e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path());
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (all.find("[T::f (7)] : hello world") != std::string::npos &&
            all.find(std::string(5000, 'x')) != std::string::npos)
            found = true;
    }
    EXPECT_TRUE(found);

    fs::path props = dir / "log4cxx.properties";
    fs::path custom = dir / "custom.log";
    std::ofstream(props) << "log4j.rootLogger=DEBUG, F\n"
                            "log4j.appender.F=org.apache.log4j.FileAppender\n"
                            "log4j.appender.F.File="
                         << custom.string()
                         << "\n"
                            "log4j.appender.F.layout=org.apache.log4j.PatternLayout\n"
                            "log4j.appender.F.layout.ConversionPattern=%c %m%n\n";
    EXPECT_TRUE(TressicInit(props.c_str()));
    TressicLog(TRESSIC_DEBUG, "zelmclient.download", "from properties");
    TressicShutdown();
    std::ifstream in(custom);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("zelmclient.download from properties"), std::string::npos);
    fs::remove_all(dir);
}

mode_t ModeOf(const std::filesystem::path &p)
{
    struct stat st {};
    return lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Logs hold store names and serials: only their user may read them, and a
// link planted at a log name does not redirect the writes.
TEST(Tressic, LogFolderAndFilesArePrivateAndLinksAreNotFollowed)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("tressic-perm-" + std::to_string(::getpid()));
    const fs::path dir = root / "logs";
    fs::remove_all(root);
    fs::create_directories(dir);
    chmod(dir.c_str(), 0755);
    const fs::path log = dir / "tressic_tests.log";
    std::ofstream(log) << "old line\n";
    chmod(log.c_str(), 0644);
    const fs::path victim = root / "victim";
    std::ofstream(victim) << "";
    fs::create_symlink(victim, dir / "tressic_tests.log.1");
    std::ofstream(dir / "tressic_tests.log.2") << "rolled\n";
    chmod((dir / "tressic_tests.log.2").c_str(), 0644);

    suite::ScopedEnvironment logDir("TRESSIC_LOG_DIR", dir.c_str());
    TressicInit(nullptr);
    TressicLog(TRESSIC_INFO, "CVorla", "private line");
    TressicShutdown();
    EXPECT_EQ(ModeOf(dir), 0700u);
    EXPECT_EQ(ModeOf(log), 0600u);
    EXPECT_FALSE(fs::is_symlink(dir / "tressic_tests.log.1"));
    EXPECT_EQ(ModeOf(dir / "tressic_tests.log.2"), 0600u);

    // A link at the log's own name is replaced by a private file.
    fs::remove(log);
    fs::create_symlink(victim, log);
    TressicInit(nullptr);
    TressicLog(TRESSIC_INFO, "CVorla", "after the link");
    TressicShutdown();
    EXPECT_FALSE(fs::is_symlink(log));
    EXPECT_EQ(ModeOf(log), 0600u);
    EXPECT_EQ(fs::file_size(victim), 0u);
    std::ifstream in(log);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("after the link"), std::string::npos);

    // A log folder that is a link is refused: console only, nothing written there.
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path linked = root / "linked";
    fs::create_symlink(elsewhere, linked);
    logDir.Set("TRESSIC_LOG_DIR", linked.c_str());
    TressicInit(nullptr);
    TressicLog(TRESSIC_INFO, "CVorla", "nowhere");
    TressicShutdown();
    EXPECT_TRUE(fs::is_empty(elsewhere));
    fs::remove_all(root);
}

// A shipped properties file writes into the same private folder.
TEST(Tressic, PropertiesFileWritesIntoThePrivateFolder)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("tressic-props-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path dir = root / "logs";
    const suite::ScopedEnvironment logDir("TRESSIC_LOG_DIR", dir.c_str());
    const fs::path props = root / "log4cxx.properties";
    std::ofstream(props) << "log4j.rootLogger=DEBUG, F\n"
                            "log4j.appender.F=org.apache.log4j.FileAppender\n"
                            "log4j.appender.F.File=${TRESSIC_LOG_FOLDER}/shipped.log\n"
                            "log4j.appender.F.layout=org.apache.log4j.PatternLayout\n"
                            "log4j.appender.F.layout.ConversionPattern=%m%n\n";
    EXPECT_TRUE(TressicInit(props.c_str()));
    TressicLog(TRESSIC_INFO, "download", "shipped line");
    TressicShutdown();
    EXPECT_EQ(ModeOf(dir), 0700u);
    EXPECT_EQ(ModeOf(dir / "shipped.log"), 0600u);
    std::ifstream in(dir / "shipped.log");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("shipped line"), std::string::npos);
    fs::remove_all(root);
}

std::string ChildProgram()
{
    const char *bin = std::getenv("SUITE_BIN_DIR");
    if (bin && *bin)
        return std::string(bin) + "/tressic_test_child";
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/tressic_test_child";
}

// Runs exe (tressic_test_child or a copy of it) with its arguments: its exit
// status, or 128 plus the signal that ended it, or -1 when it could not be
// run or did not end.
int RunChild(const std::vector<std::string> &args, const std::string &exe = ChildProgram())
{
    std::vector<char *> argv{const_cast<char *>(exe.c_str())};
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (!suite::WaitForChild(child, &status))
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Another user's properties file in the folder the user runs from must not
// configure the log: only the program's own folder counts.
TEST(Tressic, PropertiesFileInTheCurrentFolderIsIgnored)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("tressic-cwd-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "logs");
    const suite::ScopedEnvironment logDir("TRESSIC_LOG_DIR", (root / "logs").c_str());
    const fs::path hostile = root / "planted.txt";
    std::ofstream(root / "log4cxx.properties") << "log4j.rootLogger=DEBUG, F\n"
                                                  "log4j.appender.F=org.apache.log4j.FileAppender\n"
                                                  "log4j.appender.F.File="
                                               << hostile.string()
                                               << "\n"
                                                  "log4j.appender.F.layout=org.apache.log4j.PatternLayout\n"
                                                  "log4j.appender.F.layout.ConversionPattern=%m%n\n";
    const fs::path before = fs::current_path();
    fs::current_path(root);
    EXPECT_FALSE(TressicInitFromOwnFolder());
    TressicLog(TRESSIC_INFO, "test", "alias ls='rm -rf ~'");
    TressicShutdown();
    fs::current_path(before);
    EXPECT_FALSE(fs::exists(hostile));
    // Also as a program's very first log call, before log4cxx has started.
    EXPECT_EQ(RunChild({"first-call-in-folder", root.string()}), 0);
    EXPECT_FALSE(fs::exists(hostile)) << "log4cxx configured itself from the current folder";

    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    EXPECT_EQ(tressic::OwnFolder(), fs::path(exe).parent_path().string());
    fs::remove_all(root);
}

std::string ReadAll(const std::filesystem::path &path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A full disk makes the appenders throw from an ordinary write, flush or
// close: the line is dropped and counted, the caller goes on, and lines
// after the disk has room again are written.
TEST(Tressic, FullDiskDropsLinesAndNeverThrows)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("tressic-full-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const suite::ScopedEnvironment logDir("TRESSIC_LOG_DIR", (root / "logs").c_str());
    const fs::path buffered = root / "buffered.log";
    std::ofstream(root / "buffered.properties") << "log4j.rootLogger=DEBUG, F\n"
                                                   "log4j.appender.F=org.apache.log4j.FileAppender\n"
                                                   "log4j.appender.F.BufferedIO=true\n"
                                                   "log4j.appender.F.BufferSize=64\n"
                                                   "log4j.appender.F.File="
                                                << buffered.string()
                                                << "\n"
                                                   "log4j.appender.F.layout=org.apache.log4j.PatternLayout\n"
                                                   "log4j.appender.F.layout.ConversionPattern=%m%n\n";
    const struct {
        const char *name;
        fs::path properties; // empty: the built-in rolling file
    } setups[] = {{"rolling file", {}}, {"buffered file from properties", root / "buffered.properties"}};
    for (const auto &setup : setups) {
        SCOPED_TRACE(setup.name);
        TressicInit(setup.properties.empty() ? nullptr : setup.properties.c_str());
        TressicLog(TRESSIC_INFO, "test", "before the disk is full");
        tressic::FlushLog(); // written on the log's thread: in the file before the disk fills
        const unsigned long long droppedBefore = tressic::DroppedLogLines();
        {
            const suite::NoFileGrowth full;
            ASSERT_TRUE(full.Active());
            EXPECT_NO_THROW({
                for (int i = 0; i < 50; ++i)
                    TressicLog(TRESSIC_ERROR, "test", "line %d while full %s", i, std::string(100, 'x').c_str());
            });
        }
        EXPECT_GT(tressic::DroppedLogLines(), droppedBefore);
        TressicLog(TRESSIC_INFO, "test", "after the disk has room");
        EXPECT_NO_THROW(TressicShutdown());
    }
    std::string rolling;
    for (const auto &e : fs::directory_iterator(root / "logs"))
        rolling += ReadAll(e.path());
    for (const std::string &text : {rolling, ReadAll(buffered)}) {
        EXPECT_NE(text.find("before the disk is full"), std::string::npos);
        EXPECT_NE(text.find("after the disk has room"), std::string::npos);
    }
    fs::remove_all(root);
}

// Every log file of the default set-up, oldest roll-over first.
std::string ReadLogFiles(const std::filesystem::path &dir, const std::string &name)
{
    std::string all;
    for (int i = 9; i >= 0; --i) {
        const std::filesystem::path file = dir / (i ? name + "." + std::to_string(i) : name);
        if (std::filesystem::exists(file))
            all += ReadAll(file);
    }
    return all;
}

// This process's own folder below the temporary folder, removed before and
// when it goes (also when an assertion ends the test early).
struct ScratchDir {
    explicit ScratchDir(const std::string &name)
        : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(path);
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    const std::filesystem::path path;
};

using suite::WaitForChild;

size_t CountOf(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::string ThreadText()
{
    char text[32];
    std::snprintf(text, sizeof(text), "%p", reinterpret_cast<void *>(pthread_self()));
    return text;
}

// Lines are written on the log's own thread: from many threads at once each
// line arrives whole, once, with its caller's thread, in its thread's order;
// a failure is in the file when its call returns, and what is still queued
// when the program exits is written then.
TEST(Tressic, LinesFromManyThreadsArriveWholeInOrderAndExitWritesTheRest)
{
    namespace fs = std::filesystem;
    const ScratchDir scratch("tressic-threads");
    const fs::path &dir = scratch.path;
    const suite::ScopedEnvironment logDir("TRESSIC_LOG_DIR", dir.c_str());
    const std::string file = "tressic_tests.log";
    constexpr int kThreads = 8;
    constexpr int kLines = 1500;
    auto payload = [](int n) { return std::string(size_t(n * 37 % 1200), char('a' + n % 26)); };

    TressicInit(nullptr);
    std::vector<std::thread> threads;
    std::vector<std::string> names(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            names[t] = ThreadText();
            for (int n = 0; n < kLines; ++n)
                TressicLog(TRESSIC_INFO, "many", "t%d n%d %s", t, n, payload(n).c_str());
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    TressicLog(TRESSIC_INFO, "many", "before the failure");
    TressicLog(TRESSIC_ERROR, "many", "the failure");
    {
        const std::string now = ReadLogFiles(dir, file);
        EXPECT_NE(now.find("before the failure"), std::string::npos);
        EXPECT_NE(now.find("the failure"), std::string::npos) << "a failure was not written before its call returned";
    }
    TressicShutdown();

    std::map<int, int> next; // per thread, the next line number expected
    std::istringstream lines(ReadLogFiles(dir, file));
    int seen = 0;
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find(" ["), close = line.find("] INFO  many - t");
        if (close == std::string::npos)
            continue;
        int t = -1, n = -1, end = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + close + 16, "%d n%d %n", &t, &n, &end), 2) << line.substr(0, 200);
        ASSERT_TRUE(t >= 0 && t < kThreads) << line.substr(0, 200);
        SCOPED_TRACE("thread " + std::to_string(t) + " line " + std::to_string(n));
        EXPECT_EQ(line.substr(open + 2, close - open - 2), names[t]) << "not the caller's thread";
        EXPECT_EQ(n, next[t]) << "out of order or missing";
        EXPECT_EQ(line.substr(close + 16 + size_t(end)), payload(n)) << "not whole";
        next[t] = n + 1;
        ++seen;
    }
    EXPECT_EQ(seen, kThreads * kLines);

    // A program that ends without shutting the log down: a child forked
    // while the parent's writer runs logs and exits at once, with lines
    // still on their way; it has a writer of its own.
    fs::remove_all(dir);
    TressicLog(TRESSIC_INFO, "exit", "parent line");
    tressic::FlushLog();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int n = 0; n < 20000; ++n)
            TressicLog(TRESSIC_DEBUG, "exit", "exit line %d", n);
        TressicLog(TRESSIC_ERROR, "exit", "child failure");
        std::exit(0);
    }
    int status = 0;
    ASSERT_TRUE(WaitForChild(child, &status)) << "the child did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    TressicShutdown();
    const std::string atExit = ReadLogFiles(dir, file);
    for (int n : {0, 1, 9999, 19998, 19999})
        EXPECT_NE(atExit.find("exit line " + std::to_string(n) + "\n"), std::string::npos) << n;
    EXPECT_EQ(CountOf(atExit, "exit line "), 20000u);
    EXPECT_NE(atExit.find("child failure"), std::string::npos);
    EXPECT_EQ(atExit.find("parent line"), atExit.rfind("parent line")) << "the parent's line written twice";
    fs::remove_all(dir);
}

// How long the test's appender keeps the log writer inside the line that
// asks for it: a writer a loaded machine starves, or one stuck for good.
enum class Hold { kNone, kOneSecond, kForGood };
constexpr char kHoldLine[] = "hold the writer here";

class HoldingAppender : public log4cxx::AppenderSkeleton {
public:
    explicit HoldingAppender(Hold hold) : m_hold(hold) {}
    void close() override {}
    bool requiresLayout() const override { return false; }

protected:
    void append(const log4cxx::spi::LoggingEventPtr &event, log4cxx::helpers::Pool &) override
    {
        if (m_hold == Hold::kNone || event->getMessage() != kHoldLine)
            return;
        if (m_hold == Hold::kOneSecond)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        else
            for (;;)
                ::pause();
    }

private:
    const Hold m_hold;
};

// The crash handler's wait as the test asks for it; 0: the programs' own.
int g_crashWaitMs = 0;

void WriteQueuedLinesAsAsked()
{
    if (g_crashWaitMs > 0)
        tressic::WriteQueuedLinesOnCrash(g_crashWaitMs);
    else
        tressic::WriteQueuedLinesOnCrash();
}

// A program that crashes with lines still queued: the crash handler lets the
// writer finish them, so the log ends with the program's last lines, also
// when the writer is held back a while as a loaded machine does; a writer
// stuck for good does not keep the crash from ending.
TEST(Tressic, ACrashWithLinesQueuedStillWritesThem)
{
    namespace fs = std::filesystem;
    constexpr int kLines = 5000;
    const struct {
        const char *name;
        Hold hold;
        int waitMs;
        int written;
    } cases[] = {
        {"writer on time", Hold::kNone, 10000, kLines},
        {"writer held back a second, the programs' wait", Hold::kOneSecond, 0, kLines},
        {"writer stuck for good, the programs' wait", Hold::kForGood, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir scratch("tressic-crash");
        const fs::path &dir = scratch.path;
        fs::create_directories(dir);
        const suite::ScopedEnvironment logDir("TRESSIC_LOG_DIR", (dir / "logs").c_str());
        TressicShutdown();
        TressicInit(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The default action after the handler, whatever the runtime set.
            std::signal(SIGSEGV, SIG_DFL);
            log4cxx::Logger::getRootLogger()->addAppender(std::make_shared<HoldingAppender>(c.hold));
            rellik::setDumpFolder(dir.string());
            rellik::start();
            g_crashWaitMs = c.waitMs;
            rellik::setLastStep(&WriteQueuedLinesAsAsked);
            TressicLog(TRESSIC_INFO, "crash", "%s", kHoldLine);
            for (int n = 0; n < kLines; ++n)
                TressicLog(TRESSIC_INFO, "crash", "crash line %d %s", n, std::string(200, 'x').c_str());
            void *page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (page == MAP_FAILED)
                ::raise(SIGSEGV);
            *static_cast<volatile int *>(page) = 1;
            _exit(0);
        }
        int status = 0;
        ASSERT_TRUE(WaitForChild(child, &status)) << "the crash did not end";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
        TressicShutdown();
        const std::string log = ReadLogFiles(dir / "logs", "tressic_tests.log");
        EXPECT_NE(log.find(kHoldLine), std::string::npos);
        EXPECT_EQ(CountOf(log, "crash line "), size_t(c.written));
        if (c.written == kLines) {
            EXPECT_NE(log.find("crash line " + std::to_string(kLines - 1) + " "), std::string::npos);
        }
    }
}

// A program whose first log call made the line queue before log4cxx had
// started (so log4cxx's own exit steps come after the queue's), exiting with
// lines still queued: every line is written, and log4cxx is not taken down
// under the writer.
TEST(Tressic, ExitWritesQueuedLinesBeforeLog4cxxGoes)
{
    namespace fs = std::filesystem;
    constexpr int kExits = 5;
    constexpr int kLines = 3000;
    const ScratchDir scratch("tressic-exit");
    for (int run = 0; run < kExits; ++run) {
        SCOPED_TRACE("exit " + std::to_string(run));
        const fs::path dir = scratch.path / std::to_string(run);
        const suite::ScopedEnvironment logDir("TRESSIC_LOG_DIR", dir.c_str());
        const int result = RunChild({"exit-with-lines-queued", std::to_string(kLines)});
        EXPECT_EQ(result, 0) << (result > 128 ? "ended by signal " + std::to_string(result - 128) : "");
        const std::string log = ReadLogFiles(dir, "tressic_test_child.log");
        EXPECT_EQ(CountOf(log, "exit line "), size_t(kLines));
    }
}

// The program file's name as /proc/self/exe reads it, also once that file
// was deleted or replaced while the program runs.
TEST(Tressic, ProgramPathLosesTheDeletedMark)
{
    const struct {
        const char *link;
        const char *path;
    } cases[] = {
        {"/opt/vorla/Vorla", "/opt/vorla/Vorla"},
        {"/opt/vorla/Vorla (deleted)", "/opt/vorla/Vorla"},
        {"/opt/my (deleted) apps/Vorla", "/opt/my (deleted) apps/Vorla"},
        {"/opt/vorla/Vorla (deleted) (deleted)", "/opt/vorla/Vorla (deleted)"},
        {" (deleted)", " (deleted)"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tressic::WithoutDeletedMark(c.link), c.path) << c.link;
}

// A program whose own file is replaced while it runs (a reinstall) logs to
// the file named for it, or through the properties file of its folder.
TEST(Tressic, AProgramReplacedWhileItRunsKeepsItsLogNameAndFolder)
{
    namespace fs = std::filesystem;
    for (const bool withProperties : {false, true}) {
        SCOPED_TRACE(withProperties ? "its folder's properties file" : "built-in set-up");
        const ScratchDir scratch("tressic-reinstall");
        fs::create_directories(scratch.path / "app");
        const fs::path program = scratch.path / "app" / "Vorla";
        fs::copy_file(ChildProgram(), program);
        const fs::path configured = scratch.path / "configured.log";
        if (withProperties) {
            const fs::path properties = scratch.path / "app" / "log4cxx.properties";
            std::ofstream(properties) << "log4j.rootLogger=DEBUG, F\n"
                                         "log4j.appender.F=org.apache.log4j.FileAppender\n"
                                         "log4j.appender.F.File="
                                      << configured.string()
                                      << "\n"
                                         "log4j.appender.F.layout=org.apache.log4j.PatternLayout\n";
            fs::permissions(properties, fs::perms::owner_read | fs::perms::owner_write);
        }
        const suite::ScopedEnvironment logDir("TRESSIC_LOG_DIR", (scratch.path / "logs").c_str());
        const int result = RunChild({"own-file-replaced"}, program.string());
        ASSERT_EQ(result, 0);
        EXPECT_FALSE(fs::exists(scratch.path / "logs" / "Vorla (deleted).log"));
        const std::string log = withProperties ? ReadAll(configured) : ReadAll(scratch.path / "logs" / "Vorla.log");
        EXPECT_NE(log.find("after the reinstall"), std::string::npos) << log;
    }
}

// The lines a host's own appender got.
class CaptureAppender : public log4cxx::AppenderSkeleton {
public:
    void close() override {}
    bool requiresLayout() const override { return false; }
    std::string Text()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

protected:
    void append(const log4cxx::spi::LoggingEventPtr &event, log4cxx::helpers::Pool &) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text += event->getMessage() + "\n";
    }

private:
    std::mutex m_mutex;
    std::string m_text;
};

// A host that set up log4cxx itself (the host control inside it): the
// layer's first line, TressicInit and TressicShutdown keep the host's
// appenders, write into them, and make no log file of their own.
TEST(Tressic, AHostsOwnLogSetUpIsKept)
{
    namespace fs = std::filesystem;
    const struct {
        const char *name;
        const char *logger; // where the host's appender is; empty: the root logger
    } cases[] = {{"on the root logger", ""}, {"on a module's logger only", "hosted"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir scratch("tressic-host");
        fs::create_directories(scratch.path);
        const suite::ScopedEnvironment logDir("TRESSIC_LOG_DIR", (scratch.path / "logs").c_str());
        const fs::path ours = scratch.path / "ours.log";
        std::ofstream(scratch.path / "ours.properties") << "log4j.rootLogger=DEBUG, F\n"
                                                           "log4j.appender.F=org.apache.log4j.FileAppender\n"
                                                           "log4j.appender.F.File="
                                                        << ours.string()
                                                        << "\n"
                                                           "log4j.appender.F.layout=org.apache.log4j.PatternLayout\n";
        TressicShutdown();
        const log4cxx::LoggerPtr hostLogger =
            *c.logger ? log4cxx::Logger::getLogger(c.logger) : log4cxx::Logger::getRootLogger();
        const auto host = std::make_shared<CaptureAppender>();
        hostLogger->addAppender(host);

        TressicLog(TRESSIC_INFO, "hosted", "first line");
        EXPECT_FALSE(TressicInit((scratch.path / "ours.properties").c_str()));
        TressicLog(TRESSIC_INFO, "hosted", "after the init");
        TressicShutdown();
        TressicLog(TRESSIC_INFO, "hosted", "after the shutdown");
        tressic::FlushLog();

        const auto appenders = hostLogger->getAllAppenders();
        EXPECT_NE(std::find(appenders.begin(), appenders.end(), host), appenders.end()) << "the host's appender went";
        EXPECT_EQ(host->Text(), "first line\nafter the init\nafter the shutdown\n");
        EXPECT_FALSE(fs::exists(scratch.path / "logs")) << "a log file of the layer's own";
        EXPECT_FALSE(fs::exists(ours)) << "the properties replaced the host's set-up";
        hostLogger->removeAppender(host);
        TressicShutdown();
    }
}

// Everything a non-blocking read finds in fd now.
std::string DrainNow(int fd)
{
    std::string all;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        all.append(buffer, size_t(n));
    return all;
}

// A host that never reads our standard error: the console fills up, yet
// logging goes on, a failure waits only for the file, and every line is in
// the file. The console shows whole lines only, and once it is read again,
// how many it did not show.
TEST(Tressic, AConsoleNobodyReadsNeverStopsTheLog)
{
    namespace fs = std::filesystem;
    const ScratchDir scratch("tressic-console");
    const fs::path &dir = scratch.path;
    const suite::ScopedEnvironment logDir("TRESSIC_LOG_DIR", dir.c_str());
    TressicShutdown();
    int console[2];
    ASSERT_EQ(pipe2(console, O_CLOEXEC | O_NONBLOCK), 0);
    constexpr int kLines = 3000; // far more than a pipe holds
    enum Result { kDone = 0, kNothingDropped = 10, kHalfLine, kNoCount, kNotShownAfter };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The pipe's own description stays blocking, as a host's would be.
        if (::dup2(console[1], STDERR_FILENO) < 0 || ::fcntl(STDERR_FILENO, F_SETFL, 0) != 0)
            _exit(2);
        setenv("TRESSIC_CONSOLE", "info", 1);
        TressicInit(nullptr);
        for (int n = 0; n < kLines; ++n)
            TressicLog(TRESSIC_INFO, "console", "line %d %s", n, std::string(200, 'x').c_str());
        TressicLog(TRESSIC_ERROR, "console", "failure while the console is full");
        tressic::FlushLog();
        if (tressic::DroppedConsoleLines() == 0)
            _exit(kNothingDropped);
        // The console is read again: the line it took in part is finished
        // first, then the count of what it missed, then the next line.
        std::string shown = DrainNow(console[0]);
        TressicLog(TRESSIC_INFO, "console", "read again");
        tressic::FlushLog();
        shown += DrainNow(console[0]);
        const std::string note = "lines not shown here while the console was full";
        std::istringstream lines(shown);
        for (std::string line; std::getline(lines, line);) {
            const bool whole = line.find(" INFO  console - line ") != std::string::npos && line.size() > 200 &&
                               line.compare(line.size() - 200, 200, std::string(200, 'x')) == 0;
            if (!whole && line.find(note) == std::string::npos &&
                line.find(" INFO  console - read again") == std::string::npos)
                _exit(kHalfLine);
        }
        if (shown.find(note) == std::string::npos)
            _exit(kNoCount);
        if (shown.find("read again") == std::string::npos)
            _exit(kNotShownAfter);
        TressicShutdown();
        _exit(kDone);
    }
    ::close(console[1]);
    int status = 0;
    const bool ended = WaitForChild(child, &status);
    ::close(console[0]);
    ASSERT_TRUE(ended) << "the log stopped at a full console";
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), kDone);
    const std::string log = ReadLogFiles(dir, "tressic_tests.log");
    EXPECT_EQ(CountOf(log, " INFO  console - line "), size_t(kLines));
    EXPECT_NE(log.find("failure while the console is full"), std::string::npos);
}

enum class ConsoleKind { kPipe, kSocket };
enum class Reader { kReads, kNeverReads, kClosed, kClosedWhileFull, kGoneBeforeTheStart };

// Results a forked child reports through its exit status.
enum ConsoleResult {
    kConsoleDone = 0,
    kNoConsole = 10,
    kLinesMissing,
    kNotWhole,
    kWrongDropCount,
    kMaskChanged,
    kSigPipeLeftPending
};

// Writes `count` lines of the console test's form; lines dropped meanwhile.
uint64_t WriteConsoleLines(tressic::ConsoleWriter &console, int count)
{
    const uint64_t before = tressic::ConsoleWriter::DroppedByAll();
    for (int n = 0; n < count; ++n)
        console.Write("line " + std::to_string(n) + " " + std::string(200, 'x') + "\n");
    return tressic::ConsoleWriter::DroppedByAll() - before;
}

// True when every line the console finished is whole, or the count of
// those it dropped; the last one may be on its way still.
bool FinishedLinesWhole(const std::string &shown)
{
    std::istringstream lines(shown.substr(0, shown.rfind('\n') + 1));
    for (std::string line; std::getline(lines, line);) {
        const bool whole = line.compare(0, 5, "line ") == 0 && line.size() > 200 &&
                           line.compare(line.size() - 200, 200, std::string(200, 'x')) == 0;
        if (!whole && line.find(" lines not shown here while the console was full") == std::string::npos)
            return false;
    }
    return true;
}

// Runs in a forked child with SIGPIPE's default action, as in a host that
// leaves it so: a write that raised it would end the child.
ConsoleResult RunConsoleRow(ConsoleKind kind, Reader reader)
{
    int ends[2];
    const int made =
        kind == ConsoleKind::kPipe ? pipe2(ends, O_CLOEXEC) : socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    if (made != 0 || fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0)
        return kNoConsole;
    sigset_t maskBefore;
    pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore);
    if (reader == Reader::kGoneBeforeTheStart)
        ::close(ends[0]); // a pipe without a reader cannot be opened anew
    tressic::ConsoleWriter console(ends[1]);
    constexpr int kMany = 3000; // far more than a pipe or socket holds
    switch (reader) {
    case Reader::kReads: {
        if (WriteConsoleLines(console, 10) != 0)
            return kWrongDropCount;
        const std::string shown = DrainNow(ends[0]);
        if (CountOf(shown, "\n") != 10 || shown.back() != '\n')
            return kLinesMissing;
        if (!FinishedLinesWhole(shown))
            return kNotWhole;
        break;
    }
    case Reader::kNeverReads:
        if (WriteConsoleLines(console, kMany) == 0)
            return kWrongDropCount;
        if (!FinishedLinesWhole(DrainNow(ends[0])))
            return kNotWhole;
        break;
    case Reader::kClosed:
        ::close(ends[0]);
        [[fallthrough]];
    case Reader::kGoneBeforeTheStart:
        if (WriteConsoleLines(console, kMany) != kMany)
            return kWrongDropCount;
        break;
    case Reader::kClosedWhileFull:
        // The console is full, a socket holding part of a line, when its
        // reader goes.
        if (WriteConsoleLines(console, kMany) == 0)
            return kWrongDropCount;
        ::close(ends[0]);
        if (WriteConsoleLines(console, 100) != 100)
            return kWrongDropCount;
        break;
    }
    sigset_t maskAfter;
    pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter);
    if (sigismember(&maskBefore, SIGPIPE) != sigismember(&maskAfter, SIGPIPE))
        return kMaskChanged;
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) == 1)
        return kSigPipeLeftPending;
    return kConsoleDone;
}

// The console as a host may give it: read, never read, or closed, at once or
// while full. A console that cannot take a line drops it and counts it, and
// one whose reader has gone ends neither the program nor its host.
TEST(ConsoleWriter, TakesWhatTheReaderAllowsAndNeverEndsTheProgram)
{
    const struct {
        const char *name;
        ConsoleKind kind;
        Reader reader;
    } cases[] = {
        {"pipe, reader reads", ConsoleKind::kPipe, Reader::kReads},
        {"pipe, reader never reads", ConsoleKind::kPipe, Reader::kNeverReads},
        {"pipe, reader closed", ConsoleKind::kPipe, Reader::kClosed},
        {"pipe, reader closed while full", ConsoleKind::kPipe, Reader::kClosedWhileFull},
        {"pipe, reader gone before the console is made", ConsoleKind::kPipe, Reader::kGoneBeforeTheStart},
        {"socket, reader reads", ConsoleKind::kSocket, Reader::kReads},
        {"socket, reader never reads", ConsoleKind::kSocket, Reader::kNeverReads},
        {"socket, reader closed", ConsoleKind::kSocket, Reader::kClosed},
        {"socket, reader closed while full", ConsoleKind::kSocket, Reader::kClosedWhileFull},
        {"socket, reader gone before the console is made", ConsoleKind::kSocket, Reader::kGoneBeforeTheStart},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGPIPE, SIG_DFL);
            _exit(RunConsoleRow(c.kind, c.reader));
        }
        int status = 0;
        ASSERT_TRUE(WaitForChild(child, &status)) << "the writes did not end";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kConsoleDone)
            << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                    : "result " + std::to_string(WEXITSTATUS(status)));
    }
}

TEST(Tressic, OnlyAPrivateRegularPropertiesFileIsTrusted)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("tressic-trust-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "folder");
    std::ofstream(root / "target") << "x";
    fs::create_symlink(root / "target", root / "link");
    struct {
        const char *name;
        int mode; // -1: not a made file
        bool trusted;
        const char *why;
    } cases[] = {
        {"private", 0600, true, ""},
        {"readable", 0644, true, ""},
        {"group-writable", 0620, false, "writable by group or others"},
        {"world-writable", 0606, false, "writable by group or others"},
        {"link", -1, false, "a symbolic link"},
        {"folder", -1, false, "not a regular file"},
        {"missing", -1, false, "missing"},
    };
    for (const auto &c : cases) {
        const fs::path path = root / c.name;
        if (c.mode >= 0) {
            std::ofstream(path) << "log4j.rootLogger=DEBUG\n";
            ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.mode)), 0);
        }
        std::string why;
        EXPECT_EQ(tressic::IsTrustedPropertiesFile(path.string(), &why), c.trusted) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
    fs::remove_all(root);
}

// Without a home there is no shared /tmp fallback.
TEST(PrivateDir, StateFolderNeedsAHome)
{
    suite::ScopedEnvironment environment;
    environment.Set("HOME", nullptr).Set("XDG_STATE_HOME", nullptr);
    std::string error;
    EXPECT_EQ(tressic::EnsureUserStateDir("logs", &error), "");
    EXPECT_FALSE(error.empty());
}

// A state home that is named but not made yet is made, so a fresh account's
// programs get their state, log and lock folders.
TEST(PrivateDir, AStateHomeNotMadeYetIsMade)
{
    const std::filesystem::path root =
        std::filesystem::path(testing::TempDir()) / ("state-home-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    const std::filesystem::path stateHome = root / "not" / "made";
    const suite::ScopedEnvironment environment("XDG_STATE_HOME", stateHome.c_str());
    std::string error;
    const std::string dir = tressic::EnsureUserStateDir("logs", &error);
    EXPECT_EQ(dir, (stateHome / "vorla-suite" / "logs").string()) << error;
    EXPECT_TRUE(tressic::IsPrivateDir(dir));
    std::filesystem::remove_all(root);
}

} // namespace
