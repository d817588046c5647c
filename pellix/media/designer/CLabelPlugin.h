#pragma once

#include "GuiPlugin.h"

#include <QObject>

// The toolkit label in the form designer.
class CLabelPlugin : public QObject, public GuiPlugin {
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)
public:
    explicit CLabelPlugin(QObject* parent = nullptr);
    QString includeFile() const override;
    QWidget* createWidget(QWidget* parent) override;
};
