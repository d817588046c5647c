/*
 * Hands page texts to the library's masked excerpt, converting a QString to UTF-8 first;
 * LogNotYetServed writes one info line.
 */
#include "PageText.h"

#include "tressic/Tressic.h"

namespace page {

std::string LogText(const std::string &text, size_t limit)
{
    return tressic::MaskedExcerpt(text, limit);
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
