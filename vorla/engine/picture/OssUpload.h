// Upload of a snapshot file to object storage with the temporary credentials
// of the page's capture command (kept in CPublicConfig). Blocks the caller for
// the whole exchange; the process must have initialised the object-storage
// HTTP layer (aos_http_io_initialize) once.
#pragma once

#include <QString>

// True when object storage accepted the file. Once a status came back (even a
// failing one) url is the result domain + "/" + the object key
// (prefix + serial + "_" + channel + "/" + the file's base name).
bool UploadPictureToOSS(QString path, QString &url);
