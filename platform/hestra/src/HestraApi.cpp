/*
 * C entry points that map each handle to a shared Transformer kept in one process-wide handle
 * table. Every call except Create looks the handle up, and an unknown handle answers
 * HESTRA_E_HANDLE. Create checks the optional header, builds the transformer and names it after
 * its new handle. Release takes the entry out of the table before stopping it. Each lookup returns
 * a shared_ptr, so a transformer stays alive through any call that overlaps a release.
 */
#include "hestra/Hestra.h"

#include "Transformer.h"
#include "streamfmt/PayloadCipher.h"
#include "streamfmt/StreamHeader.h"

#include "suite/HandleTable.h"

#include <memory>

namespace {

suite::HandleTable<hestra::Transformer, HESTRA_HANDLE> g_handles;

std::shared_ptr<hestra::Transformer> Find(HESTRA_HANDLE h)
{
    return g_handles.Find(h);
}

} // namespace

extern "C" {

int HESTRA_Create(HESTRA_HANDLE *handle, const HESTRA_CREATE_PARAM *param)
{
    if (!handle || !param)
        return HESTRA_E_PARA;
    std::string header;
    if (param->pHeader && param->nHeaderLen > 0) {
        if (!streamfmt::StreamHeader::Parse(reinterpret_cast<const uint8_t *>(param->pHeader),
                                            size_t(param->nHeaderLen), nullptr))
            return HESTRA_E_HEADER;
        // Only the fixed-size header is copied into the transform; the caller's buffer is not used
        // after Create returns.
        header.assign(param->pHeader, streamfmt::kHeaderSize);
    }
    auto t = std::make_shared<hestra::Transformer>(header, param->nTargetType);
    // The table chooses the handle and passes it to the factory, so the transformer carries its
    // name before Create returns; a refused add gives HESTRA_E_BUSY.
    const bool added = g_handles.Add(
        [&t](HESTRA_HANDLE h) {
            t->SetHandle(h);
            return t;
        },
        handle);
    return added ? HESTRA_OK : HESTRA_E_BUSY;
}

int HESTRA_SetEncryptKey(HESTRA_HANDLE handle, int, const char *key, int keyLength)
{
    auto t = Find(handle);
    if (!t)
        return HESTRA_E_HANDLE;
    if (!key || keyLength < 0)
        return HESTRA_E_PARA;
    // The length is capped at 128 bytes, and the key type is ignored.
    t->SetKey(streamfmt::PayloadCipher::KeyTextFrom(key, size_t(keyLength > 128 ? 128 : keyLength)));
    return HESTRA_OK;
}

int HESTRA_EnableCapacity(HESTRA_HANDLE handle, const HESTRA_CAPACITY *)
{
    // The capacity is not applied; only the handle is checked.
    return Find(handle) ? HESTRA_OK : HESTRA_E_HANDLE;
}

int HESTRA_Start(HESTRA_HANDLE handle, void *, const char *path)
{
    auto t = Find(handle);
    return t ? t->Start(path) : HESTRA_E_HANDLE;
}

int HESTRA_RegisterDetailDataCallBack(HESTRA_HANDLE handle, HestraDetailDataCallBack callback, void *user)
{
    auto t = Find(handle);
    if (!t)
        return HESTRA_E_HANDLE;
    t->SetCallback(callback, user);
    return HESTRA_OK;
}

int HESTRA_InputData(HESTRA_HANDLE handle, int dataType, const char *data, unsigned int length)
{
    auto t = Find(handle);
    if (!t)
        return HESTRA_E_HANDLE;
    // Type 0 is treated as stream data as well; the tests feed their blocks with type 0.
    if (dataType != 2 && dataType != 0)
        return HESTRA_OK; // only stream data is transformed
    return t->Input(data, length);
}

int HESTRA_Stop(HESTRA_HANDLE handle)
{
    auto t = Find(handle);
    return t ? t->Stop() : HESTRA_E_HANDLE;
}

int HESTRA_Release(HESTRA_HANDLE handle)
{
    // The entry is removed first, so any later call, even one made from the callback while this
    // release runs, gets HESTRA_E_HANDLE; t keeps the object alive until the release returns.
    auto t = g_handles.Take(handle);
    if (!t)
        return HESTRA_E_HANDLE;
    t->Release();
    return HESTRA_OK;
}

} // extern "C"
