/*
 * A plain pair of QVariants; its fields are public as well as reachable through accessors.
 */
#pragma once

#include "pellix/PellixExport.h"

#include <QVariant>

namespace Pellix {

// Two values; in a CMultiPairData the first is the key.
struct PELLIX_EXPORT CPairData {
    CPairData() = default;
    CPairData(const QVariant& first, const QVariant& second);
    // The defaulted copy and assignment copy both QVariants member by member.
    CPairData(const CPairData& other) = default;
    CPairData& operator=(const CPairData& other) = default;

    void SetFirst(const QVariant& first) { m_first = first; }
    QVariant GetFirst() const { return m_first; }
    void SetSecond(const QVariant& second) { m_second = second; }
    QVariant GetSecond() const { return m_second; }

    bool operator==(const CPairData& other) const;

    QVariant m_first;
    QVariant m_second;
};

}  // namespace Pellix
