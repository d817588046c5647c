/*
 * Declares the QtTest slots for ConfirmDialog; the _data slot feeds rows to
 * typesShownOrOnlyStored.
 */
#pragma once

#include <QObject>

class ConfirmDialogTest : public QObject {
    Q_OBJECT
private slots:
    void modes();
    void typesShownOrOnlyStored_data();
    void typesShownOrOnlyStored();
    void okHidesThenEmits();
    void escapeEmitsNoCancel();
    void secondQuestionReplacesTheFirst();
};
