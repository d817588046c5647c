// How a tip's text is broken into lines. Chinese has no spaces, and Qt
// would break it between any two characters, cutting a word in two ("退"
// and "出"); a text too wide for one line is broken after a clause's
// punctuation (or a space) instead, and only a clause wider than a line on
// its own is cut where it must. Line breaks of the text stay.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace garrow {

QStringList TipLines(const QString &text, const QFontMetrics &metrics, int maxWidth);

} // namespace garrow
