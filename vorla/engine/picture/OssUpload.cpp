/*
 * Uploads one picture file to object storage as a JPEG object. The credentials, bucket, endpoint,
 * CNAME flag, key prefix and capture serial and channel are read once from CPublicConfig into a
 * local struct. The struct's UTF-8 buffers back the SDK's string fields for the whole call. A
 * memory pool owned by a unique_ptr holds the options, headers and status and is destroyed on
 * every return path. The object key joins the prefix, serial, channel and the file's base name,
 * and the result URL joins the configured domain and that key.
 */
#include "OssUpload.h"

#include "CPublicConfig.h"
#include "objstore/OssApi.h"
#include "tressic/Tressic.h"

#include <QFileInfo>
#include <memory>

namespace {

const char kModule[] = "CVorla";

// What the upload reads from the capture command, as UTF-8.
struct UploadTarget {
    // The byte arrays stay alive until UploadPictureToOSS returns, because the SDK's string fields
    // are set to point into them.
    QByteArray keyId;
    QByteArray keySecret;
    QByteArray token;
    QByteArray bucket;
    QByteArray endpoint;
    bool cname = false;
    QString prefix;
    QString serial;
    int channelNo = 0;
};

UploadTarget ReadTarget()
{
    CPublicConfig *config = CPublicConfig::GetInstance();
    UploadTarget target;
    target.keyId = config->GetOssAccessKeyId().toUtf8();
    target.keySecret = config->GetOssAccessKeySecret().toUtf8();
    target.token = config->GetOssSecurityToken().toUtf8();
    target.bucket = config->GetOssBucket().toUtf8();
    target.endpoint = config->GetOssEndpoint().toUtf8();
    target.cname = config->IsOssCname();
    target.prefix = config->GetOssObject();
    target.serial = config->GetCaptureDeviceSerial();
    target.channelNo = config->GetCaptureChannelNo();
    return target;
}

// Destroying the pool releases everything allocated from it: options, config, header table and
// status.
struct PoolFree {
    void operator()(aos_pool_t *pool) const { aos_pool_destroy(pool); }
};
using PoolPtr = std::unique_ptr<aos_pool_t, PoolFree>;

// Options with the configuration and controller set; null (logged) on failure.
oss_request_options_t *MakeOptions(aos_pool_t *pool, const UploadTarget &target)
{
    oss_request_options_t *options = oss_request_options_create(pool);
    if (!options) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "上传至服务器失败,原因os_request_options_create返回的options指针为空");
        return nullptr;
    }
    // Config and HTTP controller are allocated from options->pool, so they live exactly as long as
    // the caller's pool.
    options->config = oss_config_create(options->pool);
    aos_str_set(&options->config->endpoint, target.endpoint.constData());
    aos_str_set(&options->config->access_key_id, target.keyId.constData());
    aos_str_set(&options->config->access_key_secret, target.keySecret.constData());
    aos_str_set(&options->config->sts_token, target.token.constData());
    options->config->is_cname = target.cname ? 1 : 0;
    options->ctl = aos_http_controller_create(options->pool, 0);
    return options;
}

void LogStatus(const aos_status_t *status, const QString &url)
{
    // Logged for failed uploads too, with the status code, error code, message and request id;
    // each absent string is printed empty.
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "上传地址: %s", url.toUtf8().constData());
    TRESSIC_LOGF(TRESSIC_INFO, kModule,
                 "上传至服务器结果,os_status_is_ok检测到status状态返回,OS:code:%d,error_code:%s,error_msg:%s,req_id:%s",
                 status->code, status->error_code ? status->error_code : "", status->error_msg ? status->error_msg : "",
                 status->req_id ? status->req_id : "");
}

} // namespace

bool UploadPictureToOSS(QString path, QString &url)
{
    // Backslashes become slashes before the base name is taken and before the path is passed to
    // the SDK.
    path.replace("\\", "/");
    const UploadTarget target = ReadTarget();
    // Example: prefix "snap/", serial "AB12", channel 3 and path "C:/pics/a.b.jpg" give the key
    // "snap/AB12_3/a". baseName stops at the first dot, and no slash is added between prefix and
    // serial.
    const QString objectKey =
        target.prefix + target.serial + "_" + QString::number(target.channelNo) + "/" + QFileInfo(path).baseName();
    aos_pool_t *rawPool = nullptr;
    aos_pool_create(&rawPool, nullptr);
    // The pool is owned right after creation; if creation left it null, the upload is refused.
    PoolPtr pool(rawPool);
    if (!pool) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "上传至服务器失败,原因os_pool_create(p),p指针为空");
        return false;
    }
    oss_request_options_t *options = MakeOptions(pool.get(), target);
    if (!options)
        return false;
    aos_table_t *headers = aos_table_make(pool.get(), 1);
    if (!headers) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "上传至服务器失败,原因os_table_make返回的req_Headers指针为空");
        return false;
    }
    apr_table_set(headers, "Content-Type", "image/jpeg");
    const QByteArray key = objectKey.toUtf8();
    const QByteArray file = path.toUtf8();
    aos_string_t bucket, object, filename;
    aos_str_set(&bucket, target.bucket.constData());
    aos_str_set(&object, key.constData());
    aos_str_set(&filename, file.constData());
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "上传图片路径：%s", file.constData());
    aos_table_t *responseHeaders = nullptr;
    // Blocks until the service answers. A null status means no answer object came back, and url is
    // left unchanged.
    aos_status_t *status = oss_put_object_from_file(options, &bucket, &object, &filename, headers, &responseHeaders);
    if (!status) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "上传至服务器失败,原因os_put_object_from_file返回的status指针为空");
        return false;
    }
    // The credentials stay out of the log: bucket, endpoint and key only.
    TRESSIC_LOGF(TRESSIC_ERROR, kModule, "strBucket = %s,strUploadUrl = %s, strObject = %s", target.bucket.constData(),
                 target.endpoint.constData(), key.constData());
    const bool ok = aos_status_is_ok(status);
    if (!ok)
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "OSS上传失败: %s", url.toUtf8().constData());
    // url is set whether or not the status was OK, so a caller must check the return value before
    // relying on it.
    url = CPublicConfig::GetInstance()->GetOssDomain() + "/" + objectKey;
    LogStatus(status, url);
    return ok;
}
