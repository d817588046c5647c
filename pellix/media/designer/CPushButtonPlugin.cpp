/*
 * Offers Pellix::CPushButton to the form designer with no extra XML, creating a button with the
 * text "PushButton" under the designer's parent.
 */
#include "CPushButtonPlugin.h"

#include "pellix/foundation/CPushButton.h"

CPushButtonPlugin::CPushButtonPlugin(QObject* parent)
    : QObject(parent), GuiPlugin(QStringLiteral("Pellix::CPushButton"), QString())
{}

QString CPushButtonPlugin::includeFile() const { return QStringLiteral("Button/PushButton.h"); }

QWidget* CPushButtonPlugin::createWidget(QWidget* parent)
{
    return new Pellix::CPushButton(QStringLiteral("PushButton"), parent);
}
