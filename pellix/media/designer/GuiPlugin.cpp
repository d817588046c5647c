/*
 * Keeps a designer widget's class name and builds its domXml once, in the constructor: one widget
 * of that class, its default object name, then the extra XML. initialize only marks the plugin as
 * initialized. DefaultObjectName lowers the first character and returns an empty name unchanged.
 */
#include "GuiPlugin.h"

GuiPlugin::GuiPlugin(const QString& name, const QString& extraXml)
    : m_strName(name), m_strDomXml(QStringLiteral("<ui language=\"c++\"><widget class=\"%1\" name=\"%2\"/>%3</ui>")
                                       .arg(name, DefaultObjectName(name), extraXml))
{}

GuiPlugin::~GuiPlugin() = default;

void GuiPlugin::initialize(QDesignerFormEditorInterface*) { m_bInitialized = true; }

QString GuiPlugin::DefaultObjectName(const QString& className)
{
    QString name = className;
    if (!name.isEmpty())
        name[0] = name[0].toLower();
    return name;
}
