// Random page commands for the sequence tests: the window's 21 names with
// valid, missing, malformed and wrongly typed arguments, answers to the
// window's business requests (fitting, stale and broken), and show-window
// and mode commands. Seeded, so a failing sequence can be replayed.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <random>
#include <vector>

struct ST_RANDOM_COMMAND {
    enum Kind { Page, ShowWindow, Mode } eKind = Page;
    QString strText; // Page: the pipe text of command 19
    int iMode = 0;   // Mode: the pipe's integer
    // Describe keeps only the first 300 characters of a page command's text; a show-window step
    // has no text of its own, and a mode step is named by its integer.
    QString Describe() const
    {
        switch (eKind) {
        case ShowWindow:
            return QStringLiteral("show window");
        case Mode:
            return QStringLiteral("mode %1").arg(iMode);
        default:
            return strText.left(300);
        }
    }
};

class CPageCommandGenerator {
public:
    // Next draws uniformly among these 21 names by index, so a name's position decides which draw
    // picks it. The list is built again on every call.
    static QStringList Names()
    {
        return {"Init",
                "StartPreview",
                "StartPlayback",
                "ChangeModel",
                "StopAllPreview",
                "StopAllPlayback",
                "TransFunctionResult",
                "StartMultiPreview",
                "CaptureJPG",
                "CaptureJPGEx",
                "GetOCXVersion",
                "OPen_SetLayout",
                "OPen_ShowMainTool",
                "Open_ShowSmallTool",
                "GetLayout",
                "ChangeOrderType",
                "OperationVolume",
                "GetVolumeInfo",
                "StopTalk",
                "StartTalk",
                "TimeRecordOrders"};
    }

    // A seed repeats its sequence only if the same requests reach AddRequest at the same points.
    // Whether Next can answer, and which request it answers, depends on m_requests.
    explicit CPageCommandGenerator(unsigned seed) : m_random(seed) {}

    // The window's requests seen so far; answers are made up from them.
    void AddRequest(const QJsonObject &request) { m_requests.push_back(request); }

    // Next splits a roll of 0 to 99 into ranges: 0–3 gives show window, 4–9 gives a mode, and
    // 10–21 gives an answer. The rest gives a page command. Until a request is recorded, 10–21
    // also gives a page command, so page commands take 90 of the 100 rolls.
    ST_RANDOM_COMMAND Next()
    {
        ST_RANDOM_COMMAND c;
        const int roll = Pick(100);
        if (roll < 4) {
            c.eKind = ST_RANDOM_COMMAND::ShowWindow;
        } else if (roll < 10) {
            c.eKind = ST_RANDOM_COMMAND::Mode;
            // The table holds 0 and 1 twice each, so each of them comes with a chance of 2 in 7.
            // The values 2, -1 and 7 each come with a chance of 1 in 7.
            c.iMode = std::vector<int>{0, 1, 0, 1, 2, -1, 7}[Pick(7)];
        } else if (roll < 22 && !m_requests.empty()) {
            c.strText = Answer();
        } else {
            c.strText = Command(Names()[Pick(Names().size())]);
        }
        return c;
    }

private:
    // Pick is uniform over 0 to n-1 inclusive, so n must be at least 1. For example, Pick(1) is
    // always 0.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    static QString Text(const QJsonObject &obj) { return QString::fromUtf8(QJsonDocument(obj).toJson()); }

    QJsonObject Camera()
    {
        // Real channels of the built-in catalogue, and one it does not know.
        const char *serials[] = {"HLVN00000001", "HLVI00000002", "HLVG00000005", "NOSUCHDEVICE"};
        const int index = Pick(4);
        // The channel is 1 to 3. Its channelId joins serial and channel, so serial "HLVI00000002"
        // with channel 3 gives "HLVI00000002-3".
        const int channel = 1 + Pick(3);
        return QJsonObject{{"storeName", "旗舰店"},
                           {"storeId", "S001"},
                           {"deviceSerial", serials[index]},
                           {"channelNo", channel},
                           {"channelName", "通道"},
                           {"channelId", QStringLiteral("%1-%2").arg(serials[index]).arg(channel)},
                           {"deviceType", "2"},
                           {"deviceClass", index == 2 ? "1" : "0"},
                           {"startTime", "2026-12-13 10:00:00"},
                           {"endTime", "2026-12-13 11:00:00"}};
    }

    // Six names have no branch: StopAllPreview, StopAllPlayback, TransFunctionResult,
    // CaptureJPGEx, GetOCXVersion and GetLayout. They get an empty object, which Retyped then
    // returns unchanged.
    QJsonObject ValidArguments(const QString &name)
    {
        if (name == "Init")
            return {{"layout", 1 + Pick(15)},
                    {"iWndType", Pick(2)},
                    {"isSetPos", Pick(2)},
                    {"playBackAlarmOverlyingEnable", Pick(2)},
                    {"response", QJsonObject{{"data", QJsonObject{{"quvexToken", "t"},
                                                                  {"appKey", "k"},
                                                                  {"userName", "u"},
                                                                  {"videoLevel", Pick(4)}}}}}};
        if (name == "StartPreview" || name == "StartPlayback")
            return {{"response", QJsonObject{{"data", Camera()}}}};
        if (name == "ChangeModel")
            return {{"model", Pick(3)}};
        if (name == "StartMultiPreview")
            return Pick(2) ? QJsonObject{{"storeId", "S001"}} : QJsonObject{{"groupId", "S002"}};
        if (name == "CaptureJPG")
            return {{"captureMode", Pick(2)}, {"bucket", "b"}, {"object", "o"}, {"uploadUrl", "https://127.0.0.1/"}};
        if (name == "OPen_SetLayout")
            return {{"Layout", Pick(16)}};
        if (name == "OPen_ShowMainTool" || name == "Open_ShowSmallTool")
            return {{"show", Pick(2)}};
        if (name == "ChangeOrderType")
            return {{"orderName", "全部"}, {"orderType", Pick(3)}, {"isSetPos", Pick(2)}};
        // wndIndex comes out as -1 to 3, and volume as 0 to 100.
        if (name == "OperationVolume" || name == "GetVolumeInfo")
            return {{"cmd", Pick(2)}, {"sound", Pick(2)}, {"volume", Pick(101)}, {"wndIndex", Pick(5) - 1}};
        if (name == "StartTalk" || name == "StopTalk")
            return {{"wndIndex", Pick(4)}, {"talkMode", Pick(2)}, {"deviceSerial", "HLVN00000001"}, {"channelNo", 1}};
        if (name == "TimeRecordOrders")
            return {{"TitleName", "事件"},
                    {"data", QJsonArray{QJsonObject{{"type", "1"}, {"name", "n"}, {"time", "1765600000000"}}}}};
        return {};
    }

    QJsonValue WrongValue()
    {
        // Each of the seven values has the same chance: null, a string, a negative integer, a
        // fraction, a boolean, a mixed array and an object.
        const QJsonValue values[] = {QJsonValue(), "text", -5, 3.5, true, QJsonArray{1, "a"}, QJsonObject{{"x", 1}}};
        return values[Pick(7)];
    }

    // Retyped overwrites the value of one existing key, chosen uniformly, with a wrong value. It
    // never adds a key, and it returns empty arguments as they are.
    QJsonObject Retyped(QJsonObject args)
    {
        const QStringList keys = args.keys();
        if (!keys.isEmpty())
            args.insert(keys[Pick(keys.size())], WrongValue());
        return args;
    }

    QString Command(const QString &name)
    {
        QJsonObject command{{"funcName", name}};
        // Each case has a chance of 1 in 5: missing, malformed, wrongly typed, and valid for cases
        // 3 and 4. So valid arguments come 2 times in 5.
        switch (Pick(5)) {
        case 0: // missing
            break;
        case 1: // malformed: arguments that are no JSON object, or no JSON
            if (Pick(2))
                command.insert("arguments", WrongValue());
            else
                return QStringLiteral("{\"funcName\":\"%1\",\"arguments\":{\"broken\":").arg(name);
            break;
        case 2: // wrongly typed
            command.insert("arguments", Retyped(ValidArguments(name)));
            break;
        default:
            command.insert("arguments", ValidArguments(name));
        }
        return Text(command);
    }

    // An answer to one of the window's requests: fitting, for another url,
    // with a wrong code, broken, or without a response.
    QString Answer()
    {
        // The request is copied, so the url change below leaves the recorded request as it was.
        QJsonObject request = m_requests[static_cast<size_t>(Pick(static_cast<int>(m_requests.size())))];
        QJsonObject response{{"code", 0}, {"message", "ok"}, {"success", true}};
        // Each case has a chance of 1 in 5. Case 0 answers with a url that differs from the
        // request's. Case 1 sends code 500, a message full of format directives and null data.
        // Case 2 sends data of a wrong type. Case 3 leaves out the response altogether. The
        // default sends a fitting response whose data is an empty array.
        switch (Pick(5)) {
        case 0:
            // A request without a url gets just "&other=1", because the missing value converts to
            // an empty string.
            request.insert("url", request["url"].toString() + "&other=1");
            break;
        case 1:
            response.insert("code", 500);
            response.insert("message", "%s%n%x %d");
            response.insert("data", QJsonValue());
            break;
        case 2:
            response.insert("data", WrongValue());
            break;
        case 3:
            return Text(
                QJsonObject{{"funcName", "TransFunctionResult"}, {"arguments", QJsonObject{{"request", request}}}});
        default:
            response.insert("data", QJsonArray());
        }
        const QJsonObject args{{"request", request}, {"response", response}};
        return Text(QJsonObject{{"funcName", "TransFunctionResult"}, {"arguments", args}});
    }

    // Every draw shares this one engine, so the order of the Pick calls fixes what a seed
    // produces. Adding, removing or reordering a call changes every later command of a replayed
    // sequence.
    std::mt19937 m_random;
    std::vector<QJsonObject> m_requests;
};
