// Names of the recording files a download writes: "%1_%2_%3_%4.mp4" from
// store, channel and the two times, made unique among the names this process
// handed out and the files present in the chosen folder and in the plain
// copies' folder (where the copy of the same name goes).
#pragma once

#include <QString>

// Removes the characters a file name cannot hold here, control characters
// (a NUL would cut the name, a line break forge a log line) and the blanks:
// 2021-03-04 12:00:00 becomes 2021-03-04120000.
QString SanitizeFileName(const QString &text);

// Always true; name receives the chosen file name (no folder). Thread-safe.
bool MakeRecordFileName(const QString &storeName, const QString &channelName, const QString &startTime,
                        const QString &endTime, const QString &folder, QString &name);

// Forgets the names handed out so far (tests).
void ResetRecordFileNamesForTest();

// The user's private folder (0700, below the suite's state folder) that
// holds the plain copies; empty when none can be had.
QString RecordTempFolder();

// The text with control characters written as \xNN (\uNNNN beyond Latin-1),
// for log lines made of outside input.
QByteArray LogEscaped(const QString &text);
