// FFmpeg reached through the stubs: calls of every kind of signature land in
// the real functions with their arguments intact, and missing libraries are
// reported, not crashed on.
#include "avlazy/AvLazy.h"

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libavutil/rational.h>
#include <libavutil/version.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(AvLazy, CallsReachTheRealFunctionsWithTheirArguments)
{
    // Loads on its own at the first call.
    EXPECT_NE(av_version_info(), nullptr);
    EXPECT_TRUE(avlazy::Load().empty());
    EXPECT_TRUE(avlazy::Loaded());

    // Integers and a pointer; structures by value; a double.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    EXPECT_EQ(av_strerror(AVERROR(ENOMEM), text, sizeof text), 0);
    EXPECT_NE(std::string(text).find("memory"), std::string::npos) << text;
    EXPECT_EQ(av_rescale_q(90000, AVRational{1, 90000}, AVRational{1, 1000}), 1000);
    const AVRational q = av_d2q(0.75, 100);
    EXPECT_EQ(q.num, 3);
    EXPECT_EQ(q.den, 4);
    // Variadic, with vector-register arguments among the others.
    char formatted[64] = "x=";
    av_strlcatf(formatted, sizeof formatted, "%d %.2f %s %.1f", 7, 2.5, "ok", -1.0);
    EXPECT_STREQ(formatted, "x=7 2.50 ok -1.0");
    // Several libraries, state that persists between calls.
    AVDictionary *dict = nullptr;
    ASSERT_EQ(av_dict_set(&dict, "key", "value", 0), 0);
    const AVDictionaryEntry *e = av_dict_get(dict, "key", nullptr, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->value, "value");
    av_dict_free(&dict);
    EXPECT_EQ(dict, nullptr);
    EXPECT_NE(avcodec_find_decoder(AV_CODEC_ID_H264), nullptr);
    EXPECT_EQ(avcodec_version() >> 16, unsigned(LIBAVCODEC_VERSION_MAJOR));
    EXPECT_EQ(avformat_version() >> 16, unsigned(LIBAVFORMAT_VERSION_MAJOR));
    EXPECT_EQ(swscale_version() >> 16, unsigned(LIBSWSCALE_VERSION_MAJOR));
}

TEST(AvLazyDeathTest, MissingLibrariesAreNamedAndACallStopsWithTheReason)
{
    if (!avlazy::Lazy())
        GTEST_SKIP() << "FFmpeg is linked in this build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Load reports, and keeps reporting, what is missing.
    EXPECT_EXIT(
        {
            avlazy::UseLibrariesForTest({"libavlazy-missing.so.0"});
            const std::string error = avlazy::Load();
            const bool named = error.find("libavlazy-missing.so.0") != std::string::npos &&
                               error.find("could not be loaded") != std::string::npos;
            std::exit(named && avlazy::Load() == error && !avlazy::Loaded() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // A call that goes ahead anyway ends the process naming the function.
    EXPECT_DEATH(
        {
            avlazy::UseLibrariesForTest({"libavlazy-missing.so.0"});
            av_version_info();
        },
        "FFmpeg function av_version_info is unavailable: FFmpeg library libavlazy-missing.so.0 could not be loaded");
}

} // namespace
