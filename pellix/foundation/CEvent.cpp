/*
 * Event with the fixed type kType. Its copy and move operations pass the source to QEvent's copy
 * operations.
 */
#include "pellix/foundation/CEvent.h"

namespace Pellix {

CEvent::CEvent() : QEvent(kType) {}
CEvent::CEvent(const CEvent& other) : QEvent(other) {}
// other is an lvalue here, so this move constructor performs a QEvent copy.
CEvent::CEvent(CEvent&& other) : QEvent(other) {}
CEvent& CEvent::operator=(const CEvent& other)
{
    QEvent::operator=(other);
    return *this;
}
CEvent& CEvent::operator=(CEvent&& other)
{
    QEvent::operator=(other);
    return *this;
}
CEvent::~CEvent() = default;

}  // namespace Pellix
