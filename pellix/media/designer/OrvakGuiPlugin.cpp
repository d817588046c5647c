/*
 * Registers the push button, then the label, in the designer collection's widget list.
 */
#include "OrvakGuiPlugin.h"

#include "CLabelPlugin.h"
#include "CPushButtonPlugin.h"

OrvakGuiPlugin::OrvakGuiPlugin(QObject* parent) : QObject(parent)
{
    m_widgets.append(new CPushButtonPlugin(this));
    m_widgets.append(new CLabelPlugin(this));
}
