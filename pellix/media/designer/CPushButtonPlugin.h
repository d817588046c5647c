#pragma once

#include "GuiPlugin.h"

#include <QObject>

// The toolkit push button in the form designer.
class CPushButtonPlugin : public QObject, public GuiPlugin {
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)
public:
    explicit CPushButtonPlugin(QObject* parent = nullptr);
    QString includeFile() const override;
    QWidget* createWidget(QWidget* parent) override;
};
