// Log lines of the download engine: module "zelmclient.download", each line
// beginning with the function name and source line.
#pragma once

#include "tressic/Tressic.h"

#define DL_LOG_MODULE "zelmclient.download"

#define DL_LOG(level, fmt, ...)                                                                                        \
    TressicLog((level), DL_LOG_MODULE, "[%s(%d)]\n" fmt, ::tressic::FunctionName(__PRETTY_FUNCTION__).c_str(),         \
               __LINE__, ##__VA_ARGS__)
