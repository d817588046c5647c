/*
 * Rules for the play windows' commands, each a direct mapping from inputs to a result. The only
 * shared data is a read-only lookup table built once.
 */
#include "PlayWndRules.h"

#include <map>

namespace wndcmd {

bool SubToolPasses(int type, bool checked, bool playing)
{
    if (playing)
        return true;
    // When not playing, a capture always passes and a record passes only when unchecked: type 4
    // unchecked reaches the engine, type 4 checked does not.
    return type == kSubCapture || (type == kSubRecord && !checked);
}

namespace {
// One row per menu type that records an event; types missing from the table record nothing.
struct MenuPickRow {
    int liveId;     // the id in live view, or in every mode when playbackId is 0
    int playbackId; // 0: one id for every mode
    bool first;
};

const std::map<int, MenuPickRow> &MenuPicks()
{
    // A function-local static is built once, on first use, and C++11 makes that initialisation
    // thread-safe.
    static const std::map<int, MenuPickRow> rows = {
        {1, {15, 47, false}}, {2, {15, 47, false}}, {3, {16, 48, false}}, {5, {18, 0, true}},   {6, {18, 0, true}},
        {8, {19, 50, false}}, {9, {19, 50, false}}, {10, {20, 0, false}}, {11, {21, 0, false}}, {16, {52, 0, true}},
        {17, {52, 0, true}},  {18, {53, 0, true}},  {19, {17, 49, true}}, {20, {17, 49, true}}, {21, {22, 0, false}},
        {22, {95, 0, true}},  {23, {95, 0, true}},  {24, {23, 51, true}}, {27, {24, 0, true}},  {28, {24, 0, true}},
        {29, {25, 0, true}},  {30, {25, 0, true}},  {31, {54, 0, false}},
    };
    return rows;
}
} // namespace

MenuPick MenuPickOf(int type, int mode)
{
    MenuPick pick;
    const auto it = MenuPicks().find(type);
    if (it == MenuPicks().end())
        return pick;
    const MenuPickRow &row = it->second;
    pick.first = row.first;
    // first is set before the mode is checked, so a per-mode row in a third mode gives id 0 but
    // may still carry first; type 1 in mode 2 gives id 0.
    if (row.playbackId == 0)
        pick.id = row.liveId;
    else if (mode == kLiveMode)
        pick.id = row.liveId;
    else if (mode == kPlaybackMode)
        pick.id = row.playbackId;
    return pick;
}

ZoomPath Choose3DZoomPath(const QString &directTypes, const QString &proxyTypes, const QString &devType)
{
    // An empty type is contained in every text, so without this check it would always match the
    // direct list.
    if (devType.isEmpty())
        return ZoomPath::kPage;
    // The direct list is searched first, so a type found in both lists goes direct.
    if (directTypes.contains(devType))
        return ZoomPath::kDirect;
    if (proxyTypes.contains(devType))
        return ZoomPath::kProxy;
    return ZoomPath::kPage;
}

PtzKind PtzKindOf(int kind)
{
    // Only values naming an enumerator are cast; 0, negative numbers and values above 7 all become
    // kMove.
    return kind >= 1 && kind <= 7 ? static_cast<PtzKind>(kind) : PtzKind::kMove;
}

int RetryRecordSource(const QString &setting, int current)
{
    // Empty or any other text returns current unchanged.
    if (setting == QLatin1String("1"))
        return 1;
    if (setting == QLatin1String("0"))
        return 2;
    return current;
}

QString TalkModeTip(int status)
{
    if (status == 0)
        return QStringLiteral("对讲模式切换成功");
    if (status == 2)
        return QStringLiteral("对讲模式切换失败");
    return QString();
}

} // namespace wndcmd
