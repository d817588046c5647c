// Endpoint texts, names and error bodies come from outside: none may crash
// the checks, and whatever passes them keeps the promised shape.
#include "objstore/Endpoint.h"
#include "objstore/ObjectNames.h"
#include "objstore/S3Client.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

    objstore::Endpoint endpoint;
    if (objstore::ParseEndpoint(text, endpoint)) {
        if (endpoint.hostPort.empty() || endpoint.hostPort.find_first_of("/?#@ ") != std::string::npos)
            std::abort();
    }
    if (objstore::IsValidObjectKey(text)) {
        const std::string wrapped = "/" + text + "/";
        if (wrapped.find("/../") != std::string::npos || wrapped.find("//") != std::string::npos ||
            text.find('\\') != std::string::npos)
            std::abort();
    }
    if (objstore::IsValidBucketName(text) && text.find_first_of("/\\") != std::string::npos)
        std::abort();
    const std::string encoded = objstore::UriEncode(text, true);
    if (encoded.find_first_of(" ?#&\r\n") != std::string::npos)
        std::abort();
    (void)objstore::XmlElementText(text, "Code");
    (void)objstore::IsIpLiteral(text);
    return 0;
}
