/*
 * Exposes the converter through a C interface: each function looks up a Converter by handle in a
 * process-wide table, checks its arguments and forwards them. QN_CreateHandle builds the Converter
 * inside the table's Add callback, so the Converter gets its handle as it is made.
 * QN_DestroyHandle takes the entry out of the table before calling Release. Find returns a
 * shared_ptr, so a call already holding a Converter keeps it alive while another thread destroys
 * the handle. The static_asserts at the end pin the byte layout of the public blocks.
 */
#include "quennel/Quennel.h"

#include "Converter.h"
#include "streamfmt/PayloadCipher.h"
#include "streamfmt/StreamHeader.h"

#include "suite/HandleTable.h"

#include <cstddef>
#include <memory>

namespace {

suite::HandleTable<quennel::Converter, QN_HANDLE> g_handles;

std::shared_ptr<quennel::Converter> Find(QN_HANDLE h)
{
    return g_handles.Find(h);
}

} // namespace

extern "C" {

QN_HANDLE QN_CreateHandle(void)
{
    // Stays 0, the value returned, if Add writes no handle.
    QN_HANDLE h = 0;
    g_handles.Add(
        [](QN_HANDLE handle) {
            auto converter = std::make_shared<quennel::Converter>();
            converter->SetHandle(handle);
            return converter;
        },
        &h);
    return h;
}

// The unnamed int parameters are ignored.
int QN_SetSourceSessionInfo(QN_HANDLE handle, int, const QN_SOURCE_SESSION_INFO *info)
{
    auto c = Find(handle);
    if (!c)
        return QN_E_HANDLE;
    if (!info)
        return QN_E_PARA;
    // A header is optional; when given it must parse, and then exactly kHeaderSize bytes are
    // copied into the converter.
    if (info->pHeader && info->nHeaderLen > 0) {
        if (!streamfmt::StreamHeader::Parse(reinterpret_cast<const uint8_t *>(info->pHeader), size_t(info->nHeaderLen),
                                            nullptr))
            return QN_E_PARA;
        c->SetHeader(std::string(info->pHeader, streamfmt::kHeaderSize));
    }
    return QN_OK;
}

int QN_SetTargetMediaInfo(QN_HANDLE handle, const QN_TARGET_MEDIA_INFO *info)
{
    auto c = Find(handle);
    if (!c)
        return QN_E_HANDLE;
    if (!info)
        return QN_E_PARA;
    // Only the target type is taken from the block.
    c->SetTarget(info->nTargetType);
    return QN_OK;
}

int QN_RegisterTargetDataCallback(QN_HANDLE handle, QNTargetDataCallback callback, void *user)
{
    auto c = Find(handle);
    if (!c)
        return QN_E_HANDLE;
    c->SetCallback(callback, user);
    return QN_OK;
}

int QN_SetExtendInfo(QN_HANDLE handle, const QN_EXTEND_INFO *info)
{
    auto c = Find(handle);
    if (!c)
        return QN_E_HANDLE;
    // A null block or a non-positive buffer size leaves the queue limit unchanged and still
    // reports success.
    if (info && info->nBufferSize > 0)
        c->SetQueueLimit(size_t(info->nBufferSize));
    return QN_OK;
}

int QN_SetPostProcInfo(QN_HANDLE handle, int, const QN_POSTPROC_INFO *info, int)
{
    auto c = Find(handle);
    if (!c)
        return QN_E_HANDLE;
    // At most 64 items. A count of 0 may come with a null pointer and passes an empty list to the
    // converter.
    if (!info || info->nItemCount < 0 || info->nItemCount > 64 || (info->nItemCount > 0 && !info->pItems))
        return QN_E_PARA;
    c->SetWatermarks(quennel::WatermarkItemsFrom(info->pItems, info->nItemCount));
    return QN_OK;
}

int QN_SetDecryptKey(QN_HANDLE handle, int, const char *key, int keyLength)
{
    auto c = Find(handle);
    if (!c)
        return QN_E_HANDLE;
    if (!key || keyLength < 0)
        return QN_E_PARA;
    // Lengths above 128 are cut to 128; a length of 0 passes an empty text.
    c->SetKey(streamfmt::PayloadCipher::KeyTextFrom(key, size_t(keyLength > 128 ? 128 : keyLength)));
    return QN_OK;
}

int QN_Start(QN_HANDLE handle, void *, const char *path)
{
    auto c = Find(handle);
    return c ? c->Start(path) : QN_E_HANDLE;
}

int QN_InputSourceData(QN_HANDLE handle, int, const char *data, unsigned int length)
{
    auto c = Find(handle);
    return c ? c->Input(data, length) : QN_E_HANDLE;
}

int QN_Stop(QN_HANDLE handle)
{
    auto c = Find(handle);
    return c ? c->Stop() : QN_E_HANDLE;
}

int QN_DestroyHandle(QN_HANDLE handle)
{
    // Take removes the entry, so later calls with this handle return QN_E_HANDLE before Release
    // runs.
    auto c = g_handles.Take(handle);
    if (!c)
        return QN_E_HANDLE;
    c->Release();
    return QN_OK;
}

} // extern "C"

// The watermark item keeps the layout its callers fill byte by byte.
static_assert(sizeof(QN_WATERMARK_ITEM) == 568, "watermark item layout");
static_assert(offsetof(QN_WATERMARK_ITEM, byColor) == 264, "watermark item layout");
static_assert(offsetof(QN_WATERMARK_ITEM, fTransparency) == 268, "watermark item layout");
static_assert(offsetof(QN_WATERMARK_ITEM, nFontSize) == 272, "watermark item layout");
static_assert(offsetof(QN_WATERMARK_ITEM, szFontPath) == 276, "watermark item layout");
static_assert(offsetof(QN_WATERMARK_ITEM, fReserved) == 532, "watermark item layout");
// The other blocks are pinned the same way: a header edit that moves audio, nBufferSize or nFlags
// stops the build instead of shifting what callers write.
static_assert(sizeof(QN_TARGET_MEDIA_INFO) == 416, "target media block layout");
static_assert(offsetof(QN_TARGET_MEDIA_INFO, audio) == 176, "target media block layout");
static_assert(offsetof(QN_TARGET_MEDIA_INFO, audio.nChannels) == 184, "target media block layout");
static_assert(offsetof(QN_TARGET_MEDIA_INFO, audio.nSampleRate) == 188, "target media block layout");
static_assert(sizeof(QN_EXTEND_INFO) == 72, "extension block layout");
static_assert(offsetof(QN_EXTEND_INFO, nBufferSize) == 16, "extension block layout");
static_assert(offsetof(QN_EXTEND_INFO, nFlags) == 44, "extension block layout");
static_assert(sizeof(QN_POSTPROC_INFO) == 40, "post-processing block layout");
