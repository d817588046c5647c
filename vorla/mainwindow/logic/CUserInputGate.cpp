/*
 * An application-wide event filter runs the given step before each user-action event reaches its
 * target, then lets the event go on unchanged.
 */
#include "CUserInputGate.h"

#include <QCoreApplication>

#include <utility>

CUserInputGate::CUserInputGate(std::function<void()> before, QObject *parent)
    : QObject(parent), m_before(std::move(before))
{
    // Without an application object no filter is installed, and the step never runs.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

CUserInputGate::~CUserInputGate()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool CUserInputGate::IsUserAction(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

bool CUserInputGate::eventFilter(QObject *watched, QEvent *event)
{
    if (m_before && IsUserAction(event->type()))
        m_before();
    // The base filter returns false, so the event is never consumed here; the step only comes
    // ahead of delivery.
    return QObject::eventFilter(watched, event);
}
