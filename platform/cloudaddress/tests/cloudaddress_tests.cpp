#include "CloudAddress.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char *sent;
    const char *expected; // nullptr: the fallback
};

// The address receives the access token: anything but a plain https URL with
// a host of its own falls back.
TEST(CheckedCloudAddress, AcceptsOnlyHttpsWithAHost)
{
    const AddressCase cases[] = {
        {"https://open.example.com", "https://open.example.com"},
        {"  https://open.example.com/api  ", "https://open.example.com/api"},
        {"HTTPS://open.example.com", "HTTPS://open.example.com"},
        {"", nullptr},
        {"open.example.com", nullptr},
        {"http://open.example.com", nullptr},
        {"https://", nullptr},
        {"https://user:secret@open.example.com", nullptr},
        {"https://open.example.com/a b", nullptr},
        {"https://open.example.com/\x01", nullptr},
        {"ftp://open.example.com", nullptr},
        {"//open.example.com", nullptr},
    };
    const QString fallback = QStringLiteral("https://fallback.example");
    for (const AddressCase &c : cases) {
        SCOPED_TRACE(c.sent);
        const QString expected = c.expected ? QString::fromUtf8(c.expected) : fallback;
        EXPECT_EQ(CheckedCloudAddress(QString::fromUtf8(c.sent), fallback), expected);
    }
}

TEST(CheckedCloudAddress, DefaultsPassTheirOwnCheck)
{
    EXPECT_EQ(CheckedCloudAddress(DefaultCloudAuthAddr(), QString()), DefaultCloudAuthAddr());
    EXPECT_EQ(CheckedCloudAddress(DefaultCloudPlatAddr(), QString()), DefaultCloudPlatAddr());
}

} // namespace
