// The list of stream quality levels above a play window's quality button;
// a pick emits the level and closes it. GUI thread only.
#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>

namespace Ui {
class VideoSet;
}

class CVideoSetting : public QWidget {
    Q_OBJECT
public:
    explicit CVideoSetting(QWidget *parent = nullptr);
    ~CVideoSetting() override;

    // Shows the buttons of levels 0 to 3 among the keys; the height counts
    // every key.
    void SetLevels(std::map<int, QString> levels);

signals:
    void SigVideoBtns(int level);

public slots:
    void SlotVideoBtns();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::VideoSet> ui;
    QMap<QObject *, int> m_buttons;
};
