#pragma once

#include "pellix/PellixExport.h"

#include <QLineEdit>

namespace Pellix {

// Base of every toolkit line edit: editing-finished, cursor and focus changes
// as signals of its own.
class PELLIX_EXPORT CLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CLineEdit(QWidget* parent = nullptr);
    ~CLineEdit() override;

    void SetMaxLineEditLength(int length);

Q_SIGNALS:
    void SignalEditingFinished(const QString& text);
    void SignalCursorPosition(int position);
    void SignalFocusIn();
    void SignalFousOut(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private Q_SLOTS:
    void OnEditingFinished();
};

}  // namespace Pellix
