#pragma once

#include "pellix/PellixExport.h"

#include <QEvent>

namespace Pellix {

// The toolkit's custom event (the first user event type).
class PELLIX_EXPORT CEvent : public QEvent {
public:
    static const QEvent::Type kType = QEvent::User;

    CEvent();
    CEvent(const CEvent& other);
    CEvent(CEvent&& other);
    CEvent& operator=(const CEvent& other);
    CEvent& operator=(CEvent&& other);
    ~CEvent() override;
};

}  // namespace Pellix
