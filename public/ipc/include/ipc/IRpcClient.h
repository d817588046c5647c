// The client side a program's stub runs over (the stub does not own it).
#pragma once

#include "ipc/CRpcChannel.h"

namespace ipc {

class IRpcClient : public CRpcChannel {};

} // namespace ipc
