#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CUiSingleton.h"

#include <QString>
#include <QVariant>

namespace Pellix {

class CTemporaryDataManager;
extern template class PELLIX_EXPORT CUiSingleton<CTemporaryDataManager>;

// Key/value store for values that live for one run of the program. Each
// process keeps its own store (under the organisation "_Orvak_TemporaryData_"),
// so programs running side by side never wipe each other's values.
class PELLIX_EXPORT CTemporaryDataManager : public CUiSingleton<CTemporaryDataManager> {
public:
    CTemporaryDataManager(const CTemporaryDataManager& other);
    CTemporaryDataManager& operator=(const CTemporaryDataManager& other);
    ~CTemporaryDataManager() override;

    void SetValue(const QString& key, const QVariant& value);
    QVariant GetValue(const QString& key, const QVariant& defaultValue = QVariant()) const;
    void RemoveKey(const QString& key);

    // Where this process's store lives (for diagnostics and tests).
    QString StoreFileName() const;

    // Wiped while the application (and Qt's settings machinery) still exists.
    static constexpr bool ReleasedWithApplication() { return true; }

private:
    friend class CUiSingleton<CTemporaryDataManager>;
    CTemporaryDataManager();

    void SetOrganizationName(const QString& name);
    void Clear();
    void RemoveStaleStores() const;

    QString m_strOrganizationName;
};

}  // namespace Pellix
