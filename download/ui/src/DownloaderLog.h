// Log lines of the download window, in the module of the download program.
#pragma once

#include "tressic/Tressic.h"

#define DLW_LOG(level, fmt, ...)                                                                                       \
    TressicLog((level), "zelmclient.download", "[%s(%d)]\n" fmt, ::tressic::FunctionName(__PRETTY_FUNCTION__).c_str(), \
               __LINE__, ##__VA_ARGS__)
