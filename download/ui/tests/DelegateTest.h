/*
 * Declares private Qt Test slots, which QTest runs in declaration order between initTestCase and
 * cleanupTestCase; each slot ending in _data supplies the rows for the slot of the same name
 * without that suffix.
 */
#pragma once

#include <QObject>

class DelegateTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void paintStatusColumn_data();
    void paintStatusColumn();
    void paintOtherColumns();
    void releaseOnOperationButton();
    void releaseOnDeleteButtonEmitsFromPool();
    void doubleClickAndGapClicks();
    void nameToolTip_data();
    void nameToolTip();
    void failedStatusToolTipGivesTheReason();
    void toolTipEventOfAnActiveWindowShowsTheTips_data();
    void toolTipEventOfAnActiveWindowShowsTheTips();
    void remainingTimeOverAWindowOfReports();
};
