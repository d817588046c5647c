/*
 * Shows a 400 by 180 dialog with a message, optionally beside an animation, and only a Cancel
 * button. Pressing Cancel hides the button, replaces the message with cancellingText and emits
 * SignalCancel. It does not reject, so closing is left to whoever receives that signal.
 */
#include "pellix/dialogs/CCancelDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>

namespace Pellix {

CCancelDialog::CCancelDialog(QWidget* parent, const QString& text, const QString& cancellingText,
                             const QString& moviePath)
    : CBaseDialogWithBottom(parent)
{
    SetCancelBtnVisible(true);
    SetConfirmBtnVisible(false);
    setFixedSize(400, 180);

    auto* textLabel = new QLabel(this);
    textLabel->setObjectName(QStringLiteral("ptr_text_label"));
    textLabel->setWordWrap(true);
    textLabel->setText(text);
    textLabel->setAlignment(Qt::AlignCenter);

    auto* row = new QHBoxLayout(GetSetUpUiWidget());
    row->setSpacing(10);
    row->setContentsMargins(0, 0, 0, 0);
    // With no animation path, the text is shown alone. Otherwise the animation keeps its own width
    // and the text takes the rest with stretch 1.
    if (moviePath.isEmpty()) {
        row->addWidget(textLabel, 0);
    } else {
        auto* movieLabel = new QLabel(this);
        movieLabel->setObjectName(QStringLiteral("ptr_movie_label"));
        // The movie is a child of the dialog, so it lives as long as the dialog does.
        auto* movie = new QMovie(moviePath, QByteArray(), this);
        movie->setScaledSize(QSize(54, 54));
        movieLabel->setMovie(movie);
        movie->start();
        movieLabel->setAlignment(Qt::AlignCenter);
        row->addWidget(movieLabel, 0);
        row->addWidget(textLabel, 1);
    }

    QPushButton* cancel = GetCancelBtn();
    // This drops the base class's reject connection, so Cancel no longer closes the dialog by
    // itself.
    QObject::disconnect(cancel, &QAbstractButton::clicked, nullptr, nullptr);
    connect(cancel, &QAbstractButton::clicked, this, [this, cancel, textLabel, cancellingText] {
        cancel->hide();
        textLabel->setText(cancellingText);
        emit SignalCancel();
    });
}

CCancelDialog::~CCancelDialog() = default;

}  // namespace Pellix
