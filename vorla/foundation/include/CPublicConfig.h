// The video program's single store of configuration: run-time parameters from
// the page's initialisation and capture commands, the settings file
// "Vorla.ini" in the application folder, the program's RSA key pair and the
// error texts of "errConfig.ini".
//
// Settings are read from the file at every call. Writes return at once and
// reach the file on a thread of their own: another program may hold the
// file's lock for seconds, and the GUI thread must not wait for it. A value
// set for later answers the reads until it is written; of several values set
// for one key the last is written. The values set so far are written in one
// write of the file, the initialisation command's two addresses always in
// the same one. A write the file refuses is logged and
// told, on the GUI thread, to whoever set it; the file keeps its value, and
// the value refused answers the reads until the program ends (what the user
// chose holds though it was not saved).
//
// Locking: text parameters are guarded by one recursive mutex; one-word
// values are atomics, so readers on any thread never race the page's
// initialisation. Values set for later have a lock of their own
// (win32::DeferredProfileWriter).
#pragma once

#include "stCaptureParam.h"
#include "stInitParam.h"
#include "win32/DeferredProfileWriter.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CPublicConfig {
public:
    static CPublicConfig *GetInstance();

    // Called on the GUI thread (the application's) when a value set with it
    // was refused by the file, with the file, the reason and its kind. Not
    // called for a value set again before it was written, nor without an
    // application.
    using WriteRefused = std::function<void(const win32::ProfileRefusal &refusal)>;
    // The longest the program's quit waits for values still to be written:
    // the host kills a program that has not ended 800 ms after it asked.
    static constexpr std::chrono::milliseconds kQuitWriteWait{500};

    // Settings-file primitives. Values are read whole and are UTF-8.
    QString ReadConfigFile(const QString &group, const QString &key, const QString &defaultValue);
    void WriteConfigFile(const QString &group, const QString &key, const QString &value,
                         WriteRefused refused = WriteRefused());
    QString ReadValue(const QString &group, const QString &key);
    void WriteValue(const QString &group, const QString &key, const QString &value,
                    WriteRefused refused = WriteRefused());
    bool HasOpenSoundKey();
    // The application folder followed by "/Vorla.ini".
    QString GetConfigFilePath() const;

    // Typed settings.
    bool IsOpenSound();
    void SetOpenSound(bool on, WriteRefused refused = WriteRefused());
    int GetTalkMode();
    void SetTalkMode(int mode, WriteRefused refused = WriteRefused());
    bool IsBackForward();
    bool IsStandardMp4();
    void SetStandardMp4(bool on, WriteRefused refused = WriteRefused());
    bool IsDigZoomInTip();
    void SetDigZoomInTip(WriteRefused refused = WriteRefused());
    int GetLayout(bool playback);
    // A flood of switches is written once with the last value.
    void SetLayout(int layout, bool playback, WriteRefused refused = WriteRefused());
    // Waits until every value set for later is written or refused.
    void FlushPendingWrites();
    // The same for at most `bound` (the program's quit): false when values
    // were still unwritten then. Those are given up, with their keys in the
    // log; a write under way ends on its own.
    bool FinishPendingWrites(std::chrono::milliseconds bound);
    // Called on the writing thread before each deferred write (tests hold it).
    void SetDeferredWriteHookForTest(std::function<void()> hook);
    // The values the file refused answer no more: the file's do (a test puts
    // the file back).
    void ForgetRefusedWritesForTest();
    int GetInstantKeepSecond();
    // Folders of the file ("LastSavePath", "RecordPath", "SnapPath") that do
    // not name the same place for every process (relative, through /proc)
    // read as their defaults; SetRecordPath and SetSnapPath refuse them.
    QString GetLastSavePath();
    void SetLastSavePath(const QString &path);
    bool IsDebugSwitch();
    bool IsHardDecode();
    bool IsDumpSwitch();
    QString GetRecordRootPath();
    QString GetSnapRootPath();
    QString ReadRecordPathOfToday();
    QString ReadSnapPathOfToday();
    QString GetRecordPath();
    QString GetVideoPath();
    QString GetDownloadPath();
    QString GetSnapPath();
    QString GetCapturePath();
    void SetRecordPath(const QString &path, WriteRefused refused = WriteRefused());
    void SetSnapPath(const QString &path, WriteRefused refused = WriteRefused());

    // Run-time parameters of the initialisation command.
    void SetInitParam(stInitParam param);
    int GetVideoLevel() const;
    QString GetAppKey() const;
    QString GetAccessToken() const;
    QString GetUserName() const;
    QString GetPlatformId() const;
    QString GetAuthAddr() const;
    QString GetPlatAddr() const;
    bool IsRecord() const;
    bool IsPtzRight() const;
    bool IsWaterMark() const;
    bool IsSupportNewPos() const;
    bool IsSupportPick() const;
    bool IsSupportChangLog() const;
    bool IsSupportTOVEK() const;
    bool IsSupportFastStream() const;
    bool IsPreviewItemShown(int mask) const;
    bool IsPlaybackItemShown(int mask) const;
    bool HasConfigItem(int mask) const;
    bool IsPlayKeepLiveEnabled() const;
    int64_t GetPlayKeepLiveTime() const;

    // Run-time parameters of the capture command.
    void SetCaptureParam(stCaptureParam param);
    void SetCaptureDeviceSerial(const QString &serial);
    void SetCaptureChannelNo(int channelNo);
    QString GetOssAccessKeyId() const;
    QString GetOssAccessKeySecret() const;
    QString GetOssSecurityToken() const;
    QString GetOssBucket() const;
    QString GetOssObject() const;
    QString GetOssEndpoint() const;
    QString GetOssDomain() const;
    bool IsOssCname() const;
    int IsWsStsType() const;
    QString GetCaptureDeviceSerial() const;
    int GetCaptureChannelNo() const;

    // The platform address followed by "/api/velloran".
    QString GetDeviceProxyUrl() const;
    void AddImageFormatsLibraryPath();

    // Key pair and error texts.
    void GenerateRsaKeyPair(std::string &publicKey, std::string &privateKey);
    QString GetRsaPublicKey() const;
    // cipherText: base64 text of one RSA block; plainText receives the text,
    // empty when it cannot be decrypted.
    void RsaDecrypt(std::string cipherText, std::string &plainText);
    QString GetErrorMessage(int code);

    CPublicConfig(const CPublicConfig &) = delete;
    CPublicConfig &operator=(const CPublicConfig &) = delete;

private:
    CPublicConfig();
    ~CPublicConfig();
    QString rootPath(const char *key, const char *folder);
    QString pathOfToday(const char *key, const char *folder);
    void setRootPath(const char *key, const QString &path, WriteRefused refused);
    bool isOne(const char *group, const char *key, const char *defaultValue);
    // (file, group, key) of the settings file "Vorla.ini".
    win32::DeferredProfileWriter::Key settingKey(const QString &group, const QString &key) const;
    // A value for the deferred writer, its refusal logged and told to `refused`.
    win32::DeferredProfileWriter::Entry settingEntry(const QString &group, const QString &key, const QString &value,
                                                     WriteRefused refused) const;
    // Values set together for later: they reach the file in one write.
    void setForLater(std::vector<win32::DeferredProfileWriter::Entry> entries);
    // Writes what it can within the quit's bound and ends the writing thread.
    void stopWriter();
    // Values set for later, until they are written or refused.
    win32::DeferredProfileWriter m_deferred;

    mutable std::recursive_mutex m_mutex;

    // Initialisation command.
    std::atomic<int> m_videoLevel{0};
    QString m_appKey, m_accessToken, m_userName, m_platformId, m_authAddr, m_platAddr;
    std::atomic<bool> m_record{false}, m_ptzRight{false}, m_waterMark{false};
    std::atomic<bool> m_supportNewPos{true}, m_supportPick{true}, m_supportChangLog{true}, m_supportTOVEK{true},
        m_supportFastStream{true};
    std::atomic<int> m_previewHideItem{0}, m_playBackHideItem{0}, m_configItem{0};
    const int64_t m_keepLiveMs = 30000;

    // Capture command.
    QString m_ossAccessKeyId, m_ossAccessKeySecret, m_ossSecurityToken, m_ossBucket, m_ossObject, m_ossEndpoint,
        m_ossDomain, m_captureDeviceSerial;
    std::atomic<bool> m_ossCname{false};
    std::atomic<int> m_wsStsType{0};
    std::atomic<int> m_captureChannelNo{0};

    QString m_rsaPublicKey;
    std::string m_rsaPrivateKey;
};
