/*
 * Offers Pellix::CLabel to the form designer with no extra XML, creating a label with the text
 * "TextLabel" under the designer's parent.
 */
#include "CLabelPlugin.h"

#include "pellix/foundation/CLabel.h"

CLabelPlugin::CLabelPlugin(QObject* parent) : QObject(parent), GuiPlugin(QStringLiteral("Pellix::CLabel"), QString()) {}

QString CLabelPlugin::includeFile() const { return QStringLiteral("Label/Label.h"); }

QWidget* CLabelPlugin::createWidget(QWidget* parent) { return new Pellix::CLabel(QStringLiteral("TextLabel"), parent); }
