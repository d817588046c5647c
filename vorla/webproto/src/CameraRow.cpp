/*
 * Fills a stCameraInfo from a JSON object through FieldSource, which picks the reading rule by
 * source. Arguments uses the logging readers, which always write a value, defaulting to empty or
 * 0. AnswerRow uses SetText and SetInt, which write only present, well-typed values and keep the
 * rest. ReadCamera reads the fields in a fixed order and stamps iParseTick last.
 */
#include "CameraRow.h"

#include "CParamParse.h"
#include "FieldReaders.h"
#include "ParseHelpers.h"

#include "win32/Clock.h"

#include <QJsonValue>

namespace webproto {
namespace {

class FieldSource {
public:
    FieldSource(const QJsonObject &obj, CameraSource source) : m_obj(obj), m_source(source) {}

    void Text(const char *key, QString &out) const
    {
        if (m_source == CameraSource::Arguments) {
            out = ReadString(m_obj, QLatin1String(key), QString());
            return;
        }
        SetText(m_obj, key, out);
    }

    void Number(const char *key, int &out) const
    {
        if (m_source == CameraSource::Arguments) {
            out = ReadInt(m_obj, QLatin1String(key), 0);
            return;
        }
        SetInt(m_obj, key, out);
    }

    // A decimal number in text ("deviceClass").
    void DecimalText(const char *key, int &out) const
    {
        QString text;
        // Presence is taken before Text because in AnswerRow a missing key leaves text empty.
        // Without this check the field would be reset to 0 instead of kept. In Arguments a missing
        // key gives "" and so 0.
        const bool present = m_obj.value(QLatin1String(key)).isString();
        Text(key, text);
        if (present || m_source == CameraSource::Arguments)
            out = DecimalTextToInt(text);
    }

    void Flag(const char *key, bool &out) const
    {
        // Seeding with the current value lets AnswerRow keep it when the key is missing; any
        // non-zero number reads as true.
        int value = out ? 1 : 0;
        Number(key, value);
        out = value != 0;
    }

    // The validate code is the stream key; it arrives encrypted unless the
    // page's arguments say otherwise.
    void ValidateCode(QString &out) const
    {
        const bool present = m_obj.value(QStringLiteral("validateCode")).isString();
        QString code;
        Text("validateCode", code);
        if (m_source == CameraSource::Arguments) {
            // codeIsEncrypt defaults to 1, so a missing flag still means the code is decrypted.
            out = ReadInt(m_obj, QStringLiteral("codeIsEncrypt"), 1) != 0 ? CParamParse::DecryptValue(code) : code;
            return;
        }
        // In AnswerRow a missing or non-string validate code leaves the stored one unchanged.
        if (present)
            out = CParamParse::DecryptValue(code);
    }

private:
    // Only a reference is held, so a FieldSource must not outlive the object it reads.
    const QJsonObject &m_obj;
    const CameraSource m_source;
};

} // namespace

void ReadCamera(const QJsonObject &obj, CameraSource source, stCameraInfo &camera)
{
    const FieldSource field(obj, source);
    field.Text("storeName", camera.strStoreName);
    field.Text("storeId", camera.strStoreId);
    field.Text("deviceSerial", camera.strDeviceSerial);
    field.Number("channelNo", camera.iChannelNo);
    field.Text("channelName", camera.strChannelName);
    field.Text("channelId", camera.strChannelId);
    field.Text("deviceModel", camera.strDeviceModel);
    field.Flag("isEncrypt", camera.bIsEncrypt);
    field.ValidateCode(camera.strValidateCode);
    field.Text("channelCode", camera.strChannelCode);
    field.DecimalText("deviceClass", camera.iDeviceClass);
    // The 64-bit tick is narrowed into the int field.
    camera.iParseTick = static_cast<int>(win32::GetTickCount64());
}

} // namespace webproto
