/*
 * Qt Test class for the task table model and view; qExec runs each private slot as one test.
 */
#pragma once

#include <QObject>

class TaskTableTest : public QObject {
    Q_OBJECT
private slots:
    void modelTesterThroughSetTaskListAndSetData();
    void roles();
    void updateCountAfterEachReset();
    void findTaskByStatus();
    void hoverAndPressSurviveResets();
    void viewTracksHoverAndPress();
};
