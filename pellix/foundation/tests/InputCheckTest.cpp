/*
 * Table-driven checks of the address and text validators. Each Case pairs an input with the
 * expected boolean, and Check runs one predicate over a list of cases, naming the function and the
 * input on failure. The tests cover IPv4 and IPv6 syntax, netmasks, multicast ranges, MAC
 * addresses, forbidden name characters, the padded IPv4 string conversions and day-in-month
 * checks.
 */
#include "pellix/foundation/InputCheck.h"

#include <gtest/gtest.h>

namespace {

using namespace Pellix;

struct Case {
    const char* text;
    bool expected;
};

// Converts each case text from UTF-8 before calling fn, so the rows stay plain C strings. The
// streamed name and text identify the failing row.
void Check(bool (*fn)(const QString&), std::initializer_list<Case> cases, const char* name)
{
    for (const Case& c : cases) {
        EXPECT_EQ(fn(QString::fromUtf8(c.text)), c.expected) << name << "(" << c.text << ")";
    }
}

TEST(InputCheck, Ipv4)
{
    // An octet with a leading zero ("01") is accepted. A missing octet, an empty octet, a value
    // above 255, letters or an empty string are refused.
    Check(ParseIp4,
          {{"1.2.3.4", true},
           {"1.2.3", false},
           {"1.2.3.256", false},
           {"1..3.4", false},
           {"01.2.3.4", true},
           {"a.b.c.d", false},
           {"", false}},
          "ParseIp4");
    // In these rows the first octet decides: 0 and 224 are refused, while 223 and 127 are
    // accepted.
    Check(IsAvailableIpv4, {{"0.1.2.3", false}, {"223.255.255.255", true}, {"224.0.0.1", false}, {"127.0.0.1", true}},
          "IsAvailableIpv4");
    // IPToFullString pads each octet to three digits and returns an empty string for an address
    // with three octets. FullStringToIP strips the padding and returns input it cannot parse
    // unchanged.
    EXPECT_EQ(IPToFullString("192.168.1.5"), "192.168.001.005");
    EXPECT_EQ(IPToFullString("1.2.3"), "");
    EXPECT_EQ(FullStringToIP("010.000.000.001"), "10.0.0.1");
    EXPECT_EQ(FullStringToIP("abc"), "abc");
}

TEST(InputCheck, Ipv6)
{
    // Only one "::" is allowed, a full address needs eight groups and a group holds at most four
    // hex digits. An IPv4 tail or a "%" zone suffix is accepted, while a single leading or
    // trailing colon is refused.
    Check(ParseIpv6,
          {{"::1", true},
           {"1:2:3:4:5:6:7:8", true},
           {"1::2::3", false},
           {"1:2:3:4:5:6:7", false},
           {"::ffff:1.2.3.4", true},
           {"fe80::1%eth0", true},
           {":1:2:3:4:5:6:7:8", false},
           {"1:2:3:4:5:6:7:", false},
           {"12345::1", false},
           {"::", true},
           {"ff02::1", true}},
          "ParseIpv6");
}

TEST(InputCheck, MasksAndMulticast)
{
    Check(IsNetMask,
          {{"255.255.255.0", true},
           {"255.0.255.0", false},
           {"0.0.0.0", true},
           {"255.255.255.254", false},
           {"255.255.255.255", false},
           {"255.255.128.0", true}},
          "IsNetMask");
    // Only first octets 224 to 239 pass. A ":8000" port suffix is tolerated, but a leading blank
    // or an octet above 255 is not.
    Check(ParseIpv4Multicast,
          {{"224.0.0.1", true},
           {"239.255.255.255", true},
           {"240.0.0.1", false},
           {"223.1.1.1", false},
           {"224.0.0.1:8000", true},
           {" 224.0.0.1", false},
           {"224.0.0.300", false}},
          "ParseIpv4Multicast");
    // Only ff00::/8 is IPv6 multicast; unicast IPv6 addresses are not.
    Check(ParseIpv6Multicast,
          {{"ff02::1", true}, {"FF05::1:3", true}, {"::1", false}, {"fe80::1", false}, {"ff02::1::2", false}},
          "ParseIpv6Multicast");
    // IsMulticast accepts addresses of either family and agrees with the IPv4 and IPv6 rows above.
    Check(IsMulticast,
          {{"::1", false}, {"ff02::1", true}, {"2001:db8::1", false}, {"224.0.0.1", true}, {"10.0.0.1", false}},
          "IsMulticast");
}

TEST(InputCheck, MacNamesAndUrls)
{
    // Only colon separators are accepted, with exactly six pairs of hex digits in either case.
    Check(ParseMacAddress,
          {{"00:1A:2b:3C:4d:5E", true},
           {"00-1A-2b-3C-4d-5E", false},
           {"00:1A:2b:3C:4d", false},
           {"00:1A:2b:3C:4d:5G", false}},
          "ParseMacAddress");
    // IsInputValid refuses the apostrophe and the file-name characters but accepts blanks and the
    // empty string. IsInputValidV2 allows the apostrophe yet still refuses slash, colon and double
    // quote.
    Check(IsInputValid,
          {{"it's", false},
           {"a/b", false},
           {"plain name", true},
           {"", true},
           {"a|b", false},
           {"a\\b", false},
           {"a?", false}},
          "IsInputValid");
    Check(IsInputValidV2, {{"it's", true}, {"a/b", false}, {"a:b", false}, {"x\"y", false}}, "IsInputValidV2");
    // ParseUrl turns the &quot; entity into a double quote and wraps the whole result in double
    // quotes.
    EXPECT_EQ(ParseUrl("a&quot;b"), "\"a\"b\"");
}

TEST(InputCheck, MonthDays)
{
    // No year is passed, so February always accepts 29. Months outside 1..12 and day 0 are
    // refused.
    const struct {
        int month, day;
        bool valid;
    } cases[] = {{2, 29, true},  {2, 30, false}, {4, 31, false}, {5, 31, true},  {1, 40, false},
                 {13, 1, false}, {0, 10, false}, {6, 0, false},  {12, 31, true}, {11, 30, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParseMonthValid(c.month, c.day), c.valid) << c.month << "/" << c.day;
    }
}

}  // namespace
