// One watched program's state after a check, as its table row shows it.
#pragma once

#include <QString>

#include <map>
#include <string>

struct stProcessInfo {
    std::string name = "未知";    // the watched name once the process list could be read
    std::string state = "已停止"; // UTF-8: "正在运行", "已停止", or "未知" when the list was unreadable
    QString version;              // the product version followed by "\n", or empty
};

// Key 1 the video program, key 2 the sibling; a row is its key minus 1.
using ProcessRecords = std::map<int, stProcessInfo>;
