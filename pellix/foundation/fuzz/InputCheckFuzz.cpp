// Fuzz target: address and input checks and the byte-limit validator over
// arbitrary typed or pasted text. First byte: byte limit; second: cursor.
#include "pellix/foundation/CRegExpValidator.h"
#include "pellix/foundation/InputCheck.h"
#include "pellix/foundation/Utility.h"

#include <QString>
#include <QTextCodec>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    // The byte limit is kept in 0..63. The cursor byte is later reduced modulo the text length
    // plus one, so it always lands within the text.
    const int limit = data[0] % 64;
    int pos = data[1];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), static_cast<int>(size - 2));

    using namespace Pellix;
    // The return values are discarded; these calls only have to survive arbitrary text.
    ParseIp4(text);
    IsAvailableIpv4(text);
    ParseIpv6(text);
    IPToFullString(text);
    FullStringToIP(text);
    IsNetMask(text);
    IsMulticast(text);
    ParseIpv4Multicast(text);
    ParseIpv6Multicast(text);
    ParseMacAddress(text);
    IsInputValid(text);
    IsInputValidV2(text);
    ParseUrl(text);
    // Whatever is accepted as an IPv6 multicast address must also parse as IPv6.
    if (ParseIpv6Multicast(text) && !ParseIpv6(text)) {
        std::abort();
    }

    // The codecs are built once, on the first run. The limit is checked in UTF-8 and in GB18030,
    // whose byte lengths for the same text differ.
    static QTextCodec* const codecs[] = {QTextCodec::codecForName("UTF-8"), QTextCodec::codecForName("GB18030")};
    for (QTextCodec* codec : codecs) {
        CRegExpValidator byLength(limit);
        byLength.SetTextCodec(codec);
        QString input = text;
        int cursor = pos % (text.size() + 1);
        const QValidator::State state = byLength.validate(input, cursor);
        // Any state other than Invalid must leave text that encodes within the limit in that
        // codec, and the cursor must stay inside the edited text.
        if (state != QValidator::Invalid && ConvertFromUnicode(input, codec).size() > limit) {
            std::abort();  // the limit must hold whatever was pasted
        }
        if (cursor < 0 || cursor > input.size()) {
            std::abort();
        }

        CRegExpValidator forbidden(limit, QRegExp(QStringLiteral("[ /:]")));
        forbidden.SetTextCodec(codec);
        input = text;
        cursor = pos % (text.size() + 1);
        // A validator with a forbidden-character pattern must never report Acceptable for text
        // that still contains '/'.
        if (forbidden.validate(input, cursor) == QValidator::Acceptable && input.contains(QLatin1Char('/'))) {
            std::abort();
        }
    }
    return 0;
}
