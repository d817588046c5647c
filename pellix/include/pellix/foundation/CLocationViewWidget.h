#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CSearchLine.h"

#include <QModelIndex>
#include <QPointer>

class QAbstractItemView;

namespace Pellix {

// Search line that finds items of a view by keywords (separated by spaces):
// the first match becomes current while typing, each search steps to the next.
class PELLIX_EXPORT CLocationViewWidget : public CSearchLine {
    Q_OBJECT
public:
    explicit CLocationViewWidget(QWidget* parent = nullptr);
    ~CLocationViewWidget() override;

    void SetView(QAbstractItemView* view);
    void SetNotLocationKey(int role);
    QString GetCurrentFilterText();
    void SetCurrentFilterText(const QString& text);
    void ClearFilterText();

private Q_SLOTS:
    void OnFilterChanged(const QString& text);
    void OnSearchNext();

private:
    QList<QModelIndex> MatchNext(const QModelIndex& parent, const QStringList& keywords, bool includeCurrent);

    QPointer<QAbstractItemView> m_pView;
    int m_iNotLocationKey = -1;
};

}  // namespace Pellix
