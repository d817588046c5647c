/*
 * Checks the CParamParse helpers for a device's XML image and PTZ settings. They build request
 * bodies, URLs and HTTP header lines, and read the XML answers back. Bodies are compared against
 * exact text, including the XML declaration, four-space indents and the trailing newline, so any
 * formatting change fails here. The answer readers are fed well-formed, namespaced, prefixed,
 * misnamed, unclosed and non-XML texts, which fixes exactly which shapes count as success.
 */
#include "CParamParse.h"

#include <gtest/gtest.h>

// The two bodies differ only in the enabled text, "true" or "false".
TEST(DeviceXml, CorridorBodyIsExact)
{
    EXPECT_EQ(CParamParse::BuildCorridorXml(true).toStdString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                                 "<corridor>\n"
                                                                 "    <enabled>true</enabled>\n"
                                                                 "</corridor>\n");
    EXPECT_EQ(CParamParse::BuildCorridorXml(false).toStdString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                                  "<corridor>\n"
                                                                  "    <enabled>false</enabled>\n"
                                                                  "</corridor>\n");
}

// The four coordinates are written verbatim, with no reordering or clamping of the corners.
// strChannelId and bDirect do not appear in the body.
TEST(DeviceXml, Position3DBodyKeepsCornersAsGiven)
{
    stPointFrame rect;
    rect.strChannelId = "ignored";
    rect.iStartX = 120;
    rect.iStartY = 80;
    rect.iEndX = 40;
    rect.iEndY = -200;
    rect.bDirect = false;
    EXPECT_EQ(CParamParse::BuildPosition3DXml(rect).toStdString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                                   "<Position3D>\n"
                                                                   "    <StartPoint>\n"
                                                                   "        <positionX>120</positionX>\n"
                                                                   "        <positionY>80</positionY>\n"
                                                                   "    </StartPoint>\n"
                                                                   "    <EndPoint>\n"
                                                                   "        <positionX>40</positionX>\n"
                                                                   "        <positionY>-200</positionY>\n"
                                                                   "    </EndPoint>\n"
                                                                   "</Position3D>\n");
}

// Each URL is the base plus a fixed path with the channel number inserted. The bool for position3D
// chooses between the direct PTZCtrl path (true) and the ContentMgmt proxy path (false).
TEST(DeviceXml, AddressesAndHeaders)
{
    const QString base = "https://plat.example/api/velloran";
    EXPECT_EQ(CParamParse::BuildCapabilitiesUrl(base, 3), base + "/TOVEK/Image/channels/3/capabilities");
    EXPECT_EQ(CParamParse::BuildCorridorUrl(base, 3), base + "/TOVEK/Image/channels/3/corridor");
    EXPECT_EQ(CParamParse::BuildPosition3DUrl(base, 2, true), base + "/TOVEK/PTZCtrl/channels/2/position3D");
    EXPECT_EQ(CParamParse::BuildPosition3DUrl(base, 2, false),
              base + "/TOVEK/ContentMgmt/PTZCtrlProxy/channels/2/position3D");

    // Headers come out in this order, as "name:value" strings with no space after the colon.
    std::vector<std::string> headers;
    ASSERT_TRUE(CParamParse::BuildDeviceXmlHeaders("tok", "D12345", headers));
    EXPECT_EQ(headers, (std::vector<std::string>{"QVO-AccessToken:tok", "QVO-DeviceSerial:D12345",
                                                 "Content-Type:application/xml"}));

    // A serial or token that would end the header line and add its own.
    for (const char *bad : {"D1\r\nX-Evil: 1", "D1\n", "D1\t", "D1\x7f"}) {
        SCOPED_TRACE(bad);
        // Seeding the vector with "stale" shows that a rejected value clears it rather than
        // leaving old lines behind.
        headers = {"stale"};
        EXPECT_FALSE(CParamParse::BuildDeviceXmlHeaders("tok", bad, headers));
        EXPECT_TRUE(headers.empty());
        // The same control characters are refused when they appear in the token.
        EXPECT_FALSE(CParamParse::BuildDeviceXmlHeaders(bad, "D1", headers));
    }
    // A C1 control character (U+0085) in the serial is refused as well, not only ASCII controls.
    EXPECT_FALSE(CParamParse::BuildDeviceXmlHeaders("tok", QString("D1") + QChar(0x85), headers));
}

// Both response readers must agree on every case. The root must be an unprefixed ResponseStatus,
// matched case-sensitively, with a statusCode child whose trimmed text is 0. An XML declaration,
// attributes, extra children and a default namespace are allowed. A prefixed root, a missing,
// non-zero or non-numeric code, unclosed XML, JSON and empty text are refused.
TEST(DeviceXml, StatusAnswers)
{
    struct Case {
        const char *answer;
        bool accepted;
    } cases[] = {
        {"<ResponseStatus><statusCode>0</statusCode></ResponseStatus>", true},
        {"<?xml version=\"1.0\"?><ResponseStatus version=\"2.0\"><requestURL>/x</requestURL>"
         "<statusCode> 0 </statusCode></ResponseStatus>",
         true},
        {"<ResponseStatus xmlns=\"http://www.example.com/ver20/XMLSchema\"><statusCode>0</statusCode></ResponseStatus>",
         true},
        {"<ResponseStatus><statusCode>1</statusCode></ResponseStatus>", false},
        {"<ResponseStatus><statusCode>4</statusCode></ResponseStatus>", false},
        {"<ResponseStatus><statusCode>OK</statusCode></ResponseStatus>", false},
        {"<ResponseStatus><statusCode></statusCode></ResponseStatus>", false},
        {"<ResponseStatus><subStatusCode>0</subStatusCode></ResponseStatus>", false},
        {"<responseStatus><statusCode>0</statusCode></responseStatus>", false},
        {"<Other><statusCode>0</statusCode></Other>", false},
        {"<a:ResponseStatus xmlns:a=\"urn:x\"><a:statusCode>0</a:statusCode></a:ResponseStatus>", false},
        {"<ResponseStatus><statusCode>0</statusCode>", false},
        {"{\"statusCode\":0}", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(CParamParse::ParseCorridorResponse(c.answer), c.accepted);
        EXPECT_EQ(CParamParse::ParsePosition3DResponse(c.answer), c.accepted);
    }
}

// Only lowercase "true" counts, after surrounding whitespace is trimmed. "TRUE", "untrue",
// "true1", text directly in corridor, an unclosed root and empty input all read as off. The
// "other" case shows the first child's name is not checked.
TEST(DeviceXml, CorridorState)
{
    struct Case {
        const char *answer;
        bool on;
    } cases[] = {
        {"<corridor><enabled>true</enabled></corridor>", true},
        {"<corridor><enabled>\n  true\n</enabled></corridor>", true},
        {"<corridor xmlns=\"http://www.example.com/ver20/XMLSchema\" "
         "version=\"2.0\"><enabled>true</enabled></corridor>",
         true},
        {"<corridor><other>true</other><enabled>false</enabled></corridor>", true}, // the first child counts
        {"<corridor><enabled>TRUE</enabled></corridor>", false},
        {"<corridor><enabled>false</enabled></corridor>", false},
        {"<corridor><enabled>untrue</enabled></corridor>", false},
        {"<corridor><enabled>true1</enabled></corridor>", false},
        {"<corridor>true</corridor>", false},
        {"<corridor><enabled>true</enabled>", false},
        {"true", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(CParamParse::ParseCorridorXml(c.answer), c.on);
    }
}

// Support is reported only for a direct child named exactly "corridor" of an ImageChannel root. A
// default namespace or a prefix on that child is accepted. A corridor nested deeper, a differently
// cased one, a corridor root, an unclosed root or empty text is not.
TEST(DeviceXml, Capabilities)
{
    struct Case {
        const char *answer;
        bool offered;
    } cases[] = {
        {"<ImageChannel><id>1</id><WDR/><BLC/><corridor><enabled opt=\"true,false\"/></corridor></ImageChannel>", true},
        {"<ImageChannel xmlns=\"http://www.example.com/ver20/XMLSchema\"><id>1</id><corridor/></ImageChannel>", true},
        {"<ImageChannel xmlns:p=\"urn:p\"><p:corridor/></ImageChannel>", true},
        {"<ImageChannel><id>1</id><Image><corridor/></Image></ImageChannel>", false},
        {"<ImageChannel><Corridor/></ImageChannel>", false},
        {"<ImageChannel/>", false},
        {"<corridor/>", false},
        {"<ImageChannel><corridor/>", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(CParamParse::ParseCapabilitiesXml(c.answer), c.offered);
    }
}
