// The voice-talk strip under a play window's top bar: the talk state and two
// buttons (switch mode, exit). Decides nothing: clicks go out as
// sigTalkToolBtns, on a later turn of the event loop. GUI thread only.
#pragma once

#include <QMap>
#include <QWidget>

#include <memory>

namespace Ui {
class TalkTipWid;
}

class TalkTipWid : public QWidget {
    Q_OBJECT
public:
    TalkTipWid(QWidget *parent, int wndIndex);
    ~TalkTipWid() override;

    int SetTalkState(int mode, int state);
    void Reset();

signals:
    void sigTalkToolBtns(int type, bool bPress, int nWndIndex = -1);

public slots:
    void slotTalkToolBtns();

private:
    std::unique_ptr<Ui::TalkTipWid> ui;
    int m_wndIndex;
    QMap<QObject *, int> m_buttons;
    int m_talkMode = 0;
};
