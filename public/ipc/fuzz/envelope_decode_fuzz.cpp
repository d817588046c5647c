// Decodes pipe payloads as call envelopes, checking the view against the
// generated parser of the same schema: both accept the same bytes, give the
// same fields, and the message view lies inside the payload.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <google/protobuf/stubs/logging.h>

#include "ipc/CEnvelopeCodec.h"
#include "proto/ipc.pb.h"

namespace {
// The generated parser logs every refused envelope; quiet, it runs faster.
const bool g_quiet = (google::protobuf::SetLogHandler(nullptr), true);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    ipc::EnvelopeView view;
    const bool decoded = ipc::CEnvelopeCodec::Decode(size ? bytes : "", size, &view);
    ipc::ipc_transfer generated;
    const bool parsed = generated.ParseFromArray(size ? bytes : "", int(size));
    if (decoded != parsed)
        abort();
    if (!decoded)
        return 0;
    if (view.messageLength > size ||
        (view.messageLength && (view.message < bytes || view.message + view.messageLength > bytes + size)))
        abort();
    if (view.sequence != generated.sequence() || view.type != generated.type() ||
        view.methodName != generated.method_name() || view.userData != generated.user_data() ||
        generated.message().size() != view.messageLength ||
        std::memcmp(generated.message().data(), view.message, view.messageLength) != 0)
        abort();
    return 0;
}
