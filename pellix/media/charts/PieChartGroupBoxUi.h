/*
 * Builds the chart group box as a grid with no margins and 2 px spacing. The top row holds an icon
 * label, a module label and the information strip, each kept 34 px tall, and the chart container
 * sits below them across all three columns. setupUi must run on the form before the pointers are
 * used; they stay null until then, and every widget is parented to the form. Object names matter
 * because connectSlotsByName binds slots named on_<objectName>_<signal>.
 */
#pragma once

#include "pellix/media/charts/CPieChartContainer.h"
#include "pellix/media/charts/CTitleInformationWidget.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>

namespace Pellix {

// The group box's form, as a form compiler would set it up.
class PieChartGroupBoxUi {
public:
    QGridLayout* gridLayout = nullptr;
    QLabel* pIconLabel = nullptr;
    QLabel* pModuleLabel = nullptr;
    CTitleInformationWidget* pInfomationWidget = nullptr;
    CPieChartContainer* pPieChartWidget = nullptr;

    void setupUi(QWidget* form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("PieChartGroupBoxUi"));
        form->resize(371, 306);
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setSpacing(2);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        pIconLabel = new QLabel(form);
        pIconLabel->setObjectName(QStringLiteral("pIconLabel"));
        pIconLabel->setMinimumSize(20, 34);
        pIconLabel->setMaximumSize(20, 34);
        gridLayout->addWidget(pIconLabel, 0, 0, 1, 1);
        pModuleLabel = new QLabel(form);
        pModuleLabel->setObjectName(QStringLiteral("pModuleLabel"));
        pModuleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        pModuleLabel->setMinimumSize(0, 34);
        // 16777215 is Qt's maximum widget size, so the label can widen freely while its height
        // stays at 34.
        pModuleLabel->setMaximumSize(16777215, 34);
        pModuleLabel->setStyleSheet(QString());
        gridLayout->addWidget(pModuleLabel, 0, 1, 1, 1);
        pInfomationWidget = new CTitleInformationWidget(form);
        pInfomationWidget->setObjectName(QStringLiteral("pInfomationWidget"));
        pInfomationWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // These limits replace the fixed 60 px height set by CTitleInformationWidget's
        // constructor, so the strip ends up 34 px tall.
        pInfomationWidget->setMinimumSize(0, 34);
        pInfomationWidget->setMaximumSize(16777215, 34);
        gridLayout->addWidget(pInfomationWidget, 0, 2, 1, 1);
        pPieChartWidget = new CPieChartContainer(form);
        pPieChartWidget->setObjectName(QStringLiteral("pPieChartWidget"));
        gridLayout->addWidget(pPieChartWidget, 1, 0, 1, 3);
        form->setWindowTitle(QCoreApplication::translate("PieChartGroupBoxUi", "Form"));
        pIconLabel->setText(QString());
        pModuleLabel->setText(QString());
        QMetaObject::connectSlotsByName(form);
    }
};

}  // namespace Pellix
