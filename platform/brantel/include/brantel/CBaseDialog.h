// A frameless dialog with a title bar (title, close button; dragging it moves
// the dialog) over a content host. Content goes in with SetContentWnd; it may
// be made as a child of GetSetUpUiWidget first. The close button rejects the
// dialog; callers may connect more to it. Works modal (exec) and non-modal
// (show). GUI thread.
#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QVBoxLayout;

namespace Brantel {

class CPushButton;

class CBaseDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDefaultTitleHeight = 40;

    explicit CBaseDialog(QWidget *parent = nullptr);

    void SetTitle(const QString &title);
    QString Title() const;
    void setTitleHeight(int height);
    void SetCloseBtnVisible(bool visible);
    CPushButton *GetCloseBtn() const { return m_pCloseBtn; }

    // The widget that hosts the content.
    QWidget *GetSetUpUiWidget() const { return m_pSetUpUiWidget; }
    // Puts `content` into the host (reparenting it), in place of the content
    // set before, which is hidden and stays a child of the host.
    void SetContentWnd(QWidget *content);
    QWidget *ContentWnd() const { return m_pContent; }

protected:
    // The vertical layout below the title bar: content host, then what
    // subclasses add.
    QVBoxLayout *BodyLayout() const { return m_pBodyLayout; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_pTitleBar;
    QLabel *m_pTitleLabel;
    CPushButton *m_pCloseBtn;
    QWidget *m_pSetUpUiWidget;
    QVBoxLayout *m_pBodyLayout;
    QPointer<QWidget> m_pContent;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

} // namespace Brantel
