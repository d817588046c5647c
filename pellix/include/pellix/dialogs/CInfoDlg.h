#pragma once

#include "pellix/PellixExport.h"
#include "pellix/dialogs/struInfoTipsData.h"
#include "pellix/foundation/CFrame.h"

#include <QList>
#include <QPointer>
#include <QScopedPointer>
#include <functional>

class QScreen;
class QTimer;

namespace Pellix {

// Dark notice at the bottom right of a screen's work area. Every distinct tip
// that arrives while it is open becomes a page (newest first); it closes itself
// a while after the last tip unless the mouse rests on it. A file's name is
// shown whole, broken only after its "_" separators and on as many lines as
// the text area holds; a name that does not fit is elided in the middle, the
// whole name in the text area's tip.
class PELLIX_EXPORT CInfoDlg : public CFrame {
    Q_OBJECT
public:
    ~CInfoDlg() override;

    // Shows `tip` in the one notice of the process. GUI thread only.
    static void ShowInformationAtScreenRightBottom_V3(struInfoTipsData& tip);
    // Shows `tip` in a separate single-page notice that stays until hidden
    // (`show` false) or closed by its button.
    static void ShowInformationOnce(struInfoTipsData& tip, bool show);

    // The notices currently kept by the two statics (null before first use).
    static CInfoDlg* CurrentNotice();
    static CInfoDlg* CurrentOnceNotice();
    // Time from the last accepted tip to the automatic close (3000 ms).
    static void SetAutoCloseInterval(int ms);
    static int AutoCloseInterval();
    // Tests only: while set, every tip the bottom-right notice takes is passed
    // to `recorder` and the notice closes at once instead of after the close
    // time. An empty function ends recording.
    using TipRecorder = std::function<void(const struInfoTipsData& tip)>;
    static void SetTipRecorderForTest(TipRecorder recorder);

    void SetFollowWindow(QWidget* widget, bool flag);
    QWidget* GetFollowWindow() const { return m_pFollowWindow; }
    bool GetFollowFlag() const { return m_bFollowFlag; }
    int GetPageCount() const { return m_iPageCount; }
    int GetCurrentPage() const { return m_iCurrentPage; }
    int GetTipCount() const { return m_listTips.size(); }
    QString GetDisplayedPath() const { return m_strDisplayedPath; }
    QString GetVideoPath() const { return m_strVideoPath; }
    // The file name the page shows (empty for a text tip).
    QString GetFileName() const { return m_strFileName; }

Q_SIGNALS:
    void SignalReStartTime();
    void SignalPageChanged();

protected:
    explicit CInfoDlg(QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    void SetTextandPic(struInfoTipsData& tip);
    void ReStartTime();
    void SetPixLabelVisible(bool visible);
    void SetPageFrameVisible(bool visible);

private Q_SLOTS:
    void OnClose();
    void OnCloseClicked();
    void OnReStartTime();
    void OnHomePageClicked();
    void OnPreviousBtnClicked();
    void OnNextBtnClicked();
    void OnLastPageBtnClicked();
    void OnPageChanged();
    void OnOpenBtnClicked();
    void OnEditPlayBtnClicked();
    void OnFollowWindowDestroyed();

private:
    struct Ui;
    void PlaceAtCorner(const QWidget* reference);
    void Reset();
    void UpdatePageLabel();
    // Shows `name` as a file name (fitted to the text area), or an empty
    // name: back to plain, scrolling text.
    void SetFileName(const QString& name);
    void FitFileName();

    QScopedPointer<Ui> m_pUi;
    QTimer* m_pCloseTimer = nullptr;
    QList<struInfoTipsData> m_listTips;
    int m_iPageCount = 0;
    int m_iCurrentPage = 0;
    bool m_bFollowFlag = false;
    QString m_strDisplayedPath;
    QString m_strVideoPath;
    QString m_strFileName;
    QWidget* m_pFollowWindow = nullptr;
    QPointer<QScreen> m_pAnchorScreen;  // screen whose corner the notice was last placed in
};

}  // namespace Pellix
