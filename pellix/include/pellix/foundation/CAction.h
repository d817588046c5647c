#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CMultiPairData.h"

#include <QAction>
#include <QPointer>

class QToolButton;

namespace Pellix {

// Action that mirrors its text, icon, tips and states onto one tool button,
// whose clicks trigger the action.
class PELLIX_EXPORT CAction : public QAction, public CMultiPairData {
    Q_OBJECT
public:
    explicit CAction(QObject* parent = nullptr);
    CAction(const QString& text, QObject* parent = nullptr);
    CAction(const QIcon& icon, const QString& text, QObject* parent = nullptr);
    ~CAction() override;

    void SetLinkButton(QToolButton* button);
    QToolButton* GetLinkButton() const;
    void ClearLinkButton();

private Q_SLOTS:
    void OnChanged();

private:
    void InitAction();

    QPointer<QToolButton> m_pLinkButton;
};

}  // namespace Pellix
