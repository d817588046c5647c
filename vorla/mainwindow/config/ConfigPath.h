// Content of the settings dialog: the snapshot and recording folders, the
// recording format, the sound at start and, when the page has alarm overlay
// on, up to five common alarm types. Everything is kept in "Vorla.ini"
// through CPublicConfig. A chosen folder that cannot be written, or whose
// name has a line break, is refused with a tip; so is a save the settings
// file refuses (it comes later, as the file is written on its own thread):
// what was chosen holds until the program ends all the same. The main window
// owns the frame dialog; OK and cancel reach this widget through it. GUI
// thread only.
#pragma once

#include "stAlarmTypeInfo.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CFolderChooser;
class QCheckBox;
class QGridLayout;
namespace win32 {
struct ProfileRefusal;
}
namespace Ui {
class ConfigPath;
}

class ConfigPath : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxTickedTypes = 5;

    ConfigPath(QWidget *parent, bool bShowAlarmTypes);
    ~ConfigPath() override;

    void SetDialog(QWidget *dialog);
    void SetAlarmTypes(const std::vector<stAlarmTypeInfo> &types);
    void SetCompactLayout();
    void SetPaths(QString picPath, QString videoPath);

    // Null: the default chooser. Not owned.
    void SetFolderChooser(CFolderChooser *chooser);
    // Where the usage events go (CPickMgr by default).
    void SetPickSink(std::function<void(int)> sink);

    // Read access for the owner's tests.
    Ui::ConfigPath *Form() const { return ui.get(); }
    const QList<QCheckBox *> &AlarmBoxes() const { return m_listAlarmChk; }
    QGridLayout *AlarmGrid() const { return m_pGridLayout; }

public slots:
    void OnSelectFile();
    void OnOKClicked();
    void OnCancelClicked();
    void OnChkStateChanged(int iState);

signals:
    // After OK: the settings may differ from before.
    void sigSaved();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool FindAlarmTypeBox(const QString &type, QCheckBox *&box);
    int CountTickedTypes();
    void SaveAlarmTypes(const std::function<void(const win32::ProfileRefusal &)> &refused);
    QStringList TickedTypes() const;
    QStringList StoredSlots() const;
    // Where a refused folder's tip stands: on the dialog's button bar, left
    // of its buttons, clear of the fields.
    bool RefusalTipCentre(QPoint *centre) const;

    std::unique_ptr<Ui::ConfigPath> ui;
    QWidget *m_pDialog = nullptr;
    QString m_strPicPath;
    QString m_strVideoPath;
    QGridLayout *m_pGridLayout = nullptr;
    QList<QCheckBox *> m_listAlarmChk;
    bool m_bShowAlarmTypes = false;
    bool m_bAlarmTypesChanged = false;
    bool m_bCompactStretch = false;

    std::unique_ptr<CFolderChooser> m_defaultChooser;
    CFolderChooser *m_pChooser = nullptr;
    std::function<void(int)> m_pickSink;
};
