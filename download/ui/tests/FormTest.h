/*
 * Declares the Qt Test slots that check the Downloader form and the autostart entry text.
 */
#pragma once

#include <QObject>

class FormTest : public QObject {
    Q_OBJECT
private slots:
    void membersInOrder();
    void minimumSizes();
    void retranslateBlanksTheTitleBar();
    void existingObjectNameIsKept();
    void autostartEntryQuotesTheProgram();
};
