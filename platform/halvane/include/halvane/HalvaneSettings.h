// Process settings of the simulated cloud that programs set at start-up.
#pragma once

#include <string>

namespace halvane {

// Marks every session of this process as a download: ranges are delivered
// faster than real time. The download program calls it at start-up (the
// environment variable HALVANE_DOWNLOAD_PROCESS=1 does the same, as does
// Tesmar_SetConfigInfo(TESMAR_CONFIG_DOWNLOAD_PROCESS, 1)).
void SetDownloadProcess(bool on);
bool IsDownloadProcess();

// How many times faster than real time downloads run (default 32; 0 = as
// fast as the receiver takes them). Env HALVANE_DOWNLOAD_PACE.
void SetDownloadPace(double factor);
double DownloadPace();

// Folder of the encoded test clips. Default: HALVANE_CACHE_DIR, else
// $XDG_CACHE_HOME/halvane, else ~/.cache/halvane.
void SetCacheDir(const std::string &dir);
std::string CacheDir();

// Catalogue file: HALVANE_CATALOGUE names one at start; this replaces the
// catalogue in force. False (old catalogue kept) when it cannot be read.
bool SetCatalogueFile(const std::string &path, std::string *error = nullptr);

// CA bundle (PEM) that Tesmar_HttpSendWithWait trusts; empty: the system's.
// Env HALVANE_HTTP_CA_FILE sets it at start.
void SetHttpCaFile(const std::string &path);
std::string HttpCaFile();

} // namespace halvane
