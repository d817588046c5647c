// Page texts reach the control unchecked: neither reader may crash on them.
#include "DraxelJson.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));
    ST_FRAME_REQ req;
    ParseSetFrame(text, req);
    UrlDecode(text);
    return 0;
}
