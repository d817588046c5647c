// The notice that slides in at the lower right of the screen when a snapshot,
// a local recording or a download has been saved: thumbnail, file name, open
// file and open folder, and a pager while several files arrived during one
// showing. It hides five seconds after the last news unless the pointer rests
// on it. One instance per process (GetInstance / ReleaseInstance). Viewers
// "Imvara/Imvara" and "Players/Morvane" beside the program open the files;
// without them the desktop's default handler does. GUI thread only.
#pragma once

#include "stMsgBoxFile.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class CProgramLauncher;
class QPropertyAnimation;
class QTimer;

namespace Ui {
class MsgBoxPop;
}

class MsgBoxPop : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPicture = 1;
    static constexpr int kRecording = 2;
    static constexpr int kShowMs = 5000;
    static constexpr int kSlideMs = 300;
    // Heights without and with the pager; the hidden notice waits 0 wide.
    static constexpr int kHeight = 95;
    static constexpr int kPagedHeight = 122;
    static constexpr int kWaitingHeight = 98;

    static MsgBoxPop *GetInstance();
    static void ReleaseInstance();

    void ShowNotice(int kind, const QString &folder, const QString &fileName);

    // Replaces the program launcher (the notice keeps its own default).
    void SetLauncher(CProgramLauncher *launcher);
    int CurrentIndex() const { return m_iCurIndex; }
    const QList<stMsgBoxFile> &Files() const { return m_listFiles; }
    QTimer *HideTimer() const { return m_pHideTimer; }
    bool IsSliding() const;

public slots:
    void MsgShowTimeout();
    void OnSngTurnBtnClicked();
    void OnSgnOpenFileBtnClicked();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    MsgBoxPop();
    ~MsgBoxPop() override;

    void SetPagingVisible(bool on);
    void ShowCurrentFile();
    void DynamicHide();
    QRect SlideEnd(int height) const;
    void MoveToWaitingPlace();
    void OpenCurrentFile(const stMsgBoxFile &file);

    QTimer *m_pHideTimer;
    QList<stMsgBoxFile> m_listFiles;
    QString m_strCurFile;
    int m_iCurIndex = 1;
    std::unique_ptr<Ui::MsgBoxPop> ui;
    std::unique_ptr<CProgramLauncher> m_defaultLauncher;
    CProgramLauncher *m_pLauncher;
    // The running slide-in; it deletes itself when it ends.
    QPointer<QPropertyAnimation> m_slide;
};
