/*
 * Declares the Qt Test case for the download window: QTest::qExec runs each private slot below as
 * a test function, in declaration order, and calls init before and cleanup after every one of
 * them.
 */
#pragma once

#include <QObject>

/* Q_OBJECT is required because QTest finds the test functions through the meta-object that moc
   builds from these private slots. */
class DownloaderTest : public QObject {
    Q_OBJECT
private slots:
    /* Runs before every test slot, not once for the whole class; once-only setup would go in
       initTestCase. */
    void init();
    /* Still runs after a slot that failed a QVERIFY or QCOMPARE, because those macros return from
       the slot rather than abort the run. */
    void cleanup();
    void intakeDecisionTable();
    void intakeSdkAndPlatform();
    void platformChangeIsAnsweredPastAHungSettingsWriter();
    void platformChangeIsAskedOnceWhenItCannotBeSaved();
    void downloadsToFinishAndSurvivesRestart();
    void schedulerIgnoresShownListAndRefusals();
    void deleteRemovesOnlyOwnFiles();
    void saveKeepsTransientRowsAndDropsForeignPlatform();
    void guardsUseInjectedClock();
    void searchAndTitles();
    void emptyTableShowsTheNoDataPicture();
    void settingsDialog();
    void settingsDialogOpensOverTheWindow();
    void maxDownloadsSettingSetsTheEngineLimit();
    void autoRunSettingWritesTheAutostartEntry();
    void finishSoundPlaysOnlyWhenSwitchedOn();
    void finishSoundReadsTheWaveFile();
    void shadowOnlyWithACompositor();
    void lookRunningFinishedAndSettings();
    void finishedTasksOpenAndClear();
    void clearUnfinishedAndAll();
    void taskStoppedInItsFirstMomentsKeepsItsName();
    void eightTasksRunFiveAtATimeAndFinishToTheFront();
    void continueRefusedByAFullEngineLeavesTheTaskWaiting();
    void toolRowButtonRules();
    void storedTasksWithDifferentKeysReinitialiseTheSdk();
    void saveKilledBeforeTheRenameKeepsTheOldDatabases();
    void saveWaitsForPendingStopsWithinItsBound();
    void finishNotYetPolledIsSavedAsFinished();
    void focusRectanglesAreNeverDrawn();
    void acceptedTasksAreStoredBeforeTheAnswer();
    void quitWhileAFinishedJobClosesItsFileKeepsTheFinish();
    void intakeRefusesWhatCannotBeDownloaded();
    void pausedAndFailedRowsSayHowFarAndWhy();
    void taskThatCannotBeStoredIsNotAccepted();
    void storedTaskWithARefusedFolderFailsOnceAndWaitsForARetry();
    void finishNoticeIsChineseAndShowsTheWholeName();
};
