// The skin the download program runs with and its colour lookups. One
// process-wide instance (function-local static); GUI thread.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class CSkinHelper : public QObject {
    Q_OBJECT
public:
    static CSkinHelper *instance();

    QString GetSkinName() const;
    // The colour "group/key" of the skin's colour settings; white when the
    // group or key is empty or no colour settings are open (this program
    // opens none, so every lookup is white).
    QColor GetColor(const QString &group, const QString &key) const;

    // True when a compositing manager runs, so that translucent window
    // margins (drop shadows) show what lies behind. On X11 without one they
    // are painted opaque: a white frame around the window. Asked of the X
    // server each time (the manager may come or go); offscreen: false.
    bool CompositorRunning() const;
    // Tests: a fixed answer (0 no, 1 yes); -1 asks the system again.
    static void SetCompositorForTest(int running);

private:
    CSkinHelper() = default;

    QString m_strSkinName = QStringLiteral("redblack");
};
