/*
 * Declares a waiting box on the bottom-bar dialog that hands its animation label, text label and
 * close button to callers. The stop slots and OnTimeOut share m_iStopRequest, and m_pTimer runs
 * the poll every kPollInterval milliseconds.
 */
#pragma once

#include "pellix/PellixExport.h"
#include "pellix/dialogs/CBaseDialogWithBottom.h"

class QTimer;

namespace Pellix {

class CLabel;
class CMovieLabel;
class CPushButton;

// Small half-transparent waiting box with an animation. It stays until its
// owner asks it to end; the request is polled twice a second.
class PELLIX_EXPORT CChaseDialog : public CBaseDialogWithBottom {
    Q_OBJECT
public:
    explicit CChaseDialog(QWidget* parent = nullptr, const QString& moviePath = QString(),
                          const QString& text = tr("Loading..."), bool showClose = false);
    ~CChaseDialog() override;

    void SetAlwaysAdjustPosition(bool on);
    CMovieLabel* GetMovieLabel() const { return m_pMovieLabel; }
    CLabel* GetTextLabel() const { return m_pTextLabel; }
    CPushButton* GetCloseButton() const { return m_pCloseBtn; }

    static constexpr int kPollInterval = 500;

public Q_SLOTS:
    void OnStopChaseByAccept();
    void OnStopChaseByReject();
    void OnImmediatelyStopChase();
    void OnSetProgressValue(int iValue);

Q_SIGNALS:
    void SignalCancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void OnTimeOut();

private:
    // kNoRequest is the starting value of m_iStopRequest and means no end has been asked for. The
    // other two values say whether the box is to end accepted or rejected.
    enum { kStopReject = 0, kStopAccept = 1, kNoRequest = 2 };
    QTimer* m_pTimer = nullptr;
    int m_iStopRequest = kNoRequest;
    CMovieLabel* m_pMovieLabel = nullptr;
    CLabel* m_pTextLabel = nullptr;
    CPushButton* m_pCloseBtn = nullptr;
};

}  // namespace Pellix
