// Arbitrary bytes as the settings file: every reader must answer a value.
#include "download/engine/Appfun.h"
#include "download/engine/CDLConfigOper.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Static state runs once per process, and the comma expression points the app directory at the
    // temporary folder before ConfigPath is first asked, so every input is written there.
    static QTemporaryDir dir;
    static bool once = (Appfun::SetAppDirForTest(dir.path()), true);
    (void)once;
    {
        // The inner scope closes the file, which flushes the bytes before ReadConfig opens it.
        QFile f(CDLConfigOper::ConfigPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QVariantMap config = CDLConfigOper::ReadConfig();
    (void)CDLConfigOper::GetSavePath();
    (void)CDLConfigOper::GetShowSaveWnd();
    (void)CDLConfigOper::GetDlAuto();
    (void)CDLConfigOper::GetDlMax();
    (void)CDLConfigOper::GetPackage();
    (void)CDLConfigOper::GetDelFile();
    // Only a non-empty map goes back through WriteConfig.
    if (!config.isEmpty())
        CDLConfigOper::WriteConfig(config);
    return 0;
}
