/*
 * Pair of QVariants that equals another only when both first and second values are equal.
 */
#include "pellix/foundation/CPairData.h"

namespace Pellix {

CPairData::CPairData(const QVariant& first, const QVariant& second) : m_first(first), m_second(second) {}

bool CPairData::operator==(const CPairData& other) const
{
    return m_first == other.m_first && m_second == other.m_second;
}

}  // namespace Pellix
