// Run-time parameters, key pair and error texts of CPublicConfig; the
// settings file is handled in CPublicConfigSettings.cpp.
#include "CPublicConfig.h"

#include "CBase64.h"
#include "CErrorTexts.h"
#include "CTimePrint.h"
#include "CloudAddress.h"
#include "RSAHelper.h"
#include "tressic/Tressic.h"
#include "win32/Process.h"

#include <QCoreApplication>

#include <vector>

using Lock = std::lock_guard<std::recursive_mutex>;

CPublicConfig *CPublicConfig::GetInstance()
{
    // Built on the first call, which the language makes thread-safe, and lives until the program
    // exits.
    static CPublicConfig instance;
    return &instance;
}

CPublicConfig::CPublicConfig() = default;
CPublicConfig::~CPublicConfig()
{
    stopWriter();
}

void CPublicConfig::SetInitParam(stInitParam param)
{
    // Addresses that are not https with a host name count as absent: they
    // receive the access token and go to the download program's settings.
    const QString auth = CheckedCloudAddress(param.authAddr, DefaultCloudAuthAddr());
    const QString plat = CheckedCloudAddress(param.platAddr, DefaultCloudPlatAddr());
    {
        Lock lock(m_mutex);
        m_videoLevel = param.videoLevel;
        m_appKey = param.appKey;
        m_accessToken = param.quvexToken;
        m_userName = param.userName;
        m_platformId = param.platformId;
        m_authAddr = auth;
        m_platAddr = plat;
        m_record = param.isRecord;
        // Both 1 and -1 grant the right; 0, 2 and any other value do not.
        m_ptzRight = param.isPtzRight == 1 || param.isPtzRight == -1;
        m_waterMark = param.waterMark;
        m_supportNewPos = param.supportNewPos;
        m_supportPick = param.supportPick;
        m_supportChangLog = param.supportChangLog;
        m_supportTOVEK = param.supportTOVEK;
        m_supportFastStream = param.supportFastStream;
        m_previewHideItem = param.iPreviewHideItem;
        m_playBackHideItem = param.iPlayBackHideItem;
        m_configItem = param.iConfigItem;
    }
    // Set together, so they reach the file in one write: the download
    // program never reads one address of this command and one of the last.
    CTimePrint timing(__LINE__, "CPublicConfig::WriteConfigFile", "ZLEM", 0);
    std::vector<win32::DeferredProfileWriter::Entry> entries;
    entries.push_back(settingEntry(QStringLiteral("Quvex"), QStringLiteral("AuthAddr"), auth, WriteRefused()));
    entries.push_back(settingEntry(QStringLiteral("Quvex"), QStringLiteral("PlatAddr"), plat, WriteRefused()));
    setForLater(std::move(entries));
}

int CPublicConfig::GetVideoLevel() const
{
    return m_videoLevel;
}

QString CPublicConfig::GetAppKey() const
{
    // Copied under m_mutex, so a concurrent SetInitParam never yields a half-written string.
    Lock lock(m_mutex);
    return m_appKey;
}

QString CPublicConfig::GetAccessToken() const
{
    Lock lock(m_mutex);
    return m_accessToken;
}

QString CPublicConfig::GetUserName() const
{
    Lock lock(m_mutex);
    return m_userName;
}

QString CPublicConfig::GetPlatformId() const
{
    Lock lock(m_mutex);
    return m_platformId;
}

QString CPublicConfig::GetAuthAddr() const
{
    Lock lock(m_mutex);
    return m_authAddr;
}

QString CPublicConfig::GetPlatAddr() const
{
    Lock lock(m_mutex);
    return m_platAddr;
}

bool CPublicConfig::IsRecord() const
{
    return m_record;
}

bool CPublicConfig::IsPtzRight() const
{
    return m_ptzRight;
}

bool CPublicConfig::IsWaterMark() const
{
    return m_waterMark;
}

bool CPublicConfig::IsSupportNewPos() const
{
    return m_supportNewPos;
}

bool CPublicConfig::IsSupportPick() const
{
    return m_supportPick;
}

bool CPublicConfig::IsSupportChangLog() const
{
    return m_supportChangLog;
}

bool CPublicConfig::IsSupportTOVEK() const
{
    return m_supportTOVEK;
}

bool CPublicConfig::IsSupportFastStream() const
{
    return m_supportFastStream;
}

bool CPublicConfig::IsPreviewItemShown(int mask) const
{
    // An item is shown when none of the mask bits is in the hide set: with a hide set of 0b0110,
    // mask 0b0010 is hidden and 0b1000 is shown.
    return (mask & m_previewHideItem) == 0;
}

bool CPublicConfig::IsPlaybackItemShown(int mask) const
{
    return (mask & m_playBackHideItem) == 0;
}

bool CPublicConfig::HasConfigItem(int mask) const
{
    // True when any bit of mask is present, so a mask of several bits asks for at least one of
    // them.
    return (mask & m_configItem) != 0;
}

bool CPublicConfig::IsPlayKeepLiveEnabled() const
{
    // Bit 0 of the config items turns keep-live on.
    return HasConfigItem(1);
}

int64_t CPublicConfig::GetPlayKeepLiveTime() const
{
    return m_keepLiveMs;
}

void CPublicConfig::SetCaptureParam(stCaptureParam param)
{
    Lock lock(m_mutex);
    m_ossAccessKeyId = param.accessKeyId;
    m_ossAccessKeySecret = param.accessKeySecret;
    m_ossSecurityToken = param.securityToken;
    m_ossBucket = param.bucket;
    m_ossObject = param.object;
    m_ossEndpoint = param.endpoint;
    m_ossDomain = param.domain;
    m_ossCname = param.cname;
    // Only the exact, case-sensitive text "ws" selects 1; any other text, empty included, gives 0.
    m_wsStsType = param.stsType == QLatin1String("ws") ? 1 : 0;
    m_captureDeviceSerial = param.deviceSerial;
    m_captureChannelNo = param.channelNo;
}

void CPublicConfig::SetCaptureDeviceSerial(const QString &serial)
{
    Lock lock(m_mutex);
    m_captureDeviceSerial = serial;
}

void CPublicConfig::SetCaptureChannelNo(int channelNo)
{
    Lock lock(m_mutex);
    m_captureChannelNo = channelNo;
}

QString CPublicConfig::GetOssAccessKeyId() const
{
    Lock lock(m_mutex);
    return m_ossAccessKeyId;
}

QString CPublicConfig::GetOssAccessKeySecret() const
{
    Lock lock(m_mutex);
    return m_ossAccessKeySecret;
}

QString CPublicConfig::GetOssSecurityToken() const
{
    Lock lock(m_mutex);
    return m_ossSecurityToken;
}

QString CPublicConfig::GetOssBucket() const
{
    Lock lock(m_mutex);
    return m_ossBucket;
}

QString CPublicConfig::GetOssObject() const
{
    Lock lock(m_mutex);
    return m_ossObject;
}

QString CPublicConfig::GetOssEndpoint() const
{
    Lock lock(m_mutex);
    return m_ossEndpoint;
}

QString CPublicConfig::GetOssDomain() const
{
    Lock lock(m_mutex);
    return m_ossDomain;
}

bool CPublicConfig::IsOssCname() const
{
    return m_ossCname;
}

int CPublicConfig::IsWsStsType() const
{
    return m_wsStsType;
}

QString CPublicConfig::GetCaptureDeviceSerial() const
{
    Lock lock(m_mutex);
    return m_captureDeviceSerial;
}

int CPublicConfig::GetCaptureChannelNo() const
{
    return m_captureChannelNo;
}

QString CPublicConfig::GetDeviceProxyUrl() const
{
    Lock lock(m_mutex);
    // Built from the platform address as SetInitParam last stored it, after its check there.
    return m_platAddr + QStringLiteral("/api/velloran");
}

void CPublicConfig::AddImageFormatsLibraryPath()
{
    // Adds plugins/imageformats under the application directory to Qt's plugin search path.
    QCoreApplication::addLibraryPath(QString::fromStdString(win32::GetAppDir()) +
                                     QStringLiteral("/plugins/imageformats"));
}

void CPublicConfig::GenerateRsaKeyPair(std::string &publicKey, std::string &privateKey)
{
    // Keys are generated outside the lock; on failure the stored pair stays as it was and the
    // outputs hold whatever RSAHelper left in them.
    if (!RSAHelper::GenerateRSAKey(publicKey, privateKey))
        return;
    Lock lock(m_mutex);
    m_rsaPublicKey = QString::fromStdString(publicKey);
    m_rsaPrivateKey = privateKey;
}

QString CPublicConfig::GetRsaPublicKey() const
{
    Lock lock(m_mutex);
    return m_rsaPublicKey;
}

void CPublicConfig::RsaDecrypt(std::string cipherText, std::string &plainText)
{
    // Held through the decryption so GenerateRsaKeyPair cannot replace the private key halfway.
    Lock lock(m_mutex);
    std::string block;
    if (!CBase64::Decode(cipherText, &block)) {
        // Only the length of the value is logged, not its content.
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "encrypted value is not base64 (%zu bytes)", cipherText.size());
        plainText.clear();
        return;
    }
    // block now holds the raw bytes decoded from the base64 text, and those are what is decrypted.
    plainText = RSAHelper::RSAPriDecrypt(block, m_rsaPrivateKey);
}

QString CPublicConfig::GetErrorMessage(int code)
{
    CTimePrint timing(__LINE__, "CPublicConfig::GetErrorMessage", "ZLEM", 0);
    // Kept between calls and read again when the file changes: a burst of
    // play failures asks for texts many times a second.
    static CErrorTexts texts;
    // The path is the application directory plus "/errConfig.ini"; CErrorTexts reads the file
    // again only when it has changed.
    const QString text = texts.Lookup(win32::GetAppDir() + "/errConfig.ini", code);
    // An empty text, from a missing file, key or value, is replaced by a fixed fallback message.
    return text.isEmpty() ? QStringLiteral("未定义的错误!") : text;
}
