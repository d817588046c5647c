#pragma once

#include "pellix/PellixExport.h"

#include <QTimeEdit>

namespace Pellix {

// Time editor "hh:mm:ss". It opens nothing itself: a release on its text is
// reported, and the holding calendar shows an hour or minute grid for the
// section under the text cursor; the grid's value comes back through
// OnChangeTime. GUI thread only.
class PELLIX_EXPORT CTimeEdit : public QTimeEdit {
    Q_OBJECT
public:
    explicit CTimeEdit(QWidget* parent = nullptr);
    explicit CTimeEdit(const QTime& time, QWidget* parent = nullptr);
    ~CTimeEdit() override;

public Q_SLOTS:
    // Writes the value into the section under the cursor; always ends the pop-up.
    void OnChangeTime(int iTime);

Q_SIGNALS:
    void SignalClicked();
    void SignalPopup(bool isPopup);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Init();
};

}  // namespace Pellix
