// Icons made from a PNG file (QIcon(path), a style sheet's image: url(...))
// share one decoded copy of the file per process: Qt's own engine decodes
// the file anew for every icon, and every play window's style sheets make a
// dozen icons of the same files. Same engine behind, same pixels.
// Static plug-in: the program imports it with
// Q_IMPORT_PLUGIN(SharedFileIconPlugin). Any thread.
#pragma once

#include <QIconEnginePlugin>

class SharedFileIconPlugin : public QIconEnginePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QIconEngineFactoryInterface_iid FILE "../../src/SharedFileIconPlugin.json")
public:
    QIconEngine *create(const QString &fileName) override;
    // Files whose icons are shared now (each while any icon of it lives).
    static int SharedFiles();
};
