#include "PageText.h"

#include "tressic/Tressic.h"

#include <algorithm>

namespace page {

namespace {

// Masking looks at a little more than is kept, so that a secret whose name
// lies before the cut is recognised with its value.
constexpr size_t kMaskLookAhead = 256;

} // namespace

std::string LogText(const std::string &text, size_t limit)
{
    if (text.size() <= limit)
        return tressic::MaskSecrets(text);
    // A secret value cut by the look-ahead is masked to its end.
    std::string masked = tressic::MaskSecrets(text.substr(0, limit + kMaskLookAhead));
    size_t keep = std::min(limit, masked.size());
    while (keep > 0 && keep < masked.size() && (static_cast<unsigned char>(masked[keep]) & 0xC0) == 0x80)
        --keep; // never end inside a UTF-8 sequence
    masked.resize(keep);
    return masked + "...(" + std::to_string(text.size()) + " bytes)";
}

std::string LogText(const QString &text, size_t limit)
{
    return LogText(text.toStdString(), limit);
}

void LogNotYetServed(const char *what)
{
    TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "%s: not yet served", what);
}

} // namespace page
