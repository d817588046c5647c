// The content of the download range dialog: a start date (days with
// recordings marked), a start time and a length of 30 s to 30 min or a
// custom 1 to 60 whole minutes. The range is checked against the current
// time and the length limits; a valid confirmation emits it, closes the
// holding dialog and records a usage event. The main window owns the dialog
// shell and keeps one range widget for its life. GUI thread only.
#pragma once

#include "stMonthRecordInfo.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class DownloadTimeCheck;
}

class DownloadTimeCheck : public QWidget {
    Q_OBJECT
public:
    // Range limits, s.
    static constexpr int64_t kMinSeconds = 30;
    static constexpr int64_t kMaxSeconds = 3600;
    // Tool tips at the time editor and the pop-up tips, ms.
    static constexpr int kToolTipMs = 1000;
    static constexpr int kPopupTipMs = 3000;

    using Clock = std::function<QDateTime()>;

    explicit DownloadTimeCheck(QWidget *parent = nullptr);
    ~DownloadTimeCheck() override;

    void SetParentDialog(QWidget *dialog);
    // A start whose end lies after now moves back to now minus the length.
    void AdjustStartTime();
    void SetRecordDays(const stMonthRecordInfo &record);
    void ClearDayMarks();

    // The current local time (QDateTime::currentDateTime by default).
    void SetClock(Clock clock);
    // The length the checked button stands for, s (0 when none).
    int64_t GetDurationSecs() const;
    QDateTime Begin() const { return m_begin; }
    QDateTime End() const { return m_end; }
    // The last message shown to the user, for the owner's tests.
    QString LastMessage() const { return m_lastMessage; }

signals:
    void SignalDateTimeRangeEx(QDateTime dtBegin, QDateTime dtEnd);

public slots:
    void slot_onBtnOkClicked();
    void OnSignalDateChanged(QDate dt);
    void OnSignalTimeChanged(QTime dt);
    void slot_rBtnClicked();

private:
    // Which editor change or confirmation a check runs for.
    enum class Check { Confirm, Date, Time };

    void InitControls();
    // Stores the range and returns what is wrong with it, empty when valid.
    QString CheckRange(Check check);
    void ShowToolTip(const QString &text);
    int CheckedPickId() const;

    std::unique_ptr<Ui::DownloadTimeCheck> ui;
    QWidget *m_pParentDialog = nullptr;
    QDateTime m_begin;
    QDateTime m_end;
    Clock m_clock;
    QString m_lastMessage;
};
