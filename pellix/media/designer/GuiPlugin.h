#pragma once

#include <QtUiPlugin/QDesignerCustomWidgetInterface>

// One toolkit widget offered to the form designer, in the "Gui Controls" group.
class GuiPlugin : public QDesignerCustomWidgetInterface {
public:
    GuiPlugin(const QString& name, const QString& extraXml);
    ~GuiPlugin() override;

    QString name() const override { return m_strName; }
    QString group() const override { return QStringLiteral("Gui Controls"); }
    QString toolTip() const override { return QString(); }
    QString whatsThis() const override { return QString(); }
    QIcon icon() const override { return QIcon(); }
    bool isContainer() const override { return false; }
    bool isInitialized() const override { return m_bInitialized; }
    void initialize(QDesignerFormEditorInterface* core) override;
    QString domXml() const override { return m_strDomXml; }
    QString codeTemplate() const override { return QString(); }

    // Default object name of a dropped widget: the class name with its first
    // letter in lower case ("pellix::CLabel"); the form compiler turns it into
    // a valid member name ("pellix__CLabel").
    static QString DefaultObjectName(const QString& className);

private:
    QString m_strName;
    QString m_strDomXml;
    bool m_bInitialized = false;
};
