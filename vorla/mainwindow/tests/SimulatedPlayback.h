// A playback of a channel of the simulated cloud in a window of the main
// window, started as the page starts one (its Init, the playback mode, the
// start command) and played by the real engine; then the menu "download"
// and the range dialog, as the user fills them in. For the download
// hand-off's tests on the real engine.
#pragma once

#include "CMainWindow.h"

#include "CMultiPlayWndManger.h"
#include "CNetStreamLogic.h"
#include "CPlayOper.h"
#include "DownloadTimeCheck.h"
#include "PreviewManager.h"
#include "brantel/CDateEdit.h"
#include "brantel/CDialogWithBottom.h"
#include "brantel/CSingleTimeEdit.h"
#include "halvane/Catalogue.h"
#include "suite/testing/SpinUntil.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <string>

namespace simulated {

// An encrypted camera of the built-in catalogue: a download without its
// stream key ends without a file.
struct Channel {
    const char *serial;
    int channelNo;
    const char *streamKey;
    const char *storeName;
    const char *channelName;
};
inline const Channel kEncryptedChannel{"HLVI00000002", 1, "ABCDEF", "旗舰店", "大门1"};

// The page's credentials and addresses, sent unencrypted.
inline const char kAppKey[] = "sim-APPKEY-0123456789";
inline const char kToken[] = "sim-TOKEN-0123456789";
inline const char kUser[] = "sim-user";

// The menu item "download" of a play window.
constexpr int kMenuDownload = 31;

// The page's Init: recording right, these credentials, https addresses.
inline std::string InitArguments()
{
    const QJsonObject data{{"isEncrypt", 0},
                           {"appKey", kAppKey},
                           {"quvexToken", kToken},
                           {"accessToken", kToken},
                           {"userName", kUser},
                           {"QUVEX_AuthAddr", "https://auth.example.com"},
                           {"QUVEX_PlatAddr", "https://plat.example.com"}};
    const QJsonObject top{{"layout", 4}, {"isRecord", 1}, {"response", QJsonObject{{"data", data}}}};
    return QJsonDocument(top).toJson(QJsonDocument::Compact).toStdString();
}

// The latest day before today on which the cloud recorded the channel at
// noon (some days it records nothing); invalid when there is none.
inline QDate RecordedDay(const Channel &channel)
{
    const auto catalogue = halvane::Catalogue::Current();
    const halvane::ChannelInfo *info = catalogue->FindChannel(channel.serial, channel.channelNo);
    if (!info)
        return QDate();
    for (int back = 1; back <= 14; ++back) {
        const QDate day = QDate::currentDate().addDays(-back);
        const time_t noon = time_t(QDateTime(day, QTime(12, 0)).toSecsSinceEpoch());
        if (catalogue->HasRecordingOn(*info, noon) && !catalogue->Recordings(*info, noon, noon + 3600).empty())
            return day;
    }
    return QDate();
}

// Starts the playback of the channel's `day` from noon in the selected
// window and waits until it shows pictures (the engine then knows their
// size). The window, -1 when it did not play.
inline int StartPlayback(CMainWindow &window, const Channel &channel, const QDate &day)
{
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    const QJsonObject data{{"deviceSerial", channel.serial},
                           {"channelNo", channel.channelNo},
                           {"channelId", QStringLiteral("%1-%2").arg(channel.serial).arg(channel.channelNo)},
                           {"channelName", channel.channelName},
                           {"storeName", channel.storeName},
                           {"storeId", "S001"},
                           {"isEncrypt", 1},
                           {"validateCode", channel.streamKey},
                           {"codeIsEncrypt", 0},
                           {"startTime", date + " 12:00:00"},
                           {"endTime", date + " 13:00:00"}};
    const int index = std::max(0, window.Grid()->GetSelWndIndex());
    window.startPlayback(QJsonDocument(QJsonObject{{"response", QJsonObject{{"data", data}}}}).toJson().toStdString());
    const bool playing = suite::SpinUntil(
        [&] {
            CPlayOper *oper = window.PreviewMgr()->GetPlayOper(index);
            long width = 0;
            long height = 0;
            return oper && oper->GetEngine() && oper->GetEngine()->GetPlayState() == CNetStreamLogic::STATE_PLAYING &&
                   window.PreviewMgr()->GetChannelResolution(index, width, height) && width > 0 && height > 0;
        },
        30000);
    return playing ? index : -1;
}

// The menu "download" of the selected window, then the range dialog: the
// start date and time, the length button, the confirm button. False when
// the dialog did not close (a refused range).
inline bool ChooseRangeInTheDialog(CMainWindow &window, const QDateTime &start, const char *lengthButton)
{
    window.SlotMenuFunction(kMenuDownload);
    Brantel::CDialogWithBottom *dialog = nullptr;
    for (auto *shown : window.findChildren<Brantel::CDialogWithBottom *>())
        if (shown->isVisible() && shown->Title() == QStringLiteral("下载录像"))
            dialog = shown;
    auto *range = dialog ? dialog->findChild<DownloadTimeCheck *>() : nullptr;
    if (!range)
        return false;
    range->findChild<Brantel::CDateEdit *>(QStringLiteral("dtc_DRecordDate"))->SetDate(start.date());
    range->findChild<Brantel::CSingleTimeEdit *>(QStringLiteral("dtc_DRecordTime"))->SetTime(start.time());
    range->findChild<QRadioButton *>(QLatin1String(lengthButton))->click();
    dialog->GetConfirmBtn()->click();
    return !dialog->isVisible();
}

} // namespace simulated
