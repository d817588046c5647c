/*
 * A frameless pop-up with nine speed buttons. The constructor gives each button its text and a
 * level property. Every click reaches one slot over a queued connection, and that slot emits the
 * level and hides the pop-up. Losing window activation also hides it, and paintEvent draws the
 * background set by the style sheet.
 */
#include "QtPlayBackScale.h"

#include "ui_QtPlayBackScale.h"

#include <QPainter>
#include <QStyleOption>

namespace {

// The property name is written by the constructor and read back from the sender in
// SlotChangePlayBackScaleBtns, so both must use this one constant.
const char kLevel[] = "scaleLevel";

} // namespace

QtPlayBackScale::QtPlayBackScale(QWidget *parent) : QWidget(parent), ui(new Ui::QtPlayBackScale)
{
    ui->setupUi(this);
    setAutoFillBackground(true);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    for (QToolButton *button : findChildren<QToolButton *>())
        connect(button, &QToolButton::clicked, this, &QtPlayBackScale::SlotChangePlayBackScaleBtns,
                Qt::QueuedConnection);

    const struct {
        QToolButton *button;
        const char *text;
        int level;
    } buttons[] = {
        {ui->tbtn_1x, "1x", 0},      {ui->tbtn_2x, "2x", 1},      {ui->tbtn_4x, "4x", 2},
        {ui->tbtn_8x, "8x", 3},      {ui->tbtn_16x, "16x", 4},    {ui->tbtn_1_2x, "1/2x", -1},
        {ui->tbtn_1_4x, "1/4x", -2}, {ui->tbtn_1_8x, "1/8x", -3}, {ui->tbtn_1_16x, "1/16x", -4},
    };
    for (const auto &b : buttons) {
        b.button->setText(QString::fromLatin1(b.text));
        b.button->setProperty(kLevel, b.level);
    }
}

QtPlayBackScale::~QtPlayBackScale() = default;

void QtPlayBackScale::SlotChangePlayBackScaleBtns()
{
    // A direct call has no sender, so nothing is emitted and the pop-up is only hidden.
    if (QObject *button = sender())
        emit sigChangePlayBackScaleBtns(button->property(kLevel).toInt());
    hide();
}

bool QtPlayBackScale::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        hide();
    return QWidget::event(event);
}

// A plain QWidget subclass paints its style-sheet background only through this primitive.
void QtPlayBackScale::paintEvent(QPaintEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}

void QtPlayBackScale::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}
