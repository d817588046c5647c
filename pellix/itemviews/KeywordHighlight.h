#pragma once

#include <QColor>
#include <QVariant>

namespace Pellix {

// Colour of items whose display text contains one of the header's filter keywords.
inline QColor KeywordHighlightColor() { return QColor(220, 82, 82, 255); }

// True when text contains, ignoring case, a non-empty entry of the keyword list.
inline bool MatchesKeyword(const QVariant& keywords, const QString& text)
{
    if (!keywords.isValid()) {
        return false;
    }
    const QStringList list = keywords.toStringList();
    for (const QString& keyword : list) {
        if (!keyword.isEmpty() && text.contains(keyword, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

}  // namespace Pellix
