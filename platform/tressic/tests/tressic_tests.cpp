#include "tressic/Tressic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct MaskCase {
    const char *input;
    const char *expected;
};

class MaskSecretsTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskSecretsTest, MasksOnlySecretValues)
{
    EXPECT_EQ(tressic::MaskSecrets(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MaskSecretsTest,
    ::testing::Values(
        MaskCase{"", ""},
        MaskCase{"plain text", "plain text"},
        MaskCase{R"({"appKey":"abc123","strDeviceSerial":"D1"})", R"({"appKey":"***","strDeviceSerial":"D1"})"},
        MaskCase{R"({"quvexToken" : "t.x.y", "n":1})", R"({"quvexToken" : "***", "n":1})"},
        MaskCase{R"({"accessToken":"a\"b","x":2})", R"({"accessToken":"***","x":2})"},
        MaskCase{R"({"pwd":12345,"a":1})", R"({"pwd":***,"a":1})"},
        MaskCase{R"({"key":"cb-1"})", R"({"key":"cb-1"})"},
        MaskCase{R"({"funcName":"Init","arguments":"{\"appKey\":\"k1\",\"iChannelNo\":1}"})",
                 R"({"funcName":"Init","arguments":"{\"appKey\":\"***\",\"iChannelNo\":1}"})"},
        MaskCase{"url?serial=D1&accessToken=abc&x=1", "url?serial=D1&accessToken=***&x=1"},
        MaskCase{"Authorization: Bearer abc\nHost: h", "Authorization: ***\nHost: h"},
        MaskCase{"verifyCode=ABCDEF", "verifyCode=***"},
        MaskCase{R"({"iKeyFrame":1})", R"({"iKeyFrame":1})"},
        MaskCase{R"({"secret":")", R"({"secret":")"},
        MaskCase{R"({"securityToken":"unterminated)", R"({"securityToken":"***)"}));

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
    setenv("TRESSIC_LOG_DIR", dir.c_str(), 1);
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
                            "log4j.appender.F.File=" << custom.string() << "\n"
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

} // namespace
