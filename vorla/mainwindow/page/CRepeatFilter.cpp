/*
 * Compares each text with the remembered one; a match is dropped and forgotten.
 */
#include "CRepeatFilter.h"

bool CRepeatFilter::Accept(const std::string &text)
{
    if (!m_last.empty() && text == m_last) {
        m_last.clear();
        return false;
    }
    m_last = text;
    return true;
}
