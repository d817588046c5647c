// Run-time parameters, key pair and error texts of CPublicConfig; the
// settings file is handled in CPublicConfigSettings.cpp.
#include "CPublicConfig.h"

#include "CBase64.h"
#include "CTimePrint.h"
#include "CloudAddress.h"
#include "RSAHelper.h"
#include "tressic/Tressic.h"
#include "win32/CodePage.h"
#include "win32/Process.h"
#include "win32/Profile.h"

#include <QCoreApplication>

using Lock = std::lock_guard<std::recursive_mutex>;

CPublicConfig *CPublicConfig::GetInstance()
{
    static CPublicConfig instance;
    return &instance;
}

CPublicConfig::CPublicConfig() = default;
CPublicConfig::~CPublicConfig() = default;

void CPublicConfig::SetInitParam(stInitParam param)
{
    // Addresses that are not https with a host name count as absent: they
    // receive the access token and go to the download program's settings.
    const QString auth = CheckedCloudAddress(param.authAddr, DefaultCloudAuthAddr());
    const QString plat = CheckedCloudAddress(param.platAddr, DefaultCloudPlatAddr());
    {
        Lock lock(mutex_);
        videoLevel_ = param.videoLevel;
        appKey_ = param.appKey;
        accessToken_ = param.quvexToken;
        userName_ = param.userName;
        platformId_ = param.platformId;
        authAddr_ = auth;
        platAddr_ = plat;
        record_ = param.isRecord;
        ptzRight_ = param.isPtzRight == 1 || param.isPtzRight == -1;
        waterMark_ = param.waterMark;
        supportNewPos_ = param.supportNewPos;
        supportPick_ = param.supportPick;
        supportChangLog_ = param.supportChangLog;
        supportTOVEK_ = param.supportTOVEK;
        supportFastStream_ = param.supportFastStream;
        previewHideItem_ = param.iPreviewHideItem;
        playBackHideItem_ = param.iPlayBackHideItem;
        configItem_ = param.iConfigItem;
    }
    WriteConfigFile(QStringLiteral("Quvex"), QStringLiteral("AuthAddr"), auth);
    WriteConfigFile(QStringLiteral("Quvex"), QStringLiteral("PlatAddr"), plat);
}

int CPublicConfig::GetVideoLevel() const
{
    return videoLevel_;
}

QString CPublicConfig::GetAppKey() const
{
    Lock lock(mutex_);
    return appKey_;
}

QString CPublicConfig::GetAccessToken() const
{
    Lock lock(mutex_);
    return accessToken_;
}

QString CPublicConfig::GetUserName() const
{
    Lock lock(mutex_);
    return userName_;
}

QString CPublicConfig::GetPlatformId() const
{
    Lock lock(mutex_);
    return platformId_;
}

QString CPublicConfig::GetAuthAddr() const
{
    Lock lock(mutex_);
    return authAddr_;
}

QString CPublicConfig::GetPlatAddr() const
{
    Lock lock(mutex_);
    return platAddr_;
}

bool CPublicConfig::IsRecord() const
{
    return record_;
}

bool CPublicConfig::IsPtzRight() const
{
    return ptzRight_;
}

bool CPublicConfig::IsWaterMark() const
{
    return waterMark_;
}

bool CPublicConfig::IsSupportNewPos() const
{
    return supportNewPos_;
}

bool CPublicConfig::IsSupportPick() const
{
    return supportPick_;
}

bool CPublicConfig::IsSupportChangLog() const
{
    return supportChangLog_;
}

bool CPublicConfig::IsSupportTOVEK() const
{
    return supportTOVEK_;
}

bool CPublicConfig::IsSupportFastStream() const
{
    return supportFastStream_;
}

bool CPublicConfig::IsPreviewItemShown(int mask) const
{
    return (mask & previewHideItem_) == 0;
}

bool CPublicConfig::IsPlaybackItemShown(int mask) const
{
    return (mask & playBackHideItem_) == 0;
}

bool CPublicConfig::HasConfigItem(int mask) const
{
    return (mask & configItem_) != 0;
}

bool CPublicConfig::IsPlayKeepLiveEnabled() const
{
    return HasConfigItem(1);
}

int64_t CPublicConfig::GetPlayKeepLiveTime() const
{
    return keepLiveMs_;
}

void CPublicConfig::SetCaptureParam(stCaptureParam param)
{
    Lock lock(mutex_);
    ossAccessKeyId_ = param.accessKeyId;
    ossAccessKeySecret_ = param.accessKeySecret;
    ossSecurityToken_ = param.securityToken;
    ossBucket_ = param.bucket;
    ossObject_ = param.object;
    ossEndpoint_ = param.endpoint;
    ossDomain_ = param.domain;
    ossCname_ = param.cname;
    wsStsType_ = param.stsType == QLatin1String("ws") ? 1 : 0;
    captureDeviceSerial_ = param.deviceSerial;
    captureChannelNo_ = param.channelNo;
}

void CPublicConfig::SetCaptureDeviceSerial(const QString &serial)
{
    Lock lock(mutex_);
    captureDeviceSerial_ = serial;
}

void CPublicConfig::SetCaptureChannelNo(int channelNo)
{
    Lock lock(mutex_);
    captureChannelNo_ = channelNo;
}

QString CPublicConfig::GetOssAccessKeyId() const
{
    Lock lock(mutex_);
    return ossAccessKeyId_;
}

QString CPublicConfig::GetOssAccessKeySecret() const
{
    Lock lock(mutex_);
    return ossAccessKeySecret_;
}

QString CPublicConfig::GetOssSecurityToken() const
{
    Lock lock(mutex_);
    return ossSecurityToken_;
}

QString CPublicConfig::GetOssBucket() const
{
    Lock lock(mutex_);
    return ossBucket_;
}

QString CPublicConfig::GetOssObject() const
{
    Lock lock(mutex_);
    return ossObject_;
}

QString CPublicConfig::GetOssEndpoint() const
{
    Lock lock(mutex_);
    return ossEndpoint_;
}

QString CPublicConfig::GetOssDomain() const
{
    Lock lock(mutex_);
    return ossDomain_;
}

bool CPublicConfig::IsOssCname() const
{
    return ossCname_;
}

int CPublicConfig::IsWsStsType() const
{
    return wsStsType_;
}

QString CPublicConfig::GetCaptureDeviceSerial() const
{
    Lock lock(mutex_);
    return captureDeviceSerial_;
}

int CPublicConfig::GetCaptureChannelNo() const
{
    return captureChannelNo_;
}

QString CPublicConfig::GetDeviceProxyUrl() const
{
    Lock lock(mutex_);
    return platAddr_ + QStringLiteral("/api/velloran");
}

void CPublicConfig::AddImageFormatsLibraryPath()
{
    QCoreApplication::addLibraryPath(QString::fromStdString(win32::GetAppDir()) +
                                     QStringLiteral("/plugins/imageformats"));
}

void CPublicConfig::GenerateRsaKeyPair(std::string &publicKey, std::string &privateKey)
{
    if (!RSAHelper::GenerateRSAKey(publicKey, privateKey))
        return;
    Lock lock(mutex_);
    rsaPublicKey_ = QString::fromStdString(publicKey);
    rsaPrivateKey_ = privateKey;
}

QString CPublicConfig::GetRsaPublicKey() const
{
    Lock lock(mutex_);
    return rsaPublicKey_;
}

void CPublicConfig::RsaDecrypt(std::string cipherText, std::string &plainText)
{
    Lock lock(mutex_);
    std::string block;
    if (!CBase64::Decode(cipherText, &block)) {
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "encrypted value is not base64 (%zu bytes)", cipherText.size());
        plainText.clear();
        return;
    }
    plainText = RSAHelper::RSAPriDecrypt(block, rsaPrivateKey_);
}

QString CPublicConfig::GetErrorMessage(int code)
{
    CTimePrint timing(__LINE__, "CPublicConfig::GetErrorMessage", "ZLEM", 0);
    const std::string file = win32::GetAppDir() + "/errConfig.ini";
    std::string raw;
    if (win32::ReadProfileValue(file, "ErrorMessages", std::to_string(code), &raw)) {
        QString text = QString::fromStdWString(win32::ToWide(win32::CP_GB2312, raw));
        if (!text.isEmpty())
            return text;
    }
    return QStringLiteral("未定义的错误!");
}
