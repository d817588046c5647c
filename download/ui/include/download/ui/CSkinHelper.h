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

private:
    CSkinHelper() = default;

    QString m_strSkinName = QStringLiteral("redblack");
};
