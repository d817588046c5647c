#include "download/ui/CSkinHelper.h"

CSkinHelper *CSkinHelper::instance()
{
    static CSkinHelper helper;
    return &helper;
}

QString CSkinHelper::GetSkinName() const
{
    return m_strSkinName;
}

QColor CSkinHelper::GetColor(const QString &group, const QString &key) const
{
    // No colour settings are ever opened: the lookup key "group/key" has
    // nothing to answer from.
    Q_UNUSED(group)
    Q_UNUSED(key)
    return QColor(QStringLiteral("#ffffff"));
}
