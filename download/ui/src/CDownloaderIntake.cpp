// Task intake: the window-message hook and the hand-over map.
#include "download/ui/CDownloader.h"

#include "DownloaderLog.h"
#include "proto/TaskIntakeKeys.h"
#include "download/engine/Appfun.h"
#include "download/engine/CDLConfigOper.h"
#include "download/engine/CDlIniWriter.h"
#include "download/engine/CDlHooks.h"
#include "download/engine/CDlTaskLayer.h"
#include "download/engine/RecordFileName.h"
#include "download/engine/SqlMgr.h"
#include "download/engine/StoredTaskRecord.h"
#include "ui_Downloader.h"
#include "win32/WindowMessage.h"

#include "CloudAddress.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCodec>

#include <cstring>

using quol_downloader::DL_TASKINFO;

namespace {

// WM_COPYDATA codes handled by HandleCopyData: one carries a task request, the other closes the
// window.
constexpr unsigned long long kCodeTask = 19801;
constexpr unsigned long long kCodeClose = 19802;

// A missing key gives 1, a number gives its integer, and any other value gives 0. Example:
// {"videoType":"2"} gives 0, since the value is text.
int IntOrDefault(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return 1;
    return v.isDouble() ? v.toInt() : 0;
}

// Copies at most cap-1 bytes and never cuts a multibyte character.
void CopyBounded(char *dst, size_t cap, const QByteArray &src)
{
    // Example: cap 4 and src "a" followed by a three-byte character (4 bytes): n starts at 3,
    // src[3] and src[2] are continuation bytes, so n falls to 1 and only "a" is copied.
    int n = std::min<int>(src.size(), int(cap) - 1);
    while (n > 0 && n < src.size() && (uchar(src[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(dst, src.constData(), size_t(n));
    dst[n] = '\0';
}

// A range is asked for once it is recorded: an end after now would stream
// for as long as the cloud has data. An unreadable end is the engine's to
// refuse.
QDateTime ReadTime(const QString &text)
{
    // Any text not in exactly this format gives an invalid QDateTime.
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

bool EndIsPast(const QString &end)
{
    const QDateTime when = ReadTime(end);
    // An end equal to now counts as past and passes.
    return !when.isValid() || when <= QDateTime::currentDateTime();
}

// The video program's range dialog sends at most an hour, start before end:
// anything else is no request of a user and would stream for days.
constexpr qint64 kLongestRangeSecs = 60 * 60;

bool RangeIsSendable(const QString &start, const QString &end)
{
    const QDateTime from = ReadTime(start);
    const QDateTime to = ReadTime(end);
    // An unreadable start or end passes here, so EndIsPast and the engine decide.
    if (!from.isValid() || !to.isValid())
        return true;
    const qint64 secs = from.secsTo(to);
    // Example: 10:00:00 to 11:00:00 is 3600 seconds and passes; 11:00:01 gives 3601 and is
    // refused, and equal or reversed times give 0 or less and are refused too.
    return secs > 0 && secs <= kLongestRangeSecs;
}

} // namespace

bool CDownloader::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    if (eventType == "windows_generic_MSG" && message) {
        const auto *msg = static_cast<const win32::MSG *>(message);
        if (msg->message == win32::WM_COPYDATA && msg->lParam) {
            const auto *cds = reinterpret_cast<const win32::COPYDATASTRUCT *>(msg->lParam);
            HandleCopyData(cds->dwData, cds->lpData, cds->cbData);
        }
    }
    // The copy data is handled and the message still goes on to QWidget, so the hook never
    // consumes it.
    return QWidget::nativeEvent(eventType, message, result);
}

void CDownloader::HandleCopyData(unsigned long long code, const void *data, unsigned long size)
{
    if (code == kCodeClose) {
        close();
        return;
    }
    // Codes other than the two above are ignored without a tip.
    if (code != kCodeTask)
        return;
    // Minimise then restore brings the window forward even from a minimised state. This happens
    // before the payload checks, so an empty request still raises the window.
    showMinimized();
    showNormal();
    raise();
    activateWindow();
    if (size == 0 || !data)
        return;

    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(static_cast<const char *>(data), int(size)));
    // A payload that is not a JSON object becomes an empty object, which then fails the key and
    // token check.
    const QJsonObject o = doc.isObject() ? doc.object() : QJsonObject();
    const QString appKey = o.value(QLatin1String("AppKey")).toString();
    const QString token = o.value(QLatin1String("AccessToken")).toString();

    // The addresses of the request are ignored; the settings file's pass the address rule.
    const QString authAddr = CheckedCloudAddress(CDLConfigOper::GetAuthAddr(), DefaultCloudAuthAddr());
    const QString platAddr = CheckedCloudAddress(CDLConfigOper::GetPlatAddr(), DefaultCloudPlatAddr());
    const QString rawPlat = CDLConfigOper::GetPlatAddr();
    // Read through the writer: a task that comes before the address reached
    // the file is not asked about again.
    const QString oldPlat = m_pIniWriter->Read(QStringLiteral("Quvex"), QStringLiteral("OldPlatAddr"), QString());
    // The first address seen is only written, since the stored value is empty; a later, different
    // address is written and the user is asked about the platform change.
    if (rawPlat != oldPlat) {
        m_pIniWriter->Write(QStringLiteral("Quvex"), QStringLiteral("OldPlatAddr"), rawPlat);
        if (!oldPlat.isEmpty())
            _askPlatformChange();
    }

    if (appKey.isEmpty() || token.isEmpty()) {
        DLW_LOG(TRESSIC_INFO, "[vrq]gbInitNetQuvex fail\n");
        _showTip(QStringLiteral("参数异常."));
        return;
    }
    // The SDK is initialised before the task fields are checked, so a task refused below still
    // leaves the SDK set up for this key.
    if (!EnsureSdk(appKey, authAddr, platAddr)) {
        DLW_LOG(TRESSIC_INFO, "[vrq]gbInitNetQuvex fail\n");
        _showTip(QStringLiteral("接口初始化失败."));
        return;
    }

    DLW_LOG(TRESSIC_INFO, "rev data..\n");
    const auto str = [&o](const char *key) { return o.value(QLatin1String(key)).toString(); };
    const QJsonValue indexValue = o.value(QLatin1String("strTaskIndex"));
    if (!indexValue.isUndefined() && !indexValue.isString()) {
        DLW_LOG(TRESSIC_WARN, "[DL]task index is not a text: task refused\n");
        _showTip(QStringLiteral("参数异常."));
        return;
    }
    const QString taskIndex = indexValue.toString();
    // An empty or missing index ends the request silently, with no tip.
    if (taskIndex.isEmpty())
        return;
    if (taskIndex.toUtf8().size() > kTaskIndexMaxBytes) {
        _showTip(QStringLiteral("参数异常."));
        return;
    }
    if (!EndIsPast(str("strEndTime"))) {
        DLW_LOG(TRESSIC_WARN, "[DL]task %s ends after now: refused\n", LogEscaped(taskIndex).constData());
        _showTip(QStringLiteral("参数异常."));
        return;
    }
    if (!RangeIsSendable(str("strStartTime"), str("strEndTime"))) {
        DLW_LOG(TRESSIC_WARN, "[DL]task %s range %s to %s: refused\n", LogEscaped(taskIndex).constData(),
                LogEscaped(str("strStartTime")).constData(), LogEscaped(str("strEndTime")).constData());
        _showTip(QStringLiteral("参数异常."));
        return;
    }
    // A row without them cannot be stored, so the task could not outlive the run.
    if (str("strDeviceSerial").isEmpty() || str("strChannelName").isEmpty()) {
        DLW_LOG(TRESSIC_WARN, "[DL]task %s has no device or channel: refused\n", LogEscaped(taskIndex).constData());
        _showTip(QStringLiteral("参数异常."));
        return;
    }
    const QString downloadPath = str("strDownloadPath");
    // A relative folder, or one through /proc/self/cwd, would be made inside
    // the program's own folder.
    if (!downloadPath.isEmpty() && !Appfun::FolderIsProper(downloadPath)) {
        DLW_LOG(TRESSIC_WARN, "[DL]Local folder path specification error!,path = %s\n",
                LogEscaped(downloadPath).constData());
        _showTip(QStringLiteral("下载目录无法写入."));
        return;
    }
    // The folder is created before the writability test, so that test checks the folder the task
    // will write into.
    if (!downloadPath.isEmpty() && !QDir(downloadPath).exists())
        QDir().mkpath(downloadPath);
    if (!downloadPath.isEmpty() && !CDlTaskLayer::FolderIsWritable(downloadPath)) {
        DLW_LOG(TRESSIC_WARN, "[DL]download folder %s cannot be written\n", LogEscaped(downloadPath).constData());
        _showTip(QStringLiteral("下载目录无法写入."));
        return;
    }

    // The map is the hand-over to onRecordInfo; TransMap2Task reads these same keys back into a
    // task.
    QVariantMap map;
    if (o.contains(QLatin1String("LimitTime")))
        map.insert(QStringLiteral("LimitTime"), o.value(QLatin1String("LimitTime")).toArray().toVariantList());
    map.insert(QStringLiteral("AccessToken"), token);
    map.insert(QStringLiteral("AppKey"), appKey);
    map.insert(QStringLiteral("QUVEXAuthAddr"), authAddr);
    map.insert(QStringLiteral("QUVEXPlatAddr"), platAddr);
    // Fast download is always turned off for tasks from this path.
    map.insert(QStringLiteral("bSupportFastDownload"), 0);
    map.insert(QStringLiteral("iChannelNo"), o.value(QLatin1String("iChannelNo")).toInt(0));
    // Text keys marked Defaulted are always inserted; a key missing from the request becomes an
    // empty string.
    for (const download_intake::IntakeKey &key : download_intake::kIntakeKeys)
        if (key.type == download_intake::KeyType::Text && key.use == download_intake::KeyUse::Defaulted)
            map.insert(QLatin1String(key.name), str(key.name));
    // The store name goes on as its UTF-8 bytes.
    map.insert(QStringLiteral("strStoreName"), str("strStoreName").toUtf8());
    map.insert(QStringLiteral("bOpenWater"), o.value(QLatin1String("bOpenWater")).toBool(false));
    map.insert(QStringLiteral("Width"), o.value(QLatin1String("Width")).toInt(0));
    map.insert(QStringLiteral("Height"), o.value(QLatin1String("Height")).toInt(0));
    map.insert(QStringLiteral("videoType"), IntOrDefault(o, "videoType"));
    map.insert(QStringLiteral("deviceClass"), IntOrDefault(o, "deviceClass"));
    // Connected without a queue in the constructor, so onRecordInfo runs before this function
    // returns.
    emit signalReturnRecordInfo(map);
}

void CDownloader::onRecordInfo(const QVariantMap &map)
{
    DL_TASKINFO task;
    TransMap2Task(map, &task);
    task.statusInfo.status = 1;
    // The answer goes back after this returns: an accepted task is in the
    // database by then, waiting or not, so a crash cannot lose it.
    if (!HasTask(task.TaskIndex()) && !_storeAcceptedTask(task)) {
        // Listed and run, it would be gone at the next start without a word.
        _showTip(QStringLiteral("磁盘空间不足，任务未保存."));
        return;
    }
    // Below the limit the task layer starts the task at once; otherwise it only joins the list as
    // not started.
    const bool startNow = m_lstDownloadingTask.size() < kMaxUnfinishedBeforeQueue;
    const int started = startNow ? CDlTaskLayer::instance()->AddTask(&task) : CDlTaskLayer::kNotStarted;
    _addTask2UI(&task, true);
    // A stored row whose folder is refused now: failed once, not tried every step.
    if (started == CDlTaskLayer::kFolderRefused)
        _failTask(task.TaskIndex(), CDlTaskLayer::FolderRefusedText());
}

bool CDownloader::_storeAcceptedTask(const DL_TASKINFO &task)
{
    // A restored task has its row already: it stays as it is.
    SqlMgr *sql = SqlMgr::getInstance();
    // If the database cannot be opened, the existence check is skipped and a new row is stored
    // anyway.
    if (sql->init(SqlMgr::DOWNLOAD_DB) && sql->isDownloadDataExist(QString::fromStdString(task.TaskIndex())))
        return true;
    DL_TASKINFO copy(task);
    // The name chosen now is kept at a restart, as the save at quit keeps it.
    if (copy.request.path.filePath.isEmpty() || copy.request.path.filePath.endsWith(QLatin1Char('/'))) {
        if (!copy.strFileName.isEmpty() && !copy.strDownloadPath.isEmpty())
            copy.request.path.filePath = copy.strDownloadPath + QLatin1Char('/') + copy.strFileName;
    }
    if (StoredTaskRecord::Store(StoredTaskRecord::FromTask(copy)))
        return true;
    DLW_LOG(TRESSIC_ERROR, "[DL]task %s not stored\n",
            LogEscaped(QString::fromStdString(copy.TaskIndex())).constData());
    return false;
}

// Only keys present in the map change the task; absent keys leave its fields as they were. Always
// returns 0.
int CDownloader::TransMap2Task(const QVariantMap &map, DL_TASKINFO *task)
{
    const auto has = [&map](const char *key) { return map.contains(QLatin1String(key)); };
    const auto text = [&map](const char *key) { return map.value(QLatin1String(key)).toString(); };
    if (has("strTaskIndex"))
        CopyBounded(task->strTaskIndex, sizeof task->strTaskIndex, text("strTaskIndex").toUtf8());
    if (has("AccessToken"))
        task->AccessToken = text("AccessToken");
    if (has("QUVEXAuthAddr"))
        task->QUVEXAuthAddr = text("QUVEXAuthAddr");
    if (has("QUVEXPlatAddr"))
        task->QUVEXPlatAddr = text("QUVEXPlatAddr");
    if (has("strPlatid"))
        task->strPlatid = text("strPlatid");
    if (has("strGBChannelCode"))
        task->strGBChannelCode = text("strGBChannelCode");
    if (has("strUserName"))
        task->strUserName = text("strUserName");
    if (has("bOpenWater"))
        task->bOpenWater = map.value(QStringLiteral("bOpenWater")).toBool();
    if (has("Width"))
        task->Width = map.value(QStringLiteral("Width")).toInt();
    if (has("Height"))
        task->Height = map.value(QStringLiteral("Height")).toInt();
    if (has("AppKey"))
        task->AppKey = text("AppKey");
    if (has("bSupportFastDownload"))
        task->bSupportFastDownload = map.value(QStringLiteral("bSupportFastDownload")).toBool();
    if (has("iChannelNo"))
        task->iChannelNo = map.value(QStringLiteral("iChannelNo")).toInt();
    if (has("strStoreName")) {
        const QVariant v = map.value(QStringLiteral("strStoreName"));
        task->strStoreName = v.type() == QVariant::ByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
    }
    if (has("videoType"))
        task->videoType = map.value(QStringLiteral("videoType")).toInt();
    if (has("deviceClass"))
        task->deviceClass = map.value(QStringLiteral("deviceClass")).toInt();
    if (has("strChannelName")) {
        task->strChannelName = text("strChannelName");
        QString clean = RemoveInvalidFileChars(task->strChannelName);
        // A channel name that cleans to nothing becomes "_". The file base name is then "_" alone,
        // or the cleaned name in the local 8-bit encoding followed by "_", for example "Cam1_".
        if (clean.isEmpty())
            clean = QStringLiteral("_");
        task->request.device.strCleanChannelName = clean;
        task->request.device.strFileBaseName =
            clean == QLatin1String("_") ? std::string("_") : clean.toLocal8Bit().toStdString() + "_";
        // The store name is copied into the fixed buffer only inside this branch, in the locale's
        // encoding, or UTF-8 when no locale codec is found.
        QTextCodec *codec = QTextCodec::codecForLocale();
        CopyBounded(task->request.device.szStoreName, sizeof task->request.device.szStoreName,
                    codec ? codec->fromUnicode(task->strStoreName) : task->strStoreName.toUtf8());
    }
    if (has("strDeviceSerial"))
        task->strDeviceSerial = text("strDeviceSerial");
    if (has("percent"))
        task->statusInfo.percent = map.value(QStringLiteral("percent")).toDouble();
    if (has("strStartTime"))
        task->strStartTime = text("strStartTime");
    if (has("strEndTime"))
        task->strEndTime = text("strEndTime");
    if (has("strSafeKey"))
        task->strSafeKey = text("strSafeKey");
    if (has("strDownloadPath"))
        task->strDownloadPath = text("strDownloadPath");
    if (has("filePath"))
        task->request.path.filePath = text("filePath");
    const QString &path = task->request.path.filePath;
    // With no folder given, the folder comes from the file path. Example: "D:/rec/a.mp4" gives
    // "D:/rec".
    if (task->strDownloadPath.isEmpty() && path.contains(QLatin1Char('/')))
        task->strDownloadPath = path.left(path.lastIndexOf(QLatin1Char('/')));
    // The engine checks the free space of this folder before it starts.
    task->request.path.strDirectory = task->strDownloadPath;
    // An empty path, or one ending in '/', has no file name, so one is built from the store,
    // channel and time range; otherwise the text after the last '/' is taken, for example "a.mp4".
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) {
        MakeRecordFileName(task->strStoreName, task->strChannelName, task->strStartTime, task->strEndTime,
                           task->strDownloadPath, task->strFileName);
    } else {
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        task->strFileName = slash < 0 ? path : path.mid(slash + 1);
    }
    if (has("LimitTime")) {
        // The spans are rebuilt from scratch, so a map that holds the key replaces every earlier
        // span.
        task->LimitTime.clear();
        for (const QVariant &v : map.value(QStringLiteral("LimitTime")).toList()) {
            const QVariantMap item = v.toMap();
            quol_downloader::LIMIT_TIME span;
            span.Limited_start = item.value(QStringLiteral("Limited_start")).toLongLong();
            span.Limited_end = item.value(QStringLiteral("Limited_end")).toLongLong();
            task->LimitTime.push_back(span);
            const auto when = [](int64_t t) {
                return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
            };
            DLW_LOG(TRESSIC_INFO, "Limited_start %s\n", when(span.Limited_start).constData());
            DLW_LOG(TRESSIC_INFO, "Limited_end %s\n", when(span.Limited_end).constData());
        }
    }
    return 0;
}

void CDownloader::_addTask2UI(DL_TASKINFO *task, bool showTips)
{
    const std::string key = task->TaskIndex();
    // A duplicate index is logged and dropped: the first copy in m_mapTask stays and no row signal
    // is sent.
    if (m_mapTask.count(key)) {
        DLW_LOG(TRESSIC_DEBUG, "[DL]task %s %d  already exists \n", LogEscaped(QString::fromStdString(key)).constData(),
                int(m_mapTask.size()));
        return;
    }
    m_mapTask.emplace(key, *task);
    DLW_LOG(TRESSIC_DEBUG, "[DL]insert task to map %s %d \n", LogEscaped(QString::fromStdString(key)).constData(),
            int(m_mapTask.size()));
    // The signal is connected to onAddRunningItem in the constructor; showTips is passed on with
    // it.
    emit signalAddRunningItem(QString::fromStdString(key), showTips);
}
