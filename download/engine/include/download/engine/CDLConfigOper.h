// Settings files of the download program: its own "DownloadConfig.json"
// (one object "Configure"), the older "DlCfg.ini" it starts from, and the
// keys it shares with the main program in "Vorla.ini". All static.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

class CDLConfigOper : public QObject {
public:
    // Downloads run at once when nothing was saved: the cloud limits the
    // streams of a device, and more at once only slows each of them.
    static constexpr int kDefaultDlMax = 5;

    // Name of the settings file inside its folder.
    static const QString &ConfigFileName();
    // Makes <application folder>/<subFolder>/DownloadConfig.json the settings
    // file of every later call; an empty name returns to the application
    // folder's file.
    static void InitConfigPath(const QString &subFolder);
    static QString ConfigPath();

    // The "Configure" object; empty when the file is missing, damaged or not
    // a regular file of at most win32::kMaxProfileFileBytes.
    static QVariantMap ReadConfig();
    // Replaces the file whole (written beside it, then renamed), so a crash
    // or a full disk leaves the old file. False when any byte failed.
    static bool WriteConfig(const QVariantMap &config);
    // First settings, from "DlCfg.ini" when it exists.
    static QVariantMap DefaultConfig();

    static QString GetSavePath();
    static bool GetShowSaveWnd();
    static bool GetDlAuto();
    static int GetDlMax();
    static quint64 GetPackage();
    static bool GetDelFile();

    static bool SetSavePath(const QString &path);
    static bool SetDelFile(int value);
    static bool SetShowSaveWnd(int value);

    // "Vorla.ini" in the application folder, read through the profile
    // functions (values whole) and written as UTF-8.
    static QString GetIniPath();
    static QString ReadIni(const QString &group, const QString &key, const QString &defaultValue);
    static bool WriteIni(const QString &group, const QString &key, const QString &value);
    // Cloud addresses; a key that disappears keeps the value last read.
    static QString GetAuthAddr();
    static QString GetPlatAddr();
    // True only for the exact value "1"; a missing key reads as "1".
    static bool GetStandartMp4();
    static void ResetRememberedAddressesForTest();
};
