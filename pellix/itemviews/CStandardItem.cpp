/*
 * Standard item that layers override roles and an enabled flag over QStandardItem's stored data.
 * data() returns DisplayOverrideRole or DecorationOverrideRole in place of the display or
 * decoration value whenever the override is set. It also gives a disabled-palette brush for the
 * foreground when the stored flags clear ItemIsEnabled. Sorting can compare strings locale-aware,
 * and copies and clones carry that setting.
 */
#include "pellix/itemviews/CStandardItem.h"

#include "pellix/itemviews/CItemDataRole.h"

#include <QApplication>
#include <QPalette>
#include <QStandardItemModel>

namespace Pellix {

CStandardItem::CStandardItem() = default;

CStandardItem::CStandardItem(const QString& text) : QStandardItem(text) {}

CStandardItem::CStandardItem(const QIcon& icon, const QString& text) : QStandardItem(icon, text) {}

CStandardItem::CStandardItem(const CStandardItem& other) : QStandardItem(other), m_bLocalAware(other.m_bLocalAware) {}

CStandardItem::CStandardItem(CStandardItem&& other) : QStandardItem(other), m_bLocalAware(other.m_bLocalAware) {}

CStandardItem& CStandardItem::operator=(const CStandardItem& other)
{
    QStandardItem::operator=(other);
    m_bLocalAware = other.m_bLocalAware;
    return *this;
}

CStandardItem& CStandardItem::operator=(CStandardItem&& other)
{
    QStandardItem::operator=(other);
    m_bLocalAware = other.m_bLocalAware;
    return *this;
}

// Converting from a plain item leaves m_bLocalAware at its in-class default, since the source has
// no such flag.
CStandardItem::CStandardItem(const QStandardItem& other) : QStandardItem(other) {}

CStandardItem::~CStandardItem() = default;

void CStandardItem::SetLocalAware(bool localAware) { m_bLocalAware = localAware; }

void CStandardItem::SetEnabled(bool enabled)
{
    const QVariant stored = QStandardItem::data(StandardItemFlagsRole);
    // With no flags stored the item counts as enabled, so the first SetEnabled(false) stores the
    // value with only ItemIsEnabled cleared, which is 0.
    int flags = stored.isValid() ? stored.toInt() : int(Qt::ItemIsEnabled);
    if (enabled) {
        flags |= Qt::ItemIsEnabled;
    } else {
        flags &= ~int(Qt::ItemIsEnabled);
    }
    setData(flags, StandardItemFlagsRole);
}

bool CStandardItem::SetItemData(const QMap<int, QVariant>& roles)
{
    for (auto it = roles.constBegin(); it != roles.constEnd(); ++it) {
        setData(it.value(), it.key());
    }
    // Each role goes through setData one by one; the result is true for any map, the empty one
    // included.
    return true;
}

QVariant CStandardItem::data(int role) const
{
    // An override takes precedence only when it holds a valid value; otherwise the plain role
    // answers.
    if (role == Qt::DisplayRole) {
        const QVariant v = QStandardItem::data(DisplayOverrideRole);
        if (v.isValid()) {
            return v;
        }
    } else if (role == Qt::DecorationRole) {
        const QVariant v = QStandardItem::data(DecorationOverrideRole);
        if (v.isValid()) {
            return v;
        }
    } else if (role == Qt::ForegroundRole) {
        // Only an explicitly stored flags value that lacks ItemIsEnabled greys the text; an item
        // with no flags keeps its own foreground.
        const QVariant flags = QStandardItem::data(StandardItemFlagsRole);
        if (flags.isValid() && !(flags.toInt() & Qt::ItemIsEnabled)) {
            return QApplication::palette().brush(QPalette::Disabled, QPalette::WindowText);
        }
    }
    return QStandardItem::data(role);
}

// Goes through the copy constructor so the locale-aware flag survives; a model creates new items
// by cloning its prototype.
QStandardItem* CStandardItem::clone() const { return new CStandardItem(*this); }

bool CStandardItem::operator<(const QStandardItem& other) const
{
    // Outside a model the display role is compared.
    const int role = model() ? model()->sortRole() : int(Qt::DisplayRole);
    const QVariant mine = data(role);
    // Applies only when this item's value is a string; the other item's value is then converted to
    // a string. All other cases use the base comparison.
    if (mine.type() == QVariant::String && m_bLocalAware) {
        return QString::localeAwareCompare(mine.toString(), other.data(role).toString()) < 0;
    }
    return QStandardItem::operator<(other);
}

}  // namespace Pellix
