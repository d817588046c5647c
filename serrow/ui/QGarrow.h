// The watchdog's small frameless window: asks the user to confirm the one-key
// repair (kind 1), tells that a repair succeeded (kind 2), that the sibling
// could not be started again (kind 3) or that there is no sibling to repair
// with (kind 4). It decides nothing: confirming hides it and emits
// sig_doReset. It has no minimise button: a minimised popup
// could not be found again.
// Thread contract: GUI thread only.
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

class QGarrow : public QWidget {
    Q_OBJECT
public:
    enum Kind { kConfirm = 1, kSuccess = 2, kFailed = 3, kNotInstalled = 4 };

    explicit QGarrow(QWidget *parent = nullptr);

    void showMsgBox(int kind, bool show);
    // Kind 3 with the program that did not come up.
    void ShowFailed(const QString &program);
    // Kind 4 with the program that is missing.
    void ShowNotInstalled(const QString &program);
    // Moves the window when both sizes are negative; otherwise sets the
    // geometry, keeping the current size for a negative one.
    void PlaceAt(int x, int y, int width, int height);

signals:
    void sig_doReset();

public slots:
    void doResetServer();
    void MyMin();
    void MyClose();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void SetupUi();

    QLabel *m_pMsgIcon = nullptr;
    QLabel *m_pMessageInfo = nullptr;
    QToolButton *m_pOk = nullptr;
    QToolButton *m_pCancle = nullptr;
    QToolButton *m_pMin = nullptr;
    QToolButton *m_pClose = nullptr;
};
