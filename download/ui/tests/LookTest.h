/*
 * Declares the look tests. They share a program folder path and a translator set up in
 * initTestCase, and a Save helper that writes a widget's grab as a PNG and returns an empty path
 * on failure.
 */
#pragma once

#include <QObject>
#include <QString>

class QTranslator;

class LookTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void translationsGiveTheWindowTitle();
    void everyPictureLoads();
    void taskTableWithTheSkin();
    void confirmDialogInBothModes();
    void settingsDialogLabelsFit();
    void namesOfOneChannelEndWithAnEllipsisInTheirCell();
    void settingsListIsFlatAndPackSizeDisabled();

private:
    QString Save(QWidget *widget, const QString &name);

    QString m_bin;
    QTranslator *m_translator = nullptr;
};
